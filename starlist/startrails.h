#pragma once

// Internals of the catalogue overlays (spanning tree, velocity trails, distance error bars),
// shared with their tests.

#include "foundation/powervec.h"
#include "starlist/colors.h"
#include "starlist/stardraw.h"
#include "starlist/starobj.h"

// Colour of a tree edge's end `length` drawing units from the catalogue origin: full within
// one unit, fading to nothing at 1000.
ColorRGBA mstEndColor(double length);

// Vertex relative to the eye of a normalised relative position, held at 10^3.5 drawing units
// at most (unlike stars, which are pulled in gradually).
void placeClamped(const PowerVec& rel, double scale, double out[3]);

// The eye in drawing units of a modelview matrix (column-major) made of a rotation and a
// translation.
void eyeOfModelview(const double m[16], double eye[3]);

// The vertices of one star's velocity trail, relative to the eye in drawing units.
struct TrailVertices {
    double head[3];  // the star now, pulled in like the stars
    double tail[3];  // where it was `years` earlier, held at 10^3.5 units at most
    double arm[3];   // half lengths along the drawing axes of its velocity error cross
};
// With withCross, arm is the cross of the error of errorYears years of motion.
void trailVertices(const StarObj& s, const EyeTerm& eye, double scale, double years, bool withCross,
                   double errorYears, TrailVertices* out);

// The ends of a star's distance error bar, in drawing units from the catalogue origin; false
// when the star gets no bar (error below 0.001, or not between 0.1 and 10^3.5 units away).
bool distErrorBar(const StarObj& s, double scale, double nearEnd[3], double farEnd[3]);
