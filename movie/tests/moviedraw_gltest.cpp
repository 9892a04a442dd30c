// Drawing of the movie path, its orientations and the camera model, read back as pixels.

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/powervec.h"
#include "movie/movierecord.h"
#include "movie/viewinterp.h"
#include "scripttest.h"
#include "testsupport/gltest.h"

using namespace scripttest;

namespace {

constexpr int kSize = 200;
// The colours expected back for the background, the curve, the frame points, the guide points and
// the current key frame.
const Rgb kBlack{0, 0, 0};
const Rgb kPath{255, 204, 0};
const Rgb kFrame{204, 0, 0};
const Rgb kGuide{0, 204, 204};
const Rgb kWhite{255, 255, 255};

// An orthographic view of [-1, 1] in x and y: pixel = (ndc + 1) * 100.
struct PathGL : ::testing::Test {
    // The window is opened once and shared by the tests of this fixture, so whatever a test may
    // have changed in the matrices and the buffer is set afresh here.
    void SetUp() override
    {
        static int window = 0;
        if (!window)
            window = openTestWindow(kSize, kSize);
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

// Maps a point of the view to the pixel holding it: 0.005 gives 100.5 and so pixel 100, which it
// hits in the centre.
Rgb pixelAt(double x, double y)
{
    return backPixel(static_cast<int>(std::floor((x + 1) * kSize / 2)),
                     static_cast<int>(std::floor((y + 1) * kSize / 2)));
}

std::string key(int frame, const std::string& pos, const std::string& dir = "0 0 -1",
                const std::string& up = "0 1 0")
{
    return "KeyFrame " + std::to_string(frame) + "\n-----\nviewPos = " + pos + "\nviewDir = " + dir +
           "\nviewUp = " + up + "\nfovy = 90\naspect = 1\n";
}

// The count n is written as given, so it must equal the number of key() blocks in keys.
std::string script(const char* interp, int n, const std::string& keys)
{
    return std::string("Movie Script\n-----\nresolution : 64 x 64\ninterp : ") + interp +
           "\nnKeyFrames : " + std::to_string(n) + "\n" + keys;
}

TEST_F(PathGL, LinearPathWithItsFramePoints)
{
    MovieRecord rec;
    // Frames every 40 pixels along row 100, on pixel centres.
    ASSERT_EQ(loadText(rec, script("linear", 2, key(0, "-0.795 0.005 0 0") + key(4, "0.805 0.005 0 0"))), 1);
    // The ends fall at 20.5 and 180.5, so the four steps are 40 pixels each.
    rec.drawMoviePath(0);
    for (int j = 0; j <= 4; ++j)
        EXPECT_TRUE(nearColour(backPixel(20 + 40 * j, 100), kFrame)) << j;
    // Columns 40 and 160 lie half way between two frame points, so the line itself shows there.
    EXPECT_TRUE(nearColour(backPixel(40, 100), kPath));
    EXPECT_TRUE(nearColour(backPixel(160, 100), kPath));
    EXPECT_TRUE(nearColour(backPixel(100, 140), kBlack));
    // In units of 10 m the path is a tenth as long.
    glClear(GL_COLOR_BUFFER_BIT);
    rec.drawMoviePath(1);
    EXPECT_TRUE(nearColour(backPixel(20, 100), kBlack));
    // The start moves to -0.0795, which is (1 - 0.0795) * 100 = 92.05 and so pixel 92.
    EXPECT_TRUE(nearColour(backPixel(92, 100), kFrame));
}

TEST_F(PathGL, SplinePathWithFramesAndGuidesWhereThePathHasThem)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, script("spline", 3,
                                   key(0, "-0.8 -0.6 0 0") + key(5, "0 0.5 0 0") + key(11, "0.7 -0.5 0 0"))),
              1);
    rec.drawMoviePath(0);
    // The last segment's frames and control points: drawn after everything else.
    const KeyFrame* k1 = rec.getKeyFrame(1);
    const KeyFrame* k2 = rec.getKeyFrame(2);
    // The last segment runs from frame 5 to 11. Asking getView for the positions ties the drawn
    // points to the path the record interpolates.
    for (int j = 1; j <= 6; ++j) {
        ViewRecord v;
        ASSERT_EQ(rec.getView(5 + j, &v), 1);
        double p[3];
        powerVecToVec3(v.viewPos, 0, p);
        EXPECT_TRUE(nearColour(pixelAt(p[0], p[1]), kFrame)) << j;
    }
    double g[3];
    powerVecToVec3(k1->guideOut.viewPos, 0, g);
    EXPECT_TRUE(nearColour(pixelAt(g[0], g[1]), kGuide));
    powerVecToVec3(k2->guideIn.viewPos, 0, g);
    EXPECT_TRUE(nearColour(pixelAt(g[0], g[1]), kGuide));
    EXPECT_TRUE(nearColour(pixelAt(-0.9, 0.9), kBlack));
}

