/*
 * Works on images held as rows of interleaved 8-bit samples, and on plain float and double arrays
 * that often become such images. Buffers come from one process-wide allocation pair, so a returned
 * buffer goes back through imageUtilRelease. The matching float and double functions are thin
 * wrappers over shared templates. Failure is handled in two ways: the in-place row flips end the
 * process when memory runs out, while functions that return a new buffer give null.
 */
#include "foundation/image.h"

#include "foundation/allocpair.h"
#include "foundation/fatal.h"
#include "foundation/imagealloc.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Set it before the first allocation: a block is released through whatever pair is current, so a
// change while blocks are outstanding could hand them to the wrong free function.
AllocPair g_pair;  // the image utilities' allocation pair

// Rows of comp-byte pixels, as byte offsets.
std::size_t at(int x, int y, int w, int comp)
{
    // Widened before multiplying, because a 50000 by 50000 image already has more pixels than an
    // int can count.
    return (static_cast<std::size_t>(y) * w + x) * comp;
}

// The NULL and size checks shared by the comparisons (their messages name rmsImgs for all).
bool comparable(const void* img1, const void* img2, const void* out, int w, int h, int comp,
                int maxComp)
{
    if (!img1 || !img2 || !out) {
        std::fputs("Err (rmsImgs): <NULL> input encountered.\n", stderr);
        return false;
    }
    // diffImgs passes INT_MAX as maxComp to lift the upper limit; the other two allow at most 4
    // channels, which also bounds the results written to the caller's array.
    if (comp < 1 || comp > maxComp || w < 1 || h <= 0) {
        std::fputs("Err (rmsImgs): with imgW, imgH, or imgComp.\n", stderr);
        return false;
    }
    return true;
}

// Swaps rows i and h - 1 - i through one spare row of the pair; without it the process ends.
void flipRows(unsigned char* data, std::size_t rowBytes, int h, const char* oomMessage)
{
    unsigned char* spare = static_cast<unsigned char*>(g_pair.alloc(rowBytes > 0 ? rowBytes : 1));
    if (!spare) {
        std::fputs(oomMessage, stderr);
        fatalExit(1);
    }
    // With an odd h the middle row stays where it is.
    for (int i = 0; i < h / 2; ++i) {
        unsigned char* top = data + static_cast<std::size_t>(i) * rowBytes;
        unsigned char* bottom = data + static_cast<std::size_t>(h - 1 - i) * rowBytes;
        std::memcpy(spare, top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, spare, rowBytes);
    }
    g_pair.release(spare);
}

template <typename T>
void minMaxOf(const T* a, int n, T* min, T* max)
{
    // An empty array leaves the outputs untouched, so callers must set them beforehand if they
    // read them.
    if (n < 1)
        return;
    T lo = a[0], hi = a[0];
    for (int i = 1; i < n; ++i) {
        if (a[i] < lo)
            lo = a[i];
        if (a[i] > hi)
            hi = a[i];
    }
    *min = lo;
    *max = hi;
}

// Finds the largest value strictly below the maximum, so repeats of the maximum do not count: {5,
// 5, 3} gives 3. When there is no such value, as in {5, 5} or an empty array, the result is none.
template <typename T>
T secondMaxOf(const T* a, int n, T none)
{
    T max = none, second = none;
    for (int i = 0; i < n; ++i) {
        if (a[i] > max) {
            second = max;
            max = a[i];
        } else if (a[i] > second && a[i] < max) {
            second = a[i];
        }
    }
    return second;
}

