/*
 * Checks the in-place transforms on interleaved real and imaginary values. The random-data tests
 * feed one array both to the code under test and to reference(), then compare the largest
 * difference with a tolerance scaled to the result. The other tests use inputs whose spectrum is
 * known by hand, sizes that must be refused, and allocator functions that count their calls. The
 * allocator pair is global to the library, so the test that installs it has to put the defaults
 * back before it ends.
 */
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

#include "foundation/helpers.h"
#include "starlist/fft.h"

// The transform against FFTW (an independent implementation) and against closed forms.
namespace {

using Cplx = std::complex<double>;

// Returns rows * cols complex values as real, imaginary pairs. Widening rows first makes the whole
// product std::size_t arithmetic instead of int.
std::vector<float> randomData(int rows, int cols, unsigned seed)
{
    seedRandom(seed);
    std::vector<float> d(2 * std::size_t(rows) * cols);
    for (float& v : d)
        v = float(randUnit() * 2.0 - 1.0);
    return d;
}

// FFTW's transform of the same data in double precision, with the zero frequency moved to
// the middle for the forward direction; the inverse takes that centred order and scales.
std::vector<Cplx> reference(const std::vector<float>& in, int rows, int cols, bool inverse)
{
    const std::size_t n = std::size_t(rows) * cols;
    fftw_complex* buf = fftw_alloc_complex(n);
    // Moves an index by half of each dimension, with wrap-around: in a 4 x 4 array (0, 0) goes to
    // 2 * 4 + 2 = 10. For even sizes the move undoes itself, and for size 1 it does nothing, so
    // the same lambda serves both directions.
    auto shifted = [&](int r, int c) { return std::size_t((r + rows / 2) % rows) * cols + (c + cols / 2) % cols; };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const std::size_t src = std::size_t(r) * cols + c;
            const std::size_t dst = inverse ? std::size_t(r) * cols + c : src;
            // The inverse reads from the centred position, so FFTW finds the zero frequency at
            // index 0, where it expects it.
            const std::size_t from = inverse ? shifted(r, c) : src;
            buf[dst][0] = in[2 * from];
            buf[dst][1] = in[2 * from + 1];
        }
    // FFTW_ESTIMATE leaves the arrays untouched while planning. A measuring flag would overwrite
    // buf, which is already filled here.
    fftw_plan plan = fftw_plan_dft_2d(rows, cols, buf, buf, inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<Cplx> out(n);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const std::size_t src = std::size_t(r) * cols + c;
            // FFTW leaves both directions unscaled, so the inverse is divided by n here. Its
            // output is already in natural order and needs no shift.
            if (inverse)
                out[src] = Cplx(buf[src][0], buf[src][1]) / double(n);
            else
                out[shifted(r, c)] = Cplx(buf[src][0], buf[src][1]);
        }
    fftw_free(buf);
    return out;
}

// Largest absolute distance between matching complex values; got must hold two floats for each
// element of want.
double maxError(const std::vector<float>& got, const std::vector<Cplx>& want)
{
    double e = 0;
    for (std::size_t k = 0; k < want.size(); ++k)
        e = std::max(e, std::abs(Cplx(got[2 * k], got[2 * k + 1]) - want[k]));
    return e;
}

double maxAbs(const std::vector<Cplx>& v)
{
    double m = 0;
    for (const Cplx& c : v)
        m = std::max(m, std::abs(c));
    return m;
}

// Every number of radix-8 passes with each of the three endings (none, radix 2, radix 4),
// both one-dimensional shapes and the largest size.
const struct Shape {
    // A length is a power of 8 times 1, 2 or 4, and that last factor is the ending: 64 = 8 * 8 has
    // none, 16 = 8 * 2 and 32 = 8 * 4.
    int rows, cols;
} kShapes[] = {{1, 1},   {1, 2},    {2, 1},   {2, 2},   {4, 4},     {8, 8},     {1, 64}, {64, 1},
               {16, 32}, {64, 64},  {128, 8}, {4, 256}, {512, 2},   {1024, 4},  {2, 2048},
               {8, 4096}, {16384, 1}, {1, 32768}};

