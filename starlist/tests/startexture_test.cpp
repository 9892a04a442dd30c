#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/helpers.h"
#include "starlist/starlist.h"
#include "starlist/startexture.h"
#include "testfiles.h"

// Star texture images against closed forms and an independent transform; the file textures
// from files written here and by ImageMagick.
namespace {

constexpr int kSide = 64;
using Image = std::vector<unsigned char>;
using Cplx = std::complex<double>;

// J1 by its integral, (1 / 2 pi) int_0^2pi cos(t - x sin t) dt, apart from the C library. The
// integrand is smooth and periodic, so the trapezoid rule converges at once.
double besselJ1(double x)
{
    constexpr int n = 128;
    double s = 0;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * M_PI * k / n;
        s += std::cos(t - x * std::sin(t));
    }
    return s / n;
}

// An image made by a generator, copied out and released through the list's pair.
struct Made {
    int w = 0, h = 0;
    Image px;
    int at(int i, int j, int c) const { return px[(std::size_t(j) * w + i) * 4 + c]; }
};

// The sizes are read once the generator has run.
Made take(StarList& list, unsigned char* img, const int* w, const int* h)
{
    Made m;
    m.w = *w;
    m.h = *h;
    if (img) {
        m.px.assign(img, img + std::size_t(m.w) * m.h * 4);
        list.freeFn(img);
    }
    return m;
}

TEST(StarTexture, GaussFollowsItsClosedForm)
{
    const struct {
        float size, cutoff;
    } cases[] = {{0.5f, 1.0f}, {0.2f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.1f}, {0.3f, 0.0f}};
    StarList list;
    for (const auto& c : cases) {
        int w = 0, h = 0;
        const Made m = take(list, list.makeGaussTexture(&w, &h, c.size, c.cutoff), &w, &h);
        ASSERT_EQ(m.w, kSide);
        ASSERT_EQ(m.h, kSide);
        const double s = std::pow(kSide * c.size, 2);
        int saturated = 0;
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i) {
                const double dx = i + 0.5 - 32, dy = j + 0.5 - 32;
                const double g = std::exp(-(dx * dx + dy * dy) / s);
                const double want = c.cutoff > 0 ? std::min(255.0, 255 * g / c.cutoff) : 255.0;
                ASSERT_NEAR(m.at(i, j, 0), want, 1.0) << c.size << " " << c.cutoff << " at " << i << "," << j;
                for (int ch = 1; ch < 4; ++ch)
                    ASSERT_EQ(m.at(i, j, ch), m.at(i, j, 0));
                saturated += m.at(i, j, 0) == 255;
            }
        if (c.cutoff == 1.0f) {
            EXPECT_EQ(saturated, 0) << c.size;  // the peak just below 255
            EXPECT_GE(m.at(32, 32, 0), 250);
        } else if (c.cutoff > 0 && s * std::log(1 / c.cutoff) < 30 * 30) {
            // The core where g > cutoff saturates: a disc of radius sqrt(s ln(1 / cutoff)).
            EXPECT_NEAR(saturated, M_PI * s * std::log(1 / c.cutoff), 0.03 * M_PI * s * std::log(1 / c.cutoff)) << c.size;
        }
    }
    // Half the size: the e-folding radius is 32 pixels.
    int w, h;
    const Made m = take(list, list.makeGaussTexture(&w, &h, 0.5f, 1.0f), &w, &h);
    EXPECT_NEAR(m.at(63, 32, 0) / 255.0, std::exp(-(31.5 * 31.5 + 0.25) / 1024), 1.0 / 255);
    // No size: no light (and no division by zero).
    const Made none = take(list, list.makeGaussTexture(&w, &h, 0.0f, 0.0f), &w, &h);
    EXPECT_EQ(none.px, Image(kSide * kSide * 4, 0));
}

TEST(StarTexture, AiryIntensityIsTheAiryPattern)
{
    const double D = 0.1, lambda = 5.5e-7, a = D / lambda;
    const double peak = airyIntensity(0.0, D, lambda);
    EXPECT_NEAR(peak, M_PI * a * a / 4, 1e-9 * peak);
    EXPECT_EQ(airyIntensity(1e-20, D, lambda), peak);  // raised to 1e-12
    for (double x = 0.25; x < 12; x += 0.37) {
        const double theta = x / (M_PI * a);
        const double want = std::pow(2 * besselJ1(x) / x, 2);
        EXPECT_NEAR(airyIntensity(theta, D, lambda) / peak, want, 1e-9) << x;
    }
    // The first two dark rings.
    for (double zero : {3.8317059702, 7.0155866698})
        EXPECT_LT(airyIntensity(zero / (M_PI * a), D, lambda) / peak, 1e-15) << zero;
}

