#pragma once

// Bitmap text for OpenGL: the glyphs of a system bitmap font compiled into display lists of
// the current GL context, one list per character code, each drawing its glyph at the raster
// position and advancing it by the glyph's width.

// A font request: a typeface name ("Helvetica", "Arial", ...), the pixel height and the weight
// on the usual 100 to 900 scale (400 regular, 700 bold). Typefaces the display does not have
// are replaced by the nearest it has: the same face in another weight, then a fixed font.
struct BitmapFontLists {
    unsigned base;        // list of the first code; 0 when nothing could be made
    char fontName[256];   // the font actually used, empty when none
};

// Makes count lists for the codes first .. first + count - 1 in the current GL context.
// Needs a current GL context on an X display; without one the result has base 0.
BitmapFontLists platformBitmapFontLists(const char* family, int pixelHeight, int weight,
                                        int first, int count);
