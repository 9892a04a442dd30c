/*
 * Checks view interpolation from the ground up: frames and quaternions first, then Bezier curves
 * and the search for their parameter, then the channels built on them, and last the printed and
 * matrix forms. Many expected values are worked out separately, by rotating vectors or writing out
 * weights. Quaternions are held as w, x, y, z, and since q and -q are the same rotation, checks
 * that cannot know the sign go through a dot product. The random tests set a fixed seed first, so
 * a failing case comes back on the next run.
 */
#include "movie/viewinterp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/helpers.h"
#include "foundation/vec.h"
#include "scripttest.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

ViewRecord makeView(PowerVec pos, const double dir[3], const double up[3], double fovy = 45.0,
                    double aspect = 1.0)
{
    ViewRecord v{};
    v.viewPos = pos;
    copy3(v.viewDir, dir);
    copy3(v.viewUp, up);
    v.fovy = fovy;
    v.aspect = aspect;
    return v;
}

double randRange(double lo, double hi) { return lo + (hi - lo) * randUnit(); }

void randomUnit(double v[3])
{
    // Draws again when the point lies within about 0.03 of the origin, where normalising would
    // divide by almost nothing.
    do {
        for (int i = 0; i < 3; ++i)
            v[i] = randRange(-1.0, 1.0);
    } while (lengthSq3(v) < 1e-3);
    normalize3(v);
}

// The quaternion of a rotation by angle about a unit axis.
void axisAngle(const double axis[3], double angle, Quaternion q)
{
    // Half the angle goes into the quaternion: a turn of kPi / 2 about z gives (0.707, 0, 0,
    // 0.707).
    q[0] = std::cos(angle / 2);
    for (int i = 0; i < 3; ++i)
        q[i + 1] = std::sin(angle / 2) * axis[i];
}

void expectVec3(const double* a, const double* b, double eps)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

TEST(ViewFrame, DefaultViewIsTheIdentityAndComesBack)
{
    const double dir[3] = {0, 0, -1}, up[3] = {0, 1, 0};
    ViewRecord v = makeView({0, 0, 0, 0}, dir, up);
    double q[4];
    viewToQuat(&v, q);
    EXPECT_DOUBLE_EQ(q[0], 1.0);
    EXPECT_DOUBLE_EQ(q[1], 0.0);
    EXPECT_DOUBLE_EQ(q[2], 0.0);
    EXPECT_DOUBLE_EQ(q[3], 0.0);
    double d[3], u[3];
    quatToView(q, d, u);
    expectVec3(d, dir, 1e-15);
    expectVec3(u, up, 1e-15);
}

TEST(ViewFrame, FrameIsOrthonormalForSlantedUp)
{
    // Neither vector has unit length and up leans along the direction. Taking the part along z out
    // of (0, 2, 5) leaves (0, 2, 0), so up becomes (0, 1, 0), and direction cross up gives the
    // right vector (1, 0, 0).
    const double dir[3] = {0, 0, -3}, up[3] = {0, 2, 5};
    ViewRecord v = makeView({0, 0, 0, 0}, dir, up);
    double d[3], u[3], r[3];
    viewFrame(&v, d, u, r);
    const double ed[3] = {0, 0, -1}, eu[3] = {0, 1, 0}, er[3] = {1, 0, 0};
    expectVec3(d, ed, 1e-15);
    expectVec3(u, eu, 1e-15);
    expectVec3(r, er, 1e-15);
}

// The conversion's branches: rotations by 180 degrees have w = 0 and select x, y or z.
TEST(ViewFrame, HalfTurnsRoundTrip)
{
    struct Case {
        double dir[3], up[3];
        double q[4];  // expected up to sign
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}, {0, 0, 1, 0}},    // about y
        {{0, 0, 1}, {0, -1, 0}, {0, 1, 0, 0}},   // about x
        {{0, 0, -1}, {0, -1, 0}, {0, 0, 0, 1}},  // about z
        {{1, 0, 0}, {0, -1, 0}, {0, std::sqrt(0.5), 0, -std::sqrt(0.5)}},
    };
    for (const Case& c : cases) {
        ViewRecord v = makeView({0, 0, 0, 0}, c.dir, c.up);
        double q[4];
        viewToQuat(&v, q);
        const double s = quatDot(q, c.q) < 0 ? -1.0 : 1.0;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(q[i], s * c.q[i], 1e-12);
        double d[3], u[3];
        quatToView(q, d, u);
        expectVec3(d, c.dir, 1e-12);
        expectVec3(u, c.up, 1e-12);
    }
}

