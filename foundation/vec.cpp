/*
 * Computes vector, ray, rotation and matrix results in arrays owned by the caller, keeping no
 * state between calls. The larger routines are built from the small ones: the ray tests use
 * differences, dot products and addScaled3, and the triangle normal comes from cross3. Failure is
 * reported through the return value, but the conventions differ: the normalize and invert4
 * functions return 0 for failure, the ray tests return -1, and invertInPlaceN returns 0 for
 * success. Callers must not treat the two kinds of inverter alike.
 */
#include "foundation/vec.h"

#include <cmath>
#include <cstring>

double dist2(const double* a, const double* b)
{
    const double d[2] = {a[0] - b[0], a[1] - b[1]};
    return length2(d);
}

double dist3(const double* a, const double* b)
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return length3(d);
}

double lengthSq2(const double* v) { return v[0] * v[0] + v[1] * v[1]; }
double lengthSq3(const double* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }
double length2(const double* v) { return std::sqrt(lengthSq2(v)); }
double length3(const double* v) { return std::sqrt(lengthSq3(v)); }

// Each output element depends only on the inputs at the same index, so out may be a or b. The same
// holds for the add, addScaled and linComb loops.
void sub2(const double* a, const double* b, double* out)
{
    for (int i = 0; i < 2; ++i)
        out[i] = a[i] - b[i];
}

void sub3(const double* a, const double* b, double* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

void add2(const double* a, const double* b, double* out)
{
    for (int i = 0; i < 2; ++i)
        out[i] = a[i] + b[i];
}

void add3(const double* a, const double* b, double* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + b[i];
}

void addScaled2(const double* a, double s, const double* b, double* out)
{
    for (int i = 0; i < 2; ++i)
        out[i] = a[i] + s * b[i];
}

void addScaled3(const double* a, double s, const double* b, double* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + s * b[i];
}

double dot2(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1]; }
double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void copy2(double* dst, const double* src)
{
    dst[0] = src[0];
    dst[1] = src[1];
}