TEST(StarTexture, AiryTextureInThreeWavelengths)
{
    StarList list;
    const double lambdas[3] = {6.5e-7, 5.425e-7, 4.35e-7};
    const struct {
        float size, cutoff, diam;
    } cases[] = {{0.0f, 1.0f, 0.1f}, {1.0f, 1.0f, 0.1f}, {1.0f, 0.05f, 0.1f}, {0.5f, 0.2f, 0.25f}, {1.0f, 0.0f, 0.1f}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        const Made m = take(list, list.makeAiryTexture(&w, &h, c.size, c.cutoff, c.diam), &w, &h);
        ASSERT_EQ(m.w, kSide);
        ASSERT_EQ(m.h, kSide);
        // The brightest of all: blue at the centre, pi a^2 / 4.
        const double top = M_PI * std::pow(c.diam / lambdas[2], 2) / 4;
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i) {
                const double r = std::hypot(i - 32.0, j - 32.0);
                const double theta = r / 32 * 3e-6 * (2 * c.size + 1);
                int sum = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const double aa = c.diam / lambdas[ch], x = std::max(theta, 1e-12) * M_PI * aa;
                    const double v = M_PI * aa * aa * std::pow(besselJ1(x) / x, 2) / top;
                    const double want = v <= c.cutoff ? (c.cutoff > 0 ? 255 * v / c.cutoff : 0) : 255;
                    ASSERT_NEAR(m.at(i, j, ch), want, 1.0) << "channel " << ch << " at " << i << "," << j;
                    sum += m.at(i, j, ch);
                }
                ASSERT_EQ(m.at(i, j, 3), sum / 3);
            }
    }
    // The edge lies 3 microradians out for size 0 (red x = 1.45 there: no ring yet), 9 for
    // size 1, where the first red ring lies farther out than the blue one. A low cutoff lifts
    // the rings out of the rounding.
    int w, h;
    const Made m = take(list, list.makeAiryTexture(&w, &h, 1.0f, 0.01f, 0.1f), &w, &h);
    // Middle of the darkest run on the way out from the centre along row 32, in pixels.
    auto firstDarkRing = [&](int ch) {
        int i = 32;
        while (i < 63 && m.at(i + 1, 32, ch) <= m.at(i, 32, ch))
            ++i;
        int start = i;
        while (start > 32 && m.at(start - 1, 32, ch) == m.at(i, 32, ch))
            --start;
        return (start + i) / 2.0 - 32;
    };
    const double perPixel = 9e-6 / 32;
    const double red = firstDarkRing(0), blue = firstDarkRing(2);
    EXPECT_NEAR(red, 3.8317 / (M_PI * 0.1 / 6.5e-7) / perPixel, 1.0);
    EXPECT_NEAR(blue, 3.8317 / (M_PI * 0.1 / 4.35e-7) / perPixel, 1.0);
    EXPECT_GT(red, blue + 5);
}

