#pragma once

// One frame of a miniature window, or one selection pass of it: power cubes around its
// centre, the galaxies, the bright stars and the stars nearest the main camera with their
// spanning-tree edges, the Sun and the planets, the picked star and the main camera as a
// "spacecraft" with its view pyramid; what is drawn depends on how far the window's camera
// is from the Sun. Also the two star lists the windows show.

#include "foundation/powervec.h"
#include "movie/viewrecord.h"
#include "starlist/starobj.h"

#include <GL/gl.h>

class ScaleWIM;

// Selection names: a category, then an object id.
constexpr GLuint kPickSolarSystem = 100;   // 1 Home, 2 Sun, 3..11 Mercury to Pluto
constexpr GLuint kPickStars = 101;         // 1 Home, 2..21 nearest star i + 2, 23.. bright star i + 23
constexpr GLuint kPickGalaxies = 102;      // 1 Home, 2 Milky Way, 3 LMC, 4 SMC, 5 Andromeda
constexpr GLuint kPickScreenLabels = 103;  // 1 key chart, 2 info panel, 3 spacecraft panel, 4 slider, 5 handle
constexpr int kFirstNearestId = 2;
constexpr int kFirstBrightId = 23;
constexpr int kWimSelectSize = 1024;

// Below this absVMag a catalogue star is a bright star of the windows.
constexpr float kBrightMagnitude = 2.0f;

// The fixed positions of the galaxies and the Home markers, galactic, metres.
extern const PowerVec kMilkyWayPos;
extern const PowerVec kLmcPos;
extern const PowerVec kSmcPos;
extern const PowerVec kAndromedaPos;
extern const PowerVec kFarHomePos;        // Home of the galaxy and far-star ranges
extern const PowerVec kSolarHomePos;      // the Sun, and Home of the solar-system range

// A normal frame when both are false.
void drawWIM(ScaleWIM* node, bool pickObjects, bool pickLabels);
// A position in the frame of the window being drawn; a point more than 900 units from the
// eye is pulled in along the line of sight. Returns the shrink factor (1 when not pulled in).
float toWIMFrame(PowerVec p, double out[3], ScaleWIM* node);
void drawObjectMarker(const PowerVec* pos, ScaleWIM* node, const char* name, int minExp, int maxExp,
                      double labelScale, int glName, float magnitude, int symbolType);
void drawMagnitudeSymbol(float magnitude, int symbolType);
void drawArrowRing(ScaleWIM* node, float size);
void drawGalaxies(bool pick, ScaleWIM* node);
void drawWIMStars(bool pick, ScaleWIM* node);
void drawWIMSolarSystem(bool pick, ScaleWIM* node);
void drawPickedStarMark(ScaleWIM* node);
void drawSpacecraft(const ViewRecord* view, ScaleWIM* node);
// v := the 3 x 3 rows m[0..2], m[4..6], m[8..10] times v.
void multMat34Vec3(double v[3], const double m[12]);
// log10 of |b - a| in units of 10^(a's exponent).
double logDistance(const PowerVec* a, const PowerVec* b);

// ---- the star lists (need the scene's star list)

// Copies every catalogue record after the Sun with absVMag below 2 into brightStars.
void build_bright_starlist();
// Takes the main camera and remakes the nearest stars and their edges.
void setSpacecraftView(const ViewRecord* view);
void findNearestStars();
void build_MST();

// ---- the arithmetic behind the drawing, apart from GL

// What a window shows at a log distance D of its eye from the Sun.
enum class GalaxyRange { HomeOnly, Galaxies };
enum class StarRange { HomeOnly, Stars };
enum class SolarRange { None, HomeOnly, SunAndPlanets };
struct WimScene {
    GalaxyRange galaxies;
    StarRange stars;
    SolarRange solarSystem;
};
WimScene wimSceneAt(double eyeSunLogDist);

// The label of a catalogue star: its name, or "HD" and its number when the name starts with
// '-'. out holds at least 32 characters.
void wimStarLabel(const StarObj& star, char out[32]);

// The pixel size of a projection matrix for a window height: at least 1e-7.
double wimPixelSize(const double projection[16], int height);

// The heading and pitch of a camera frame (right, up, back as columns) in a coordinate
// system; heading keeps its value when the camera looks along the system's poles.
void craftAngles(int coordSystem, const double right[3], const double up[3], const double back[3],
                 double* heading, double* pitch);

// Alpha of the view pyramid's 1-D ramp at i (128 values, 0.64 down to 0).
float pyramidRampAlpha(int i);
