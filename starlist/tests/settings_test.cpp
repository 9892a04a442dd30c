// The validating setters: both ends of every interval, the exact messages, the precision of
// the comparisons, and "a refused call changes nothing".

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "starlist/starlist.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The bytes of everything a setter may write.
std::vector<unsigned char> snapshot(const StarList& l)
{
    // The fields are appended in a fixed order as raw bytes, so two snapshots of one object are
    // equal exactly when no byte changed. Padding is copied too, which is harmless for the same
    // object before and after a call, but makes snapshots of two different lists unfit for
    // comparison.
    std::vector<unsigned char> b;
    auto add = [&b](const void* p, std::size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        b.insert(b.end(), c, c + n);
    };
    add(&l.params, sizeof l.params);
    add(&l.ptFaint, sizeof l.ptFaint);
    add(&l.ptLarge, sizeof l.ptLarge);
    add(&l.faintThreshold, sizeof l.faintThreshold);
    add(&l.largeThreshold, sizeof l.largeThreshold);
    // The table is passed without an address operator, and sizeof covers all of it only as long as
    // it is an array member. As a pointer it would add just the first few bytes.
    add(l.ditherTable, sizeof l.ditherTable);
    add(&l.starTexture, sizeof l.starTexture);
    add(&l.exposureOn, sizeof l.exposureOn);
    add(&l.tuneOn, sizeof l.tuneOn);
    add(&l.sizeBias, sizeof l.sizeBias);
    add(&l.rescaleMode, sizeof l.rescaleMode);
    add(&l.refLum, sizeof l.refLum);
    add(&l.logScaleNear, sizeof l.logScaleNear);
    add(&l.logScaleFar, sizeof l.logScaleFar);
    // A setter that writes a field outside this list needs that field added here. Otherwise a
    // refused call could change it and the comparison would still succeed.
    add(&l.logScaleRangeOn, sizeof l.logScaleRangeOn);
    return b;
}

// One row of the table: a call made on a fresh list and what it must return, print and store.
// Result and message are independent, because a clamping setter succeeds and still prints a
// message.
struct SetterCase {
    // Goes into the failure trace, as the one loop runs all rows and a failed line number alone
    // would not tell which.
    const char* name;
    std::function<int(StarList&)> call;
    int result;
    const char* message;                      // exact standard-error text
    std::function<void(const StarList&)> check;  // accepted calls; null for refused ones
};

