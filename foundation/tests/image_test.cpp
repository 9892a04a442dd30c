/*
 * Tests the image and array helpers on the CPU, mostly by recomputing each expected value with a
 * simple per-pixel rule or a standard algorithm, or from small tables worked out by hand. Float
 * and double variants run on the same data where both exist. The allocator pair is state shared by
 * the whole process: the ImagePair fixture installs a counting pair and passes nulls again
 * afterwards, and the plain tests hand their results to std::free. A block must go back through
 * the pair that produced it.
 */
#include "foundation/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Values run from 1 to 250 and first repeat after 250 bytes, because 7 and 250 share no factor.
// The largest picture used here, 10 x 6 x 2 = 120 bytes, therefore has no two equal bytes, and a
// misplaced byte cannot pass for the right one.
Bytes pattern(int w, int h, int comp)
{
    Bytes p(static_cast<size_t>(w) * h * comp);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<unsigned char>(1 + (i * 7) % 250);  // never 0: 0 marks "not copied"
    return p;
}

// Counts what goes through the pair and remembers what is live, so a test can tell that a
// result came from it and that temporaries went back to it.
struct PairLog {
    // Static because the functions are handed over as plain pointers with no object to carry
    // state. That makes the log common to all users, so it needs a reset before each use.
    static std::set<void*> live;
    static int allocs, frees, failAfter;
    static void* alloc(size_t n)
    {
        // A negative limit means no failure. Otherwise that many requests succeed and every later
        // one fails, since refused requests are not counted in allocs: with 0 the first already
        // fails.
        if (failAfter >= 0 && allocs >= failAfter)
            return nullptr;
        ++allocs;
        // malloc(0) may return null, which a caller would take for lack of memory, so one byte is
        // requested instead.
        void* p = std::malloc(n ? n : 1);
        live.insert(p);
        return p;
    }
    static void release(void* p)
    {
        // Null is accepted, as in std::free, and left out of the count so that frees matches real
        // blocks.
        if (!p)
            return;
        ++frees;
        live.erase(p);
        std::free(p);
    }
    // Forgets the recorded pointers without freeing them, so blocks still wanted must be released
    // first.
    static void reset(int fail = -1)
    {
        live.clear();
        allocs = frees = 0;
        failAfter = fail;
    }
};
std::set<void*> PairLog::live;
int PairLog::allocs = 0, PairLog::frees = 0, PairLog::failAfter = -1;

class ImagePair : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is cleared before the pair goes in, so the counts start from zero for the test
        // body.
        PairLog::reset();
        setImageUtilAllocator(PairLog::alloc, PairLog::release);
    }
    // Runs even when an assertion ends the test early, so the counting pair does not stay in place
    // for tests that use std::free.
    void TearDown() override { setImageUtilAllocator(nullptr, nullptr); }
};

TEST(CropImg, RectanglesInsidePartlyAndFullyOutside)
{
    const int srcW = 10, srcH = 6, comp = 2;
    const Bytes src = pattern(srcW, srcH, comp);
    struct Case {
        int x0, y0, w, h;
    } cases[] = {
        {-2, 0, 5, 3},   // the first two columns lie left of the source
        {3, 2, 4, 3},    // inside
        {8, 4, 4, 4},    // over the right and bottom edges
        {-3, -2, 16, 10},  // larger than the source on every side
        {20, 0, 4, 4},   // fully right of it
        {-10, 1, 5, 2},  // fully left
        {2, -9, 3, 4},   // fully above
        {2, 6, 3, 4},    // fully below
    };
    for (const Case& c : cases) {
        unsigned char* tile = cropImg(src.data(), srcW, srcH, comp, c.x0, c.y0, c.w, c.h);
        // A rectangle entirely outside the source still yields a tile, filled with zeros, not
        // null.
        ASSERT_NE(tile, nullptr);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const int sx = c.x0 + x, sy = c.y0 + y;
                // The rule is applied per pixel with no clipping arithmetic, so it cannot repeat a
                // clipping mistake. For the crop at (8, 4), x = 0 and 1 map to source columns 8
                // and 9, while x = 2 maps to 10 and is outside.
                const bool inside = sx >= 0 && sx < srcW && sy >= 0 && sy < srcH;
                for (int k = 0; k < comp; ++k) {
                    const int want = inside ? src[(sy * srcW + sx) * comp + k] : 0;
                    ASSERT_EQ(tile[(y * c.w + x) * comp + k], want)
                        << "crop at " << c.x0 << "," << c.y0 << " pixel " << x << "," << y;
                }
            }
        }
        std::free(tile);
    }
}

