// The validating setters of the star display settings. Interval tests are written as "not
// inside" so that a value that is no number at all is refused like one out of range.

#include <cmath>
#include <cstring>

#include "starlist/starlist.h"

namespace {

// Both ends count as inside, so 0 and 1 pass. A NaN fails both comparisons and gives false, which
// lets callers refuse it with a plain negation.
bool inUnit(float v)
{
    return v >= 0.0f && v <= 1.0f;
}

// Correction flags: on once the factor is noticeably away from 1 (single precision).
std::int32_t awayFromOne(float v)
{
    // The result is kept as an integer flag. For example, 1.000005 differs from 1 by about 5e-6
    // and gives 0, while 1.001 gives 1.
    return std::fabs(v - 1.0f) >= 1e-5f ? 1 : 0;
}

// A new texture setting: the renderer builds the texture again at its next draw.
void releaseStarTexture(GLuint& tex)
{
    // With no texture yet, no GL call is made, so the texture setters can run before a context
    // exists. Once a texture exists, the context that owns it must be current here.
    if (tex != 0)
        glDeleteTextures(1, &tex);
    // Zero marks the texture as absent. Keeping the old name would leave a deleted texture in use
    // and let a later call delete a name GL may have handed out again.
    tex = 0;
}

bool isMinFilter(int f)
{
    // Minification may choose between mipmap levels, so all six GL modes are accepted here.
    return f == GL_LINEAR_MIPMAP_LINEAR || f == GL_LINEAR_MIPMAP_NEAREST || f == GL_NEAREST_MIPMAP_LINEAR ||
           f == GL_NEAREST_MIPMAP_NEAREST || f == GL_LINEAR || f == GL_NEAREST;
}

bool isMagFilter(int f)
{
    // Magnification never uses mipmaps, so GL allows just these two modes; a mipmap mode would
    // raise a GL error when applied.
    return f == GL_LINEAR || f == GL_NEAREST;
}

}  // namespace

// --- Selections ---

int StarList::setZRangeOn(double inMinZ, double inMaxZ)
{
    // Equal limits pass and select a single value. A refused call returns before any store, so the
    // previous selection stays in force.
    if (!(inMinZ <= inMaxZ)) {
        std::fprintf(stderr, "Err(setZRangeOn) : inMinZ > inMaxZ\n\n");
        return -1;
    }
    // One assignment replaces the flag and both limits together, so the selection is never
    // switched on with a stale limit.
    params.zRange_selection = RangeSelection{1, inMinZ, inMaxZ};
    // Must follow the store above, so that the update runs with the new limits in place.
    updateZRangeIndex();
    return 1;
}

void StarList::setZRangeOff()
{
    // Only the flag is cleared. The limits keep their values, but no setter here switches the
    // selection back on without being given limits again.
    params.zRange_selection.on = 0;
}

int StarList::setVMagRangeOn(double inMinVMag, double inMaxVMag)
{
    if (!(inMinVMag <= inMaxVMag)) {
        std::fprintf(stderr, "Err(setVMagRangeOn) : inMinVMag > inMaxVMag\n\n");
        return -1;
    }
    // Unlike the z range, this selection needs no index update after the store.
    params.Vmag_Range_selection = RangeSelection{1, inMinVMag, inMaxVMag};
    return 1;
}

void StarList::setVMagRangeOff()
{
    params.Vmag_Range_selection.on = 0;
}

int StarList::setAbsMagRangeOn(double inMinAbsMag, double inMaxAbsMag)
{
    if (!(inMinAbsMag <= inMaxAbsMag)) {
        std::fprintf(stderr, "Err(setAbsMagRangeOn) : inMinAbsMag > inMaxAbsMag\n\n");
        return -1;
    }
    params.Absmag_Range_selection = RangeSelection{1, inMinAbsMag, inMaxAbsMag};
    return 1;
}

void StarList::setAbsMagRangeOff()
{
    params.Absmag_Range_selection.on = 0;
}

// Limits one spectral class and leaves the ranges of the others alone. Both the class index and
// the interval are checked before anything is written.
int StarList::setSptypeRangeOn(int spClass, double rangeMin, double rangeMax)
{
    // spClass indexes the range and flag arrays directly, so this test is what keeps the writes
    // below within bounds.
    if (spClass < 0 || spClass >= kNumSpClasses) {
        std::fprintf(stderr, "Err(setSptypeRangeOn) : sptype out of range\n\n");
        return -1;
    }
    if (!(rangeMin <= rangeMax)) {
        std::fprintf(stderr, "Err(setSptypeRangeOn) : rangeMin should be <= rangeMax\n\n");
        return -1;
    }
    // The limits are compared as doubles but stored in single precision, so two that differ by
    // less than float resolution become equal.
    params.Sptype_selection.range[spClass][0] = static_cast<float>(rangeMin);
    params.Sptype_selection.range[spClass][1] = static_cast<float>(rangeMax);
    params.Sptype_selection.on[spClass] = 1;
    // Switching on any class also switches on the overall selection, even if setSptypeSelectionOff
    // had cleared it.
    params.sptypeSelectionOn = 1;
    return 1;
}

