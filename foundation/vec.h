#pragma once

#include <cstdio>

// Plain vector and matrix arithmetic on arrays of doubles. Inputs first, output last,
// except where noted. Matrices are n x n, row-major. Tolerance of the tests: 1e-7.

constexpr double kVecEps = 1e-7;

double dist2(const double* a, const double* b);
double dist3(const double* a, const double* b);
double lengthSq2(const double* v);
double lengthSq3(const double* v);
double length2(const double* v);
double length3(const double* v);
void sub2(const double* a, const double* b, double* out);
void sub3(const double* a, const double* b, double* out);
void add2(const double* a, const double* b, double* out);
void add3(const double* a, const double* b, double* out);
void addScaled2(const double* a, double s, const double* b, double* out);
void addScaled3(const double* a, double s, const double* b, double* out);
double dot2(const double* a, const double* b);
double dot3(const double* a, const double* b);
void copy2(double* dst, const double* src);
void copy3(double* dst, const double* src);
void scale2(double* v, double s);
void scale3(double* v, double s);
void divide2(double* v, double s);
void divide3(double* v, double s);
// out = s*a + t*b (output first)
void linComb2(double* out, const double* a, const double* b, double s, double t);
void linComb3(double* out, const double* a, const double* b, double s, double t);
void linComb4(double* out, const double* a, const double* b, double s, double t);
int equalEps2(const double* a, const double* b, double eps);
int equalEps3(const double* a, const double* b, double eps);
int equal2(const double* a, const double* b);
int equal3(const double* a, const double* b);
// 0 with v unchanged when its length is exactly 0, else 1.
int normalize2(double* v);
int normalize3(double* v);
int parallel2(const double* a, const double* b);
int parallel3(const double* a, const double* b);

void printVec(const double* v, int n);
double clamp01(double x);
// out must not be a or b.
void cross3(const double* a, const double* b, double* out);
void triangleNormal(const double* p0, const double* p1, const double* p2, double* out);
void sumNormalize3(const double* a, const double* b, const double* c, double* out);
double rayTriangleIntersect(const double* p0, const double* p1, const double* p2,
                            const double* origin, const double* dir, double* hit, double* normal);
double raySphereIntersect(const double* centre, double radius, const double* origin,
                          const double* dir, double* hit, double* normal);
void rotate2(double* out, const double* v, double angle);
void rotateAboutAxis(double* v, const double* axis, double angle);

void fprintMatrix(std::FILE* fp, const char* fmt, const double* m, int rows, int cols);
void transposeN(double* m, int n);
// out must be a third array.
void multMatrixN(const double* a, const double* b, double* out, int n);
void identity4d(double m[16]);
void identity4f(float m[16]);
// 1 with m inverted, 0 with m unchanged when singular.
int invert4d(double m[16]);
int invert4f(float m[16]);
// Gauss-Jordan without pivoting: 0 with a inverted, -1 with a unchanged when a pivot is 0.
int invertInPlaceN(double* a, int n);
