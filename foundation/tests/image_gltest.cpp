/*
 * Checks the framebuffer readers and the raw depth writer against pixels drawn by plain OpenGL
 * calls, so the expected result is known without the functions under test. The tests share one
 * window and its GL context; SetUp puts back the viewport, the scissor state and the blue
 * background before each of them. The recurring question is row order: OpenGL counts rows from the
 * bottom, while the returned buffers start with the top row. Returned images and depth maps belong
 * to the test, which hands them to std::free.
 */
#include "foundation/image.h"

#include "testsupport/gltest.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Width and height differ, so swapped dimensions show up. The widths read here (64, 32 and 20)
// give RGB rows of 192, 96 and 60 bytes, multiples of 4, so the default pack alignment of OpenGL
// adds no padding.
constexpr int kW = 64, kH = 48;

class FrameBuffer : public ::testing::Test {
protected:
    // Runs once for the suite, so GL state left by one test is still there in the next.
    static void SetUpTestSuite() { openTestWindow(kW, kH); }
    void SetUp() override
    {
        // Needed each time because NegativeBoundsReadTheWholeViewport leaves a 32 x 24 viewport
        // behind.
        glViewport(0, 0, kW, kH);
        // glClear respects the scissor box, so the test must be off for the clear to reach the
        // whole window.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 1, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Top 8 rows red, a 2 x 2 green block in the bottom-left corner, blue elsewhere.
    static void paintMarks()
    {
        glEnable(GL_SCISSOR_TEST);
        // GL rows count upwards: kH - 8 = 40, so this box covers window rows 40 to 47, the top
        // eight.
        glScissor(0, kH - 8, kW, 8);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 0, 2, 2);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
};

// Row 0 is the first row in memory, and w is the width of the buffer, not of the window. In a
// 20-pixel-wide image, x = 19 in row 1 starts at byte (20 + 19) * 3 = 117.
Rgb pixelOf(const unsigned char* img, int w, int x, int row)
{
    const unsigned char* p = img + (static_cast<size_t>(row) * w + x) * 3;
    return {p[0], p[1], p[2]};
}

TEST_F(FrameBuffer, ReadImgGivesTheTopRowFirst)
{
    paintMarks();
    unsigned char* img = readImg(GL_BACK, 0, 0, kW, kH);
    ASSERT_NE(img, nullptr);
    // Column 30 stays clear of the green corner, so the colour depends on the row alone.
    for (int row = 0; row < kH; ++row) {
        const Rgb want = row < 8 ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
        EXPECT_TRUE(nearColour(pixelOf(img, kW, 30, row), want)) << "row " << row;
    }
    // The green block ends up in the last two rows and first two columns. Column 2 must already be
    // blue, which also catches a mirrored or shifted row.
    EXPECT_TRUE(nearColour(pixelOf(img, kW, 0, kH - 1), {0, 255, 0}));
    EXPECT_TRUE(nearColour(pixelOf(img, kW, 1, kH - 2), {0, 255, 0}));
    EXPECT_TRUE(nearColour(pixelOf(img, kW, 2, kH - 1), {0, 0, 255}));
    std::free(img);

    // A rectangle across the border of the red rows: window rows 38 .. 47, top first.
    img = readImg(GL_BACK, 10, kH - 10, 20, 10);
    ASSERT_NE(img, nullptr);
    // Row 0 is window row 47 and row 7 is window row 40, both red; rows 8 and 9 are window rows 39
    // and 38, below the border. Columns 0 and 19 are the ends of each row and catch a wrong
    // stride.
    for (int row = 0; row < 10; ++row) {
        const Rgb want = row < 8 ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
        EXPECT_TRUE(nearColour(pixelOf(img, 20, 0, row), want)) << "row " << row;
        EXPECT_TRUE(nearColour(pixelOf(img, 20, 19, row), want)) << "row " << row;
    }
    std::free(img);
}

TEST_F(FrameBuffer, NegativeBoundsReadTheWholeViewport)
{
    paintMarks();
    // Each negative argument alone selects the whole viewport, not the rectangle asked for.
    const int bounds[][4] = {{-1, 0, 10, 10}, {0, -1, 10, 10}, {0, 0, -1, 10}, {0, 0, 10, -5}};
    for (const auto& b : bounds) {
        unsigned char* img = readImg(GL_BACK, b[0], b[1], b[2], b[3]);
        ASSERT_NE(img, nullptr);
        const std::vector<std::uint8_t> want = readBackRGB(0, 0, kW, kH);
        // Compares as many bytes as the whole window has, 64 * 48 * 3 = 9216, although the sizes
        // passed in are 10 or negative.
        EXPECT_TRUE(std::equal(want.begin(), want.end(), img));
        std::free(img);
    }
    // A smaller viewport: its size, read from the window's origin.
    glViewport(0, 0, 32, 24);
    unsigned char* img = readImg(GL_BACK, -1, -1, -1, -1);
    ASSERT_NE(img, nullptr);
    const std::vector<std::uint8_t> want = readBackRGB(0, 0, 32, 24);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), img));
    // Row 23 is the last of 24 and must hold the green corner, which shows that the read began at
    // the window's bottom-left.
    EXPECT_TRUE(nearColour(pixelOf(img, 32, 0, 23), {0, 255, 0}));
    std::free(img);
}

