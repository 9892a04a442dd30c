// Dump runs of the built program on the three-frame test movie: which files each option
// writes, what they hold, and the star field in them against a projection of the camera
// computed here.

#include "tools/kelvanor/core/tests/programrun.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <map>

namespace {

using namespace programrun;

// Runs the built program eight times, each with its own options and fixture copy, and lets the
// tests inspect the files and messages left behind. dumpRuns() does this on its first call and
// keeps the results, so the tests share one set of runs, can come in any order and must only read
// from it. The files of the plain run are the reference for most of the others. The last test
// instead projects the catalogue's stars through a camera of its own and looks for a blob at each
// place.
struct DumpRuns {
    ProgramRun plain, skip, dbl, dblSkip, gzip, gzipFails, jitter, writeFails;
};

DumpRuns& dumpRuns()
{
    // Never deleted, so references to the runs stay valid until the process ends.
    static DumpRuns* runs = nullptr;
    if (runs)
        return *runs;
    // Without a display the whole test process exits with the skip code, so no test is reported as
    // failed.
    if (!haveDisplay())
        std::exit(kSkipExitCode);
    runs = new DumpRuns;
    const std::vector<std::string> movie = {"movie3.script", "stars.star"};
    // The script and dataset are appended after the options, because the program hands whatever
    // follows the script to initScene.
    auto setUp = [&movie](ProgramRun& r, const char* name, std::vector<std::string> options) {
        r.cwd = fixtureCopy(name);
        r.args = std::move(options);
        r.args.insert(r.args.end(), movie.begin(), movie.end());
    };
    setUp(runs->plain, "plain", {"-dump", "out", "100"});
    setUp(runs->skip, "skip", {"-dumpSkip", "out", "0", "2"});
    setUp(runs->dbl, "double", {"-double", "-dump", "out", "0"});
    setUp(runs->dblSkip, "doubleskip", {"-double", "-dumpSkip", "out", "0", "3"});
    setUp(runs->gzip, "gzip", {"-gzip", "-dump", "-g", "0"});
    setUp(runs->gzipFails, "gzipfails", {"-gzip", "-dump", "out", "0"});
    // gzip does not overwrite an existing file unasked, so this one makes the middle frame fail
    // while frames 0 and 2 compress. It must be there before runAll.
    std::ofstream(runs->gzipFails.cwd / "out.0001.pnm.gz") << "in the way";
    setUp(runs->jitter, "jitter", {"-jitter", "4", "-dump", "out", "0"});
    // The directory "missing" does not exist in the copy, so the first frame already cannot be
    // opened.
    setUp(runs->writeFails, "writefails", {"-dump", "missing/out", "0"});
    runAll({&runs->plain, &runs->skip, &runs->dbl, &runs->dblSkip, &runs->gzip, &runs->gzipFails,
            &runs->jitter, &runs->writeFails});
    return *runs;
}

// A failed read is recorded but does not stop the test; the checks on the returned image then run
// as well.
Image frame(const ProgramRun& r, const std::string& name)
{
    Image img;
    EXPECT_TRUE(readPpm(r.cwd / name, &img)) << name;
    return img;
}

std::string gunzip(const fs::path& p)
{
    gzFile f = gzopen(p.c_str(), "rb");
    std::string s;
    if (!f)
        return s;
    char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    gzclose(f);
    return s;
}

TEST(DumpRun, NumbersFramesFromTheOffsetAndEndsWithCodeOne)
{
    const ProgramRun& r = dumpRuns().plain;
    // A complete dump run ends with code 1, just as a failed one does, so the set of files is what
    // shows success.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(filesStartingWith(r.cwd, "out"),
              (std::set<std::string>{"out.0100.pnm", "out.0101.pnm", "out.0102.pnm"}));
    for (const char* name : {"out.0100.pnm", "out.0101.pnm", "out.0102.pnm"}) {
        Image img = frame(r, name);
        EXPECT_EQ(img.magic, "P6");
        EXPECT_EQ(img.width, 640);
        EXPECT_EQ(img.height, 640);
        EXPECT_EQ(img.maxval, 255);
        EXPECT_GT(litPixels(img), 100) << name << " holds the drawn picture";
        EXPECT_NE(r.out.find(std::string("write frame to [") + name + "]\n"), std::string::npos);
    }
    // The view turns between the frames.
    EXPECT_NE(slurp(r.cwd / "out.0100.pnm"), slurp(r.cwd / "out.0102.pnm"));
}

