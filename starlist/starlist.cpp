/*
 * Builds and keeps the table of star records, ordered by log distance in pos.p, together with the
 * tables drawing needs. A read releases the old table, optionally seeds the new one with the Sun,
 * then sorts each file's records and merges them in. Colours, relative luminosities, positions,
 * the distance window and the point buckets follow, because they depend on the finished table.
 * Memory held here goes through allocFn and freeFn, so each block must be released by the partner
 * of the function that supplied it.
 */
#include "starlist/starlist.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/fatal.h"
#include "foundation/helpers.h"
#include "foundation/imagefile.h"
#include "starlist/fft.h"
#include "starlist/mst.h"
#include "starlist/starfile.h"

StarList::StarList()
{
    stars = nullptr;
    numStars = 0;

    params = StarParameter();

    sphwarpOn = false;
    sphwarpDir[0] = 1.0;
    sphwarpDir[1] = 0.0;
    sphwarpDir[2] = 0.0;
    sphwarpAngleFrm = 90.0;
    sphwarpAngleTo = 90.0;
    sphwarpFunc = nullptr;

    // The boundary sphere lies at the light-travel distance since 1950.
    double years = getTimeSec() / 31557600.0 + 1970.0 - 1950.0;
    if (years < 1.0)
        years = 1.0;
    // For 75 years this is log10(75 * 9.461e15), about 17.85, the same log scale as pos.p.
    skyLogDist = std::log10(double(float(years * 9.461e15)));

    logScaleRangeOn = false;
    logScaleNear = -DBL_MAX;
    logScaleFar = DBL_MAX;

    constellations = nullptr;
    numConstellations = 0;
    extrasolarPlanets = nullptr;
    numExtrasolarPlanets = 0;
    mstEdges = nullptr;
    mstNumPoints = 0;
    pickingMode = 0;
    withSun = 0;
    zFirst = zLast = -1;

    sizeBias = 9.7f;
    rescaleMode = 2;
    refLum = 200000.0f;

    bvColorMap = nullptr;
    spColorMap = nullptr;
    whiteColor = ColorRGBA{1.0f, 1.0f, 1.0f, 1.0f};
    blackColor = ColorRGBA{0.0f, 0.0f, 0.0f, 1.0f};

    starTexture = 0;
    energyRadius = 0.0;
    exposureOn = 0;
    tuneOn = 0;
    // Null entries let the first allocBuckets call freeBuckets, which skips them.
    for (int i = 0; i < kNumBuckets; ++i) {
        buckets[i] = nullptr;
        bucketCount[i] = 0;
    }
    bucketCapacity = 0;

    ptFaint = 0.05f;
    ptLarge = 16;
    faintThreshold = 0;
    largeThreshold = 0;
    std::memset(ditherTable, 0, sizeof ditherTable);

    seedRandom(static_cast<unsigned int>(getTimeSec()));
    for (int i = 0; i < 256; ++i)
        randomBytes[i] = static_cast<std::uint8_t>(nextRandom() & 0xFF);

    // The factor 255.99 maps 255 to 255 after truncation, where 256 would not fit a byte; 64
    // becomes 147.
    for (int i = 0; i < 256; ++i)
        gammaTable[i] = static_cast<std::uint8_t>(255.99 * std::pow(i / 255.0, 0.4));

    static const char* const names[kNumSpClasses] = {"O", "B", "A", "F", "G", "K", "M", "Other"};
    for (int i = 0; i < kNumSpClasses; ++i) {
        std::memset(spClassNames[i], 0, sizeof spClassNames[i]);
        std::strcpy(spClassNames[i], names[i]);
    }

    // Built by the renderer on its first draw.
    std::memset(ptSizeTable, 0, sizeof ptSizeTable);
    std::memset(intensityTable, 0, sizeof intensityTable);
    glVersionFlag = 0;

    allocFn = std::malloc;
    freeFn = std::free;
    setImageFileAllocator(allocFn, freeFn);
    setMSTAllocator(allocFn, freeFn);
    setFftAllocator(allocFn, freeFn);
}

StarList::~StarList()
{
    freeStars();
    freeBuckets();
    if (mstEdges)
        freeFn(mstEdges);
    freeColorMapBV(bvColorMap, freeFn);
    freeColorMapSpType(spColorMap, freeFn);
}

