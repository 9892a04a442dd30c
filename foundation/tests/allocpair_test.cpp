/*
 * Checks which allocator pairs setAllocPair accepts, using malloc and free wrappers whose
 * addresses differ from the standard functions.
 */
#include "foundation/allocpair.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void* otherAlloc(std::size_t bytes) { return std::malloc(bytes); }
void otherFree(void* block) { std::free(block); }

// A half pair is never installed: its blocks would go back to another allocator.
TEST(AllocPair, WholePairsOrTheStandardOne)
{
    using AllocFn = void* (*)(std::size_t);
    using FreeFn = void (*)(void*);
    const AllocFn standardAlloc = std::malloc;
    const FreeFn standardFree = std::free;
    const struct {
        AllocFn alloc;
        FreeFn release;
        bool installed;
    } cases[] = {
        {otherAlloc, otherFree, true},
        {otherAlloc, nullptr, false},
        {nullptr, otherFree, false},
        {nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        AllocPair pair;
        EXPECT_EQ(pair.alloc, standardAlloc);
        EXPECT_EQ(pair.release, standardFree);
        // Installing a whole pair first makes the rejected cases meaningful: a half pair must
        // bring back the standard functions, not merely leave the previous pair in place. Without
        // this step both outcomes would look the same.
        setAllocPair(pair, otherAlloc, otherFree);
        setAllocPair(pair, c.alloc, c.release);
        EXPECT_EQ(pair.alloc, c.installed ? otherAlloc : standardAlloc);
        EXPECT_EQ(pair.release, c.installed ? otherFree : standardFree);
    }
}

}  // namespace
