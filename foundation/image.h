#pragma once

#include <GL/gl.h>

#include <cstddef>

// Image buffers and frame-buffer utilities.
//
// Images are 8-bit channels in packed rows (no gap between rows), 1 to 4 channels; depth maps
// are one float per pixel. Frame-buffer reads come back with the top row of the window first.
//
// Every buffer returned here comes from the allocate function of the image utilities' pair;
// the caller releases it with the release function of the same pair.

using ImageAllocFn = void* (*)(std::size_t bytes);
using ImageFreeFn = void (*)(void* block);

// Installs the pair (both default to malloc and free). A null function restores both defaults:
// a block must always go back to the release function that matches its allocator.
void setImageUtilAllocator(ImageAllocFn allocFn, ImageFreeFn freeFn);

// ---- Frame buffer (read from the window's origin, pack alignment 1) ----

// The w x h rectangle at (x, y) of the colour buffer as RGB, top row first. Any negative
// argument reads the whole viewport from (0, 0). NULL when out of memory.
unsigned char* readImg(GLenum buffer, int x, int y, int w, int h);
// For every pixel of the viewport the eye-space distance of the surface, top row first.
float* readDepth();
// The raw depth values of the viewport read with the depth range [zNear, zFar], top row first.
float* readRawDepth(float zNear, float zFar);
// Draws a top-row-first depth map of the viewport's size into the depth buffer; 1, or -1.
int writeRawDepth(const float* depth, int w, int h, float zNear, float zFar);
// Row flips in place; a failed allocation of the spare row ends the process.
void upsidedownImage(unsigned char* rgb, int w, int h);
void upsidedownDepth(float* depth, int w, int h);

// ---- Images (no dimension checks: the caller passes buffers of the stated sizes) ----

// A zero-filled w x h x comp tile holding the part of the rectangle at (x0, y0) that lies in
// src, at its place in the tile. NULL when out of memory.
unsigned char* cropImg(const unsigned char* src, int srcW, int srcH, int comp, int x0, int y0,
                       int w, int h);
// Copies src into dst with its first pixel at (x0, y0), clipped to dst.
void pasteImg(unsigned char* dst, int dstW, int dstH, int comp, const unsigned char* src, int srcW,
              int srcH, int x0, int y0);
// |img1 - img2| per byte, or NULL.
unsigned char* diffImgs(const unsigned char* img1, const unsigned char* img2, int w, int h,
                        int comp);
// Per-channel RMS error and signal-to-noise ratio (img1 is the signal) over the pixels whose
// channel exceeds threshold x 255 in either image. Result comp, or 0 after a NULL or size
// error, when the output array is left alone.
int rmsImgs(const unsigned char* img1, const unsigned char* img2, int w, int h, int comp,
            double rms[], double threshold);
int snrImgs(const unsigned char* img1, const unsigned char* img2, int w, int h, int comp,
            double snr[], double threshold);

// ---- Arrays of n elements ----

void minMaxF(const float* a, int n, float* min, float* max);
void minMaxD(const double* a, int n, double* min, double* max);
// The largest element strictly below the maximum; -FLT_MAX / -DBL_MAX when there is none.
float secondMaxF(const float* a, int n);
double secondMaxD(const double* a, int n);
// Grey bytes: 0..254 from the minimum up to the largest element below cutoff, 255 above it.
unsigned char* floatToImage(const float* a, int n, float cutoff);
unsigned char* doubleToImage(const double* a, int n, double cutoff);
double* floatToDouble(const float* a, int n);
// Clamped to [lo, hi] in place; nothing happens when lo > hi.
void clampRangeF(float* a, int n, float lo, float hi);
void clampRangeD(double* a, int n, double lo, double hi);
// x := (x - min) / (max - min) in place; all elements 0 when they are all equal.
void normalizeRangeF(float* a, int n);
void normalizeRangeD(double* a, int n);
// Mean over n RGB pixels of the blue byte / 255.
double meanBlue(const unsigned char* rgb, int n);
int countValue(const unsigned char* bytes, int n, unsigned char v);
// a ascending: 0 when v <= a[0], -1 when v > a[n - 1] (or n < 1), otherwise the index that a
// halving search stops at (the first element >= v when the elements are distinct).
int searchSorted(const int* a, int n, int v);
// 1 and out = where the ray origin + t dir leaves the sphere of radius r about the origin,
// or 0 when the ray misses it.
int sphereExitPoint(const double origin[3], const double dir[3], double r, double out[3]);
