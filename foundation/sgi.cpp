/*
 * Reads SGI images row by row, or whole into one interleaved buffer. sgiImageOpen checks the
 * header, then the file size or the row tables, and sgiImageGetRow relies on those checks when it
 * seeks and reads. The whole-image readers share readSgi, which opens the file, gathers one row
 * per channel, lets a callback interleave them and closes the file again. Header words and table
 * entries go through cp_fread for byte order, while pixel data is read as plain bytes. After a
 * failure in sgiImageOpen, releaseSgi takes back whatever had been acquired so far.
 */
#include "foundation/sgi.h"

#include "foundation/binio.h"
#include "foundation/deflatezip.h"
#include "foundation/imagealloc.h"

#include <cstring>

namespace {
constexpr unsigned short kSgiMagic = 474;
constexpr long kSgiHeaderBytes = 512;
// Sets both the size of the row buffers and the longest compressed row tablesUsable accepts, so
// the two must keep using the same constant.
constexpr std::size_t kRowBufPerPixel = 256;
static_assert(sizeof(unsigned short) == 2 && sizeof(unsigned int) == 4,
              "SGI header words and row tables are read as 16- and 32-bit elements");

// Only the high byte decides: 0x0101 is run-length encoded, 0x0001 verbatim. Any high byte other
// than 1 is also read as verbatim.
bool runLength(const SgiImage* img)
{
    return (img->storageBpc >> 8) == 1;
}

// Releases what an SgiImage holds, closing the file when open.
void releaseSgi(SgiImage* img)
{
    if (img->file)
        std::fclose(img->file);
    for (unsigned char* buf : img->rowBuf)
        imageFileRelease(buf);
    imageFileRelease(img->rowStart);
    imageFileRelease(img->rowLength);
    imageFileRelease(img);
}

// The header says what the rest of the file must hold; nothing is allocated from it before
// it has been checked.
bool headerUsable(const SgiImage* img, const char* name)
{
    if (img->magic != kSgiMagic) {
        std::fprintf(stderr, "Err (sgiImageOpen) : [%s] is not an SGI image.\n", name);
        return false;
    }
    if ((img->storageBpc & 0xFF) != 1) {
        std::fprintf(stderr,
                     "Err (sgiImageOpen) : [%s] has %d bytes per channel; only 1 is supported.\n",
                     name, img->storageBpc & 0xFF);
        return false;
    }
    // The upper limit matches the four row pointers in readSgi, which are indexed by channel.
    if (img->zsize < 1 || img->zsize > 4) {
        std::fprintf(stderr, "Err (sgiImageOpen) : [%s] has %d channels; 1 to 4 are supported.\n",
                     name, img->zsize);
        return false;
    }
    if (img->xsize < 1 || img->ysize < 1) {
        std::fprintf(stderr, "Err (sgiImageOpen) : [%s] has no pixels (%d x %d).\n", name,
                     img->xsize, img->ysize);
        return false;
    }
    return true;
}

// Every compressed row must lie after the header, inside the file, and fit the row buffer.
bool tablesUsable(const SgiImage* img, long fileSize)
{
    const std::size_t rows = static_cast<std::size_t>(img->ysize) * img->zsize;
    const unsigned long long rowBufBytes =
        static_cast<unsigned long long>(img->xsize) * kRowBufPerPixel;
    for (std::size_t i = 0; i < rows; ++i) {
        // Widened to 64 bits so that the sum of two 32-bit table entries cannot wrap round and
        // pass the file size test.
        const unsigned long long start = img->rowStart[i], length = img->rowLength[i];
        if (start < static_cast<unsigned long long>(kSgiHeaderBytes) || length > rowBufBytes ||
            start + length > static_cast<unsigned long long>(fileSize))
            return false;
    }
    return true;
}

// Decodes one run-length row of inLength bytes into exactly xsize bytes.
bool decodeRow(const unsigned char* in, std::size_t inLength, unsigned char* out, std::size_t xsize)
{
    std::size_t i = 0, o = 0;
    while (i < inLength) {
        const unsigned char c = in[i++];
        const std::size_t n = c & 0x7F;
        // A zero count ends the row even if input bytes remain.
        if (n == 0)
            break;
        // Tested before either kind of run is written, so a damaged row cannot write past out.
        if (o + n > xsize)
            return false;
        if (c & 0x80) {
            if (n > inLength - i)
                return false;
            std::memcpy(out + o, in + i, n);
            i += n;
        } else {
            if (i >= inLength)
                return false;
            std::memset(out + o, in[i++], n);
        }
        o += n;
    }
    // A row that ends early is refused too, so success means all xsize bytes were set.
    return o == xsize;
}

// Reads every row bottom first and hands the channel rows of each to put(y, rows).
template <typename Put>
unsigned char* readSgi(const char* who, const char* name, int* w, int* h, int* comp, int outComp,
                       Put put)
{
    // An outComp of 0 keeps the file's channel count; any other value is the number of bytes per
    // pixel in the result. On success the caller owns the returned buffer. w, h and comp are
    // written only then.
    SgiImage* img = sgiImageOpen(name);
    if (!img)
        return nullptr;
    const int xs = img->xsize, ys = img->ysize, zs = img->zsize;
    std::size_t bytes = 0;
    unsigned char* result = nullptr;
    if (imageBytes(xs, ys, outComp ? outComp : zs, &bytes))
        result = static_cast<unsigned char*>(imageFileAlloc(bytes));
    // All four start as null because the release loop at the end passes every one, including those
    // never allocated after a failure.
    unsigned char* rows[4] = {nullptr, nullptr, nullptr, nullptr};
    bool ok = result != nullptr;
    for (unsigned char*& row : rows) {
        if (ok) {
            row = static_cast<unsigned char*>(imageFileAlloc(xs));
            ok = row != nullptr;
        }
    }
    for (int y = 0; ok && y < ys; ++y) {
        for (int z = 0; ok && z < zs; ++z) {
            if (!sgiImageGetRow(img, rows[z], y, z)) {
                std::fprintf(stderr, "Err (%s) : [%s]: row %d of channel %d is damaged.\n", who,
                             name, y, z);
                ok = false;
            }
        }
        // Called only once all channels of row y are in, because put combines them pixel by pixel.
        // The offset is computed in size_t to avoid int overflow on large images.
        if (ok)
            put(result + static_cast<std::size_t>(y) * xs * (outComp ? outComp : zs), rows, xs, zs);
    }
    sgiImageClose(img);
    for (unsigned char* row : rows)
        imageFileRelease(row);
    if (!ok) {
        imageFileRelease(result);
        return nullptr;
    }
    *w = xs;
    *h = ys;
    *comp = zs;
    return result;
}
}  // namespace

