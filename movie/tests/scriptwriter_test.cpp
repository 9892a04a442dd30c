// Script writers: what they write reads back through the script reader.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/powervec.h"
#include "foundation/vec.h"
#include "movie/movierecord.h"
#include "movie/viewinterp.h"
#include "scripttest.h"

using namespace scripttest;

namespace {

int saveQuiet(MovieRecord& rec, const char* path, std::string* err = nullptr)
{
    int rc = 0;
    const std::string e = captureStderr([&] { rc = rec.saveFile(path); });
    if (err)
        *err = e;
    return rc;
}

double position(const ViewRecord& v, int axis)
{
    double p[3];
    // Brought to power 0, so equal places stored with different powers compare equal: 1 at power 1
    // and 10 at power 0 both give 10.
    powerVecToVec3(v.viewPos, 0.0, p);
    return p[axis];
}

// Gives the largest of the separate differences, so one bound covers the whole view. The position
// error is divided by one plus the length of a's position, which makes it relative far from the
// origin and keeps it finite at the origin: 0.001 off at a distance of 99 counts as 0.00001.
double viewDiff(const ViewRecord& a, const ViewRecord& b)
{
    double pa[3], pb[3];
    powerVecToVec3(a.viewPos, 0.0, pa);
    powerVecToVec3(b.viewPos, 0.0, pb);
    double d = dist3(pa, pb) / (1.0 + length3(pa));
    double da[3], ua[3], ra[3], db[3], ub[3], rb[3];
    // Directions are compared as the frames built from them, so an up vector that is slanted or
    // not of unit length is no difference when it gives the same frame. The right vectors are left
    // out because direction and up fix them.
    viewFrame(&a, da, ua, ra);
    viewFrame(&b, db, ub, rb);
    d = std::fmax(d, dist3(da, db));
    d = std::fmax(d, dist3(ua, ub));
    d = std::fmax(d, std::fabs(a.fovy - b.fovy));
    return std::fmax(d, std::fabs(a.aspect - b.aspect));
}

// Compares settings first, then key frames, sessions, definitions, and last the interpolated path.
// The counts are checked with ASSERT_EQ, which leaves this function at once, because the loops
// index both records by a's count. It returns only from here: the calling test goes on after a
// failure.
void expectSameRecord(MovieRecord& a, MovieRecord& b, double tol)
{
    EXPECT_EQ(a.winW, b.winW);
    EXPECT_EQ(a.winH, b.winH);
    EXPECT_EQ(a.interpMethod, b.interpMethod);
    EXPECT_EQ(a.interpMethodQuat, b.interpMethodQuat);
    EXPECT_EQ(a.interpMethodFovy, b.interpMethodFovy);
    EXPECT_EQ(a.interpMethodAspect, b.interpMethodAspect);
    ASSERT_EQ(a.nKeyFrames, b.nKeyFrames);
    for (int k = 0; k < a.nKeyFrames; ++k) {
        SCOPED_TRACE(k);
        const KeyFrame* x = a.getKeyFrame(k);
        const KeyFrame* y = b.getKeyFrame(k);
        EXPECT_EQ(x->nFrameFrm, y->nFrameFrm);
        EXPECT_EQ(x->isBreak, y->isBreak);
        for (int i = 0; i < 3; ++i) {
            // 0.005 is half a unit of the second decimal, so factors that went through text with
            // two decimals still pass.
            EXPECT_NEAR(x->posFactor[i], y->posFactor[i], 0.005);
            EXPECT_NEAR(x->quatFactor[i], y->quatFactor[i], 0.005);
            EXPECT_NEAR(x->fovFactor[i], y->fovFactor[i], 0.005);
            EXPECT_NEAR(x->aspectFactor[i], y->aspectFactor[i], 0.005);
        }
        EXPECT_EQ(x->userGuideIn, y->userGuideIn);
        EXPECT_EQ(x->userGuideOut, y->userGuideOut);
        EXPECT_EQ(x->interpMethod, y->interpMethod);
        EXPECT_EQ(x->interpMethodQuat, y->interpMethodQuat);
        EXPECT_EQ(x->interpMethodFovy, y->interpMethodFovy);
        EXPECT_EQ(x->interpMethodAspect, y->interpMethodAspect);
        EXPECT_EQ(x->fixAtPtSession, y->fixAtPtSession);
        EXPECT_EQ(x->fixHeadUpSession, y->fixHeadUpSession);
        EXPECT_LT(viewDiff(x->view, y->view), tol);
        // The first in guide and the last out guide are copies the path never uses.
        if (k > 0) {
            EXPECT_LT(viewDiff(x->guideIn, y->guideIn), tol);
        }
        if (k < a.nKeyFrames - 1) {
            EXPECT_LT(viewDiff(x->guideOut, y->guideOut), tol);
        }
    }
    ASSERT_EQ(a.nSessions, b.nSessions);
    for (int i = 0; i < a.nSessions; ++i) {
        SCOPED_TRACE(i);
        const MovieSession& s = a.sessions[i];
        const MovieSession& t = b.sessions[i];
        EXPECT_EQ(s.sessionID, t.sessionID);
        EXPECT_EQ(s.beginKF, t.beginKF);
        EXPECT_EQ(s.endKF, t.endKF);
        EXPECT_EQ(powerVecEqual(s.fixedPt, t.fixedPt), 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(s.headUp[k], t.headUp[k], tol);
            EXPECT_NEAR(s.rotateAxis[k], t.rotateAxis[k], tol);
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(s.rotatePoint[k], t.rotatePoint[k], tol);
        EXPECT_NEAR(s.rotateAngle, t.rotateAngle, tol);
    }
    ASSERT_EQ(a.nDefinitions, b.nDefinitions);
    for (int i = 0; i < a.nDefinitions; ++i) {
        EXPECT_STREQ(a.definitionNames[i], b.definitionNames[i]);
        // Definition values are written with four decimals, so rounding moves them by at most
        // 5e-5.
        EXPECT_NEAR(a.definitionValues[i], b.definitionValues[i], 5e-5);
    }
    ASSERT_EQ(a.getNumFrames(), b.getNumFrames());
    double worst = 0.0;
    // Half steps also visit points between whole frames, so the interpolation itself is compared
    // and not just the stored key frames; with 3 frames f runs 0, 0.5, 1, 1.5, 2. Only the worst
    // difference is kept, so a bad path gives one failure for views and not one per step.
    for (double f = 0.0; f <= a.getNumFrames() - 1.0; f += 0.5) {
        ViewRecord va, vb;
        EXPECT_EQ(a.getView(f, &va), 1);
        EXPECT_EQ(b.getView(f, &vb), 1);
        worst = std::fmax(worst, viewDiff(va, vb));
    }
    EXPECT_LT(worst, 10 * tol);
}

TEST(ScriptWriter, SavedScriptLoadsBackTheSameRecord)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, fixture("full.scp")), 1);
    TempFile out("");
    std::string err;
    ASSERT_EQ(saveQuiet(rec, out.path(), &err), 1);
    EXPECT_EQ(err, std::string("saving script file [") + out.path() + "]...\nfinished\n");
    const std::string first = readFile(out.path());

    MovieRecord back;
    ASSERT_EQ(back.loadRecord(out.path(), 1), 1) << first;
    expectSameRecord(rec, back, 2e-5);

    // Written again, the record gives the same text.
    TempFile again("");
    ASSERT_EQ(saveQuiet(back, again.path()), 1);
    // The first save may round values, but what was read from the rounded text must print the same
    // digits again. A drift here would alter a script a little with each save.
    EXPECT_EQ(readFile(again.path()), first);
}

