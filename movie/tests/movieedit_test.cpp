// Editing a movie record, and arc lengths of its path against closed forms.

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

// Four key frames at frames 0, 20, 50 and 60 with spline channels and sessions-free keys.
const char* const kFourKeys =
    "Movie Script\n"
    "-----\n"
    "resolution : 320 x 240\n"
    "interp : spline spline-quat spline-fovy linear-aspect-ratio\n"
    "nKeyFrames : 4\n"
    "KeyFrame 0\n"
    "-----\n"
    "viewPos = 0 0 10 0\n"
    "viewDir = 0 0 -1\n"
    "viewUp = 0 1 0\n"
    "fovy = 40\n"
    "aspect = 1.5\n"
    "KeyFrame 20\n"
    "-----\n"
    "viewPos = 4 1 6 0\n"
    "viewDir = -1 0 -1\n"
    "viewUp = 0 1 0\n"
    "fovy = 30\n"
    "aspect = 1.5\n"
    "KeyFrame 50\n"
    "-----\n"
    "viewPos = 6 -2 0 0\n"
    "viewDir = -1 0 0\n"
    "viewUp = 0 0.3 1\n"
    "fovy = 50\n"
    "aspect = 1.25\n"
    "KeyFrame 60\n"
    "-----\n"
    "viewPos = 2 0 -3 0\n"
    "viewDir = 0 0 1\n"
    "viewUp = 0 1 0\n"
    "fovy = 45\n"
    "aspect = 1\n";

// Copies the vectors as given, without normalising them; dir and up must have at least three
// elements.
ViewRecord makeView(PowerVec pos, std::vector<double> dir, std::vector<double> up, double fovy,
                    double aspect)
{
    ViewRecord v{};
    v.viewPos = pos;
    for (int k = 0; k < 3; ++k) {
        v.viewDir[k] = dir[k];
        v.viewUp[k] = up[k];
    }
    v.fovy = fovy;
    v.aspect = aspect;
    return v;
}

// One number for the difference of two views: the largest of the distance in metres, the distances
// between the direction and up vectors that viewFrame derives, and the differences in field of
// view and aspect. Going through viewFrame compares the orientations themselves, not the way the
// vectors happen to be stored.
double viewDiff(const ViewRecord& a, const ViewRecord& b)
{
    double pa[3], pb[3];
    powerVecToVec3(a.viewPos, 0.0, pa);
    powerVecToVec3(b.viewPos, 0.0, pb);
    double d = dist3(pa, pb);
    double da[3], ua[3], ra[3], db[3], ub[3], rb[3];
    viewFrame(&a, da, ua, ra);
    viewFrame(&b, db, ub, rb);
    d = std::fmax(d, dist3(da, db));
    d = std::fmax(d, dist3(ua, ub));
    d = std::fmax(d, std::fabs(a.fovy - b.fovy));
    return std::fmax(d, std::fabs(a.aspect - b.aspect));
}

// Largest difference of two records' views over every quarter frame.
double pathDiff(MovieRecord& a, MovieRecord& b)
{
    // The loop below takes its range from a alone, so the comparison covers both paths only if
    // their frame counts agree.
    EXPECT_EQ(a.getNumFrames(), b.getNumFrames());
    double d = 0.0;
    // Quarters are exact in binary, so f lands exactly on the last frame and on the key frames in
    // between.
    for (double f = 0.0; f <= a.getNumFrames() - 1.0; f += 0.25) {
        ViewRecord va, vb;
        EXPECT_EQ(a.getView(f, &va), 1);
        EXPECT_EQ(b.getView(f, &vb), 1);
        d = std::fmax(d, viewDiff(va, vb));
    }
    return d;
}

// Lines count from 1, and line must exist in the text, as the index is not checked.
std::string withLine(const std::string& text, int line, const std::string& replacement)
{
    std::vector<std::string> lines = splitLines(text);
    lines[line - 1] = replacement;
    return joinLines(lines);
}