// The FFT texture worked out directly: the forward transform of the centred delta is
// 255 (-1)^(r + c); times the aperture; then the inverse as a plain sum, in double.
Made fftReference(float size, float expo, float cutoff, float order, const float rgb[3], int type)
{
    std::vector<Cplx> g(kSide * kSide);
    const double R = 32.0 * size;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const int dx = c - 32, dy = r - 32;
            const double d = std::sqrt(double(dx * dx + dy * dy));
            double a = 0;
            if (type == _STAR_FILTER_SQUARE)
                a = std::abs(dx) < R && std::abs(dy) < R;
            else if (type == _STAR_FILTER_CIRCULAR)
                a = std::clamp(R - d, 0.0, 1.0);
            else
                a = 1 / (0.414 * std::pow(d / R, 2 * order) + 1);
            // Undo the centring shift while multiplying.
            g[std::size_t((r + 32) % kSide) * kSide + (c + 32) % kSide] = 255.0 * ((r + c) % 2 ? -1 : 1) * a;
        }
    std::vector<Cplx> e(kSide);
    for (int k = 0; k < kSide; ++k)
        e[k] = std::polar(1.0, 2 * M_PI * k / kSide);
    std::vector<Cplx> rows(kSide * kSide), out(kSide * kSide);
    for (int r = 0; r < kSide; ++r)
        for (int j = 0; j < kSide; ++j) {
            Cplx s = 0;
            for (int k = 0; k < kSide; ++k)
                s += g[r * kSide + k] * e[(j * k) % kSide];
            rows[r * kSide + j] = s / double(kSide);
        }
    for (int c = 0; c < kSide; ++c)
        for (int j = 0; j < kSide; ++j) {
            Cplx s = 0;
            for (int k = 0; k < kSide; ++k)
                s += rows[k * kSide + c] * e[(j * k) % kSide];
            out[j * kSide + c] = s / double(kSide);
        }
    double peak = 0;
    for (const Cplx& v : out)
        peak = std::max(peak, std::norm(v));
    Made m;
    m.w = m.h = kSide;
    m.px.resize(kSide * kSide * 4);
    const double T = peak * cutoff;
    for (int k = 0; k < kSide * kSide; ++k) {
        const double P = std::min(std::norm(out[k]), T);
        const int b = int(std::pow(P / T, expo) * 255);
        for (int ch = 0; ch < 3; ++ch)
            m.px[4 * k + ch] = (unsigned char)(int(b * rgb[ch]));
        m.px[4 * k + 3] = 255;
    }
    return m;
}

TEST(StarTexture, FftTextureIsTheDiffractionPatternOfItsAperture)
{
    const float white[3] = {1, 1, 1}, tinted[3] = {1.0f, 0.5f, 0.25f};
    const struct {
        float size, expo, cutoff, order;
        const float* rgb;
        int type;
        const char* message;
    } cases[] = {
        {0.25f, 1.0f, 1.0f, 1.0f, white, _STAR_FILTER_SQUARE, "fft texture (_FILTER_SQUARE)!\n"},
        {0.5f, 0.5f, 0.3f, 1.0f, tinted, _STAR_FILTER_CIRCULAR, "fft texture (_FILTER_CIRCULAR)!\n"},
        {0.2f, 1.0f, 1.0f, 1.0f, white, _STAR_FILTER_CIRCULAR, "fft texture (_FILTER_CIRCULAR)!\n"},
        {0.3f, 0.7f, 0.8f, 2.0f, tinted, _STAR_FILTER_BUTTERWORTH, "fft texture (_FILTER_BUTTERWORTH)!\n"},
        {0.3f, 1.0f, 1.0f, 0.0f, white, _STAR_FILTER_BUTTERWORTH, "fft texture (_FILTER_BUTTERWORTH)!\n"},
    };
    StarList list;
    for (const auto& c : cases) {
        int w = 0, h = 0;
        testing::internal::CaptureStdout();
        unsigned char* img = list.makeFFTTexture(&w, &h, c.size, c.expo, c.cutoff, c.order, c.rgb, c.type);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        const Made m = take(list, img, &w, &h);
        ASSERT_EQ(m.w, kSide);
        ASSERT_EQ(m.h, kSide);
        const Made want = fftReference(c.size, c.expo, c.cutoff, c.order, c.rgb, c.type);
        for (int k = 0; k < kSide * kSide * 4; ++k)
            ASSERT_NEAR(m.px[k], want.px[k], 1.0) << c.message << " pixel " << k / 4 % kSide << "," << k / 4 / kSide;
        EXPECT_EQ(m.at(32, 32, 0), int(255 * c.rgb[0]));  // the pattern centred on pixel 32
    }
}

TEST(StarTexture, FftTextureWithoutLightOrCutoff)
{
    StarList list;
    const float white[3] = {1, 1, 1};
    int w, h;
    testing::internal::CaptureStdout();
    // A square of no size lets no light through: black, not white.
    const Made dark = take(list, list.makeFFTTexture(&w, &h, 0.0f, 1.0f, 1.0f, 1.0f, white, _STAR_FILTER_SQUARE), &w, &h);
    // A Butterworth filter of no size passes the zero frequency alone: a flat field.
    const Made flat =
        take(list, list.makeFFTTexture(&w, &h, 0.0f, 1.0f, 1.0f, 2.0f, white, _STAR_FILTER_BUTTERWORTH), &w, &h);
    // A zero cutoff saturates every lit pixel.
    const Made full = take(list, list.makeFFTTexture(&w, &h, 0.5f, 1.0f, 0.0f, 1.0f, white, _STAR_FILTER_CIRCULAR), &w, &h);
    testing::internal::GetCapturedStdout();
    for (int k = 0; k < kSide * kSide; ++k) {
        ASSERT_EQ(dark.px[4 * k], 0);
        ASSERT_EQ(dark.px[4 * k + 3], 255);
        ASSERT_GE(flat.px[4 * k], 254);
    }
    EXPECT_EQ(full.at(32, 32, 0), 255);
    EXPECT_EQ(full.at(0, 0, 1), 255);
}