TEST(Fft, AgreesWithFftwBothWays)
{
    for (const Shape& s : kShapes) {
        const std::vector<float> in = randomData(s.rows, s.cols, 11u + unsigned(s.rows) * 7u + unsigned(s.cols));
        // Single-precision storage after each dimension: the error scales with the result.
        const double n = double(s.rows) * s.cols;
        // The 2 inside the logarithm keeps the tolerance above zero for the 1 x 1 shape, which
        // gets 2e-7; 64 x 64 gets 13 times that, 2.6e-6.
        const double eps = 2e-7 * std::log2(2 * n);
        std::vector<float> fwd = in;
        ASSERT_EQ(fft2dForward(fwd.data(), s.rows, s.cols), 0);
        const std::vector<Cplx> wantF = reference(in, s.rows, s.cols, false);
        EXPECT_LT(maxError(fwd, wantF), eps * maxAbs(wantF)) << s.rows << " x " << s.cols;

        // The inverse gets the random data itself, read as a centred spectrum, so an error that
        // forward and inverse share cannot cancel out as it could in the round trip below.
        std::vector<float> inv = in;
        ASSERT_EQ(fft2dInverse(inv.data(), s.rows, s.cols), 0);
        const std::vector<Cplx> wantI = reference(in, s.rows, s.cols, true);
        EXPECT_LT(maxError(inv, wantI), eps * maxAbs(wantI)) << s.rows << " x " << s.cols;

        // Parseval: the forward transform multiplies the energy by the element count.
        double inEnergy = 0, outEnergy = 0;
        for (std::size_t k = 0; k < in.size(); ++k) {
            inEnergy += double(in[k]) * in[k];
            outEnergy += double(fwd[k]) * fwd[k];
        }
        EXPECT_NEAR(outEnergy, n * inEnergy, 1e-6 * n * inEnergy) << s.rows << " x " << s.cols;

        // Forward then inverse returns the input.
        ASSERT_EQ(fft2dInverse(fwd.data(), s.rows, s.cols), 0);
        double e = 0;
        for (std::size_t k = 0; k < in.size(); ++k)
            e = std::max(e, double(std::fabs(fwd[k] - in[k])));
        // No factor maxAbs here: the round trip comes back to the scale of the input, which is of
        // order one.
        EXPECT_LT(e, eps) << s.rows << " x " << s.cols;
    }
}

TEST(Fft, OneDimensionAgreesWithFftw)
{
    for (int n = 1; n <= 32768; n *= 2) {
        const std::vector<float> f = randomData(1, n, 5u + unsigned(n));
        // Widened from the same floats that reference() reads, so both transforms start from
        // identical values.
        std::vector<double> a(f.begin(), f.end());
        // With one row, reference() shifts only the columns, so the comparison also requires fft1d
        // to put the zero frequency at n / 2.
        fft1d(0, n, a.data());
        const std::vector<Cplx> want = reference(f, 1, n, false);
        double e = 0;
        for (int k = 0; k < n; ++k)
            e = std::max(e, std::abs(Cplx(a[2 * k], a[2 * k + 1]) - want[k]));
        EXPECT_LT(e, 1e-12 * n) << n;  // double precision throughout
    }
}

TEST(Fft, ClosedForms)
{
    // A delta in the middle: 255 (-1)^(r + c) everywhere.
    std::vector<float> d(2 * 64 * 64, 0.0f);
    d[2 * (32 * 64 + 32)] = 255.0f;
    ASSERT_EQ(fft2dForward(d.data(), 64, 64), 0);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            const std::size_t k = 2 * (std::size_t(r) * 64 + c);
            // Centring moves each index by 32, an even number, so the parity of r + c and with it
            // the sign stay the same.
            ASSERT_NEAR(d[k], (r + c) % 2 ? -255.0 : 255.0, 1e-4) << r << "," << c;
            ASSERT_NEAR(d[k + 1], 0.0, 1e-4) << r << "," << c;
        }

    // All ones: the zero frequency, 64, in the middle and nothing elsewhere.
    std::vector<float> ones(2 * 8 * 8, 0.0f);
    for (std::size_t k = 0; k < ones.size(); k += 2)
        ones[k] = 1.0f;
    ASSERT_EQ(fft2dForward(ones.data(), 8, 8), 0);
    for (int k = 0; k < 64; ++k) {
        EXPECT_NEAR(ones[2 * k], k == 4 * 8 + 4 ? 64.0 : 0.0, 1e-5) << k;
        EXPECT_NEAR(ones[2 * k + 1], 0.0, 1e-5) << k;
    }

    // A plane wave e^(2 pi i (a r / R + b c / C)): R C at (R/2 + a, C/2 + b) alone; a cosine
    // splits into two halves at plus and minus its frequency.
    constexpr int R = 32, C = 16, a = 3, b = -5;
    std::vector<float> wave(2 * R * C), cosine(2 * R * C);
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            // The factors are made double before dividing; integer division would turn the phase
            // into whole turns.
            const double ph = 2 * M_PI * (double(a) * r / R + double(b) * c / C);
            const std::size_t k = 2 * (std::size_t(r) * C + c);
            wave[k] = float(std::cos(ph));
            wave[k + 1] = float(std::sin(ph));
            cosine[k] = float(std::cos(ph));
            cosine[k + 1] = 0.0f;
        }
    ASSERT_EQ(fft2dForward(wave.data(), R, C), 0);
    ASSERT_EQ(fft2dForward(cosine.data(), R, C), 0);
    // With these numbers the positive peak is at (19, 3) and its mirror at (13, 13). Adding C
    // before the remainder keeps the column from going negative for a negative b.
    const int pr = R / 2 + a, pc = (C / 2 + b + C) % C, mr = R / 2 - a, mc = (C / 2 - b) % C;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            const std::size_t k = 2 * (std::size_t(r) * C + c);
            const bool plus = r == pr && c == pc, minus = r == mr && c == mc;
            EXPECT_NEAR(wave[k], plus ? R * C : 0.0, 2e-4) << r << "," << c;
            EXPECT_NEAR(wave[k + 1], 0.0, 2e-4) << r << "," << c;
            // Each half of the cosine carries 32 * 16 / 2 = 256, against 512 for the single peak
            // of the wave.
            EXPECT_NEAR(cosine[k], plus || minus ? R * C / 2.0 : 0.0, 2e-4) << r << "," << c;
            EXPECT_NEAR(cosine[k + 1], 0.0, 2e-4) << r << "," << c;
        }
}

