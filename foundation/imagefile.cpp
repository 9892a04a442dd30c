#include "foundation/imagefile.h"

#include "foundation/imagealloc.h"

#include <cstdlib>

namespace {
void* (*g_alloc)(std::size_t) = std::malloc;
void (*g_free)(void*) = std::free;
}  // namespace

void setImageFileAllocator(void* (*allocFn)(std::size_t), void (*freeFn)(void*))
{
    if (allocFn && freeFn) {
        g_alloc = allocFn;
        g_free = freeFn;
    } else {
        g_alloc = std::malloc;
        g_free = std::free;
    }
}

void* imageFileAlloc(std::size_t bytes)
{
    return g_alloc(bytes);
}

void imageFileRelease(void* block)
{
    g_free(block);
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
