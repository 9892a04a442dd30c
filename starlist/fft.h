#pragma once

#include <cstddef>

// Two-dimensional complex FFT over single-precision data, in place: nRows x nCols complex
// numbers, row-major, each two floats (real, imaginary). Both dimensions are powers of two
// up to 32768. The forward transform is unscaled and puts the zero frequency in the middle
// of each dimension (index n / 2); the inverse undoes that shift and scales by 1 / n, so
// forward then inverse returns the input. Not reentrant: one transform at a time.

// 0 on success; -1 (data untouched) when a dimension is not a power of two in 1..32768 or
// the work buffer cannot be allocated.
int complex_fft(float* data, int nRows, int nCols, int inverse);
int fft2dForward(float* data, int nRows, int nCols);
int fft2dInverse(float* data, int nRows, int nCols);

// The module's allocation pair for its work buffer (default malloc and free); a null
// function restores both defaults.
void setFftAllocator(void* (*allocFn)(std::size_t bytes), void (*freeFn)(void* block));

// --- Internals, exposed for their tests ---
// One dimension, n complex doubles in place (n a power of two up to 32768), with the same
// conventions as complex_fft.
void fft1d(int inverse, int n, double* data);
// 1 when exactly one bit of a positive n is set.
int isPowerOfTwo(int n);
// Index of the highest set bit; -1 for 0.
int intLog2(int n);