int StarList::setSptypeRangeOff(int spClass)
{
    if (spClass < 0 || spClass >= kNumSpClasses) {
        std::fprintf(stderr, "Err(setSptypeRangeOn) : sptype out of range\n\n");
        return -1;
    }
    params.Sptype_selection.on[spClass] = 0;
    // The overall flag is worked out again from the class flags: it stays on while at least one
    // class is still limited. With classes 2 and 4 on, switching off 2 leaves it at 1, and
    // switching off 4 then gives 0. The result replaces whatever setSptypeSelectionOn or
    // setSptypeSelectionOff had set.
    params.sptypeSelectionOn = 0;
    for (int c = 0; c < kNumSpClasses; ++c) {
        if (params.Sptype_selection.on[c])
            params.sptypeSelectionOn = 1;
    }
    return 1;
}

// Touches the overall flag alone. The class flags and ranges are kept, so this pair can suspend
// the selection and resume it without entering the ranges again.
void StarList::setSptypeSelectionOn()
{
    params.sptypeSelectionOn = 1;
}

void StarList::setSptypeSelectionOff()
{
    params.sptypeSelectionOn = 0;
}

// --- Point sizes and relative luminosity ---

int StarList::setPtFaint(float inPtFaint)
{
    if (!inUnit(inPtFaint)) {
        std::fprintf(stderr, "Err (setPtFaint) : inPtFaint out of range [0,1]\n\n");
        return -1;
    }
    ptFaint = inPtFaint;
    // The point tables are refreshed after the new value is stored; any other code that changes
    // ptFaint or ptLarge needs the same call.
    updatePtTables();
    return 1;
}

// Zero and negative sizes are refused, but a size above kMaxPtLarge is reduced to that limit and
// still reported as success. A caller cannot tell from the return value that its size was cut.
int StarList::setPtLarge(int inPtLarge)
{
    if (inPtLarge <= 0) {
        std::fprintf(stderr, "Err (setPtLarge) : inPtLarge should be positive.\n\n");
        return -1;
    }
    // Below the large threshold the renderer's size index reaches 2 ptLarge, looked up through
    // the 4096-entry size table; it must stay below the 64 intensities and buckets.
    ptLarge = inPtLarge > kMaxPtLarge ? kMaxPtLarge : inPtLarge;
    updatePtTables();
    return 1;
}

int StarList::setPXsizeTex(int inPtsizeTex)
{
    if (inPtsizeTex < 0) {
        std::fprintf(stderr, "Err (setPXsizeTex) : inPtsizeTex should be non-negative.\n\n");
        return -1;
    }
    // Large sizes are capped rather than refused: 100 is stored as 64. Zero is a valid setting.
    params.pxsizeTex = inPtsizeTex > 64 ? 64 : inPtsizeTex;
    return 1;
}

int StarList::ptSizeRescaleHint(int mode, float fixedLum)
{
    if (mode != 1 && mode != 2) {
        std::fprintf(stderr, "Err : ptSizeRescaleHint() : unknown flag!\n\n");
        return -1;
    }
    // Only mode 2 requires a positive fixedLum. In mode 1 the value is not checked, though it is
    // still stored in refLum.
    if (mode == 2 && !(fixedLum > 0.0f)) {
        std::fprintf(stderr, "Err : ptSizeRescaleHint() : fixedLum should be positive!\n\n");
        return -1;
    }
    rescaleMode = mode;
    refLum = fixedLum;
    return 1;
}

void StarList::setStarSizeBias(float bias)
{
    // Sets the bias absolutely, measured from a base of 9.7, and discards earlier increments. A
    // bias of 0.3 gives 10.0; addStarSizeBias(0.5) then makes it 10.5, and calling this again with
    // 0.3 returns to 10.0.
    sizeBias = 9.7f + bias;
}

void StarList::addStarSizeBias(float delta)
{
    // Increments accumulate on the current value and are not limited.
    sizeBias += delta;
}

// --- Star texture ---