TEST(ScriptWriter, WrittenText)
{
    const char* script =
        "Movie Script\n-----\nresolution : 320 x 200\ninterp : spline spline-fovy\nnKeyFrames : 3\n"
        "define a 2\ndefine averyveryverylongdefinitionname 12\n"
        "KeyFrame 5 FQuat 0.5 1 2\nBegin LinPos\n-----\n"
        "viewPos = 0 0 30 0\nviewDir = 0 0 -1\nviewUp = 0 1 0\nfovy = 45\naspect = 1.6\n"
        "KeyFrame 15 Break\nEnd LinPos\n-----\n"
        "viewPos = 10 0 30 0\nviewDir = 0 0 -1\nviewUp = 0 1 0\nfovy = 40\naspect = 1.6\n"
        "GuideFrame Out\n"
        "viewPos = 12 0 30 0\nviewDir = 0 0 -1\nviewUp = 0 1 0\nfovy = 40\naspect = 1.6\n"
        "KeyFrame 16\n-----\n"
        "viewPos = 20 0 30 0\nviewDir = 0 0 -1\nviewUp = 0 1 0\nfovy = 30\naspect = 1.6\n";
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, script), 1);
    rec.set_num_dp(2);
    TempFile out("");
    ASSERT_EQ(saveQuiet(rec, out.path()), 1);
    const std::string hashes = "#####################################\n";
    const std::string dir = "viewDir   = 0.00 0.00 -1.00\nviewUp    = 0.00 1.00 0.00\n";
    // Positions come out rescaled: x 12 and z 30 at power 0 become 1.20 and 3.00 at power 1. Two
    // decimals apply to the views and the FQuat factors, while definition values keep four and
    // stand right-aligned in nine characters, with fewer tabs before them when the name is longer.
    const std::string expected =
        "Movie Script\n------------\n\n\n" + hashes + "# Header\n" + hashes + "\n" +
        "resolution : 320 x 200\ninterp     : spline spline-fovy\nnKeyFrames : 3\n\n\n" + hashes +
        "# Definition session\n" + hashes + "\n" + "define a\t\t\t\t\t   2.0000\n" +
        "define averyveryverylongdefinitionname\t\t  12.0000\n\n\n" + hashes + "# KeyFrames\n" +
        hashes + "\n" +
        "KeyFrame 5 FQuat 0.50 1.00 2.00\nBegin LinPos\n-----------\n"
        "viewPos   = 0.00 0.00 3.00 1.00\n" + dir + "fovy      = 45.00\naspect    = 1.60\n\n" +
        "KeyFrame 15 Break\nEnd LinPos\n-----------\n"
        "viewPos   = 1.00 0.00 3.00 1.00\n" + dir + "fovy      = 40.00\naspect    = 1.60\n\n" +
        "GuideFrame Out\n"
        "viewPos   = 1.20 0.00 3.00 1.00\n" + dir + "fovy      = 40.00\naspect    = 1.60\n\n" +
        "KeyFrame 16\n-----------\n"
        "viewPos   = 2.00 0.00 3.00 1.00\n" + dir + "fovy      = 30.00\naspect    = 1.60\n\n";
    EXPECT_EQ(readFile(out.path()), expected);
}

