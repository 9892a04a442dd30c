// The scale aids' geometry in feedback mode and in pixels, against closed forms and the
// IAU's frame constants.

#include "tools/kelvanor/wim/scaleaids.h"

#include "platform/tests/testhelpers.h"
#include "testsupport/gltest.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/wim/scalewim.h"
#include "tools/kelvanor/wim/tests/feedback.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unistd.h>

namespace {

constexpr double kDeg = M_PI / 180.0;

// A galactic direction from longitude and latitude in degrees.
void galactic(double l, double b, double out[3])
{
    out[0] = std::cos(b * kDeg) * std::cos(l * kDeg);
    out[1] = std::cos(b * kDeg) * std::sin(l * kDeg);
    out[2] = std::sin(b * kDeg);
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class ScaleAids : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(KEL_SOURCE_DIR), 0);
        mainWindow = openTestWindow(64, 64);
        glutInitWindowPosition(100, 40);
        const int id = createWIM(nullptr, 11.0, PowerVec{0, 0, 0, 0}, "Sun");
        node = static_cast<ScaleWIM*>(glutGetWindowData());
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->windowId, id);
        glDisable(GL_DEPTH_TEST);
    }
    void TearDown() override
    {
        while (!rootWIMs.empty())
            destroyWIM(rootWIMs.front()->windowId);
        glutMainLoopEvent();
        glutSetWindow(mainWindow);
    }
    ScaleWIM* node = nullptr;
};

// The rotation that turnIntoCoordSystem applies, column-major.
void frameRotation(int coordSystem, double m[16])
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    turnIntoCoordSystem(coordSystem);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
}

TEST_F(ScaleAids, FramesAgreeWithTheIauPolesAndWithTheirPointMatrices)
{
    struct Case {
        int system;
        double poleL, poleB;   // the frame's z axis in galactic coordinates
        double zeroL, zeroB;   // its x axis
        double tolerance;      // radians: the rotation angles are given to about 40"
    };
    // North celestial pole and the equinox (J2000); supergalactic pole and origin.
    const Case cases[] = {
        {kCoordEquatorial, 122.93192, 27.12825, 96.33728, -60.18855, 5e-4},
        {kCoordSupergalactic, 47.37, 6.32, 137.37, 0.0, 2e-4},
        {kCoordGalactic, 0.0, 90.0, 0.0, 0.0, 1e-6},
    };
    for (const Case& c : cases) {
        double m[16];
        frameRotation(c.system, m);
        double pole[3], zero[3];
        galactic(c.poleL, c.poleB, pole);
        galactic(c.zeroL, c.zeroB, zero);
        EXPECT_LT(std::acos(std::min(1.0, dot(&m[8], pole))), c.tolerance) << c.system;
        EXPECT_LT(std::acos(std::min(1.0, dot(&m[0], zero))), c.tolerance) << c.system;

        // A point carried into the frame and turned back by the frame's rotation is itself.
        const double points[2][3] = {{1, 0, 0}, {0.3, -2.0, 7.5}};
        for (const auto& p : points) {
            double q[3], back[3];
            pointInCoordSystem(c.system, p, q);
            multMat3Vec3(q, m, back);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(back[i], p[i], 1e-6) << c.system << " " << i;
        }
    }
    const double v[3] = {1, 2, 3};
    const double m[16] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 99, 99, 99, 99};
    double out[3];
    multMat3Vec3(v, m, out);
    EXPECT_DOUBLE_EQ(out[0], 1 + 8 + 21);
    EXPECT_DOUBLE_EQ(out[1], 2 + 10 + 24);
    EXPECT_DOUBLE_EQ(out[2], 3 + 12 + 27);
}