int StarList::setStarTextureFile(const char* inTexFile, double inTexSize)
{
    // All checks come before the old texture is released, so a refused call leaves the current
    // texture and its settings usable. The other texture source setters follow the same order.
    if (!(inTexSize > 0.0)) {
        std::fprintf(stderr, "Err (setStarTextureFile) : inTexSize should be positive.\n\n");
        return -1;
    }
    if (!inTexFile || inTexFile[0] == '\0') {
        std::fprintf(stderr, "Err (setStarTextureFile) : inTexFile is NULL.\n\n");
        return -1;
    }
    // A shortened name would name another file.
    if (std::strlen(inTexFile) >= sizeof params.texture_file) {
        std::fprintf(stderr, "Err (setStarTextureFile) : inTexFile is too long.\n\n");
        return -1;
    }
    // From here on nothing can fail. The length test above left room for the terminating zero, so
    // the copy fits the buffer.
    releaseStarTexture(starTexture);
    std::strcpy(params.texture_file, inTexFile);
    params.texSize = inTexSize;
    params.texture_source = kTextureSourceFile;
    return 1;
}

// Selects the Airy source. filterSize and filterCutoff are shared with the Gauss and FFT sources,
// so the last of these setters called decides their values.
int StarList::setStarTextureAiry(float inFilterSize, float inFilterCutoff, float inTelescopeDiam)
{
    if (!inUnit(inFilterSize)) {
        std::fprintf(stderr, "Err (setStarTextureAiry) : inFilterSize should be [0,1].\n\n");
        return -1;
    }
    if (!inUnit(inFilterCutoff)) {
        std::fprintf(stderr, "Err (setStarTextureAiry) : inFilterCutoff should be [0,1].\n\n");
        return -1;
    }
    if (!(inTelescopeDiam > 0.0f)) {
        std::fprintf(stderr, "Err (setStarTextureAiry) : inTelescopeDiam should be positive.\n\n");
        return -1;
    }
    releaseStarTexture(starTexture);
    // The size is fixed for this source and replaces one given earlier to setStarTextureFile;
    // going back to a file means passing its size again.
    params.texSize = 6.0;
    params.filterSize = inFilterSize;
    params.filterCutoff = inFilterCutoff;
    params.telescopeDiam = inTelescopeDiam;
    params.texture_source = kTextureSourceAiry;
    return 1;
}

int StarList::setStarTextureGauss(float inFilterSize, float inFilterCutoff)
{
    if (!inUnit(inFilterSize)) {
        std::fprintf(stderr, "Err (setStarTextureGauss) : inFilterSize should be [0,1].\n\n");
        return -1;
    }
    if (!inUnit(inFilterCutoff)) {
        std::fprintf(stderr, "Err (setStarTextureGauss) : inFilterCutoff should be [0,1].\n\n");
        return -1;
    }
    // Released even if the new values equal the old ones, so each accepted call costs a rebuild.
    releaseStarTexture(starTexture);
    params.texSize = 6.0;
    params.filterSize = inFilterSize;
    params.filterCutoff = inFilterCutoff;
    params.texture_source = kTextureSourceGauss;
    return 1;
}

// Selects the FFT source, which has the most parameters. inFilterRGB must point to three readable
// floats.
int StarList::setStarTextureFFT(float inFilterSize, float inFilterExp, float inFilterCutoff, float inFilterOrder,
                                const float inFilterRGB[3], int inFilterType)
{
    if (!inUnit(inFilterSize)) {
        std::fprintf(stderr, "Err (setStarTextureFFT) : inFilterSize should be [0,1].\n\n");
        return -1;
    }
    if (!(inFilterExp > 0.0f)) {
        std::fprintf(stderr, "Err (setStarTextureFFT) : inFilterExp should be positive.\n\n");
        return -1;
    }
    if (!inUnit(inFilterCutoff)) {
        std::fprintf(stderr, "Err (setStarTextureFFT) : inFilterCutoff should be [0,1].\n\n");
        return -1;
    }
    if (!inUnit(inFilterRGB[0]) || !inUnit(inFilterRGB[1]) || !inUnit(inFilterRGB[2])) {
        std::fprintf(stderr, "Err (setStarTextureFFT) : inFilterRGB's values should be [0,1].\n\n");
        return -1;
    }
    // Zero is accepted for the order, while the exponent above must be strictly greater than zero.
    if (!(inFilterOrder >= 0.0f)) {
        std::fprintf(stderr, "Err (setStarTextureFFT) : inFilterOrder should be positive.\n\n");
        return -1;
    }
    if (inFilterType != _STAR_FILTER_SQUARE && inFilterType != _STAR_FILTER_CIRCULAR &&
        inFilterType != _STAR_FILTER_BUTTERWORTH) {
        std::fprintf(stderr, "Err (setStarTextureFFT) : inFilterType should be _STAR_FILTER_CIRCULAR, "
                             "_STAR_FILTER_SQUARE, or _STAR_FILTER_BUTTERWORTH.\n\n");
        return -1;
    }
    releaseStarTexture(starTexture);
    // This source uses half the fixed size of the Airy and Gauss sources.
    params.texSize = 3.0;
    params.filterSize = inFilterSize;
    params.filterExp = inFilterExp;
    params.filterCutoff = inFilterCutoff;
    params.filterOrder = inFilterOrder;
    for (int k = 0; k < 3; ++k)
        params.filterRGB[k] = inFilterRGB[k];
    params.filterType = inFilterType;
    params.texture_source = kTextureSourceFFT;
    return 1;
}