TEST(MovieEdit, IndicesOutsideTheListAreRefused)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, kFourKeys), 1);
    MovieRecord empty;
    // A valid view, so that setKeyFrameView can only be refusing the index.
    ViewRecord v = rec.keyFrames->view;
    double l, i, o;
    struct Case {
        MovieRecord* rec;
        int index;
    };
    // Index 4 is the first one past the four keys, and index 0 is already out of range in an empty
    // record.
    for (const Case& c : {Case{&rec, -1}, Case{&rec, 4}, Case{&rec, 1000}, Case{&empty, 0}}) {
        SCOPED_TRACE(c.index);
        MovieRecord& r = *c.rec;
        EXPECT_EQ(r.getKeyFrame(c.index), nullptr);
        // The odd one out: it answers 0 for a bad index, not -1, so a caller cannot tell that from
        // a key without in-between frames.
        EXPECT_EQ(r.getNumInBetween(c.index), 0);
        EXPECT_EQ(r.getPosFactors(c.index, &l, &i, &o), -1);
        EXPECT_EQ(r.getQuatFactors(c.index, &l, &i, &o), -1);
        EXPECT_EQ(r.getFovFactors(c.index, &l, &i, &o), -1);
        EXPECT_EQ(r.getAspectFactors(c.index, &l, &i, &o), -1);
        EXPECT_EQ(r.setPosFactors(c.index, 1, 1, 1), -1);
        EXPECT_EQ(r.setQuatFactors(c.index, 1, 1, 1), -1);
        EXPECT_EQ(r.setFovFactors(c.index, 1, 1, 1), -1);
        EXPECT_EQ(r.setAspectFactors(c.index, 1, 1, 1), -1);
        EXPECT_EQ(r.setKeyFrameView(c.index, &v), -1);
        EXPECT_EQ(r.setNumInBetween(c.index, 3), -1);
        EXPECT_EQ(r.printKeyFrame(c.index), -1);
    }
    EXPECT_EQ(rec.setKeyFrameView(1, nullptr), -1);
    EXPECT_EQ(rec.setNumInBetween(1, -1), -1);
    // The refused calls left the count alone: from frame 0 to 20 there are 19 frames in between.
    EXPECT_EQ(rec.getNumInBetween(1), 19);
    EXPECT_EQ(empty.getLastFrame(), -1);
}

TEST(MovieEdit, FactorsAreStoredPerChannelWithoutNewGuides)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, kFourKeys), 1);
    // A copy of the whole key frame; its guides are held by value and so keep the state from
    // before the setters run.
    const KeyFrame before = *rec.getKeyFrame(1);
    using Set = int (MovieRecord::*)(int, double, double, double);
    using Get = int (MovieRecord::*)(int, double*, double*, double*);
    // Pairs each setter with its getter. Since every channel is given different numbers, a pair
    // wired to another channel's storage would be noticed.
    const struct {
        Set set;
        Get get;
    } channels[] = {
        {&MovieRecord::setPosFactors, &MovieRecord::getPosFactors},
        {&MovieRecord::setQuatFactors, &MovieRecord::getQuatFactors},
        {&MovieRecord::setFovFactors, &MovieRecord::getFovFactors},
        {&MovieRecord::setAspectFactors, &MovieRecord::getAspectFactors},
    };
    for (int c = 0; c < 4; ++c) {
        // Out of the reader's range on purpose: the setters store what they are given.
        EXPECT_EQ((rec.*channels[c].set)(1, 11.0 + c, -2.0, 0.25 * c), 1);
    }
    // Reads only after all four channels are written, so a setter that overwrote an earlier
    // channel is caught too.
    for (int c = 0; c < 4; ++c) {
        double l, i, o;
        EXPECT_EQ((rec.*channels[c].get)(1, &l, &i, &o), 1);
        EXPECT_EQ(l, 11.0 + c);
        EXPECT_EQ(i, -2.0);
        EXPECT_EQ(o, 0.25 * c);
        // Key 2 still has the defaults 0, 1, 1: the setters touch the one key they are given.
        EXPECT_EQ((rec.*channels[c].get)(2, &l, &i, &o), 1);
        EXPECT_EQ(l, 0.0);
        EXPECT_EQ(i, 1.0);
        EXPECT_EQ(o, 1.0);
    }
    const KeyFrame* kf = rec.getKeyFrame(1);
    // Storing factors does not recompute the guides, so the path is unchanged until something sets
    // them up again.
    EXPECT_EQ(viewDiff(kf->guideIn, before.guideIn), 0.0);
    EXPECT_EQ(viewDiff(kf->guideOut, before.guideOut), 0.0);
}