// Three key frames at x = 0, 10, 20 with the given session lines before each dash line.
std::string threeKeys(const char* s0, const char* s1, const char* s2)
{
    std::string text = "Movie Script\n-----\nresolution : 64 x 64\ninterp : spline\nnKeyFrames : 3\n";
    const char* sessions[3] = {s0, s1, s2};
    for (int k = 0; k < 3; ++k) {
        // The session text goes directly in front of the dash line, so it must be empty or end
        // with a line break. Key k has frame and x both equal to 10k, and the direction is tilted,
        // so it is not at right angles to the up vector.
        text += "KeyFrame " + std::to_string(10 * k) + "\n" + sessions[k] + "-----\nviewPos = " +
                std::to_string(10 * k) + " 0 30 0\nviewDir = 0 0.1 -1\nviewUp = 0 1 0\nfovy = 45\n"
                "aspect = 1\n";
    }
    return text;
}

TEST(ScriptWriter, SessionsEndingWhereOthersBeginReadBack)
{
    // Ends are written before begins: the next session of the same or the partner kind may
    // begin at the key frame where one ends.
    const std::string script = threeKeys("Begin LinPos FixHeadUp 0 1 0.2\n",
                                         "End LinPos FixHeadUp\nBegin SplPos FixHeadUp 0 1 -0.1\n",
                                         "End SplPos FixHeadUp\n");
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, script), 1);
    // Each Begin line names two kinds and opens a session for both: LinPos and FixHeadUp from key
    // 0 to 1, then SplPos and FixHeadUp from key 1 to 2, which makes four.
    ASSERT_EQ(rec.nSessions, 4);
    TempFile out("");
    ASSERT_EQ(saveQuiet(rec, out.path()), 1);
    MovieRecord back;
    std::string err;
    ASSERT_EQ(loadText(back, readFile(out.path()), &err), 1) << err;
    expectSameRecord(rec, back, 2e-5);
}