// A plane at z = -5 before a perspective camera: every pixel's distance is known.
TEST_F(FrameBuffer, ReadDepthGivesEyeDistances)
{
    const double fovy = 60, aspect = double(kW) / kH, zPlane = 5;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovy, aspect, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    // At distance 5 the view reaches about 2.89 up and 3.85 sideways, so a quad of 20 each way
    // covers every pixel and no sample falls on the background.
    glBegin(GL_QUADS);
    glVertex3d(-20, -20, -zPlane);
    glVertex3d(20, -20, -zPlane);
    glVertex3d(20, 20, -zPlane);
    glVertex3d(-20, 20, -zPlane);
    glEnd();
    glDisable(GL_DEPTH_TEST);

    float* dist = readDepth();
    ASSERT_NE(dist, nullptr);
    // Half extents of the view at distance 1: ty is about 0.577 and tx about 0.770.
    const double ty = std::tan(fovy / 2 * M_PI / 180), tx = ty * aspect;
    const int samples[][2] = {{0, 0}, {kW / 2, kH / 2}, {kW - 1, 0}, {5, kH - 1}, {40, 17}};
    for (const auto& s : samples) {
        const int c = s[0], r = s[1];
        // Window x = c and y = height - r - 1 (pixel corners), back through the frustum.
        const double nx = 2.0 * c / kW - 1, ny = 2.0 * (kH - r - 1) / kH - 1;
        const double ex = nx * tx * zPlane, ey = ny * ty * zPlane;
        // The result is the length of the ray to the plane, not its z. Column 0, row 0 gives nx =
        // -1 and ny = 0.958, so ex = -3.85, ey = 2.77 and the distance is about 6.89 instead of 5.
        EXPECT_NEAR(dist[r * kW + c], std::sqrt(ex * ex + ey * ey + zPlane * zPlane), 2e-3)
            << "column " << c << " row " << r;
    }
    std::free(dist);
    // Matrices outlive the test in the shared context, so the projection goes back to identity.
    // The modelview matrix was identity throughout.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(FrameBuffer, RawDepthRoundTripTopRowFirst)
{
    paintMarks();
    std::vector<float> map(static_cast<size_t>(kW) * kH);
    // Values run from 0 to about 0.533, within the depth buffer's 0 to 1, so clamping cannot alter
    // them. Neighbours differ in both directions, which exposes flipped or shifted rows.
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c)
            map[r * kW + c] = 0.01f * r + 0.001f * c;
    ASSERT_EQ(writeRawDepth(map.data(), kW, kH, 0, 1), 1);

    // The colour buffer is left alone.
    unsigned char* img = readImg(GL_BACK, 0, 0, kW, kH);
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(nearColour(pixelOf(img, kW, 30, 0), {255, 0, 0}));
    EXPECT_TRUE(nearColour(pixelOf(img, kW, 30, 20), {0, 0, 255}));
    std::free(img);

    float* back = readRawDepth(0, 1);
    ASSERT_NE(back, nullptr);
    for (size_t i = 0; i < map.size(); ++i)
        ASSERT_NEAR(back[i], map[i], 1e-6) << "pixel " << i;
    std::free(back);

    // The first row read is the top of the window.
    float top = 0;
    // Reads the top-left pixel directly. A writer and a reader that were both upside down would
    // still pass the round trip above, but not this.
    glReadPixels(0, kH - 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &top);
    EXPECT_NEAR(top, map[0], 1e-6);

    testing::internal::CaptureStdout();
    // One column too few for the window: the call must refuse with -1 and print its message.
    EXPECT_EQ(writeRawDepth(map.data(), kW - 1, kH, 0, 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "writeRawDepth : size of depth map doesn't match current window size!\n\n");
}

}  // namespace