TEST(MovieEdit, InBetweenCountsChangeTheFrameCount)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, kFourKeys), 1);
    EXPECT_EQ(rec.getNumFrames(), 61);
    // Key 2 had 29 in-between frames, from 20 to 50. Raising them to 59 adds 30 to the 61 frames
    // there were.
    EXPECT_EQ(rec.setNumInBetween(2, 59), 1);
    EXPECT_EQ(rec.getNumInBetween(2), 59);
    EXPECT_EQ(rec.getNumFrames(), 91);
    EXPECT_EQ(rec.getLastFrame(), 90);
    // The first key frame's count does not enter the frame count.
    EXPECT_EQ(rec.setNumInBetween(0, 7), 1);
    EXPECT_EQ(rec.getNumFrames(), 91);
    double frame = 0;
    // The keys after the changed one move along with it: the last was at 60 and is now at 90.
    EXPECT_EQ(rec.keyFrameToFrame(3, 0.0, &frame), 1);
    EXPECT_EQ(frame, 90.0);
}

TEST(MovieEdit, InterpMethodCodesSetTheirChannel)
{
    // Each code belongs to one channel: 1 and 2 to the position, 4 and 8 to the orientation, 16
    // and 32 to the field of view, 64 and 128 to the aspect. A call changes that channel alone, so
    // the others are expected at 1, 4, 16 and 64.
    const struct {
        int code;
        int pos, quat, fovy, aspect;
    } cases[] = {
        {2, 2, 4, 16, 64}, {1, 1, 4, 16, 64}, {8, 1, 8, 16, 64}, {4, 1, 4, 16, 64},
        {32, 1, 4, 32, 64}, {16, 1, 4, 16, 64}, {128, 1, 4, 16, 128}, {64, 1, 4, 16, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        MovieRecord rec;
        rec.interpMethod = 1;
        EXPECT_EQ(rec.setInterpMethod(c.code), 1);
        EXPECT_EQ(rec.interpMethod, c.pos);
        EXPECT_EQ(rec.interpMethodQuat, c.quat);
        EXPECT_EQ(rec.interpMethodFovy, c.fovy);
        EXPECT_EQ(rec.interpMethodAspect, c.aspect);
    }
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, kFourKeys), 1);
    // 3 and 12 would be two codes of one channel added together. The codes are not flags to
    // combine; each call takes exactly one.
    for (int bad : {0, 3, 12, 256, -1}) {
        EXPECT_EQ(rec.setInterpMethod(bad), -1);
    }
    // Still the script's spline method, so the refused codes changed nothing.
    EXPECT_EQ(rec.interpMethod, 2);
    EXPECT_EQ(rec.setInterpMethod(1), 1);
    EXPECT_EQ(rec.interpMethod, 1);
    EXPECT_EQ(rec.getKeyFrame(0)->interpMethod, 2);  // key frames keep their methods
}

TEST(MovieEdit, NumberOfDecimals)
{
    MovieRecord rec;
    EXPECT_EQ(rec.set_num_dp(0), 1);
    EXPECT_EQ(rec.set_num_dp(3), 1);
    // The refusal is reported on stderr and leaves the 3 set before.
    std::string err = captureStderr([&] { EXPECT_EQ(rec.set_num_dp(-1), -1); });
    EXPECT_EQ(err, "Err (MovieRecord::set_num_dp): in_num_dp should be non-negative.\n");
    EXPECT_EQ(rec.num_dp, 3);
}

// The views of a script, recorded one by one with their in-between counts.
void recordLikeScript(MovieRecord& from, MovieRecord& to)
{
    to.setInterpMethod(from.interpMethod);
    to.setInterpMethod(from.interpMethodQuat);
    to.setInterpMethod(from.interpMethodFovy);
    to.setInterpMethod(from.interpMethodAspect);
    for (const KeyFrame* kf = from.keyFrames; kf; kf = kf->next)
        ASSERT_EQ(to.recordKeyFrame(kf->view, kf->nFrameFrm), 1);
}