TEST(StarTexture, NearestPowerOfTwo)
{
    const struct {
        unsigned n, want;
    } cases[] = {{0, 2},  {1, 1},    {2, 2},     {3, 2},     {5, 4},           {6, 4},          {7, 8},
                 {60, 64}, {64, 64}, {96, 64},   {97, 128}, {100, 128},       {1u << 20, 1u << 20},
                 {3u << 29, 1u << 30}, {(3u << 29) + 1, 1u << 31}, {0xFFFFFFFFu, 1u << 31}};
    for (const auto& c : cases)
        EXPECT_EQ(nearestPowerOfTwo(c.n), c.want) << c.n;
}

Image uniform(int w, int h, int channels, unsigned char v)
{
    return Image(std::size_t(w) * h * channels, v);
}

TEST(StarTexture, EnergyRadius)
{
    // Uniform: half the square's area lies inside sqrt(0.5 / pi).
    for (int side : {16, 64, 128}) {
        const Image u = uniform(side, side, 4, 200);
        EXPECT_NEAR(textureEnergyRadius(u.data(), side, side, 4, 0.5), std::sqrt(0.5 / M_PI), 1.0 / side) << side;
    }
    // A Gaussian exp(-r^2 / s) holds half its light inside sqrt(s ln 2).
    StarList list;
    for (float size : {0.1f, 0.2f, 0.3f}) {
        int w, h;
        const Made g = take(list, list.makeGaussTexture(&w, &h, size, 1.0f), &w, &h);
        EXPECT_NEAR(textureEnergyRadius(g.px.data(), w, h, 4, 0.5), size * std::sqrt(std::log(2.0)), 1.0 / 64) << size;
    }
    // A disc of radius 12 on 64 x 32 in one of three channels: radius 12 / sqrt(2) pixels, as a
    // fraction of the side in each direction.
    Image disc = uniform(64, 32, 3, 0);
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 64; ++i)
            if (std::hypot((i - 31.5) / 64.0, (j - 15.5) / 32.0) <= 12.0 / 64)
                disc[(std::size_t(j) * 64 + i) * 3 + 1] = 255;
    EXPECT_NEAR(textureEnergyRadius(disc.data(), 64, 32, 3, 0.5), 12.0 / 64 / std::sqrt(2.0), 1.0 / 64);
    // No light: the search runs out to its upper end instead of dividing by zero.
    const Image black = uniform(64, 64, 4, 0);
    EXPECT_NEAR(textureEnergyRadius(black.data(), 64, 64, 4, 0.5), std::sqrt(0.5), 1.0 / 64);
}

TEST(StarTexture, AlphaFromLuminance)
{
    // Brightness (the truncated mean of R, G, B) -> alpha, with 32 and 223.
    const struct {
        unsigned char r, g, b;
        int alpha;
    } cases[] = {{0, 0, 0, 0},       {31, 31, 31, 0},     {32, 32, 32, 0},     {33, 33, 33, 1},
                 {127, 128, 128, 126}, {222, 222, 222, 253}, {223, 223, 223, 255}, {255, 255, 255, 255},
                 {255, 0, 0, 70},    {94, 1, 1, 0}};
    Image img;
    for (const auto& c : cases)
        img.insert(img.end(), {c.r, c.g, c.b, 77});
    alphaFromLuminance(img.data(), int(std::size(cases)), 1, 4, 32, 223);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(img[4 * k + 3], cases[k].alpha) << k;
        EXPECT_EQ(img[4 * k], cases[k].r);  // colour untouched
    }
    // Darker than 32 everywhere: fully transparent.
    Image dim = uniform(8, 8, 4, 31);
    alphaFromLuminance(dim.data(), 8, 8, 4, 32, 223);
    for (std::size_t k = 3; k < dim.size(); k += 4)
        EXPECT_EQ(dim[k], 0);
    // Three channels have no alpha to write: the image (and what follows it) stays as it is.
    Image rgb = uniform(4, 4, 3, 200);
    rgb.resize(rgb.size() + 16, 9);
    const Image before = rgb;
    alphaFromLuminance(rgb.data(), 4, 4, 3, 32, 223);
    EXPECT_EQ(rgb, before);
}

