#pragma once

// Small helpers shared by several subsystems.

#include <cstddef>

// Current calendar time in seconds with millisecond resolution.
double getTimeSec();
void printMatrix4(const double m[16]);
// Bitmap text in the current GL window at raster position (x, y); font is a GLUT bitmap font.
void drawGlutString(int x, int y, const char* s, void* font);
void vecToRaDec(const double v[3], double* raDeg, double* decDeg);
void raDecToVec(double out[3], double raDeg, double decDeg);
void cutToDirectory(char* path);
// Characters of path up to and including its last '/' or '\\', whichever comes later; 0 when it
// has neither. The one rule of every directory-of-a-path operation.
std::size_t directoryLength(const char* path);

// The system's random generator: state = state * 214013 + 2531011 (mod 2^32),
// each draw yields (state >> 16) & 0x7FFF.
constexpr int kRandMax = 32767;
void seedRandom(unsigned int seed);
int nextRandom();
double randUnit();
double exponentialPdf(double lambda, double x);
double exponentialSample(double lambda, double u);
double gaussianPdf(double mean, double sigma, double x);
double gaussianSample(double mean, double sigma, double p);