// Returns 1 on success and -1 on failure. The table may move with each merge, so pointers into it
// from before the call are no longer valid.
int StarList::readStarFiles(int numFiles, char** fileNames, int inWithSun, bool quiet)
{
    // A re-read starts anew; the previous table is released first.
    freeStars();
    withSun = inWithSun;
    if (withSun) {
        stars = static_cast<StarObj*>(allocFn(sizeof(StarObj)));
        if (!stars) {
            std::fprintf(stderr, "Err: StarList::readStarFiles : Can't allocate memory.\n");
            return -1;
        }
        // The Sun enters as a one-record table, so the first file is read behind one free slot.
        // Later steps address it as stars[0], which holds as long as no catalogue record sorts
        // before its log distance of 11.0.
        stars[0] = makeSunObj();
        numStars = 1;
    }

    bool positionsSet = false;
    for (int f = 0; f < numFiles; ++f) {
        // The file's records are read behind room for the table, sorted there and merged
        // with the table in place: each record is written once and moved at most once more.
        int n = 0;
        bool sorted = false;
        // A single file in order is merged without a comparison: its records take their
        // current positions in the reader.
        StarObj* recs = readStarRecords(*this, fileNames[f], numStars, true, &n, &sorted, quiet, numFiles == 1);
        // With several files the positions must stay as read until the last merge, since merging
        // compares distances; updateReadStarPositions then moves them all at once.
        positionsSet = numFiles == 1 && sorted;
        if (!recs) {
            // The records merged so far stay, without any derived value.
            for (int i = 0; i < numStars; ++i) {
                stars[i].relAbsMag = 0.0f;
                stars[i].velM = PowerVec{0.0, 0.0, 0.0, 0.0};
                stars[i].relLum = 0.0f;
            }
            return -1;
        }
        std::fprintf(stderr, "%5d star objects from [%s]\n", n, fileNames[f]);
        // The first numStars slots are still unused room, so sorting starts behind them: with the
        // Sun in the table and 3 records read, slots 1 to 3 are sorted.
        if (!sorted)
            sortStarRecords(*this, recs + numStars, n);
        mergeStarRecordsInto(*this, recs, n);
    }

    if (bvColorMap || spColorMap)
        applyColorMap();
    // The catalogue records have their velocities, and their relative luminosities when the
    // reference is fixed, from the reader.
    if (withSun)
        setStarVelocityM(stars[0], params.LSR_KM);
    // A reference taken from the brightest star is known only after the last merge, so that mode
    // rescales the whole table here.
    if (rescaleMode != 2)
        resetPtSize();
    else if (withSun)
        stars[0].relLum = stars[0].lum / refLum;
    if (!positionsSet)
        updateReadStarPositions(*this);
    // Must follow the position update, because the window is looked up by pos.p.
    updateZRangeIndex();
    updatePtTables();
    allocBuckets();
    // The catalogue records have theirs from the reader.
    if (withSun)
        stars[0].relAbsMag = -2.5f * std::log10(stars[0].lum);
    return 1;
}

void StarList::readStarFileList(int numFiles, char** fileNames)
{
    readStarFiles(numFiles, fileNames, 0, false);
}

void StarList::readStarFile(const char* fileName)
{
    char* names[1] = {const_cast<char*>(fileName)};
    readStarFiles(1, names, 0, false);
}

void StarList::readStarFileWithSun(const char* fileName, int inWithSun, bool quiet)
{
    char* names[1] = {const_cast<char*>(fileName)};
    readStarFiles(1, names, inWithSun, quiet);
}

StarObj StarList::makeSunObj()
{
    StarObj sun;
    std::memset(&sun, 0, sizeof sun);
    sun.pos = PowerVec{0.0, 0.0, 0.0, 11.0};
    sun.catalogPos = sun.pos;
    sun.bv = 0.63f;
    sun.absVMag = -26.75f - (10.0f - params.vmagMin);
    // With vmagMin 10, absVMag is -26.75, s about 5.01e8 and lum about 0.00526. That gives a
    // relAbsMag of about 5.70, which apparentMag turns back into -26.75 at log distance 11.0.
    float s = float(std::pow(100.0, -double(sun.absVMag) / 5.0) * 0.01);
    double r = std::pow(10.0, 11.0 - 16.4894);
    sun.lum = float(r * r * double(s));
    for (int k = 0; k < 4; ++k)
        sun.fileColor[k] = 0.8f;
    std::strcpy(sun.name, "Sun");
    std::strcpy(sun.constellName, "---");
    sun.constellCode[0] = '\0';
    std::strcpy(sun.spClass, "G");
    sun.spNum = 2.0f;
    std::strcpy(sun.lumClass, "V");
    sun.numPlanets = 0;
    sun.planets = nullptr;
    return sun;
}

