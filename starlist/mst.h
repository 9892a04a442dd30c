#pragma once

#include <cstddef>

// Minimum spanning trees over points and the "MST-FILE" text files that hold them.
//
// A tree of n points is n - 1 edges, each a pair of point indices (the point that joined the
// tree, the tree point it joined to), in the order in which points joined a tree grown from
// point 0: always the nearest point outside the tree, the lowest index on ties, except that
// the first edge goes to the nearest point apart from point 0. It is the minimum spanning tree,
// the only one when no two distances between distinct positions are equal. Edge arrays come
// from the module's allocation pair and are released with the same pair.

using MSTAllocFn = void* (*)(std::size_t);
using MSTFreeFn = void (*)(void*);

// The pair every later allocation of the module uses; null restores the standard pair.
void setMSTAllocator(MSTAllocFn allocFn, MSTFreeFn freeFn);

// Squared Euclidean distances; the first is for dim 3 and reads three coordinates.
double distSquared3(const double* a, const double* b, int dim);
double distSquaredN(const double* a, const double* b, int dim);

// The tree of n points of dim doubles each (n - 1 pairs), or null when memory runs out or
// there are fewer than two points. A point with a coordinate that is not finite has no
// distance to anything: it is joined to point 0 after all the others.
int* computeMST(const double* points, int n, int dim);

// Reads a tree; its number of points goes to *numPoints. Null, with a message on standard
// error, for a file that cannot be read or holds no whole tree of valid indices.
int* load_MST(const char* file, int* numPoints);

// Writes the n - 1 edges of a tree of n points: 1, or -1 with a message on standard error.
int save_MST(const char* file, const int* edges, int n);
