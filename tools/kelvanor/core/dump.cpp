#include "tools/kelvanor/core/dump.h"

#include "foundation/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kRowBufferPixels = 2048;
}

void myUpsidedownImage(unsigned char* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 1)
        return;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    unsigned char fixedRow[kRowBufferPixels * 3];
    unsigned char* row = fixedRow;
    if (width > kRowBufferPixels) {
        row = static_cast<unsigned char*>(std::malloc(rowBytes));
        if (!row) {
            std::fprintf(stderr, "myUpsidedownImage : Not enough memory to allocate for buf!\n\n");
            fatalExit(1);
        }
    }
    for (int i = 0; i < height / 2; ++i) {
        unsigned char* a = pixels + rowBytes * i;
        unsigned char* b = pixels + rowBytes * (height - 1 - i);
        std::memcpy(row, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row, rowBytes);
    }
    if (row != fixedRow)
        std::free(row);
}
