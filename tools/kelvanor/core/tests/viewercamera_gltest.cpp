// A current camera record in the viewer: applied around every frame and pass, named in the
// heads-up display.

#include "movie/camera.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/overlays.h"
#include "tools/kelvanor/core/tests/viewerwindow.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The 50 degree field of view differs from the 60 of getDefaultView, so this camera's projection
// is distinct from the default one. The name contains a space, which the reader has to keep.
const char* const kRig =
    "NUM-CAMERAS 1\n"
    "resolution = 640 640\n"
    "viewDir = 1 0 0\n"
    "viewUp = 0 0 1\n"
    "fovy = 50\n"
    "aspect = 1\n"
    "name = dome left\n";

// Gives each test one loaded camera. The camera globals outlive a test, so TearDown also resets
// the index to 0, leaving no index without records behind it.
struct ViewerCamera : ::testing::Test {
    void SetUp() override
    {
        openViewerWindow();
        // mkstemp writes the chosen name over the X's, so this must be a writable array.
        char path[] = "/tmp/kel_viewercam_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, kRig, std::strlen(kRig)), static_cast<ssize_t>(std::strlen(kRig)));
        close(fd);
        int n = 0;
        cameras = readCameras(path, &n, 0.1, 1000.0, 0);
        // Removed before the count is checked, so a failed check leaves no file behind.
        std::remove(path);
        ASSERT_EQ(n, 1);
    }
    void TearDown() override
    {
        freeCameras(cameras);
        cameras = nullptr;
        currentCamera = 0;
    }
};

// Works for any single-integer GL state; the test below also reads the matrix mode with it.
int depth(GLenum what)
{
    GLint d = 0;
    glGetIntegerv(what, &d);
    return d;
}

void matrices(double p[16], double m[16])
{
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
}

TEST_F(ViewerCamera, EveryPassLeavesTheMatricesAsItFoundThem)
{
    currentCamera = 1;
    const int pd = depth(GL_PROJECTION_STACK_DEPTH), md = depth(GL_MODELVIEW_STACK_DEPTH);
    double p0[16], m0[16];
    matrices(p0, m0);
    // The plain pass comes again at the end, to run after a jittered and a pick pass.
    const struct {
        int pick, jittered;
    } passes[] = {{0, 0}, {0, 1}, {1, 0}, {0, 0}};
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.pick * 2 + pass.jittered);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawFrame(pass.pick, pass.jittered);
        EXPECT_EQ(depth(GL_PROJECTION_STACK_DEPTH), pd);
        EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), md);
        EXPECT_EQ(depth(GL_MATRIX_MODE), GL_MODELVIEW);
        double p[16], m[16];
        matrices(p, m);
        // Exact equality is meant: the matrices must come back unchanged, without rounding from a
        // recomputation.
        EXPECT_EQ(matrixDiff(p, p0), 0.0);
        EXPECT_EQ(matrixDiff(m, m0), 0.0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Lit pixels where the camera's name is written: from (-0.93, 0.83) up and to the right.
long litNameArea()
{
    // In a 640 pixel window, -0.93 maps to 0.07 * 320 = 22 and 0.83 to 1.83 * 320 = 585, both
    // inside this rectangle.
    std::vector<std::uint8_t> rgb = readBackRGB(0, 580, 320, 60);
    long n = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        n += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
    return n;
}

TEST_F(ViewerCamera, TheDisplayNamesTheCurrentCamera)
{
    const int savedFrameNumber = showFrameNumber, savedGrid = showScreenGrid;
    showFrameNumber = 1;
    showScreenGrid = 0;
    glDisable(GL_DEPTH_TEST);
    // Camera 0 is the control case: a blank area shows that the pixels counted for camera 1 come
    // from its name.
    for (int current : {0, 1}) {
        currentCamera = current;
        glClear(GL_COLOR_BUFFER_BIT);
        drawHUD();
        if (current)
            EXPECT_GT(litNameArea(), 100);
        else
            EXPECT_EQ(litNameArea(), 0);
    }
    glEnable(GL_DEPTH_TEST);
    showFrameNumber = savedFrameNumber;
    showScreenGrid = savedGrid;
}

}  // namespace