void StarList::freeStars()
{
    // Constellation segments and planet hosts point into the table; the planet release also
    // clears every record's planet list.
    freeConstellations();
    freeExtrasolarPlanets();
    if (stars)
        freeFn(stars);
    stars = nullptr;
    numStars = 0;
}

// Mode 1 divides by the largest lum, so 50 against a maximum of 200 gives 0.25; mode 2 divides by
// refLum. Any other mode ends the process.
void StarList::resetPtSize()
{
    float ref;
    if (rescaleMode == 1) {
        ref = 0.0f;
        for (int i = 0; i < numStars; ++i) {
            if (stars[i].lum > ref)
                ref = stars[i].lum;
        }
    } else if (rescaleMode == 2) {
        ref = refLum;
    } else {
        std::fprintf(stderr, "Err : resetPtSize() : something's wrong!\n\n");
        fatalExit(1);
    }
    for (int i = 0; i < numStars; ++i)
        stars[i].relLum = stars[i].lum / ref;
}

// Must run again after ptFaint or ptLarge changes. The defaults 0.05 and 16 give thresholds of 51
// and 262144, and dither values from 0 to 12.
void StarList::updatePtTables()
{
    faintThreshold = static_cast<std::int32_t>(1024.0f * ptFaint);
    largeThreshold = 1024 * ptLarge * ptLarge;
    for (int i = 0; i < 256; ++i)
        ditherTable[i] = static_cast<std::uint8_t>(randomBytes[i] * ptFaint);
}

void StarList::allocBuckets()
{
    freeBuckets();
    // 100 stars give 5, raised to 16; 1000 give 50; 10000 give 500, cut to 256.
    int cap = numStars / 20;
    if (cap < 16)
        cap = 16;
    if (cap > 256)
        cap = 256;
    bucketCapacity = cap;
    for (int i = 0; i < kNumBuckets; ++i) {
        buckets[i] = static_cast<PointRec*>(allocFn(sizeof(PointRec) * std::size_t(cap)));
        if (!buckets[i]) {
            std::fprintf(stderr, "Err : allocating memory for buckets!\n\n");
            fatalExit(1);
        }
    }
}

void StarList::freeBuckets()
{
    for (int i = 0; i < kNumBuckets; ++i) {
        if (buckets[i])
            freeFn(buckets[i]);
        buckets[i] = nullptr;
    }
}

// Both indices are inclusive. For distances 12, 13, 13, 15 and a window from 13 to 14 they become
// 1 and 2, whichever of the equal records the search hits.
void StarList::updateZRangeIndex()
{
    if (numStars <= 0) {
        zFirst = zLast = -1;
        return;
    }
    const RangeSelection& z = params.zRange_selection;
    // The search stops between two records that bracket the key; a record lying exactly on
    // a bound of the window belongs inside it.
    zFirst = findStarByLogDistance(z.min, stars, numStars);
    while (zFirst > 0 && stars[zFirst - 1].pos.p >= z.min)
        --zFirst;
    zLast = findStarByLogDistance(z.max, stars, numStars);
    // When even record 0 lies beyond z.max, this leaves zLast at -1, an empty range.
    if (z.max < stars[zLast].pos.p)
        --zLast;
    while (zLast + 1 < numStars && stars[zLast + 1].pos.p <= z.max)
        ++zLast;
}

float StarList::apparentMag(float relAbsMag, float logDist)
{
    // The distance term vanishes at logDist 17.4894 and grows by 5 magnitudes for each tenfold
    // distance.
    return relAbsMag + 5.0f * (logDist - 16.4894f - 1.0f) + (10.0f - params.vmagMin);
}

int StarList::getStar(StarObj* out, int index)
{
    // The index counts the Sun's record too, so the limit is numStars and not getNumStars().
    if (index < 0 || index >= numStars)
        return -1;
    *out = stars[index];
    return 1;
}

int StarList::getStarByHD(StarObj* out, int hd)
{
    // The table is ordered by distance, not by hd, hence the linear scan; among duplicates the
    // first in the table wins. The Sun's hd is zero, so a search for 0 can return it.
    for (int i = 0; i < numStars; ++i) {
        if (stars[i].hd == hd) {
            *out = stars[i];
            return 1;
        }
    }
    return -1;
}

int StarList::getNumStars()
{
    return withSun ? numStars - 1 : numStars;
}
