#pragma once

#include <cstddef>
#include <cstdio>

// Big-endian binary input and output: every element wider than a byte is byte-reversed
// on the way in and out, whatever the host.

void swapByteOrder(void* data, std::size_t size, std::size_t count);
std::size_t cp_fread(void* buf, std::size_t size, std::size_t count, std::FILE* fp);
// buf is not written: the reversed bytes go through a scratch buffer.
std::size_t cp_fwrite(const void* buf, std::size_t size, std::size_t count, std::FILE* fp);

// Length of the file behind a seekable stream in bytes (seek to the end and back, the position
// kept); -1 when a seek fails.
long fileLength(std::FILE* fp);
// Bytes from the position to the end of a seekable stream (the position kept); -1 when it
// cannot tell.
long streamBytesLeft(std::FILE* fp);

void orderPair(int pair[2]);
void intersectRanges(const int ax[2], const int ay[2], const int bx[2], const int by[2],
                     int outX[2], int outY[2]);
