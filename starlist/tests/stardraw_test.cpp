#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/powervec.h"
#include "starlist/stardraw.h"
#include "starlist/starlist.h"

// The arithmetic of star drawing, without a window.
namespace {

// Angle of one pixel of a 400-pixel-high view with a 45-degree field.
const double kPixelAngle400 = 1.0 / (0.5 * 400 / std::tan(22.5 * M_PI / 180.0));

struct PointCase {
    float mag, starScale, pixelAngle;
    double texScale;
    int ptLarge;
    int result, size, intensity;  // intensity -1: not looked at
};

// Expected values from an independent single-precision evaluation of the glow model.
const PointCase kPointCases[] = {
    // Brighter stars are larger; at the low end a drawable star may have intensity 0.
    {-1.5f, 1, float(kPixelAngle400), 1, 16, 0, 32, 255},
    {0.0f, 1, float(kPixelAngle400), 1, 16, 0, 24, 235},
    {3.0f, 1, float(kPixelAngle400), 1, 16, 0, 8, 236},
    {5.5f, 1, float(kPixelAngle400), 1, 16, 0, 3, 227},
    {8.0f, 1, float(kPixelAngle400), 1, 16, 0, 1, 0},
    // The blend between the two glow curves, and the texture scale.
    {5.5f, 0, float(kPixelAngle400), 1, 16, 0, 5, 174},
    {5.5f, 0.5f, float(kPixelAngle400), 1, 16, 0, 4, 208},
    {5.5f, 1, float(kPixelAngle400), 0.5, 16, 0, 2, 64},
    // Too faint: beyond the magnitude limit, below a thousandth of a pixel, a negative angle.
    {10.0001f, 1, float(kPixelAngle400), 1, 16, 1, 0, -1},
    {10.0f, 1, 1.0f, 1, 16, 1, 0, -1},
    {0.0f, -9, float(kPixelAngle400), 1, 16, 1, 0, -1},
    {NAN, 1, float(kPixelAngle400), 1, 16, 1, 0, -1},
    // Far beyond the integer range: a bright near star, a large star scale or texture scale.
    {-30.0f, 1, 1e-7f, 1, 16, 0, 32, 255},
    {-30.0f, 1, 1e-7f, 1, 64, 0, 32, 255},
    {0.0f, 1e6f, float(kPixelAngle400), 1, 16, 0, 32, 255},
    {0.0f, 1, float(kPixelAngle400), 1e30, 16, 0, 32, 255},
    // Large-point sizes of 32 and more: the size stays inside the 64 buckets.
    {0.0f, 1, 0.0008f, 1, 32, 0, 60, 253},
    {0.0f, 1, 0.00075f, 1, 32, 0, 63, 255},
    {2.0f, 1, 0.0008f, 1, 64, 0, 29, 254},
};

StarList& tablesList()
{
    static StarList* list = [] {
        auto* l = new StarList;
        buildRenderTables(*l, "4.5 (Compatibility Profile) Mesa 22.3.6");
        l->updatePtTables();
        return l;
    }();
    return *list;
}

TEST(StarPointParams, SizeAndIntensityTable)
{
    StarList& list = tablesList();
    for (const PointCase& c : kPointCases) {
        list.params.texScale = c.texScale;
        list.ptLarge = c.ptLarge;
        list.updatePtTables();
        int size = -7, intensity = -7;
        const int r = list.starPointParams(&size, &intensity, c.mag, c.starScale, c.pixelAngle);
        EXPECT_EQ(r, c.result) << c.mag << " " << c.starScale << " " << c.pixelAngle;
        EXPECT_EQ(size, c.size) << c.mag << " " << c.starScale << " " << c.pixelAngle;
        if (c.intensity >= 0) {
            EXPECT_EQ(intensity, c.intensity) << c.mag << " " << c.starScale << " " << c.pixelAngle;
        }
    }
    list.params.texScale = 1;
    list.ptLarge = 16;
    list.updatePtTables();
}

TEST(StarPointParams, BrighterIsNeverSmallerAndStaysInRange)
{
    StarList& list = tablesList();
    for (float pixelAngle : {1e-7f, 1e-4f, float(kPixelAngle400), 0.01f}) {
        int lastSize = 0;
        for (float mag = 10.0f; mag >= -30.0f; mag -= 0.05f) {
            int size = 0, intensity = 0;
            if (list.starPointParams(&size, &intensity, mag, 1, pixelAngle) != 0) {
                EXPECT_EQ(lastSize, 0) << mag;  // once drawable, brighter stays drawable
                continue;
            }
            EXPECT_GE(size, lastSize) << mag << " " << pixelAngle;
            EXPECT_GE(size, 1);
            EXPECT_LE(size, 32);
            EXPECT_GE(intensity, 0);
            EXPECT_LE(intensity, 255);
            lastSize = size;
        }
    }
}

TEST(StarDrawing, ApparentMagnitude)
{
    struct Case {
        float absMag, logDist, vmagMin, expected;
    };
    const Case cases[] = {
        {0.0f, 17.4894f, 10, 0.0f},       // at 10 pc the absolute magnitude
        {1.5f, 18.4894f, 10, 6.5f},       // ten times farther: 5 magnitudes fainter
        {0.0f, 16.4894f, 10, -5.0f},      // at 1 pc
        {0.0f, 17.4894f, 8, 2.0f},        // the magnitude offset
        {4.83f, 11.17493f, 10, -26.74f},  // the Sun from 1 au
    };
    StarList list;
    for (const Case& c : cases) {
        list.params.vmagMin = c.vmagMin;
        EXPECT_NEAR(list.apparentMag(c.absMag, c.logDist), c.expected, 5e-3) << c.absMag << " " << c.logDist;
    }
}

TEST(StarDrawing, FarStarsArePulledIn)
{
    struct Case {
        double d, expected;
    };
    const Case cases[] = {
        {-5.0, -5.0}, {2.0, 2.0}, {3.5, 3.5}, {10.5, 3.5 + 7.0 / 72.0}, {75.5, 4.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(starDrawDecades(c.d), c.expected) << c.d;
        // The direction stays, the distance is the pulled-in one.
        const double scale = 16.0;
        const PowerVec rel{0.6, 0.0, -0.8, scale + c.d};
        double v[3];
        placeStar(rel, scale, v);
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        EXPECT_NEAR(std::log10(len), c.expected, 1e-12) << c.d;
        EXPECT_NEAR(v[0] / len, 0.6, 1e-12);
        EXPECT_NEAR(v[2] / len, -0.8, 1e-12);
    }
    EXPECT_NEAR(starDrawDecades(3.5 + 1e-9), 3.5, 1e-9);
}

// The relative position of the drawing against the power-scaled arithmetic it stands for.
TEST(StarDrawing, RelativePositionMatchesPowerVecArithmetic)
{
    const double dirs[][3] = {{1, 0, 0}, {0.48, -0.6, 0.64}, {-0.36, 0.48, -0.8}};
    const double starPs[] = {-3, 5, 11, 16.4894, 17, 18.2, 20, 26.5};
    const double eyePs[] = {-DBL_MAX, -20, 0, 11, 16, 16.4894, 17.3, 19, 33};  // -DBL_MAX: at the origin
    for (double scale : {11.0, 16.4894, 19.0}) {
        for (double eyeP : eyePs) {
            for (const auto& ed : dirs) {
                const bool atOrigin = eyeP == -DBL_MAX;
                const double k = atOrigin ? 0.0 : std::pow(10.0, eyeP - scale);
                const PowerVec eye{-ed[1] * k, ed[2] * k, ed[0] * k, scale};
                const EyeTerm term = prepareEye(eye);
                for (double sp : starPs) {
                    for (const auto& sd : dirs) {
                        const PowerVec star{sd[0], sd[1], sd[2], sp};
                        PowerVec ref = powerVecSub(star, eye);
                        const double refSum[3] = {ref.x, ref.y, ref.z};
                        const bool refZero = powerVecNormalize(powerVecData(ref)) < 0;
                        RelStar r;
                        relativeToEye(star, term, &r);
                        ASSERT_EQ(r.zero, refZero) << sp << " " << eyeP;
                        for (int i = 0; i < 3; ++i)
                            EXPECT_NEAR(r.sum[i], refSum[i], 1e-12 * (1 + std::fabs(refSum[i]))) << sp << " " << eyeP;
                        if (refZero)
                            continue;
                        EXPECT_NEAR(r.rel.x, ref.x, 1e-12);
                        EXPECT_NEAR(r.rel.y, ref.y, 1e-12);
                        EXPECT_NEAR(r.rel.z, ref.z, 1e-12);
                        EXPECT_NEAR(r.rel.p, ref.p, 1e-12 * (1 + std::fabs(ref.p))) << sp << " " << eyeP;
                        double v[3], w[3];
                        starVertex(r, scale, v);
                        placeStar(ref, scale, w);
                        for (int i = 0; i < 3; ++i)
                            EXPECT_NEAR(v[i], w[i], 1e-11 * (1e-300 + std::fabs(w[0]) + std::fabs(w[1]) + std::fabs(w[2])))
                                << sp << " " << eyeP;
                    }
                }
            }
        }
    }
    // A star exactly where the eye is.
    const PowerVec star{0.48, -0.6, 0.64, 17.2};
    const double k = std::pow(10.0, 17.2 - 16.4894);
    const EyeTerm term = prepareEye(PowerVec{0.48 * k, -0.6 * k, 0.64 * k, 16.4894});
    RelStar r;
    relativeToEye(star, term, &r);
    EXPECT_TRUE(r.zero);
}

TEST(StarDrawing, StarColour)
{
    StarList list;
    buildRenderTables(list, nullptr);
    StarObj s;
    std::memset(&s, 0, sizeof s);
    const float file[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    const float map[4] = {1.0f, 0.5f, 0.5f, 1.0f};
    std::memcpy(s.fileColor, file, sizeof file);
    std::memcpy(s.mapColor, map, sizeof map);
    s.pos = PowerVec{1, 0, 0, 27.0};  // beyond the far edge: the distance colour is red

    struct Case {
        int flags;
        bool mapLoaded;
        float r, g, b;
    };
    const Case cases[] = {
        {0, false, 0, 0, 0},
        {kStarWhite, false, 1, 1, 1},
        {kStarFileColor, false, 0.5f, 0.25f, 1},
        {kStarMapColor, false, 1, 1, 1},  // no map loaded: the white base alone
        {kStarMapColor, true, 1, 0.5f, 0.5f},
        {kStarFileColor | kStarMapColor, true, 0.5f, 0.125f, 0.5f},
        {kStarDistColor | kStarWhite, false, 1, 0, 0},
        {kStarTextured | kStarDepthWrite, true, 0, 0, 0},
    };
    StarList mapped;
    buildRenderTables(mapped, nullptr);
    const std::string bv = std::string(KEL_SOURCE_DIR) + "/data/stardata/bvcolor.txt";
    ASSERT_EQ(mapped.loadColorMapBV(bv.c_str(), -0.4f, 2.0f), 1);
    for (const Case& c : cases) {
        const ColorRGBA col = (c.mapLoaded ? mapped : list).colorOfStar(&s, c.flags, 255);
        EXPECT_FLOAT_EQ(col.r, c.r) << c.flags;
        EXPECT_FLOAT_EQ(col.g, c.g) << c.flags;
        EXPECT_FLOAT_EQ(col.b, c.b) << c.flags;
        EXPECT_FLOAT_EQ(col.a, 252.0f / 255.0f) << c.flags;  // 255 with the two low bits cleared
    }

    // Alpha from the gamma table, low bits cleared.
    const int g64 = int(255.99 * std::pow(64 / 255.0, 0.4)) & 0xFC;
    EXPECT_FLOAT_EQ(list.colorOfStar(&s, kStarWhite, 64).a, g64 / 255.0f);
    EXPECT_EQ(list.colorOfStar(&s, kStarWhite, 0).a, 0.0f);

    // Exposure, then the intensity tuning with its ceiling.
    list.params.exposure = 2.0f;
    list.exposureOn = 1;
    list.params.tuneIntensity = 3.0f;
    list.tuneOn = 1;
    const ColorRGBA t = list.colorOfStar(&s, kStarFileColor, 255);
    EXPECT_FLOAT_EQ(t.r, 0.75f);   // 0.5^2 * 3
    EXPECT_FLOAT_EQ(t.g, 0.1875f); // 0.25^2 * 3
    EXPECT_FLOAT_EQ(t.b, 1.0f);
}

TEST(StarDrawing, SpectralFilter)
{
    StarList list;
    auto& sel = list.params.Sptype_selection;
    sel.on[4] = 1;  // G 2..5
    sel.range[4][0] = 2;
    sel.range[4][1] = 5;
    sel.on[7] = 1;  // Other 0..1
    sel.range[7][0] = 0;
    sel.range[7][1] = 1;
    struct Case {
        char letter;
        float number;
        int pass;
    };
    const Case cases[] = {
        {'G', 3, 1}, {'G', 2, 1}, {'G', 5, 1}, {'G', 5.5f, 0}, {'G', 1.9f, 0},
        {'K', 9, 1},                              // class off: restricts nothing
        {'D', 0.5f, 1}, {'D', 2, 0}, {'g', 3, 0}, // lower case is Other
        {'-', 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.passSpectralFilter(c.letter, c.number), c.pass) << c.letter << c.number;
}

TEST(StarDrawing, RenderTables)
{
    StarList list;
    buildRenderTables(list, "4.5 (Compatibility Profile) Mesa 22.3.6");
    const int sizes[] = {1, 2, 2, 2, 3, 3, 3, 3, 3, 4};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list.ptSizeTable[i], sizes[i]) << i;
    EXPECT_EQ(list.ptSizeTable[3967], 63);
    EXPECT_EQ(list.ptSizeTable[3968], 63);
    EXPECT_EQ(list.ptSizeTable[3969], 64);
    EXPECT_EQ(list.intensityTable[0], 1.0f);
    EXPECT_EQ(list.intensityTable[1], 0.25f);
    EXPECT_FLOAT_EQ(list.intensityTable[7], 1.0f / 49);
    EXPECT_EQ(list.glVersionFlag, -1);
    for (const char* old : {"1.3.0 Irix", "CRIMEGL", "IR 2"}) {
        buildRenderTables(list, old);
        EXPECT_EQ(list.intensityTable[1], 1.0f) << old;
        EXPECT_EQ(list.glVersionFlag, 0) << old;
    }
    buildRenderTables(list, nullptr);
    EXPECT_EQ(list.glVersionFlag, -1);
}

TEST(StarDrawing, DitheredPointParams)
{
    StarList list;
    buildRenderTables(list, "4.5");
    list.ptFaint = 0.25f;
    list.updatePtTables();  // faint below 256, large from 262144
    std::memset(list.ditherTable, 100, sizeof list.ditherTable);
    struct Case {
        int value, result, size, intensity;
    };
    const Case cases[] = {
        {100, 1, 0, -1},      // at or below the dither value: not drawn
        {101, 0, 3, 40},      // faint: the given faint size and intensity
        {2560, 0, 4, 160},    // k = 10: the tables
        {262144, 0, 32, 255}, // large
    };
    for (const Case& c : cases) {
        int size = -1, intensity = -1;
        EXPECT_EQ(list.starPointParamsDithered(&size, &intensity, c.value, 7, 3, 40), c.result) << c.value;
        EXPECT_EQ(size, c.size) << c.value;
        if (c.intensity >= 0) {
            EXPECT_EQ(intensity, c.intensity) << c.value;
        }
    }
    // A large size beyond the buckets falls back to the largest one.
    list.ptLarge = 64;
    list.updatePtTables();
    int size = 0, intensity = 0;
    list.starPointParamsDithered(&size, &intensity, 1024 * 64 * 64, 7, 3, 40);
    EXPECT_EQ(size, 63);
    EXPECT_EQ(intensity, 255);
    list.starPointParamsDithered(&size, &intensity, 1024 * 64 * 64 - 1, 7, 3, 40);
    EXPECT_EQ(size, 63);
    EXPECT_EQ(intensity, 255);
}

TEST(StarDrawing, SwapBytes)
{
    StarList list;
    std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    list.swapBytes(data, 2, 3);
    const std::uint8_t expected[6] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(std::memcmp(data, expected, sizeof data), 0);
}

}  // namespace
