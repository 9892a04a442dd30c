/*
 * Checks arithmetic on vectors held as x, y, z times ten to the power p, so one value can be
 * written in many ways. The array functions work in place through powerVecData; the others return
 * a new value.
 */
#include "foundation/powervec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tolerance grows with components above 1 but stays absolute for p. For 1e15 + 1 it is about
// 1e6, so that last 1 is not really tested.
void expectVec(PowerVec v, PowerVec want, double tol = 1e-9)
{
    EXPECT_NEAR(v.x, want.x, tol * std::fmax(1.0, std::fabs(want.x)));
    EXPECT_NEAR(v.y, want.y, tol * std::fmax(1.0, std::fabs(want.y)));
    EXPECT_NEAR(v.z, want.z, tol * std::fmax(1.0, std::fabs(want.z)));
    EXPECT_NEAR(v.p, want.p, tol);
}

TEST(PowerVec, Normalize)
{
    PowerVec v{3, 4, 0, 2};
    EXPECT_EQ(powerVecNormalize(powerVecData(v)), 1);
    expectVec(v, {0.6, 0.8, 0, 2 + std::log10(5.0)});
    // A length of 1e-8 counts as zero: the call reports -1 and must leave the vector as it was.
    PowerVec z{0, 0, 1e-8, 5};
    EXPECT_EQ(powerVecNormalize(powerVecData(z)), -1);
    EXPECT_EQ(z.z, 1e-8);
    EXPECT_EQ(z.p, 5.0);
}

TEST(PowerVec, Rescale)
{
    PowerVec a{1, 0, 0, 40};
    EXPECT_EQ(powerVecRescale(powerVecData(a), 0), -1);  // beyond single precision, done anyway
    expectVec(a, {1e40, 0, 0, 0});
    // Powers only 1e-8 apart count as the same, so p keeps its exact 3.0.
    PowerVec b{1, 0, 0, 3};
    EXPECT_EQ(powerVecRescale(powerVecData(b), 3.00000001), 1);
    EXPECT_EQ(b.p, 3.0);
    PowerVec c{0, 0, 0, 7};
    EXPECT_EQ(powerVecRescale(powerVecData(c), 2), 1);
    expectVec(c, {0, 0, 0, 2});
}

TEST(PowerVec, AddAtTheFifteenDecadeBoundary)
{
    // The sum takes the smaller power. A gap of 15 still adds; at 16 the smaller vector is
    // dropped. Beside a zero vector the other comes back normalized.
    struct Case {
        PowerVec a, b, sum;
    } cases[] = {
        {{1, 0, 0, 20}, {1, 0, 0, 4}, {1, 0, 0, 20}},
        {{1, 0, 0, 4}, {1, 0, 0, 20}, {1, 0, 0, 20}},
        {{1, 0, 0, 20}, {1, 0, 0, 5}, {1e15 + 1, 0, 0, 5}},
        {{0, 0, 0, 3}, {0, 0, 2, 1}, {0, 0, 1, 1 + std::log10(2.0)}},
        {{0, 0, 2, 1}, {0, 0, 0, 3}, {0, 0, 1, 1 + std::log10(2.0)}},
        {{1, 0, 0, 0}, {1, 0, 0, 0.00000005}, {2, 0, 0, 0}},
        {{0, 1, 0, 2}, {1, 0, 0, 3}, {10, 1, 0, 2}},
    };
    for (const Case& c : cases)
        expectVec(powerVecAdd(c.a, c.b), c.sum);
}

TEST(PowerVec, EqualAtOneInTenMillion)
{
    const PowerVec one{1, 0, 0, 0};
    // Expressed as a power, 1.0000002 is off by about 8.7e-8 and passes, while 1.000001 is off by
    // 4.3e-7 and fails.
    struct Case {
        PowerVec other;
        int equal;
    } cases[] = {
        {{1, 0, 0, 0}, 1},
        {{1.0000002, 0, 0, 0}, 1},
        {{1, 0, 0, 0.00000001}, 1},
        {{1.000001, 0, 0, 0}, 0},
        {{1, 0, 0, 0.0000001}, 0},
        {{1, 0.0000002, 0, 0}, 0},
        {{10, 0, 0, -1}, 1},
        {{0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(powerVecEqual(one, c.other), c.equal) << c.other.x << " " << c.other.y << " " << c.other.p;
    EXPECT_EQ(powerVecEqual({0, 0, 0, 1}, {0, 0, 0, 9}), 1);
    const PowerVec v{0.3, -2, 7, 12};
    PowerVec d = powerVecSub(v, v);
    EXPECT_LT(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), kPowerVecZero);
    EXPECT_EQ(powerVecEqual(v, v), 1);
}

TEST(PowerVec, LengthConversionAndPrint)
{
    EXPECT_EQ(powerVecLength({0, 0, 0, 9}), 0.0);
    EXPECT_NEAR(powerVecLength({0, 3, 4, 2}), 500.0, 1e-9);
    double out[3];
    // Going from power 5 to power 3 multiplies by 100.
    powerVecToVec3({1, 2, 3, 5}, 3, out);
    EXPECT_NEAR(out[0], 100.0, 1e-12);
    EXPECT_NEAR(out[2], 300.0, 1e-12);
    EXPECT_EQ(powerVecScale({1, 2, 3, 4}, -2).y, -4.0);
    EXPECT_EQ(powerVecScale({1, 2, 3, 4}, -2).p, 4.0);
    double arr[4];
    const double xyz[3] = {1, 2, 3};
    EXPECT_EQ(powerVecSet(arr, xyz, 6), arr);
    EXPECT_EQ(arr[3], 6.0);

    std::FILE* fp = std::tmpfile();
    powerVecPrint(fp, {1, 2, 3, -4.5});
    powerVecPrintln(fp, {0, 0, 1, 2});
    std::rewind(fp);
    char buf[128] = {0};
    // Reading one byte less than the buffer holds keeps the final zero that the string comparison
    // needs.
    std::fread(buf, 1, sizeof buf - 1, fp);
    std::fclose(fp);
    EXPECT_STREQ(buf, "1.000000 2.000000 3.000000 (-4.500000)0.000000 0.000000 1.000000 (2.000000)\n");
}

}  // namespace
