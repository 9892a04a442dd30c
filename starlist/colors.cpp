/*
 * Does colour arithmetic and turns a magnitude into a glow angle. The angle is read with
 * interpTable from two magnitude tables that share one list of angles, then blended. Distances
 * become colours by scaling their logarithm to 0..1 and passing it to valueToRainbow.
 */
#include "starlist/colors.h"

#include <cmath>

// In degrees. Entry i belongs to entry i of both magnitude tables, so the three must change
// together.
const double glowAngles[kGlowTableSize] = {
    0.0278, 0.0556, 0.0833, 0.1111, 0.1389, 0.1667, 0.1944, 0.2222, 0.25,   0.2778, 0.3056,
    0.3333, 0.3611, 0.3889, 0.4167, 0.4444, 0.4722, 0.5,    0.5278, 0.5556, 0.5833, 0.6111,
    0.6389, 0.6667, 0.6944, 0.7222, 0.75,   0.7778, 0.8056, 0.8333, 0.8611, 0.8889, 0.9167,
    0.9444, 0.9722, 1.0,    1.0278, 1.0556, 1.0833, 1.1111, 1.1389, 1.1667, 1.1944, 1.2222,
    1.25,   1.2778, 1.3056, 1.3333, 1.3611, 1.3889, 1.4167, 1.4444, 1.4722, 1.5,
};

const double glowMagsA[kGlowTableSize] = {
    10.7583, 8.8445,  7.725,   6.9308,  6.3147,  5.8113,  5.3857,  5.017,   4.6918,
    4.4009,  4.1378,  3.8976,  3.6766,  3.4719,  3.2815,  3.1033,  2.9359,  2.7781,
    2.6288,  2.4872,  2.3525,  2.224,   2.1013,  1.9838,  1.8711,  1.7628,  1.6586,
    1.5582,  1.4613,  1.3677,  1.2772,  1.1895,  1.1046,  1.0221,  0.9421,  0.8643,
    0.7887,  0.7151,  0.6433,  0.5734,  0.5053,  0.4387,  0.3738,  0.3103,  0.2482,
    0.1876,  0.1282,  0.0701,  0.0131,  -0.0426, -0.0973, -0.1509, -0.2035, -0.2551,
};

const double glowMagsB[kGlowTableSize] = {
    14.9428, 12.0061, 10.2882, 9.0694,  8.124,   7.3515,  6.6984,  6.1327,  5.6336,
    5.1873,  4.7835,  4.4148,  4.0757,  3.7617,  3.4694,  3.196,   2.9391,  2.6969,
    2.4679,  2.2506,  2.0438,  1.8467,  1.6584,  1.4781,  1.3051,  1.139,   0.9791,
    0.825,   0.6763,  0.5327,  0.3938,  0.2593,  0.1289,  0.0024,  -0.1204, -0.2398,
    -0.3558, -0.4688, -0.5789, -0.6862, -0.7908, -0.8929, -0.9926, -1.09,   -1.1852,
    -1.2783, -1.3694, -1.4586, -1.546,  -1.6316, -1.7155, -1.7977, -1.8784, -1.9576,
};

// Interpolates ys at x, where xs must run from high to low and n be at least 2. Beyond either end
// the line through the outermost pair is extended. For x = 7 in glowMagsA the pair is 7.725 and
// 6.9308, t is about 0.913 and the angle about 0.1087.
double interpTable(const double* xs, const double* ys, int n, double x)
{
    int lo, hi;
    if (x > xs[0]) {
        lo = 0;
        hi = 1;
    } else if (x < xs[n - 1]) {
        lo = n - 2;
        hi = n - 1;
    } else {
        lo = 0;
        hi = n - 1;
        // Keeps xs[lo] >= x >= xs[hi] until the two are neighbours.
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            if (xs[mid] < x)
                hi = mid;
            else
                lo = mid;
        }
    }
    double t = (x - xs[lo]) / (xs[hi] - xs[lo]);
    return t * ys[hi] + (1 - t) * ys[lo];
}

double magToGlowAngle(double mag, double limit, double blend)
{
    if (mag > limit)
        return 0.0;
    double a = interpTable(glowMagsA, glowAngles, kGlowTableSize, mag);
    double b = interpTable(glowMagsB, glowAngles, kGlowTableSize, mag);
    // A blend of 1 takes table A alone, 0 table B alone; the degrees become radians.
    return (blend * a + (1 - blend) * b) / 180.0 * M_PI;
}

// Runs from white at v = 1 (t = 0) through cyan at t = 80 to red at v = 0 (t = 255). At v = 0.5, t
// is 127.5 and the channels are about 154.5, 255 and 176.6 before scaling.
ColorRGBA valueToRainbow(double v)
{
    double t = (1 - v) * 255;
    double r, g, b;
    if (t <= 80)
        r = 255 * (1 - t / 80) + 15 * (t / 80);
    else if (t <= 81)
        r = 15;
    else if (t <= 161) {
        double s = (t - 81) / 80;
        r = 15 * (1 - s) + 255 * s;
    } else
        r = 255;

    if (t <= 148)
        g = 255;
    else if (t <= 233)
        g = 255 * (1 - (t - 148) / 86);
    else
        g = 0;

    if (t <= 88)
        b = 255;
    else if (t <= 215) {
        double s = (t - 88) / 128;
        b = 255 * (1 - s) + 1 * s;
    } else if (t <= 216)
        b = (1 - (t - 215)) * 1;
    else
        b = 0;

    return ColorRGBA{float(r / 255), float(g / 255), float(b / 255), 1.0f};
}

ColorRGBA logDistToColor(double logDist)
{
    // About 26.63. A logDist of 8 or less comes out white, one at or past this edge red, with v
    // linear between.
    const double farEdge = std::log10(4.2723) + 26;
    double v;
    if (logDist < 8)
        v = 1;
    else if (logDist > farEdge)
        v = 0;
    else
        v = (logDist - farEdge) / (8 - farEdge);
    return valueToRainbow(v);
}

// t is the weight of a, not of b: t = 1 gives a.
ColorRGBA lerpColor(ColorRGBA a, ColorRGBA b, float t)
{
    float u = 1.0f - t;
    return ColorRGBA{float(double(t) * a.r + double(u) * b.r), float(double(t) * a.g + double(u) * b.g),
                     float(double(t) * a.b + double(u) * b.b), float(double(t) * a.a + double(u) * b.a)};
}

ColorRGBA mulColor(ColorRGBA a, ColorRGBA b)
{
    return ColorRGBA{float(double(a.r) * b.r), float(double(a.g) * b.g), float(double(a.b) * b.b),
                     float(double(a.a) * b.a)};
}

int colorsEqual(ColorRGBA a, ColorRGBA b)
{
    const float x[4] = {a.r, a.g, a.b, a.a};
    const float y[4] = {b.r, b.g, b.b, b.a};
    for (int i = 0; i < 4; ++i) {
        // Written as a negated <= so that a NaN channel counts as different.
        if (!(std::fabs(double(x[i] - y[i])) <= 1e-7))
            return 0;
    }
    return 1;
}

void printColor(std::FILE* fp, ColorRGBA c)
{
    std::fprintf(fp, "color : %f %f %f %f\n", c.r, c.g, c.b, c.a);
}
