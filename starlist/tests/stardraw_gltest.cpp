#include "testsupport/gltest.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "starlist/stardraw.h"
#include "starlist/starlist.h"
#include "testfiles.h"
#include "testview.h"

// Stars drawn into a real window and read back, against a projection of the view computed
// here with matrices of the test's own.
namespace {

using testview::ensureWindow;
using testview::kSide;
using testview::unit;
// The views' far plane (1e4) keeps a star a million parsecs away outside unless it is pulled in.
using testview::View;

constexpr double kScale = 16.4894;  // drawing unit: one parsec, the unit of the catalogue files
constexpr int kSceneFlags = kStarMapColor | kStarDepthWrite | kStarTextured;  // the scene's default

struct TestStar {
    double dir[3];  // from the catalogue origin
    double dist;    // pc
    double mag;     // apparent magnitude from the catalogue origin
    int hd;
};

void position(const TestStar& s, double out[3])
{
    unit(s.dir, out);
    for (int i = 0; i < 3; ++i)
        out[i] *= s.dist;
}

// A catalogue file of the stars, read into list.
void loadCatalogue(StarList& list, const TempDir& dir, const std::vector<TestStar>& stars, int withSun = 0)
{
    std::string text = "NUM_STARS " + std::to_string(stars.size()) + "\nSIZE 1 16.4894\n";
    char line[512];
    for (const TestStar& s : stars) {
        double p[3];
        position(s, p);
        const double lum = s.dist > 0 ? std::pow(10.0, -(s.mag - 5.0 * (std::log10(s.dist) - 1.0)) / 2.5) : 1.0;
        std::snprintf(line, sizeof line, "%.9f %.9f %.9f 0 0 0 0 0 0 0 0.6 %.9g 1 1 1 1 G 2 V %d %d Star %d\n", p[0],
                      p[1], p[2], lum, s.hd, s.hd, s.hd);
        text += line;
    }
    const std::string path = dir.write("stars.star", text);
    char* names[] = {const_cast<char*>(path.c_str())};
    testing::internal::CaptureStderr();
    ASSERT_EQ(list.readStarFiles(1, names, withSun, true), 1);
    testing::internal::GetCapturedStderr();
}

// One frame: the stars drawn over black, read back (rows from the bottom, as GL counts).
struct Frame {
    std::vector<std::uint8_t> rgb;

    int at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide)
            return 0;
        const std::uint8_t* p = &rgb[(std::size_t(kSide - 1 - y) * kSide + x) * 3];
        return std::max({p[0], p[1], p[2]});
    }
};

Frame render(StarList& list, const View& v, int flags)
{
    ensureWindow();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    v.load();
    list.drawStars(kScale, flags, kSide, kSide);
    Frame f;
    f.rgb = readBackRGB(0, 0, kSide, kSide);
    return f;
}

float viewMagOf(const StarList& list, int hd)
{
    for (int i = 0; i < list.numStars; ++i)
        if (list.stars[i].hd == hd)
            return list.stars[i].viewMag;
    return NAN;
}

struct Spot {
    int lit;           // pixels above the threshold
    double cx, cy;     // light-weighted centre
};

constexpr int kLit = 8;

Spot spotAround(const Frame& f, double x, double y, int radius)
{
    Spot s{0, 0, 0};
    double w = 0;
    for (int j = int(y) - radius; j <= int(y) + radius; ++j) {
        for (int i = int(x) - radius; i <= int(x) + radius; ++i) {
            const int v = f.at(i, j);
            if (v > kLit)
                ++s.lit;
            w += v;
            s.cx += v * (i + 0.5);
            s.cy += v * (j + 0.5);
        }
    }
    if (w > 0) {
        s.cx /= w;
        s.cy /= w;
    }
    return s;
}

int litPixels(const Frame& f)
{
    int n = 0;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            n += f.at(i, j) > kLit;
    return n;
}

