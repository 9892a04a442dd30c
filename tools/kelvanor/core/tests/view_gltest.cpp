// Views applied to the main window and read back from its matrices.

#include "foundation/helpers.h"
#include "foundation/vec.h"
#include "tools/kelvanor/core/tests/viewerwindow.h"
#include "tools/kelvanor/core/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Sets views through setView and reshape, then reads the modelview and projection matrices back
// from GL and compares them with values worked out independently in closed form. openViewerWindow
// comes first in each test because the readback needs a current GL context. The view also lives
// partly in globals (currLogScale, aspect, fixAspect, shearQuadrant), so the tests check those
// beside the matrices and put back the ones they switch.
constexpr double kPi = 3.14159265358979323846;

// Matrices come back from GL in single precision.
constexpr double kFloatTol = 2e-6;

TEST(SetView, DefaultViewPutsTheEyeAtUnitDistance)
{
    openViewerWindow();
    ViewRecord v = getDefaultView();
    setView(&v);
    // The default eye is at (0, 0, 3) with exponent 0. setView scales the position to length 1 and
    // moves its length into the log scale: log10(3) = 0.4771.
    EXPECT_NEAR(currLogScale, 0.47712125471966244, 1e-12);
    double m[16];
    modelview(m);
    // Column-major, so the -1 at index 14 is the z translation: the eye sits at distance 1, not 3.
    const double expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1};
    EXPECT_LT(matrixDiff(m, expected), kFloatTol);

    // The projection is gluPerspective's closed form with the near plane 0.01f.
    double p[16];
    projection(p);
    // Half of the 60 degree field of view. p[0] equals p[5] below only because the window is
    // square, giving aspect 1.
    const double f = 1.0 / std::tan(30.0 * kPi / 180.0);
    // The near plane goes through float before widening to double, so the expected value carries
    // the same rounding.
    const double n = 0.01f, far = 10000.0;
    EXPECT_NEAR(p[0], f, 1e-6);
    EXPECT_NEAR(p[5], f, 1e-6);
    EXPECT_NEAR(p[10], (far + n) / (n - far), 1e-6);
    EXPECT_NEAR(p[14], 2 * far * n / (n - far), 1e-6);
    EXPECT_EQ(p[11], -1.0);
}

TEST(SetView, CurrentViewReadsTheViewBack)
{
    openViewerWindow();
    seedRandom(4242);
    auto r = [] { return 2.0 * randUnit() - 1.0; };
    for (int trial = 0; trial < 200; ++trial) {
        ViewRecord v{};
        // The fourth component is a power-of-ten exponent, drawn here from -5 to 25; x, y and z
        // are multiplied by that power.
        v.viewPos = {r() * 5, r() * 5, r() * 5, 30.0 * randUnit() - 5.0};
        double dir[3] = {r(), r(), r()}, up[3] = {r(), r(), r()};
        if (length3(dir) < 0.1 || length3(up) < 0.1)
            continue;
        double nd[3], nu[3];
        copy3(nd, dir);
        copy3(nu, up);
        normalize3(nd);
        normalize3(nu);
        // A direction nearly parallel to the up vector leaves no stable sideways axis, so such
        // draws are skipped, as are very short vectors above.
        if (std::fabs(dot3(nd, nu)) > 0.95)
            continue;
        // The unnormalized vectors go in, while the checks below use nd and nu: setView has to
        // accept any length.
        copy3(v.viewDir, dir);
        copy3(v.viewUp, up);
        v.fovy = 1.0 + 100.0 * randUnit();
        v.aspect = 0.5 + randUnit();
        setView(&v);

        double m[16];
        modelview(m);
        ViewRecord back = getCurrentView(m);

        double pos[4] = {v.viewPos.x, v.viewPos.y, v.viewPos.z, v.viewPos.p};
        const double dist = length3(pos);
        // Splitting off the length keeps the product the same: a position of length 2 with
        // exponent 4 becomes length 1 with exponent 4.301.
        const double expectedP = v.viewPos.p + std::log10(dist);
        EXPECT_NEAR(currLogScale, expectedP, 1e-9);
        // Exact equality, since the exponent comes from currLogScale and not from the
        // single-precision matrix.
        EXPECT_EQ(back.viewPos.p, currLogScale);
        EXPECT_NEAR(back.viewPos.x, pos[0] / dist, kFloatTol);
        EXPECT_NEAR(back.viewPos.y, pos[1] / dist, kFloatTol);
        EXPECT_NEAR(back.viewPos.z, pos[2] / dist, kFloatTol);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back.viewDir[i], nd[i], kFloatTol);
        // The up vector made orthogonal to the direction.
        double ou[3];
        // Removes from the up vector its part along the direction. With a dot product near 0.95
        // only about 0.31 of the length remains, which magnifies rounding errors, hence the looser
        // tolerance below.
        addScaled3(nu, -dot3(nu, nd), nd, ou);
        normalize3(ou);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back.viewUp[i], ou[i], 1e-5);
        EXPECT_EQ(back.fovy, v.fovy);
        EXPECT_EQ(back.aspect, v.aspect);
    }
}

