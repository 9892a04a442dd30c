#pragma once

// Text drawn from a font stored as one texture: 16 x 16 glyph cells (codes 0 to 255) of an
// uncompressed TGA image, drawn in window pixels as textured quads, printf-style, with inline
// escapes: "\c(r g b)" text colour, "\a(r g b a)" colour with alpha (0..255 each), "\b+" "\b-"
// bold, "\i+" "\i-" italic. Every setter acts on the next string only: after each string
// the size, shadow, gradient, bold, italic, region and colours return to their defaults.
// One text state serves every window; each GL context loads the font itself.

#include <GL/gl.h>

#include <vector>

// ---- loading

// Results of loadTgaTexture and readTgaImage.
constexpr int kTgaOk = 1;
constexpr int kTgaCannotOpen = -13;
constexpr int kTgaBadType = -14;       // colour-mapped, or not true colour (2) or grey (3)
constexpr int kTgaBadSize = -15;       // a side not a power of two from 2 to 512
constexpr int kTgaBadDepth = -16;      // bits per pixel not 32, 24 or 8
constexpr int kTgaShortRead = -17;     // the file ends early, or no memory

// A TGA image as uploaded: rows bottom first, BGR(A) turned into RGB(A).
struct TgaImage {
    int width = 0;
    int height = 0;
    GLenum format = 0;                  // GL_RGBA, GL_RGB or GL_ALPHA
    std::vector<unsigned char> pixels;
};

// Reads and checks a TGA file; kTgaOk or one of the failures above.
int readTgaImage(const char* path, TgaImage* out);
// Reads the file and uploads it into the texture object (repeat, linear, modulate);
// nothing is uploaded on failure.
int loadTgaTexture(const char* path, GLuint texture);

// A new texture with the font of the file, cells 16 x 16; the result of loadTgaTexture.
// The texture serves the current GLUT window from now on.
int glyphFontLoad(const char* path);
// The same with another grid; 0 without loading when rows x columns is not 256.
int glyphFontLoadGrid(const char* path, int rows, int columns);

// ---- drawing

// Formats the text (at most 1023 characters) and draws it with its lower-left corner at
// (x, y) in window pixels.
void glyphFontDraw(int x, int y, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Settings of the next string.
void glyphFontSize(int pixels);
void glyphFontShadow();
void glyphFontGradient();
// The box with left x, top y, width w and height h: lines wrap at its right edge and stop
// below it.
void glyphFontRegion(int x, int y, int w, int h);
void glyphFontColor(float r, float g, float b);
void glyphFontColor4(float r, float g, float b, float a);
void glyphFontColorv(const float rgb[3]);
void glyphFontColor4v(const float rgba[4]);
void glyphFontShadowColor(float r, float g, float b);
void glyphFontShadowColor4(float r, float g, float b, float a);
void glyphFontShadowColorv(const float rgb[3]);
void glyphFontShadowColor4v(const float rgba[4]);
void glyphFontGradientColor(float r, float g, float b);
void glyphFontGradientColor4(float r, float g, float b, float a);
void glyphFontGradientColorv(const float rgb[3]);
void glyphFontGradientColor4v(const float rgba[4]);

// ---- the arithmetic behind the drawing, apart from GL

constexpr int kGlyphTextSize = 1024;   // formatting buffer, terminator included

// One copy of a glyph: a quad of side size whose top edge is sheared right by shear pixels.
struct GlyphQuad {
    float x, y;                         // lower-left corner, window pixels
    float size;
    float shear;
    float s, t;                         // lower-left texture coordinate of the cell
    float lower[4];                     // colour of the two lower corners
    float upper[4];                     // colour of the two upper corners
    unsigned char code;
    bool shadow;                        // a shadow copy
};

struct GlyphLayout {
    int scissor[4];                     // x, y, w, h
    std::vector<GlyphQuad> quads;       // in drawing order
};

// The quads of a string under the current settings in a viewport (x, y, w, h); the settings
// themselves are left as they are.
GlyphLayout glyphFontLayout(int x, int y, const char* text, const int viewport[4]);

// The lower-left texture coordinate of a code's cell in the current grid.
void glyphCell(unsigned char code, float* s, float* t);

// Returns the settings of the next string to their defaults, as the end of every string does.
void glyphFontEndString();
