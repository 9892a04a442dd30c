#pragma once

#include <cstdio>

#include "foundation/powervec.h"
#include "movie/viewrecord.h"

// Arithmetic on camera views for the movie path. Free functions without state; nothing allocates.
// The orientation of a view is the rotation whose matrix has the columns right, up and back
// (minus the view direction) of viewFrame.

// Orthonormal frame: dir = |viewDir|, right = |dir x viewUp|, up = |right x dir|.
void viewFrame(const ViewRecord* view, double dir[3], double up[3], double right[3]);
void viewToQuat(const ViewRecord* view, Quaternion q);
void quatToView(const Quaternion q, double dir[3], double up[3]);
// Column-major matrix with the columns (right, 0), (up, 0), (back, 0), (position, 1), the
// position in units of 10^scale metres.
void viewToMatrix(const ViewRecord* view, double scale, double m[16]);

void quatNegate(Quaternion q);
void quatConjugate(Quaternion q);
void quatCopy(Quaternion dst, const Quaternion src);
double quatDot(const Quaternion a, const Quaternion b);
// A zero quaternion stays as it is.
void quatNormalize(Quaternion q);
// out = a b, normalised; out may be a or b.
void quatMultiply(const Quaternion a, const Quaternion b, Quaternion out);
void quatPower(Quaternion q, double e);
// out may be q0 or q1.
void slerp(const Quaternion q0, const Quaternion q1, double t, int spin, Quaternion out);
void quatBezier(const Quaternion q0, const Quaternion q1, const Quaternion q2, const Quaternion q3,
                double t, Quaternion out);

double bezier1(double a0, double a1, double a2, double a3, double t);
void bezier3(const double c0[3], const double c1[3], const double c2[3], const double c3[3], double t,
             double out[3]);
PowerVec bezierPowerScaled(PowerVec p0, PowerVec p1, PowerVec p2, PowerVec p3, double t);
// The t at which bezier1 of a non-decreasing Bezier reaches x (within 1e-5).
double searchLocalT(double a0, double a1, double a2, double a3, double x);

// Channel interpolation between the control views of a segment: P0 the key view, P1 its out
// guide, P2 the next key's in guide, P3 the next key view. Each writes only its own fields.
void linearInterpPos(const ViewRecord* P0, const ViewRecord* P3, double t, ViewRecord* out);
void splineInterpPos(const ViewRecord* P0, const ViewRecord* P1, const ViewRecord* P2,
                     const ViewRecord* P3, double t, ViewRecord* out);
void linearInterpQuat(const ViewRecord* P0, const ViewRecord* P3, double t, ViewRecord* out);
void splineInterpQuat(const ViewRecord* P0, const ViewRecord* P1, const ViewRecord* P2,
                      const ViewRecord* P3, double t, ViewRecord* out);
void linearInterpFovy(const ViewRecord* P0, const ViewRecord* P3, double t, ViewRecord* out);
void splineInterpFovy(const ViewRecord* P0, const ViewRecord* P1, const ViewRecord* P2,
                      const ViewRecord* P3, double t, ViewRecord* out);
void linearInterpAspect(const ViewRecord* P0, const ViewRecord* P3, double t, ViewRecord* out);
void splineInterpAspect(const ViewRecord* P0, const ViewRecord* P1, const ViewRecord* P2,
                        const ViewRecord* P3, double t, ViewRecord* out);
// All four channels; field of view and aspect follow the time warp when either is spline.
void interpViewSegment(const ViewRecord* P0, const ViewRecord* P1, const ViewRecord* P2,
                       const ViewRecord* P3, const double warp[4], double t, int posMethod,
                       int quatMethod, int fovyMethod, int aspectMethod, ViewRecord* out);

// The five-line text form that the script reader accepts.
void printView(std::FILE* fp, const ViewRecord* view, int decimals);
void printViewDefault(std::FILE* fp, const ViewRecord* view);