// Valid components with both ends of [0,1] among them, so the calls that use it can be refused
// only for another argument.
const float kRGB[3] = {0.5f, 1.0f, 0.0f};
// The two colours differ at components 0 and 1, which lets a check tell a swapped line and
// boundary colour apart.
const float kLine[4] = {0, 0.5f, 1, 1};
const float kBound[4] = {1, 1, 0, 0};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Rows that need an array declare it inside their lambda, which keeps them
// independent of each other.
const std::vector<SetterCase>& setterCases()
{
    static const std::vector<SetterCase> cases = {
        // Selections: equal ends are a window.
        {"zRange equal ends", [](StarList& l) { return l.setZRangeOn(12.5, 12.5); }, 1, "",
         [](const StarList& l) {
             // The flag and both ends are stored together. The refused row after this one passes
             // 12.5000000001 against 12.5, a difference that single precision cannot hold near
             // 12.5, so the ends have to be compared as doubles.
             EXPECT_EQ(l.params.zRange_selection.on, 1);
             EXPECT_EQ(l.params.zRange_selection.min, 12.5);
             EXPECT_EQ(l.params.zRange_selection.max, 12.5);
         }},
        {"zRange min above max", [](StarList& l) { return l.setZRangeOn(12.5000000001, 12.5); }, -1,
         "Err(setZRangeOn) : inMinZ > inMaxZ\n\n", nullptr},
        {"Vmag equal ends", [](StarList& l) { return l.setVMagRangeOn(-1, -1); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.Vmag_Range_selection.on, 1); }},
        {"Vmag min above max", [](StarList& l) { return l.setVMagRangeOn(3, 2.9999999999); }, -1,
         "Err(setVMagRangeOn) : inMinVMag > inMaxVMag\n\n", nullptr},
        {"Absmag equal ends", [](StarList& l) { return l.setAbsMagRangeOn(4, 4); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.Absmag_Range_selection.on, 1); }},
        {"Absmag min above max", [](StarList& l) { return l.setAbsMagRangeOn(5, 4); }, -1,
         "Err(setAbsMagRangeOn) : inMinAbsMag > inMaxAbsMag\n\n", nullptr},
        {"Sptype class 0", [](StarList& l) { return l.setSptypeRangeOn(0, 2, 2); }, 1, "",
         [](const StarList& l) {
             EXPECT_EQ(l.params.Sptype_selection.on[0], 1);
             // Switching one class on also raises the flag for the whole selection. Classes run
             // from 0 to 7, and the rows with -1 and 8 step just outside.
             EXPECT_EQ(l.params.sptypeSelectionOn, 1);
         }},
        {"Sptype class Other", [](StarList& l) { return l.setSptypeRangeOn(7, 0, 10); }, 1, "",
         [](const StarList& l) {
             EXPECT_EQ(l.params.Sptype_selection.on[7], 1);
             // The second index is 0 for the lower end and 1 for the upper end of the class's
             // range.
             EXPECT_EQ(l.params.Sptype_selection.range[7][1], 10.0f);
         }},
        {"Sptype class -1", [](StarList& l) { return l.setSptypeRangeOn(-1, 0, 1); }, -1,
         "Err(setSptypeRangeOn) : sptype out of range\n\n", nullptr},
        {"Sptype class 8", [](StarList& l) { return l.setSptypeRangeOn(8, 0, 1); }, -1,
         "Err(setSptypeRangeOn) : sptype out of range\n\n", nullptr},
        {"Sptype min above max", [](StarList& l) { return l.setSptypeRangeOn(3, 2, 1); }, -1,
         "Err(setSptypeRangeOn) : rangeMin should be <= rangeMax\n\n", nullptr},
        {"Sptype off class 8 names the on setter", [](StarList& l) { return l.setSptypeRangeOff(8); }, -1,
         "Err(setSptypeRangeOn) : sptype out of range\n\n", nullptr},
        {"Sptype off class -1", [](StarList& l) { return l.setSptypeRangeOff(-1); }, -1,
         "Err(setSptypeRangeOn) : sptype out of range\n\n", nullptr},

        // Point sizes.
        {"ptFaint 0", [](StarList& l) { return l.setPtFaint(0.0f); }, 1, "",
         [](const StarList& l) {
             // The threshold is derived from the size when the setter runs: size 0 gives 0 and
             // size 1 gives 1024. A setter that stored the size alone would leave the threshold
             // and the dither table out of step with it.
             EXPECT_EQ(l.faintThreshold, 0);
             // One sampled entry is enough to show that the table was rebuilt for size 0.
             EXPECT_EQ(l.ditherTable[17], 0);
         }},
        {"ptFaint 1", [](StarList& l) { return l.setPtFaint(1.0f); }, 1, "",
         [](const StarList& l) {
             EXPECT_EQ(l.faintThreshold, 1024);
             // At size 1 the dither table equals the random bytes entry by entry. The assertion
             // leaves the lambda at the first mismatch, so a broken table gives one failure and
             // not 256.
             for (int i = 0; i < 256; ++i)
                 ASSERT_EQ(l.ditherTable[i], l.randomBytes[i]);
         }},
        // 1 + 1e-8 is 1 in single precision.
        {"ptFaint 1 + 1e-8 is 1", [](StarList& l) { return l.setPtFaint(1.00000001); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.ptFaint, 1.0f); }},
        {"ptFaint just above 1", [](StarList& l) { return l.setPtFaint(1.0000001f); }, -1,
         "Err (setPtFaint) : inPtFaint out of range [0,1]\n\n", nullptr},
        {"ptFaint below 0", [](StarList& l) { return l.setPtFaint(-1e-30f); }, -1,
         "Err (setPtFaint) : inPtFaint out of range [0,1]\n\n", nullptr},
        {"ptLarge 1", [](StarList& l) { return l.setPtLarge(1); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.largeThreshold, 1024); }},
        {"ptLarge 31", [](StarList& l) { return l.setPtLarge(31); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.ptLarge, 31); }},
        {"ptLarge 32 lowered", [](StarList& l) { return l.setPtLarge(32); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.ptLarge, kMaxPtLarge); }},
        {"ptLarge 100 lowered", [](StarList& l) { return l.setPtLarge(100); }, 1, "",
         [](const StarList& l) {
             EXPECT_EQ(l.ptLarge, kMaxPtLarge);
             // The threshold follows the lowered size, not the 100 that was passed. It is 1024
             // times the square of the size, so 1 gives 1024 and 31 gives 1024 * 961 = 984064.
             // Computing it before the size is lowered would give 10240000 here.
             EXPECT_EQ(l.largeThreshold, 1024 * kMaxPtLarge * kMaxPtLarge);
         }},
        {"ptLarge 0", [](StarList& l) { return l.setPtLarge(0); }, -1,
         "Err (setPtLarge) : inPtLarge should be positive.\n\n", nullptr},
        {"pxsizeTex 0", [](StarList& l) { return l.setPXsizeTex(0); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.pxsizeTex, 0); }},
        {"pxsizeTex 64", [](StarList& l) { return l.setPXsizeTex(64); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.pxsizeTex, 64); }},
        {"pxsizeTex 65 lowered", [](StarList& l) { return l.setPXsizeTex(65); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.pxsizeTex, 64); }},
        {"pxsizeTex -1", [](StarList& l) { return l.setPXsizeTex(-1); }, -1,
         "Err (setPXsizeTex) : inPtsizeTex should be non-negative.\n\n", nullptr},
        {"rescale mode 1 takes any luminosity", [](StarList& l) { return l.ptSizeRescaleHint(1, 0.0f); }, 1, "",
         [](const StarList& l) {
             EXPECT_EQ(l.rescaleMode, 1);
             // Mode 1 stores the luminosity without checking it, so 0 is accepted here, while mode
             // 2 refuses the same value.
             EXPECT_EQ(l.refLum, 0.0f);
         }},
        {"rescale mode 2 tiny luminosity", [](StarList& l) { return l.ptSizeRescaleHint(2, 1e-30f); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.refLum, 1e-30f); }},
        {"rescale mode 2 luminosity 0", [](StarList& l) { return l.ptSizeRescaleHint(2, 0.0f); }, -1,
         "Err : ptSizeRescaleHint() : fixedLum should be positive!\n\n", nullptr},
        {"rescale mode 3", [](StarList& l) { return l.ptSizeRescaleHint(3, 1.0f); }, -1,
         "Err : ptSizeRescaleHint() : unknown flag!\n\n", nullptr},

        // Star texture: checks in the listed order, the first failure only.
        {"texture file size 0 before the file", [](StarList& l) { return l.setStarTextureFile(nullptr, 0.0); }, -1,
         "Err (setStarTextureFile) : inTexSize should be positive.\n\n", nullptr},
        {"texture file empty", [](StarList& l) { return l.setStarTextureFile("", 1.0); }, -1,
         "Err (setStarTextureFile) : inTexFile is NULL.\n\n", nullptr},
        {"texture file too long", [](StarList& l) { return l.setStarTextureFile(std::string(512, 'a').c_str(), 1.0); },
         -1, "Err (setStarTextureFile) : inTexFile is too long.\n\n", nullptr},
        {"texture file longest name", [](StarList& l) { return l.setStarTextureFile(std::string(511, 'a').c_str(), 1e-300); },
         1, "",
         [](const StarList& l) {
             // The longest accepted name has 511 characters, which with the terminator makes 512
             // bytes; the row before this one shows 512 characters refused. Measuring the stored
             // copy also proves that it is terminated. Nothing here creates such a file, so the
             // setter accepts a name without needing the file.
             EXPECT_EQ(std::strlen(l.params.texture_file), 511u);
             // This size is positive only as a double. In single precision 1e-300 becomes 0, and
             // the call would be refused as not positive.
             EXPECT_EQ(l.params.texSize, 1e-300);
             EXPECT_EQ(l.params.texture_source, kTextureSourceFile);
         }},
        {"Airy at the lower ends", [](StarList& l) { return l.setStarTextureAiry(0, 0, 1e-30f); }, 1, "",
         [](const StarList& l) {
             EXPECT_EQ(l.params.texture_source, kTextureSourceAiry);
             // The caller gives no texture size for this source: the setter fixes it at 6. The
             // Gauss setter does the same and the FFT setter uses 3, so a size left by an earlier
             // setting does not survive.
             EXPECT_EQ(l.params.texSize, 6.0);
             // The diameter has an open lower end: the tiny 1e-30 is accepted and 0 is refused,
             // while filter size and cutoff include their 0.
             EXPECT_EQ(l.params.telescopeDiam, 1e-30f);
         }},
        {"Airy at the upper ends", [](StarList& l) { return l.setStarTextureAiry(1, 1, 3); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.filterCutoff, 1.0f); }},
        {"Airy: size reported first", [](StarList& l) { return l.setStarTextureAiry(1.0001f, 2, 0); }, -1,
         "Err (setStarTextureAiry) : inFilterSize should be [0,1].\n\n", nullptr},
        {"Airy cutoff", [](StarList& l) { return l.setStarTextureAiry(0, -0.0001f, 0); }, -1,
         "Err (setStarTextureAiry) : inFilterCutoff should be [0,1].\n\n", nullptr},
        {"Airy diameter 0", [](StarList& l) { return l.setStarTextureAiry(0, 0, 0); }, -1,
         "Err (setStarTextureAiry) : inTelescopeDiam should be positive.\n\n", nullptr},
        {"Gauss", [](StarList& l) { return l.setStarTextureGauss(0, 1); }, 1, "",
         [](const StarList& l) {
             EXPECT_EQ(l.params.texture_source, kTextureSourceGauss);
             EXPECT_EQ(l.params.texSize, 6.0);
         }},
        {"Gauss size", [](StarList& l) { return l.setStarTextureGauss(-0.5f, 0); }, -1,
         "Err (setStarTextureGauss) : inFilterSize should be [0,1].\n\n", nullptr},
        {"Gauss cutoff", [](StarList& l) { return l.setStarTextureGauss(0.5f, 1.5f); }, -1,
         "Err (setStarTextureGauss) : inFilterCutoff should be [0,1].\n\n", nullptr},
        {"FFT order 0", [](StarList& l) { return l.setStarTextureFFT(1, 1e-30f, 0, 0, kRGB, 3); }, 1, "",
         [](const StarList& l) {
             EXPECT_EQ(l.params.texture_source, kTextureSourceFFT);
             EXPECT_EQ(l.params.texSize, 3.0);
             EXPECT_EQ(l.params.filterOrder, 0.0f);
             EXPECT_EQ(l.params.filterRGB[0], 0.5f);
             // The call passes a plain 3, so this ties the number to the constant. The row for
             // type 4 covers the first value above it.
             EXPECT_EQ(l.params.filterType, _STAR_FILTER_BUTTERWORTH);
         }},
        {"FFT size", [](StarList& l) { return l.setStarTextureFFT(2, 0, 2, -1, kRGB, 0); }, -1,
         "Err (setStarTextureFFT) : inFilterSize should be [0,1].\n\n", nullptr},
        {"FFT exponent", [](StarList& l) { return l.setStarTextureFFT(1, 0, 2, -1, kRGB, 0); }, -1,
         "Err (setStarTextureFFT) : inFilterExp should be positive.\n\n", nullptr},
        {"FFT cutoff", [](StarList& l) { return l.setStarTextureFFT(1, 1, 2, -1, kRGB, 0); }, -1,
         "Err (setStarTextureFFT) : inFilterCutoff should be [0,1].\n\n", nullptr},
        {"FFT colour before order",
         [](StarList& l) {
             // Only the last component is out of range, so the check has to reach all three. The
             // order of -1 in the same call is invalid as well, and the expected message shows
             // that the colour is looked at first.
             const float rgb[3] = {0, 0, 1.01f};
             return l.setStarTextureFFT(1, 1, 1, -1, rgb, 0);
         },
         -1, "Err (setStarTextureFFT) : inFilterRGB's values should be [0,1].\n\n", nullptr},
        {"FFT order", [](StarList& l) { return l.setStarTextureFFT(1, 1, 1, -1, kRGB, 0); }, -1,
         "Err (setStarTextureFFT) : inFilterOrder should be positive.\n\n", nullptr},
        {"FFT type 4", [](StarList& l) { return l.setStarTextureFFT(1, 1, 1, 1, kRGB, 4); }, -1,
         "Err (setStarTextureFFT) : inFilterType should be _STAR_FILTER_CIRCULAR, _STAR_FILTER_SQUARE, or "
         "_STAR_FILTER_BUTTERWORTH.\n\n",
         nullptr},
        {"filters", [](StarList& l) { return l.setStarTextureParaFilter(GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST); }, 1,
         "",
         [](const StarList& l) {
             // A mipmapped filter is valid for minification only, and the magnification row
             // refuses one. In the refused minification row GL_REPEAT is a wrap mode and the 0
             // after it is no filter either, so the single message shows which argument is checked
             // first.
             EXPECT_EQ(l.params.texParaMinFilter, GLenum(GL_NEAREST_MIPMAP_NEAREST));
             EXPECT_EQ(l.params.texParaMagFilter, GLenum(GL_NEAREST));
         }},
        {"min filter", [](StarList& l) { return l.setStarTextureParaFilter(GL_REPEAT, 0); }, -1,
         "Err (setStarTextureParaFilter) : inTexParaMinFilter should take values GL_NEAREST, GL_LINEAR, etc.\n\n",
         nullptr},
        {"mag filter mipmapped",
         [](StarList& l) { return l.setStarTextureParaFilter(GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR); }, -1,
         "Err (setStarTextureParaFilter) : inTexParaMagFilter should take values GL_NEAREST or GL_LINEAR.\n\n",
         nullptr},
        {"texture scale 0", [](StarList& l) { return l.setStarTextureScale(0.0); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.texScale, 0.0); }},
        {"texture scale below 0", [](StarList& l) { return l.setStarTextureScale(-1e-300); }, -1,
         "Err (setStarTextureScale) : inTexScale should be non-negative.\n\n", nullptr},

        // Brightness and colour.
        {"starScale -9.99", [](StarList& l) { return l.setStarScale(-9.99f); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.starScale, -9.99f); }},
        {"starScale -10", [](StarList& l) { return l.setStarScale(-10.0f); }, -1,
         "Err (setStarScale) : inStarScale should be greater than -10.0f.\n\n", nullptr},
        // Above -10 in double, -10 itself in single precision.
        {"starScale -9.99999999", [](StarList& l) { return l.setStarScale(-9.99999999); }, -1,
         "Err (setStarScale) : inStarScale should be greater than -10.0f.\n\n", nullptr},
        {"exposure 1.000001 stays off", [](StarList& l) { return l.setExposure(1.000001); }, 1, "",
         [](const StarList& l) {
             EXPECT_EQ(l.params.exposure, 1.000001f);
             // The flag is derived from the stored float. Here 1.000001 rounds to about 9.5e-7
             // above 1 and the flag stays 0, while the next row lands about 1.0014e-5 above 1 and
             // raises it. The value itself is stored in both cases.
             EXPECT_EQ(l.exposureOn, 0);
         }},
        // 9.9999e-6 from 1 in double, but the nearest float lies 1.0014e-5 from 1.
        {"exposure 1.0000099999 turns on", [](StarList& l) { return l.setExposure(1.0000099999); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.exposureOn, 1); }},
        {"exposure tiny", [](StarList& l) { return l.setExposure(1e-30f); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.exposureOn, 1); }},
        {"exposure 0", [](StarList& l) { return l.setExposure(0.0f); }, -1,
         "Err (setExposure) : inExposure should be positive.\n\n", nullptr},
        {"tuneIntensity 1.000001 stays off", [](StarList& l) { return l.setTuneIntensity(1.000001); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.tuneOn, 0); }},
        {"tuneIntensity 2", [](StarList& l) { return l.setTuneIntensity(2.0f); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.tuneOn, 1); }},
        {"tuneIntensity 0", [](StarList& l) { return l.setTuneIntensity(0.0f); }, -1,
         "Err (setTuneIntensity)  : inTuneIntensity should be positive.\n\n", nullptr},
        {"vmagMin -10", [](StarList& l) { return l.setVMagMin(-10.0f); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.vmagMin, -10.0f); }},
        {"vmagMin 20", [](StarList& l) { return l.setVMagMin(20.0f); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.vmagMin, 20.0f); }},
        {"vmagMin 25 clamps and succeeds", [](StarList& l) { return l.setVMagMin(25.0f); }, 1,
         "Err (setVMagMin) : inVMagMin should be reasonable range [-10,20].\n\n",
         [](const StarList& l) { EXPECT_EQ(l.params.vmagMin, 20.0f); }},
        {"vmagMin -10.5 clamps", [](StarList& l) { return l.setVMagMin(-10.5f); }, 1,
         "Err (setVMagMin) : inVMagMin should be reasonable range [-10,20].\n\n",
         [](const StarList& l) { EXPECT_EQ(l.params.vmagMin, -10.0f); }},
        {"LSR",
         [](StarList& l) {
             // The array is gone once the call returns, and the check reads the value afterwards,
             // so the setter has to copy the components and not keep the pointer.
             const double v[3] = {10, -5, 7.25};
             return l.setLSR(v);
         },
         1, "", [](const StarList& l) { EXPECT_EQ(l.params.LSR_KM[2], 7.25); }},
        {"LSR null", [](StarList& l) { return l.setLSR(nullptr); }, -1, "Err (setLSR)  : inLSR input is NULL.\n\n",
         nullptr},

        // Constellations, labels, planets, the log-scale window.
        {"colours at the ends", [](StarList& l) { return l.setConstellationColors(kLine, kBound); }, 1, "",
         [](const StarList& l) {
             EXPECT_TRUE(l.params.constellation_colors.set);
             // Component 1 is 0.5 in the line colour and 1 in the boundary colour, so this fails
             // if the two arguments are stored the wrong way round.
             EXPECT_EQ(l.params.constellation_colors.line[1], 0.5f);
             EXPECT_EQ(l.params.constellation_colors.bound[0], 1.0f);
         }},
        // For each component the line colour is looked at before the boundary colour.
        {"colours: boundary component 0 before line component 1",
         [](StarList& l) {
             const float line[4] = {0, 2, 0, 0}, bound[4] = {-0.1f, 0, 0, 0};
             return l.setConstellationColors(line, bound);
         },
         -1, "Err (setConstellationColors): the (0)th component of inBoundColor out of range [0,1]\n", nullptr},
        {"colours: line component 3",
         [](StarList& l) {
             // Only the fourth component is bad, so a loop that stopped after three would accept
             // this colour.
             const float line[4] = {0, 0, 0, 1.5f};
             return l.setConstellationColors(line, kBound);
         },
         -1, "Err (setConstellationColors): the (3)th component of inLineColor out of range [0,1]\n", nullptr},
        // No GL context in this test: the range is [1, 1].
        {"widths 1", [](StarList& l) { return l.setConstellationLineWidth(1, 1); }, 1, "",
         [](const StarList& l) {
             // The set flag records that a width was given. Both widths equal the single value
             // allowed without a context, so neither 2 nor 0.5 can pass in the rows that follow.
             EXPECT_TRUE(l.params.constellation_width.set);
             EXPECT_EQ(l.params.constellation_width.line, 1.0f);
         }},
        {"line width 2 without a context", [](StarList& l) { return l.setConstellationLineWidth(2, 1); }, -1,
         "Err (setConstellationLineWidth): inLineWidth out of range [1.000000,1.000000]\n", nullptr},
        {"boundary width 0.5 without a context", [](StarList& l) { return l.setConstellationLineWidth(1, 0.5f); },
         -1, "Err (setConstellationLineWidth): inBoundWidth out of range [1.000000,1.000000]\n", nullptr},
        {"stipple ends", [](StarList& l) { return l.setConstellationStipple(0, 0xFFFF); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.constellation_stipple.bound, 0xFFFFu); }},
        {"line stipple -1", [](StarList& l) { return l.setConstellationStipple(-1, 0); }, -1,
         "Err (setConstellationStipple): inLineStipple out of range [0,0xFFFF]\n", nullptr},
        {"line stipple 0x10000", [](StarList& l) { return l.setConstellationStipple(0x10000, 0); }, -1,
         "Err (setConstellationStipple): inLineStipple out of range [0,0xFFFF]\n", nullptr},
        {"boundary stipple 0x10000", [](StarList& l) { return l.setConstellationStipple(1, 0x10000); }, -1,
         "Err (setConstellationStipple): inBoundStipple out of range [0,0xFFFF]\n", nullptr},
        {"label scale 0", [](StarList& l) { return l.setLabelScale(0.0f); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.label_scale, 0.0f); }},
        {"label scale below 0", [](StarList& l) { return l.setLabelScale(-1e-30f); }, -1,
         "Err (setLabelScale): inLabelScale should be non-negative\n", nullptr},
        {"orbit scale 0", [](StarList& l) { return l.setExtrasolarPlanetOrbitScale(0.0f); }, 1, "",
         [](const StarList& l) { EXPECT_EQ(l.params.extrasolar_planet_orbit_scale, 0.0f); }},
        {"orbit scale below 0", [](StarList& l) { return l.setExtrasolarPlanetOrbitScale(-1.0f); }, -1,
         "Err (setExtrasolarPlanetOrbitScale): inExtrasolarPlanetOrbitScale should be non-negative\n", nullptr},
        {"log-scale window equal ends", [](StarList& l) { return l.setZRange(3, 3); }, 1, "",
         [](const StarList& l) {
             EXPECT_EQ(l.logScaleNear, 3.0);
             EXPECT_EQ(l.logScaleFar, 3.0);
             // Storing the window does not switch it on. These fields are separate from the
             // selection that setZRangeOn writes, despite the similar name.
             EXPECT_FALSE(l.logScaleRangeOn);
         }},
        {"log-scale window near beyond far", [](StarList& l) { return l.setZRange(3.0000000001, 3); }, -1,
         "Err (StarList::setZRange): inLogScaleNear should be smaller than inLogScaleFar\n\n", nullptr},
    };
    return cases;
}

}  // namespace

