/*
 * Pins down the numeric, path, printing and clock helpers by fixed expected values, with random
 * round trips for the sky directions. The random generator and the wall clock source are state
 * shared by the whole process, so the tests seed the one before use and put the other back
 * afterwards.
 */
#include "foundation/helpers.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

namespace {

TEST(Helpers, RandomSequenceFromSeedOne)
{
    seedRandom(1);
    const int want[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int w : want)
        EXPECT_EQ(nextRandom(), w);
    // Seeding again restarts the sequence, so randUnit uses its first number, 41, divided by
    // 32767.
    seedRandom(1);
    EXPECT_DOUBLE_EQ(randUnit(), 41 / 32767.0);
    seedRandom(2002);
    const int a = nextRandom();
    seedRandom(2002);
    EXPECT_EQ(nextRandom(), a);
}

TEST(Helpers, RaDecDirections)
{
    struct Case {
        double v[3];
        double ra, dec;
    } cases[] = {
        {{0, -1, 0}, 270, 0},
        {{0, 0, 5}, 0, 90},
        {{0, 0, -1}, 0, -90},
        {{1, 0, 0}, 0, 0},
        {{-2, 0, 0}, 180, 0},
        {{1, 1, 0}, 45, 0},
    };
    // Vectors need not have unit length. At the poles right ascension has no meaning, and 0 is
    // expected.
    for (const Case& c : cases) {
        double ra, dec;
        vecToRaDec(c.v, &ra, &dec);
        EXPECT_NEAR(ra, c.ra, 1e-12);
        EXPECT_NEAR(dec, c.dec, 1e-12);
    }
    double out[3];
    raDecToVec(out, 90, 0);
    EXPECT_NEAR(out[0], 0, 1e-15);
    EXPECT_NEAR(out[1], 1, 1e-15);

    std::mt19937 gen(3);
    // Stays off the poles, where right ascension could not be recovered.
    std::uniform_real_distribution<double> ura(0, 360), udec(-89.9, 89.9);
    for (int i = 0; i < 500; ++i) {
        const double ra0 = ura(gen), dec0 = udec(gen);
        double v[3], ra, dec;
        raDecToVec(v, ra0, dec0);
        vecToRaDec(v, &ra, &dec);
        // Compares around the circle, so 359.9999999999 and 0 count as close.
        EXPECT_NEAR(std::remainder(ra - ra0, 360.0), 0.0, 1e-9);
        EXPECT_NEAR(dec, dec0, 1e-9);
    }
}

TEST(Helpers, CutToDirectory)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a/b/c.txt", "a/b/"},
        {"a/b\\c.txt", "a/b\\"},
        {"a\\b/c.txt", "a\\b/"},
        {"c.txt", ""},
        {"/x", "/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char buf[64];
        // The path is cut in place, so it needs a writable copy.
        std::strcpy(buf, c.in);
        cutToDirectory(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST(Helpers, Distributions)
{
    struct Case {
        double mean, sigma, p, want;
    } cases[] = {
        {0, 1, 0.5, 0.0},
        {0, 1, 0.975, 1.96},
        {0, 1, 0.025, -1.96},
        {10, 2, 0.025, 10 - 2 * 1.96},
        {0, 1, 0.9, 1.282},
        {0, 1, 0.999, 3.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gaussianSample(c.mean, c.sigma, c.p), c.want, 1e-9) << c.p;
    // The table ends at 0.999 with 3.0; a probability of 1 gives the largest double.
    EXPECT_DOUBLE_EQ(gaussianSample(0, 1, 1.0), DBL_MAX);
    EXPECT_GT(gaussianSample(0, 1, 0.9995), 1e300);
    // Outside [0, 1] the probability is clamped.
    EXPECT_DOUBLE_EQ(gaussianSample(0, 1, 1.5), DBL_MAX);
    EXPECT_DOUBLE_EQ(gaussianSample(0, 1, -0.5), -DBL_MAX);
    // NaN is treated like a probability below 0.
    EXPECT_DOUBLE_EQ(gaussianSample(0, 1, NAN), -DBL_MAX);
    // Monotonic over the whole table.
    double last = -DBL_MAX;
    // Steps of 0.001 from 0.001 to 0.999; equal neighbours are allowed.
    for (int i = 1; i < 1000; ++i) {
        const double z = gaussianSample(0, 1, i / 1000.0);
        EXPECT_GE(z, last);
        last = z;
    }

    EXPECT_EQ(exponentialPdf(2, -1), 0.0);
    EXPECT_DOUBLE_EQ(exponentialPdf(2, 0), 2.0);
    EXPECT_EQ(exponentialSample(2, 1), 0.0);
    EXPECT_NEAR(gaussianPdf(0, 1, 0), 1 / std::sqrt(2 * M_PI), 1e-9);
}

TEST(Helpers, PrintMatrixAndClock)
{
    const double id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    testing::internal::CaptureStdout();
    printMatrix4(id);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find('\n')), "1.000000 0.000000 0.000000 0.000000");

    // The source counts milliseconds: 1234567 becomes 1234.567 seconds.
    setPlatformWallSource([]() -> std::int64_t { return 1234567; });
    EXPECT_DOUBLE_EQ(getTimeSec(), 1234.567);
    // Null brings back the real clock, whose time is then in seconds since 1970.
    setPlatformWallSource(nullptr);
    EXPECT_GT(getTimeSec(), 1.7e9);
}

}  // namespace