SgiImage* sgiImageOpen(const char* name)
{
    SgiImage* img = static_cast<SgiImage*>(imageFileAlloc(sizeof(SgiImage)));
    if (!img)
        return nullptr;
    // Zeroing first lets releaseSgi run at any later point: it tests file for null, and the
    // pointers not yet set hold no stray values.
    std::memset(img, 0, sizeof(SgiImage));
    img->file = OpenDeflateZip(name, "rb");
    if (!img->file) {
        releaseSgi(img);
        return nullptr;
    }
    unsigned short words[6];
    // Read as six 2-byte elements so that each word is put into host order separately; the checks
    // below need host order.
    if (cp_fread(words, 2, 6, img->file) != 6) {
        std::fprintf(stderr, "Err (sgiImageOpen) : [%s] is not an SGI image.\n", name);
        releaseSgi(img);
        return nullptr;
    }
    img->magic = words[0];
    img->storageBpc = words[1];
    img->dimension = words[2];
    img->xsize = words[3];
    img->ysize = words[4];
    img->zsize = words[5];
    if (!headerUsable(img, name)) {
        releaseSgi(img);
        return nullptr;
    }
    const long fileSize = fileLength(img->file);
    const std::size_t rows = static_cast<std::size_t>(img->ysize) * img->zsize;
    // A verbatim file must hold the header and every row: 4 x 2 pixels with 3 channels need 512 +
    // 6 x 4 = 536 bytes. The negative test comes first because a failed length of -1 would turn
    // into a huge unsigned value.
    if (!runLength(img) &&
        (fileSize < 0 ||
         static_cast<unsigned long long>(fileSize) <
             kSgiHeaderBytes + static_cast<unsigned long long>(rows) * img->xsize)) {
        std::fprintf(stderr, "Err (sgiImageOpen) : [%s] is truncated.\n", name);
        releaseSgi(img);
        return nullptr;
    }
    for (unsigned char*& buf : img->rowBuf) {
        buf = static_cast<unsigned char*>(imageFileAlloc(img->xsize * kRowBufPerPixel));
        if (!buf) {
            releaseSgi(img);
            return nullptr;
        }
    }
    if (runLength(img)) {
        img->rowStart = static_cast<unsigned int*>(imageFileAlloc(rows * 4));
        img->rowLength = static_cast<unsigned int*>(imageFileAlloc(rows * 4));
        if (!img->rowStart || !img->rowLength) {
            releaseSgi(img);
            return nullptr;
        }
        // The start table follows the header and the length table follows directly, so the second
        // read depends on where the first one stopped. With 6 rows they occupy bytes 512 to 535
        // and 536 to 559. A negative fileSize is refused here, before tablesUsable casts it to
        // unsigned.
        if (fileSize < 0 || std::fseek(img->file, kSgiHeaderBytes, SEEK_SET) != 0 ||
            cp_fread(img->rowStart, 4, rows, img->file) != rows ||
            cp_fread(img->rowLength, 4, rows, img->file) != rows) {
            std::fprintf(stderr, "Err (sgiImageOpen) : [%s] is truncated.\n", name);
            releaseSgi(img);
            return nullptr;
        }
        // sgiImageGetRow does not check the entries again, so no image may be returned before this
        // has passed.
        if (!tablesUsable(img, fileSize)) {
            std::fprintf(stderr,
                         "Err (sgiImageOpen) : [%s] has a row table that does not fit the file.\n",
                         name);
            releaseSgi(img);
            return nullptr;
        }
    }
    return img;
}

