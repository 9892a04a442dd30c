/*
 * Checks the vector, intersection and matrix routines with hand-computed cases and with random
 * input from fixed seeds, so a failure repeats on the same standard library. Exact comparisons are
 * used where the arithmetic is exact or an array must stay untouched, and tolerances where
 * rounding enters. The inverters are verified by multiplying the result with the original matrix,
 * which is why each trial keeps an unmodified copy.
 */
#include "foundation/vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr double kPi = 3.141592653589793;

TEST(Vec, NormalizeOnlyFailsOnExactZero)
{
    double z[3] = {0, 0, 0};
    EXPECT_EQ(normalize3(z), 0);
    EXPECT_EQ(z[0], 0.0);
    // The square of 1e-300 underflows to 0, so a plain sum of squares would report this vector as
    // zero.
    double tiny[3] = {1e-300, 0, 0};
    EXPECT_EQ(normalize3(tiny), 1);
    EXPECT_DOUBLE_EQ(tiny[0], 1.0);
    // Dividing by the largest component gives (0.75, 1) with length 1.25, and 0.75 / 1.25 is 0.6.
    double v2[2] = {3, 4};
    EXPECT_EQ(normalize2(v2), 1);
    EXPECT_DOUBLE_EQ(v2[0], 0.6);
}

TEST(Vec, EqualAndParallelTolerances)
{
    // The equality tolerance is inclusive: a difference of exactly 1e-7 still counts as equal,
    // unlike in the parallel tests below.
    const double a[3] = {1e-7, 0, 0}, o[3] = {0, 0, 0};
    EXPECT_EQ(equal3(a, o), 1);
    const double b[3] = {1.1e-7, 0, 0};
    EXPECT_EQ(equal3(b, o), 0);

    struct Case {
        double a[3], b[3];
        int parallel;
    } cases3[] = {
        {{1, 0, 0}, {0, 1, 0}, 0},   // perpendicular with zero components
        {{1, 0, 0}, {0, 0, 1}, 0},
        {{0, 1, 0}, {0, 0, 2}, 0},
        {{1, 2, 3}, {2, 4, 6}, 1},
        {{1, 2, 3}, {-1, -2, -3}, 1},
        {{1, 0, 0}, {5, 0, 0}, 1},
        {{1, 2, 3}, {1, 2, 3.001}, 0},
    };
    // The last case has cross product (0.002, -0.001, 0), well above the tolerance although the
    // vectors nearly agree.
    for (const Case& c : cases3)
        EXPECT_EQ(parallel3(c.a, c.b), c.parallel) << c.a[0] << c.a[1] << c.a[2];

    const double p[2] = {1e-7, 0}, q[2] = {0, 1};
    EXPECT_EQ(parallel2(p, q), 0);  // cross term exactly 1e-7 is not below it
    const double r[2] = {1, 0}, s[2] = {0, 1}, t[2] = {-2, 0};
    EXPECT_EQ(parallel2(r, s), 0);
    EXPECT_EQ(parallel2(r, t), 1);
}

TEST(Vec, ElementwiseOutputMayAliasInput)
{
    double a[3] = {1, 2, 3};
    const double b[3] = {4, 5, 6};
    // The sum leaves a = (5, 7, 9); subtracting b again below restores (1, 2, 3).
    add3(a, b, a);
    EXPECT_EQ(a[2], 9.0);
    addScaled3(a, -1.0, b, a);
    EXPECT_EQ(a[1], 2.0);
    double c[4] = {1, 2, 3, 4};
    const double d[4] = {1, 1, 1, 1};
    // The last element is 2 * 4 + 3 * 1 = 11.
    linComb4(c, c, d, 2.0, 3.0);
    EXPECT_EQ(c[3], 11.0);
    double e[2] = {1, 0};
    // Both results need both inputs, so an early write to e[0] would spoil e[1].
    rotate2(e, e, kPi / 2);
    EXPECT_NEAR(e[0], 0.0, 1e-15);
    EXPECT_NEAR(e[1], 1.0, 1e-15);
}

