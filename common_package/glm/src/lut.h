#pragma once

#include <cstdint>

// Colour look-up tables: 256 entries per channel. Tables come from malloc and are released
// with free by their user.
struct GlmLut {
    std::int32_t red[256];
    std::int32_t green[256];
    std::int32_t blue[256];
    std::int32_t alpha[256];
};

// Reads a table file of 256 lines "r g b [a]" (a missing alpha is the line's index), opened
// plainly. Null on failure.
GlmLut* readLUT(const char* filename, bool quiet = false);
// Identity table; null when memory runs out.
GlmLut* initLUT();
// Maps every byte of the image in place through the low 8 bits of its channel's entries.
// 1, or -1 for a null table or image or a size or channel count below 1.
int applyLUT(const GlmLut* lut, unsigned char* image, int width, int height, int channels,
             bool quiet = false);
void printLUT(const GlmLut* lut);