// The lines of the labelled cubes (colour (a, a, 0, a)) by alpha: their largest coordinate.
std::map<int, double> cubeExtentsByAlpha(const std::vector<FeedbackPrimitive>& prims)
{
    std::map<int, double> extents;
    for (const FeedbackPrimitive& p : prims) {
        if (p.token != GL_LINE_TOKEN || p.v[0].b != 0.0f || p.v[0].r != p.v[0].g)
            continue;
        const int key = static_cast<int>(std::lround(p.v[0].a * 10000));
        for (const FeedbackVertex& v : p.v)
            extents[key] = std::max({extents[key], std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    }
    return extents;
}

TEST_F(ScaleAids, PowerCubesAroundAnEyeAtTenToThe12Point2Metres)
{
    // logScale 11: the eye 10^1.2 units from the centre.
    wimEyePos[0] = 0.0;
    wimEyePos[1] = std::pow(10.0, 1.2);
    wimEyePos[2] = 0.0;
    auto prims = feedback([&] { drawPowerCubes(node); }, 120.0);
    std::map<int, double> cubes = cubeExtentsByAlpha(prims);
    // k = 10 to 13 with fades 0.15, 0.65, 0.85, 0.35: half sides 0.05, 0.5, 5 and 50 units.
    const double fades[4] = {0.15, 0.65, 0.85, 0.35};
    ASSERT_EQ(cubes.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const int key = static_cast<int>(std::lround(0.8 * 0.7 * std::sqrt(fades[i]) * 10000));
        ASSERT_EQ(cubes.count(key), 1u) << "k = " << 10 + i;
        EXPECT_NEAR(cubes[key], 0.5 * std::pow(10.0, i - 1), 1e-4 * std::pow(10.0, i)) << i;
    }

    // With the power grid the k = 12 cube gives way to a field of 21 x 21 unit cubes of its
    // decade (10 units each), and the framed cube at the centre.
    node->powerGridOn = 1;
    prims = feedback([&] { drawPowerCubes(node); }, 120.0);
    cubes = cubeExtentsByAlpha(prims);
    EXPECT_EQ(cubes.size(), 3u);
    EXPECT_EQ(cubes.count(static_cast<int>(std::lround(0.8 * 0.7 * std::sqrt(0.85) * 10000))), 0u);
    const float a = 0.7f * static_cast<float>(std::sqrt(0.85));
    int gridLines = 0, framePolygons = 0;
    double gridExtentX = 0, gridExtentY = 0;
    for (const FeedbackPrimitive& p : prims) {
        if (p.token == GL_LINE_TOKEN && std::fabs(p.v[0].r - 0.7f * a) < 1e-3f &&
            std::fabs(p.v[0].g - 0.3f * a) < 1e-3f && std::fabs(p.v[0].a - 0.7f) < 1e-3f) {
            ++gridLines;
            for (const FeedbackVertex& v : p.v) {
                gridExtentX = std::max({gridExtentX, std::fabs(v.x), std::fabs(v.z)});
                gridExtentY = std::max(gridExtentY, std::fabs(v.y));
            }
        }
        framePolygons += p.token == GL_POLYGON_TOKEN;
    }
    EXPECT_EQ(gridLines, 21 * 21 * 12);
    EXPECT_NEAR(gridExtentX, 105.0, 1e-3);
    EXPECT_NEAR(gridExtentY, 5.0, 1e-3);
    EXPECT_GE(framePolygons, 24);
    node->powerGridOn = 0;
}

TEST_F(ScaleAids, CylinderIsTenUnitsAcrossAndHighAlongTheFramesPole)
{
    node->cylinderExponent = 12;  // logScale 11: 10 units
    for (int system : {kCoordGalactic, kCoordEquatorial, kCoordSupergalactic}) {
        node->coordSystem = system;
        double m[16];
        frameRotation(system, m);
        const double* axis = &m[8];
        // Seen from the side: a view turning the axis up the screen, so that the tube's front
        // faces pass the culling; its rows u, axis, w take the caught vertices back.
        double u[3] = {axis[1], -axis[0], 0.0};
        if (dot(u, u) < 1e-6) {
            u[0] = 1.0;
            u[1] = 0.0;
        }
        const double ul = std::sqrt(dot(u, u));
        for (double& c : u)
            c /= ul;
        const double w[3] = {u[1] * axis[2] - u[2] * axis[1], u[2] * axis[0] - u[0] * axis[2],
                             u[0] * axis[1] - u[1] * axis[0]};
        const double view[16] = {u[0], axis[0], w[0], 0, u[1], axis[1], w[1], 0,
                                 u[2], axis[2], w[2], 0, 0,    0,       0,    1};
        const auto prims = feedback(
            [&] {
                glMultMatrixd(view);
                drawPowerCylinder(12, node);
            },
            20.0);
        double minAlong = 1e9, maxAlong = -1e9, maxRadius = 0;
        int polygons = 0, labelLines = 0;
        for (const FeedbackPrimitive& p : prims) {
            if (p.token == GL_LINE_TOKEN && std::fabs(p.v[0].a - 0.7f) < 1e-3f)
                ++labelLines;
            if (p.token != GL_POLYGON_TOKEN)
                continue;
            ++polygons;
            for (const FeedbackVertex& v : p.v) {
                const double g[3] = {v.x * u[0] + v.y * axis[0] + v.z * w[0],
                                     v.x * u[1] + v.y * axis[1] + v.z * w[1],
                                     v.x * u[2] + v.y * axis[2] + v.z * w[2]};
                const double along = dot(g, axis);
                minAlong = std::min(minAlong, along);
                maxAlong = std::max(maxAlong, along);
                maxRadius = std::max(maxRadius, std::sqrt(std::max(0.0, dot(g, g) - along * along)));
            }
        }
        EXPECT_GT(polygons, 40 * 20) << system;
        EXPECT_NEAR(minAlong, -5.0, 1e-3) << system;
        EXPECT_NEAR(maxAlong, 5.0, 1e-3) << system;
        EXPECT_NEAR(maxRadius, 5.0, 1e-3) << system;
        EXPECT_GT(labelLines, 0) << "the power label";
    }
}

TEST_F(ScaleAids, CylinderSilhouetteVisibleItsMiddleClear)
{
    node->cylinderExponent = 12;
    glViewport(0, 0, 400, 400);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-8, 8, -8, 8, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -30);
    glRotated(-90, 1, 0, 0);  // the galactic z axis points up the screen
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawPowerCylinder(12, node);
    // The row 3 units below the centre crosses only the tube; 25 pixels a unit.
    const int row = 200 - 75;
    EXPECT_LT(backPixel(200, row).b, 8) << "the middle is clear";
    const Rgb edge = backPixel(200 + 120, row);
    EXPECT_GT(edge.b, 60) << "the silhouette shows";
    EXPECT_LT(edge.r, 3);
    EXPECT_TRUE(nearColour(backPixel(200 + 130, row), {0, 0, 0})) << "outside the radius";
}

TEST_F(ScaleAids, UnInvertibleModelviewDrawsNoRing)
{
    node->cylinderExponent = 12;
    FdCapture err(2);
    const auto prims = feedback(
        [&] {
            glScaled(0, 0, 0);
            drawPowerCylinderRing(node);
        },
        20.0);
    EXPECT_EQ(err.text(), "Error: cannot invert modelview matrix!\n");
    EXPECT_TRUE(prims.empty());
}

TEST_F(ScaleAids, DropLinesReachTheCylindersTopAlongItsAxis)
{
    const float green[4] = {0.0f, 0.9f, 0.0f, 1.0f};
    const float blue[4] = {0.0f, 0.66f, 1.0f, 0.5f};
    const double p[3] = {3.0, 1.0, -2.0};

    // No cylinder, no drop lines.
    for (int k : {-1, 0}) {
        node->cylinderExponent = k;
        EXPECT_TRUE(feedback([&] { drawDropLine(p, node, blue, false); }, 20.0).empty()) << k;
    }

    node->cylinderExponent = 12;  // radius and half height 5 units
    for (int system : {kCoordGalactic, kCoordEquatorial, kCoordSupergalactic}) {
        node->coordSystem = system;
        double m[16];
        frameRotation(system, m);
        const double* axis = &m[8];
        const auto prims = feedback([&] { drawDropLine(p, node, blue, false); }, 20.0);
        ASSERT_EQ(prims.size(), 2u) << system;
        ASSERT_EQ(prims[0].token, GL_LINE_TOKEN);
        ASSERT_EQ(prims[1].token, GL_POINT_TOKEN);
        const FeedbackVertex& f = prims[0].v[0];
        const FeedbackVertex& q = prims[0].v[1];
        EXPECT_NEAR(q.x, p[0], 1e-4);
        EXPECT_NEAR(q.y, p[1], 1e-4);
        EXPECT_NEAR(q.z, p[2], 1e-4);
        const double d[3] = {f.x - q.x, f.y - q.y, f.z - q.z};
        const double top[3] = {f.x, f.y, f.z};
        const double len = std::sqrt(dot(d, d));
        EXPECT_NEAR(dot(d, axis), len, 1e-4) << "along the frame's z axis, upward";
        EXPECT_NEAR(dot(top, axis), 5.0, 1e-4) << "ends on the top face";
        EXPECT_NEAR(prims[1].v[0].x, f.x, 1e-4);
        EXPECT_FLOAT_EQ(f.b, 1.0f);
        EXPECT_FLOAT_EQ(f.a, 0.5f);
    }

    // The picked object's line: green, then white over it.
    node->coordSystem = kCoordGalactic;
    auto prims = feedback([&] { drawDropLine(p, node, green, true); }, 20.0);
    ASSERT_EQ(prims.size(), 3u);
    EXPECT_FLOAT_EQ(prims[0].v[0].g, 0.9f);
    EXPECT_FLOAT_EQ(prims[1].v[0].r, 1.0f);
    EXPECT_FLOAT_EQ(prims[1].v[0].b, 1.0f);

    // Outside the radius, and on its edge.
    const double outside[3] = {4.0, 3.1, 0.0};
    EXPECT_TRUE(feedback([&] { drawDropLine(outside, node, blue, false); }, 20.0).empty());
    const double edge[3] = {3.0, 4.0, 0.0};
    EXPECT_EQ(feedback([&] { drawDropLine(edge, node, blue, false); }, 20.0).size(), 2u);
}

TEST_F(ScaleAids, PickedDropLineIsDashedGreenOverWhite)
{
    node->cylinderExponent = 12;
    node->coordSystem = kCoordGalactic;
    glViewport(0, 0, 400, 400);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-90, 1, 0, 0);  // galactic z up the screen, 20 pixels a unit
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT);
    const float green[4] = {0.0f, 0.9f, 0.0f, 1.0f};
    const double p[3] = {0.025, 0.0, -3.0};  // on the centre of pixel column 200
    drawDropLine(p, node, green, true);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);

    // From the top (z = 5, row 300) down to z = -3 (row 140): runs of 8 green, 8 white.
    std::string pattern;
    for (int row = 296; row > 144; --row) {
        const Rgb c = backPixel(200, row);
        pattern += nearColour(c, {0, 230, 0}, 3) ? 'g' : nearColour(c, {255, 255, 255}) ? 'w' : '?';
    }
    const size_t firstChange = pattern.find_first_not_of(pattern[0]);
    ASSERT_NE(firstChange, std::string::npos) << pattern;
    for (size_t i = firstChange; i + 16 < pattern.size(); i += 8) {
        EXPECT_EQ(pattern.substr(i, 8), std::string(8, pattern[i])) << pattern;
        EXPECT_NE(pattern[i], pattern[i + 8]) << pattern;
        EXPECT_NE(pattern[i], '?') << pattern;
    }
}

}  // namespace