// Four stars of decreasing brightness ahead along +x, one very bright star behind the
// view and one a million parsecs away (beyond the far plane unless pulled in).
const std::vector<TestStar> kField = {
    {{1, 0.15, 0.10}, 10, -1.5, 1},
    {{1, -0.2, 0.05}, 20, 0.0, 2},
    {{1, 0.05, -0.2}, 40, 3.0, 3},
    {{1, -0.1, -0.12}, 80, 5.5, 4},
    {{-1, 0.2, -0.15}, 10, -1.5, 5},
    {{1, 0.2, -0.1}, 1e6, 2.0, 6},
};

const View kViews[] = {
    {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},             // at the catalogue origin
    {{2, -1, 0.5}, {1, 0.05, 0.02}, {0, 0.3, 1}},  // elsewhere, turned
};

TEST(StarDrawingGl, StarsAppearWhereTheViewProjectsThem)
{
    TempDir dir;
    StarList list;
    loadCatalogue(list, dir, kField);
    for (const View& v : kViews) {
        for (int i = 0; i < list.numStars; ++i)
            list.stars[i].viewMag = 99.0f;
        const Frame f = render(list, v, kSceneFlags);
        std::vector<int> areas;
        int inSpots = 0;
        for (const TestStar& s : kField) {
            double p[3], x, y;
            position(s, p);
            const bool ahead = v.project(p, &x, &y);
            if (s.dir[0] < 0) {
                // Behind: nothing where its mirror image would be.
                ASSERT_FALSE(ahead);
                const double m[3] = {2 * v.eye[0] - p[0], 2 * v.eye[1] - p[1], 2 * v.eye[2] - p[2]};
                ASSERT_TRUE(v.project(m, &x, &y));
                EXPECT_EQ(spotAround(f, x, y, 14).lit, 0) << "eye " << v.eye[0];
                EXPECT_EQ(viewMagOf(list, s.hd), 99.0f);  // not even looked at
                continue;
            }
            // The magnitude as seen from the eye.
            const double d = std::sqrt((p[0] - v.eye[0]) * (p[0] - v.eye[0]) + (p[1] - v.eye[1]) * (p[1] - v.eye[1]) +
                                       (p[2] - v.eye[2]) * (p[2] - v.eye[2]));
            EXPECT_NEAR(viewMagOf(list, s.hd), s.mag + 5 * std::log10(d / s.dist), 2e-3) << s.hd;
            ASSERT_TRUE(ahead);
            const Spot spot = spotAround(f, x, y, 14);
            EXPECT_GT(spot.lit, 0) << "star " << s.hd << " eye " << v.eye[0];
            EXPECT_NEAR(spot.cx, x, 0.75) << "star " << s.hd << " eye " << v.eye[0];
            EXPECT_NEAR(spot.cy, y, 0.75) << "star " << s.hd << " eye " << v.eye[0];
            inSpots += spot.lit;
            if (s.hd <= 4)
                areas.push_back(spot.lit);
        }
        // Nothing lit anywhere else.
        EXPECT_EQ(litPixels(f), inSpots) << "eye " << v.eye[0];
        // Brighter stars are larger; the brightest is a 16-pixel disc.
        ASSERT_EQ(areas.size(), 4u);
        for (std::size_t i = 1; i < areas.size(); ++i)
            EXPECT_GT(areas[i - 1], areas[i]) << "star " << i << " eye " << v.eye[0];
        EXPECT_NEAR(areas[0], M_PI * 8 * 8, 40) << "eye " << v.eye[0];
    }
}

TEST(StarDrawingGl, LeavesTheGlStateAsItFoundIt)
{
    TempDir dir;
    StarList list;
    loadCatalogue(list, dir, kField);
    ensureWindow();
    kViews[1].load();
    glMatrixMode(GL_PROJECTION);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    double before[16], after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);
    list.drawStars(kScale, kSceneFlags & ~kStarDepthWrite, -1, -1);
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(depthMask);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glMatrixMode(GL_MODELVIEW);
}

// A white 64 x 64 texture standing in for a made star texture.
GLuint whiteTexture()
{
    std::vector<std::uint8_t> img(64 * 64 * 4, 255);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
}