TEST(ViewFrame, RandomFramesRoundTrip)
{
    seedRandom(4711);
    for (int n = 0; n < 2000; ++n) {
        double dir[3], up[3], r[3];
        randomUnit(dir);
        randomUnit(up);
        cross3(dir, up, r);
        // For unit vectors the length of the cross product is the sine of the angle between them.
        // Below 1e-3 they are almost parallel and no dependable right vector exists, so the pair
        // is skipped.
        if (length3(r) < 1e-3)
            continue;
        ViewRecord v = makeView({1, 2, 3, 4}, dir, up);
        double fd[3], fu[3], fr[3];
        viewFrame(&v, fd, fu, fr);
        double q[4], d[3], u[3];
        viewToQuat(&v, q);
        EXPECT_NEAR(quatDot(q, q), 1.0, 1e-12);
        quatToView(q, d, u);
        expectVec3(d, fd, 1e-10);
        expectVec3(u, fu, 1e-10);
        // The quaternion equals one built independently from axis and angle, where one exists.
        double axis[3];
        randomUnit(axis);
        const double angle = randRange(-kPi, kPi);
        double qa[4];
        axisAngle(axis, angle, qa);
        // The default view is the identity, so turning its direction and up by the axis and angle
        // must lead viewToQuat to qa.
        double d0[3] = {0, 0, -1}, u0[3] = {0, 1, 0};
        rotateAboutAxis(d0, axis, angle);
        rotateAboutAxis(u0, axis, angle);
        ViewRecord w = makeView({0, 0, 0, 0}, d0, u0);
        viewToQuat(&w, q);
        EXPECT_NEAR(std::fabs(quatDot(q, qa)), 1.0, 1e-10);
    }
}

TEST(Quaternion, MultiplyComposesRotations)
{
    const double z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    double a[4], b[4], ab[4];
    axisAngle(z, kPi / 2, a);
    axisAngle(x, kPi / 2, b);
    // The right factor acts first. Turning y by b gives z, which a leaves alone, so up ends at (0,
    // 0, 1); the other order would leave it at (-1, 0, 0).
    quatMultiply(a, b, ab);
    // Rotating by b and then by a.
    double v[3] = {0, 1, 0};
    rotateAboutAxis(v, x, kPi / 2);
    rotateAboutAxis(v, z, kPi / 2);
    double w[3] = {0, 0, -1};
    rotateAboutAxis(w, x, kPi / 2);
    rotateAboutAxis(w, z, kPi / 2);
    double d[3], u[3];
    quatToView(ab, d, u);  // the rotations of (0, 0, -1) and (0, 1, 0)
    expectVec3(d, w, 1e-12);
    expectVec3(u, v, 1e-12);
    quatMultiply(a, b, a);  // output may be an input
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i], ab[i], 1e-15);
}

TEST(Quaternion, PowerScalesTheAngle)
{
    const double axis[3] = {0, 0.6, 0.8};
    double q[4], e[4];
    axisAngle(axis, 1.2, q);
    quatPower(q, 0.25);
    axisAngle(axis, 0.3, e);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(q[i], e[i], 1e-12);
    // w a rounding step above 1 leaves the identity, not NaN.
    double id[4] = {1.0000000000000002, 0, 0, 0};
    // The arc cosine of such a w is NaN, and the exact comparison shows that w passes through
    // unchanged.
    quatPower(id, 0.5);
    EXPECT_EQ(id[0], 1.0000000000000002);
    EXPECT_FALSE(std::isnan(id[1]));
}

