#pragma once

// Internals of the star drawing, shared with its tests.

#include "foundation/powervec.h"

class StarList;

// texture_source values.
constexpr int kTexSourceNo = 0;
constexpr int kTexSourceAiry = 1;
constexpr int kTexSourceGauss = 2;
constexpr int kTexSourceFFT = 3;
constexpr int kTexSourceFile = 4;

// Fills the point-size and intensity tables of list; glVersion is the GL version string
// (null without a context).
void buildRenderTables(StarList& list, const char* glVersion);

// Decades above the drawing unit at which a star d decades away is drawn: far stars are
// pulled in so that they stay inside the depth range.
double starDrawDecades(double d);

// Vertex of a star relative to the eye from its normalised relative position.
void placeStar(const PowerVec& rel, double scale, double out[3]);