TEST(StarTexture, SpeckleAveragesBlocks)
{
    Image img(16 * 12 * 4);
    for (std::size_t k = 0; k < img.size(); ++k)
        img[k] = (unsigned char)(k * 37 % 251);
    const Image before = img;
    seedRandom(42);
    testing::internal::CaptureStdout();
    speckleTexture(img.data(), 16, 12, 4, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    int x = -1, y = -1, w = 0, h = 0, v[4] = {};
    ASSERT_EQ(std::sscanf(out.c_str(), "cx,cy = %d,%d (%d x %d)\nmeanValue = (%d,%d,%d,%d)\n", &x, &y, &w, &h, &v[0],
                          &v[1], &v[2], &v[3]),
              8)
        << out;
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 12);
    ASSERT_TRUE(x >= 1 && x <= 14 && y >= 1 && y <= 10) << x << "," << y;
    for (int c = 0; c < 4; ++c) {
        double mean = 0;
        for (int j = y - 1; j <= y + 1; ++j)
            for (int i = x - 1; i <= x + 1; ++i)
                mean += before[(j * 16 + i) * 4 + c] / 9.0;
        EXPECT_NEAR(v[c], mean, 4.5) << c;  // the mean plus noise of at most 4
        for (int j = y - 1; j <= y + 1; ++j)
            for (int i = x - 1; i <= x + 1; ++i)
                EXPECT_EQ(img[(j * 16 + i) * 4 + c], v[c]);
    }
    // Nothing else changed.
    for (int j = 0; j < 12; ++j) {
        for (int i = 0; i < 16; ++i) {
            if (std::abs(i - x) <= 1 && std::abs(j - y) <= 1)
                continue;
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(img[(j * 16 + i) * 4 + c], before[(j * 16 + i) * 4 + c]);
        }
    }
    // Too small for an interior block: left alone.
    Image tiny = uniform(2, 5, 4, 10);
    speckleTexture(tiny.data(), 2, 5, 4, 3);
    EXPECT_EQ(tiny, uniform(2, 5, 4, 10));
}

// --- File textures ---

// A picture of distinct pixels, top row first.
Image picture(int w, int h, int channels)
{
    Image p(std::size_t(w) * h * channels);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            for (int c = 0; c < channels; ++c)
                p[(std::size_t(j) * w + i) * channels + c] = (unsigned char)((i * 7 + j * 13 + c * 71) % 256);
    return p;
}