// Spells out one case: the row starts two columns left of the source, so it reads 0, 0, 1, 8, 15.
// Starting at the first source column without moving the write position would give 1, 8, 15 first.
TEST(CropImg, LeftOverhangKeepsSourceColumnsInPlace)
{
    const Bytes src = pattern(10, 1, 1);
    unsigned char* tile = cropImg(src.data(), 10, 1, 1, -2, 0, 5, 1);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(std::vector<int>(tile, tile + 5),
              (std::vector<int>{0, 0, src[0], src[1], src[2]}));
    std::free(tile);
}

TEST(PasteImg, ClipsToTheDestination)
{
    const int dstW = 6, dstH = 5, comp = 3, srcW = 4, srcH = 4;
    const Bytes src = pattern(srcW, srcH, comp);
    struct Case {
        int x0, y0;
    } cases[] = {{-2, -2}, {1, 1}, {4, 3}, {-4, 0}, {6, 0}, {0, -4}, {0, 5}, {-1, 2}};
    for (const Case& c : cases) {
        Bytes dst(static_cast<size_t>(dstW) * dstH * comp, 0);
        pasteImg(dst.data(), dstW, dstH, comp, src.data(), srcW, srcH, c.x0, c.y0);
        for (int y = 0; y < dstH; ++y) {
            for (int x = 0; x < dstW; ++x) {
                // Goes backwards from the destination pixel to the source pixel that should cover
                // it. With the paste at (4, 3), only columns 4 and 5 of rows 3 and 4 are covered,
                // by source columns 0 and 1 of rows 0 and 1.
                const int sx = x - c.x0, sy = y - c.y0;
                const bool covered = sx >= 0 && sx < srcW && sy >= 0 && sy < srcH;
                for (int k = 0; k < comp; ++k) {
                    const int want = covered ? src[(sy * srcW + sx) * comp + k] : 0;
                    ASSERT_EQ(dst[(y * dstW + x) * comp + k], want)
                        << "paste at " << c.x0 << "," << c.y0 << " pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(PasteImg, NegativeOffsetCopiesTheLowerRightQuarter)
{
    const Bytes src = pattern(4, 4, 1);
    Bytes dst(36, 0);
    pasteImg(dst.data(), 6, 6, 1, src.data(), 4, 4, -2, -2);
    // Source row 2, column 2 lands on the origin, so the four bytes are 71, 78, 99 and 106.
    EXPECT_EQ(dst[0], src[2 * 4 + 2]);
    EXPECT_EQ(dst[1], src[2 * 4 + 3]);
    EXPECT_EQ(dst[6], src[3 * 4 + 2]);
    EXPECT_EQ(dst[7], src[3 * 4 + 3]);
    // 36 pixels less the 4 covered ones. The pattern has no zeros, so any extra write lowers this
    // count.
    EXPECT_EQ(std::count(dst.begin(), dst.end(), 0), 32);
}

TEST(DiffImgs, AbsoluteDifferenceAndErrors)
{
    // Both orders occur: 0 against 5 must give 5, where a byte subtraction that wraps would give
    // 251.
    const Bytes a = {0, 10, 255, 7, 100, 3}, b = {5, 0, 0, 7, 200, 3};
    unsigned char* d = diffImgs(a.data(), b.data(), 2, 1, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::vector<int>(d, d + 6), (std::vector<int>{5, 10, 255, 0, 100, 0}));
    std::free(d);

    testing::internal::CaptureStderr();
    EXPECT_EQ(diffImgs(nullptr, b.data(), 2, 1, 3), nullptr);
    EXPECT_EQ(diffImgs(a.data(), b.data(), 0, 1, 3), nullptr);
    EXPECT_EQ(diffImgs(a.data(), b.data(), 2, 1, 0), nullptr);
    // One line for each refused call, in order: null input, zero width, zero channels.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err (rmsImgs): <NULL> input encountered.\n"
              "Err (rmsImgs): with imgW, imgH, or imgComp.\n"
              "Err (rmsImgs): with imgW, imgH, or imgComp.\n");
}

// The squared differences are 100, 0, 2500 and 0, and the squares of a are 100, 10000, 40000 and
// 0. The threshold is a fraction of 255 cut to an integer t, and a pixel counts when either image
// is above t. The rms divides by all four pixels, not by those that count; the snr is the sum of
// squares of a over the sum of squared differences, with no logarithm.
TEST(RmsSnrImgs, ThresholdSelectsPixelsOfEitherImage)
{
    // One channel, four pixels; the last is dark in both and never counts.
    const Bytes a = {10, 100, 200, 0}, b = {20, 100, 150, 0};
    const double nan = std::nan("");
    struct Case {
        double threshold, rms, snr;
    } cases[] = {
        {0.0, std::sqrt(2600.0 / 4), 50100.0 / 2600},
        {0.05, std::sqrt(2600.0 / 4), 50100.0 / 2600},  // t = 12: pixel 0 counts through b = 20
        {0.08, std::sqrt(2500.0 / 4), 50000.0 / 2500},  // t = 20: pixel 0 no longer counts
        {0.5, 25.0, 16.0},                              // t = 127: only pixel 2
        {1.0, 0.0, nan},                                // t = 255: nothing counts
    };
    for (const Case& c : cases) {
        // Starting at -1 shows whether the result was written, as 0 is a valid answer.
        double rms[1] = {-1}, snr[1] = {-1};
        EXPECT_EQ(rmsImgs(a.data(), b.data(), 4, 1, 1, rms, c.threshold), 1);
        EXPECT_EQ(snrImgs(a.data(), b.data(), 4, 1, 1, snr, c.threshold), 1);
        EXPECT_DOUBLE_EQ(rms[0], c.rms) << c.threshold;
        // NaN is unequal even to itself, so this case needs its own check. It arises from 0 / 0
        // when no pixel counts.
        if (std::isnan(c.snr)) {
            EXPECT_TRUE(std::isnan(snr[0])) << c.threshold;
        } else {
            EXPECT_DOUBLE_EQ(snr[0], c.snr) << c.threshold;
        }
    }
}

TEST(RmsSnrImgs, ChannelsApartAndIdenticalImages)
{
    // Two RGB pixels; the channels must not mix.
    const Bytes a = {10, 50, 90, 30, 50, 90}, b = {10, 60, 90, 20, 50, 90};
    double rms[3], snr[3];
    EXPECT_EQ(rmsImgs(a.data(), b.data(), 2, 1, 3, rms, 0.0), 3);
    EXPECT_EQ(snrImgs(a.data(), b.data(), 2, 1, 3, snr, 0.0), 3);
    // Red differs by 10 in the second pixel and green by 10 in the first, so both give sqrt(50).
    // Their signals differ, 1000 against 5000, which gives ratios of 10 and 50 and exposes swapped
    // channels.
    EXPECT_DOUBLE_EQ(rms[0], std::sqrt(100.0 / 2));
    EXPECT_DOUBLE_EQ(rms[1], std::sqrt(100.0 / 2));
    EXPECT_DOUBLE_EQ(rms[2], 0.0);
    EXPECT_DOUBLE_EQ(snr[0], (100.0 + 900) / 100);
    EXPECT_DOUBLE_EQ(snr[1], 2 * 2500.0 / 100);
    EXPECT_TRUE(std::isinf(snr[2]));  // no difference: the plain ratio is infinite
}

TEST(RmsSnrImgs, ErrorsLeaveTheOutputAlone)
{
    // Twenty bytes are enough for the 1 x 4 picture of 5 channels, and out has five entries, so a
    // call that failed to refuse would fail the test without overrunning a buffer.
    const Bytes a(20, 9), b(20, 1);
    double out[5] = {7, 7, 7, 7, 7};
    testing::internal::CaptureStderr();
    EXPECT_EQ(rmsImgs(a.data(), b.data(), 1, 4, 5, out, 0.0), 0);
    EXPECT_EQ(snrImgs(a.data(), b.data(), 4, 0, 1, out, 0.0), 0);
    EXPECT_EQ(rmsImgs(a.data(), b.data(), 4, 1, 1, nullptr, 0.0), 0);
    EXPECT_EQ(snrImgs(a.data(), nullptr, 4, 1, 1, out, 0.0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err (rmsImgs): with imgW, imgH, or imgComp.\n"
              "Err (rmsImgs): with imgW, imgH, or imgComp.\n"
              "Err (rmsImgs): <NULL> input encountered.\n"
              "Err (rmsImgs): <NULL> input encountered.\n");
    // Each refused call returned 0 channels, and none may have touched the results.
    for (double v : out)
        EXPECT_EQ(v, 7);
}

// The second maximum is the largest value strictly below the maximum, so repeats of the maximum do
// not count: {2, 2} has none. The answer is then the lowest finite value of the type, as it is for
// a single element.
TEST(Arrays, MinMaxAndSecondMax)
{
    struct Case {
        std::vector<float> a;
        float second;
    } cases[] = {
        {{1, 2}, 1},
        {{2, 2}, -FLT_MAX},
        {{3, 1, 2}, 2},  // 2 lies between the second value and the maximum
        {{5, 4, 3}, 4},
        {{-1, -7, -1, -3}, -3},
        {{4}, -FLT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(secondMaxF(c.a.data(), int(c.a.size())), c.second);
        const std::vector<double> d(c.a.begin(), c.a.end());
        // The "none" marker differs between the types, so -FLT_MAX in the table stands for
        // -DBL_MAX here. Other values convert from float to double exactly.
        EXPECT_EQ(secondMaxD(d.data(), int(d.size())), c.second == -FLT_MAX ? -DBL_MAX : c.second);
        float lo = 0, hi = 0;
        minMaxF(c.a.data(), int(c.a.size()), &lo, &hi);
        EXPECT_EQ(lo, *std::min_element(c.a.begin(), c.a.end()));
        EXPECT_EQ(hi, *std::max_element(c.a.begin(), c.a.end()));
        double dlo = 0, dhi = 0;
        minMaxD(d.data(), int(d.size()), &dlo, &dhi);
        EXPECT_EQ(dlo, lo);
        EXPECT_EQ(dhi, hi);
    }
}

// Values below the cutoff are stretched from their own minimum and maximum onto 0 to 254 and
// rounded; values at or above it become 255. Keeping 255 apart lets a reader of the image tell the
// cut values from the largest one kept.
TEST(Arrays, ToImageCutoff)
{
    struct Case {
        std::vector<float> a;
        float cutoff;
        std::vector<int> grey;
    } cases[] = {
        {{0, 1, 5}, 2, {0, 254, 255}},
        {{0, 1, 2, 3}, 10, {0, 85, 169, 254}},
        {{0, 2, 4}, 2, {0, 255, 255}},      // cutoff itself is not below cutoff: zero range
        {{3, 3, 9}, 5, {0, 0, 255}},        // zero range below the cutoff
        {{5, 6}, 1, {255, 255}},            // nothing below the cutoff
        {{-4, 6, -2, 100}, 50, {0, 254, 51, 255}},
    };
    for (const Case& c : cases) {
        unsigned char* g = floatToImage(c.a.data(), int(c.a.size()), c.cutoff);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(std::vector<int>(g, g + c.a.size()), c.grey) << "cutoff " << c.cutoff;
        std::free(g);
        const std::vector<double> d(c.a.begin(), c.a.end());
        g = doubleToImage(d.data(), int(d.size()), c.cutoff);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(std::vector<int>(g, g + d.size()), c.grey) << "cutoff " << c.cutoff;
        std::free(g);
    }
}

TEST(Arrays, ConvertClampNormaliseCount)
{
    const float f[] = {1.5f, -2.25f, 1e30f};
    double* d = floatToDouble(f, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d[0], 1.5);
    EXPECT_EQ(d[1], -2.25);
    // The expected value is the float nearest to 1e30, not the double 1e30: converting cannot
    // bring back digits the float never had.
    EXPECT_EQ(d[2], double(1e30f));
    std::free(d);

    float c[] = {-5, 0.5f, 9};
    clampRangeF(c, 3, 2, 1);  // lo > hi: untouched
    EXPECT_EQ(c[0], -5);
    clampRangeF(c, 3, 0, 1);
    EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0, 0.5f, 1}));
    double cd[] = {-5, 0.5, 9};
    clampRangeD(cd, 3, -1, 2);
    EXPECT_EQ(std::vector<double>(cd, cd + 3), (std::vector<double>{-1, 0.5, 2}));

    float n[] = {2, 4, 6, 3};
    // With minimum 2 and maximum 6, the value 3 maps to (3 - 2) / 4 = 0.25. The array is changed
    // in place.
    normalizeRangeF(n, 4);
    EXPECT_EQ(std::vector<float>(n, n + 4), (std::vector<float>{0, 0.5f, 1, 0.25f}));
    double flat[] = {7, 7};
    // Equal values would otherwise lead to 0 / 0.
    normalizeRangeD(flat, 2);  // no range: 0, not NaN
    EXPECT_EQ(flat[0], 0);
    EXPECT_EQ(flat[1], 0);

    const unsigned char rgb[] = {9, 9, 255, 9, 9, 0, 1, 1, 51};
    // The third byte of each pixel is blue: 255, 0 and 51 scale to 1, 0 and 0.2, with mean 0.4.
    // The second argument counts pixels here, but bytes in countValue, where the whole array has
    // 9.
    EXPECT_DOUBLE_EQ(meanBlue(rgb, 3), (1.0 + 0 + 0.2) / 3);
    EXPECT_EQ(countValue(rgb, 9, 9), 4);
    EXPECT_EQ(countValue(rgb, 9, 200), 0);
}

// The halving search against the standard lower bound, over many sizes and every value.
TEST(Arrays, SearchSortedIsALowerBound)
{
    // Sizes up to 70 include the neighbours of each power of two up to 64, where a halving search
    // is easily off by one.
    for (int n = 1; n <= 70; ++n) {
        std::vector<int> a(n);
        for (int i = 0; i < n; ++i)
            a[i] = 3 * i + (i % 2);  // distinct, uneven gaps
        // The values also run past both ends. The array begins 0, 4, 6, 10, so 5 gives index 2,
        // anything below 0 gives index 0, and anything above the last element gives -1 where the
        // standard search returns n.
        for (int v = a[0] - 2; v <= a[n - 1] + 2; ++v) {
            const int lb = int(std::lower_bound(a.begin(), a.end(), v) - a.begin());
            ASSERT_EQ(searchSorted(a.data(), n, v), lb == n ? -1 : lb) << "n " << n << " v " << v;
        }
    }
}

// With repeated values it stops at an index where v belongs, and never outside the array.
TEST(Arrays, SearchSortedWithRepeats)
{
    for (int n = 1; n <= 70; ++n) {
        std::vector<int> a(n);
        for (int i = 0; i < n; ++i)
            a[i] = (i * i) / (n + 3);
        for (int v = a[0] - 1; v <= a[n - 1] + 1; ++v) {
            const int r = searchSorted(a.data(), n, v);
            if (v > a[n - 1]) {
                ASSERT_EQ(r, -1);
                continue;
            }
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
            // Only the neighbourhood is checked, not which of several equal elements is found. In
            // 0, 0, 0, 1, 2 the value 0 may give any index from 0 to 3.
            EXPECT_GE(a[r], v) << "n " << n << " v " << v;
            if (r > 0) {
                EXPECT_LE(a[r - 1], v) << "n " << n << " v " << v;
            }
        }
    }
    // With a length of 0 the array must not be read, as the pointer is null.
    EXPECT_EQ(searchSorted(nullptr, 0, 5), -1);
}

// Of the two points where the line meets the sphere, the one further along the direction is
// wanted, even if it lies behind the start. From (-5, 0, 0) along x the unit sphere is met at t =
// 4 and t = 6, and the answer is t = 6, the point (1, 0, 0).
TEST(Arrays, SphereExitPoint)
{
    struct Case {
        double origin[3], dir[3], r;
        int hit;
        double out[3];
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 2, 1, {2, 0, 0}},
        {{-5, 0, 0}, {1, 0, 0}, 1, 1, {1, 0, 0}},     // from outside: the far side
        {{0, 0, 0}, {0, 2, 0}, 3, 1, {0, 3, 0}},      // a direction that is not unit
        {{3, 0, 0}, {1, 0, 0}, 1, 1, {1, 0, 0}},      // behind the start: t < 0
        {{0, 5, 0}, {1, 0, 0}, 1, 0, {0, 0, 0}},      // misses
    };
    for (const Case& c : cases) {
        double out[3] = {0, 0, 0};
        ASSERT_EQ(sphereExitPoint(c.origin, c.dir, c.r, out), c.hit);
        // The output is compared only on a hit; for a miss the return value alone is checked.
        for (int k = 0; c.hit && k < 3; ++k) {
            EXPECT_NEAR(out[k], c.out[k], 1e-12);
        }
    }
    // Any ray from inside leaves on the sphere, ahead of its start.
    for (int i = 0; i < 50; ++i) {
        // The start is at most sqrt(0.09 + 0.04 + 0.01), about 0.37, from the centre, well inside
        // the radius of 1.5. Sines of i give varied but repeatable rays.
        const double o[3] = {0.3 * std::sin(i), 0.2 * std::cos(3 * i), -0.1 * std::sin(5 * i)};
        const double d[3] = {std::cos(i * 0.7), std::sin(i * 1.3), std::cos(i * 2.1) + 0.1};
        double out[3];
        ASSERT_EQ(sphereExitPoint(o, d, 1.5, out), 1);
        EXPECT_NEAR(std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]), 1.5, 1e-12);
        // A positive dot product with the direction means t > 0; the other crossing also lies on
        // the sphere and would pass the check before it.
        EXPECT_GT((out[0] - o[0]) * d[0] + (out[1] - o[1]) * d[1] + (out[2] - o[2]) * d[2], 0);
    }
}

