#pragma once

#include "starlist/starobj.h"

// One planet of a loaded extrasolar-planet catalogue.
struct ExtrasolarPlanet {
    int number;             // planet number of the catalogue line (> 0)
    int hostHD;             // host's HD number, -1 when the line gives none
    char hostName[17];      // host's name, trimmed
    float mass;             // in Jupiter masses
    float period;           // orbital period, days
    float semiMajorAxis;    // astronomical units
    float eccentricity;     // [0, 1)
    float K;                // radial-velocity semi-amplitude, m/s
    float sqrtOneMinusE2;   // sqrt(1 - eccentricity^2)
    double logOrbitRadius;  // log10 of the semi-major axis in metres
    double orbitAngle;      // degrees about orbitAxis
    double orbitAxis[3];    // unit vector
    StarObj* host;          // record of the star table, or null
};

// Moves the text after the leading white space to the start.
void trimLeadingSpace(char* s);
// Clears trailing white space, never the first character.
void trimTrailingSpaceField(char* s);
