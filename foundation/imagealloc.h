#pragma once

#include <cstddef>
#include <cstdio>

// Internal to the image modules: their allocation pairs, buffer and file sizes.

// The image utilities' pair (setImageUtilAllocator).
void* imageUtilAlloc(std::size_t bytes);
void imageUtilRelease(void* block);

// The image-file readers' pair (setImageFileAllocator).
void* imageFileAlloc(std::size_t bytes);
void imageFileRelease(void* block);

// w x h x comp bytes into *bytes; false when a factor is negative or the product overflows.
bool imageBytes(long long w, long long h, long long comp, std::size_t* bytes);

// Bytes from the position to the end of a seekable stream (the position is kept); -1 when it
// cannot tell.
long streamBytesLeft(std::FILE* fp);
