#pragma once

// Internals of the star drawing, shared with its tests.

#include "foundation/powervec.h"

class StarList;

// Fills the point-size and intensity tables of list; glVersion is the GL version string
// (null without a context).
void buildRenderTables(StarList& list, const char* glVersion);

// Decades above the drawing unit at which a star d decades away is drawn: far stars are
// pulled in so that they stay inside the depth range.
double starDrawDecades(double d);

// Vertex of a star relative to the eye from its normalised relative position.
void placeStar(const PowerVec& rel, double scale, double out[3]);

// The eye of one frame, prepared once for the positions of all stars relative to it.
struct EyeTerm {
    PowerVec neg;        // minus the eye, normalised
    bool zero;           // the eye at the catalogue origin
    double scale;        // log10 of the drawing unit
    double unitAtNegP;   // 10^(neg.p - scale)
};
EyeTerm prepareEye(PowerVec eye);

// A star relative to the eye, as powerVecSub and then powerVecNormalize give it, with the
// powers of ten that both need taken once.
struct RelStar {
    double sum[3];   // star - eye before normalising, at the power of ten commonP
    double factor;   // 10^(commonP - scale): sum * factor is in drawing units
    PowerVec rel;    // normalised; unchanged sum when zero
    bool zero;       // the star at the eye
};
void relativeToEye(const PowerVec& star, const EyeTerm& eye, RelStar* out);

// Vertex of the star relative to the eye; the same as placeStar of its rel.
void starVertex(const RelStar& r, double scale, double out[3]);