TEST(StarDrawingGl, TexturedStarsWithoutATextureArePoints)
{
    TempDir dir;
    StarList list;
    loadCatalogue(list, dir, kField);
    const View& v = kViews[0];
    const Frame points = render(list, v, kStarMapColor | kStarDepthWrite);
    // Source "No", the default: no texture and no energy radius, points.
    EXPECT_EQ(render(list, v, kSceneFlags).rgb, points.rgb);
    // A texture source: the draw makes the missing texture, and the bright star is no point.
    list.params.texture_source = kTextureSourceGauss;
    EXPECT_NE(render(list, v, kSceneFlags).rgb, points.rgb);
    EXPECT_NE(list.starTexture, 0u);
    EXPECT_GT(list.energyRadius, 0.0);
    glDeleteTextures(1, &list.starTexture);

    // With a texture and its energy radius, the bright star is a sprite: a 32-pixel square
    // whose quarter-width radius covers the 16-pixel point it replaces.
    list.starTexture = whiteTexture();
    list.energyRadius = 0.25;
    const Frame sprites = render(list, v, kSceneFlags);
    double p[3], x, y;
    position(kField[0], p);
    ASSERT_TRUE(v.project(p, &x, &y));
    const Spot s = spotAround(sprites, x, y, 20);
    EXPECT_NEAR(s.lit, 32 * 32, 70);
    EXPECT_GT(sprites.at(int(x) - 15, int(y) - 15), 200);  // corners: a square, not a disc
    EXPECT_GT(sprites.at(int(x) + 15, int(y) + 15), 200);
    EXPECT_NEAR(s.cx, x, 0.75);
    EXPECT_NEAR(s.cy, y, 0.75);
    // The faint stars stay points.
    position(kField[3], p);
    ASSERT_TRUE(v.project(p, &x, &y));
    EXPECT_EQ(spotAround(sprites, x, y, 6).lit, spotAround(points, x, y, 6).lit);
    glDeleteTextures(1, &list.starTexture);
    list.starTexture = 0;
}

TEST(StarDrawingGl, StarAtTheEyeIsNotDrawn)
{
    for (int atOrigin = 0; atOrigin < 2; ++atOrigin) {
        TempDir dir;
        StarList list;
        std::vector<TestStar> stars = kField;
        int hdAtEye = 2;
        if (atOrigin) {
            stars.push_back({{1, 0, 0}, 0, 0, 7});
            hdAtEye = 7;
        }
        loadCatalogue(list, dir, stars);
        // The eye exactly where the record puts the star (the file's unit is read in single
        // precision, so not quite at the file's coordinates).
        const StarObj* at = nullptr;
        for (int i = 0; i < list.numStars; ++i)
            if (list.stars[i].hd == hdAtEye)
                at = &list.stars[i];
        ASSERT_NE(at, nullptr);
        const double k = atOrigin ? 0.0 : std::pow(10.0, at->pos.p - kScale);
        const View v{{at->pos.x * k, at->pos.y * k, at->pos.z * k}, {1, 0.02, 0.01}, {0, 0, 1}};
        const Frame f = render(list, v, kSceneFlags);
        // Seen at no distance at all: infinitely bright, and yet not drawn. (Off the origin
        // the rounding of the eye may as well put it just behind.)
        if (atOrigin) {
            EXPECT_EQ(viewMagOf(list, hdAtEye), -INFINITY);
        }
        int inSpots = 0, seen = 0;
        for (const TestStar& s : stars) {
            double q[3], x, y;
            position(s, q);
            if (s.hd == hdAtEye || !v.project(q, &x, &y) || x < 14 || y < 14 || x >= kSide - 14 || y >= kSide - 14)
                continue;
            const Spot spot = spotAround(f, x, y, 14);
            EXPECT_NEAR(spot.cx, x, 0.75) << s.hd;
            inSpots += spot.lit;
            ++seen;
        }
        EXPECT_GT(seen, 0);
        EXPECT_EQ(litPixels(f), inSpots) << atOrigin;
        // Nor picked where the view looks.
        StarObj out;
        std::memset(&out, 0, sizeof out);
        const int viewport[4] = {0, 0, kSide, kSide};
        v.load();
        list.pickStar(kSide / 2, kSide / 2, kScale, &out, 1.0f, viewport);
        EXPECT_NE(out.hd, hdAtEye);
    }
}