TEST(MovieEdit, RecordedKeyFramesGiveThePathOfTheScript)
{
    MovieRecord script;
    ASSERT_EQ(loadText(script, kFourKeys), 1);
    MovieRecord recorded;
    recordLikeScript(script, recorded);
    // An ASSERT inside the helper only leaves the helper, so the number of keys is checked again
    // before the paths are compared.
    ASSERT_EQ(recorded.nKeyFrames, 4);
    // The views carry no guides, so the paths can agree only if recording sets them up as loading
    // does, for the earlier keys as well when a new one follows them.
    EXPECT_LT(pathDiff(script, recorded), 1e-12);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(recorded.getKeyFrame(k)->index, k);

    // A first key frame takes no in-between count; later ones refuse a negative one.
    MovieRecord fresh;
    // The 12 is accepted but stored as 0: nothing comes before the first key.
    EXPECT_EQ(fresh.recordKeyFrame(script.keyFrames->view, 12), 1);
    EXPECT_EQ(fresh.getNumInBetween(0), 0);
    EXPECT_EQ(fresh.recordKeyFrame(script.keyFrames->view, -1), -1);
    EXPECT_EQ(fresh.nKeyFrames, 1);
}

TEST(MovieEdit, RecordKeyFrameReportsAllocationFailure)
{
    auto rec = countingRecord();
    // Lets one allocation through and makes the next one fail. It is set after the record has been
    // created, so the first key uses up the allowance.
    AllocCount::reset(1);
    ViewRecord v = makeView({0, 0, 1, 0}, {0, 0, -1}, {0, 1, 0}, 45, 1);
    EXPECT_EQ(rec->recordKeyFrame(v, 0), 1);
    std::string err = captureStderr([&] { EXPECT_EQ(rec->recordKeyFrame(v, 10), -1); });
    EXPECT_EQ(err, "Err : MovieRecord::recordKeyFrame : Can't allocate memory for KeyFrames!\n");
    // The failed call left the list as it was, with the first key still in it.
    EXPECT_EQ(rec->nKeyFrames, 1);
    // Destroying the record here, ahead of the final reset, lets its free be counted. That reset
    // then lifts the limit for the tests that follow.
    rec.reset();
    EXPECT_EQ(AllocCount::frees(), 1);
    AllocCount::reset();
}

TEST(MovieEdit, NewKeyViewRedoesTheGuidesAroundIt)
{
    const std::string changed = withLine(kFourKeys, 15, "viewPos = 5 3 7 0");
    MovieRecord expected;
    ASSERT_EQ(loadText(expected, changed), 1);
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, kFourKeys), 1);
    // Shows that the two scripts really differ at first; without it the last check would pass even
    // if setting the view did nothing.
    EXPECT_GT(pathDiff(expected, rec), 0.1);
    ViewRecord v = rec.getKeyFrame(1)->view;
    v.viewPos = PowerVec{5, 3, 7, 0};
    EXPECT_EQ(rec.setKeyFrameView(1, &v), 1);
    // Guides depend on the neighbouring keys, so changing key 1 also affects those of keys 0 and
    // 2. Matching a freshly loaded script shows that they were redone as well.
    EXPECT_LT(pathDiff(expected, rec), 1e-12);
}

// Case counts in this lookup: "half" and "Half" are two definitions, as are "Dist" and "dist", and
// "HALF" matches neither.
TEST(MovieEdit, DefinitionsAreLookedUpByExactName)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, fixture("full.scp")), 1);
    double v = 0;
    EXPECT_TRUE(rec.lookupDefinition("half", &v));
    EXPECT_EQ(v, 5.0);  // HALF * 4 with HALF found as the first half (1.25)
    EXPECT_TRUE(rec.lookupDefinition("Dist", &v));
    EXPECT_EQ(v, 2.5);
    std::string err = captureStderr([&] { EXPECT_FALSE(rec.lookupDefinition("HALF", &v)); });
    EXPECT_EQ(err, "Warning: cannot find definition [HALF]\n");
    // A failed lookup leaves the output alone, so the value of "Dist" is still there.
    EXPECT_EQ(v, 2.5);
    err = captureStderr([&] { rec.printDefinitions(); });
    EXPECT_EQ(err,
              "definitions[Dist=2.500000]\ndefinitions[half=5.000000]\ndefinitions[dist=7.000000]\n"
              "definitions[Half=1.000000]\n");
}

