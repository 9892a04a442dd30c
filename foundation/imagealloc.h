#pragma once

#include <cstddef>

// Internal to the image modules: their allocation pairs and buffer sizes.

// The image utilities' pair (setImageUtilAllocator).
void* imageUtilAlloc(std::size_t bytes);
void imageUtilRelease(void* block);

// The image-file readers' pair (setImageFileAllocator).
void* imageFileAlloc(std::size_t bytes);
void imageFileRelease(void* block);

// w x h x comp bytes into *bytes; false when a factor is negative or the product overflows.
bool imageBytes(long long w, long long h, long long comp, std::size_t* bytes);
