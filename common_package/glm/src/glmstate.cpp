/*
 * Keeps the allocation pair and warning flags shared by the library, with helpers whose callers
 * need no null check, since a failed allocation ends the process.
 */
#include "common_package/glm/src/glmstate.h"

#include "common_package/glm/src/glm.h"
#include "foundation/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

AllocPair g_glmPair;

bool g_glmDrawWarned[kGlmDrawWarnings] = {};
bool g_glmNormalsWarned = false;

void* glmAllocOrDie(std::size_t bytes, bool quiet)
{
    // A zero-size request still yields a block, so that null always means failure.
    void* p = g_glmPair.alloc(bytes ? bytes : 1);
    if (!p) {
        if (!quiet)
            std::fputs("Err: not enough memory!\n\n", stderr);
        fatalExit(1);
    }
    return p;
}

void* glmZeroAllocOrDie(std::size_t bytes, bool quiet)
{
    void* p = glmAllocOrDie(bytes, quiet);
    std::memset(p, 0, bytes);
    return p;
}

void glmRelease(void* block)
{
    if (block)
        g_glmPair.release(block);
}

// Belongs before the library's first allocation: a block is released through whichever pair is set
// at that moment, not the one that made it.
void glmSetMemFuncs(void* (*allocFn)(std::size_t), void (*freeFn)(void*))
{
    setAllocPair(g_glmPair, allocFn, freeFn);
}
