#pragma once

#include <GL/gl.h>
#include <cstdint>
#include <cstdio>

#include "foundation/powervec.h"
#include "starlist/colormap.h"
#include "starlist/colors.h"
#include "starlist/constellation.h"
#include "starlist/planets.h"
#include "starlist/starobj.h"
#include "starlist/starparam.h"
#include "starlist/textlines.h"

// Largest ptLarge: the renderer's size index reaches 2 ptLarge and must stay below kNumBuckets.
constexpr int kMaxPtLarge = 31;

// Warp of a star's angle from the warp direction: (angle, angleFrm, angleTo) -> new angle, radians.
using SphWarpFn = double (*)(double, double, double);

constexpr int kNumBuckets = 64;

// Star drawing: the flags argument of drawStars.
constexpr int kStarFileColor = 0x1;   // times the record's file colour
constexpr int kStarMapColor = 0x2;    // times the colour-map colour, when a map is loaded
constexpr int kStarWhite = 0x4;       // white base colour, no factor of its own
constexpr int kStarDistColor = 0x8;   // times the colour of the record's log distance
constexpr int kStarTextured = 0x10;   // large stars as textured sprites, when a texture exists
constexpr int kStarDepthWrite = 0x20; // write depth while drawing stars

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
    void printPlanetInfo(const ExtrasolarPlanet* planet, std::FILE* fp);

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
    // The label star of a constellation: by a word of its name or by its code, case ignored.
    int getConstellationStarByName(StarObj* out, const char* name);
    int getConstellationStarByCode(StarObj* out, const char* code);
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

    // --- Star parameters: the whole settings block and its "Star Parameters" file ---
    StarParameter getStarParameter();
    // Applies every group of the block that differs from the current settings. A refused
    // group is reported by its key and the later groups are still applied; -1 when any was
    // refused.
    int setStarParameter(StarParameter block);
    // All or nothing: the first bad line is reported and nothing is applied (-1). A file that
    // reads cleanly is applied and gives 1, even when a setting of it is refused.
    int readStarParameter(const char* file, const char* dataDir, bool quiet);
    int writeStarParameterBlock(std::FILE* fp, StarParameter block);
    int writeStarParameterToStream(std::FILE* fp);
    int writeStarParameter(const char* file);

    // --- Selection and display settings: 1 when stored, -1 (with a message) when refused ---
    int setZRangeOn(double inMinZ, double inMaxZ);
    void setZRangeOff();
    int setVMagRangeOn(double inMinVMag, double inMaxVMag);
    void setVMagRangeOff();
    int setAbsMagRangeOn(double inMinAbsMag, double inMaxAbsMag);
    void setAbsMagRangeOff();
    int setSptypeRangeOn(int spClass, double rangeMin, double rangeMax);
    int setSptypeRangeOff(int spClass);
    void setSptypeSelectionOn();
    void setSptypeSelectionOff();
    int setPtFaint(float inPtFaint);
    // Sizes above kMaxPtLarge are lowered to it.
    int setPtLarge(int inPtLarge);
    int setPXsizeTex(int inPtsizeTex);
    int ptSizeRescaleHint(int mode, float fixedLum);
    void setStarSizeBias(float bias);
    void addStarSizeBias(float delta);
    // The texture setters release the current star texture (GL context needed when one exists).
    int setStarTextureFile(const char* inTexFile, double inTexSize);
    int setStarTextureAiry(float inFilterSize, float inFilterCutoff, float inTelescopeDiam);
    int setStarTextureGauss(float inFilterSize, float inFilterCutoff);
    int setStarTextureFFT(float inFilterSize, float inFilterExp, float inFilterCutoff, float inFilterOrder,
                          const float inFilterRGB[3], int inFilterType);
    int setStarTextureParaFilter(int inTexParaMinFilter, int inTexParaMagFilter);
    int setStarTextureScale(double inTexScale);
    int setStarScale(float inStarScale);
    int setExposure(float inExposure);
    int setTuneIntensity(float inTuneIntensity);
    // Out of [-10, 20]: reported, clamped and stored; always 1.
    int setVMagMin(float inVMagMin);
    int setLSR(const double inLSR[3]);
    int setConstellationColors(const float inLineColor[4], const float inBoundColor[4]);
    // Checked against the GL line-width range of the current context ([1, 1] without one).
    int setConstellationLineWidth(float inLineWidth, float inBoundWidth);
    int setConstellationStipple(int inLineStipple, int inBoundStipple);
    int setLabelScale(float inLabelScale);
    int setExtrasolarPlanetOrbitScale(float inExtrasolarPlanetOrbitScale);
    // The log-scale window of the renderer; logScaleRangeOn is left as it is.
    int setZRange(double inLogScaleNear, double inLogScaleFar);

    // --- Colour maps ---
    int loadColorMapBV(const char* file, float bvStart, float bvEnd);
    int loadColorMapSpType(const char* file);
    int setWhichColorMap(int which);
    void applyColorMap();

    // --- Star drawing (stardraw.cpp) ---
    // Draws every selected star of the table relative to the eye of the current modelview
    // matrix, whose unit is 10^scale metres. A viewport side below 1 reads the GL viewport.
    void drawStars(double scale, int flags, int viewportW, int viewportH);
    // Renders the stars in selection mode around the window point (x, y from the top) and
    // copies the hit nearest the eye into out. The hit count; 0 (out untouched) for no hit
    // and for an overflowing selection buffer.
    int pickStar(int x, int y, double scale, StarObj* out, float pickSize, const int viewport[4]);
    // Point size in half pixels (1..63) and intensity (0..255) of a star of apparent
    // magnitude mag: 0, or 1 with *size 0 when the star is too faint to draw.
    int starPointParams(int* size, int* intensity, float mag, float starScale, float pixelAngle);
    // The same from a fixed-point glow value with dithering of faint stars; no caller.
    int starPointParamsDithered(int* size, int* intensity, int value, int seed, int faintSize,
                                int faintIntensity);
    ColorRGBA colorOfStar(const StarObj* star, int flags, int intensity);
    // 1 when the spectral selection lets the class letter and number through.
    int passSpectralFilter(char spClass, float spNum);
    // Colours and vertices of n points, inside an open point batch.
    void drawPointBucket(const PointRec* recs, int n);
    // One textured quad facing the eye at pos (relative to the eye) whose texture's
    // half-energy radius covers a point of the given size.
    void drawStarSprite(const double pos[3], const double up[3], const ColorRGBA* colour, double pixelAngle,
                        int size, double aspectCorr);
    void initRenderTables();
    // Reverses the bytes of each of count items of size bytes in place; no caller.
    void swapBytes(void* data, int count, int size);

    // --- Star textures (startexture.cpp) ---
    // (Re)builds the star texture named by *tex from texture_source as a mipmapped RGBA
    // texture and measures energyRadius; needs a GL context. 1, or -1 with *tex 0.
    int createStarTexture(GLuint* tex);
    // 64 x 64 RGBA images from allocFn (w and h set to 64); out of memory ends the process.
    unsigned char* makeAiryTexture(int* w, int* h, float filterSize, float filterCutoff, float telescopeDiam);
    unsigned char* makeGaussTexture(int* w, int* h, float filterSize, float filterCutoff);
    unsigned char* makeFFTTexture(int* w, int* h, float filterSize, float filterExp, float filterCutoff,
                                  float filterOrder, const float filterRGB[3], int filterType);
    // The texture file (PNM, else SGI) as RGBA from allocFn, resampled to power-of-two sides
    // (needs a GL context then); null with a message when it cannot be used.
    unsigned char* initFileTexture(int* w, int* h);

    // --- Spanning tree, velocity trails and distance error bars (startrails.cpp) ---
    // The minimum spanning tree of the current positions of all records, written to saveFile
    // when it is not null. -1 and no tree for fewer than two records or without memory.
    int buildMST(const char* saveFile);
    // The tree of an "MST-FILE" made for a table of as many records; -1 and no tree otherwise.
    int loadMST(const char* file);
    // The tree's edges (mstNumPoints - 1 pairs of record indices), or null without a tree.
    const std::int32_t* getMST() const { return mstNumPoints > 1 ? mstEdges : nullptr; }
    // The tree's edges as lines fading out towards 1000 drawing units from the origin.
    void drawMST(double scale, int flags);
    // For each selected star (all with onlyHD -1, else those of that HD number) a line back
    // to where it was `years` earlier, with its velocity error cross when showErrors is set
    // and the star year is not the catalogue's.
    void drawStarVelocities(double scale, double years, int showErrors, double errorScale, int onlyHD);
    // Distance error bars along the lines of sight from the catalogue origin.
    void drawStarDistErr(double scale);
    // Mean catalogue velocity (km/s) of the stars that the chosen selections let through; the
    // number of stars averaged.
    int averageSelectedVelocity(int useVmag, int useZRange, int useSptype, double out[3]);

    // --- Constellations (constellation.cpp) ---
    // Reads a constellation file against the loaded star table; all or nothing: a failed
    // load keeps the previous table.
    int loadConstellation(const char* file);
    // Boundaries, figures and names around the eye; onlyName null draws every constellation;
    // with hdCount > 0 only the segments between stars of hdList.
    void drawConstellations(double scale, int showLines, int showNames, int showBoundaries, const char* onlyName,
                            const int* hdList, int hdCount);
    // Releases the table; it is then empty.
    void freeConstellations();
    int getNumConstellations();
    const char* getConstellationName(int i);
    const char* getConstellationCode(int i);
    // 2 numSegments record indices (std::malloc; the caller frees them), or null.
    int* getConstellationLineSet(int i, int* numSegments);

    // --- Extrasolar planets (planets.cpp) and labels (labels.cpp) ---
    int loadExtrasolarPlanets(const char* file);
    // Releases the planet table and the stars' planet lists.
    void freeExtrasolarPlanets();
    // Orbits around their hosts; labelMode 1 or 2 adds the host's label (as drawLabelOfStar).
    void drawAllPlanets(double scale, int labelMode);
    void drawPlanetOfStar(const StarObj* star, double scale, int labelMode);
    void drawPlanetOfStar(int index, double scale, int labelMode);
    void drawPlanet(const ExtrasolarPlanet* p, double scale, int labelMode);
    void drawPlanet(int index, double scale, int labelMode);
    void drawOnePlanet(const ExtrasolarPlanet* p, double scale, int labelMode);
    // Ellipse of semi-major axis a and axis ratio ratio in the y-z plane, one focus at 0.
    void drawOrbitEllipse(double a, double ratio, double e);
    // mode 0 no text, 1 the name, 2 the HD number; withErrBar adds the distance-error bar.
    void drawLabelOfStar(const StarObj* star, double scale, int mode, int withErrBar);
    void drawLabelOfStar(int index, double scale, int mode, int withErrBar);
    void drawLabelOfStar(int index, double scale, const char* text, int withErrBar);
    void drawLabel(const StarObj* star, double scale, const char* text, int withErrBar);
    // Stroke text facing the viewer at the current position: align 1 ends there, 2 is
    // centred, 0 and 3 start there.
    void drawLabelText(const char* text, float size, int align);
    int getNumExtrasolarPlanets();
    const ExtrasolarPlanet* getExtrasolarPlanet(int i);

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
    std::int32_t mstNumPoints;        // records of the table the tree was made for, 0 without one
    std::int32_t pickingMode;         // 1 while a pick renders in selection mode
    std::int32_t withSun;             // the table begins with the Sun
    std::int32_t zFirst, zLast;       // record window of zRange_selection
    float ptFaint;                    // faint-point fraction, [0, 1]
    std::int32_t ptLarge;             // large-point size, 1..kMaxPtLarge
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