// Each row runs through the same steps: snapshot, capture, call, then message, result and stored
// values. The order matters, because the snapshot has to precede the call and the capture has to
// end before the next row starts another one.
TEST(Setters, BoundsMessagesAndRefusalsChangeNothing)
{
    for (const SetterCase& c : setterCases()) {
        SCOPED_TRACE(c.name);
        // A new list for each row keeps the rows independent, so their order in the table does not
        // matter and every call starts from the default settings.
        StarList list;
        const std::vector<unsigned char> before = snapshot(list);
        CaptureStderr();
        const int r = c.call(list);
        // The message is compared for accepted calls too. An empty text there means that the
        // setter must stay silent, and the clamping rows expect a return of 1 together with a
        // message.
        EXPECT_EQ(GetCapturedStderr(), c.message);
        EXPECT_EQ(r, c.result);
        // An empty check marks a refused call, and only then are the snapshots compared. A refused
        // row given a check would lose that comparison, and an accepted row without one would fail
        // as soon as its call changed a setting.
        if (c.check)
            c.check(list);
        else
            EXPECT_TRUE(snapshot(list) == before) << "a refused call changed the settings";
    }
}

// The overall flag is kept in step with the classes: it stays up while at least one class is on
// and drops with the last one. The test switches two classes on and then takes them away one at a
// time.
TEST(Setters, SpectralSelectionFlagFollowsTheClasses)
{
    StarList list;
    ASSERT_EQ(list.setSptypeRangeOn(4, 1, 2), 1);
    ASSERT_EQ(list.setSptypeRangeOn(7, 0, 10), 1);
    EXPECT_EQ(list.setSptypeRangeOff(4), 1);
    // Class 7 is still on, so clearing the flag with the first class switched off would be wrong.
    EXPECT_EQ(list.params.sptypeSelectionOn, 1);
    EXPECT_EQ(list.setSptypeRangeOff(7), 1);
    EXPECT_EQ(list.params.sptypeSelectionOn, 0);
    // The class keeps its range while off.
    EXPECT_EQ(list.params.Sptype_selection.range[4][0], 1.0f);

    // Classes 4 and 7 are both off by now, so the flag can also be raised directly, without a
    // class being switched on.
    list.setSptypeSelectionOn();
    EXPECT_EQ(list.params.sptypeSelectionOn, 1);
    list.setSptypeSelectionOff();
    EXPECT_EQ(list.params.sptypeSelectionOn, 0);
}

