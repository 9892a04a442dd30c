#pragma once

#include <cstddef>

// The image-file readers (SGI and PNM, foundation/sgi.h and foundation/pnm.h) allocate every
// buffer and object they hand out through this pair; the caller releases a returned buffer
// with its release function. Both default to malloc and free; a null function restores both.
void setImageFileAllocator(void* (*allocFn)(std::size_t bytes), void (*freeFn)(void* block));
