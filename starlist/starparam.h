#pragma once

#include <GL/gl.h>
#include <cstdint>

// Every star display setting of a star list, in one plain block. Each field is named by the
// key that sets it in the "Star Parameters" file; a key with several values is a small struct.

// filterType values.
constexpr int _STAR_FILTER_SQUARE = 1;
constexpr int _STAR_FILTER_CIRCULAR = 2;
constexpr int _STAR_FILTER_BUTTERWORTH = 3;

// color_map values.
constexpr int _NO_COLOR_MAP = 0;
constexpr int _USE_BV_COLOR_MAP = 1;
constexpr int _USE_SPECTRAL_COLOR_MAP = 2;

// texture_source values.
constexpr int kTextureSourceNo = 0;
constexpr int kTextureSourceAiry = 1;
constexpr int kTextureSourceGauss = 2;
constexpr int kTextureSourceFFT = 3;
constexpr int kTextureSourceFile = 4;

constexpr int kNumSpClasses = 8;  // O B A F G K M Other

// A window of values that a selection passes.
struct RangeSelection {
    std::int32_t on;
    double min, max;
};

struct StarParameter {
    char constellation_file[512] = {};
    struct {
        bool set;
        float line[4];   // RGBA of the figure lines
        float bound[4];  // RGBA of the boundaries
    } constellation_colors = {};
    struct {
        bool set;
        float line, bound;
    } constellation_width = {};
    struct {
        std::uint32_t line, bound;  // 0 = solid
    } constellation_stipple = {};
    float label_scale = 1.0f;
    char extrasolar_planet_file[512] = {};
    float extrasolar_planet_orbit_scale = 50000.0f;
    RangeSelection zRange_selection = {0, 10.0, 25.0};  // log10 metres
    RangeSelection Vmag_Range_selection = {0, -2.0, 10.0};
    RangeSelection Absmag_Range_selection = {0, -2.0, 10.0};
    std::int32_t sptypeSelectionOn = 0;  // 1 while any class of Sptype_selection is on
    struct {
        float range[kNumSpClasses][2];  // spectral-number min, max per class
        std::int32_t on[kNumSpClasses];
    } Sptype_selection = {{{-1, 10}, {-1, 10}, {-1, 10}, {-1, 10}, {-1, 10}, {-1, 10}, {-1, 10}, {-1, 10}}, {}};
    char sp_colormap_file[512] = {};  // second word of "sp_colormap"
    char bv_colormap_file[512] = {};  // second word of "bv_colormap"
    double bv_colormap_start = 0.0;   // B-V of the first table entry
    double bv_colormap_end = 0.0;     // B-V of the last table entry
    std::int32_t color_map = _NO_COLOR_MAP;
    std::int32_t pxsizeTex = 4;
    double texSize = 1.0;
    double texScale = 1.0;
    GLenum texParaMinFilter = GL_LINEAR_MIPMAP_LINEAR;
    GLenum texParaMagFilter = GL_LINEAR;
    std::int32_t texture_source = 0;  // 0 No, 1 Airy, 2 Gauss, 3 FFT, 4 File
    char texture_file[512] = {};      // image of texture_source File
    float filterSize = 1.0f;
    float filterExp = 1.0f;
    float filterCutoff = 1.0f;
    float filterOrder = 1.0f;
    float filterRGB[3] = {1.0f, 1.0f, 1.0f};
    std::int32_t filterType = _STAR_FILTER_CIRCULAR;
    float telescopeDiam = 0.1f;
    float exposure = 1.0f;
    float tuneIntensity = 1.0f;
    float starScale = 1.0f;
    float vmagMin = 10.0f;
    std::int32_t starAtYear = 1991;
    std::int32_t datasetAtYear = 1991;
    double LSR_KM[3] = {0.0, 0.0, 0.0};  // km/s, catalogue frame
};