TEST(DumpRun, SkipWritesOnlyTheFramesFromTheSkipOn)
{
    const DumpRuns& runs = dumpRuns();
    EXPECT_EQ(runs.skip.exitCode, 1);
    // Of frames 0 to 2 a skip of 2 leaves the last one, which keeps its number in the whole movie
    // instead of starting again at 0.
    EXPECT_EQ(filesStartingWith(runs.skip.cwd, "out"), std::set<std::string>{"out.0002.pnm"});
    // The plain run numbers from 100, so its file 0102 is the same frame 2. Equal bytes show that
    // skipping does not change the view.
    EXPECT_EQ(slurp(runs.skip.cwd / "out.0002.pnm"), slurp(runs.plain.cwd / "out.0102.pnm"));
}

TEST(DumpRun, DoubleRateWritesHalfFrames)
{
    const DumpRuns& runs = dumpRuns();
    EXPECT_EQ(runs.dbl.exitCode, 1);
    // Three frames give five files, not six: half frames lie between two frames, and none follows
    // the last.
    EXPECT_EQ(filesStartingWith(runs.dbl.cwd, "out"),
              (std::set<std::string>{"out.0000.pnm", "out.0001.pnm", "out.0002.pnm", "out.0003.pnm",
                                     "out.0004.pnm"}));
    // File i holds frame i / 2.
    for (int i : {0, 2, 4})
        EXPECT_EQ(slurp(runs.dbl.cwd / ("out.000" + std::to_string(i) + ".pnm")),
                  slurp(runs.plain.cwd / ("out.010" + std::to_string(i / 2) + ".pnm")));
    // File 1 is frame 0.5. It must differ from both neighbours, or it would be a repeated whole
    // frame.
    const std::string half = slurp(runs.dbl.cwd / "out.0001.pnm");
    EXPECT_NE(half, slurp(runs.dbl.cwd / "out.0000.pnm"));
    EXPECT_NE(half, slurp(runs.dbl.cwd / "out.0002.pnm"));
    // Skipping to an odd file starts at its half frame, as the whole run has it.
    EXPECT_EQ(filesStartingWith(runs.dblSkip.cwd, "out"), (std::set<std::string>{"out.0003.pnm", "out.0004.pnm"}));
    EXPECT_EQ(slurp(runs.dblSkip.cwd / "out.0003.pnm"), slurp(runs.dbl.cwd / "out.0003.pnm"));
}

TEST(DumpRun, GzipReplacesEachFrameByItsCompressedForm)
{
    const DumpRuns& runs = dumpRuns();
    const ProgramRun& r = runs.gzip;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // A head that begins with '-' reaches gzip as a path, not as options.
    EXPECT_EQ(filesStartingWith(r.cwd, "-g"),
              (std::set<std::string>{"-g.0000.pnm.gz", "-g.0001.pnm.gz", "-g.0002.pnm.gz"}));
    EXPECT_NE(r.out.find("Run [gzip ./-g.0000.pnm]\n"), std::string::npos) << r.out;
    // The compressed frames must unpack to the bytes of the plain run, although head and offset
    // differ.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gunzip(r.cwd / ("-g.000" + std::to_string(i) + ".pnm.gz")),
                  slurp(runs.plain.cwd / ("out.010" + std::to_string(i) + ".pnm")));
    EXPECT_EQ(r.err.find("Err"), std::string::npos) << r.err;
}

TEST(DumpRun, AFailedGzipIsReportedAndTheFrameKept)
{
    const ProgramRun& r = dumpRuns().gzipFails;
    EXPECT_EQ(r.exitCode, 1);
    // The second frame stays beside the file that was in its way, and the third is still written
    // and compressed: a failed gzip does not stop the run.
    EXPECT_EQ(filesStartingWith(r.cwd, "out"),
              (std::set<std::string>{"out.0000.pnm.gz", "out.0001.pnm", "out.0001.pnm.gz", "out.0002.pnm.gz"}));
    EXPECT_NE(r.err.find("Err : gzip ended with status 2 on [out.0001.pnm]\n"), std::string::npos) << r.err;
}

TEST(DumpRun, AFrameThatCannotBeWrittenEndsTheRun)
{
    const ProgramRun& r = dumpRuns().writeFails;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Err : writing to [missing/out.0000.pnm]\n"), std::string::npos) << r.err;
    // The second frame must not be mentioned, as the run stops at the first failed write.
    EXPECT_EQ(r.out.find("out.0001"), std::string::npos) << r.out;
}