TEST(Vec, RotateAboutAxis)
{
    double v[3] = {1, 0, 0};
    // The axis has length 2 on purpose: without normalization the result would be wrong. A
    // positive angle turns x towards y about +z.
    const double axis[3] = {0, 0, 2};
    rotateAboutAxis(v, axis, kPi / 2);
    EXPECT_NEAR(v[0], 0.0, 1e-15);
    EXPECT_NEAR(v[1], 1.0, 1e-15);
    EXPECT_NEAR(v[2], 0.0, 1e-15);

    // A rotation keeps the length and the component along the axis.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 100; ++i) {
        double w[3] = {u(gen), u(gen), u(gen)};
        const double ax[3] = {u(gen), u(gen), u(gen)};
        // The function receives the raw axis, so the test needs its own unit copy to measure the
        // component along it.
        double n[3] = {ax[0], ax[1], ax[2]};
        normalize3(n);
        const double len = length3(w), along = dot3(w, n);
        rotateAboutAxis(w, ax, u(gen) * kPi);
        EXPECT_NEAR(length3(w), len, 1e-12);
        EXPECT_NEAR(dot3(w, n), along, 1e-12);
    }
}

TEST(Vec, RayTriangle)
{
    const double p0[3] = {0, 0, 5}, p1[3] = {1, 0, 5}, p2[3] = {0, 1, 5};
    const double origin[3] = {0, 0, 0};
    // The value 9 is a marker that shows whether the outputs were written.
    double hit[3] = {9, 9, 9}, normal[3] = {9, 9, 9};

    // All three vertices give a dot product of -5 with this direction, so the function returns
    // before touching its outputs.
    const double back[3] = {0, 0, -1};
    EXPECT_EQ(rayTriangleIntersect(p0, p1, p2, origin, back, hit, normal), -1.0);
    EXPECT_EQ(hit[0], 9.0);  // not written
    EXPECT_EQ(normal[0], 9.0);

    // With z equal to 5 the plane is reached at t = 1. The raw normal (0, 0, 1) points along the
    // ray and must come back reversed.
    double dir[3] = {1.0 / 3, 1.0 / 3, 5};  // through the centroid
    const double t = rayTriangleIntersect(p0, p1, p2, origin, dir, hit, normal);
    EXPECT_NEAR(t, 1.0, 1e-12);
    EXPECT_LT(dot3(normal, dir), 0.0);
    EXPECT_NEAR(hit[2], 5.0, 1e-12);

    // A hit exactly on a vertex makes one of the cross products zero, which the strict inside test
    // rejects.
    const double vertex[3] = {1, 0, 5};
    EXPECT_EQ(rayTriangleIntersect(p0, p1, p2, origin, vertex, hit, normal), -1.0);
    const double inPlane[3] = {1, 0, 0};
    // The triangle lies ahead of this origin, so the early rejection passes and the zero product
    // of normal and direction decides.
    const double o2[3] = {-1, 0.2, 5};
    EXPECT_LE(rayTriangleIntersect(p0, p1, p2, o2, inPlane, hit, normal), 1e-7);
}

TEST(Vec, RaySphere)
{
    const double c[3] = {0, 0, 10};
    const double dir[3] = {0, 0, 1};
    double hit[3], normal[3];
    const double outside[3] = {0, 0, 0};
    EXPECT_DOUBLE_EQ(raySphereIntersect(c, 2.0, outside, dir, hit, normal), 8.0);
    EXPECT_DOUBLE_EQ(normal[2], -1.0);
    // From inside, the roots are 3 and -1. One lies behind the origin, so this is reported as no
    // hit.
    const double inside[3] = {0, 0, 9};
    EXPECT_EQ(raySphereIntersect(c, 2.0, inside, dir, hit, normal), -1.0);
    const double miss[3] = {0, 5, 0};
    EXPECT_EQ(raySphereIntersect(c, 2.0, miss, dir, hit, normal), -1.0);
}