int StarList::setStarTextureParaFilter(int inTexParaMinFilter, int inTexParaMagFilter)
{
    // Both filters are checked before either is stored, so a bad magnification filter does not
    // leave a new minification filter behind.
    if (!isMinFilter(inTexParaMinFilter)) {
        std::fprintf(stderr, "Err (setStarTextureParaFilter) : inTexParaMinFilter should take values GL_NEAREST, "
                             "GL_LINEAR, etc.\n\n");
        return -1;
    }
    if (!isMagFilter(inTexParaMagFilter)) {
        std::fprintf(stderr, "Err (setStarTextureParaFilter) : inTexParaMagFilter should take values GL_NEAREST "
                             "or GL_LINEAR.\n\n");
        return -1;
    }
    // The conversion to the unsigned GL type comes after the checks, so a negative argument has
    // already been refused.
    params.texParaMinFilter = static_cast<GLenum>(inTexParaMinFilter);
    params.texParaMagFilter = static_cast<GLenum>(inTexParaMagFilter);
    return 1;
}

int StarList::setStarTextureScale(double inTexScale)
{
    if (!(inTexScale >= 0.0)) {
        std::fprintf(stderr, "Err (setStarTextureScale) : inTexScale should be non-negative.\n\n");
        return -1;
    }
    params.texScale = inTexScale;
    return 1;
}

// --- Brightness and colour ---

int StarList::setStarScale(float inStarScale)
{
    // The lower bound itself is excluded: -10 is refused and -9.9 accepted. There is no upper
    // limit.
    if (!(inStarScale > -10.0f)) {
        std::fprintf(stderr, "Err (setStarScale) : inStarScale should be greater than -10.0f.\n\n");
        return -1;
    }
    params.starScale = inStarScale;
    return 1;
}

int StarList::setExposure(float inExposure)
{
    if (!(inExposure > 0.0f)) {
        std::fprintf(stderr, "Err (setExposure) : inExposure should be positive.\n\n");
        return -1;
    }
    params.exposure = inExposure;
    // The flag is derived from the factor in the same call, so the two stay in step. An exposure
    // of 1 switches the correction off, 1.5 switches it on.
    exposureOn = awayFromOne(inExposure);
    return 1;
}

int StarList::setTuneIntensity(float inTuneIntensity)
{
    if (!(inTuneIntensity > 0.0f)) {
        std::fprintf(stderr, "Err (setTuneIntensity)  : inTuneIntensity should be positive.\n\n");
        return -1;
    }
    params.tuneIntensity = inTuneIntensity;
    // Kept in step with tuneIntensity in the same way as exposureOn with the exposure.
    tuneOn = awayFromOne(inTuneIntensity);
    return 1;
}

int StarList::setVMagMin(float inVMagMin)
{
    float v = inVMagMin;
    // Out of range input is reported but clamped instead of refused: 25 becomes 20 and -15 becomes
    // -10. The call therefore returns 1 in every case, unlike the other setters, which return -1
    // after a message.
    if (!(v >= -10.0f && v <= 20.0f)) {
        std::fprintf(stderr, "Err (setVMagMin) : inVMagMin should be reasonable range [-10,20].\n\n");
        v = v > 20.0f ? 20.0f : -10.0f;  // no number at all counts as too small
    }
    params.vmagMin = v;
    return 1;
}

int StarList::setLSR(const double inLSR[3])
{
    if (!inLSR) {
        std::fprintf(stderr, "Err (setLSR)  : inLSR input is NULL.\n\n");
        return -1;
    }
    for (int k = 0; k < 3; ++k)
        params.LSR_KM[k] = inLSR[k];
    // The velocities are computed again once all three components are stored, so they never mix
    // old and new ones.
    computeStarVelocities(1);
    return 1;
}