TEST(DumpRun, JitterSmoothsTheEdgesOfTheSamePicture)
{
    const DumpRuns& runs = dumpRuns();
    EXPECT_EQ(runs.jitter.exitCode, 1);
    EXPECT_EQ(filesStartingWith(runs.jitter.cwd, "out").size(), 3u);
    const Image plain = frame(runs.plain, "out.0100.pnm");
    const Image smooth = frame(runs.jitter, "out.0000.pnm");
    ASSERT_EQ(smooth.width, 640);
    ASSERT_EQ(smooth.height, 640);
    const std::vector<Blob> a = findBlobs(plain), b = findBlobs(smooth);
    // Must hold before the loop, which uses the same index for both lists and so also relies on
    // both having their blobs in the same order. The position checks below would expose a
    // mismatch.
    ASSERT_EQ(a.size(), b.size());
    long sumA = 0, sumB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The same stars at the same places, spread over more pixels with softer edges.
        EXPECT_NEAR(a[i].x, b[i].x, 1.0);
        EXPECT_NEAR(a[i].y, b[i].y, 1.0);
        EXPECT_GT(b[i].pixels, a[i].pixels);
        sumA += a[i].sum;
        sumB += b[i].sum;
    }
    // Smoothing spreads the light without adding or losing much: the summed brightness may change
    // by a tenth at most.
    EXPECT_NEAR(double(sumB) / sumA, 1.0, 0.1);
}

// The camera of frame 0 of the test movie: eye at the Sun, looking down galactic +x with +z
// up, 60 degrees, square. The pixel where a direction lands, or false behind the eye.
bool projectFrame0(const double d[3], double* px, double* py)
{
    const double fwd[3] = {1, 0, 0}, up[3] = {0, 0, 1};
    // The cross product of fwd and up gives (0, -1, 0), so a star with positive y lands in the
    // left half of the picture.
    const double right[3] = {fwd[1] * up[2] - fwd[2] * up[1], fwd[2] * up[0] - fwd[0] * up[2],
                             fwd[0] * up[1] - fwd[1] * up[0]};
    // A depth of zero would divide by zero below, and a negative one would mirror the star into
    // the picture.
    const double depth = d[0] * fwd[0] + d[1] * fwd[1] + d[2] * fwd[2];
    if (depth <= 0)
        return false;
    // Half of the 60-degree field, so nx and ny reach -1 and 1 at the picture's edges.
    const double t = std::tan(30.0 * M_PI / 180.0);
    // For the star at (10, -3, 3) depth is 10 and nx and ny are both 0.3 / 0.577 = 0.52, which
    // gives about px 485.8 and py 153.2. Rows count downwards, hence 1 - ny, and the 0.5 taken off
    // puts whole numbers at pixel centres.
    const double nx = (d[0] * right[0] + d[1] * right[1] + d[2] * right[2]) / depth / t;
    const double ny = (d[0] * up[0] + d[1] * up[1] + d[2] * up[2]) / depth / t;
    *px = (nx + 1.0) / 2.0 * 640.0 - 0.5;
    *py = (1.0 - ny) / 2.0 * 640.0 - 0.5;
    // Also false for a direction in front of the eye but outside the picture; px and py are set in
    // that case.
    return std::fabs(nx) < 1 && std::fabs(ny) < 1;
}

TEST(DumpRun, StarsAppearWhereTheCameraPutsThemBrighterOnesLarger)
{
    const Image img = frame(dumpRuns().plain, "out.0100.pnm");
    // The test catalogue in parsecs, brightest first; the last star is behind the eye.
    struct Star {
        double pos[3];
        const char* name;
    };
    // The order matters: the size check at the end expects each visible star to be smaller than
    // the one before it.
    const Star stars[] = {{{10, 0, 0}, "Bright"},
                          {{10, -3, 3}, "Second"},
                          {{10, 3, 1.5}, "Middle"},
                          {{10, -2.5, -2}, "Faint"},
                          {{-10, 3.5, -1}, "Behind"}};
    std::vector<Blob> blobs = findBlobs(img);
    std::vector<int> sizes;
    size_t expected = 0;
    for (const Star& s : stars) {
        double px, py;
        if (!projectFrame0(s.pos, &px, &py)) {
            // Mirrored through the eye it would land here: nothing may be drawn there.
            const double back[3] = {-s.pos[0], -s.pos[1], -s.pos[2]};
            // Makes sure the mirrored place lies inside the picture, so that looking for a dark
            // pixel there means something.
            ASSERT_TRUE(projectFrame0(back, &px, &py));
            EXPECT_EQ(img.brightest(static_cast<int>(px + 0.5), static_cast<int>(py + 0.5)), 0) << s.name;
            continue;
        }
        ++expected;
        const Blob* hit = nullptr;
        for (const Blob& b : blobs)
            if (std::hypot(b.x - px, b.y - py) < 1.5)
                hit = &b;
        // Stops the test here, because the next line reads through hit.
        ASSERT_NE(hit, nullptr) << s.name << " expected at " << px << ", " << py;
        sizes.push_back(hit->pixels);
    }
    EXPECT_EQ(blobs.size(), expected) << "no star where none is";
    // sizes[i] belongs to stars[i] only because the star left out stands last in the table. A
    // hidden star placed earlier would shift the names in the message.
    for (size_t i = 1; i < sizes.size(); ++i)
        EXPECT_GT(sizes[i - 1], sizes[i]) << stars[i - 1].name << " against " << stars[i].name;
}

}  // namespace
