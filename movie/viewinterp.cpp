/*
 * Blends camera views between two keys, one channel at a time: position, orientation, field of
 * view and aspect. interpViewSegment picks a linear or spline function per channel; these rest on
 * the cubic Bezier routines and on the quaternion ones. Orientation goes from view to frame to
 * quaternion, is blended there by slerp, and comes back through quatToView as direction and up
 * vector. searchLocalT inverts the time curve for field of view and aspect.
 */
#include "movie/viewinterp.h"

#include <cmath>

#include "foundation/vec.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// viewUp must not be parallel to viewDir: the first cross product would be zero and leave no right
// vector. Any other tilt is removed by the second one.
void viewFrame(const ViewRecord* view, double dir[3], double up[3], double right[3])
{
    copy3(dir, view->viewDir);
    normalize3(dir);
    cross3(dir, view->viewUp, right);
    normalize3(right);
    cross3(right, dir, up);
    normalize3(up);
}

void viewToQuat(const ViewRecord* view, Quaternion q)
{
    double dir[3], up[3], right[3];
    viewFrame(view, dir, up, right);
    // R[i][j]: row i of column j; the columns are right, up and back.
    double R[3][3];
    for (int i = 0; i < 3; ++i) {
        R[i][0] = right[i];
        R[i][1] = up[i];
        // Right x up is back, so the negated direction makes R a rotation; with +dir it would be a
        // reflection, which no quaternion represents.
        R[i][2] = -dir[i];
    }
    // For a rotation these are the squares of w, x, y and z. They add up to 1, so the largest is
    // at least 1/4 and s at least 0.5, which keeps the division below harmless. Looking down +z
    // with up +y gives the diagonal -1, 1, -1 and the candidates 0, 0, 1, 0: w is no divisor
    // there, y is.
    const double cand[4] = {
        (1.0 + R[0][0] + R[1][1] + R[2][2]) / 4.0,
        (1.0 + R[0][0] - R[1][1] - R[2][2]) / 4.0,
        (1.0 - R[0][0] + R[1][1] - R[2][2]) / 4.0,
        (1.0 - R[0][0] - R[1][1] + R[2][2]) / 4.0,
    };
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (cand[k] > cand[best])
            best = k;
    const double s = std::sqrt(cand[best]);
    const double f = 1.0 / (4.0 * s);
    // Sums and differences of mirrored entries are 4 times a product of two components, such as
    // R[0][1] + R[1][0] = 4xy, so f leaves the other component.
    switch (best) {
    case 0:
        q[0] = s;
        q[1] = (R[2][1] - R[1][2]) * f;
        q[2] = (R[0][2] - R[2][0]) * f;
        q[3] = (R[1][0] - R[0][1]) * f;
        break;
    case 1:
        q[1] = s;
        q[0] = (R[2][1] - R[1][2]) * f;
        q[2] = (R[0][1] + R[1][0]) * f;
        q[3] = (R[0][2] + R[2][0]) * f;
        break;
    case 2:
        q[2] = s;
        q[0] = (R[0][2] - R[2][0]) * f;
        q[1] = (R[0][1] + R[1][0]) * f;
        q[3] = (R[1][2] + R[2][1]) * f;
        break;
    default:
        q[3] = s;
        q[0] = (R[1][0] - R[0][1]) * f;
        q[1] = (R[0][2] + R[2][0]) * f;
        q[2] = (R[1][2] + R[2][1]) * f;
        break;
    }
    quatNormalize(q);
}

// Takes the third matrix column, negated, and the second. Every term is a product of two
// components, so q and -q give the same view.
void quatToView(const Quaternion q, double dir[3], double up[3])
{
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    dir[0] = -2.0 * (x * z + w * y);
    dir[1] = -2.0 * (y * z - w * x);
    dir[2] = -(w * w - x * x - y * y + z * z);
    up[0] = 2.0 * (x * y - w * z);
    up[1] = w * w - x * x + y * y - z * z;
    up[2] = 2.0 * (y * z + w * x);
    normalize3(dir);
    normalize3(up);
}