std::string pnm(const Image& p, int w, int h, int channels)
{
    std::string s = (channels == 1 ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    return s + std::string(p.begin(), p.end());
}

std::string pam(const Image& p, int w, int h)
{
    std::string s = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
                    "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    return s + std::string(p.begin(), p.end());
}

// A verbatim SGI file (rows bottom first, one plane per channel); ImageMagick writes no
// two-channel SGI.
std::string sgiVerbatim(const Image& p, int w, int h, int channels)
{
    std::string s(512, '\0');
    auto put16 = [&](int at, int v) {
        s[at] = char(v >> 8);
        s[at + 1] = char(v & 0xFF);
    };
    put16(0, 474);
    s[2] = 0;
    s[3] = 1;
    put16(4, 3);
    put16(6, w);
    put16(8, h);
    put16(10, channels);
    s[15] = 0;
    s[19] = char(255);
    for (int c = 0; c < channels; ++c)
        for (int j = h - 1; j >= 0; --j)
            for (int i = 0; i < w; ++i)
                s += char(p[(std::size_t(j) * w + i) * channels + c]);
    return s;
}

Image flipRows(const Image& p, int w, int h, int channels)
{
    Image f(p.size());
    const std::size_t row = std::size_t(w) * channels;
    for (int j = 0; j < h; ++j)
        std::memcpy(&f[j * row], &p[(h - 1 - j) * row], row);
    return f;
}

Made readFileTexture(StarList& list, const std::string& path, std::string* err = nullptr)
{
    std::snprintf(list.params.texture_file, sizeof list.params.texture_file, "%s", path.c_str());
    int w = -1, h = -1;
    testing::internal::CaptureStderr();
    unsigned char* img = list.initFileTexture(&w, &h);
    const std::string e = testing::internal::GetCapturedStderr();
    if (err)
        *err = e;
    return img ? take(list, img, &w, &h) : Made{};
}

TEST(StarTextureFile, RgbGetsAlphaFromItsLength)
{
    TempDir dir;
    StarList list;
    const Image p = picture(32, 16, 3);
    const Made m = readFileTexture(list, dir.write("t.ppm", pnm(p, 32, 16, 3)));
    ASSERT_EQ(m.w, 32);
    ASSERT_EQ(m.h, 16);
    for (int k = 0; k < 32 * 16; ++k) {
        const int r = p[3 * k], g = p[3 * k + 1], b = p[3 * k + 2];
        ASSERT_EQ(m.px[4 * k], r);  // rows as read: top first
        ASSERT_EQ(m.px[4 * k + 1], g);
        ASSERT_EQ(m.px[4 * k + 2], b);
        ASSERT_EQ(m.px[4 * k + 3], int(std::min(std::sqrt(double(r * r + g * g + b * b)), 255.0))) << k;
    }
}

TEST(StarTextureFile, RgbaSgiFromImageMagickIsCopied)
{
    TempDir dir;
    StarList list;
    const Image p = picture(16, 8, 4);
    const std::string src = dir.write("t.pam", pam(p, 16, 8)), sgi = dir.path() + "/t.sgi";
    ASSERT_EQ(std::system(("/usr/bin/convert " + src + " -compress RLE sgi:" + sgi).c_str()), 0);
    const Made m = readFileTexture(list, sgi);
    ASSERT_EQ(m.w, 16);
    ASSERT_EQ(m.h, 8);
    EXPECT_EQ(m.px, flipRows(p, 16, 8, 4));  // rows as stored: bottom first
}

TEST(StarTextureFile, RefusedFiles)
{
    TempDir dir;
    StarList list;
    std::string err;
    const Image grey = picture(8, 8, 1), greyAlpha = picture(8, 8, 2);
    const struct {
        std::string path, message;
    } cases[] = {
        {dir.write("g.pgm", pnm(grey, 8, 8, 1)), "ERR : texFile [" + dir.path() + "/g.pgm] should have three or four channels\n\n"},
        {dir.write("ga.sgi", sgiVerbatim(greyAlpha, 8, 8, 2)),
         "ERR : texFile [" + dir.path() + "/ga.sgi] should have three or four channels\n\n"},
        {dir.path() + "/missing.ppm", "Err : reading [" + dir.path() + "/missing.ppm]\n"},
        {dir.write("junk.ppm", "not an image at all"), "Err : reading [" + dir.path() + "/junk.ppm]\n"},
    };
    for (const auto& c : cases) {
        const Made m = readFileTexture(list, c.path, &err);
        EXPECT_TRUE(m.px.empty()) << c.path;
        // After the readers' own messages, if any.
        ASSERT_GE(err.size(), c.message.size());
        EXPECT_EQ(err.substr(err.size() - c.message.size()), c.message);
    }
    // A size the file cannot hold is refused by the reader before any allocation.
    const Made m = readFileTexture(list, dir.write("huge.ppm", "P6\n60000 60000\n255\nabc"), &err);
    EXPECT_TRUE(m.px.empty());
    EXPECT_NE(err.find("Err : reading ["), std::string::npos) << err;
}

// --- Out of memory ---

void* failingAlloc(std::size_t)
{
    return nullptr;
}

TEST(StarTextureDeathTest, GeneratorsEndTheProcessWithoutMemory)
{
    const float white[3] = {1, 1, 1};
    int w, h;
    EXPECT_EXIT(
        {
            StarList list;
            list.allocFn = failingAlloc;
            list.makeGaussTexture(&w, &h, 0.5f, 1.0f);
        },
        testing::ExitedWithCode(1), "Err : allocate memory for texture!\n");
    EXPECT_EXIT(
        {
            StarList list;
            list.allocFn = failingAlloc;
            list.makeAiryTexture(&w, &h, 0.5f, 1.0f, 0.1f);
        },
        testing::ExitedWithCode(1), "Err : allocate memory for texture!\n");
    EXPECT_EXIT(
        {
            StarList list;
            list.allocFn = failingAlloc;
            list.makeFFTTexture(&w, &h, 0.5f, 1.0f, 1.0f, 1.0f, white, _STAR_FILTER_CIRCULAR);
        },
        testing::ExitedWithCode(1), "Err : allocate memory for texture!\n");
}

}  // namespace
