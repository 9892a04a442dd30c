#pragma once

// Drawing helpers of the toolkit's controls, in control coordinates of a window whose
// projection maps one unit to one pixel with y down (pixel (x, y) covers [x, x+1) x [y, y+1)).

namespace glui_draw {

// Sets the current colour from bytes, or from bytes scaled by a factor.
void color(const unsigned char rgb[3]);
void color(const unsigned char rgb[3], float factor);
void grey(int level);

// Fills the pixels x1 .. x2-1, y1 .. y2-1.
void fillRect(int x1, int y1, int x2, int y2);
// One-pixel outline through the pixels x1 .. x2 and y1 .. y2.
void lineRect(int x1, int y1, int x2, int y2);
// The same outline, drawn every other pixel (line stipple 0x5555).
void dottedRect(int x1, int y1, int x2, int y2);
// Pixels x1 .. x2 of row y; pixels y1 .. y2 of column x.
void hline(int x1, int x2, int y);
void vline(int x, int y1, int y2);

// GLUT bitmap font text: baseline's left end at (x, y); control characters are skipped.
void text(int x, int y, const char* s);
void textRange(int x, int y, const char* s, int from, int to);
int textWidth(const char* s);
int charWidth(char c);

constexpr int kTextHeight = 13;    // height of a line of text
constexpr int kTextBaseline = 10;  // baseline below the top of a line

}  // namespace glui_draw
