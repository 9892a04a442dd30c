#include "starlist/fft.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/allocpair.h"

namespace {

constexpr int kMaxLog2 = 15;  // the bit reversal covers 15 levels
constexpr double kSqrtHalf = 0.707106781186548;

// Module state: the allocation pair, the data of the running transform and its work buffer.
AllocPair gFftPair;
float* gFftData = nullptr;
double* gFftWork = nullptr;

struct Cx {
    double re, im;
};

inline Cx load(const double* a, int k)
{
    return Cx{a[2 * k], a[2 * k + 1]};
}

inline void store(double* a, int k, Cx v)
{
    a[2 * k] = v.re;
    a[2 * k + 1] = v.im;
}

inline Cx add(Cx a, Cx b)
{
    return Cx{a.re + b.re, a.im + b.im};
}

inline Cx sub(Cx a, Cx b)
{
    return Cx{a.re - b.re, a.im - b.im};
}

inline Cx mul(Cx a, Cx b)
{
    return Cx{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// i times a.
inline Cx timesI(Cx a)
{
    return Cx{-a.im, a.re};
}

// Four-point transform with the positive exponent, outputs in bit-reversed order
// (frequencies 0, 2, 1, 3).
inline void butterfly4(Cx a0, Cx a1, Cx a2, Cx a3, Cx out[4])
{
    const Cx s02 = add(a0, a2), d02 = sub(a0, a2);
    const Cx s13 = add(a1, a3), d13 = timesI(sub(a1, a3));
    out[0] = add(s02, s13);
    out[1] = sub(s02, s13);
    out[2] = add(d02, d13);
    out[3] = sub(d02, d13);
}

// One decimation-in-frequency pass of span L: every group of eight elements L apart becomes
// its eight-point transform (positive exponent) in bit-reversed slot order, the slots then
// turned by the twiddles of their frequency.
void fftRadix8Pass(double* a, int n, int span)
{
    static const int kSlotFreq[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int block = 8 * span;
    for (int j = 0; j < span; ++j) {
        Cx tw[8];
        tw[0] = Cx{1.0, 0.0};
        if (j != 0) {
            const double phi = 2.0 * M_PI * j / block;
            tw[1] = Cx{std::cos(phi), std::sin(phi)};
            for (int q = 2; q < 8; ++q)
                tw[q] = mul(tw[q - 1], tw[1]);
        }
        for (int k = j; k < n; k += block) {
            Cx x[8];
            for (int q = 0; q < 8; ++q)
                x[q] = load(a, k + q * span);
            // Halves first, then the odd half turned by the eighth roots of unity.
            Cx t[4], u[4];
            for (int q = 0; q < 4; ++q) {
                t[q] = add(x[q], x[q + 4]);
                u[q] = sub(x[q], x[q + 4]);
            }
            const Cx u1 = u[1], u3 = u[3];
            u[1] = Cx{(u1.re - u1.im) * kSqrtHalf, (u1.re + u1.im) * kSqrtHalf};     // times e^(i pi/4)
            u[2] = timesI(u[2]);                                                      // times i
            u[3] = Cx{(-u3.re - u3.im) * kSqrtHalf, (u3.re - u3.im) * kSqrtHalf};    // times e^(3i pi/4)
            Cx out[8];
            butterfly4(t[0], t[1], t[2], t[3], out);      // frequencies 0, 4, 2, 6
            butterfly4(u[0], u[1], u[2], u[3], out + 4);  // frequencies 1, 5, 3, 7
            for (int s = 0; s < 8; ++s)
                store(a, k + s * span, j == 0 ? out[s] : mul(out[s], tw[kSlotFreq[s]]));
        }
    }
}

void fftRadix4Pass(double* a, int n)
{
    for (int k = 0; k < n; k += 4) {
        Cx out[4];
        butterfly4(load(a, k), load(a, k + 1), load(a, k + 2), load(a, k + 3), out);
        for (int s = 0; s < 4; ++s)
            store(a, k + s, out[s]);
    }
}

void fftRadix2Pass(double* a, int n)
{
    for (int k = 0; k < n; k += 2) {
        const Cx x0 = load(a, k), x1 = load(a, k + 1);
        store(a, k, add(x0, x1));
        store(a, k + 1, sub(x0, x1));
    }
}

// The passes leave the transform in bit-reversed order over m bits.
void bitReverse(double* a, int m)
{
    const int n = 1 << m;
    for (int i = 0; i < n; ++i) {
        int r = 0;
        for (int b = 0; b < m; ++b)
            r |= ((i >> b) & 1) << (m - 1 - b);
        if (i < r) {
            const Cx t = load(a, i);
            store(a, i, load(a, r));
            store(a, r, t);
        }
    }
}

void swapHalves(double* a, int n)
{
    const int half = n / 2;
    for (int k = 0; k < half; ++k) {
        const Cx t = load(a, k);
        store(a, k, load(a, k + half));
        store(a, k + half, t);
    }
}

// Sum over j of a[j] e^(+2 pi i jk / n), unscaled, in place.
void coreTransform(double* a, int n, int m)
{
    for (int p = 1; p <= m / 3; ++p)
        fftRadix8Pass(a, n, 1 << (m - 3 * p));
    if (m % 3 == 1)
        fftRadix2Pass(a, n);
    else if (m % 3 == 2)
        fftRadix4Pass(a, n);
    bitReverse(a, m);
}

int allocFftBuffers(int n)
{
    gFftWork = static_cast<double*>(gFftPair.alloc(sizeof(double) * 2 * std::size_t(n)));
    if (!gFftWork) {
        std::fprintf(stderr, "Insufficient storage for fft buffers");
        return -1;
    }
    return 0;
}

void freeFftBuffers()
{
    if (gFftWork)
        gFftPair.release(gFftWork);
    gFftWork = nullptr;
}

bool validDimension(int n)
{
    return n >= 1 && n <= (1 << kMaxLog2) && isPowerOfTwo(n);
}

}  // namespace

int isPowerOfTwo(int n)
{
    if (n <= 0)
        return 0;
    int bits = 0;
    for (unsigned v = unsigned(n); v != 0; v >>= 1)
        bits += int(v & 1u);
    return bits == 1 ? 1 : 0;
}

int intLog2(int n)
{
    int shifts = 0;
    for (unsigned v = unsigned(n); v != 0; v >>= 1)
        ++shifts;
    return shifts - 1;
}

void fft1d(int inverse, int n, double* a)
{
    const int m = intLog2(n);
    if (!inverse) {
        // Conjugating before and after turns the positive-exponent core into the forward
        // (negative-exponent) transform.
        for (int k = 0; k < n; ++k)
            a[2 * k + 1] = -a[2 * k + 1];
    } else {
        swapHalves(a, n);
    }
    coreTransform(a, n, m);
    if (!inverse) {
        swapHalves(a, n);
        for (int k = 0; k < n; ++k)
            a[2 * k + 1] = -a[2 * k + 1];
    } else {
        const double scale = 1.0 / n;
        for (int k = 0; k < 2 * n; ++k)
            a[k] *= scale;
    }
}

int complex_fft(float* data, int nRows, int nCols, int inverse)
{
    // Sizes outside 1..32768 get the same refusal as other sizes that are no power of two.
    if (!validDimension(nRows) || !validDimension(nCols)) {
        std::fprintf(stderr, "complex_fft: input array must have dimensions a power of 2");
        return -1;
    }
    gFftData = data;
    if (allocFftBuffers(nRows > nCols ? nRows : nCols) < 0) {
        gFftData = nullptr;
        return -1;
    }
    double* w = gFftWork;
    if (nCols > 1) {
        for (int r = 0; r < nRows; ++r) {
            float* row = gFftData + 2 * std::size_t(r) * nCols;
            for (int k = 0; k < 2 * nCols; ++k)
                w[k] = row[k];
            fft1d(inverse, nCols, w);
            for (int k = 0; k < 2 * nCols; ++k)
                row[k] = float(w[k]);
        }
    }
    if (nRows >= 2) {
        for (int c = 0; c < nCols; ++c) {
            for (int r = 0; r < nRows; ++r) {
                const float* e = gFftData + 2 * (std::size_t(r) * nCols + c);
                w[2 * r] = e[0];
                w[2 * r + 1] = e[1];
            }
            fft1d(inverse, nRows, w);
            for (int r = 0; r < nRows; ++r) {
                float* e = gFftData + 2 * (std::size_t(r) * nCols + c);
                e[0] = float(w[2 * r]);
                e[1] = float(w[2 * r + 1]);
            }
        }
    }
    freeFftBuffers();
    gFftData = nullptr;
    return 0;
}

int fft2dForward(float* data, int nRows, int nCols)
{
    return complex_fft(data, nRows, nCols, 0);
}

int fft2dInverse(float* data, int nRows, int nCols)
{
    return complex_fft(data, nRows, nCols, 1);
}

void setFftAllocator(void* (*allocFn)(std::size_t bytes), void (*freeFn)(void* block))
{
    setAllocPair(gFftPair, allocFn, freeFn);
}