TEST(MovieEdit, PrintedKeyFrameShowsFactorsViewAndGuides)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, fixture("full.scp")), 1);
    KeyFrame* kf = rec.getKeyFrame(0);
    // Set by hand so that the word Break appears in the printed heading.
    kf->isBreak = 1;
    std::string err = captureStderr([&] { EXPECT_EQ(rec.printKeyFrame(0), 1); });
    std::string expected = "KeyFrame 0 Break FPos 0.50 2.00 3.00 FQuat 0.00 1.50 1.00\n-----------\n";
    // The view blocks are printed by printViewDefault itself, so this compares how the parts are
    // put together and not how the numbers are formatted.
    std::string view = captureStderr([&] { printViewDefault(stderr, &kf->view); });
    std::string in = captureStderr([&] { printViewDefault(stderr, &kf->guideIn); });
    std::string out = captureStderr([&] { printViewDefault(stderr, &kf->guideOut); });
    expected += view + "nFrameFrm  = 10\n\nGuideFrame In\n" + in +
                "GuideFrame Out (from user's SCP)\n" + out;
    EXPECT_EQ(err, expected);
    // rfind with position 0 tests for a prefix. It pins down the actual text of the out guide,
    // which the comparison above takes from the printer it uses.
    EXPECT_EQ(out.rfind("viewPos   = 1.00000 0.50000 0.00000 3.00000\n", 0), 0u);
}

// ---- Arc length

// A two-key script from a to b with the given position method.
std::string twoKeys(const char* a, const char* b, const char* method, int frames = 10)
{
    return std::string("Movie Script\n-----\nresolution : 64 x 64\ninterp : ") + method +
           "\nnKeyFrames : 2\nKeyFrame 0\n-----\nviewPos = " + a +
           "\nviewDir = 0 0 -1\nviewUp = 0 1 0\nfovy = 45\naspect = 1\nKeyFrame " +
           std::to_string(frames) + "\n-----\nviewPos = " + b +
           "\nviewDir = 0 0 -1\nviewUp = 0 1 0\nfovy = 45\naspect = 1\n";
}

TEST(ArcLength, LinearSegmentIsTheDistanceBetweenItsOffsets)
{
    MovieRecord rec;
    // 3-4-5 in metres; the second position carries its own power.
    ASSERT_EQ(loadText(rec, twoKeys("3 0 0 0", "0 0.4 0 1", "linear")), 1);
    // The ends are (3, 0, 0) and (0, 4, 0) metres. The scale is the power of ten of the result's
    // unit: 1 gives 0.5 and -2 gives 500. Offsets may come in either order, and two that are only
    // 5e-8 apart count as equal, giving 0 and not 2.5e-7.
    const struct {
        double o1, o2, scale, length;
    } cases[] = {
        {0, 1, 0, 5},       {0.25, 0.75, 0, 2.5}, {0.75, 0.25, 0, 2.5}, {0, 1, 1, 0.5},
        {0.5, 0.5, 0, 0},   {0.3, 0.3 + 5e-8, 0, 0}, {0, 1, -2, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.o1);
        EXPECT_NEAR(rec.computeLength(0, c.o1, c.o2, c.scale), c.length, 1e-12 * (1 + c.length));
    }
}

