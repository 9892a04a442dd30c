#pragma once

// Three-dimensional scale aids of a miniature window, in window units (one unit is
// 10^logScale metres) around its centre: nested power-of-ten cubes, the power grid that takes
// the place of the cube of the camera's own decade, the power cylinder (a translucent tube of
// diameter and height 10^k metres with degree marks) and drop lines from objects to the
// cylinder's top.

class ScaleWIM;

// The coordinate-system frames: rotations that take a frame's coordinates to the galactic
// (scene) frame, as column-major GL matrices.
extern const double kSupergalacticMatrix[16];
// Points of the galactic frame carried into frame 1 (equatorial) and frame 3 (supergalactic),
// column-major 4 x 4 with only the 3 x 3 block used.
extern const double kGalacticToEquatorialPoint[16];
extern const double kGalacticToSupergalacticPoint[16];

// Turns the modelview into a window's coordinate system: 1 equatorial, 3 supergalactic, any
// other value the galactic frame unchanged.
void turnIntoCoordSystem(int coordSystem);
// A galactic point in a coordinate system's frame (any other value: unchanged).
void pointInCoordSystem(int coordSystem, const double p[3], double out[3]);

// out = the upper-left 3 x 3 block of the column-major m times v.
void multMat3Vec3(const double v[3], const double m[16], double out[3]);

void drawPowerCubes(ScaleWIM* node);
void drawPowerGrid(ScaleWIM* node, int k, float alpha);
void drawPowerCylinder(int k, ScaleWIM* node);
void drawPowerCylinderRing(ScaleWIM* node);
// p in the window frame; only with the cylinder shown and p over its disc.
void drawDropLine(const double p[3], ScaleWIM* node, const float colour[4], bool stippled);