TEST(ScriptWriter, SessionsBeyondTheListAreLeftOut)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, threeKeys("", "Begin FixAtPt 0 0 0 0\n", "End FixAtPt\n")), 1);
    // Takes away a key frame that the FixAtPt session needs, since it begins at the second key and
    // ends at the third. Writing just one half of the pair would give a script with a Begin or an
    // End on its own.
    ASSERT_EQ(rec.deleteKeyFrame(2), 1);
    TempFile out("");
    ASSERT_EQ(saveQuiet(rec, out.path()), 1);
    MovieRecord back;
    std::string err;
    ASSERT_EQ(loadText(back, readFile(out.path()), &err), 1) << err;
    EXPECT_EQ(back.nSessions, 0);
    EXPECT_EQ(back.nKeyFrames, 2);
}

TEST(ScriptWriter, FixedPointsKeepTheirDigitsInAnyUnits)
{
    MovieRecord rec;
    // 0.0004 at power 20 is 4e16, so it is written as 4.000 at power 16. Printed at its own power
    // with three decimals it would read 0.000 and the point would be lost.
    ASSERT_EQ(loadText(rec, threeKeys("Begin FixAtPt 0.0004 0.0003 0 20\n", "", "End FixAtPt\n")), 1);
    TempFile out("");
    ASSERT_EQ(saveQuiet(rec, out.path()), 1);
    const std::string text = readFile(out.path());
    EXPECT_NE(text.find("\nBegin FixAtPt 4.000 3.000 0.000 16.000\n"), std::string::npos) << text;
    MovieRecord back;
    ASSERT_EQ(loadText(back, text), 1);
    EXPECT_EQ(powerVecEqual(back.sessions[0].fixedPt, rec.sessions[0].fixedPt), 1);
}

TEST(ScriptWriter, LongDefinitionNamesStayApartFromTheirValues)
{
    // At 45 characters the name is past the tabbed column, and 123456.5000 is wider than the nine
    // characters of the value field, so neither tabs nor padding can part them and a single space
    // must.
    const std::string name(45, 'n');
    const std::string script = "Movie Script\n-----\nresolution : 64 x 64\ninterp :\nnKeyFrames : 0\n"
                               "define " + name + " 123456.5\ndefine " + name + "x -2000\n";
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, script), 1);
    TempFile out("");
    ASSERT_EQ(saveQuiet(rec, out.path()), 1);
    const std::string text = readFile(out.path());
    EXPECT_NE(text.find("define " + name + " 123456.5000\n"), std::string::npos) << text;
    MovieRecord back;
    ASSERT_EQ(loadText(back, text), 1);
    ASSERT_EQ(back.nDefinitions, 2);
    // Exact comparison holds here: both values have no more than four decimals and fit a double
    // without rounding.
    EXPECT_EQ(back.definitionValues[0], 123456.5);
    EXPECT_EQ(back.definitionValues[1], -2000.0);
}

