// The viewer's arithmetic and start-up state apart from any window.

#include "movie/movierecord.h"
#include "platform/msgbox.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/overlays.h"
#include "tools/kelvanor/core/startup.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// parseArgs on a writable copy of the arguments; returns the index it stops at.
int parse(std::vector<std::string> args)
{
    // parseArgs gets a program name in slot 0, as main would. It is inserted before any pointers
    // are taken, because the insertion can move the strings.
    args.insert(args.begin(), "kelvanor");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    // Ends the array as main's argv does; the count passed below leaves this null out.
    argv.push_back(nullptr);
    int index = 1;
    parseArgs(static_cast<int>(args.size()), argv.data(), &index);
    return index;
}

// The returned index is that of the first argument not consumed as an option or an option's value.
// With "-jitter 16 m.script" the option takes slots 1 and 2, so parsing stops at 3. An unknown
// option such as "-x" stops it as well.
TEST(ParseArgs, OptionsSetTheViewerState)
{
    EXPECT_EQ(parse({"-jitter", "16", "m.script", "s.star"}), 3);
    EXPECT_EQ(jitterSize, 16);
    EXPECT_EQ(jitterTable, getJitterTable(16));
    EXPECT_TRUE(mainDisplayMode() & GLUT_ACCUM);
    EXPECT_EQ(dumpOnStart, 0);

    // Every parse starts from the defaults.
    EXPECT_EQ(parse({"m.script"}), 1);
    EXPECT_EQ(jitterSize, 1);
    EXPECT_FALSE(mainDisplayMode() & GLUT_ACCUM);
    EXPECT_EQ(mainDisplayMode(), static_cast<unsigned>(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH));

    // Set beforehand so that the 0 expected after the parse shows it was really cleared.
    firstFrameShown = 1;
    EXPECT_EQ(parse({"-dumpSkip", "out", "100", "7", "-double", "-gzip", "-fullscreen", "m"}), 8);
    EXPECT_STREQ(movieFileHead, "out");
    EXPECT_EQ(frameNumOffset, 100);
    EXPECT_EQ(frameSkip, 7);
    EXPECT_EQ(dumpOnStart, 1);
    EXPECT_EQ(firstFrameShown, 0);
    EXPECT_EQ(doubleFrameRate, 1);
    EXPECT_EQ(gzipDumps, 1);
    EXPECT_EQ(fullScreen, 1);

    // A later option overrides an earlier one; "-dump" starts from frame 0.
    EXPECT_EQ(parse({"-dumpSkip", "a", "1", "5", "-dump", "b", "2", "-jitter", "4", "-jitter", "3",
                     "-x"}),
              12);
    EXPECT_STREQ(movieFileHead, "b");
    EXPECT_EQ(frameNumOffset, 2);
    // The 5 from the earlier "-dumpSkip" is dropped by the later "-dump".
    EXPECT_EQ(frameSkip, 0);
    EXPECT_EQ(jitterSize, 3);
    EXPECT_EQ(fullScreen, 0);

    // Options at the end of the arguments leave the index past them.
    EXPECT_EQ(parse({"-double"}), 2);
}

// The directory is everything up to and including the last slash or backslash, whichever comes
// later; a name with neither gives "./".
TEST(Startup, ProgramDirectory)
{
    struct Case {
        const char* argv0;
        const char* dir;
    };
    const Case cases[] = {
        {"/usr/local/bin/kelvanor", "/usr/local/bin/"},
        {"kelvanor", "./"},
        {"", "./"},
        {"./kelvanor", "./"},
        {"a\\b/c", "a\\b/"},
        {"a/b\\c", "a/b\\"},
        {"/kelvanor", "/"},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a call that succeeds without writing is noticed.
        char dir[kNameSize] = "unchanged";
        EXPECT_TRUE(getProgramDir(c.argv0, dir, sizeof dir)) << c.argv0;
        EXPECT_STREQ(dir, c.dir) << c.argv0;
    }
    // The result needs room for its terminator: "1234567/" takes 9 bytes and is refused with the
    // buffer untouched, while "123456/" takes exactly 8.
    char small[8] = "keep";
    EXPECT_FALSE(getProgramDir("1234567/x", small, sizeof small));
    EXPECT_STREQ(small, "keep");
    EXPECT_TRUE(getProgramDir("123456/x", small, sizeof small));
    EXPECT_STREQ(small, "123456/");
}

