#pragma once

#include <cstdint>

#include "foundation/powervec.h"
#include "starlist/colors.h"

struct ExtrasolarPlanet;

// One star of the catalogue. Records are plain data: tables of them are moved with memcpy and
// handed out as copies.
struct StarObj {
    PowerVec catalogPos;  // file x, y, z times the SIZE scale, p = SIZE log unit; not normalised
    PowerVec pos;         // current position, normalised
    float distErr;        // fractional distance error
    double vel[3];        // km/s, catalogue frame
    double velErr[3];     // fractional error per component
    float bv;             // B-V colour index
    float lum;            // relative to absolute magnitude 0
    float fileColor[4];   // RGBA from the file
    std::int32_t hd;      // 0 when absent
    std::int32_t hic;     // 0 when absent
    char name[32];
    char constellName[32];
    char constellCode[4];
    char spClass[4];
    float spNum;         // 0..10
    char lumClass[10];   // I, II, III, IV, V or "---"
    float absVMag;       // as seen from the catalogue origin, plus (10 - vmagMin) of reading time
    float mapColor[4];   // from the active colour map
    float relAbsMag;     // -2.5 log10(lum)
    float relLum;        // lum / reference luminosity
    PowerVec velM;       // (vel + LSR) in metres per Julian year, p = 0
    std::int32_t numPlanets;
    ExtrasolarPlanet** planets;
    std::int32_t drawSize, drawIntensity;  // renderer scratch
    PowerVec drawPos;                      // renderer scratch
    float viewMag;                         // apparent magnitude from the current eye
};

// One batched point of the renderer: position relative to the eye, colour.
struct PointRec {
    double pos[3];
    ColorRGBA color;
};