TEST(ArcLength, ComputeLengthRefusesSegmentsAndOffsetsOutOfRange)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, kFourKeys), 1);
    // Four keys make three segments, 0 to 2, so key 3 starts none; the "3-1" in the message is
    // literal text. NaN is refused like any other offset out of range.
    const struct {
        int id;
        double o1, o2;
        const char* message;
    } cases[] = {
        {-1, 0, 1, "Err : computeLength (keyFrameID is out of range [0,3-1])\n\n"},
        {3, 0, 1, "Err : computeLength (keyFrameID is out of range [0,3-1])\n\n"},
        {0, -0.1, 1, "Err : computeLength (offset1 is out of range [0,1])\n\n"},
        {0, 1.5, 1, "Err : computeLength (offset1 is out of range [0,1])\n\n"},
        {0, 0, 1.01, "Err : computeLength (offset2 is out of range [0,1])\n\n"},
        {0, 0, NAN, "Err : computeLength (offset2 is out of range [0,1])\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string err = captureStderr([&] { EXPECT_EQ(rec.computeLength(c.id, c.o1, c.o2, 0), -1.0); });
        EXPECT_EQ(err, c.message);
    }
}

// splineLength expects the distance between the two end points from its caller, so both are
// evaluated first.
double splineLen(const double c[4][3], double t0, double t1)
{
    double a[3], b[3];
    bezier3(c[0], c[1], c[2], c[3], t0, a);
    bezier3(c[0], c[1], c[2], c[3], t1, b);
    return MovieRecord::splineLength(c[0], c[1], c[2], c[3], t0, t1, dist3(a, b));
}

// The reference length: a sum of n short chords. A chord is never longer than its arc, so the sum
// approaches the true length from below as n grows.
double polylineLen(const double c[4][3], double t0, double t1, int n)
{
    double len = 0.0, prev[3];
    bezier3(c[0], c[1], c[2], c[3], t0, prev);
    for (int i = 1; i <= n; ++i) {
        double p[3];
        bezier3(c[0], c[1], c[2], c[3], t0 + (t1 - t0) * i / n, p);
        len += dist3(prev, p);
        copy3(prev, p);
    }
    return len;
}

TEST(ArcLength, SplineLengthAgainstClosedForms)
{
    // A straight Bezier with uneven control points: its length is the chord.
    const double line[4][3] = {{0, 0, 0}, {0.1, 0, 0}, {2.9, 0, 0}, {3, 0, 0}};
    // The control points advance along x without turning back, so the arc covers the chord exactly
    // once.
    EXPECT_NEAR(splineLen(line, 0, 1), 3.0, 1e-12);
    // The parabola y = x^2 as a cubic (a raised quadratic): x = t.
    const double parabola[4][3] = {{0, 0, 0}, {1.0 / 3, 0, 0}, {2.0 / 3, 1.0 / 3, 0}, {1, 1, 0}};
    // The integral of sqrt(1 + 4x^2) from 0 to a. As x = t on this curve, a serves as the Bezier
    // parameter too. For a = 1 it gives 1.118 + 0.361 = 1.479.
    auto parabolaLength = [](double a) {
        return a * std::sqrt(1 + 4 * a * a) / 2 + std::asinh(2 * a) / 4;
    };
    for (double a : {1.0, 0.5, 0.1}) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(splineLen(parabola, 0, a), parabolaLength(a), 1e-3 * parabolaLength(a));
    }
    // A piece that does not start at 0: 1.479 - 0.574 = 0.905.
    EXPECT_NEAR(splineLen(parabola, 0.5, 1), parabolaLength(1) - parabolaLength(0.5), 1e-3);
    // A closed loop: the chord is zero, the length is not.
    const double loop[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 0, 0}};
    const double ref = polylineLen(loop, 0, 1, 200000);
    // A measure that stopped as soon as its chord was short would return 0 here.
    EXPECT_NEAR(splineLen(loop, 0, 1), ref, 1e-3 * ref);
}

