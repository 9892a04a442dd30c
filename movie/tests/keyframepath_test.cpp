/*
 * Checks how a movie record turns key frames into camera views, by building small movie scripts in
 * memory, loading them and asking for views at whole and fractional frames. Key values become
 * script text through script(), load() parses that into a record, and viewAt() or node() reads the
 * results back. The expected values come from closed forms worked out in the tests, from the
 * stored key views, or from a second record that should describe the same path. Positions are
 * brought to metres before they are compared, as their powers of ten may differ. The delete test
 * also uses the shared allocation counters, so it resets them before it starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/helpers.h"
#include "foundation/powervec.h"
#include "foundation/vec.h"
#include "movie/movierecord.h"
#include "scripttest.h"

using namespace scripttest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// One key frame of a generated script. The two strings are pasted in as they stand, so sessions
// must hold whole lines, each with its own newline, while items must hold none.
struct Key {
    int frame;
    PowerVec pos;
    std::vector<double> dir, up;
    double fovy = 45, aspect = 1;
    std::string items = "";     // after the frame number on the KeyFrame line
    std::string sessions = "";  // Begin/End lines
};

// Seventeen significant digits are enough for a double to survive the trip through text unchanged,
// which the exact comparisons and the 1e-12 bounds rely on.
std::string num(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Writes the header and then one block per key. The key count comes from the vector, so it cannot
// disagree with the blocks that follow.
std::string script(const std::string& interp, const std::vector<Key>& keys)
{
    std::string s = "Movie Script\n-----\nresolution : 64 x 64\ninterp : " + interp +
                    "\nnKeyFrames : " + std::to_string(keys.size()) + "\n";
    for (const Key& k : keys) {
        // The session lines go between the KeyFrame line and its dashes. No newline is added after
        // them: "Begin ..." without one would run into the dashes.
        s += "KeyFrame " + std::to_string(k.frame) + " " + k.items + "\n" + k.sessions + "-----\n";
        s += "viewPos = " + num(k.pos.x) + " " + num(k.pos.y) + " " + num(k.pos.z) + " " + num(k.pos.p) + "\n";
        s += "viewDir = " + num(k.dir[0]) + " " + num(k.dir[1]) + " " + num(k.dir[2]) + "\n";
        s += "viewUp = " + num(k.up[0]) + " " + num(k.up[1]) + " " + num(k.up[2]) + "\n";
        s += "fovy = " + num(k.fovy) + "\naspect = " + num(k.aspect) + "\n";
    }
    return s;
}

std::unique_ptr<MovieRecord> load(const std::string& text)
{
    auto rec = std::make_unique<MovieRecord>();
    std::string err;
    // An ASSERT needs a function returning void, so a failed load is only recorded here, with the
    // parser's message, and the caller goes on with the record it gets.
    EXPECT_EQ(loadText(*rec, text, &err), 1) << err;
    return rec;
}

// Converts to power 0, so that {1, 0, 0, 2} comes out as 100 m and vectors of different powers can
// be subtracted directly.
void metres(const PowerVec& p, double out[3]) { powerVecToVec3(p, 0, out); }

ViewRecord viewAt(MovieRecord& rec, double frame)
{
    ViewRecord v{};
    EXPECT_EQ(rec.getView(frame, &v), 1) << "frame " << frame;
    return v;
}

// Divides by both lengths, so the arguments need not be unit vectors. A zero vector gives NaN,
// which fails the EXPECT_GT and EXPECT_LT checks alike instead of slipping through.
double cosAngle(const double* a, const double* b) { return dot3(a, b) / (length3(a) * length3(b)); }

const std::vector<double> kDown = {0, 0, -1};
const std::vector<double> kYUp = {0, 1, 0};

TEST(FrameMapping, FramesKeyFramesAndOffsets)
{
    auto rec = load(script("linear", {{0, {0, 0, 1, 0}, kDown, kYUp},
                                      {30, {0, 0, 2, 0}, kDown, kYUp},
                                      {90, {0, 0, 3, 0}, kDown, kYUp}}));
    // Frames 0 to 90 with both ends counted.
    EXPECT_EQ(rec->getNumFrames(), 91);
    int id = -1;
    double off = -1, f = -1;
    // The offset is the fraction of the way to the next key: frame 45 is 15 of the 60 frames from
    // key 1 to key 2, hence 0.25. A key's own frame belongs to that key with offset 0, not to the
    // segment before it with offset 1.
    const struct {
        double frame;
        int id;
        double offset;
    } cases[] = {{0, 0, 0}, {15, 0, 0.5}, {30, 1, 0}, {45, 1, 0.25}, {89.4, 1, 59.4 / 60}, {90, 2, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(rec->frameToKeyFrame(c.frame, &id, &off), 1) << c.frame;
        EXPECT_EQ(id, c.id) << c.frame;
        EXPECT_NEAR(off, c.offset, 1e-12) << c.frame;
        ASSERT_EQ(rec->keyFrameToFrame(c.id, c.offset, &f), 1);
        EXPECT_NEAR(f, c.frame, 1e-9);
    }
    // NaN has its own case because it compares false with everything: a check written as "below 0
    // or above 90" would let it in.
    for (double bad : {-0.5, 90.5, std::nan("")})
        EXPECT_EQ(rec->frameToKeyFrame(bad, &id, &off), -1) << bad;
    // Key 2 is the last one and begins no segment, so only offset 0 is valid there; key 3 does not
    // exist.
    EXPECT_EQ(rec->keyFrameToFrame(2, 0.5, &f), -1);
    EXPECT_EQ(rec->keyFrameToFrame(3, 0, &f), -1);
    EXPECT_EQ(rec->keyFrameToFrame(0, -0.1, &f), -1);
    EXPECT_EQ(rec->keyFrameToFrame(0, 1.1, &f), -1);
    ViewRecord v{};
    // There is no tolerance past the last key: an offset as small as 1e-7 is refused.
    EXPECT_EQ(rec->interpolateView(2, 1e-7, &v), -1);
    EXPECT_EQ(rec->interpolateView(0, 1.5, &v), -1);

    // A first key frame at frame 10 still stands at movie frame 0.
    auto late = load(script("linear", {{10, {0, 0, 1, 0}, kDown, kYUp}, {40, {0, 0, 2, 0}, kDown, kYUp}}));
    // Counted from the first key and not from zero: 40 - 10 + 1 = 31.
    EXPECT_EQ(late->getNumFrames(), 31);
    EXPECT_EQ(viewAt(*late, 0).viewPos.z, 1.0);

    auto single = load(script("linear", {{5, {0, 0, 1, 0}, kDown, kYUp}}));
    EXPECT_EQ(single->getNumFrames(), 1);
    EXPECT_EQ(viewAt(*single, 0).viewPos.z, 1.0);
    // With one key there is no second view to interpolate towards, so anything past frame 0 is
    // refused.
    EXPECT_EQ(single->getView(0.5, &v), -1);
    ASSERT_EQ(single->keyFrameToFrame(0, 0, &f), 1);
    EXPECT_EQ(f, 0.0);

    MovieRecord empty;
    EXPECT_EQ(empty.getNumFrames(), 0);
    EXPECT_EQ(empty.getView(0, &v), -1);
}

// Key views exactly at their frames; positions and orientations continuous through keys that
// are no Break, the position's direction of travel turning only at a Break.
TEST(Path, KeyViewsExactAndContinuousThroughKeys)
{
    auto full = load(fixture("full.scp"));
    // These have to match the frame numbers of the four keys in full.scp.
    const double keyFrames[4] = {0, 30, 90, 91};
    for (int i = 0; i < 4; ++i) {
        ViewRecord v = viewAt(*full, keyFrames[i]);
        // Compared byte for byte: a view at a key frame must be the stored one, and an
        // interpolation that is off in the last bit would fail.
        EXPECT_EQ(std::memcmp(&v, &node(*full, i)->view, sizeof v), 0) << i;
    }

    const std::vector<Key> keys = {
        {0, {1, 0, 0, 2}, {0, 0, -1}, {0, 1, 0}, 40},
        {20, {0, 3, 0, 2}, {1, 0, -1}, {0, 1, 0}, 50},
        {50, {-2, 1, 1, 2}, {0, -1, -1}, {0, 0, 1}, 30},
        {60, {-2, 5, 1, 2}, {1, 0, 0}, {0, 0, 1}, 30, 1, "Break"},
        {90, {2, 5, 1, 2}, {1, 0, 0}, {0, 0, 1}, 35},
    };
    auto rec = load(script("spline spline-quat spline-fovy spline-aspect-ratio", keys));
    // A step in frames. The positions are in units of 100 m, so the 400 m from key 2 to key 3 in
    // 10 frames average 40 m a frame, or 0.004 m in this step, which is under the 0.01 m allowed
    // below.
    const double h = 1e-4;
    // Only inner keys have a path on both sides; key 3 is the Break.
    for (int k : {1, 2, 3}) {
        SCOPED_TRACE(k);
        const double F = keys[k].frame;
        ViewRecord a = viewAt(*rec, F - h), b = viewAt(*rec, F), c = viewAt(*rec, F + h);
        double pa[3], pb[3], pc[3], left[3], right[3];
        metres(a.viewPos, pa);
        metres(b.viewPos, pb);
        metres(c.viewPos, pc);
        EXPECT_LT(dist3(pa, pb), 1e-2);
        EXPECT_LT(dist3(pc, pb), 1e-2);
        // Both differences point forwards in time, so a smooth passage gives a cosine of 1. At the
        // Break the chord before the key runs along +y and the one after it along +x, which leaves
        // 0.9 plenty of room.
        sub3(pb, pa, left);
        sub3(pc, pb, right);
        if (keys[k].items == "Break")
            EXPECT_LT(cosAngle(left, right), 0.9);
        else
            EXPECT_GT(cosAngle(left, right), 1 - 1e-6);
        // Checked at the Break too: it frees the direction of travel, but the view itself may not
        // jump.
        EXPECT_GT(cosAngle(a.viewDir, c.viewDir), 1 - 1e-6);
        EXPECT_GT(cosAngle(a.viewUp, c.viewUp), 1 - 1e-6);
        EXPECT_NEAR(a.fovy, c.fovy, 1e-3);
    }
}

// Linear channels: the power-scaled midpoint and the half-way rotation.
TEST(Path, LinearChannelsHalfWay)
{
    // The second view is the first one turned by 2 radians about this axis. That is less than pi,
    // so it is also the shorter way round, and the half-way view must be a turn of 1 radian.
    double axis[3] = {1, 2, 2};
    normalize3(axis);
    double d1[3] = {0, 0, -1}, u1[3] = {0, 1, 0};
    rotateAboutAxis(d1, axis, 2.0);
    rotateAboutAxis(u1, axis, 2.0);
    auto rec = load(script("linear", {{0, {1, 2, 3, 2}, kDown, kYUp, 30, 1},
                                      {10, {-4, 1, 0.5, 3}, {d1[0], d1[1], d1[2]},
                                       {u1[0], u1[1], u1[2]}, 60, 2}}));
    ViewRecord v = viewAt(*rec, 5);
    double got[3], a[3], b[3], mid[3];
    metres(v.viewPos, got);
    metres({1, 2, 3, 2}, a);
    metres({-4, 1, 0.5, 3}, b);
    // The mean is taken in metres: x runs from 100 to -4000 and so passes -1950. Averaging the
    // numbers and the powers separately would give a different point.
    linComb3(mid, a, b, 0.5, 0.5);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], mid[i], 1e-9 * length3(mid));
    double dh[3] = {0, 0, -1}, uh[3] = {0, 1, 0};
    rotateAboutAxis(dh, axis, 1.0);
    rotateAboutAxis(uh, axis, 1.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v.viewDir[i], dh[i], 1e-12);
        EXPECT_NEAR(v.viewUp[i], uh[i], 1e-12);
    }
    // The script names just "linear", yet the field of view and the aspect ratio are expected half
    // way between their key values as well.
    EXPECT_DOUBLE_EQ(v.fovy, 45);
    EXPECT_DOUBLE_EQ(v.aspect, 1.5);
}

// Spline field of view follows the time warp: linear time for FPos (1, 1, 1) between equal
// segments, else the warp (0, S/2, S/2, S) of the default factors.
TEST(Path, TimeWarpOfFieldOfView)
{
    for (bool even : {true, false}) {
        SCOPED_TRACE(even);
        // The position factors are varied although the field of view is measured, because the time
        // warp it follows comes from the position channel.
        const std::string f = even ? "FPos 1 1 1" : "";
        auto rec = load(script("spline-fovy", {{0, {0, 0, 1, 0}, kDown, kYUp, 20, 1, f},
                                               {10, {0, 0, 2, 0}, kDown, kYUp, 40, 1, f},
                                               {20, {0, 0, 3, 0}, kDown, kYUp, 80, 1, f},
                                               {30, {0, 0, 4, 0}, kDown, kYUp, 90, 1, f}}));
        // Keys 1 and 2 bound the middle segment, which has a neighbour on either side, so its
        // guides do not depend on how the ends of a path are treated.
        KeyFrame* k1 = node(*rec, 1);
        KeyFrame* k2 = node(*rec, 2);
        for (double x : {0.1, 0.25, 0.5, 0.8}) {
            double t = x;
            // A Bezier with values 0, 1/2, 1/2, 1 reduces to this cubic. Its slope 1.5 - 3t + 3t^2
            // is at least 0.75, reached at t = 0.5, so the Newton step never divides by zero. For
            // x = 0.5 the root is 0.5; for x = 0.1 it is about 0.07.
            if (!even)  // 1.5 t (1 - t) + t^3 = x by Newton
                for (int i = 0; i < 60; ++i)
                    t -= (1.5 * t * (1 - t) + t * t * t - x) / (1.5 - 3 * t + 3 * t * t);
            // Uses the record's own guide values, so a failure here points to the warp and not to
            // how the guides were set up.
            const double expected =
                bezier1(k1->view.fovy, k1->guideOut.fovy, k2->guideIn.fovy, k2->view.fovy, t);
            EXPECT_NEAR(viewAt(*rec, 10 + 10 * x).fovy, expected, 1e-4) << x;
        }
    }
}

// Guide views against their closed forms: a symmetric corner.
TEST(Path, GuidesOfASymmetricCorner)
{
    const double alpha = 0.6;
    double dPrev[3] = {0, 0, -1}, dNext[3] = {0, 0, -1};
    const double y[3] = {0, 1, 0};
    rotateAboutAxis(dPrev, y, -alpha);
    rotateAboutAxis(dNext, y, alpha);
    for (double level : {0.0, 1.0}) {
        SCOPED_TRACE(level);
        const std::string f = level == 1.0 ? "FPos 1 1 1" : "";
        auto rec = load(script("spline spline-quat",
                               {{0, {-1, 0, 0, 0}, {dPrev[0], dPrev[1], dPrev[2]}, kYUp},
                                {10, {0, 1, 0, 0}, kDown, kYUp, 45, 1, f},
                                {20, {1, 0, 0, 0}, {dNext[0], dNext[1], dNext[2]}, kYUp}}));
        KeyFrame* k = node(*rec, 1);
        double in[3], out[3];
        metres(k->guideIn.viewPos, in);
        metres(k->guideOut.viewPos, out);
        // Level 0: half the distance to the nearer neighbour along the tangent (sqrt 2 / 2);
        // level 1: a sixth of the chord.
        const double s = level == 0.0 ? std::sqrt(0.5) : 1.0 / 3.0;
        const double ein[3] = {-s, 1, 0}, eout[3] = {s, 1, 0};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(in[i], ein[i], 1e-12);
            EXPECT_NEAR(out[i], eout[i], 1e-12);
        }
        // Orientation: a sixth of the rotation from the previous to the next view each way.
        double gin[3] = {0, 0, -1}, gout[3] = {0, 0, -1};
        // The neighbours are 1.2 radians apart, giving 0.2 each way. The expectation is the same
        // for both levels, since FPos must not change the orientation guides.
        rotateAboutAxis(gin, y, -2 * alpha / 6);
        rotateAboutAxis(gout, y, 2 * alpha / 6);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(k->guideIn.viewDir[i], gin[i], 1e-12);
            EXPECT_NEAR(k->guideOut.viewDir[i], gout[i], 1e-12);
        }
    }
}

// Keys on one straight line, unevenly spaced and at different powers, going on along it or
// turning back: the spline stays on the line.
TEST(Path, CollinearKeysKeepAStraightPath)
{
    // A unit vector: 0.1296 + 0.2304 + 0.64 = 1. The check below needs that.
    const double dir[3] = {0.36, 0.48, 0.8};
    const double onward[5] = {1, 3, 40, 110, 5000};
    const double back[5] = {1, 30, 4, 110, 50};
    for (const double* dist : {onward, back}) {
        SCOPED_TRACE(dist == onward ? "onward" : "back");
        std::vector<Key> keys;
        // The power alternates between 5 and 4, so neighbouring keys never share a unit and have
        // to be brought to a common one before guides are computed.
        for (int i = 0; i < 5; ++i)
            keys.push_back({i * 10, {dir[0] * dist[i], dir[1] * dist[i], dir[2] * dist[i], 5.0 - (i % 2)},
                            kDown, kYUp});
        auto rec = load(script("spline", keys));
        for (double f = 0; f <= 40; f += 0.5) {
            double p[3], c[3];
            metres(viewAt(*rec, f).viewPos, p);
            // The line passes through the origin, so |p x dir| is the distance of p from it. The
            // bound is relative because the keys lie at very different distances.
            cross3(p, dir, c);
            EXPECT_LT(length3(c), 1e-9 * length3(p)) << "frame " << f;
        }
    }
}

// Five keys with a session from key 0 to key 3, that is from frame 0 to 50, and one key beyond it.
// Some of the keys' ups are not perpendicular to their directions, so the session has to
// straighten them.
std::vector<Key> sessionKeys(const std::string& begin, const std::string& end)
{
    std::vector<Key> keys = {
        {0, {3, 0, 0, 4}, {-1, 0.2, 0}, {0, 0, 1}},
        {15, {0, 4, 1, 4}, {0, -1, 0}, {0, 0.3, 1}},
        {40, {-3, 1, 2, 4}, {1, 0, 0}, {0, 0, 1}},
        {50, {-1, -4, 0, 4}, {0, 1, 0}, {1, 0, 1}},
        {70, {2, -2, -1, 4}, {0, 1, 0}, {0, 0, 1}},
    };
    keys[0].sessions = begin;
    keys[3].sessions = end;
    return keys;
}

const char* const kAllSpline = "spline spline-quat spline-fovy spline-aspect-ratio";

// Every view of a FixAtPt session looks at the point, including its last key.
TEST(Sessions, FixAtPtLooksAtThePoint)
{
    const PowerVec pt = {1, 1, 0.5, 4};
    auto rec = load(script(kAllSpline, sessionKeys("Begin FixAtPt 1 1 0.5 4\n", "End FixAtPt\n")));
    // The step of 0.37 meets a whole frame only at 0 and 37; the other samples test interpolated
    // views.
    for (double f = 0; f <= 50; f += 0.37) {
        ViewRecord v = viewAt(*rec, f);
        double want[3];
        // Worked out anew for each frame, since the camera moves while the point stays. The three
        // components share one power, so they alone give the direction.
        PowerVec d = powerVecSub(pt, v.viewPos);
        powerVecNormalize(powerVecData(d));
        want[0] = d.x, want[1] = d.y, want[2] = d.z;
        EXPECT_GT(cosAngle(v.viewDir, want), 1 - 1e-12) << "frame " << f;
        EXPECT_NEAR(dot3(v.viewDir, v.viewUp), 0, 1e-12) << "frame " << f;
    }
}

// None of the keys has an up vector along (0, 1, 1), so this passes only if the session replaces
// them.
TEST(Sessions, FixHeadUpKeepsTheHeadUp)
{
    double h[3] = {0, 1, 1};
    normalize3(h);
    auto rec = load(script(kAllSpline, sessionKeys("Begin FixHeadUp 0 1 1\n", "End FixHeadUp\n")));
    for (double f = 0; f <= 50; f += 0.37) {
        ViewRecord v = viewAt(*rec, f);
        double u[3];
        // Copied because normalize3 works in place; only the direction of the up vector is
        // compared, not its length.
        copy3(u, v.viewUp);
        normalize3(u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(u[i], h[i], 1e-12) << "frame " << f;
    }
}

// Under both, the camera looks at the point and its right vector stays level with the
// head-up, the session's last key too, whatever the order of the names on the End line.
TEST(Sessions, FixAtPtWithHeadUpStaysLevel)
{
    double h[3] = {0, 1, 1};
    normalize3(h);
    const PowerVec pt = {1, 1, 0.5, 4};
    for (const char* end : {"End FixAtPt FixHeadUp\n", "End FixHeadUp FixAtPt\n"}) {
        SCOPED_TRACE(end);
        auto rec = load(script(kAllSpline, sessionKeys("Begin FixAtPt 1 1 0.5 4 FixHeadUp 0 1 1\n", end)));
        for (double f = 0; f <= 50; f += 0.37) {
            ViewRecord v = viewAt(*rec, f);
            PowerVec d = powerVecSub(pt, v.viewPos);
            powerVecNormalize(powerVecData(d));
            const double want[3] = {d.x, d.y, d.z};
            double right[3];
            // The up vector itself may lean away from h when the camera looks up or down at the
            // point. Level means that the right vector stays perpendicular to h.
            cross3(v.viewDir, v.viewUp, right);
            EXPECT_GT(cosAngle(v.viewDir, want), 1 - 1e-12) << "frame " << f;
            EXPECT_NEAR(dot3(right, h), 0, 1e-12) << "frame " << f;
        }
        // No jump into the last key of the sessions.
        ViewRecord a = viewAt(*rec, 50 - 1e-4), b = viewAt(*rec, 50);
        // Frame 50 returns the key's view, while the frame just before it is interpolated under
        // the session. They agree only if the key view was turned in the same way.
        EXPECT_GT(cosAngle(a.viewDir, b.viewDir), 1 - 1e-6);
        EXPECT_GT(cosAngle(a.viewUp, b.viewUp), 1 - 1e-6);
    }
}

// The guides of the key before a session are taken from the key as the session turns it: a
// script whose key already looks at the point and one whose key does not give the same path.
TEST(Sessions, GuidesFollowTheTurnedKeys)
{
    std::vector<Key> keys = {
        {0, {1, -1, 0, 3}, {0, 1, 0}, {0, 0, 1}},
        {20, {1, 0, 0, 3}, {-1, 0, 0}, {0, 0, 1}, 45, 1, "", "Begin FixAtPt 0 0 0 0\n"},
        {40, {0, 1, 0, 3}, {0, -1, 0}, {0, 0, 1}},
        {60, {-1, 0, 0, 3}, {1, 0, 0}, {0, 0, 1}, 45, 1, "", "End FixAtPt\n"},
    };
    auto straight = load(script(kAllSpline, keys));
    keys[1].dir = {0, 1, 0};  // turned at the origin to (-1, 0, 0) with the same up
    // Key 2 stands at (0, 1, 0), so the session turns this to (0, -1, 0), which is the direction
    // it has in the first script.
    keys[2].dir = {1, 1, 0};
    auto turned = load(script(kAllSpline, keys));
    // Starts before the session on purpose: the segment from frame 0 to 20 ends in key 1 and so
    // depends on that key's turned view.
    for (double f = 0; f <= 60; f += 0.5) {
        ViewRecord a = viewAt(*straight, f), b = viewAt(*turned, f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a.viewDir[i], b.viewDir[i], 1e-12) << "frame " << f;
            EXPECT_NEAR(a.viewUp[i], b.viewUp[i], 1e-12) << "frame " << f;
        }
    }
    // Setting the guides up again changes nothing.
    for (KeyFrame* kf = turned->keyFrames; kf; kf = kf->next) {
        // Copies, because the call overwrites both guides. A set-up that turned an already turned
        // key further would show up as a changed byte.
        const ViewRecord in = kf->guideIn, out = kf->guideOut;
        turned->setupGuideFrames(kf);
        EXPECT_EQ(std::memcmp(&in, &kf->guideIn, sizeof in), 0) << kf->index;
        EXPECT_EQ(std::memcmp(&out, &kf->guideOut, sizeof out), 0) << kf->index;
    }
}

TEST(KeyFrames, DeleteRelinksAndReleases)
{
    // Drops the counts of earlier tests. The block below destroys the record before allocations
    // and frees are compared.
    AllocCount::reset();
    {
        auto rec = countingRecord();
        ASSERT_EQ(loadText(*rec, fixture("full.scp")), 1);
        EXPECT_EQ(rec->deleteKeyFrame(4), -1);
        EXPECT_EQ(rec->deleteKeyFrame(-1), -1);
        ASSERT_EQ(rec->deleteKeyFrame(1), 1);  // inner: its 29 in-between frames and itself go
        EXPECT_EQ(rec->nKeyFrames, 3);
        // The script covers frames 0 to 91. Deleting the key at frame 30 takes frames 1 to 30 with
        // it, leaving 62.
        EXPECT_EQ(rec->getNumFrames(), 92 - 30);
        EXPECT_EQ(node(*rec, 1)->view.fovy, 60);
        EXPECT_EQ(node(*rec, 1)->prev, rec->keyFrames);
        ASSERT_EQ(rec->deleteKeyFrame(0), 1);
        EXPECT_EQ(rec->keyFrames->index, 0);
        EXPECT_EQ(rec->keyFrames->prev, nullptr);
        // The new first key loses its 59 in-between frames, as nothing comes before it any more.
        // What remains are the keys once at 90 and 91, hence two frames.
        EXPECT_EQ(rec->keyFrames->nFrameFrm, 0);
        EXPECT_EQ(rec->getNumFrames(), 2);
        EXPECT_EQ(AllocCount::frees(), 2);
    }
    EXPECT_EQ(AllocCount::frees(), AllocCount::allocs());
    MovieRecord empty;
    EXPECT_EQ(empty.deleteKeyFrame(0), -1);
}

TEST(KeyFrames, ScalarGuides)
{
    MovieRecord rec;
    double in = -1, out = -1;
    // The neighbours are 20 apart and a sixth of that is 10/3. With 0 as the fourth argument the
    // guides lie half way to each neighbour instead, at -5 and 5.
    rec.scalarGuides(-10, 0, 10, 1, 1, 1, &in, &out, 3);
    EXPECT_DOUBLE_EQ(in, -10.0 / 3);
    EXPECT_DOUBLE_EQ(out, 10.0 / 3);
    rec.scalarGuides(-10, 0, 10, 0, 1, 1, &in, &out, 3);
    EXPECT_DOUBLE_EQ(in, -5);
    EXPECT_DOUBLE_EQ(out, 5);
    // A missing neighbour is passed as the key's own value, so its guide stays on the key, while 4
    // is a third of the way to 12.
    rec.scalarGuides(0, 0, 12, 0, 1, 2, &in, &out, 3);  // no previous value
    EXPECT_DOUBLE_EQ(in, 0);
    EXPECT_DOUBLE_EQ(out, 4);
    in = out = -1;
    // The last argument selects the guides to write: 3 gives both, and 1 leaves out at the -1 it
    // was set to. The in guide, 9, is half way from 6 to 12.
    rec.scalarGuides(6, 12, 12, 0, 3, 1, &in, &out, 1);  // no next value, in only
    EXPECT_DOUBLE_EQ(in, 9);
    EXPECT_DOUBLE_EQ(out, -1);
}

}  // namespace