TEST(Setters, OffKeepsTheWindowAndSizeBiasAccumulates)
{
    StarList list;
    // The ends differ from each other and from 0, so the checks after the off call would notice if
    // they were reset or swapped.
    ASSERT_EQ(list.setZRangeOn(11, 19), 1);
    list.setZRangeOff();
    EXPECT_EQ(list.params.zRange_selection.on, 0);
    EXPECT_EQ(list.params.zRange_selection.min, 11.0);
    EXPECT_EQ(list.params.zRange_selection.max, 19.0);
    ASSERT_EQ(list.setVMagRangeOn(1, 2), 1);
    list.setVMagRangeOff();
    EXPECT_EQ(list.params.Vmag_Range_selection.max, 2.0);
    ASSERT_EQ(list.setAbsMagRangeOn(1, 2), 1);
    list.setAbsMagRangeOff();
    EXPECT_EQ(list.params.Absmag_Range_selection.on, 0);

    list.setStarSizeBias(0.5f);
    // The bias is counted from a base of 9.7, so setting 0.5 gives about 10.2. Adding -1 then
    // works on that sum and gives about 9.2. Equality is exact, so the expected values repeat the
    // additions in single precision and in this order; another order could differ in the last bit.
    EXPECT_EQ(list.sizeBias, 9.7f + 0.5f);
    list.addStarSizeBias(-1.0f);
    EXPECT_EQ(list.sizeBias, 9.7f + 0.5f - 1.0f);
}