TEST_F(PathGL, OrientationPathMarksTheCurrentKeyFrame)
{
    MovieRecord rec;
    // The second key turned a quarter about y: its quaternion's vector part is (0, 0.707, 0).
    ASSERT_EQ(loadText(rec, script("linear", 2, key(0, "0 0 0 0") + key(10, "1 0 0 0", "-1 0 0"))), 1);
    // Half of the quarter turn is 45 degrees, whose sine is sqrt(0.5); at radius 0.9 the key is
    // drawn at height 0.636. The first key has no rotation and sits at the centre.
    const double y1 = 0.9 * std::sqrt(0.5);
    const double x = 0.005;  // off the pixel borders
    glTranslated(x, x, 0);
    // The first argument is the current frame: its key is drawn white and the other in the frame
    // colour, so the two swap in the second drawing.
    rec.drawQuatMoviePath(0, 0.9);
    EXPECT_TRUE(nearColour(pixelAt(x, x), kWhite));
    EXPECT_TRUE(nearColour(pixelAt(x, x + y1), kFrame));
    EXPECT_TRUE(nearColour(pixelAt(x, x + y1 / 2), kPath));
    glClear(GL_COLOR_BUFFER_BIT);
    rec.drawQuatMoviePath(10, 0.9);
    EXPECT_TRUE(nearColour(pixelAt(x, x), kFrame));
    EXPECT_TRUE(nearColour(pixelAt(x, x + y1), kWhite));
}

TEST_F(PathGL, CameraModelShowsItsTextureOnTheImagePlane)
{
    MovieRecord rec;
    ASSERT_EQ(loadText(rec, script("linear", 1, key(0, "0 0 0 0"))), 1);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const unsigned char green[12] = {0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0};
    // A row of two RGB texels is 6 bytes. Under the default alignment of 4, GL would step 8 bytes
    // per row and read past the end of the 12-byte array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, green);
    // The default minifying filter needs mipmaps; with only level 0 loaded the texture would be
    // incomplete and would not be drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unbound again, so the drawing has to bind the texture it is handed.
    glBindTexture(GL_TEXTURE_2D, 0);

    // Size 0.2025, 90 degrees: the plane reaches 0.405 either way of the view axis.
    const double size = 0.2025;
    EXPECT_EQ(rec.drawCameraAtFrame(0, 0, size, tex), 1);
    // 0.2 is inside the 0.405 reach of the image plane and 0.6 outside it.
    EXPECT_TRUE(nearColour(pixelAt(0.2, -0.1), Rgb{0, 255, 0}));
    EXPECT_TRUE(nearColour(pixelAt(0.6, -0.1), kBlack));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(rec.drawCamera(0, 0, 0, size, 0), 1);
    // Texture 0 means no picture: the inside of the plane stays black and only its edge is drawn.
    EXPECT_TRUE(nearColour(pixelAt(0.2, -0.1), kBlack));
    EXPECT_FALSE(nearColour(pixelAt(0.405, -0.1), kBlack));  // the plane's outline
    // The record has a single key, so neither frame 0.5 nor key 1 exists.
    EXPECT_EQ(rec.drawCameraAtFrame(0.5, 0, size, tex), -1);
    EXPECT_EQ(rec.drawCamera(1, 0, 0, size, tex), -1);
    glDeleteTextures(1, &tex);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PathGL, PathsOfFewerThanTwoKeysWarnAFewTimes)
{
    MovieRecord rec;
    // Each of the two functions stops after five warnings of its own, so eight rounds give ten
    // lines. A limit shared between them would cut the text short.
    std::string err = captureStderr([&] {
        for (int i = 0; i < 8; ++i) {
            rec.drawMoviePath(0);
            rec.drawQuatMoviePath(0, 1);
        }
    });
    std::string expected;
    for (int i = 0; i < 5; ++i)
        expected += "Warning (drawMoviePath): no frame to draw.\n"
                    "Warning (drawQuatMoviePath): no frame to draw.\n";
    EXPECT_EQ(err, expected);
}

}  // namespace