TEST(RowFlips, OddAndEvenHeights)
{
    // Height 1 has nothing to swap, and height 3 has a middle row that must stay where it is.
    for (int h : {1, 2, 3, 6}) {
        const int w = 3;
        Bytes img = pattern(w, h, 3), orig = img;
        upsidedownImage(img.data(), w, h);
        for (int y = 0; y < h; ++y)
            EXPECT_TRUE(std::equal(img.begin() + y * w * 3, img.begin() + (y + 1) * w * 3,
                                   orig.begin() + (h - 1 - y) * w * 3));
        std::vector<float> depth(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < depth.size(); ++i)
            depth[i] = float(i);
        upsidedownDepth(depth.data(), w, h);
        // For three rows of three the values are 0 to 8. Afterwards the first is 6 and the last is
        // 2, so the rows change places but the columns do not.
        EXPECT_EQ(depth[0], float((h - 1) * w));
        EXPECT_EQ(depth.back(), float(w - 1));
    }
}

TEST_F(ImagePair, ResultsAndTemporariesGoThroughThePair)
{
    const Bytes src = pattern(4, 4, 3);
    unsigned char* tile = cropImg(src.data(), 4, 4, 3, 1, 1, 2, 2);
    unsigned char* diff = diffImgs(src.data(), src.data(), 4, 4, 3);
    const float f[] = {1, 2, 3};
    unsigned char* grey = floatToImage(f, 3, 5);
    double* d = floatToDouble(f, 3);
    // The returned pointer itself must be one that alloc gave out, since the caller will pass it
    // to the release function.
    for (void* p : {static_cast<void*>(tile), static_cast<void*>(diff), static_cast<void*>(grey),
                    static_cast<void*>(d)})
        EXPECT_EQ(PairLog::live.count(p), 1u);
    // Four results and four allocations: none of these calls takes a temporary from the pair.
    EXPECT_EQ(PairLog::allocs, 4);

    Bytes img = src;
    upsidedownImage(img.data(), 4, 4);  // its spare row comes from the pair and goes back
    EXPECT_EQ(PairLog::allocs, 5);
    EXPECT_EQ(PairLog::frees, 1);
    // The blocks go back through release, and live being empty afterwards shows that the spare row
    // was not left behind either.
    for (void* p : {static_cast<void*>(tile), static_cast<void*>(diff), static_cast<void*>(grey),
                    static_cast<void*>(d)})
        PairLog::release(p);
    EXPECT_TRUE(PairLog::live.empty());
}