TEST(Vec, Invert4dSingularLeavesMatrix)
{
    // The second column is zero and row operations keep it so. The failure therefore comes in the
    // second pass, after elimination has already changed the working copy.
    double m[16] = {1, 0, 3, 4, 5, 0, 7, 8, 9, 0, 11, 12, 13, 0, 15, 16};
    double copy[16];
    std::copy(m, m + 16, copy);
    EXPECT_EQ(invert4d(m), 0);
    EXPECT_TRUE(std::equal(m, m + 16, copy));
    float f[16] = {0};
    EXPECT_EQ(invert4f(f), 0);

    double id[16];
    identity4d(id);
    EXPECT_EQ(invert4d(id), 1);
    // Indices 0, 5, 10 and 15 are the diagonal of a row-major 4x4 matrix.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(id[i], (i % 5 == 0) ? 1.0 : 0.0);
}

TEST(Vec, InvertRandomMatrices)
{
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int trial = 0; trial < 200; ++trial) {
        double a[16], inv[16], prod[16];
        for (double& x : a)
            x = u(gen);
        std::copy(a, a + 16, inv);
        ASSERT_EQ(invert4d(inv), 1);
        multMatrixN(a, inv, prod, 4);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(prod[i], (i % 5 == 0) ? 1.0 : 0.0, 1e-9);

        // The float inverse is checked against the float input, with a much wider tolerance for
        // single precision.
        float af[16], invf[16];
        for (int i = 0; i < 16; ++i)
            af[i] = invf[i] = static_cast<float>(a[i]);
        ASSERT_EQ(invert4f(invf), 1);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 4; ++k)
                    s += af[i * 4 + k] * invf[k * 4 + j];
                EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 2e-3);
            }

        // Without pivoting: make it diagonally dominant so that every pivot is safe.
        double d[9], dinv[9], dprod[9];
        // Diagonal entries are at least 30 in magnitude, while the other two in a row sum to at
        // most 20. Elimination preserves this dominance, so no pivot reaches 0.
        for (int i = 0; i < 9; ++i)
            d[i] = u(gen) + (i % 4 == 0 ? 40.0 : 0.0);
        std::copy(d, d + 9, dinv);
        EXPECT_EQ(invertInPlaceN(dinv, 3), 0);
        multMatrixN(d, dinv, dprod, 3);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(dprod[i], (i % 4 == 0) ? 1.0 : 0.0, 1e-12);
    }
}

TEST(Vec, InvertInPlaceReportsZeroPivot)
{
    double a[4] = {0, 1, 1, 0};  // invertible, but its first pivot is 0
    EXPECT_EQ(invertInPlaceN(a, 2), -1);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[1], 1.0);
    // Elimination turns the last element into 4 - 2 * 2 = 0 in the working copy; the 4 expected
    // below proves that the copy was not written back.
    double s[4] = {1, 2, 2, 4};  // the second pivot becomes 0
    EXPECT_EQ(invertInPlaceN(s, 2), -1);
    EXPECT_EQ(s[3], 4.0);
}

TEST(Vec, TransposeAndPrint)
{
    double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    transposeN(m, 3);
    EXPECT_EQ(m[1], 4.0);
    EXPECT_EQ(m[7], 6.0);

    std::FILE* fp = std::tmpfile();
    const double two[4] = {1, 2, 3, 4.5};
    fprintMatrix(fp, "%g", two, 2, 2);
    std::rewind(fp);
    // Zero filling and reading one byte less than the size keep the text terminated.
    char buf[64] = {0};
    std::fread(buf, 1, sizeof buf - 1, fp);
    std::fclose(fp);
    EXPECT_STREQ(buf, "1 2\n3 4.5\n");

    const double v[3] = {1, 2, 3};
    testing::internal::CaptureStdout();
    printVec(v, 3);
    // The first element is printed even for a count of 0, and no separator or line end follows a
    // call, hence the joined output.
    printVec(v, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1.00000 2.00000 3.000001.00000");
}

}  // namespace