void copy3(double* dst, const double* src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

void scale2(double* v, double s)
{
    v[0] *= s;
    v[1] *= s;
}

void scale3(double* v, double s)
{
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
}

// Direct division rounds each component once, whereas multiplying by 1 / s would round twice. s
// must not be 0.
void divide2(double* v, double s)
{
    v[0] /= s;
    v[1] /= s;
}

void divide3(double* v, double s)
{
    v[0] /= s;
    v[1] /= s;
    v[2] /= s;
}

void linComb2(double* out, const double* a, const double* b, double s, double t)
{
    for (int i = 0; i < 2; ++i)
        out[i] = s * a[i] + t * b[i];
}

void linComb3(double* out, const double* a, const double* b, double s, double t)
{
    for (int i = 0; i < 3; ++i)
        out[i] = s * a[i] + t * b[i];
}

void linComb4(double* out, const double* a, const double* b, double s, double t)
{
    for (int i = 0; i < 4; ++i)
        out[i] = s * a[i] + t * b[i];
}

// Compares each component separately, so the accepted region is a square around b and not a disc.
// A NaN component makes the result 0.
int equalEps2(const double* a, const double* b, double eps)
{
    return std::fabs(a[0] - b[0]) <= eps && std::fabs(a[1] - b[1]) <= eps;
}

int equalEps3(const double* a, const double* b, double eps)
{
    return std::fabs(a[0] - b[0]) <= eps && std::fabs(a[1] - b[1]) <= eps &&
           std::fabs(a[2] - b[2]) <= eps;
}

int equal2(const double* a, const double* b) { return equalEps2(a, b, kVecEps); }
int equal3(const double* a, const double* b) { return equalEps3(a, b, kVecEps); }

namespace {

// Scaled by the largest component first, so that a tiny but non-zero vector such as
// (1e-300, 0, 0) does not underflow to a zero length.
template <int N>
int normalizeN(double* v)
{
    double m = 0.0;
    for (int i = 0; i < N; ++i)
        m = std::fmax(m, std::fabs(v[i]));
    // Only an all-zero vector reaches this return, and it must come before the divisions by m.
    if (m == 0.0)
        return 0;
    double s = 0.0;
    // Every ratio is at most 1 in magnitude and one of them is exactly 1, so for finite input the
    // sum lies between 1 and N and can neither overflow nor vanish.
    for (int i = 0; i < N; ++i)
        s += (v[i] / m) * (v[i] / m);
    const double len = std::sqrt(s);
    // Dividing in two steps avoids forming m * len, which could overflow for very large
    // components.
    for (int i = 0; i < N; ++i)
        v[i] = (v[i] / m) / len;
    return 1;
}

}  // namespace

int normalize2(double* v) { return normalizeN<2>(v); }
int normalize3(double* v) { return normalizeN<3>(v); }

// The cross term grows with both lengths, so this is an absolute tolerance and not an angle. A
// zero vector counts as parallel to everything.
int parallel2(const double* a, const double* b)
{
    return std::fabs(a[0] * b[1] - a[1] * b[0]) < kVecEps;
}

// On the cross product: comparing products of components instead would call
// perpendicular vectors parallel whenever a component is 0.
int parallel3(const double* a, const double* b)
{
    double c[3];
    cross3(a, b, c);
    return std::fabs(c[0]) < kVecEps && std::fabs(c[1]) < kVecEps && std::fabs(c[2]) < kVecEps;
}

// Needs at least one element, because v[0] is printed before n is consulted. No line end is
// written.
void printVec(const double* v, int n)
{
    std::printf("%7.5f", v[0]);
    for (int i = 1; i < n; ++i)
        std::printf(" %7.5f", v[i]);
}

// NaN fails both comparisons and is returned unchanged.
double clamp01(double x)
{
    if (x < 0.0)
        return 0.0;
    if (x > 1.0)
        return 1.0;
    return x;
}

void cross3(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The normal is not unit length: its length is twice the triangle's area, and zero for collinear
// points. Swapping p1 and p2 reverses it.
void triangleNormal(const double* p0, const double* p1, const double* p2, double* out)
{
    double e1[3], e2[3];
    sub3(p1, p0, e1);
    sub3(p2, p0, e2);
    cross3(e1, e2, out);
}

void sumNormalize3(const double* a, const double* b, const double* c, double* out)
{
    // The sum is held locally, so out may be any of the inputs. It must not be zero, since its
    // length is the divisor.
    double s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = a[i] + b[i] + c[i];
    const double len = length3(s);
    for (int i = 0; i < 3; ++i)
        out[i] = s[i] / len;
}

// Returns the ray parameter t, measured in multiples of dir, which need not be a unit vector; -1
// means no hit. The plane is intersected first and the point is then tested against the three
// edges.
double rayTriangleIntersect(const double* p0, const double* p1, const double* p2,
                            const double* origin, const double* dir, double* hit, double* normal)
{
    const double* p[3] = {p0, p1, p2};
    bool ahead = false;
    // Cheap rejection: if no vertex has a positive component along dir, the whole triangle is
    // behind or beside the origin, and hit and normal stay unwritten.
    for (const double* pk : p) {
        double d[3];
        sub3(pk, origin, d);
        if (dot3(dir, d) > 0.0)
            ahead = true;
    }
    if (!ahead)
        return -1.0;

    // From here on the outputs are written even if the result is -1, so callers must check the
    // return value before using them.
    triangleNormal(p0, p1, p2, normal);
    double w[3];
    sub3(p0, origin, w);
    const double nd = dot3(normal, dir);
    // A ray in the triangle's plane never hits it.
    if (nd == 0.0)
        return -1.0;
    // Solves normal . (origin + t * dir - p0) = 0 for t. The normal's length cancels out, so it
    // need not be normalized.
    const double t = dot3(normal, w) / nd;
    // Turns the normal against the ray. This has to follow the computation of t, since nd belongs
    // to the unflipped normal and t would change sign.
    if (nd >= 0.0)
        scale3(normal, -1.0);
    addScaled3(origin, t, dir, hit);

    double a[3], b[3], c[3], e0[3], e1[3], e2[3], c0[3], c1[3], c2[3];
    sub3(p1, p0, a);
    sub3(p2, p1, b);
    sub3(p0, p2, c);
    sub3(hit, p0, e0);
    sub3(hit, p1, e1);
    sub3(hit, p2, e2);
    // Each cross product shows on which side of an edge the point lies. For the triangle (0,0),
    // (1,0), (0,1) and its centroid, all three have z = -1/3.
    cross3(e0, a, c0);
    cross3(e1, b, c1);
    cross3(e2, c, c2);
    // Inside means that all three point the same way, whichever the winding. The strict
    // comparisons exclude points on an edge or vertex, where a product is 0.
    if (dot3(c0, c1) > 0.0 && dot3(c1, c2) > 0.0 && dot3(c2, c0) > 0.0)
        return t;
    return -1.0;
}

// Substitutes the ray into the sphere equation and solves qa * t^2 + qb * t + qc = 0. For centre
// (0, 0, 10), radius 2 and a unit ray along z from the origin, the coefficients are 1, -20 and 96,
// giving t = 12 and 8. dir must not be zero, because qa is a divisor.
double raySphereIntersect(const double* centre, double radius, const double* origin,
                          const double* dir, double* hit, double* normal)
{
    double w[3];
    sub3(origin, centre, w);
    const double qa = lengthSq3(dir);
    const double qb = 2.0 * dot3(dir, w);
    const double qc = lengthSq3(w) - radius * radius;
    const double disc = qb * qb - 4.0 * qa * qc;
    if (disc < 0.0)
        return -1.0;
    const double root = std::sqrt(disc);
    const double t1 = (-qb + root) / (2.0 * qa);
    const double t2 = (-qb - root) / (2.0 * qa);
    // Both crossings must lie ahead, so an origin inside or on the sphere yields no hit. The
    // outputs are still untouched at this point.
    if (t1 <= 0.0 || t2 <= 0.0)
        return -1.0;
    const double t = t1 < t2 ? t1 : t2;
    addScaled3(origin, t, dir, hit);
    sub3(hit, centre, normal);
    normalize3(normal);
    return t;
}

void rotate2(double* out, const double* v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // Both coordinates are computed before either is stored, which allows out to be v.
    const double x = c * v[0] - s * v[1];
    const double y = s * v[0] + c * v[1];
    out[0] = x;
    out[1] = y;
}

void rotateAboutAxis(double* v, const double* axis, double angle)
{
    double n[3];
    // Works on a copy so that the caller's axis keeps its length, which may be anything but zero.
    copy3(n, axis);
    normalize3(n);
    const double x = n[0], y = n[1], z = n[2];
    const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
    // This is the axis-angle rotation matrix for a unit axis. For the z axis, k cancels and the
    // upper left block becomes the plane rotation (c, -s; s, c).
    const double m[3][3] = {
        {x * x * k + c, x * y * k - s * z, x * z * k + s * y},
        {x * y * k + s * z, y * y * k + c, y * z * k - s * x},
        {x * z * k - s * y, y * z * k + s * x, z * z * k + c},
    };
    // Each row needs the complete old v, so the result is collected here before it is copied back.
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = dot3(m[i], v);
    copy3(v, r);
}

void fprintMatrix(std::FILE* fp, const char* fmt, const double* m, int rows, int cols)
{
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            if (j > 0)
                std::fputc(' ', fp);
            // fmt is applied to one element at a time and must consume exactly one double.
            std::fprintf(fp, fmt, m[i * cols + j]);
        }
        std::fputc('\n', fp);
    }
}

