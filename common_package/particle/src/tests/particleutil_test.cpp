/*
 * Holds the particle helpers to known answers at their boundaries: power-of-two rounding, path
 * building into fixed-size buffers, and an index sort. The path tests check return values and the
 * text left in the buffer. The sort test takes its expected order from the standard library, over
 * hand-picked and generated key sets.
 */
#include "common_package/particle/src/particleutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(ParticleUtil, NearestPowerOfTwoTiesGoDown)
{
    // 96 lies midway between 64 and 128 and must give 64, while 100 is nearer 128; the last case
    // exceeds 32 bits.
    constexpr long long cases[][2] = {{1, 1}, {2, 2}, {3, 2}, {5, 4}, {6, 4}, {7, 8}, {60, 64},
                                      {64, 64}, {96, 64}, {100, 128}, {65535, 65536},
                                      {(1LL << 40) + 1, 1LL << 40}};
    for (const auto& c : cases)
        EXPECT_EQ(nearestPow2(c[0]), c[1]) << c[0];
}

TEST(ParticleUtil, DirectoryOfAPathIsCutAfterTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* dir;
    };
    // Slash and backslash both separate, and whichever comes last decides the cut.
    constexpr Case cases[] = {
        {"data/prtdata/sun.prt", "data/prtdata/"},
        {"sun.prt", ""},
        {"/sun.prt", "/"},
        {"a\\b/c\\d.prt", "a\\b/c\\"},
        {"a\\b/c/d.prt", "a\\b/c/"},
        {"dir/", "dir/"},
    };
    for (const Case& c : cases) {
        char out[512];
        ASSERT_TRUE(dirNameInto(out, sizeof out, c.path)) << c.path;
        EXPECT_STREQ(out, c.dir) << c.path;
    }
}

TEST(ParticleUtil, PathsThatDoNotFitAreRefusedNotCut)
{
    // Eight bytes hold seven characters and the terminator, so "abcdef/" just fits and "abcdefg/"
    // does not.
    char out[8];
    EXPECT_TRUE(dirNameInto(out, sizeof out, "abcdef/x"));
    EXPECT_STREQ(out, "abcdef/");
    EXPECT_FALSE(dirNameInto(out, sizeof out, "abcdefg/x"));
    EXPECT_STREQ(out, "");

    EXPECT_TRUE(joinPathInto(out, sizeof out, "ab/", "cdef"));
    EXPECT_STREQ(out, "ab/cdef");
    EXPECT_FALSE(joinPathInto(out, sizeof out, "ab/", "cdefg"));
    EXPECT_TRUE(joinPathInto(out, sizeof out, nullptr, "x.ppm"));
    EXPECT_STREQ(out, "x.ppm");
}

// Against the standard sort: keys ascending, each index still paired with its own key.
TEST(ParticleUtil, IndexSortOrdersKeysAndKeepsPairs)
{
    std::mt19937 gen(7);
    const std::vector<std::vector<double>> fixed = {
        {}, {1.0}, {2.0, 1.0}, {1.0, 1.0, 1.0, 1.0}, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1},
        {3, 1, 3, 1, 3, 1, 2}};
    std::vector<std::vector<double>> sets = fixed;
    for (int k = 0; k < 50; ++k) {
        std::vector<double> keys(1 + gen() % 300);
        for (double& v : keys)
            v = static_cast<double>(gen() % 20);  // many ties
        sets.push_back(keys);
    }
    for (const auto& original : sets) {
        std::vector<double> keys = original;
        const int n = static_cast<int>(keys.size());
        std::vector<int> index(n);
        for (int i = 0; i < n; ++i)
            index[i] = i;
        // The upper bound is inclusive, so an empty set would pass -1; it skips the call.
        if (n > 0)
            qSortIndex(index.data(), keys.data(), 0, n - 1, n);
        std::vector<double> want = original;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(keys, want);
        // The pairing check alone would miss a repeated index when keys tie: keys {1, 1} with
        // index {0, 0} would pass it. The sorted copy must read 0 to n - 1.
        std::vector<int> seen(index);
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(seen[i], i);
            EXPECT_EQ(original[index[i]], keys[i]);
        }
    }
}

}  // namespace
