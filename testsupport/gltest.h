#pragma once

#include <cstdint>
#include <vector>

// Test support for code that draws: a real freeglut window on the X display of the test
// run (Xvfb in CI), with back-buffer read-back. Pixels are read from GL_BACK before any
// swap: the front buffer reads black after a swap under Mesa's llvmpipe.

// Exit code CTest reports as "skipped".
constexpr int kSkipExitCode = 77;

// Initialises GLUT once for the process and opens a visible RGB double-buffered window
// with depth (and accumulation when asked) at (0, 0). Without a DISPLAY the test program
// ends with kSkipExitCode. Returns the GLUT window id. Closing a window never exits.
int openTestWindow(int width, int height, bool accum = false);

// True when an X display is configured for this process.
bool haveDisplay();

// Reads the back buffer as RGB bytes, top row first (PNM order).
std::vector<std::uint8_t> readBackRGB(int x, int y, int width, int height);

// One pixel of the back buffer, (x, y) counted from the bottom left as GL does.
struct Rgb {
    int r, g, b;
};
Rgb backPixel(int x, int y);

// Colours equal within the +-2 that llvmpipe and softpipe differ by.
bool nearColour(Rgb a, Rgb b, int tol = 2);
