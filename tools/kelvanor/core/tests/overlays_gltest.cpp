// Overlay drawing checked on the pixels and vertices it produces.

#include "tools/kelvanor/core/overlays.h"
#include "tools/kelvanor/core/tests/viewerwindow.h"
#include "tools/kelvanor/core/view.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

struct Overlays : ::testing::Test {
    void SetUp() override
    {
        openViewerWindow();
        // Overlays are drawn unlit; plain coverage, so that edges come out in their full colour.
        glDisable(GL_LIGHTING);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_POINT_SMOOTH);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        glEnable(GL_LIGHTING);
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_POINT_SMOOTH);
    }
};

// Window fractions with y downward, whatever the current matrices; the matrices and the
// depth test are as before afterwards.
TEST_F(Overlays, ScreenRectIsPlacedInWindowFractions)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5, 3, -2, 7, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.3f, -0.2f, 0);
    glRotatef(30, 0, 0, 1);
    double p0[16], m0[16];
    projection(p0);
    modelview(m0);

    const float fill[4] = {1, 0, 0, 1};
    const float line[4] = {0, 1, 0, 1};
    drawScreenRect(0.25f, 0.25f, 0.5f, 0.25f, fill, 1, line);

    // x 160..480, y from the top 160..320, i.e. GL rows 320..480.
    EXPECT_TRUE(nearColour(backPixel(320, 400), {255, 0, 0}));
    EXPECT_TRUE(nearColour(backPixel(200, 330), {255, 0, 0}));
    EXPECT_TRUE(nearColour(backPixel(320, 300), {0, 0, 0}));
    EXPECT_TRUE(nearColour(backPixel(320, 500), {0, 0, 0}));
    EXPECT_TRUE(nearColour(backPixel(100, 400), {0, 0, 0}));
    EXPECT_TRUE(nearColour(backPixel(500, 400), {0, 0, 0}));
    auto green = [](Rgb a, Rgb b) {
        return nearColour(a, {0, 255, 0}) || nearColour(b, {0, 255, 0});
    };
    EXPECT_TRUE(green(backPixel(159, 400), backPixel(160, 400)));  // left edge
    EXPECT_TRUE(green(backPixel(479, 400), backPixel(480, 400)));  // right edge
    EXPECT_TRUE(green(backPixel(320, 479), backPixel(320, 480)));  // top edge
    EXPECT_TRUE(green(backPixel(320, 319), backPixel(320, 320)));  // bottom edge

    double p1[16], m1[16];
    projection(p1);
    modelview(m1);
    EXPECT_EQ(matrixDiff(p0, p1), 0.0);
    EXPECT_EQ(matrixDiff(m0, m1), 0.0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint mode[2];
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);

    // Without an outline the edge keeps the fill colour.
    glClear(GL_COLOR_BUFFER_BIT);
    drawScreenRect(0.25f, 0.25f, 0.5f, 0.25f, fill, 0, line);
    EXPECT_TRUE(nearColour(backPixel(162, 400), {255, 0, 0}));
}

TEST_F(Overlays, ScreenGridOfTheHeadsUpDisplay)
{
    showScreenGrid = 1;
    showFrameNumber = 0;
    drawHUD();
    showScreenGrid = 0;
    // Vertical lines at x = i / 4 of the -1..1 range: columns 80 apart, even i green.
    auto lineColour = [](int x, int y) {
        Rgb a = backPixel(x - 1, y), b = backPixel(x, y);
        return a.r + a.g + a.b > b.r + b.g + b.b ? a : b;
    };
    EXPECT_TRUE(nearColour(lineColour(320, 100), {102, 204, 153}));  // i = 0
    EXPECT_TRUE(nearColour(lineColour(400, 100), {128, 51, 128}));   // i = 1
    EXPECT_TRUE(nearColour(lineColour(160, 100), {102, 204, 153}));  // i = -2
    EXPECT_TRUE(nearColour(backPixel(360, 100), {0, 0, 0}));
}

