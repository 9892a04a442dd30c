/*
 * Loads, builds, applies and prints colour tables that map each 8-bit channel value to a new one.
 * A table comes from readLUT, which parses a text file line by line, or from initLUT, which fills
 * in the identity; both hand over a malloc'd block that the caller frees. applyLUT then rewrites
 * an image in place, choosing a table column for each channel from the channel count. Entries are
 * stored as read and cut to 8 bits only when applied, so printLUT can show values outside 0..255.
 */
#include "common_package/glm/src/lut.h"

#include "foundation/textline.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Up to four decimal integers separated by blanks, as "%d %d %d %d" scans them; a value
// beyond 32 bits keeps its low 32 bits (only the low 8 are ever used).
int scanEntries(const char* line, long long out[4])
{
    int n = 0;
    const char* p = line;
    while (n < 4) {
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(p, &end, 10);
        // No digits were found, at the end of the line or at other text, so "1 2 3 x" yields 3
        // entries and stops.
        if (end == p)
            break;
        out[n++] = v;
        p = end;
    }
    return n;
}

}  // namespace

GlmLut* readLUT(const char* filename, bool quiet)
{
    if (!filename) {
        if (!quiet)
            std::fputs("Err (readLUT): invalid input.\n", stderr);
        return nullptr;
    }
    std::FILE* fp = std::fopen(filename, "rb");
    if (!fp) {
        if (!quiet)
            std::fprintf(stderr, "Err (readLUT): cannot open [%s] for reading.\n", filename);
        return nullptr;
    }
    GlmLut* lut = static_cast<GlmLut*>(std::malloc(sizeof(GlmLut)));
    if (!lut) {
        // Reported even when quiet is set; quiet silences only the null-name and open failures.
        std::fputs("Err (readLUT): failed to allocate memory.\n", stderr);
        std::fclose(fp);
        return nullptr;
    }
    char line[kTextLineSize];
    for (int i = 0; i < 256; ++i) {
        const int lineNo = i + 1;
        // An empty line counts as missing data, so a blank line among the 256 fails the whole read
        // and the partly filled table is freed.
        if (!readTextLine(fp, line, sizeof line, nullptr) || line[0] == '\0') {
            std::fprintf(stderr, "No data read in line %d [%s]\n", lineNo, filename);
            std::fclose(fp);
            std::free(lut);
            return nullptr;
        }
        long long v[4];
        const int n = scanEntries(line, v);
        if (n < 3) {
            std::fprintf(stderr, "No enough data (R G B) in line %d [%s]\n", lineNo, filename);
            std::fclose(fp);
            std::free(lut);
            return nullptr;
        }
        lut->red[i] = static_cast<std::int32_t>(v[0]);
        lut->green[i] = static_cast<std::int32_t>(v[1]);
        lut->blue[i] = static_cast<std::int32_t>(v[2]);
        // A missing alpha becomes the identity: "10 20 30" as the 201st line gives alpha[200] =
        // 200.
        lut->alpha[i] = n == 4 ? static_cast<std::int32_t>(v[3]) : i;
    }
    std::fclose(fp);
    return lut;
}

GlmLut* initLUT()
{
    GlmLut* lut = static_cast<GlmLut*>(std::malloc(sizeof(GlmLut)));
    if (!lut)
        return nullptr;
    for (int i = 0; i < 256; ++i)
        lut->red[i] = lut->green[i] = lut->blue[i] = lut->alpha[i] = i;
    return lut;
}

int applyLUT(const GlmLut* lut, unsigned char* image, int width, int height, int channels,
             bool quiet)
{
    if (!lut || !image || width < 1 || height < 1 || channels < 1) {
        if (!quiet)
            std::fputs("Err (applyLUT): invalid input.\n", stderr);
        return -1;
    }
    const std::int32_t* rgba[4] = {lut->red, lut->green, lut->blue, lut->alpha};
    // Red is the default column, so a grey image uses it alone; two channels are taken as grey
    // plus alpha, and three or four as RGB(A).
    const std::int32_t* order[4] = {lut->red, lut->red, lut->red, lut->red};
    if (channels == 2) {
        order[1] = lut->alpha;
    } else if (channels == 3 || channels == 4) {
        for (int c = 0; c < channels; ++c)
            order[c] = rgba[c];
    }
    // Widened before multiplying, so a large image does not overflow int.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    unsigned char* p = image;
    for (std::size_t i = 0; i < pixels; ++i) {
        // Channels past the fourth fall back to the red column. The byte itself is the index, so
        // it stays within 0..255, and the mask wraps entries: 300 writes 44, -1 writes 255.
        for (int c = 0; c < channels; ++c, ++p)
            *p = static_cast<unsigned char>(order[c < 4 ? c : 0][*p] & 0xFF);
    }
    return 1;
}

void printLUT(const GlmLut* lut)
{
    for (int i = 0; i < 256; ++i)
        std::printf(" %3d %3d %3d %3d\n", lut->red[i], lut->green[i], lut->blue[i], lut->alpha[i]);
}