void transposeN(double* m, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double t = m[i * n + j];
            m[i * n + j] = m[j * n + i];
            m[j * n + i] = t;
        }
}

void multMatrixN(const double* a, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Elements of out are cleared and accumulated while a and b are still being read, so
            // sharing storage would destroy operands.
            out[i * n + j] = 0.0;
            for (int k = 0; k < n; ++k)
                out[i * n + j] += a[i * n + k] * b[k * n + j];
        }
}

void identity4d(double m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void identity4f(float m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

namespace {

// Gauss-Jordan elimination: each row operation that turns the copy a into the identity is applied
// to inv as well, which starts as the identity and ends as the inverse.
template <typename T>
int invert4(T m[16])
{
    T a[4][4], inv[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i * 4 + j];
            inv[i][j] = (i == j) ? T(1) : T(0);
        }
    for (int i = 0; i < 4; ++i) {
        int pivot = i;
        for (int j = i + 1; j < 4; ++j)
            if (std::fabs(a[j][i]) > std::fabs(a[i][i]))  // the last such row wins
                pivot = j;
        if (pivot != i) {
            for (int k = 0; k < 4; ++k) {
                T t = a[i][k];
                a[i][k] = a[pivot][k];
                a[pivot][k] = t;
                t = inv[i][k];
                inv[i][k] = inv[pivot][k];
                inv[pivot][k] = t;
            }
        }
        // A nonzero entry below a zero diagonal would have been swapped up, so a zero here means
        // the column offers no pivot and the matrix is singular. The test is exact; nearly
        // singular input still proceeds.
        if (a[i][i] == T(0))
            return 0;
        // The pivot is saved because the loop overwrites a[i][i] with 1 at k == i, and later
        // columns still need the old value.
        const T d = a[i][i];
        for (int k = 0; k < 4; ++k) {
            a[i][k] = a[i][k] / d;
            inv[i][k] = inv[i][k] / d;
        }
        for (int j = 0; j < 4; ++j) {
            if (j == i)
                continue;
            // Saved for the same reason: a[j][i] becomes 0 partway through the loop.
            const T f = a[j][i];
            for (int k = 0; k < 4; ++k) {
                a[j][k] = a[j][k] - f * a[i][k];
                inv[j][k] = inv[j][k] - f * inv[i][k];
            }
        }
    }
    // m is written only after all four pivots succeeded, which is what leaves it unchanged on
    // failure.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i * 4 + j] = inv[i][j];
    return 1;
}

}  // namespace

int invert4d(double m[16]) { return invert4(m); }
int invert4f(float m[16]) { return invert4(m); }

// Viewing the matrix as y = A * x, pass k solves equation k for x[k] and exchanges it with y[k];
// after n passes x is expressed through y. For {2, 1, 1, 1} the first pass gives {0.5, -0.5, 0.5,
// 0.5} and the second {1, -1, -1, 2}.
int invertInPlaceN(double* a, int n)
{
    // A zero pivot would divide by zero: report it and leave the matrix as it was.
    // The elimination runs on a copy so that a pivot that becomes zero part-way through
    // leaves nothing half-inverted behind.
    double* w = new double[static_cast<size_t>(n) * n];
    std::memcpy(w, a, sizeof(double) * n * n);
    for (int k = 0; k < n; ++k) {
        if (w[k * n + k] == 0.0) {
            delete[] w;
            return -1;
        }
        // The slot now holds the reciprocal, which the column and row updates of this pass both
        // multiply by.
        w[k * n + k] = 1.0 / w[k * n + k];
        for (int i = 0; i < n; ++i)
            if (i != k)
                w[i * n + k] *= w[k * n + k];
        // Uses the already scaled column k but the still unscaled row k, so it must run between
        // those two updates. Otherwise the pivot would be divided out twice.
        for (int i = 0; i < n; ++i) {
            if (i == k)
                continue;
            for (int j = 0; j < n; ++j)
                if (j != k)
                    w[i * n + j] -= w[i * n + k] * w[k * n + j];
        }
        // Row k takes the minus sign because its other terms move across the equation when it is
        // solved for x[k].
        for (int j = 0; j < n; ++j)
            if (j != k)
                w[k * n + j] = -w[k * n + k] * w[k * n + j];
    }
    std::memcpy(a, w, sizeof(double) * n * n);
    delete[] w;
    return 0;
}