TEST_F(ImagePair, OutOfMemory)
{
    // The pair from SetUp stays installed; only its limit changes, so the first request already
    // fails.
    PairLog::reset(0);
    const float f[] = {1, 2};
    const double d[] = {1, 2};
    const Bytes a(4, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(floatToImage(f, 2, 5), nullptr);
    EXPECT_EQ(doubleToImage(d, 2, 5), nullptr);
    EXPECT_EQ(floatToDouble(f, 2), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "floatToImage : Not enough memory to allocate for dataOut!\n\n"
              "doubleToImage : Not enough memory to allocate for dataOut!\n\n"
              "floatToDouble : Not enough memory to allocate for dataOut!\n\n");
    // Outside both captures, because only the null result is checked here.
    EXPECT_EQ(cropImg(a.data(), 2, 2, 1, 0, 0, 2, 2), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(diffImgs(a.data(), a.data(), 2, 2, 1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err (rmsImgs): cannot allocate memory to imgDiff.\n");
}

// Fails without any bookkeeping, for the death test, which does not use the fixture or its log.
void* noMemory(size_t)
{
    return nullptr;
}

// The flips return no status, so running out of memory ends the process with code 1. EXPECT_EXIT
// runs its statement in a child process, so the failing allocator does not reach the parent and
// needs no restoring. The message is matched against the child's stderr.
TEST(RowFlipsDeathTest, NoSpareRowEndsTheProcess)
{
    // Two rows of three RGB pixels, 18 bytes, and two rows of three depths below: with two rows
    // there is a swap to do.
    unsigned char rgb[18] = {0};
    float depth[6] = {0};
    EXPECT_EXIT(
        {
            setImageUtilAllocator(noMemory, std::free);
            upsidedownImage(rgb, 3, 2);
        },
        testing::ExitedWithCode(1), "upsidedownImage : Not enough memory to allocate for buf!");
    EXPECT_EXIT(
        {
            setImageUtilAllocator(noMemory, std::free);
            upsidedownDepth(depth, 3, 2);
        },
        testing::ExitedWithCode(1), "upsidedownDepth : Not enough memory to allocate for buf!");
}

}  // namespace
