#include "foundation/imagefile.h"

#include "foundation/allocpair.h"
#include "foundation/imagealloc.h"

#include <cstdlib>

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

long streamBytesLeft(std::FILE* fp)
{
    const long here = std::ftell(fp);
    if (here < 0 || std::fseek(fp, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(fp);
    if (std::fseek(fp, here, SEEK_SET) != 0 || end < here)
        return -1;
    return end - here;
}
