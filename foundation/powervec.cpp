/*
 * Calculates with vectors held as x, y, z times 10 to the power p, which keeps very large and very
 * small lengths within reach. Normalizing moves the length into p, and rescaling moves it back for
 * a chosen exponent. Addition needs both steps, and subtraction and comparison are built on
 * addition.
 */
#include "foundation/powervec.h"

#include <cfloat>
#include <cmath>

namespace {

double len3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// A vector too short to have a direction gives -1 and stays unchanged, which avoids log10(0) and a
// division by zero.
int powerVecNormalize(double v[4])
{
    const double len = len3(v);
    if (std::fabs(len) < kPowerVecZero)
        return -1;
    v[3] += std::log10(len);
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
    return 1;
}

// Keeps the value while changing the exponent: (2, 0, 0) with p 3 becomes (200, 0, 0) with newP 1.
// The result is -1 when the new length exceeds FLT_MAX, but v is changed even then.
int powerVecRescale(double v[4], double newP)
{
    if (std::fabs(v[3] - newP) < kPowerVecZero)
        return 1;
    const double len = len3(v);
    if (len < kPowerVecZero) {
        v[3] = newP;
        return 1;
    }
    const double logDist = std::log10(len) + v[3];
    const double f = std::pow(10.0, v[3] - newP);
    v[3] = newP;
    v[0] *= f;
    v[1] *= f;
    v[2] *= f;
    return std::log10(static_cast<double>(FLT_MAX)) >= logDist - newP ? 1 : -1;
}

PowerVec powerVecAdd(PowerVec a, PowerVec b)
{
    const bool aZero = powerVecNormalize(powerVecData(a)) < 0;
    const bool bZero = powerVecNormalize(powerVecData(b)) < 0;
    if (aZero)
        return b;
    if (bZero)
        return a;
    // Beyond 15 decades the smaller vector lies at about the limit of a double's precision, so the
    // larger one is returned normalized.
    if (a.p > b.p + 15.0)
        return a;
    if (b.p > a.p + 15.0)
        return b;
    // The larger exponent is lowered to the smaller: 100 along x plus 1 along y gives (100, 1, 0)
    // with p 0. The sum is not normalized.
    if (a.p > b.p)
        powerVecRescale(powerVecData(a), b.p);
    else
        powerVecRescale(powerVecData(b), a.p);
    return PowerVec{a.x + b.x, a.y + b.y, a.z + b.z, a.p};
}

PowerVec powerVecSub(PowerVec a, PowerVec b) { return powerVecAdd(a, powerVecScale(b, -1.0)); }

PowerVec powerVecScale(PowerVec v, double s) { return PowerVec{s * v.x, s * v.y, s * v.z, v.p}; }

double powerVecLength(PowerVec v)
{
    // After normalizing, p alone holds the length: (3, 4, 0) with p 2 gives 500.
    if (powerVecNormalize(powerVecData(v)) < 0)
        return 0.0;
    return std::pow(10.0, v.p);
}

int powerVecEqual(PowerVec a, PowerVec b)
{
    // The tolerance applies to the difference at the smaller exponent, so it scales with the
    // vectors. Two zero vectors are equal whatever their exponents.
    PowerVec d = powerVecSub(a, b);
    return powerVecNormalize(powerVecData(d)) < 0 ? 1 : 0;
}

void powerVecToVec3(PowerVec v, double targetP, double out[3])
{
    const double f = std::pow(10.0, v.p - targetP);
    out[0] = v.x * f;
    out[1] = v.y * f;
    out[2] = v.z * f;
}

double* powerVecSet(double out[4], const double xyz[3], double p)
{
    out[0] = xyz[0];
    out[1] = xyz[1];
    out[2] = xyz[2];
    out[3] = p;
    return out;
}

void powerVecPrint(std::FILE* fp, PowerVec v) { std::fprintf(fp, "%f %f %f (%f)", v.x, v.y, v.z, v.p); }

void powerVecPrintln(std::FILE* fp, PowerVec v) { std::fprintf(fp, "%f %f %f (%f)\n", v.x, v.y, v.z, v.p); }