TEST(ScriptWriter, UnknownMethodLeavesTheFileUnfinished)
{
    const std::string top = "Movie Script\n------------\n\n\n#####################################\n"
                            "# Header\n#####################################\n\nresolution : 256 x 256\n"
                            "interp     :";
    // Each case sets one method field to 3, which saveFile refuses. interpMethod is written first,
    // so a bad one stops before a word follows the colon, while the other three stop after the
    // word linear that the default interpMethod gives. The pointer to member lets one loop set a
    // different field each time.
    const struct {
        int MovieRecord::*field;
        const char* written;
        const char* message;
    } cases[] = {
        {&MovieRecord::interpMethod, "",
         "Err (MovieRecord::saveFile): something's wrong with the interpMethod.\n\n"},
        {&MovieRecord::interpMethodQuat, " linear",
         "Err (MovieRecord::saveFile): something's wrong with the interpMethodQuat.\n\n"},
        {&MovieRecord::interpMethodFovy, " linear",
         "Err (MovieRecord::saveFile): something's wrong with the interpMethodFovy.\n\n"},
        {&MovieRecord::interpMethodAspect, " linear",
         "Err (MovieRecord::saveFile): something's wrong with the interpMethodAspect.\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        MovieRecord rec;
        rec.*c.field = 3;
        TempFile out("");
        std::string err;
        EXPECT_EQ(saveQuiet(rec, out.path(), &err), -1);
        EXPECT_EQ(err, std::string("saving script file [") + out.path() + "]...\n" + c.message);
        EXPECT_EQ(readFile(out.path()), top + c.written);
    }
}

TEST(ScriptWriter, WritersReportScriptsTheyCouldNotWrite)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, fixture("full.scp")), 1);
    // The first entry is 1 and the rest are 0, which is a valid profile, non-negative and not all
    // zero, so the error must come from the path.
    const double speed[120] = {1};
    const struct {
        const char* who;
        std::function<int(const char*)> write;
    } writers[] = {
        {"saveFile", [&](const char* p) { return rec.saveFile(p); }},
        {"saveFileUniform", [&](const char* p) { return rec.saveFileUniform(p, 0); }},
        {"saveFileWithSpeed", [&](const char* p) { return rec.saveFileWithSpeed(p, speed, 0); }},
    };
    for (const auto& w : writers) {
        // A directory that does not exist, and a device that is always full.
        for (const char* path : {"/nonexistent-kel-dir/out.scp", "/dev/full"}) {
            SCOPED_TRACE(std::string(w.who) + " " + path);
            int rc = 0;
            std::string err = captureStderr([&] { rc = w.write(path); });
            EXPECT_EQ(rc, -1);
            EXPECT_NE(err.find(std::string("Err (MovieRecord::") + w.who + "): cannot write [" + path +
                               "]\n\n"),
                      std::string::npos)
                << err;
            EXPECT_EQ(err.find("finished"), std::string::npos);
        }
    }
}

// ---- Resampling by arc length

// Keys on the x axis at the given positions and frames.
std::string onLine(const std::vector<double>& x, const std::vector<int>& frames, const char* interp)
{
    // Needs a frame for each position. Key k gets a field of view of 30 + 10k, which lets a test
    // recognise the ends, and the one definition lets it see that definitions are carried over.
    std::string text = std::string("Movie Script\n-----\nresolution : 64 x 64\ninterp : ") + interp +
                       "\nnKeyFrames : " + std::to_string(x.size()) + "\ndefine step 2\n";
    for (size_t k = 0; k < x.size(); ++k) {
        text += "KeyFrame " + std::to_string(frames[k]) + "\n-----\nviewPos = " + std::to_string(x[k]) +
                " 0 0 0\nviewDir = 0 0 -1\nviewUp = 0 1 0\nfovy = " + std::to_string(30 + 10 * k) +
                "\naspect = 1\n";
    }
    return text;
}