// Scales values below cutoff to 0..254 and keeps 255 for those at or above it. hi is the largest
// value below cutoff. With {0, 5, 10, 100} and cutoff 50, hi is 10 and the bytes are 0, 127, 254
// and 255. If no value lies below cutoff, each byte is 255. The result holds one byte per element.
template <typename T>
unsigned char* toImage(const T* a, int n, T cutoff, const char* oomMessage)
{
    std::size_t bytes = 0;
    unsigned char* out = nullptr;
    if (imageBytes(n, 1, 1, &bytes))
        out = static_cast<unsigned char*>(g_pair.alloc(bytes > 0 ? bytes : 1));
    if (!out) {
        std::fputs(oomMessage, stdout);
        return nullptr;
    }
    T min = 0;
    bool haveHi = false;
    T hi = 0;
    for (int i = 0; i < n; ++i) {
        if (i == 0 || a[i] < min)
            min = a[i];
        if (a[i] < cutoff && (!haveHi || a[i] > hi)) {
            hi = a[i];
            haveHi = true;
        }
    }
    // Taken in double so that the float version scales with the same precision.
    const double range = haveHi ? static_cast<double>(hi) - min : 0.0;
    for (int i = 0; i < n; ++i) {
        if (!haveHi || a[i] > hi)
            out[i] = 255;
        else if (range <= 0.0)  // every element up to hi equals the minimum
            out[i] = 0;
        else
            out[i] = static_cast<unsigned char>(
                static_cast<int>((a[i] - static_cast<double>(min)) / range * 254.0 + 0.5));
    }
    return out;
}

template <typename T>
void clampOf(T* a, int n, T lo, T hi)
{
    // Inverted bounds leave the array as it is.
    if (lo > hi)
        return;
    for (int i = 0; i < n; ++i) {
        if (a[i] < lo)
            a[i] = lo;
        else if (a[i] > hi)
            a[i] = hi;
    }
}

// Maps the minimum to 0 and the maximum to 1, in place: {2, 4, 6} becomes {0, 0.5, 1}. A constant
// array has no range to divide by and becomes zeros.
template <typename T>
void normalizeOf(T* a, int n)
{
    T min = 0, max = 0;
    minMaxOf(a, n, &min, &max);
    const T range = max - min;
    for (int i = 0; i < n; ++i)
        a[i] = range > 0 ? (a[i] - min) / range : T(0);
}
}  // namespace

void setImageUtilAllocator(ImageAllocFn allocFn, ImageFreeFn freeFn)
{
    setAllocPair(g_pair, allocFn, freeFn);
}

void* imageUtilAlloc(std::size_t bytes)
{
    return g_pair.alloc(bytes);
}

void imageUtilRelease(void* block)
{
    g_pair.release(block);
}

// Computes w * h * comp, refusing negative factors and products that do not fit size_t. Each limit
// is divided by the next factor before multiplying, so the test itself cannot wrap. A zero factor
// is accepted and gives 0 bytes; on failure *bytes is left unset.
bool imageBytes(long long w, long long h, long long comp, std::size_t* bytes)
{
    if (w < 0 || h < 0 || comp < 0)
        return false;
    const unsigned long long limit = SIZE_MAX;
    unsigned long long n = static_cast<unsigned long long>(w);
    if (h != 0 && n > limit / h)
        return false;
    n *= h;
    if (comp != 0 && n > limit / comp)
        return false;
    *bytes = static_cast<std::size_t>(n * comp);
    return true;
}

void upsidedownImage(unsigned char* rgb, int w, int h)
{
    flipRows(rgb, static_cast<std::size_t>(w) * 3, h,
             "upsidedownImage : Not enough memory to allocate for buf!\n\n");
}

void upsidedownDepth(float* depth, int w, int h)
{
    flipRows(reinterpret_cast<unsigned char*>(depth), static_cast<std::size_t>(w) * sizeof(float),
             h, "upsidedownDepth : Not enough memory to allocate for buf!\n\n");
}

// Copies the w by h window whose top left corner is (x0, y0) in src. The window may hang over the
// edges: those parts stay zero, and a window wholly outside gives a zeroed image. The caller
// releases the result.
unsigned char* cropImg(const unsigned char* src, int srcW, int srcH, int comp, int x0, int y0,
                       int w, int h)
{
    std::size_t bytes = 0;
    if (!imageBytes(w, h, comp, &bytes))
        return nullptr;
    unsigned char* out = static_cast<unsigned char*>(g_pair.alloc(bytes));
    if (!out)
        return nullptr;
    std::memset(out, 0, bytes);
    // The overlap in source coordinates, both ends included. With x0 = -2, w = 5 and srcW = 10 it
    // is columns 0 to 2, which land at columns 2 to 4 of the output.
    const int c0 = x0 > 0 ? x0 : 0;
    const int c1 = x0 + w - 1 < srcW - 1 ? x0 + w - 1 : srcW - 1;
    const int r0 = y0 > 0 ? y0 : 0;
    const int r1 = y0 + h - 1 < srcH - 1 ? y0 + h - 1 : srcH - 1;
    // Only the columns need a test, since run would wrap if they were empty; empty rows just skip
    // the loop.
    if (c1 < c0)
        return out;
    const std::size_t run = static_cast<std::size_t>(c1 - c0 + 1) * comp;
    for (int r = r0; r <= r1; ++r)
        std::memcpy(out + at(c0 - x0, r - y0, w, comp), src + at(c0, r, srcW, comp), run);
    return out;
}