void viewToMatrix(const ViewRecord* view, double scale, double m[16])
{
    double dir[3], up[3], right[3], pos[3];
    viewFrame(view, dir, up, right);
    powerVecToVec3(view->viewPos, scale, pos);
    for (int i = 0; i < 3; ++i) {
        m[0 + i] = right[i];
        m[4 + i] = up[i];
        m[8 + i] = -dir[i];
        m[12 + i] = pos[i];
    }
    m[3] = m[7] = m[11] = 0.0;
    m[15] = 1.0;
}

void quatNegate(Quaternion q)
{
    for (int i = 0; i < 4; ++i)
        q[i] = -q[i];
}

void quatConjugate(Quaternion q)
{
    q[1] = -q[1];
    q[2] = -q[2];
    q[3] = -q[3];
}

void quatCopy(Quaternion dst, const Quaternion src)
{
    for (int i = 0; i < 4; ++i)
        dst[i] = src[i];
}

double quatDot(const Quaternion a, const Quaternion b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

void quatNormalize(Quaternion q)
{
    const double len = std::sqrt(quatDot(q, q));
    if (len != 0.0)
        for (int i = 0; i < 4; ++i)
            q[i] /= len;
}

void quatMultiply(const Quaternion a, const Quaternion b, Quaternion out)
{
    const double va[3] = {a[1], a[2], a[3]};
    const double vb[3] = {b[1], b[2], b[3]};
    double c[3];
    cross3(va, vb, c);
    const double w = a[0] * b[0] - dot3(va, vb);
    double r[4] = {w, 0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i)
        r[i + 1] = c[i] + b[0] * va[i] + a[0] * vb[i];
    quatCopy(out, r);
    quatNormalize(out);
}

// Multiplies the rotation angle by e. w is the cosine of half that angle, so a half turn (w = 0)
// with e = 0.5 becomes cos(pi/4) = 0.707, a quarter turn.
void quatPower(Quaternion q, double e)
{
    // A unit quaternion may carry w a rounding step beyond 1; arccos would give NaN.
    const double w = q[0] > 1.0 ? 1.0 : (q[0] < -1.0 ? -1.0 : q[0]);
    const double theta = std::acos(w);
    const double s = std::sin(theta);
    // Without an angle there is no axis to scale, and f would divide by zero.
    if (s == 0.0)
        return;
    const double f = std::sin(e * theta) / s;
    q[0] = std::cos(e * theta);
    q[1] *= f;
    q[2] *= f;
    q[3] *= f;
    quatNormalize(q);
}

void slerp(const Quaternion q0, const Quaternion q1, double t, int spin, Quaternion out)
{
    double c = quatDot(q0, q1);
    // q1 and -q1 are the same rotation; a negative cosine means that -q1 is nearer. Its weight
    // changes sign below, since q1 itself is const.
    const bool flip = c < 0.0;
    if (flip)
        c = -c;
    double w0, w1;
    // 1 - c is about theta^2 / 2, so this covers angles below some 4.5e-4 rad, where sin(theta)
    // nears zero as a divisor. It also catches a c rounded above 1, for which acos would give NaN.
    if (1.0 - c < 1e-7) {
        w0 = 1.0 - t;
        w1 = t;
    } else {
        const double theta = std::acos(c);
        // Each unit of spin adds pi on the quaternion sphere, one full extra turn of the view. At
        // t = 1 the weights are still 0 and plus or minus 1, so the end orientation does not
        // change.
        const double phi = theta + spin * kPi;
        const double s = std::sin(theta);
        w0 = std::sin(theta - t * phi) / s;
        w1 = std::sin(t * phi) / s;
    }
    if (flip)
        w1 = -w1;
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = w0 * q0[i] + w1 * q1[i];
    quatCopy(out, r);
    quatNormalize(out);
}

// De Casteljau's scheme with slerp for the straight blends: four points become three, two, then
// one. The curve passes through q0 and q3, while q1 and q2 shape it.
void quatBezier(const Quaternion q0, const Quaternion q1, const Quaternion q2, const Quaternion q3,
                double t, Quaternion out)
{
    double a[4], b[4], c[4], d[4], e[4];
    slerp(q0, q1, t, 0, a);
    slerp(q1, q2, t, 0, b);
    slerp(q2, q3, t, 0, c);
    slerp(a, b, t, 0, d);
    slerp(b, c, t, 0, e);
    slerp(d, e, t, 0, out);
}

double bezier1(double a0, double a1, double a2, double a3, double t)
{
    const double u = 1.0 - t;
    return u * u * u * a0 + 3.0 * t * u * u * a1 + 3.0 * t * t * u * a2 + t * t * t * a3;
}

void bezier3(const double c0[3], const double c1[3], const double c2[3], const double c3[3], double t,
             double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = bezier1(c0[i], c1[i], c2[i], c3[i], t);
}

PowerVec bezierPowerScaled(PowerVec p0, PowerVec p1, PowerVec p2, PowerVec p3, double t)
{
    // The weights of bezier1, but summed by powerVecAdd: each point has its own power of ten, so
    // coordinates cannot be blended directly.
    const double u = 1.0 - t;
    PowerVec sum = powerVecScale(p0, u * u * u);
    sum = powerVecAdd(sum, powerVecScale(p1, 3.0 * t * u * u));
    sum = powerVecAdd(sum, powerVecScale(p2, 3.0 * t * t * u));
    return powerVecAdd(sum, powerVecScale(p3, t * t * t));
}

double searchLocalT(double a0, double a1, double a2, double a3, double x)
{
    if (x < a0) {
        std::fprintf(stderr, "ERR in searchLocalT\n");
        return 0.0;
    }
    if (x > a3) {
        std::fprintf(stderr, "ERR in searchLocalT\n");
        return 1.0;
    }
    if (x == a0)
        return 0.0;
    if (x == a3)
        return 1.0;
    // Bisection. For the values 0, 1, 2, 3 the curve is 3t; a search for 0.75 tries t = 0.5 (1.5,
    // too high), then 0.25, which hits.
    double lo = 0.0, hi = 1.0, t = 0.5;
    // The iteration cap ends the search where the tolerance is finer than the values'
    // precision (very long segments) or the curve is not monotone.
    for (int i = 0; i < 200; ++i) {
        t = 0.5 * (lo + hi);
        const double b = bezier1(a0, a1, a2, a3, t);
        if (std::fabs(b - x) <= 1e-5)
            return t;
        if (b <= x)
            lo = t;
        else
            hi = t;
    }
    return t;
}

void linearInterpPos(const ViewRecord* P0, const ViewRecord* P3, double t, ViewRecord* out)
{
    out->viewPos = powerVecAdd(powerVecScale(P0->viewPos, 1.0 - t), powerVecScale(P3->viewPos, t));
}

void splineInterpPos(const ViewRecord* P0, const ViewRecord* P1, const ViewRecord* P2,
                     const ViewRecord* P3, double t, ViewRecord* out)
{
    out->viewPos = bezierPowerScaled(P0->viewPos, P1->viewPos, P2->viewPos, P3->viewPos, t);
}

// Even at t = 0 the result can differ from P0's stored vectors: viewDir comes back with unit
// length and viewUp orthogonal to it.
void linearInterpQuat(const ViewRecord* P0, const ViewRecord* P3, double t, ViewRecord* out)
{
    double q0[4], q3[4], q[4];
    viewToQuat(P0, q0);
    viewToQuat(P3, q3);
    if (quatDot(q0, q3) < 0.0)
        quatNegate(q3);
    slerp(q0, q3, t, 0, q);
    quatToView(q, out->viewDir, out->viewUp);
}

void splineInterpQuat(const ViewRecord* P0, const ViewRecord* P1, const ViewRecord* P2,
                      const ViewRecord* P3, double t, ViewRecord* out)
{
    double q[4][4], r[4];
    viewToQuat(P0, q[0]);
    viewToQuat(P1, q[1]);
    viewToQuat(P2, q[2]);
    viewToQuat(P3, q[3]);
    // Runs upwards because each quaternion is compared with its predecessor's corrected sign.
    for (int i = 1; i < 4; ++i)
        if (quatDot(q[i - 1], q[i]) < 0.0)
            quatNegate(q[i]);
    quatBezier(q[0], q[1], q[2], q[3], t, r);
    quatToView(r, out->viewDir, out->viewUp);
}

void linearInterpFovy(const ViewRecord* P0, const ViewRecord* P3, double t, ViewRecord* out)
{
    out->fovy = (1.0 - t) * P0->fovy + t * P3->fovy;
}

void splineInterpFovy(const ViewRecord* P0, const ViewRecord* P1, const ViewRecord* P2,
                      const ViewRecord* P3, double t, ViewRecord* out)
{
    out->fovy = bezier1(P0->fovy, P1->fovy, P2->fovy, P3->fovy, t);
}

void linearInterpAspect(const ViewRecord* P0, const ViewRecord* P3, double t, ViewRecord* out)
{
    out->aspect = (1.0 - t) * P0->aspect + t * P3->aspect;
}

void splineInterpAspect(const ViewRecord* P0, const ViewRecord* P1, const ViewRecord* P2,
                        const ViewRecord* P3, double t, ViewRecord* out)
{
    out->aspect = bezier1(P0->aspect, P1->aspect, P2->aspect, P3->aspect, t);
}

void interpViewSegment(const ViewRecord* P0, const ViewRecord* P1, const ViewRecord* P2,
                       const ViewRecord* P3, const double warp[4], double t, int posMethod,
                       int quatMethod, int fovyMethod, int aspectMethod, ViewRecord* out)
{
    double tw = t;
    // One spline channel of the two warps both. With warp 0, 0, 0, 1 the curve is t^3, so t =
    // 0.125 gives tw = 0.5, while position and orientation stay at 0.125.
    if (fovyMethod == kInterpSplineFovy || aspectMethod == kInterpSplineAspect)
        tw = searchLocalT(warp[0], warp[1], warp[2], warp[3], (warp[3] - warp[0]) * t);

    // Here and below, any code but the linear one selects the spline.
    if (posMethod == kInterpLinearPos)
        linearInterpPos(P0, P3, t, out);
    else
        splineInterpPos(P0, P1, P2, P3, t, out);
    if (quatMethod == kInterpLinearQuat)
        linearInterpQuat(P0, P3, t, out);
    else
        splineInterpQuat(P0, P1, P2, P3, t, out);
    if (fovyMethod == kInterpLinearFovy)
        linearInterpFovy(P0, P3, tw, out);
    else
        splineInterpFovy(P0, P1, P2, P3, tw, out);
    if (aspectMethod == kInterpLinearAspect)
        linearInterpAspect(P0, P3, tw, out);
    else
        splineInterpAspect(P0, P1, P2, P3, tw, out);
}

void printView(std::FILE* fp, const ViewRecord* view, int decimals)
{
    PowerVec pos = view->viewPos;
    powerVecNormalize(powerVecData(pos));
    // Adding 0.0 turns the -0 of a power in (-1, 0) into 0, so it prints without a sign.
    const double n = std::trunc(pos.p) + 0.0;
    // Moves the fraction of the power into the coordinates so that a whole power is printed: p =
    // 2.5 leaves 2 and multiplies them by 10^0.5 = 3.162.
    const double f = std::pow(10.0, pos.p - n);
    pos.x *= f;
    pos.y *= f;
    pos.z *= f;
    pos.p = n;
    const int d = decimals;
    std::fprintf(fp, "viewPos   = %2.*f %2.*f %2.*f %2.*f\n", d, pos.x, d, pos.y, d, pos.z, d, pos.p);
    std::fprintf(fp, "viewDir   = %2.*f %2.*f %2.*f\n", d, view->viewDir[0], d, view->viewDir[1], d,
                 view->viewDir[2]);
    std::fprintf(fp, "viewUp    = %2.*f %2.*f %2.*f\n", d, view->viewUp[0], d, view->viewUp[1], d,
                 view->viewUp[2]);
    std::fprintf(fp, "fovy      = %2.*f\n", d, view->fovy);
    std::fprintf(fp, "aspect    = %2.*f\n", d, view->aspect);
}

void printViewDefault(std::FILE* fp, const ViewRecord* view) { printView(fp, view, 5); }
