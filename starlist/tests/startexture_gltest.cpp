#include "testsupport/gltest.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/fatal.h"
#include "starlist/starlist.h"
#include "starlist/startexture.h"
#include "testfiles.h"
#include "testview.h"

// The star texture in a real GL context: read back from GL, and drawn as a star's sprite.
namespace {

using testview::ensureWindow;
using testview::kSide;
using Image = std::vector<unsigned char>;

// Level `level` of the bound 2D texture as RGBA bytes.
Image texLevel(int level, int* w, int* h)
{
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, h);
    Image img(std::size_t(*w) * *h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!img.empty())
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
    return img;
}

GLint texParam(GLenum p)
{
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, p, &v);
    return v;
}

// A P6 file of w x h pixels, each the colour of the pixel's quarter of the picture.
std::string quarters(int w, int h)
{
    std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const bool right = 2 * i >= w, bottom = 2 * j >= h;
            s += char(right ? 250 : 10);
            s += char(bottom ? 200 : 40);
            s += char(120);
        }
    return s;
}

struct Expected {
    Image img;
    int w = 0, h = 0;
    float radius = 0;
};

// What the texture must hold: the generator's image, its energy radius, then its alpha.
Expected expectedImage(StarList& list)
{
    Expected e;
    unsigned char* p = nullptr;
    const StarParameter& s = list.params;
    testing::internal::CaptureStdout();
    switch (s.texture_source) {
    case kTextureSourceAiry:
        p = list.makeAiryTexture(&e.w, &e.h, s.filterSize, s.filterCutoff, s.telescopeDiam);
        break;
    case kTextureSourceGauss:
        p = list.makeGaussTexture(&e.w, &e.h, s.filterSize, s.filterCutoff);
        break;
    case kTextureSourceFFT:
        p = list.makeFFTTexture(&e.w, &e.h, s.filterSize, s.filterExp, s.filterCutoff, s.filterOrder, s.filterRGB,
                                s.filterType);
        break;
    default:
        p = list.initFileTexture(&e.w, &e.h);
    }
    testing::internal::GetCapturedStdout();
    if (!p)
        return e;
    e.radius = textureEnergyRadius(p, e.w, e.h, 4, 0.5);
    alphaFromLuminance(p, e.w, e.h, 4, 32, 223);
    e.img.assign(p, p + std::size_t(e.w) * e.h * 4);
    list.freeFn(p);
    return e;
}

