#pragma once

#include <GL/gl.h>

#include <cstddef>

// Internal helpers of the particle sets.

// Copies path into out (cap bytes) cut after its last '/' or '\\', or "" without either.
// false, with out "", when the directory part does not fit.
bool dirNameInto(char* out, std::size_t cap, const char* path);
// out = dir + name (dir null or "" gives name alone); false when it does not fit cap - 1.
bool joinPathInto(char* out, std::size_t cap, const char* dir, const char* name);
// The power of two nearest n >= 1, ties to the lower one: 3 -> 2, 6 -> 4, 100 -> 128.
long long nearestPow2(long long n);
// The best filter that target accepts for parameter, from trilinear down to nearest.
void setBestTexFilter(GLenum target, GLenum parameter);
// Sorts index[lo..hi] with its parallel keys ascending by key; n is the whole length.
void qSortIndex(int* index, double* keys, int lo, int hi, int n);
void swapIndex(int* index, double* keys, int i, int j);
