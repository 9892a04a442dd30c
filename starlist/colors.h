#pragma once

#include <cstdio>

// Colours, the distance ramp and the glow model of star brightness.

// Four floats, each in [0, 1] in normal use; the same layout as the float[4] colours of the records.
struct ColorRGBA {
    float r, g, b, a;
};

constexpr int kGlowTableSize = 54;
// Glow angle in degrees per table entry, and the magnitude of that angle on two curves
// (both strictly decreasing: brighter stars glow wider).
extern const double glowAngles[kGlowTableSize];
extern const double glowMagsA[kGlowTableSize];
extern const double glowMagsB[kGlowTableSize];

// Piecewise-linear value at x of the curve through n >= 2 points with strictly decreasing xs,
// extrapolated beyond both ends.
double interpTable(const double* xs, const double* ys, int n, double x);
// Glow angle in radians of a star of magnitude mag; 0 when mag > limit. blend mixes curve A
// (1) and curve B (0).
double magToGlowAngle(double mag, double limit, double blend);
// Ramp from red (0) to white (1).
ColorRGBA valueToRainbow(double v);
// White within 10^8 metres, towards red at the far edge of the scene.
ColorRGBA logDistToColor(double logDist);
// t * a + (1 - t) * b per component.
ColorRGBA lerpColor(ColorRGBA a, ColorRGBA b, float t);
ColorRGBA mulColor(ColorRGBA a, ColorRGBA b);
// 1 when every component differs by at most 1e-7, else 0.
int colorsEqual(ColorRGBA a, ColorRGBA b);
void printColor(std::FILE* fp, ColorRGBA c);