TEST(Startup, WindowTitleFromTheFirstStarFile)
{
    EXPECT_TRUE(formatWindowTitle("data/stars.star"));
    EXPECT_STREQ(windowTitle, "kelvanor 1.9 [data/stars.star]");
    // The longest name that fits: the fixed text takes 15 characters and the terminator one. One
    // character more is refused, and the previous title stays.
    std::string fits(kTextSize - 1 - std::strlen("kelvanor 1.9 []"), 'x');
    EXPECT_TRUE(formatWindowTitle(fits.c_str()));
    EXPECT_EQ(std::strlen(windowTitle), static_cast<size_t>(kTextSize - 1));
    EXPECT_FALSE(formatWindowTitle((fits + "y").c_str()));
    EXPECT_EQ(std::string(windowTitle), "kelvanor 1.9 [" + fits + "]");
}

// From 0.1 degrees up, delta is added directly; below that, 8 units of delta change the angle by a
// factor of e. The result is held between 1e-7 and 179.9.
TEST(View, StepFovyIsLogarithmicBelowATenthOfADegree)
{
    struct Case {
        double fovy, delta, expected;
    };
    // A step across the boundary is split. From 0.5 with -16.4, the first 0.4 leads linearly to
    // 0.1 and the remaining 16 divide by e twice.
    const Case cases[] = {
        {60.0, 10.0, 70.0},
        {60.0, -10.0, 50.0},
        {0.1, -8.0, 0.1 / std::exp(1.0)},
        {0.1, 0.0, 0.1},
        {0.1 / std::exp(1.0), 8.0, 0.1},
        {0.5, -0.4, 0.1},
        {0.5, -0.4 - 16.0, 0.1 / std::exp(2.0)},
        {1e-3, -1000.0, 1e-7},
        {170.0, 20.0, 179.9},
        {179.9, 1e6, 179.9},
    };
    for (const Case& c : cases) {
        double f = c.fovy;
        stepFovy(&f, c.delta);
        // A fixed part plus a share of the expected value, since the results span from 1e-7 to
        // 179.9.
        EXPECT_NEAR(f, c.expected, 1e-12 + 1e-9 * c.expected) << c.fovy << " " << c.delta;
    }
}

TEST(View, DefaultViewAndTheDrawingArea)
{
    windowWidth = 320;
    windowHeight = 200;
    fixAspect = 0;
    // Besides returning a view from the current window size, this call switches fixAspect back on,
    // which is why it was cleared above.
    ViewRecord v = getDefaultView();
    EXPECT_EQ(v.viewPos.z, 3.0);
    EXPECT_EQ(v.viewDir[2], -1.0);
    EXPECT_EQ(v.viewUp[1], 1.0);
    EXPECT_EQ(v.fovy, 60.0);
    EXPECT_DOUBLE_EQ(v.aspect, 1.6);  // not the integer quotient 1
    EXPECT_EQ(fixAspect, 1);
    // A height of 0 is taken as 1, so the quotient stays finite: 320 / 1.
    windowHeight = 0;
    EXPECT_DOUBLE_EQ(getDefaultView().aspect, 320.0);
}