struct PickCase {
    const char* what;
    View view;
    std::vector<TestStar> stars;
    int hits;
    int hd;  // of the star copied out; 0: out untouched
};

const double kU[3] = {1, 0.1, 0.1};

std::vector<TestStar> lineOfSight(int n)
{
    std::vector<TestStar> s;
    for (int i = 0; i < n; ++i)
        s.push_back({{kU[0], kU[1], kU[2]}, 1.0 + i, 8.0, 100 + i});
    return s;
}

TEST(StarDrawingGl, PickTakesTheNearestHit)
{
    const double far[3] = {30 * kU[0] / std::sqrt(1.02), 30 * kU[1] / std::sqrt(1.02), 30 * kU[2] / std::sqrt(1.02)};
    const std::vector<TestStar> pair = {{{kU[0], kU[1], kU[2]}, 5, 2.0, 11},
                                        {{kU[0], kU[1], kU[2]}, 20, 4.0, 12},
                                        {{1, -0.2, 0.1}, 10, 1.0, 13}};
    const PickCase cases[] = {
        // The nearer star is drawn last here, first in the second case.
        {"from the origin", {{0, 0, 0}, {kU[0], kU[1], kU[2]}, {0, 0, 1}}, pair, 2, 11},
        {"from beyond both", {{far[0], far[1], far[2]}, {-kU[0], -kU[1], -kU[2]}, {0, 0, 1}}, pair, 2, 12},
        {"looking away", {{0, 0, 0}, {-kU[0], -kU[1], -kU[2]}, {0, 0, 1}}, pair, 0, 0},
        {"too faint to see", {{0, 0, 0}, {kU[0], kU[1], kU[2]}, {0, 0, 1}}, {{{kU[0], kU[1], kU[2]}, 50, 14.0, 21}}, 1,
         21},
        {"200 in a row", {{0, 0, 0}, {kU[0], kU[1], kU[2]}, {0, 0, 1}}, lineOfSight(200), 200, 100},
        // 300 hit records do not fit the selection buffer: no pick at all.
        {"300 in a row", {{0, 0, 0}, {kU[0], kU[1], kU[2]}, {0, 0, 1}}, lineOfSight(300), 0, 0},
    };
    ensureWindow();
    const int viewport[4] = {0, 0, kSide, kSide};
    for (const PickCase& c : cases) {
        TempDir dir;
        StarList list;
        loadCatalogue(list, dir, c.stars);
        c.view.load();
        StarObj out;
        std::memset(&out, 0x5A, sizeof out);
        StarObj untouched = out;
        const int hits = list.pickStar(kSide / 2, kSide / 2, kScale, &out, 1.0f, viewport);
        EXPECT_EQ(hits, c.hits) << c.what;
        if (c.hd == 0) {
            EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0) << c.what;
        } else {
            EXPECT_EQ(out.hd, c.hd) << c.what;
        }
        EXPECT_EQ(list.pickingMode, 0);
        GLint mode = 0;
        glGetIntegerv(GL_RENDER_MODE, &mode);
        EXPECT_EQ(mode, GL_RENDER) << c.what;
    }
}

TEST(StarDrawingGl, SunIsPickedButNotDrawn)
{
    TempDir dir;
    StarList list;
    loadCatalogue(list, dir, {{{0, 1, 0}, 10, 1.0, 31}}, 1);
    const View v{{-2, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const Frame f = render(list, v, kSceneFlags);
    EXPECT_EQ(spotAround(f, kSide / 2, kSide / 2, 14).lit, 0);
    StarObj out;
    std::memset(&out, 0, sizeof out);
    const int viewport[4] = {0, 0, kSide, kSide};
    v.load();
    EXPECT_EQ(list.pickStar(kSide / 2, kSide / 2, kScale, &out, 1.0f, viewport), 1);
    EXPECT_STREQ(out.name, "Sun");
}

}  // namespace