// The counterpart of cropImg: writes src into dst with its corner at (x0, y0), dropping what falls
// outside. Here the overlap is in dst coordinates. The rows go through memcpy, so the two images
// must not overlap in memory.
void pasteImg(unsigned char* dst, int dstW, int dstH, int comp, const unsigned char* src, int srcW,
              int srcH, int x0, int y0)
{
    const int c0 = x0 > 0 ? x0 : 0;
    const int c1 = dstW - 1 < x0 + srcW - 1 ? dstW - 1 : x0 + srcW - 1;
    const int r0 = y0 > 0 ? y0 : 0;
    const int r1 = dstH - 1 < y0 + srcH - 1 ? dstH - 1 : y0 + srcH - 1;
    if (c1 < c0)
        return;
    const std::size_t run = static_cast<std::size_t>(c1 - c0 + 1) * comp;
    for (int r = r0; r <= r1; ++r)
        std::memcpy(dst + at(c0, r, dstW, comp), src + at(c0 - x0, r - y0, srcW, comp), run);
}

unsigned char* diffImgs(const unsigned char* img1, const unsigned char* img2, int w, int h,
                        int comp)
{
    // There is no output array from the caller, so img1 stands in for that check.
    if (!comparable(img1, img2, img1, w, h, comp, INT_MAX))
        return nullptr;
    std::size_t bytes = 0;
    unsigned char* out = nullptr;
    if (imageBytes(w, h, comp, &bytes))
        out = static_cast<unsigned char*>(g_pair.alloc(bytes));
    if (!out) {
        std::fputs("Err (rmsImgs): cannot allocate memory to imgDiff.\n", stderr);
        return nullptr;
    }
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(std::abs(img1[i] - img2[i]));
    return out;
}

int rmsImgs(const unsigned char* img1, const unsigned char* img2, int w, int h, int comp,
            double rms[], double threshold)
{
    if (!comparable(img1, img2, rms, w, h, comp, 4))
        return 0;
    // threshold is a fraction of full scale: 0.1 gives 25. A sample counts when either image
    // exceeds that, judged for each channel on its own.
    const int t = static_cast<int>(threshold * 255);
    const std::size_t pixels = static_cast<std::size_t>(w) * h;
    for (int c = 0; c < comp; ++c) {
        double sum = 0;
        for (std::size_t p = 0; p < pixels; ++p) {
            const int a = img1[p * comp + c], b = img2[p * comp + c];
            if (a > t || b > t)
                sum += static_cast<double>(a - b) * (a - b);
        }
        // Divides by the full pixel count, including samples the threshold left out, so dark areas
        // lower the result.
        rms[c] = std::sqrt(sum / static_cast<double>(pixels));
    }
    return comp;
}

int snrImgs(const unsigned char* img1, const unsigned char* img2, int w, int h, int comp,
            double snr[], double threshold)
{
    if (!comparable(img1, img2, snr, w, h, comp, 4))
        return 0;
    const int t = static_cast<int>(threshold * 255);
    const std::size_t pixels = static_cast<std::size_t>(w) * h;
    for (int c = 0; c < comp; ++c) {
        double signal = 0, noise = 0;
        for (std::size_t p = 0; p < pixels; ++p) {
            const int a = img1[p * comp + c], b = img2[p * comp + c];
            if (a > t || b > t) {
                signal += static_cast<double>(a) * a;
                noise += static_cast<double>(a - b) * (a - b);
            }
        }
        // A plain ratio of summed squares with img1 as the signal, not decibels. Identical images
        // leave noise at 0, so the quotient is then not finite.
        snr[c] = signal / noise;
    }
    return comp;
}