TEST(Fft, RefusesSizesOutsideItsRangeAndLeavesTheDataAlone)
{
    const struct {
        int rows, cols;
    } bad[] = {{64, 48}, {48, 64}, {3, 4}, {0, 8}, {8, 0}, {-4, 4}, {65536, 1}, {1, 65536}};
    // Only 128 floats, far fewer than a shape such as 64 x 48 would need, so the size check has to
    // come before any access to the data.
    std::vector<float> data = randomData(8, 8, 3);
    const std::vector<float> before = data;
    for (const auto& s : bad) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(complex_fft(data.data(), s.rows, s.cols, 0), -1) << s.rows << " x " << s.cols;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "complex_fft: input array must have dimensions a power of 2");
        EXPECT_EQ(data, before);
    }
}

// A pair that counts and can be made to fail.
int gAllocs = 0, gFrees = 0;
std::size_t gLastBytes = 0;
bool gFail = false;
// Counts the request even when it is made to fail, so gAllocs can run ahead of gFrees.
void* countingAlloc(std::size_t bytes)
{
    ++gAllocs;
    gLastBytes = bytes;
    return gFail ? nullptr : std::malloc(bytes);
}
void countingFree(void* p)
{
    ++gFrees;
    std::free(p);
}

TEST(Fft, WorkBufferComesFromTheInstalledPair)
{
    setFftAllocator(countingAlloc, countingFree);
    std::vector<float> data = randomData(16, 64, 9);
    const std::vector<float> before = data;
    ASSERT_EQ(fft2dForward(data.data(), 16, 64), 0);
    EXPECT_EQ(gAllocs, 1);
    EXPECT_EQ(gFrees, 1);
    // The buffer follows the longer dimension, 64 rather than 16.
    EXPECT_EQ(gLastBytes, 64 * 2 * sizeof(double));  // one row or column of complex doubles

    gFail = true;
    data = before;
    testing::internal::CaptureStderr();
    EXPECT_EQ(fft2dInverse(data.data(), 16, 64), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Insufficient storage for fft buffers");
    // Unchanged data means the buffer is requested before anything is written. The free count
    // below stays at 1 because a failed request leaves nothing to release.
    EXPECT_EQ(data, before);
    EXPECT_EQ(gFrees, 1);
    gFail = false;

    setFftAllocator(nullptr, nullptr);
    ASSERT_EQ(fft2dForward(data.data(), 16, 64), 0);
    // The counters are running totals: one successful request and one failed one make 2, and this
    // last transform adds none.
    EXPECT_EQ(gAllocs, 2);  // the defaults are back
}

TEST(Fft, BitHelpers)
{
    // intLog2 rounds down, so 48 gives 5 because 32 <= 48 < 64, and 0 gives -1. Zero does not
    // count as a power of two.
    const struct {
        int n, pow2, log2;
    } cases[] = {{0, 0, -1}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}, {4, 1, 2}, {6, 0, 2}, {48, 0, 5},
                 {64, 1, 6}, {32768, 1, 15}, {65535, 0, 15}, {1 << 30, 1, 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(isPowerOfTwo(c.n), c.pow2) << c.n;
        EXPECT_EQ(intLog2(c.n), c.log2) << c.n;
    }
}

}  // namespace