// A movie without key frames gives no view for frame 0: the default view stands in.
TEST(View, MovieWithoutKeyFramesFallsBackToTheDefaultView)
{
    MovieRecord movie;
    ASSERT_EQ(movie.loadRecord(KEL_TEST_DATA_DIR "/nokeys.script", 1), 1);
    // Borrowed from the stack: the global must be cleared again before movie goes out of scope.
    theMovie = &movie;
    windowWidth = 400;
    windowHeight = 300;
    ViewRecord v = movieViewOrDefault(0.0);
    EXPECT_EQ(v.viewPos.z, 3.0);
    EXPECT_EQ(v.fovy, 60.0);
    EXPECT_DOUBLE_EQ(v.aspect, 400.0 / 300.0);
    theMovie = nullptr;
}

// A cube of edge exponent k is listed while k lies less than 2 from logDist - 0.5, and its alpha
// is the square root of the linear fade. At 2.5 the centre is 2, so 0 and 4 fade to exactly zero
// and are left out, giving three cubes; otherwise there are four.
TEST(Overlays, PowerCubeFades)
{
    struct Case {
        double logDist;
        std::vector<int> ks;
    };
    const Case cases[] = {
        {7.2, {5, 6, 7, 8}},
        {2.5, {1, 2, 3}},
        {0.0, {-2, -1, 0, 1}},
        {-1.3, {-3, -2, -1, 0}},
    };
    for (const Case& c : cases) {
        CubeFade cubes[7];
        int n = powerCubeFades(c.logDist, cubes);
        // Fatal on a mismatch, because the loop below indexes the expected list up to n.
        ASSERT_EQ(n, static_cast<int>(c.ks.size())) << c.logDist;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(cubes[i].k, c.ks[i]) << c.logDist;
            double fade = 1.0 - std::fabs(cubes[i].k - (c.logDist - 0.5)) / 2.0;
            EXPECT_NEAR(cubes[i].alpha, std::sqrt(fade), 1e-12);
        }
    }
    // The listed fades at 10^7.2 m: 0.15, 0.65, 0.85, 0.35 under the square root.
    CubeFade cubes[7];
    ASSERT_EQ(powerCubeFades(7.2, cubes), 4);
    const double fades[] = {0.15, 0.65, 0.85, 0.35};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(cubes[i].alpha * cubes[i].alpha, fades[i], 1e-12);
}

