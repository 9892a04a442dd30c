#pragma once

#include <GL/gl.h>
#include <cstdint>
#include <cstdio>

#include "foundation/powervec.h"
#include "starlist/colormap.h"
#include "starlist/colors.h"
#include "starlist/starobj.h"
#include "starlist/starparam.h"
#include "starlist/textlines.h"

struct Constellation;
struct ExtrasolarPlanet;

// Warp of a star's angle from the warp direction: (angle, angleFrm, angleTo) -> new angle, radians.
using SphWarpFn = double (*)(double, double, double);

constexpr int kNumBuckets = 64;

// The star catalogue and every star display setting. One instance in the viewer; records
// are handed out as copies. Results are 1 for success and -1 for failure unless noted.
class StarList {
public:
    StarList();
    // Releases the table, buckets and colour maps through freeFn.
    ~StarList();
    StarList(const StarList&) = delete;
    StarList& operator=(const StarList&) = delete;

    // --- Reading the catalogue ---
    // The Sun first (when withSun), then every file in order, sorted by log distance.
    int readStarFiles(int numFiles, char** fileNames, int withSun, bool quiet);
    void readStarFileList(int numFiles, char** fileNames);
    void readStarFile(const char* fileName);
    void readStarFileWithSun(const char* fileName, int withSun, bool quiet);
    // One ".star" file as a new array from allocFn (count through *count), or null.
    StarObj* readStarObj(const char* file, int* count, bool quiet);
    // Puts the n records of *records in increasing order of pos.p, in place (*records stays
    // the caller's array); equal distances keep their order in the array.
    void sortStarObj(StarObj** records, int n);
    // Sorts index[lo..hi] by decreasing pos.p of the records named; equal distances by
    // decreasing index.
    void quickSortStarIndex(int** index, const StarObj* records, int lo, int hi);
    // Merges the n sorted records of add into the sorted *table; among equal distances the
    // added records come first. With the Sun loaded it stays record 0.
    void mergeStarObj(StarObj** table, int* count, const StarObj* add, int n);
    // Index of the first record at or beyond key (n - 1 when key exceeds all), -1 when n is 0.
    int findStarByLogDistance(double key, const StarObj* records, int n);
    StarObj makeSunObj();
    void freeStars();

    // --- Reports ---
    void printStarInfo(const StarObj* star, std::FILE* fp);
    void printStarObjs(const StarObj* records, int n, std::FILE* fp);

    // --- Derived values ---
    void resetPtSize();
    void updatePtTables();
    void allocBuckets();
    void freeBuckets();
    void updateZRangeIndex();
    // Apparent magnitude of relative absolute magnitude relAbsMag at log10 distance logDist
    // metres, plus the magnitude offset.
    float apparentMag(float relAbsMag, float logDist);

    // --- Records ---
    int getStar(StarObj* out, int index);
    int getStarByHD(StarObj* out, int hd);
    // Catalogue stars, the Sun not counted.
    int getNumStars();

    // --- Motion and warp ---
    void computeStarVelocities(int updatePositions);
    void updateStarPositions();
    void setStarAtYear(int year);
    void setDatasetAtYear(int year);
    int getStarAtYear();
    int getDatasetAtYear();
    void sphWarpOn();
    void sphWarpOff();
    int setSphWarp(const double dir[3], double angleFrm, double angleTo);
    int setSphWarpFunc(SphWarpFn fn);
    double callSphWarpHook(double angle);
    int setStarPosition(PowerVec pos, int index);

    // --- Colour maps ---
    int loadColorMapBV(const char* file, float bvStart, float bvEnd);
    int loadColorMapSpType(const char* file);
    int setWhichColorMap(int which);
    void applyColorMap();

    // --- Fields ---
    AllocFn allocFn;                  // allocation of every table below
    FreeFn freeFn;                    // release of every table below
    StarObj* stars;                   // sorted by pos.p; record 0 is the Sun when withSun
    std::int32_t numStars;            // records, the Sun included
    Constellation* constellations;    // constellation records
    std::int32_t numConstellations;
    ExtrasolarPlanet* extrasolarPlanets;  // planet records
    std::int32_t numExtrasolarPlanets;
    std::int32_t* mstEdges;           // spanning tree, numStars - 1 index pairs
    std::int32_t pickingMode;         // 1 while a pick renders in selection mode
    std::int32_t withSun;             // the table begins with the Sun
    std::int32_t zFirst, zLast;       // record window of zRange_selection
    float ptFaint;                    // faint-point fraction, [0, 1]
    std::int32_t ptLarge;             // large-point size, 1..64
    std::int32_t faintThreshold;      // trunc(1024 ptFaint)
    std::int32_t largeThreshold;      // 1024 ptLarge^2
    GLuint starTexture;               // 0 = to be built by the next draw
    double energyRadius;              // half-intensity radius, fraction of texture width
    std::int32_t exposureOn, tuneOn;  // corrections active
    std::uint8_t randomBytes[256];
    std::uint8_t ditherTable[256];    // trunc(randomBytes[i] ptFaint)
    float sizeBias;                   // written by its setters, read by nothing
    std::int32_t rescaleMode;         // relLum reference: 1 brightest record, 2 refLum
    float refLum;                     // fixed reference luminosity
    std::uint8_t ptSizeTable[4096];   // point-size index per fixed-point glow value
    float intensityTable[64];         // intensity per point-size index
    std::int32_t glVersionFlag;       // 0 for the old GL versions, else -1
    ColorMapBV* bvColorMap;           // loaded B-V map
    ColorMapSpType* spColorMap;       // loaded spectral map
    ColorRGBA whiteColor;             // base colour of coloured stars
    ColorRGBA blackColor;             // colour of stars without a colour flag
    std::uint8_t gammaTable[256];     // alpha per intensity
    PointRec* buckets[kNumBuckets];   // renderer point buckets, one per size index
    std::int32_t bucketCount[kNumBuckets];  // fill of each bucket
    std::int32_t bucketCapacity;      // records per bucket
    StarParameter params;             // every display setting
    bool sphwarpOn;                   // spherical warp active
    double sphwarpDir[3];             // unit warp direction
    double sphwarpAngleFrm, sphwarpAngleTo;
    SphWarpFn sphwarpFunc;            // null: angle scaled by angleTo / angleFrm
    char spClassNames[kNumSpClasses][32];
    double skyLogDist;                // log10 metres of the sphere of constellation boundaries
    bool logScaleRangeOn;             // draw only inside the log-scale window
    double logScaleNear, logScaleFar;
};
