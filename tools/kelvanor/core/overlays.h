#pragma once

// Immediate-mode overlay drawing shared by the main view and the world-in-miniature windows:
// axes, power-of-ten labels and cubes, billboard and screen text, screen rectangles, a wire
// sphere with cached tables, celestial grids and the heads-up display. Everything draws into
// the current GL context with the current matrices and leaves the modelview mode current.

#include <functional>

// Text alignment of the text routines: 1 left, 2 centred, anything else right.
constexpr int kAlignLeft = 1;
constexpr int kAlignCentre = 2;

// log10 of a parsec in metres.
constexpr double kLogParsec = 16.4894;

void drawAxes(int labelled, const char* prefix, float labelScale);
void drawPowerLabel(int exponent, float size, const char* unit);
void drawLabelledCube(int exponent, float alpha, const char* unit);
void drawMeterCubes();
void drawParsecCubes();
void drawCubeRange(double x, double y, double z, double p, double logScale, int kmin, int kmax);
void drawBillboardText(const char* text, float size, int align, int offset);
void drawRotatedText(const char* text, float size, int align, int offset);
void drawScreenRect(float x, float y, float w, float h, const float fill[4], int outline,
                    const float line[4]);
void drawScreenText(const char* text, float x, float y, float size, int align, int offset);
// Where a roman stroke text starts, in stroke units from its anchor, for an alignment and an
// offset in '-' widths; a blank counts blank units.
float strokeTextStart(const char* text, float blank, int align, int offset);
// The roman stroke characters of a text from the current origin, a blank as a move of blank.
void drawStrokeCharacters(const char* text, float blank);
void myGlutWireSphere(float radius, int slices, int stacks);
void drawSkyGrid(int type, int detail);
void drawHUD();

// ---- the arithmetic behind the drawing, apart from GL

// One nested power-of-ten cube: side 10^k units, alpha factor before cubeAlpha.
struct CubeFade {
    int k;
    double alpha;
};

// Cubes around an eye at 10^logDist units from the origin: the seven exponents from
// trunc(logDist - 3) on, those with a positive fade 1 - |k - (logDist - 0.5)| / 2, alpha its
// square root. Returns how many were written to out (at most 7).
int powerCubeFades(double logDist, CubeFade out[7]);

// Alpha factors of the three grid spheres (coarse 24 x 12, middle 72 x 36, fine 144 x 72)
// for a field of view and a base alpha; a sphere that is not drawn has drawn = false.
struct SkyGridSphere {
    bool drawn;
    double alpha;
};
struct SkyGridFade {
    SkyGridSphere coarse, middle, fine;
};
SkyGridFade skyGridFade(double fovy, double baseAlpha);

// Factor on the label colour's alpha that gives the minor grid-point labels.
double gridLabelMinorFactor(double fovy);

// Every grid-point label of a sky grid of this type at this field of view, in drawing order:
// longitude and latitude in degrees, the text, and whether it takes the major colour.
using GridLabelFn = std::function<void(double lon, double lat, const char* text, bool major)>;
void forEachGridLabel(int type, double fovy, const GridLabelFn& fn);