TEST(Quaternion, Slerp)
{
    const double axis[3] = {1, 2, 2};
    double a[3];
    copy3(a, axis);
    normalize3(a);
    double q0[4] = {1, 0, 0, 0}, q1[4], half[4], out[4];
    axisAngle(a, 2.0, q1);
    axisAngle(a, 1.0, half);
    slerp(q0, q1, 0.5, 0, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], half[i], 1e-12);
    // The shorter way round when the second is on the other hemisphere.
    double n1[4];
    quatCopy(n1, q1);
    quatNegate(n1);
    // n1 is the same rotation as q1, but its dot product with q0 is -cos(1). Its sign has to be
    // turned before blending to reach half again; otherwise the result would go the long way
    // round.
    slerp(q0, n1, 0.5, 0, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], half[i], 1e-12);
    // q and -q: q for every t.
    for (double t : {0.0, 0.3, 0.7, 1.0}) {
        slerp(q1, n1, t, 0, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], q1[i], 1e-15);
    }
    // Nearly equal: linear blend, normalised.
    double e1[4];
    axisAngle(a, 1e-4, e1);
    slerp(q0, e1, 0.5, 0, out);
    double lin[4];
    for (int i = 0; i < 4; ++i)
        lin[i] = 0.5 * (q0[i] + e1[i]);
    quatNormalize(lin);
    // The quaternions are only 5e-5 apart, where dividing by the sine of the angle loses accuracy.
    // EXPECT_DOUBLE_EQ asks for the blend's own value to within a few rounding steps.
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(out[i], lin[i]);
}

TEST(Quaternion, BezierOfEqualStepsIsTheSlerp)
{
    // Control points evenly spaced on one great circle: the curve is the plain slerp.
    const double axis[3] = {0, 1, 0};
    double q[4][4], out[4], e[4];
    for (int k = 0; k < 4; ++k)
        axisAngle(axis, k * 0.4, q[k]);
    quatBezier(q[0], q[1], q[2], q[3], 0.35, out);
    // The control points turn by 0, 0.4, 0.8 and 1.2, so at 0.35 the turn is 0.35 * 1.2 = 0.42.
    axisAngle(axis, 0.35 * 1.2, e);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], e[i], 1e-12);
}