// --- Constellation figures, labels and planets ---
// The colour and width setters check every value before they set their flag, so a refused
// call leaves the flag and the values as they were.

int StarList::setConstellationColors(const float inLineColor[4], const float inBoundColor[4])
{
    // Line and boundary components are checked in pairs, so the first bad index is reported, with
    // the line colour first when both fail. Indices count from 0. Copying waits for a second loop,
    // because a bad last component would otherwise leave colours half replaced.
    for (int i = 0; i < 4; ++i) {
        if (!inUnit(inLineColor[i])) {
            std::fprintf(stderr,
                         "Err (setConstellationColors): the (%d)th component of inLineColor out of range [0,1]\n", i);
            return -1;
        }
        if (!inUnit(inBoundColor[i])) {
            std::fprintf(stderr,
                         "Err (setConstellationColors): the (%d)th component of inBoundColor out of range [0,1]\n",
                         i);
            return -1;
        }
    }
    params.constellation_colors.set = true;
    for (int i = 0; i < 4; ++i) {
        params.constellation_colors.line[i] = inLineColor[i];
        params.constellation_colors.bound[i] = inBoundColor[i];
    }
    return 1;
}

int StarList::setConstellationLineWidth(float inLineWidth, float inBoundWidth)
{
    // Without a current GL context the query writes nothing: width 1, which every
    // implementation supports, is the range then.
    GLfloat range[2] = {1.0f, 1.0f};
    // The limits are read at each call because they depend on the GL implementation. The query
    // writes two floats, the smallest and the largest width.
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    if (!(inLineWidth >= range[0] && inLineWidth <= range[1])) {
        std::fprintf(stderr, "Err (setConstellationLineWidth): inLineWidth out of range [%f,%f]\n", range[0],
                     range[1]);
        return -1;
    }
    if (!(inBoundWidth >= range[0] && inBoundWidth <= range[1])) {
        std::fprintf(stderr, "Err (setConstellationLineWidth): inBoundWidth out of range [%f,%f]\n", range[0],
                     range[1]);
        return -1;
    }
    params.constellation_width.set = true;
    params.constellation_width.line = inLineWidth;
    params.constellation_width.bound = inBoundWidth;
    return 1;
}

int StarList::setConstellationStipple(int inLineStipple, int inBoundStipple)
{
    // A GL stipple pattern has 16 bits, one for each step along the line. The check keeps the
    // upper half of the wider stored field zero.
    if (inLineStipple < 0 || inLineStipple > 0xFFFF) {
        std::fprintf(stderr, "Err (setConstellationStipple): inLineStipple out of range [0,0xFFFF]\n");
        return -1;
    }
    if (inBoundStipple < 0 || inBoundStipple > 0xFFFF) {
        std::fprintf(stderr, "Err (setConstellationStipple): inBoundStipple out of range [0,0xFFFF]\n");
        return -1;
    }
    params.constellation_stipple.line = static_cast<std::uint32_t>(inLineStipple);
    params.constellation_stipple.bound = static_cast<std::uint32_t>(inBoundStipple);
    return 1;
}

int StarList::setLabelScale(float inLabelScale)
{
    // Zero is allowed, and there is no upper limit.
    if (!(inLabelScale >= 0.0f)) {
        std::fprintf(stderr, "Err (setLabelScale): inLabelScale should be non-negative\n");
        return -1;
    }
    params.label_scale = inLabelScale;
    return 1;
}

int StarList::setExtrasolarPlanetOrbitScale(float inExtrasolarPlanetOrbitScale)
{
    if (!(inExtrasolarPlanetOrbitScale >= 0.0f)) {
        std::fprintf(stderr,
                     "Err (setExtrasolarPlanetOrbitScale): inExtrasolarPlanetOrbitScale should be non-negative\n");
        return -1;
    }
    params.extrasolar_planet_orbit_scale = inExtrasolarPlanetOrbitScale;
    return 1;
}

// Stores a near and far pair in logScaleNear and logScaleFar. It is separate from the star
// selection made by setZRangeOn and does not touch that selection or its index.
int StarList::setZRange(double inLogScaleNear, double inLogScaleFar)
{
    // Equal values are accepted; a reversed pair is refused and both old values stay.
    if (!(inLogScaleNear <= inLogScaleFar)) {
        std::fprintf(stderr, "Err (StarList::setZRange): inLogScaleNear should be smaller than inLogScaleFar\n\n");
        return -1;
    }
    logScaleNear = inLogScaleNear;
    logScaleFar = inLogScaleFar;
    return 1;
}
