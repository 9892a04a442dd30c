// Camera records on the OpenGL matrix stacks, and a point drawn through one.

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "movie/camera.h"
#include "scripttest.h"
#include "testsupport/gltest.h"

using namespace scripttest;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

struct CameraGL : ::testing::Test {
    Camera* cams = nullptr;
    int n = 0;

    void SetUp() override
    {
        static int window = 0;
        if (!window)
            window = openTestWindow(kWidth, kHeight);
        glViewport(0, 0, kWidth, kHeight);
        // The rig with stereo on: 0, 1 the left eyes, 2, 3 the right ones.
        std::string text = fixture("rig.cam");
        text.insert(text.find('\n') + 1, "stereo on\n");
        TempFile f(text);
        cams = readCameras(f.path(), &n, 0.5, 100.0, 0);
        ASSERT_EQ(n, 4);
    }
    void TearDown() override { freeCameras(cams); }
};

void get(GLenum what, double m[16]) { glGetDoublev(what, m); }

int depth(GLenum what)
{
    GLint d = 0;
    glGetIntegerv(what, &d);
    return d;
}

// out = a b, column-major.
void mult(const double a[16], const double b[16], double out[16])
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = s;
        }
}

double maxDiff(const double a[16], const double b[16])
{
    double d = 0;
    for (int i = 0; i < 16; ++i)
        d = std::fmax(d, std::fabs(a[i] - b[i]));
    return d;
}

TEST_F(CameraGL, ApplyPutsTheCameraBeforeTheModelviewAndRestoreUndoesIt)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -1, 1, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(1, 2, 3);
    glRotated(30, 0, 1, 0);
    double p0[16], m0[16];
    get(GL_PROJECTION_MATRIX, p0);
    get(GL_MODELVIEW_MATRIX, m0);
    const int pd = depth(GL_PROJECTION_STACK_DEPTH), md = depth(GL_MODELVIEW_STACK_DEPTH);
    // The caller's matrix mode is left as it was, whatever it is.
    glMatrixMode(GL_PROJECTION);

    for (int i : {1, 3}) {  // a left and a right eye of the corner camera
        SCOPED_TRACE(i);
        const Camera& c = cams[i];
        applyCamera(&c);
        EXPECT_EQ(depth(GL_MATRIX_MODE), GL_PROJECTION);
        EXPECT_EQ(depth(GL_PROJECTION_STACK_DEPTH), pd + 1);
        EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), md + 1);
        double p[16], m[16];
        get(GL_PROJECTION_MATRIX, p);
        get(GL_MODELVIEW_MATRIX, m);
        EXPECT_LT(maxDiff(p, c.projMatrix), 1e-6);
        double eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        eye[12] = i < 2 ? 0.032 : -0.032;
        double ve[16], expected[16];
        mult(c.viewMatrix, eye, ve);
        mult(ve, m0, expected);
        EXPECT_LT(maxDiff(m, expected), 1e-6);

        restoreCamera();
        EXPECT_EQ(depth(GL_MATRIX_MODE), GL_PROJECTION);
        EXPECT_EQ(depth(GL_PROJECTION_STACK_DEPTH), pd);
        EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), md);
        get(GL_PROJECTION_MATRIX, p);
        get(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(maxDiff(p, p0), 0.0);
        EXPECT_EQ(maxDiff(m, m0), 0.0);
    }
    // Nothing to apply, nothing to restore.
    applyCamera(nullptr);
    restoreCamera();
    EXPECT_EQ(depth(GL_PROJECTION_STACK_DEPTH), pd);
    EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), md);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CameraGL, APointOnTheImageRectangleLandsOnItsPixel)
{
    // A point a quarter of the way from the left-top corner to the right-bottom one, far
    // behind the near plane: the pixel a quarter in from the left and from the top.
    Camera c = cams[1];
    c.eye = 0;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    applyCamera(&c);
    glPointSize(3);
    glColor3f(1, 1, 1);
    glBegin(GL_POINTS);
    glVertex3d(10.0, 10.0 * 0.25, 10.0 * 0.1875);
    glEnd();
    restoreCamera();
    EXPECT_TRUE(nearColour(backPixel(kWidth / 4, 3 * kHeight / 4), Rgb{255, 255, 255}));
    EXPECT_TRUE(nearColour(backPixel(3 * kWidth / 4, 3 * kHeight / 4), Rgb{0, 0, 0}));
    EXPECT_TRUE(nearColour(backPixel(kWidth / 4, kHeight / 4), Rgb{0, 0, 0}));
}

}  // namespace