void minMaxF(const float* a, int n, float* min, float* max)
{
    minMaxOf(a, n, min, max);
}

void minMaxD(const double* a, int n, double* min, double* max)
{
    minMaxOf(a, n, min, max);
}

float secondMaxF(const float* a, int n)
{
    return secondMaxOf(a, n, -FLT_MAX);
}

double secondMaxD(const double* a, int n)
{
    return secondMaxOf(a, n, -DBL_MAX);
}

unsigned char* floatToImage(const float* a, int n, float cutoff)
{
    return toImage(a, n, cutoff, "floatToImage : Not enough memory to allocate for dataOut!\n\n");
}

unsigned char* doubleToImage(const double* a, int n, double cutoff)
{
    return toImage(a, n, cutoff, "doubleToImage : Not enough memory to allocate for dataOut!\n\n");
}

double* floatToDouble(const float* a, int n)
{
    std::size_t bytes = 0;
    double* out = nullptr;
    // Multiplying through imageBytes catches an overflow and a negative n, which both end in the
    // null return below.
    if (imageBytes(n, 1, sizeof(double), &bytes))
        out = static_cast<double*>(g_pair.alloc(bytes > 0 ? bytes : 1));
    if (!out) {
        std::fputs("floatToDouble : Not enough memory to allocate for dataOut!\n\n", stdout);
        return nullptr;
    }
    for (int i = 0; i < n; ++i)
        out[i] = a[i];
    return out;
}

void clampRangeF(float* a, int n, float lo, float hi)
{
    clampOf(a, n, lo, hi);
}

void clampRangeD(double* a, int n, double lo, double hi)
{
    clampOf(a, n, lo, hi);
}

void normalizeRangeF(float* a, int n)
{
    normalizeOf(a, n);
}

void normalizeRangeD(double* a, int n)
{
    normalizeOf(a, n);
}

// Averages the third byte of each RGB triple, scaled to 0..1. n counts pixels, not bytes, and must
// be positive.
double meanBlue(const unsigned char* rgb, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += rgb[static_cast<std::size_t>(i) * 3 + 2] / 255.0;
    return sum / n;
}

int countValue(const unsigned char* bytes, int n, unsigned char v)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += bytes[i] == v;
    return count;
}

// Returns the index of the first element not below v, or -1 when the array is empty or v exceeds
// its last element. The array must be ascending; if v occurs more than once, any of its positions
// may be returned.
int searchSorted(const int* a, int n, int v)
{
    if (n < 1)
        return -1;
    if (v <= a[0])
        return 0;
    if (v > a[n - 1])
        return -1;
    // From here on a[lo] < v <= a[hi], and the loop narrows that gap with steps that halve down to
    // 1. For {1, 3, 5, 7} and v = 4, i starts at 2 and hi becomes 2; then i = 1 makes lo 1, and
    // the result is 2.
    int lo = 0, hi = n - 1, i = n / 2, step = (n / 2) / 2;
    for (;;) {
        if (hi - lo < 2)
            return hi;
        if (a[i] == v)
            return i;
        if (a[i] > v) {
            hi = i;
            i -= step;
        } else {
            lo = i;
            i += step;
        }
        if (step > 1)
            step /= 2;
    }
}

// Solves |origin + t * dir| = r for a sphere centred on the coordinate origin. dir need not be a
// unit vector but must not be zero. Returns 0, leaving out untouched, when the line misses the
// sphere.
int sphereExitPoint(const double origin[3], const double dir[3], double r, double out[3])
{
    const double a = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
    const double b = 2 * (origin[0] * dir[0] + origin[1] * dir[1] + origin[2] * dir[2]);
    const double c = origin[0] * origin[0] + origin[1] * origin[1] + origin[2] * origin[2] - r * r;
    const double disc = b * b - 4 * a * c;
    if (disc < 0)
        return 0;
    // The larger root is the far crossing. From the centre with dir (0, 0, 2) and r = 4, t is 2
    // and the point is (0, 0, 4). t is not checked for sign, so a sphere behind the origin point
    // still yields a hit.
    const double t = (-b + std::sqrt(disc)) / (2 * a);
    for (int k = 0; k < 3; ++k)
        out[k] = origin[k] + t * dir[k];
    return 1;
}
