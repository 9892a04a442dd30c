/*
 * Keeps the allocation pair of the image-file readers in one file-wide variable, so installing a
 * new pair affects every later allocation and release.
 */
#include "foundation/imagefile.h"

#include "foundation/allocpair.h"
#include "foundation/imagealloc.h"

namespace {
AllocPair g_pair;  // the image-file readers' allocation pair
}  // namespace

void setImageFileAllocator(void* (*allocFn)(std::size_t), void (*freeFn)(void*))
{
    setAllocPair(g_pair, allocFn, freeFn);
}

void* imageFileAlloc(std::size_t bytes)
{
    return g_pair.alloc(bytes);
}

void imageFileRelease(void* block)
{
    g_pair.release(block);
}
