/*
 * Gathers unrelated helpers: wall time, matrix printing, bitmap text, conversion between vectors
 * and sky angles in degrees, path cutting, and random numbers with two distributions. The samplers
 * draw nothing themselves: they map a probability passed by the caller, such as a randUnit result,
 * to a value. Only the generator keeps state, a single unsynchronized variable shared by its
 * users.
 */
#include "foundation/helpers.h"

#include "foundation/vec.h"
#include "platform/clock.h"

#include <GL/freeglut.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kPi = 3.141592653589793;

// Starting from 1, the first draw makes the state 2745024 and returns its upper bits, 41.
unsigned int g_randState = 1;

// Standard normal quantiles: (z, Phi(z) rounded to three decimals).
struct NormalRow {
    double z, p;
};
constexpr NormalRow kNormalTable[] = {
    {0.0, 0.500}, {0.05, 0.520}, {0.1, 0.540}, {0.15, 0.560}, {0.2, 0.579}, {0.25, 0.599},
    {0.3, 0.618}, {0.35, 0.637}, {0.4, 0.655}, {0.45, 0.674}, {0.5, 0.691}, {0.55, 0.709},
    {0.6, 0.726}, {0.65, 0.742}, {0.7, 0.758}, {0.75, 0.773}, {0.8, 0.788}, {0.85, 0.802},
    {0.9, 0.816}, {0.95, 0.829}, {1.0, 0.841}, {1.05, 0.853}, {1.1, 0.864}, {1.15, 0.875},
    {1.2, 0.885}, {1.25, 0.894}, {1.282, 0.900}, {1.3, 0.903}, {1.35, 0.911}, {1.4, 0.919},
    {1.45, 0.926}, {1.5, 0.933}, {1.55, 0.939}, {1.6, 0.945}, {1.645, 0.950}, {1.65, 0.951},
    {1.7, 0.955}, {1.75, 0.960}, {1.8, 0.964}, {1.85, 0.968}, {1.9, 0.971}, {1.95, 0.974},
    {1.96, 0.975}, {2.0, 0.977}, {2.05, 0.980}, {2.1, 0.982}, {2.15, 0.984}, {2.2, 0.986},
    {2.25, 0.988}, {2.3, 0.989}, {2.326, 0.990}, {2.35, 0.991}, {2.4, 0.992}, {2.45, 0.993},
    {2.5, 0.994}, {2.55, 0.995}, {2.576, 0.995}, {2.6, 0.995}, {2.65, 0.996}, {2.7, 0.997},
    {2.75, 0.997}, {2.8, 0.997}, {2.85, 0.998}, {2.9, 0.998}, {2.95, 0.998}, {3.0, 0.999},
    {DBL_MAX, 1.0},
};
constexpr int kNormalRows = sizeof kNormalTable / sizeof kNormalTable[0];

}  // namespace

double getTimeSec()
{
    const long long ms = platformWallMillis();
    return static_cast<double>(ms / 1000) + static_cast<double>(ms % 1000) / 1000.0;
}

// Prints four consecutive elements per line, so a column-major matrix shows its columns as rows.
void printMatrix4(const double m[16])
{
    for (int i = 0; i < 4; ++i)
        std::printf("%f %f %f %f\n", m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]);
}

void drawGlutString(int x, int y, const char* s, void* font)
{
    // The position passes through the current GL matrices; if it is clipped, the raster position
    // becomes invalid and the text is not drawn.
    glRasterPos2f(static_cast<float>(x), static_cast<float>(y));
    for (; *s; ++s)
        glutBitmapCharacter(font, static_cast<unsigned char>(*s));
}

void vecToRaDec(const double v[3], double* raDeg, double* decDeg)
{
    double n[3];
    copy3(n, v);
    normalize3(n);
    *decDeg = std::asin(n[2]) * 180.0 / kPi;
    // atan2 gives -180 to 180 degrees, and negative angles are moved up a full turn: (0, -1, 0)
    // gives -90 and so 270.
    double ra = std::atan2(n[1], n[0]) * 180.0 / kPi;
    if (ra < 0.0)
        ra += 360.0;
    *raDeg = ra;
}

void raDecToVec(double out[3], double raDeg, double decDeg)
{
    const double ra = raDeg / 180.0 * kPi;
    const double dec = decDeg / 180.0 * kPi;
    out[0] = std::cos(ra) * std::cos(dec);
    out[1] = std::sin(ra) * std::cos(dec);
    out[2] = std::sin(dec);
}

std::size_t directoryLength(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    const char* last = slash;
    // Either pointer may be null. Both kinds of separator count, so "a/b\\c" gives 4.
    if (!last || (back && back > last))
        last = back;
    return last ? static_cast<std::size_t>(last - path) + 1 : 0;
}

void cutToDirectory(char* path)
{
    // Keeps the trailing separator; a path without one becomes empty.
    path[directoryLength(path)] = '\0';
}

void seedRandom(unsigned int seed) { g_randState = seed; }

int nextRandom()
{
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

// Both 0 and 1 can come up, which matters to samplers that take a logarithm.
double randUnit() { return nextRandom() / 32767.0; }

double exponentialPdf(double lambda, double x)
{
    if (x < 0.0)
        return 0.0;
    return lambda * std::exp(-lambda * x);
}

// Inverts the upper tail exp(-lambda * x) = u, so u = 1 gives 0 and smaller u gives larger values.
// u must be above 0 for a finite result.
double exponentialSample(double lambda, double u) { return -std::log(u) / lambda; }

double gaussianPdf(double mean, double sigma, double x)
{
    const double d = (x - mean) / sigma;
    return std::exp(-d * d / 2.0) / (std::sqrt(6.283185307) * sigma);
}

// Looks up the quantile for p by linear interpolation in kNormalTable. The table covers only the
// upper half, so a p below 0.5 is mirrored and the sign flipped: 0.49 becomes 0.51, halfway
// between the rows for 0.500 and 0.520, giving z = 0.025 and then -0.025. The first test is
// written negated so that NaN also becomes 0.
double gaussianSample(double mean, double sigma, double p)
{
    // Outside [0, 1] the search would run past the table.
    if (!(p >= 0.0))
        p = 0.0;
    if (p > 1.0)
        p = 1.0;
    bool negate = false;
    if (p < 0.5) {
        p = (0.5 - p) + 0.5;
        negate = true;
    }
    int i = 1;
    // Stops at the first row not below p. The row before is then strictly smaller, or p is 0.5 in
    // the first interval, so repeated entries such as 0.995 cannot make the divisor zero.
    while (i < kNormalRows - 1 && p > kNormalTable[i].p)
        ++i;
    const NormalRow& lo = kNormalTable[i - 1];
    const NormalRow& hi = kNormalTable[i];
    double z = lo.z + (hi.z - lo.z) * (p - lo.p) / (hi.p - lo.p);
    if (negate)
        z = -z;
    return z * sigma + mean;
}