TEST(ArcLength, PathsFarFromTheOriginKeepTheirLength)
{
    // A loop of a thousand kilometres 10^18 m out, where the doubles resolve only about 100 m:
    // measured as given, its chords would be rounding noise all the way down.
    const double loop[4][3] = {{0, 0, 0}, {2e6, 0, 0}, {2e6, 2e6, 1e6}, {0, 0, 0}};
    double far[4][3];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            far[i][k] = loop[i][k] + (k == 0 ? 1e18 : 0.0);
    // Measured on the loop near the origin, because moving a curve does not change its length and
    // the chords there are free of the rounding.
    const double ref = polylineLen(loop, 0, 1, 200000);
    EXPECT_NEAR(splineLen(far, 0, 1), ref, 1e-3 * ref);
    // Coordinates past the range of doubles end the measure instead of subdividing forever.
    const double huge[4][3] = {{0, 0, 0}, {1e308, 0, 0}, {-1e308, 1e308, 0}, {1e308, 0, 0}};
    // Differences such as 1e308 - (-1e308) overflow, so no finite length can come out. What
    // matters as much is that the call returns.
    EXPECT_FALSE(std::isfinite(splineLen(huge, 0, 1)));
}

TEST(ArcLength, SplineSegmentsMeasureTheInterpolatedPath)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, kFourKeys), 1);
    for (int k = 0; k < 3; ++k) {
        for (const auto& o : {std::pair<double, double>{0, 1}, {0.2, 0.7}, {0.9, 0.1}}) {
            SCOPED_TRACE(k);
            // The last pair of offsets is given backwards. The reference walks forwards, and
            // computeLength must give the same length either way round.
            const double t0 = std::fmin(o.first, o.second), t1 = std::fmax(o.first, o.second);
            double len = 0.0, prev[3];
            ViewRecord v;
            rec.interpolateView(k, t0, &v);
            powerVecToVec3(v.viewPos, 0, prev);
            const int n = 20000;
            for (int i = 1; i <= n; ++i) {
                const double t = t0 + (t1 - t0) * i / n;
                // Stops just short of offset 1, so the samples stay inside segment k; the piece
                // left out is far below the tolerance.
                rec.interpolateView(k, t >= 1.0 ? 0.9999999 : t, &v);
                double p[3];
                powerVecToVec3(v.viewPos, 0, p);
                len += dist3(prev, p);
                copy3(prev, p);
            }
            EXPECT_NEAR(rec.computeLength(k, o.first, o.second, 0), len, 2e-3 * len);
            // A tenth of the length in units of 10 m, so the tolerance shrinks by the same factor.
            EXPECT_NEAR(rec.computeLength(k, o.first, o.second, 1), len / 10, 2e-4 * len);
        }
    }
}

TEST(ArcLength, OffsetForLengthWalksTheSegment)
{
    // A straight spline segment: the arc length is the distance from the start.
    for (const char* method : {"linear", "spline"}) {
        SCOPED_TRACE(method);
        MovieRecord rec;
        // The second key lies at (6, 8, 0) metres, so the segment is 10 m long and a length s
        // leads to (0.6 s, 0.8 s): 2.5 gives (1.5, 2).
        ASSERT_EQ(loadText(rec, twoKeys("0 0 0 0", "0.6 0.8 0 1", method)), 1);
        for (double s : {0.0, 1.0, 2.5, 7.25, 9.999}) {
            ViewRecord v = rec.offsetForLength(0, s, 0);
            double p[3];
            powerVecToVec3(v.viewPos, 0, p);
            EXPECT_NEAR(length3(p), s, 1e-5);
            EXPECT_NEAR(dist3(p, std::vector<double>{0.6 * s, 0.8 * s, 0}.data()), 0.0, 1e-5);
        }
        // Past the end: the next key view.
        ViewRecord end = rec.offsetForLength(0, 50, 0);
        // 50 is more than the 10 m there are, so the walk ends on the next key's own view, without
        // any rounding.
        EXPECT_EQ(viewDiff(end, rec.getKeyFrame(1)->view), 0.0);
        // In units of 10 m the same point is a tenth as far.
        ViewRecord v = rec.offsetForLength(0, 0.25, 1);
        double p[3];
        powerVecToVec3(v.viewPos, 0, p);
        EXPECT_NEAR(length3(p), 2.5, 1e-5);
    }
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, kFourKeys), 1);
    // Key 3 is the last and starts no segment. The refusal carries computeLength's name in its
    // message, and the returned view is ignored here.
    std::string err = captureStderr([&] { rec.offsetForLength(3, 1, 0); });
    EXPECT_EQ(err, "Err : computeLength (keyFrameID is out of range [0,3-1])\n\n");
}

}  // namespace
