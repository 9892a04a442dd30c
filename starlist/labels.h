#pragma once

// Internals shared by the drawing of constellations, planets and labels: objects placed
// around the eye of the current modelview matrix, never farther than 3.5 decades above the
// drawing unit, and the label texts of stars.

#include <cstddef>

#include "foundation/powervec.h"
#include "starlist/stardraw.h"
#include "starlist/starobj.h"

// Far objects are drawn at most this many decades above the drawing unit.
constexpr double kFarObjectDecades = 3.5;

// The eye of a modelview matrix m (column-major, as GL returns it) whose unit is 10^scale
// metres: minus the transposed rotation times the translation.
struct EyeFrame {
    double m[16];        // the modelview matrix
    double viewDir[3];   // minus its third row (not normalised)
    PowerVec eyePos;     // the eye in drawing units, p = scale
    EyeTerm eye;         // prepared for relativeToEye
};
EyeFrame eyeFrameOf(const double m[16], double scale);
// The same for the current GL modelview matrix.
EyeFrame currentEyeFrame(double scale);

// Vertex of r relative to the eye: its distance clamped at kFarObjectDecades above the
// drawing unit. Returns those decades; the most negative double (vertex 0) at the eye.
double clampedVertex(const RelStar& r, double scale, double out[3]);
// The same for a position.
double placeClamped(const PowerVec& pos, const EyeFrame& f, double out[3]);

// Loads m with its translation removed: directions around the eye.
void loadRotationOnly(const double m[16]);

// The label text of a record: mode 1 its name, mode 2 its HD number, each followed by its
// constellation unless that is unmarked. False (out empty) for any other mode.
bool starLabelText(const StarObj& star, int mode, char* out, std::size_t cap);
