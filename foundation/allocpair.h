#pragma once

#include <cstddef>
#include <cstdlib>

// The allocation pair of a module that lets its owner choose where its blocks come from: each
// such module keeps one of these, the standard allocator until its setter installs another.
struct AllocPair {
    void* (*alloc)(std::size_t bytes) = std::malloc;
    void (*release)(void* block) = std::free;
};

// Installs allocFn and freeFn, or the standard pair when either is null, so that a block
// always goes back to the allocator it came from.
inline void setAllocPair(AllocPair& pair, void* (*allocFn)(std::size_t), void (*freeFn)(void*))
{
    if (allocFn && freeFn) {
        pair.alloc = allocFn;
        pair.release = freeFn;
    } else {
        pair = AllocPair{};
    }
}