// Vertices of a wire sphere through the feedback buffer, in window coordinates of an
// orthographic view of [-1000, 1000]^2 on 640 x 640 pixels.
struct SphereFeedback {
    int segments = 0;  // line segments drawn
    double extent = 0.0;  // largest distance of a vertex from the window centre
};

SphereFeedback sphereFeedback(float radius, int slices, int stacks)
{
    std::vector<GLfloat> buf(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    myGlutWireSphere(radius, slices, stacks);
    GLint n = glRenderMode(GL_RENDER);
    SphereFeedback r;
    for (GLint i = 0; i < n;) {
        GLfloat token = buf[i++];
        if (token == GL_LINE_RESET_TOKEN || token == GL_LINE_TOKEN) {
            ++r.segments;
            for (int v = 0; v < 2; ++v, i += 3)
                r.extent = std::max<double>(r.extent, std::hypot(buf[i] - 320.0, buf[i + 1] - 320.0));
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token << " at " << i - 1 << " of " << n;
            break;
        }
    }
    return r;
}

TEST_F(Overlays, WireSphereTablesFollowRadiusAndCounts)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1000, 1000, -1000, 1000, -2000, 2000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    SphereFeedback small = sphereFeedback(1.01f, 24, 12);
    // 24 meridians of 12 segments, 11 parallels of 24.
    EXPECT_EQ(small.segments, 24 * 12 + 11 * 24);
    EXPECT_NEAR(small.extent, 1.01 * 0.32, 0.01);
    // Same counts, new radius: the stack table is rebuilt for it.
    SphereFeedback big = sphereFeedback(1000.0f, 24, 12);
    EXPECT_NEAR(big.extent, 320.0, 0.5);

    testing::internal::CaptureStderr();
    SphereFeedback capped = sphereFeedback(500.0f, 4, 600);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "warning (myGlutWireSphere): too many stacks.\n");
    EXPECT_EQ(capped.segments, 4 * 512 + 511 * 4);
    testing::internal::CaptureStderr();
    SphereFeedback bothCapped = sphereFeedback(500.0f, 513, 600);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning (myGlutWireSphere): too many stacks.\n"
              "warning (myGlutWireSphere): too many slices.\n");
    EXPECT_EQ(bothCapped.segments, 512 * 512 + 511 * 512);
}

// The edges of the power-of-ten cubes (yellow, no blue) seen from 10^7.2 m: four cubes,
// their alphas 0.8 times the square roots of the fades 0.15, 0.65, 0.85 and 0.35.
TEST_F(Overlays, MeterCubesAroundAnEyeAtTenToTheSevenPointTwoMetres)
{
    ViewRecord v = getDefaultView();
    v.viewPos = {0.6, 0.8, 0.0, 7.2};
    v.viewDir[0] = -0.6;
    v.viewDir[1] = -0.8;
    v.viewDir[2] = 0.0;
    v.viewUp[0] = 0.0;
    v.viewUp[1] = 0.0;
    v.viewUp[2] = 1.0;
    setView(&v);
    ASSERT_NEAR(currLogScale, 7.2, 1e-12);

    std::vector<GLfloat> buf(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR, buf.data());
    glRenderMode(GL_FEEDBACK);
    drawMeterCubes();
    GLint n = glRenderMode(GL_RENDER);
    ASSERT_GT(n, 0);
    std::set<long> edgeAlphas;  // in ten-thousandths
    for (GLint i = 0; i < n;) {
        GLfloat token = buf[i++];
        ASSERT_TRUE(token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) << token;
        for (int vtx = 0; vtx < 2; ++vtx, i += 7) {
            const GLfloat* c = &buf[i + 3];
            if (c[2] == 0.0f && c[0] == c[3])
                edgeAlphas.insert(std::lround(c[3] * 1e4));
        }
    }
    std::set<long> expected;
    for (double fade : {0.15, 0.65, 0.85, 0.35})
        expected.insert(std::lround(0.8 * std::sqrt(fade) * 1e4));
    EXPECT_EQ(edgeAlphas, expected);
}

}  // namespace
