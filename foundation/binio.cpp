/*
 * Reverses the bytes of multi-byte elements as they pass between memory and a stdio stream, with
 * small helpers for stream lengths and integer ranges. Reading swaps in place in the caller's
 * buffer, while writing swaps a copy block by block. Both pass single bytes straight through and
 * treat an element size of zero as fatal.
 */
#include "foundation/binio.h"

#include "foundation/fatal.h"

#include <cstring>
#include <vector>

void swapByteOrder(void* data, std::size_t size, std::size_t count)
{
    // Single bytes have nothing to reverse, and a size of 0 would wrap size - 1 to a huge index.
    if (size < 2)
        return;
    unsigned char* p = static_cast<unsigned char*>(data);
    for (std::size_t e = 0; e < count; ++e, p += size) {
        for (std::size_t i = 0, j = size - 1; i < j; ++i, --j) {
            const unsigned char t = p[i];
            p[i] = p[j];
            p[j] = t;
        }
    }
}

long fileLength(std::FILE* fp)
{
    const long here = std::ftell(fp);
    if (here < 0 || std::fseek(fp, 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(fp);
    if (std::fseek(fp, here, SEEK_SET) != 0)
        return -1;
    return length;
}

long streamBytesLeft(std::FILE* fp)
{
    const long here = std::ftell(fp);
    if (here < 0)
        return -1;
    const long length = fileLength(fp);
    // A failed length of -1 is below any valid position, so it comes out as -1 too; 100 bytes with
    // the position at 30 leave 70.
    return length < here ? -1 : length - here;
}

std::size_t cp_fread(void* buf, std::size_t size, std::size_t count, std::FILE* fp)
{
    if (size == 1)
        return std::fread(buf, 1, count, fp);
    if (size == 0) {
        std::fputs("[cp_fread]: fread size < 1\n", stderr);
        fatalExit(1);
    }
    const std::size_t got = std::fread(buf, size, count, fp);
    // Only the complete elements are reversed after a short read.
    swapByteOrder(buf, size, got);
    return got;
}

std::size_t cp_fwrite(const void* buf, std::size_t size, std::size_t count, std::FILE* fp)
{
    if (size == 1)
        return std::fwrite(buf, 1, count, fp);
    if (size == 0) {
        std::fputs("[cp_fwrite]: fwrite size < 1\n", stderr);
        fatalExit(1);
    }
    // Reverse through a bounded scratch buffer: the caller's data may be read-only.
    constexpr std::size_t kScratch = 64 * 1024;
    // Blocks hold whole elements: 8-byte ones go 8192 at a time, and one wider than the scratch
    // size gets a block to itself.
    const std::size_t perBlock = size <= kScratch ? kScratch / size : 1;
    std::vector<unsigned char> scratch(perBlock * size);
    const unsigned char* src = static_cast<const unsigned char*>(buf);
    std::size_t written = 0;
    while (written < count) {
        const std::size_t n = count - written < perBlock ? count - written : perBlock;
        std::memcpy(scratch.data(), src + written * size, n * size);
        swapByteOrder(scratch.data(), size, n);
        const std::size_t w = std::fwrite(scratch.data(), size, n, fp);
        written += w;
        if (w < n)
            break;
    }
    return written;
}

void orderPair(int pair[2])
{
    if (pair[0] > pair[1]) {
        const int t = pair[0];
        pair[0] = pair[1];
        pair[1] = t;
    }
}

void intersectRanges(const int ax[2], const int ay[2], const int bx[2], const int by[2],
                     int outX[2], int outY[2])
{
    // Disjoint ranges come out with the low end above the high end: {0, 3} and {5, 9} give {5, 3}.
    outX[0] = ax[0] > bx[0] ? ax[0] : bx[0];
    outX[1] = ax[1] < bx[1] ? ax[1] : bx[1];
    outY[0] = ay[0] > by[0] ? ay[0] : by[0];
    outY[1] = ay[1] < by[1] ? ay[1] : by[1];
}