// Neighbouring spheres cross-fade over 15 degrees of field of view: coarse to middle from 40 down
// to 25, middle to fine from 25 down to 10. At 20 the middle has (20 - 10) / 15 = 2/3 and the fine
// (25 - 20) / 15 = 1/3. Each factor multiplies the base alpha, here 0.5.
TEST(Overlays, SkyGridSphereAlphas)
{
    struct Case {
        double fovy;
        bool coarse, middle, fine;
        double coarseA, middleA, fineA;  // factors on the base alpha, where drawn
    };
    const Case cases[] = {
        {90.0, true, false, false, 1.0, 0, 0},
        {40.0, true, false, false, 1.0, 0, 0},
        {30.0, true, true, false, 1.0 / 3.0, 2.0 / 3.0, 0},
        {25.0, false, true, false, 0, 1.0, 0},
        {20.0, false, true, true, 0, 2.0 / 3.0, 1.0 / 3.0},
        {10.0, false, true, true, 0, 0.0, 1.0},
        {4.0, false, true, true, 0, -0.4, 1.0},
    };
    for (const Case& c : cases) {
        SkyGridFade g = skyGridFade(c.fovy, 0.5);
        EXPECT_EQ(g.coarse.drawn, c.coarse) << c.fovy;
        EXPECT_EQ(g.middle.drawn, c.middle) << c.fovy;
        EXPECT_EQ(g.fine.drawn, c.fine) << c.fovy;
        // The alpha is compared only for a sphere that is drawn; for the others nothing is
        // required of it.
        if (c.coarse) {
            EXPECT_NEAR(g.coarse.alpha, 0.5 * c.coarseA, 1e-12) << c.fovy;
        }
        if (c.middle) {
            EXPECT_NEAR(g.middle.alpha, 0.5 * c.middleA, 1e-12) << c.fovy;
        }
        if (c.fine) {
            EXPECT_NEAR(g.fine.alpha, 0.5 * c.fineA, 1e-12) << c.fovy;
        }
    }
    // Minor labels fade in with the finer sphere they belong to: 2/3 at 30 matches the middle
    // sphere, 1/3 at 20 the fine one. At 50, with no cross-fade running, the factor is 1.
    EXPECT_DOUBLE_EQ(gridLabelMinorFactor(50.0), 1.0);
    EXPECT_DOUBLE_EQ(gridLabelMinorFactor(30.0), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(gridLabelMinorFactor(20.0), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(gridLabelMinorFactor(5.0), 1.0);
}

// Collects the labels by text, with whether each is major. A repeated text fails here, since the
// map would otherwise merge the two and falsify the counts taken from its size.
std::map<std::string, bool> gridLabels(int type, double fovy)
{
    std::map<std::string, bool> labels;
    forEachGridLabel(type, fovy, [&](double, double, const char* text, bool major) {
        EXPECT_TRUE(labels.emplace(text, major).second) << "twice: " << text;
    });
    return labels;
}

// The grid step shrinks with the field of view: 15 degrees at 50, 5 at 30 and 2.5 at 20. Type 1
// writes the first coordinate in hours, 15 degrees each, so 5 degrees reads 0.33h; type 2 writes
// degrees.
TEST(Overlays, SkyGridPointLabels)
{
    auto eq30 = gridLabels(1, 30.0);
    // The presence check comes first because operator[] adds an absent label as false, which would
    // pass for a minor one.
    ASSERT_TRUE(eq30.count("(0.33h,-85)"));
    EXPECT_FALSE(eq30["(0.33h,-85)"]);
    ASSERT_TRUE(eq30.count("(1h,15)"));
    EXPECT_TRUE(eq30["(1h,15)"]);
    EXPECT_FALSE(eq30.count("(1h,0)"));
    EXPECT_FALSE(eq30.count("(0h,15)"));
    EXPECT_TRUE(eq30.count("(0h,5)"));
    // 72 x 35 points less those on the equator at whole hours (24) and on the zero
    // meridian at multiples of 15 degrees (11), the origin being both.
    EXPECT_EQ(eq30.size(), 72u * 35u - 24u - 11u + 1u);

    auto gal50 = gridLabels(2, 50.0);
    // Longitudes 15 to 345 make 23 and latitudes -75 to 75 without 0 make 10: at this step the
    // zero meridian and the equator carry no labels.
    EXPECT_EQ(gal50.size(), 23u * 10u);
    EXPECT_TRUE(gal50.count("(15,-75)"));
    EXPECT_FALSE(gal50.count("(15,0)"));
    EXPECT_FALSE(gal50.count("(15,90)"));
    EXPECT_EQ(gridLabels(1, 50.0).count("(23h,75)"), 1u);

    auto gal20 = gridLabels(2, 20.0);
    EXPECT_FALSE(gal20["(2.5,-87.5)"]);
    EXPECT_TRUE(gal20["(5,-85)"]);
    EXPECT_FALSE(gal20["(7.5,2.5)"]);
    EXPECT_FALSE(gal20.count("(0,15)"));
    EXPECT_TRUE(gal20.count("(0,-2.5)"));
    auto eq20 = gridLabels(1, 20.0);
    EXPECT_TRUE(eq20.count("(0.17h,-87.5)"));
    EXPECT_TRUE(eq20.count("(1h,5)"));
    EXPECT_FALSE(eq20.count("(1h,0)"));
}

TEST(FrameLoop, JitterTables)
{
    for (int n = 0; n <= 20; ++n) {
        const JitterOffset* t = getJitterTable(n);
        const bool supported = n == 2 || n == 3 || n == 4 || n == 5 || n == 6 || n == 8 || n == 9 ||
                               n == 12 || n == 16;
        // Sizes without a pattern must give null. The assertion also guards the reads below.
        ASSERT_EQ(t != nullptr, supported) << n;
        if (!t)
            continue;
        double mx = 0, my = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_GE(t[i].x, 0.0);
            EXPECT_LT(t[i].x, 1.0);
            EXPECT_GE(t[i].y, 0.0);
            EXPECT_LT(t[i].y, 1.0);
            // Each pair is compared once; a repeated offset would count one sample position twice.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(t[i].x == t[j].x && t[i].y == t[j].y) << n << ": " << i << " " << j;
            mx += t[i].x / n;
            my += t[i].y / n;
        }
        // Every pattern is centred on the pixel centre.
        EXPECT_NEAR(mx, 0.5, 0.06) << n;
        EXPECT_NEAR(my, 0.5, 0.06) << n;
    }
    // Exact comparisons, which hold only if the offsets are kept in double precision.
    EXPECT_EQ(getJitterTable(12)[11].x, 0.583333333);
    EXPECT_EQ(getJitterTable(3)[0].y, 0.8317967229);
}

TEST(FrameLoop, AccumulationAveragesAndTurnsTheRows)
{
    allocAccumBuffer(2, 2);
    // 2 x 2 pixels of 3 bytes. Fatal if wrong, as the copies below write 12 bytes into frameBytes.
    ASSERT_EQ(accumSize, 12);
    const unsigned char frames[3][12] = {
        {0, 0, 0, 10, 10, 10, 200, 200, 200, 255, 255, 255},
        {1, 1, 1, 11, 11, 11, 201, 201, 201, 255, 255, 255},
        {1, 2, 3, 10, 10, 10, 0, 0, 0, 255, 255, 254},
    };
    for (const auto& f : frames) {
        // frameBytes serves both ways: accumulateFrame adds its contents to the sums, and
        // averageAccumBuffer later overwrites it with the result.
        std::memcpy(frameBytes, f, 12);
        accumulateFrame();
    }
    EXPECT_EQ(accumCount, 3);
    // Averages round to the nearest integer: (200 + 201 + 0) / 3 = 133.67 becomes 134, and (10 +
    // 11 + 10) / 3 = 10.33 becomes 10.
    averageAccumBuffer();
    // Bottom row first in, top row first out.
    const unsigned char expected[12] = {134, 134, 134, 255, 255, 255, 1, 1, 1, 10, 10, 10};
    EXPECT_EQ(0, std::memcmp(frameBytes, expected, 12));

    // Another size reallocates and restarts the count; the same size keeps the arrays.
    allocAccumBuffer(3, 2);
    EXPECT_EQ(accumSize, 18);
    EXPECT_EQ(accumWidth, 3);
    EXPECT_EQ(accumCount, 0);
    unsigned char* kept = frameBytes;
    allocAccumBuffer(3, 2);
    EXPECT_EQ(frameBytes, kept);
}

TEST(Quit, NoKeepsEverythingYesEnds)
{
    MovieRecord* movie = new MovieRecord;
    theMovie = movie;
    std::strcpy(windowTitle, "kelvanor 1.9 [s.star]");
    platformRecordMessageBoxes(true);
    // The answer must be queued before quitProgram asks for it. On No the call returns, and the
    // movie pointer must be unchanged.
    platformScriptMessageAnswers({MessageAnswer::No});
    quitProgram(0);
    EXPECT_EQ(theMovie, movie);
    std::vector<ShownMessageBox> shown = platformTakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "kelvanor 1.9 [s.star]");
    EXPECT_EQ(shown[0].text, "Really Quit?");
    EXPECT_EQ(shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(shown[0].defaultAnswer, MessageAnswer::No);
    EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
    platformResetMessageBoxTesting();

    // The block runs in a child process, so the exit with the given code ends only that child.
    // This process still owns the movie and deletes it below, after clearing the global that
    // points to it.
    EXPECT_EXIT(
        {
            platformScriptMessageAnswers({MessageAnswer::Yes});
            quitProgram(3);
        },
        ::testing::ExitedWithCode(3), "");
    theMovie = nullptr;
    delete movie;
}

}  // namespace