TEST(Resampling, StraightPathComesBackInEqualSteps)
{
    MovieRecord rec;
    // Uneven key spacing and frame counts: the spline's speed changes along the line.
    ASSERT_EQ(loadText(rec, onLine({0, 1, 5}, {0, 30, 40}, "spline")), 1);
    // The nodes come back only through the text, so eight decimals keep its rounding below the
    // 1e-6 checked later.
    rec.set_num_dp(8);
    for (int doubled : {0, 1}) {
        SCOPED_TRACE(doubled);
        // Frames 0 to 40 make 41 nodes. Doubling puts one more between each pair, 2 * 41 - 1 = 81,
        // and halves the step from 0.125 to 0.0625.
        const int n = doubled ? 81 : 41;
        TempFile out("");
        std::string err = captureStderr([&] { EXPECT_EQ(rec.saveFileUniform(out.path(), doubled), 1); });
        char stats[200];
        std::snprintf(stats, sizeof stats,
                      "total length = 5.000000e+00\ntotal nodes  = %d\nstep size    = %e\n", n, 5.0 / (n - 1));
        EXPECT_EQ(err, std::string("saving script file [") + out.path() + "]...\n" + stats + "finished\n");
        const std::string text = readFile(out.path());
        EXPECT_NE(text.find("interp     : linear\nnKeyFrames : " + std::to_string(n) + "\n"),
                  std::string::npos);
        MovieRecord back;
        ASSERT_EQ(loadText(back, text), 1);
        ASSERT_EQ(back.nKeyFrames, n);
        ASSERT_EQ(back.getNumFrames(), n);
        EXPECT_EQ(back.nDefinitions, 1);
        EXPECT_EQ(back.interpMethod, 1);
        for (int i = 0; i < n; ++i) {
            const ViewRecord& v = back.getKeyFrame(i)->view;
            // Equal steps along the line wherever the keys were: with 41 nodes the place x = 1,
            // once at frame 30, now falls on node 8.
            EXPECT_NEAR(position(v, 0), 5.0 * i / (n - 1), 1e-6) << i;
            EXPECT_EQ(position(v, 1), 0.0);
        }
        EXPECT_EQ(back.getKeyFrame(0)->view.fovy, 30.0);
        EXPECT_EQ(back.getKeyFrame(n - 1)->view.fovy, 50.0);
    }
}

TEST(Resampling, CurvedPathKeepsItsLength)
{
    MovieRecord rec;
    const char* script =
        "Movie Script\n-----\nresolution : 64 x 64\ninterp : spline spline-quat\nnKeyFrames : 3\n"
        "KeyFrame 0\n-----\nviewPos = 0 0 0 0\nviewDir = 1 0 0\nviewUp = 0 0 1\nfovy = 45\naspect = 1\n"
        "KeyFrame 12\n-----\nviewPos = 4 3 0 0\nviewDir = 0 1 0\nviewUp = 0 0 1\nfovy = 45\naspect = 1\n"
        "KeyFrame 60\n-----\nviewPos = 0 8 1 0\nviewDir = -1 0 0\nviewUp = 0 0 1\nfovy = 45\naspect = 1\n";
    ASSERT_EQ(loadText(rec, script), 1);
    rec.set_num_dp(8);
    // The two segments are measured on the original curve and added, so the expected spacing does
    // not depend on the resampled nodes.
    const double total = rec.computeLength(0, 0, 1, 0) + rec.computeLength(1, 0, 1, 0);
    TempFile out("");
    captureStderr([&] { EXPECT_EQ(rec.saveFileUniform(out.path(), 0), 1); });
    MovieRecord back;
    ASSERT_EQ(loadText(back, readFile(out.path())), 1);
    ASSERT_EQ(back.nKeyFrames, 61);
    // Node i lies at the arc length i L / 60, within what the length measure resolves; equal
    // frame steps would put 12 nodes on the first segment instead of about 27.
    double sum = 0.0;
    for (int i = 1; i < 61; ++i) {
        double a[3], b[3];
        powerVecToVec3(back.getKeyFrame(i - 1)->view.viewPos, 0, a);
        powerVecToVec3(back.getKeyFrame(i)->view.viewPos, 0, b);
        // Straight chords between nodes stand in for the arc. They can only be shorter than the
        // curve, by little at 60 steps, and the tolerances leave room for it.
        sum += dist3(a, b);
        EXPECT_NEAR(sum, i * total / 60, 0.004 * total) << i;
    }
    EXPECT_NEAR(sum, total, 0.003 * total);
}

