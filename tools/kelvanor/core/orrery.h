#pragma once

// The solar system of the main window: with the planetary ephemeris an orrery of the nine
// planets at the orrery's date, with fading trails, wire-cube markers and names, and the Earth
// as three textured layers (day, night lights, clouds) lit from the Sun and turned by the time
// of day; without it nine fixed orbit circles. The ephemeris frame is equatorial; the drawing
// turns it into the scene's galactic frame with one fixed rotation.

#include "foundation/powervec.h"

#include <ctime>

constexpr int kNumPlanets = 9;           // Mercury to Pluto; the index is the ephemeris body
constexpr int kPlanetNameSize = 256;
constexpr int kEarthBody = 2;            // the Earth-Moon barycentre
constexpr int kSunBody = 10;

extern const char planetNames[kNumPlanets][kPlanetNameSize];
extern const float planetColors[kNumPlanets][3];     // shared with the world-in-miniature windows
extern const double planetLogRadii[kNumPlanets];     // log10 of the mean orbit radius in metres
extern const double planetInclinations[kNumPlanets]; // orbit inclinations, degrees

// flags and frame are not used.
void drawSolarSystem(double logScale, int flags, double frame);
void drawOrrery(double logScale);
void drawPlanetOrbits(double logScale);
// earthPos and sunPos normalised, in metres; t in UTC seconds.
void drawEarth(PowerVec earthPos, PowerVec sunPos, std::time_t t);
void drawEarthGrid(int withLabels, double logScale);
// A line loop of n points on a circle about z.
void drawCircle(double radius, int n);

// ---- the arithmetic behind the drawing, apart from GL

// The fixed rotation of the ephemeris frame into the galactic frame, as the drawing applies it.
void equatorialToGalactic(const double in[3], double out[3]);

// Scene coordinates of a position in metres at a log scale: its direction times 10^d, d its
// log distance less the log scale, at most 3.5. Returns d; a zero position stays at the origin
// (with d = -logScale).
double orreryScenePosition(PowerVec metres, double logScale, double out[3]);

// The trail of a planet for a trail length in days: a step of stepDays (stepSeconds as drawn)
// and count steps back from the current date.
struct OrbitTrail {
    double stepDays;
    long stepSeconds;
    int count;
};
OrbitTrail orbitTrail(int planet, double orbitLength);

// Edge of a planet's wire cube for its compressed log distance d.
double planetMarkerSize(double d, double fovyDegrees, double labelSize);

// The Earth's turn about its axis in degrees: the time of day against the Sun's right
// ascension, so that the sub-solar meridian faces the light direction (equatorial).
double earthTurnAngle(const std::tm& utc, const double lightDir[3]);

// The Earth's drawn scale in scene units at a log scale (its diameter), 1000 times when
// enlarged.
double earthScale(double logScale, int enlarged);