// A refused first call leaves the colour and width flags clear: nothing undefined is drawn.
TEST(Setters, RefusedFlagSettersLeaveTheFlagsClear)
{
    StarList list;
    // The first three components are valid and the last is not, so a setter that copied while
    // checking would already have written part of the colour when it refused.
    const float bad[4] = {0, 0, 0, 7};
    CaptureStderr();
    EXPECT_EQ(list.setConstellationColors(bad, bad), -1);
    // A negative width lies below any line-width range, so this is refused with or without a GL
    // context.
    EXPECT_EQ(list.setConstellationLineWidth(-3, 1), -1);
    GetCapturedStderr();
    EXPECT_FALSE(list.params.constellation_colors.set);
    EXPECT_FALSE(list.params.constellation_width.set);

    // Once set, a refused call keeps the values given before.
    ASSERT_EQ(list.setConstellationColors(kLine, kBound), 1);
    CaptureStderr();
    EXPECT_EQ(list.setConstellationColors(bad, bad), -1);
    GetCapturedStderr();
    EXPECT_TRUE(list.params.constellation_colors.set);
    // All four components are compared. The valid start of the bad colour is 0, 0, 0 against the
    // stored 0, 0.5, 1, so even a partial overwrite would show.
    EXPECT_EQ(std::memcmp(list.params.constellation_colors.line, kLine, sizeof kLine), 0);
}