TEST(Resampling, SpeedProfileSetsTheSpacing)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, onLine({0, 5}, {0, 4}, "linear")), 1);
    rec.set_num_dp(8);
    // Spacings 1, 2, 3, 2 of a total 8, stretched to the length 5.
    const double speed[5] = {1, 1, 3, 3, 1};
    // Each spacing is the mean of the speeds at its two ends: (1 + 1) / 2 = 1, (1 + 3) / 2 = 2,
    // then 3 and 2. One unit is 5 / 8 = 0.625, so the running sums 1, 3, 6, 8 give 0.625, 1.875,
    // 3.75 and 5.
    const double expected[5] = {0, 0.625, 1.875, 3.75, 5};
    TempFile out("");
    std::string err = captureStderr([&] { EXPECT_EQ(rec.saveFileWithSpeed(out.path(), speed, 0), 1); });
    EXPECT_NE(err.find("length( 0) = 5.000000e+00\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Dump frame 2 (speed 3.000000 and length 1.875000e+00)\n"), std::string::npos);
    const std::string text = readFile(out.path());
    // This writer heads the nodes with nFrames where saveFileUniform wrote nKeyFrames; the reader
    // takes both, as the load below shows.
    EXPECT_NE(text.find("interp     : linear\nnFrames    : 5\n"), std::string::npos);
    MovieRecord back;
    ASSERT_EQ(loadText(back, text), 1);
    ASSERT_EQ(back.nKeyFrames, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(position(back.getKeyFrame(i)->view, 0), expected[i], 1e-6) << i;
}

TEST(Resampling, SpeedProfilesThatGiveNoSpacingAreRefused)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, onLine({0, 5}, {0, 4}, "linear")), 1);
    // One profile for each way to fail: a negative speed, a sum of zero, which leaves nothing to
    // scale to the path length, and two that are not finite.
    const std::vector<std::vector<double>> bad = {
        {1, 1, -1, 1, 1}, {0, 0, 0, 0, 0}, {1, NAN, 1, 1, 1}, {1, 1, INFINITY, 1, 1}};
    for (const auto& speed : bad) {
        TempFile out("untouched");
        std::string err = captureStderr([&] { EXPECT_EQ(rec.saveFileWithSpeed(out.path(), speed.data(), 0), -1); });
        EXPECT_NE(err.find("Err (MovieRecord::saveFileWithSpeed): speeds should be non-negative numbers, "
                           "not all zero.\n\n"),
                  std::string::npos);
        // The profile is checked before the output is opened, so an existing script survives a
        // refused call.
        EXPECT_EQ(readFile(out.path()), "untouched");
    }
    std::string err = captureStderr([&] { EXPECT_EQ(rec.saveFileWithSpeed("/tmp/x", nullptr, 0), -1); });
    EXPECT_NE(err.find("speeds should be"), std::string::npos);
}

TEST(Resampling, EmptyAndSingleKeyRecords)
{
    MovieRecord empty;
    TempFile out("");
    // With no key frames the save still succeeds, and the reader accepts the script with a warning
    // rather than an error.
    captureStderr([&] { EXPECT_EQ(empty.saveFileUniform(out.path(), 1), 1); });
    MovieRecord back;
    std::string err;
    ASSERT_EQ(loadText(back, readFile(out.path()), &err), 1);
    EXPECT_EQ(err, "warning: no keyframe in the scp file.\n");
    EXPECT_EQ(back.nKeyFrames, 0);

    MovieRecord one;
    ASSERT_EQ(loadText(one, onLine({7}, {3}, "spline")), 1);
    // One key has no length to divide, so even doubled there is one node. out is used again, and
    // the load below finds only the new key, so the save must replace the old text.
    captureStderr([&] { EXPECT_EQ(one.saveFileUniform(out.path(), 1), 1); });
    MovieRecord single;
    ASSERT_EQ(loadText(single, readFile(out.path())), 1);
    ASSERT_EQ(single.nKeyFrames, 1);
    EXPECT_NEAR(position(single.keyFrames->view, 0), 7.0, 1e-5);
}

}  // namespace
