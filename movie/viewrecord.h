#pragma once

#include "foundation/powervec.h"

// One camera view: twelve doubles in this order.
struct ViewRecord {
    PowerVec viewPos;   // eye at (x, y, z) times 10^p metres
    double viewDir[3];  // view direction, any non-zero length
    double viewUp[3];   // up vector, non-zero, need not be orthogonal to viewDir
    double fovy;        // vertical field of view in degrees, > 0
    double aspect;      // width over height, > 0
};

// A unit quaternion (w, x, y, z), scalar part first.
using Quaternion = double[4];

// Interpolation method codes of the four channels.
constexpr int kInterpLinearPos = 1;
constexpr int kInterpSplinePos = 2;
constexpr int kInterpLinearQuat = 4;
constexpr int kInterpSplineQuat = 8;
constexpr int kInterpLinearFovy = 16;
constexpr int kInterpSplineFovy = 32;
constexpr int kInterpLinearAspect = 64;
constexpr int kInterpSplineAspect = 128;
