#pragma once

// The track both slider controls draw: a fill of the window's background colour darkened,
// then a one-pixel grey checkerboard over it.

class GLUI_Main;

void drawSliderTrough(GLUI_Main* glui, int enabled, int x1, int y1, int x2, int y2);

// The checkerboard: 32 rows of 32 bits, rows alternating the bytes 0xAA and 0x55.
const unsigned char* sliderStipple();