// Seeks on every call, so rows can be asked for in any order. Calls on one image share its file
// position and rowBuf[0], so they must not overlap.
int sgiImageGetRow(SgiImage* img, unsigned char* out, int y, int z)
{
    if (y < 0 || y >= img->ysize || z < 0 || z >= img->zsize)
        return 0;
    const std::size_t xsize = img->xsize;
    if (!runLength(img)) {
        // Channels are stored one whole plane after another. In a 4 x 2 image, row 1 of channel 2
        // starts at 512 + 1 x 4 + 2 x 4 x 2 = 532.
        const long offset = kSgiHeaderBytes + static_cast<long>(y) * img->xsize +
                            static_cast<long>(z) * img->xsize * img->ysize;
        return std::fseek(img->file, offset, SEEK_SET) == 0 &&
               std::fread(out, 1, xsize, img->file) == xsize;
    }
    const std::size_t entry =
        static_cast<std::size_t>(y) + static_cast<std::size_t>(z) * img->ysize;
    const std::size_t length = img->rowLength[entry];
    // The length fits rowBuf[0] because tablesUsable limited it when the file was opened.
    if (std::fseek(img->file, static_cast<long>(img->rowStart[entry]), SEEK_SET) != 0 ||
        std::fread(img->rowBuf[0], 1, length, img->file) != length)
        return 0;
    // When decoding fails, out may already hold the runs before the damage.
    return decodeRow(img->rowBuf[0], length, out, xsize);
}

void sgiImageClose(SgiImage* img)
{
    if (img)
        releaseSgi(img);
}

unsigned char* readSgiImage(const char* name, int* w, int* h, int* comp)
{
    // The 0 keeps the file's channels, so dst advances by zs bytes per pixel.
    return readSgi("readSgiImage", name, w, h, comp, 0,
                   [](unsigned char* dst, unsigned char* const rows[4], int xs, int zs) {
                       for (int x = 0; x < xs; ++x)
                           for (int z = 0; z < zs; ++z)
                               *dst++ = rows[z][x];
                   });
}

unsigned char* readSgiImageRgba(const char* name, int* w, int* h, int* comp)
{
    return readSgi("readSgiImageRgba", name, w, h, comp, 4,
                   [](unsigned char* dst, unsigned char* const rows[4], int xs, int zs) {
                       for (int x = 0; x < xs; ++x, dst += 4) {
                           // One or two channels mean grey, with alpha in channel 1 if there are
                           // two. A two-channel pixel (90, 40) becomes 90, 90, 90, 40.
                           const bool grey = zs < 3;
                           dst[0] = rows[0][x];
                           dst[1] = grey ? rows[0][x] : rows[1][x];
                           dst[2] = grey ? rows[0][x] : rows[2][x];
                           dst[3] = zs == 2 ? rows[1][x] : zs == 4 ? rows[3][x] : 255;
                       }
                   });
}
