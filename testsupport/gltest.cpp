/*
 * Opens freeglut windows for drawing tests and reads pixels from their back buffer. openTestWindow
 * has to come first, since the read-back functions use the GL context it leaves current. GLUT is
 * initialised on the first call only; later calls just add a window.
 */
#include "testsupport/gltest.h"

#include "platform/gldriver.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool g_glutReady = false;

// freeglut stops with an error when a window has no display callback.
void emptyDisplay() {}
}  // namespace

bool haveDisplay()
{
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

int openTestWindow(int width, int height, bool accum)
{
    if (!haveDisplay()) {
        std::fprintf(stderr, "no DISPLAY: GL test skipped\n");
        std::exit(kSkipExitCode);
    }
    if (!g_glutReady) {
        platformPinGlDriver();
        int argc = 1;
        char name[] = "gltest";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
        g_glutReady = true;
    }
    unsigned mode = GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH;
    if (accum)
        mode |= GLUT_ACCUM;
    glutInitDisplayMode(mode);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(width, height);
    int win = glutCreateWindow("gltest");
    glutDisplayFunc(emptyDisplay);
    // One pass handles the new window's pending events without giving GLUT control for good.
    glutMainLoopEvent();
    glViewport(0, 0, width, height);
    return win;
}

std::vector<std::uint8_t> readBackRGB(int x, int y, int width, int height)
{
    std::vector<std::uint8_t> rows(static_cast<size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    // The default alignment of 4 would pad rows: 10 pixels take 30 bytes but would be written as
    // 32, past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // GL gives the bottom row first; flip to top row first.
    std::vector<std::uint8_t> out(rows.size());
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int r = 0; r < height; ++r)
        std::memcpy(&out[r * stride], &rows[(height - 1 - r) * stride], stride);
    return out;
}

Rgb backPixel(int x, int y)
{
    std::uint8_t p[3] = {0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

bool nearColour(Rgb a, Rgb b, int tol)
{
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
