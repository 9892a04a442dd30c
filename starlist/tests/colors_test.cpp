/*
 * Checks the numeric helpers behind star colours and glow: table interpolation, the glow angle of
 * a magnitude, the rainbow and distance ramps, and the basic colour operations. The glow tests
 * first establish that the tables fall steadily and that interpolation is exact on entries, then
 * use that to check magToGlowAngle. The functions are called directly with plain values, with no
 * catalogue involved.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "starlist/colors.h"

TEST(GlowModel, TablesAndInterpolation)
{
    for (int k = 0; k < kGlowTableSize; ++k) {
        // The angles are (k + 1) / 36 degrees rounded to four decimals, hence the tolerance of
        // half a last digit: entry 49 is 50 / 36 = 1.38889, stored as 1.3889.
        EXPECT_NEAR(glowAngles[k], (k + 1) / 36.0, 0.00005 + 1e-12) << k;
        if (k > 0) {
            EXPECT_LT(glowMagsA[k], glowMagsA[k - 1]);
            EXPECT_LT(glowMagsB[k], glowMagsB[k - 1]);
        }
        // On an entry the curve gives that entry.
        EXPECT_DOUBLE_EQ(interpTable(glowMagsA, glowAngles, kGlowTableSize, glowMagsA[k]), glowAngles[k]);
    }
    // Linear in each segment, extrapolated beyond both ends.
    const double xs[3] = {3, 1, 0}, ys[3] = {10, 20, 40};
    // The x values fall, as the magnitudes do. 2.0 is halfway from 3 to 1, giving 15. At 5.0 the
    // first segment's slope of -5 goes on: 10 - 2 * 5 = 0. At -1.0 the last segment's slope of -20
    // gives 40 + 20 = 60.
    EXPECT_DOUBLE_EQ(interpTable(xs, ys, 3, 2.0), 15.0);
    EXPECT_DOUBLE_EQ(interpTable(xs, ys, 3, 0.25), 35.0);
    EXPECT_DOUBLE_EQ(interpTable(xs, ys, 3, 5.0), 0.0);
    EXPECT_DOUBLE_EQ(interpTable(xs, ys, 3, -1.0), 60.0);
}

TEST(GlowModel, MagnitudeToAngle)
{
    // The limit itself still glows; anything fainter gives exactly 0.
    EXPECT_GT(magToGlowAngle(10.0, 10.0, 1), 0.0);
    EXPECT_EQ(magToGlowAngle(10.0001, 10.0, 1), 0.0);
    // Between entries 49 and 50 of curve A.
    const double t = (0 - 0.0131) / (-0.0426 - 0.0131);
    const double deg = t * 1.3889 + (1 - t) * 1.3611;
    EXPECT_NEAR(deg, 1.3676, 1e-4);
    EXPECT_NEAR(magToGlowAngle(0, 10, 1), deg / 180 * M_PI, 1e-12);
    EXPECT_NEAR(magToGlowAngle(0, 10, 1), 0.023870, 1e-6);
    const double a = magToGlowAngle(3, 10, 1), b = magToGlowAngle(3, 10, 0);
    EXPECT_NEAR(b, interpTable(glowMagsB, glowAngles, kGlowTableSize, 3) / 180 * M_PI, 1e-15);
    // The third argument is the weight of curve A: 1 is A, 0 is B, and 0.5 their mean.
    EXPECT_NEAR(magToGlowAngle(3, 10, 0.5), (a + b) / 2, 1e-15);
    // Brighter than the last entry: beyond 1.5 degrees.
    EXPECT_GT(magToGlowAngle(-5, 10, 1), 1.5 / 180 * M_PI);
}

TEST(Colors, RainbowAndDistanceRamp)
{
    auto expectColor = [](ColorRGBA c, double r, double g, double b) {
        EXPECT_NEAR(c.r, r, 1e-6);
        EXPECT_NEAR(c.g, g, 1e-6);
        EXPECT_NEAR(c.b, b, 1e-6);
        EXPECT_EQ(c.a, 1.0f);
    };
    expectColor(valueToRainbow(1), 1, 1, 1);
    expectColor(valueToRainbow(0), 1, 0, 0);
    expectColor(valueToRainbow(1 - 80 / 255.0), 15 / 255.0, 1, 1);  // cyan
    expectColor(valueToRainbow(1 - 148 / 255.0), 255 * (67 / 80.0) / 255 + 15 * (13 / 80.0) / 255, 1,
                (255 * (1 - 60 / 128.0) + 60 / 128.0) / 255);
    expectColor(valueToRainbow(1 - 215.5 / 255.0), 1, 255 * (1 - 67.5 / 86) / 255, 0.5 / 255);
    expectColor(logDistToColor(7.9), 1, 1, 1);
    expectColor(logDistToColor(8), 1, 1, 1);
    expectColor(logDistToColor(27), 1, 0, 0);
    // The ramp is linear in log distance from 8 (value 1) to this end, about 26.63 (value 0), so
    // the midpoint has the colour of value 0.5.
    const double far = std::log10(4.2723) + 26;
    ColorRGBA mid = logDistToColor((8 + far) / 2);
    ColorRGBA ref = valueToRainbow(0.5);
    EXPECT_NEAR(mid.g, ref.g, 1e-6);
}

TEST(Colors, BlendProductEquality)
{
    ColorRGBA a{1, 0.5f, 0, 1}, b{0, 0.5f, 1, 0};
    // The weight belongs to the first colour: red is 0.25 * 1 + 0.75 * 0.
    ColorRGBA m = lerpColor(a, b, 0.25f);
    EXPECT_FLOAT_EQ(m.r, 0.25f);
    EXPECT_FLOAT_EQ(m.g, 0.5f);
    EXPECT_FLOAT_EQ(m.b, 0.75f);
    EXPECT_FLOAT_EQ(m.a, 0.25f);
    ColorRGBA p = mulColor(ColorRGBA{0.5f, 0.5f, 1, 1}, ColorRGBA{0.5f, 1, 0.25f, 0});
    EXPECT_EQ(p.r, 0.25f);
    EXPECT_EQ(p.b, 0.25f);
    EXPECT_EQ(p.a, 0.0f);
    EXPECT_EQ(colorsEqual(a, a), 1);
    ColorRGBA c = a;
    c.a -= 2e-7f;
    EXPECT_EQ(colorsEqual(a, c), 0);
    c = ColorRGBA{0.5f, 0.5f, 0.5f, 0.5f};
    ColorRGBA d = c;
    // One float step above 0.5 is about 6e-8 and still counts as equal, while the 2e-7 above does
    // not.
    d.r = std::nextafter(d.r, 1.0f);
    EXPECT_EQ(colorsEqual(c, d), 1);
}
