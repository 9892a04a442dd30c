#pragma once

#include <cstdio>

// A point (x, y, z) times 10^p metres. Normalised: (x, y, z) a unit vector and p the log10
// of the distance in metres. Interchangeable with an array of four doubles.
struct PowerVec {
    double x, y, z, p;
};

// Zero test of every operation: |(x, y, z)| below this, whatever p is.
constexpr double kPowerVecZero = 1e-7;

int powerVecNormalize(double v[4]);
int powerVecRescale(double v[4], double newP);
PowerVec powerVecAdd(PowerVec a, PowerVec b);
PowerVec powerVecSub(PowerVec a, PowerVec b);
PowerVec powerVecScale(PowerVec v, double s);
double powerVecLength(PowerVec v);
int powerVecEqual(PowerVec a, PowerVec b);
void powerVecToVec3(PowerVec v, double targetP, double out[3]);
double* powerVecSet(double out[4], const double xyz[3], double p);
void powerVecPrint(std::FILE* fp, PowerVec v);
void powerVecPrintln(std::FILE* fp, PowerVec v);

inline double* powerVecData(PowerVec& v) { return &v.x; }