TEST(Bezier, ScalarAndVector)
{
    EXPECT_DOUBLE_EQ(bezier1(1, 2, 3, 4, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(bezier1(1, 2, 3, 4, 1.0), 4.0);
    EXPECT_NEAR(bezier1(1, 2, 3, 4, 0.3), 1.9, 1e-15);  // equal steps: a straight line
    EXPECT_NEAR(bezier1(0, 1, 1, 0, 0.5), 0.75, 1e-15);
    const double c0[3] = {0, 0, 0}, c1[3] = {1, 0, 0}, c2[3] = {1, 1, 0}, c3[3] = {0, 1, 0};
    double out[3];
    bezier3(c0, c1, c2, c3, 0.5, out);
    const double e[3] = {0.75, 0.5, 0};
    expectVec3(out, e, 1e-15);
}

TEST(Bezier, PowerScaledMatchesMetres)
{
    // The powers differ, so the mantissas cannot be blended as they stand: (0, 2, 0, 2) is 200
    // while (0, 0, 5, 4) is 50000.
    const PowerVec p[4] = {{1, 0, 0, 3}, {0, 2, 0, 2}, {0, 0, 5, 4}, {-1, 1, 1, 3}};
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        PowerVec b = bezierPowerScaled(p[0], p[1], p[2], p[3], t);
        double got[3], e[3] = {0, 0, 0};
        powerVecToVec3(b, 0, got);
        const double w[4] = {(1 - t) * (1 - t) * (1 - t), 3 * t * (1 - t) * (1 - t),
                             3 * t * t * (1 - t), t * t * t};
        for (int k = 0; k < 4; ++k) {
            double m[3];
            powerVecToVec3(p[k], 0, m);
            addScaled3(e, w[k], m, e);
        }
        expectVec3(got, e, 1e-9 * 1e4);
    }
}

TEST(Bezier, SearchLocalT)
{
    std::string err = scripttest::captureStderr([] {
        // Equal steps make the curve 30t, so 15 lies at 0.5. The ends 0 and 30 still belong to the
        // range and return exact parameters without a message; x beyond them, like 31 and -1
        // below, is pulled to the nearest end and reported.
        EXPECT_NEAR(searchLocalT(0, 10, 20, 30, 15), 0.5, 1e-6);
        EXPECT_EQ(searchLocalT(0, 10, 20, 30, 30), 1.0);
        EXPECT_EQ(searchLocalT(0, 10, 20, 30, 0), 0.0);
    });
    EXPECT_EQ(err, "");
    double t = 0;
    err = scripttest::captureStderr([&] { t = searchLocalT(0, 10, 20, 30, 31); });
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(err, "ERR in searchLocalT\n");
    err = scripttest::captureStderr([&] { t = searchLocalT(0, 10, 20, 30, -1); });
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(err, "ERR in searchLocalT\n");

    // Over random non-decreasing curves the found t gives x back.
    seedRandom(99);
    for (int n = 0; n < 500; ++n) {
        const double a0 = randRange(-5, 5);
        // Non-decreasing control values give a curve that never falls back, and the last step of
        // at least 0.1 keeps its range from shrinking to a point. The check compares x and not t,
        // because where the curve is nearly flat a small error in x can be a large one in t.
        const double a1 = a0 + randRange(0, 50);
        const double a2 = a1 + randRange(0, 50);
        const double a3 = a2 + randRange(0.1, 50);
        const double x = randRange(a0, a3);
        EXPECT_NEAR(bezier1(a0, a1, a2, a3, searchLocalT(a0, a1, a2, a3, x)), x, 1e-5);
    }
    // Values too large for the tolerance still end the search.
    const double big = 1e13;
    // Near 4e12 neighbouring doubles are about 0.0005 apart, so a fine absolute tolerance in x may
    // never be met and the search needs another way to stop. The steps are equal, so the answer is
    // 0.4.
    EXPECT_NEAR(searchLocalT(0, big / 3, 2 * big / 3, big, big * 0.4), 0.4, 1e-9);
}

TEST(Channels, LinearAndSplineFields)
{
    const double d0[3] = {0, 0, -1}, u0[3] = {0, 1, 0};
    ViewRecord P0 = makeView({1, 0, 0, 2}, d0, u0, 40, 1.0);
    ViewRecord P1 = makeView({1, 0, 0, 2}, d0, u0, 50, 1.5);
    ViewRecord P2 = makeView({1, 0, 0, 2}, d0, u0, 60, 1.5);
    ViewRecord P3 = makeView({0, 1, 0, 3}, d0, u0, 80, 2.0);
    ViewRecord out{};
    linearInterpFovy(&P0, &P3, 0.25, &out);
    EXPECT_DOUBLE_EQ(out.fovy, 50.0);
    linearInterpAspect(&P0, &P3, 0.5, &out);
    EXPECT_DOUBLE_EQ(out.aspect, 1.5);
    splineInterpFovy(&P0, &P1, &P2, &P3, 0.5, &out);
    EXPECT_DOUBLE_EQ(out.fovy, bezier1(40, 50, 60, 80, 0.5));
    linearInterpPos(&P0, &P3, 0.5, &out);
    double m[3];
    powerVecToVec3(out.viewPos, 0, m);
    const double e[3] = {50, 500, 0};
    expectVec3(m, e, 1e-10);
}

TEST(Channels, SegmentWarpsFieldOfViewOnlyForSplines)
{
    const double d0[3] = {0, 0, -1}, u0[3] = {0, 1, 0};
    ViewRecord P0 = makeView({0, 0, 1, 0}, d0, u0, 30, 1.0);
    ViewRecord P3 = makeView({0, 0, 2, 0}, d0, u0, 60, 2.0);
    const double warp[4] = {0, 5, 5, 10};  // slow at both ends
    ViewRecord out{};
    // The end views are passed twice, as their own guides. With linear methods throughout, warp
    // has no effect: 30 + 0.25 * 30 = 37.5.
    interpViewSegment(&P0, &P0, &P3, &P3, warp, 0.25, kInterpLinearPos, kInterpLinearQuat,
                      kInterpLinearFovy, kInterpLinearAspect, &out);
    EXPECT_DOUBLE_EQ(out.fovy, 37.5);
    EXPECT_DOUBLE_EQ(out.aspect, 1.25);
    // Only the aspect method changes, yet the field of view is now taken at the warped time,
    // although its own method is still linear.
    interpViewSegment(&P0, &P0, &P3, &P3, warp, 0.25, kInterpLinearPos, kInterpLinearQuat,
                      kInterpLinearFovy, kInterpSplineAspect, &out);
    // Warped time t' with 1.5 t'(1 - t') + t'^3 = 0.25, then the fovy line at t'.
    double t = 0.25;
    // Newton's method for t'. The slope 1.5 - 3t + 3t^2 is at least 0.75, so the division never
    // meets zero, and t settles near 0.202, which gives a field of view of about 36.06.
    for (int i = 0; i < 50; ++i)
        t -= (1.5 * t * (1 - t) + t * t * t - 0.25) / (1.5 - 3 * t + 3 * t * t);
    EXPECT_NEAR(out.fovy, 30 + 30 * t, 30 * 2e-6);
    EXPECT_NEAR(out.viewPos.z * std::pow(10.0, out.viewPos.p), 1.25, 1e-12);  // position unwarped
}

TEST(PrintView, ExactText)
{
    const double d[3] = {0, 0, -1}, u[3] = {0, 1, 0};
    struct Case {
        PowerVec pos;
        int decimals;
        const char* first;
    };
    // The printed power is the decimal exponent of the whole position cut toward zero: 50 is
    // 10^1.7 and gives 5 at power 1, 0.05 is 10^-1.3 and gives 0.5 at power -1, and 2 at power 2.5
    // is 10^2.8 and gives 6.3 at power 2. A zero position has no exponent and keeps its power 9.
    // With no decimals the numbers are padded to two characters.
    const Case cases[] = {
        {{0, 0, 3, 0}, 5, "viewPos   = 0.00000 0.00000 3.00000 0.00000\n"},
        {{0, 0, 50, 0}, 5, "viewPos   = 0.00000 0.00000 5.00000 1.00000\n"},
        {{0, 0, 0.05, 0}, 5, "viewPos   = 0.00000 0.00000 0.50000 -1.00000\n"},
        {{0, 0, 0.5, 0}, 5, "viewPos   = 0.00000 0.00000 0.50000 0.00000\n"},
        {{3, 4, 0, -7}, 3, "viewPos   = 0.300 0.400 0.000 -6.000\n"},
        {{0, 0, 0, 9}, 2, "viewPos   = 0.00 0.00 0.00 9.00\n"},
        {{-2, 0, 0, 2.5}, 0, "viewPos   = -6  0  0  2\n"},
    };
    for (const Case& c : cases) {
        ViewRecord v = makeView(c.pos, d, u, 45, 1.3333333);
        std::string s = scripttest::captureStdout([&] { printView(stdout, &v, c.decimals); });
        EXPECT_EQ(s.substr(0, s.find('\n') + 1), c.first);
    }
    ViewRecord v = makeView({0, 0, 1, 3}, d, u, 45, 1.3333333);
    const std::string s = scripttest::captureStdout([&] { printViewDefault(stdout, &v); });
    EXPECT_EQ(s,
              "viewPos   = 0.00000 0.00000 1.00000 3.00000\n"
              "viewDir   = 0.00000 0.00000 -1.00000\n"
              "viewUp    = 0.00000 1.00000 0.00000\n"
              "fovy      = 45.00000\n"
              "aspect    = 1.33333\n");
}

TEST(ViewMatrix, ColumnsAndPosition)
{
    const double d[3] = {0, 0, -2}, u[3] = {0, 3, 0};
    ViewRecord v = makeView({1, 2, 3, 4}, d, u);
    double m[16];
    viewToMatrix(&v, 3, m);
    // Stored column by column: right, up, the reversed direction, then the position, which goes
    // from power 4 to the requested power 3 and so from 1, 2, 3 to 10, 20, 30. The input lengths 2
    // and 3 must not show, as the axes are unit vectors.
    const double e[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], e[i], 1e-12) << i;
}

}  // namespace
