#pragma once

// The model library's module-level state, defined in glmstate.cpp, and the allocation helpers
// on top of it. Main thread only: nothing here is guarded.

#include <cstddef>

#include "foundation/allocpair.h"

// The library's allocation pair (standard allocator until glmSetMemFuncs): every block of the
// library comes from it and goes back to it.
extern AllocPair g_glmPair;

// Once-per-run warnings of glmDrawOpacity's mode reduction, one per rule.
constexpr int kGlmDrawWarnings = 8;
extern bool g_glmDrawWarned[kGlmDrawWarnings];  // true once rule i's warning was printed
extern bool g_glmNormalsWarned;                 // glmDrawNormals has printed one of its messages

// bytes from the library's pair; on failure "Err: not enough memory!" (left out when quiet)
// and the process ends.
void* glmAllocOrDie(std::size_t bytes, bool quiet = false);
void* glmZeroAllocOrDie(std::size_t bytes, bool quiet = false);
// count elements of T, zero-filled.
template <typename T>
T* glmNewArray(std::size_t count, bool quiet = false)
{
    return static_cast<T*>(glmZeroAllocOrDie(count * sizeof(T), quiet));
}
// Releases through the pair; null is fine.
void glmRelease(void* block);

struct GlmModel;
// Deletes the textures of the model's materials and releases the materials; the model is left
// with none.
void glmReleaseMaterials(GlmModel* model);