// Each sheared quarter enlarges one quarter of the normal view to the whole window: the
// centre of that quarter lands on the window's centre, its outer corner on the same corner.
TEST(SetView, ShearedQuartersShowOneQuarter)
{
    openViewerWindow();
    struct Case {
        int quadrant;
        double cx, cy;  // centre of the quarter in the normal view's device coordinates
        const char* message;
    };
    const Case cases[] = {
        {1, -0.5, 0.5, "sheared view (zoom to left-top)\n"},
        {2, 0.5, 0.5, "sheared view (zoom to right-top)\n"},
        {3, -0.5, -0.5, "sheared view (zoom to left-bottom)\n"},
        {4, 0.5, -0.5, "sheared view (zoom to right-bottom)\n"},
    };
    ViewRecord v = getDefaultView();
    v.fovy = 50.0;
    v.aspect = 1.25;
    // Half of the 50 degree field of view set above.
    const double f = 1.0 / std::tan(25.0 * kPi / 180.0);
    for (const Case& c : cases) {
        // setView reads this global, so it must be set before the call.
        shearQuadrant = c.quadrant;
        testing::internal::CaptureStdout();
        setView(&v);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        double p[16];
        projection(p);
        // Multiplies by the column-major projection with w = 1, then divides by the clip w, as GL
        // does to reach device coordinates.
        auto ndc = [&](double x, double y, double z, double out[2]) {
            double clipX = p[0] * x + p[4] * y + p[8] * z + p[12];
            double clipY = p[1] * x + p[5] * y + p[9] * z + p[13];
            double clipW = p[3] * x + p[7] * y + p[11] * z + p[15];
            out[0] = clipX / clipW;
            out[1] = clipY / clipW;
        };
        // Eye-space points at depth 2 that the normal view shows at (cx, cy) and (2cx, 2cy).
        const double z = -2.0;
        // Undoes the normal projection: x = cx * aspect / f * depth. For cx = 0.5 that is 0.5 *
        // 1.25 / 2.1445 * 2, about 0.583.
        double centre[2], corner[2];
        ndc(c.cx * v.aspect / f * 2.0, c.cy / f * 2.0, z, centre);
        ndc(2 * c.cx * v.aspect / f * 2.0, 2 * c.cy / f * 2.0, z, corner);
        EXPECT_NEAR(centre[0], 0.0, 1e-5) << c.quadrant;
        EXPECT_NEAR(centre[1], 0.0, 1e-5) << c.quadrant;
        EXPECT_NEAR(corner[0], 2 * c.cx, 1e-5) << c.quadrant;
        EXPECT_NEAR(corner[1], 2 * c.cy, 1e-5) << c.quadrant;
    }
    // Left set, the shear would carry over into later setView calls.
    shearQuadrant = 0;
}

TEST(Reshape, AspectFollowsTheDrawingAreaOnlyWhenFixed)
{
    openViewerWindow();
    ViewRecord v = getDefaultView();
    setView(&v);

    // With 1, reshape recomputes aspect from the drawing area; with 0 it leaves aspect alone.
    fixAspect = 1;
    reshape(300, 200);
    EXPECT_EQ(windowWidth, 300);
    EXPECT_EQ(windowHeight, 200);
    EXPECT_DOUBLE_EQ(aspect, 1.5);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 300);
    EXPECT_EQ(vp[3], 200);
    double p[16];
    projection(p);
    EXPECT_NEAR(p[0], p[5] / 1.5, 1e-6);

    // A drawing area of height 0 counts as one pixel high.
    reshape(300, 0);
    EXPECT_DOUBLE_EQ(aspect, 300.0);
    projection(p);
    for (double e : p)
        EXPECT_TRUE(std::isfinite(e));

    fixAspect = 0;
    reshape(640, 640);
    projection(p);
    double before[16];
    for (int i = 0; i < 16; ++i)
        before[i] = p[i];
    // 100 by 400 would give 0.25. The aspect of 300 from the zero-height call stays instead and
    // the projection is unchanged to the bit, while the window size is still recorded.
    reshape(100, 400);
    EXPECT_DOUBLE_EQ(aspect, 300.0);
    projection(p);
    EXPECT_EQ(matrixDiff(p, before), 0.0);
    EXPECT_EQ(windowWidth, 100);

    fixAspect = 1;
    reshape(640, 640);
    EXPECT_DOUBLE_EQ(aspect, 1.0);
}

}  // namespace
