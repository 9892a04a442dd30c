/*
 * Reads and writes binary PNM images. Both public readers go through readPnmFile, which takes the
 * header line by line, derives the byte count from it, compares that with what is left in the file
 * and only then obtains pixel memory. The writer sends the header, probes for disk space and then
 * writes the pixels in one block.
 */
#include "foundation/pnm.h"

#include "foundation/binio.h"
#include "foundation/deflatezip.h"
#include "foundation/fileptr.h"
#include "foundation/imagealloc.h"
#include "foundation/textline.h"

#include <climits>
#include <cstdio>

namespace {
constexpr int kHeaderLine = 256;  // 255 characters and the terminator

bool beginsWithSpace(const char* line)
{
    return line[0] == '\0' || isTextSpace(line[0]);  // an empty line was "\n"
}

// Reads lines until one that does not begin with '#' (nor, with skipSpace, with white space).
// False at end of file.
bool nextHeaderLine(std::FILE* fp, char* line, bool skipSpace)
{
    while (readTextLine(fp, line, kHeaderLine, nullptr)) {
        if (line[0] != '#' && !(skipSpace && beginsWithSpace(line)))
            return true;
    }
    return false;
}

// The result is buffer itself when one is passed, otherwise a new block that the caller owns. The
// who argument only names the public function in messages.
unsigned char* readPnmFile(const char* who, const char* name, int* w, int* h, int* comp,
                           unsigned char* buffer, std::size_t capacity)
{
    FilePtr file(OpenDeflateZip(name, "rb"));
    if (!file)
        return nullptr;
    char line[kHeaderLine];
    if (!nextHeaderLine(file.get(), line, false))
        return nullptr;
    int channels = 0;
    if (line[0] == 'P' && line[1] == '6')
        channels = 3;
    else if (line[0] == 'P' && line[1] == '5')
        channels = 1;
    else
        return nullptr;

    int width = 0, height = 0;
    std::size_t bytes = 0;
    // Both numbers must stand on one line. The conditions run left to right, so imageBytes sees
    // only positive sizes; a 640 x 480 P6 image gives 921600 bytes. The INT_MAX limit lets callers
    // compute w x h x comp in int.
    if (!nextHeaderLine(file.get(), line, true) || std::sscanf(line, "%d %d", &width, &height) != 2 ||
        width < 1 || height < 1 || !imageBytes(width, height, channels, &bytes) ||
        bytes > static_cast<std::size_t>(INT_MAX)) {
        std::fprintf(stderr, "Err (%s) : [%s] has no usable image size.\n", who, name);
        return nullptr;
    }
    int maxval = 0;
    // Blank lines are skipped before the size but not here: one in this place is taken as the
    // maximum value line and fails the scan.
    if (!nextHeaderLine(file.get(), line, false) || std::sscanf(line, "%d", &maxval) != 1) {
        std::fprintf(stderr, "Err (%s) : [%s] has no maximum value.\n", who, name);
        return nullptr;
    }
    if (maxval < 1 || maxval > 255) {
        std::fprintf(stderr, "Err (%s) : [%s] has maximum value %d; only 8-bit samples are read.\n",
                     who, name, maxval);
        return nullptr;
    }
    *w = width;
    *h = height;
    *comp = channels;

    // A size the file cannot hold is refused before anything is allocated for it.
    const long left = streamBytesLeft(file.get());
    // A negative count skips this test; a short file is then caught by the fread below.
    if (left >= 0 && static_cast<unsigned long long>(left) < bytes) {
        std::fprintf(stderr, "Err (%s) : [%s] is truncated.\n", who, name);
        return nullptr;
    }
    unsigned char* pixels = buffer;
    // The sizes are already stored, so a caller refused here can work out the space needed from
    // *w, *h and *comp.
    if (buffer && bytes > capacity) {
        std::fprintf(stderr, "Err (%s) : [%s] needs %zu bytes; the buffer holds %zu.\n", who, name,
                     bytes, capacity);
        return nullptr;
    }
    if (!pixels) {
        pixels = static_cast<unsigned char*>(imageFileAlloc(bytes));
        if (!pixels)
            return nullptr;
    }
    if (std::fread(pixels, 1, bytes, file.get()) != bytes) {
        std::fprintf(stderr, "Err (%s) : [%s] is truncated.\n", who, name);
        // Only a block allocated above is released; a passed buffer stays with its owner, though
        // part of it may have been overwritten.
        if (!buffer)
            imageFileRelease(pixels);
        return nullptr;
    }
    return pixels;
}
}  // namespace

unsigned char* readPnm(const char* name, int* w, int* h, int* comp)
{
    return readPnmFile("readPnm", name, w, h, comp, nullptr, 0);
}

unsigned char* readPnmInto(const char* name, int* w, int* h, int* comp, unsigned char* buffer,
                           std::size_t capacity)
{
    return readPnmFile("readPnmInto", name, w, h, comp, buffer, capacity);
}

// Works by position alone and writes nothing. The start is remembered first, so the stream returns
// to it even when the forward seek fails.
void reserveFileSpace(std::FILE* fp, long bytes)
{
    const long here = std::ftell(fp);
    if (std::fseek(fp, bytes, SEEK_CUR) != 0)
        std::fputs("Disk Full? Failed to fseek in write_pnm.\n\n", stderr);
    if (here < 0 || std::fseek(fp, here, SEEK_SET) != 0)
        std::fputs("Disaster? Failed to fseek back.\n\n", stderr);
}

int write_pnm(const char* name, int w, int h, int comp, const unsigned char* data)
{
    // Checked before fopen, because mode "wb" would already have emptied an existing file; the
    // size check below comes early for the same reason.
    if (comp != 1 && comp != 3)
        return 2;
    std::size_t bytes = 0;
    if (!imageBytes(w, h, comp, &bytes))
        return 3;
    std::FILE* fp = std::fopen(name, "wb");
    if (!fp)
        return 1;
    // The maximum value is fixed at 255, so samples are written unscaled.
    bool ok = std::fprintf(fp, comp == 1 ? "P5\n%d %d\n255\n" : "P6\n%d %d\n255\n", w, h) > 0;
    reserveFileSpace(fp, static_cast<long>(bytes));
    // A short write or a failed close (a full disk shows at the flush) is not a written file.
    ok = ok && std::fwrite(data, 1, bytes, fp) == bytes;
    // fclose stands first in the expression so that the stream is closed even when an earlier step
    // failed.
    ok = std::fclose(fp) == 0 && ok;
    return ok ? 0 : 3;
}