TEST(StarTextureGl, TextureHoldsTheImageWithItsMipmaps)
{
    ensureWindow();
    TempDir dir;
    const float tint[3] = {1.0f, 0.8f, 0.6f};
    const struct {
        int source;
        const char* what;
    } cases[] = {{kTextureSourceAiry, "Airy"},
                 {kTextureSourceGauss, "Gauss"},
                 {kTextureSourceFFT, "FFT"},
                 {kTextureSourceFile, "File"}};
    for (const auto& c : cases) {
        StarList list;
        testing::internal::CaptureStdout();
        switch (c.source) {
        case kTextureSourceAiry:
            ASSERT_EQ(list.setStarTextureAiry(0.5f, 0.3f, 0.1f), 1);
            break;
        case kTextureSourceGauss:
            ASSERT_EQ(list.setStarTextureGauss(0.2f, 0.8f), 1);
            break;
        case kTextureSourceFFT:
            ASSERT_EQ(list.setStarTextureFFT(0.3f, 0.7f, 0.5f, 1.0f, tint, _STAR_FILTER_CIRCULAR), 1);
            break;
        default:
            ASSERT_EQ(list.setStarTextureFile(dir.write("q.ppm", quarters(32, 16)).c_str(), 1.0), 1);
        }
        ASSERT_EQ(list.setStarTextureParaFilter(GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST), 1);
        GLuint tex = 0;
        ASSERT_EQ(list.createStarTexture(&tex), 1) << c.what;
        testing::internal::GetCapturedStdout();
        ASSERT_NE(tex, 0u);
        const Expected want = expectedImage(list);
        ASSERT_FALSE(want.img.empty()) << c.what;
        EXPECT_FLOAT_EQ(float(list.energyRadius), want.radius) << c.what;

        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), tex);
        int w = 0, h = 0;
        const Image level0 = texLevel(0, &w, &h);
        EXPECT_EQ(w, want.w);
        EXPECT_EQ(h, want.h);
        EXPECT_EQ(level0, want.img) << c.what;
        // Every level down to 1 x 1, each the 2 x 2 mean of the one above.
        Image above = level0;
        int aw = w, ah = h;
        for (int level = 1; aw > 1 || ah > 1; ++level) {
            int lw = 0, lh = 0;
            const Image img = texLevel(level, &lw, &lh);
            ASSERT_EQ(lw, std::max(aw / 2, 1)) << c.what << " level " << level;
            ASSERT_EQ(lh, std::max(ah / 2, 1)) << c.what << " level " << level;
            for (int j = 0; j < lh; ++j)
                for (int i = 0; i < lw; ++i)
                    for (int ch = 0; ch < 4; ++ch) {
                        double sum = 0;
                        int n = 0;
                        for (int y = 2 * j; y < std::min(2 * j + 2, ah); ++y)
                            for (int x = 2 * i; x < std::min(2 * i + 2, aw); ++x, ++n)
                                sum += above[(std::size_t(y) * aw + x) * 4 + ch];
                        ASSERT_NEAR(img[(std::size_t(j) * lw + i) * 4 + ch], sum / n, 1.0)
                            << c.what << " level " << level;
                    }
            above = img;
            aw = lw;
            ah = lh;
        }
        EXPECT_EQ(texParam(GL_TEXTURE_WRAP_S), GL_CLAMP);
        EXPECT_EQ(texParam(GL_TEXTURE_WRAP_T), GL_CLAMP);
        EXPECT_EQ(texParam(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
        EXPECT_EQ(texParam(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glDeleteTextures(1, &tex);
    }
}

TEST(StarTextureGl, FilterGlRefusesKeepsItsDefault)
{
    ensureWindow();
    StarList list;
    ASSERT_EQ(list.setStarTextureGauss(0.2f, 1.0f), 1);
    list.params.texParaMagFilter = GL_LINEAR_MIPMAP_LINEAR;  // no magnification filter
    list.params.texParaMinFilter = GL_NEAREST;
    GLuint tex = 0;
    ASSERT_EQ(list.createStarTexture(&tex), 1);
    EXPECT_EQ(texParam(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(texParam(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glDeleteTextures(1, &tex);
}

TEST(StarTextureGl, FileTexturesAreResampledToPowersOfTwo)
{
    ensureWindow();
    TempDir dir;
    const struct {
        int w, h, wantW, wantH;
    } cases[] = {{100, 60, 128, 64}, {96, 96, 64, 64}, {3, 7, 2, 8}, {64, 32, 64, 32}};
    for (const auto& c : cases) {
        StarList list;
        const std::string path = dir.write("q.ppm", quarters(c.w, c.h));
        ASSERT_EQ(list.setStarTextureFile(path.c_str(), 1.0), 1);
        // A caller's pixel store that does not fit packed rows.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 300);
        int w = 0, h = 0;
        unsigned char* img = list.initFileTexture(&w, &h);
        ASSERT_NE(img, nullptr) << c.w << " x " << c.h;
        EXPECT_EQ(w, c.wantW);
        EXPECT_EQ(h, c.wantH);
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 8);  // restored
        GLint rowLength = 0;
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
        EXPECT_EQ(rowLength, 300);
        // The quarters stay where they were, away from the seams and the edges (where the
        // scaler's magnification blends in the far side).
        if (c.w >= 8) {
            const int inner[4][2] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
            for (const auto& p : inner) {
                const unsigned char* px = img + (std::size_t(p[1]) * w + p[0]) * 4;
                EXPECT_NEAR(px[0], 2 * p[0] >= w ? 250 : 10, 2) << c.w << " x " << c.h;
                EXPECT_NEAR(px[1], 2 * p[1] >= h ? 200 : 40, 2) << c.w << " x " << c.h;
                EXPECT_NEAR(px[2], 120, 2);
            }
        }
        list.freeFn(img);

        // The whole texture at the new size.
        GLuint tex = 0;
        ASSERT_EQ(list.createStarTexture(&tex), 1);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 8);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        int tw = 0, th = 0;
        const Image level0 = texLevel(0, &tw, &th);
        EXPECT_EQ(tw, c.wantW);
        EXPECT_EQ(th, c.wantH);
        if (c.w >= 8) {
            EXPECT_NEAR(level0[(std::size_t(th / 4) * tw + tw / 4) * 4], 10, 2);  // rows read packed
        }
        glDeleteTextures(1, &tex);
    }
}

TEST(StarTextureGl, BundledStarImageIsARoundWhiteStar)
{
    ensureWindow();
    StarList list;
    const std::string path = std::string(KEL_SOURCE_DIR) + "/data/stardata/star.sgi";
    ASSERT_EQ(list.setStarTextureFile(path.c_str(), 1.5), 1);
    int w = 0, h = 0;
    unsigned char* img = list.initFileTexture(&w, &h);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    auto at = [&](int x, int y, int c) { return int(img[(std::size_t(y) * w + x) * 4 + c]); };
    EXPECT_GE(at(31, 31, 0), 245);
    EXPECT_EQ(at(31, 31, 0), at(31, 31, 2));  // white
    EXPECT_GE(at(31, 31, 3), 245);            // alpha from the brightness
    EXPECT_LT(at(0, 0, 0), 10);
    // Round: the same brightness 10 pixels out along both axes and both diagonals' halves.
    EXPECT_NEAR(at(41, 31, 0), at(31, 41, 0), 2);
    EXPECT_NEAR(at(21, 31, 0), at(41, 31, 0), 3);
    list.freeFn(img);
}

TEST(StarTextureGl, UnusableFileGivesNoTexture)
{
    ensureWindow();
    TempDir dir;
    StarList list;
    ASSERT_EQ(list.setStarTextureGauss(0.2f, 1.0f), 1);
    GLuint tex = 0;
    ASSERT_EQ(list.createStarTexture(&tex), 1);
    const GLuint old = tex;
    const std::string missing = dir.path() + "/none.ppm";
    ASSERT_EQ(list.setStarTextureFile(missing.c_str(), 1.0), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(list.createStarTexture(&tex), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Err : reading [" + missing + "]\n");
    EXPECT_EQ(tex, 0u);
    EXPECT_FALSE(glIsTexture(old));  // the old texture was deleted first
}

// --- A star drawn with the texture ---

constexpr double kScale = 16.4894;  // drawing unit: one parsec

// One star of magnitude -1.5 at 10 pc straight ahead of the catalogue origin: with the default
// settings a 16-pixel point, so a sprite once textured.
void loadBrightStar(StarList& list, const TempDir& dir)
{
    const std::string path = dir.write("star.star",
                                       "NUM_STARS 1\nSIZE 1 16.4894\n"
                                       "10 0 0 0 0 0 0 0 0 0 0.6 3.98107 1 1 1 1 G 2 V 1 1 Star 1\n");
    char* names[] = {const_cast<char*>(path.c_str())};
    testing::internal::CaptureStderr();
    ASSERT_EQ(list.readStarFiles(1, names, 0, true), 1);
    testing::internal::GetCapturedStderr();
}

// The frame from the catalogue origin looking along +x, z up; the star projects to the
// middle of the window.
std::vector<std::uint8_t> renderStar(StarList& list, int flags)
{
    ensureWindow();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.1, 1e4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 0, 1, 0, 0, 0, 0, 1);
    list.drawStars(kScale, flags, kSide, kSide);
    return readBackRGB(0, 0, kSide, kSide);
}

TEST(StarTextureGl, GaussStarIsASpriteWithAGaussianProfile)
{
    TempDir dir;
    StarList list;
    loadBrightStar(list, dir);
    // A tenth of the texture: the sprite is larger than the texture, so it is magnified.
    ASSERT_EQ(list.setStarTextureGauss(0.1f, 1.0f), 1);
    const std::vector<std::uint8_t> rgb = renderStar(list, kStarMapColor | kStarTextured);
    ASSERT_NE(list.starTexture, 0u);  // made by the draw
    // Texture pixels from the centre to where half the light is, against the closed form.
    const double sigmaTex = 6.4;  // sqrt(s) = 64 x 0.1
    EXPECT_NEAR(list.energyRadius * 64, sigmaTex * std::sqrt(std::log(2.0)), 1.0);

    // The quad: its half side holds a 16-pixel point's radius, 8 pixels, in energyRadius.
    const double pixelAngle = std::tan(22.5 * M_PI / 180) / (kSide / 2);
    const double half = std::tan(32 * 0.25 * pixelAngle) / pixelAngle / list.energyRadius / 2;
    const double sigma = sigmaTex * (2 * half) / 64;  // the Gaussian's width on the screen
    const double cx = kSide / 2.0, cy = kSide / 2.0;

    // Radial profile in rings one pixel wide, light weighted as the blending adds it: the
    // Gaussian's brightness times its alpha (0 below 32, 255 above 223, linear between) times
    // the star's own alpha, 252 / 255.
    auto predicted = [&](double r) {
        const double g = 255 * std::exp(-r * r / (sigma * sigma));
        const double a = g < 32 ? 0 : g > 223 ? 255 : (g - 32) * 255 / 191;
        return g * a / 255 * 252 / 255;
    };
    const int rings = int(half) + 4;
    std::vector<double> sum(rings, 0), want(rings, 0);
    std::vector<int> count(rings, 0);
    double outside = 0;
    int grey = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::uint8_t* p = &rgb[(std::size_t(kSide - 1 - y) * kSide + x) * 3];
            grey += p[0] == p[1] && p[0] == p[2];
            const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (std::max(std::fabs(x + 0.5 - cx), std::fabs(y + 0.5 - cy)) > half + 1) {
                outside += p[0];
                continue;
            }
            if (int(r) < rings) {
                sum[int(r)] += p[0];
                want[int(r)] += predicted(r);
                ++count[int(r)];
            }
        }
    EXPECT_EQ(grey, kSide * kSide);  // a white star
    EXPECT_EQ(outside, 0);          // nothing beyond the quad
    for (int k = 0; k < rings; ++k) {
        if (count[k] == 0)
            continue;
        const double mean = sum[k] / count[k], expected = want[k] / count[k];
        // GL's 8-bit products and the texels' linear filter across the alpha's knee keep
        // the frame a few percent below the exact curve.
        EXPECT_NEAR(mean, expected, 3.0 + 0.04 * expected) << "ring " << k;
    }
    // Undo the alpha ramp ring by ring and fit the Gaussian's width to what is left.
    auto brightness = [&](double light) {
        double lo = 0, hi = 255;
        for (int it = 0; it < 60; ++it) {
            const double g = (lo + hi) / 2;
            const double a = g < 32 ? 0 : g > 223 ? 255 : (g - 32) * 255 / 191;
            (g * a / 255 * 252 / 255 < light ? lo : hi) = g;
        }
        return (lo + hi) / 2;
    };
    double sxx = 0, sxy = 0;
    int n = 0;
    for (int k = 0; k < rings; ++k) {
        const double mean = count[k] ? sum[k] / count[k] : 0;
        if (mean < 8)
            continue;
        const double r2 = (k + 0.5) * (k + 0.5);
        const double l = std::log(brightness(mean) / 255);
        sxx += r2 * r2;
        sxy += r2 * l;
        ++n;
    }
    ASSERT_GE(n, 8);
    EXPECT_NEAR(std::sqrt(-sxx / sxy), sigma, 0.03 * sigma);

    // The same star without the sprite flag is the 16-pixel point.
    const std::vector<std::uint8_t> point = renderStar(list, kStarMapColor);
    int lit = 0;
    for (std::size_t k = 0; k < point.size(); k += 3)
        lit += point[k] > 8;
    EXPECT_NEAR(lit, M_PI * 8 * 8, 40);

    // A new texture setting drops the texture; the next frame makes it again, twice as wide.
    ASSERT_EQ(list.setStarTextureGauss(0.2f, 1.0f), 1);
    EXPECT_EQ(list.starTexture, 0u);
    renderStar(list, kStarMapColor | kStarTextured);
    EXPECT_NE(list.starTexture, 0u);
    EXPECT_NEAR(list.energyRadius * 64, 2 * sigmaTex * std::sqrt(std::log(2.0)), 1.0);
    glDeleteTextures(1, &list.starTexture);
    list.starTexture = 0;
}

[[noreturn]] void throwingHook(int code)
{
    throw std::runtime_error("fatal " + std::to_string(code));
}

TEST(StarTextureGl, DrawingEndsWhenTheTextureCannotBeMade)
{
    TempDir dir;
    StarList list;
    loadBrightStar(list, dir);
    const std::string missing = dir.path() + "/none.sgi";
    ASSERT_EQ(list.setStarTextureFile(missing.c_str(), 1.0), 1);
    ensureWindow();
    GLint depth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    const FatalHook previous = setFatalHook(throwingHook);
    testing::internal::CaptureStderr();
    try {
        renderStar(list, kStarMapColor | kStarTextured);
        ADD_FAILURE() << "drawing went on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "fatal 1");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Err : reading [" + missing + "]\n");
    setFatalHook(previous);
    // The draw was cut short inside its pushed state.
    GLint now = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &now);
    for (; now > depth; --now)
        glPopAttrib();
    glMatrixMode(GL_MODELVIEW);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &now);
    for (; now > 1; --now)
        glPopMatrix();
}

}  // namespace
