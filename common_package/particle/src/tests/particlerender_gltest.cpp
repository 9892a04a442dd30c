// Drawing particle sets under Xvfb: pixels and depths read back and primitives taken from
// GL's feedback mode, checked against an independent projection, plain sorts by distance
// and closed forms.

#include "common_package/particle/src/particle.h"
#include "common_package/particle/src/tests/particletest.h"
#include "testsupport/gltest.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

constexpr int kSize = 200;
constexpr double kPi = 3.141592653589793;

class ParticleRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        openTestWindow(400, 400);
        const auto white = [](int, int, unsigned char* px) { px[0] = px[1] = px[2] = 255; };
        ptest::writeFile("white.ppm", ptest::pnmImage(8, 8, 3, white));
    }
    void SetUp() override
    {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glPointSize(1.0f);
    }
};

struct Sprite {
    double x, y, z, size;
    float r, g, b, a;
    const char* tex;
};

// A particle file with a white image texture "w" (ratio 1) and a Gaussian "g" (ratio 0.25).
std::string spriteFile(const std::string& name, const std::vector<Sprite>& sprites, int exponent)
{
    std::string text = "PARTICLE " + std::to_string(sprites.size()) + " 2 " + std::to_string(exponent) +
                       "\ntexture w file white.ppm\ntexture g gaussian 255 0.25\n";
    char line[512];
    for (const Sprite& s : sprites) {
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %g %g %g %g %s\n", s.x, s.y, s.z, s.size,
                      s.r, s.g, s.b, s.a, s.tex);
        text += line;
    }
    return ptest::writeFile(name, text);
}

void readSet(ParticleList& set, const std::string& path, int count)
{
    CaptureStdout();
    const int n = set.read(path.c_str(), false);
    GetCapturedStdout();
    ASSERT_EQ(n, count);
}

// Pixels of one colour: the lit pixels whose channel ch is over half and the others under it.
struct Blob {
    int count = 0;
    double cx = 0, cy = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

Blob findBlob(int width, int height, int ch)
{
    const std::vector<std::uint8_t> img = readBackRGB(0, 0, width, height);
    Blob b;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &img[(static_cast<size_t>(row) * width + x) * 3];
            bool hit = p[ch] > 128;
            for (int k = 0; k < 3; ++k)
                hit = hit && (k == ch || p[k] < 64);
            if (!hit)
                continue;
            const int y = height - 1 - row;  // GL's y
            ++b.count;
            b.cx += x + 0.5;
            b.cy += y + 0.5;
            b.minX = std::min(b.minX, x);
            b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y);
            b.maxY = std::max(b.maxY, y);
        }
    if (b.count) {
        b.cx /= b.count;
        b.cy /= b.count;
    }
    return b;
}

int litPixels(int width, int height)
{
    const std::vector<std::uint8_t> img = readBackRGB(0, 0, width, height);
    int n = 0;
    for (size_t i = 0; i < img.size(); i += 3)
        n += (img[i] | img[i + 1] | img[i + 2]) != 0;
    return n;
}

// GL's feedback of whatever draw() sends: one entry per primitive with its vertices
// (window x, y, z and RGBA).
struct Primitive {
    GLenum token;
    std::vector<std::array<float, 7>> v;
};

template <class F>
std::vector<Primitive> feedback(F draw)
{
    std::vector<GLfloat> buf(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR, buf.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer overflow";
    std::vector<Primitive> out;
    auto vertex = [&](int& i) {
        std::array<float, 7> v;
        for (int k = 0; k < 7; ++k)
            v[k] = buf[i++];
        return v;
    };
    for (int i = 0; i < n;) {
        const GLenum token = static_cast<GLenum>(buf[i++]);
        Primitive p{token, {}};
        int count = 0;
        if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
            token == GL_COPY_PIXEL_TOKEN)
            count = 1;
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            count = 2;
        else if (token == GL_POLYGON_TOKEN)
            count = static_cast<int>(buf[i++]);
        else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
            continue;
        }
        for (int k = 0; k < count; ++k)
            p.v.push_back(vertex(i));
        out.push_back(p);
    }
    return out;
}

// Particle i carries its number in red and green (steps of 1/63), blue 1.
void indexColour(int i, float* rgb)
{
    rgb[0] = static_cast<float>(i % 64) / 63.0f;
    rgb[1] = static_cast<float>(i / 64) / 63.0f;
    rgb[2] = 1.0f;
}

int colourIndex(const std::array<float, 7>& v)
{
    return static_cast<int>(std::lround(v[3] * 63.0f)) + 64 * static_cast<int>(std::lround(v[4] * 63.0f));
}

// The particle numbers in the order their primitives arrived; a sprite split into several
// polygons counts once.
std::vector<int> drawOrder(const std::vector<Primitive>& prims)
{
    std::vector<int> order;
    for (const Primitive& p : prims) {
        const int i = colourIndex(p.v[0]);
        if (order.empty() || order.back() != i)
            order.push_back(i);
    }
    return order;
}

ptest::View lookAt(std::array<double, 3> eye, std::array<double, 3> target, double fovy, double zNear,
                   double zFar, double scale, int width = kSize, int height = kSize)
{
    ptest::View v{{eye[0], eye[1], eye[2]}, {target[0], target[1], target[2]}, {0, 0, 1}, fovy, zNear, zFar,
                  scale, width, height};
    return v;
}

TEST_F(ParticleRender, SpritesLandWhereAnIndependentProjectionPutsThem)
{
    // Display unit 10^6 m, file unit 10^7 m: a display coordinate is ten file units.
    const ptest::View v = lookAt({0.3, -5.0, 0.8}, {0, 0, 0}, 30, 0.01, 1e4, 6.0);
    const double eye[3] = {0.3, -5.0, 0.8};
    // Red as it stands; green 10^5 times as far along its line of sight (and as large),
    // beyond the far plane unless compressed; blue 10^-3 times as near, inside the near plane
    // unless compressed. All three should look the size they would at the nominal points.
    const double nominal[3][3] = {{-0.6, 0.0, 0.0}, {0.6, 0.0, 0.3}, {0.0, 0.5, -0.5}};
    const double factor[3] = {1.0, 1e5, 1e-3};
    const double size = 0.2;  // display units at the nominal points
    std::vector<Sprite> sprites;
    for (int k = 0; k < 3; ++k) {
        double q[3];
        for (int c = 0; c < 3; ++c)
            q[c] = eye[c] + (nominal[k][c] - eye[c]) * factor[k];
        sprites.push_back({q[0] / 10, q[1] / 10, q[2] / 10, size * factor[k] / 10, k == 0 ? 1.0f : 0.0f,
                           k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f, 1.0f, "w"});
    }
    ParticleList set;
    readSet(set, spriteFile("project.prt", sprites, 7), 3);
    ptest::applyView(v);
    set.render(kParticleSortedSprites, 6.0);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Blob b = findBlob(kSize, kSize, k);
        ASSERT_GT(b.count, 0);
        const ptest::Projected want = ptest::project(v, nominal[k]);
        EXPECT_NEAR(b.cx, want.x, 0.75);
        EXPECT_NEAR(b.cy, want.y, 0.75);
        // The square turns in its plane with the direction, so compare its area.
        const double halfPx = size / 2 / want.depth * ptest::pixelsPerUnitAtDepth1(v);
        EXPECT_NEAR(std::sqrt(double(b.count)), 2 * halfPx, 0.5);
    }
}

// Log distances beyond 3.5 display decades are compressed by 72, below -1.5 by 720: the
// depth buffer shows where the sprite really is.
TEST_F(ParticleRender, FarAndNearSpritesAreMovedToCompressedDistances)
{
    struct Case {
        double logDist, zNear, zFar, want;
    };
    const Case cases[] = {{10.7, 100, 1e4, std::pow(10.0, 3.6)}, {-4.38, 1e-3, 1, std::pow(10.0, -1.504)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logDist);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const int exponent = static_cast<int>(std::floor(c.logDist));
        const double y = std::pow(10.0, c.logDist - exponent);
        ParticleList set;
        readSet(set, spriteFile("far.prt", {{0, y, 0, 0.04 * y, 1, 1, 1, 1, "w"}}, exponent), 1);
        const ptest::View v = lookAt({0, 0, 0}, {0, 1, 0}, 20, c.zNear, c.zFar, 0.0);
        ptest::applyView(v);
        set.render(kParticleSortedSprites | kParticleDepthTest, 0.0);
        float depth = 1.0f;
        glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        ASSERT_LT(depth, 1.0f);
        EXPECT_NEAR(ptest::depthToDistance(v, depth) / c.want, 1.0, 2e-3);
        EXPECT_TRUE(nearColour(backPixel(kSize / 2, kSize / 2), {255, 255, 255}));
    }
}

TEST_F(ParticleRender, NearerSpritesAreBlendedOverFartherOnes)
{
    // Listed near first, so list order would be wrong.
    ParticleList set;
    readSet(set, spriteFile("blend.prt", {{0, -5, 0, 2, 1, 0, 0, 1, "w"}, {0, 5, 0, 6, 0, 1, 0, 1, "w"}}, 0), 2);
    const ptest::View v = lookAt({0, -10, 0}, {0, 0, 0}, 20, 0.1, 100, 0.0);
    const float scene[4] = {1, 1, 1, 0.4f};
    const float blueOnly[4] = {0, 0, 1, 1};
    struct Case {
        const char* what;
        Rgb want;
    } cases[] = {{"sorted", {255, 0, 0}}, {"tree", {255, 0, 0}}, {"scene blending", {255, 153, 0}},
                 {"tuned, then plain", {255, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glClear(GL_COLOR_BUFFER_BIT);
        ptest::applyView(v);
        const std::string what = c.what;
        if (what == "sorted")
            set.render(kParticleSortedSprites, 0.0);
        else if (what == "tree")
            set.render(kParticleBSPSprites, 0.0);
        else if (what == "scene blending")
            set.renderBlended(15, 0.0, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, scene);
        else {
            set.renderTuned(kParticleSortedSprites, 0.0, blueOnly);
            glClear(GL_COLOR_BUFFER_BIT);
            set.render(kParticleSortedSprites, 0.0);
        }
        EXPECT_TRUE(nearColour(backPixel(kSize / 2, kSize / 2), c.want));
    }
}

TEST_F(ParticleRender, DepthBitsTestAndKeepTheDepthBuffer)
{
    ParticleList set;
    readSet(set, spriteFile("depth.prt", {{0, 0, 0, 2, 1, 0, 0, 1, "w"}}, 0), 1);
    const ptest::View v = lookAt({0, -10, 0}, {0, 0, 0}, 20, 1, 100, 0.0);
    const double left[3] = {-0.5, 0, 0}, right[3] = {0.5, 0, 0};
    const ptest::Projected pl = ptest::project(v, left), pr = ptest::project(v, right);
    struct Case {
        int mode;
        Rgb leftWant;
        bool depthWritten;
    } cases[] = {{15, {0, 0, 255}, false}, {3, {255, 0, 0}, false}, {7, {0, 0, 255}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ptest::applyView(v);
        // An opaque blue card in front of the left half.
        glEnable(GL_DEPTH_TEST);
        glColor3f(0, 0, 1);
        glBegin(GL_QUADS);
        glVertex3d(-2, -5, -2);
        glVertex3d(0, -5, -2);
        glVertex3d(0, -5, 2);
        glVertex3d(-2, -5, 2);
        glEnd();
        glDisable(GL_DEPTH_TEST);
        set.render(c.mode, 0.0);
        EXPECT_TRUE(nearColour(backPixel(int(pl.x), int(pl.y)), c.leftWant));
        EXPECT_TRUE(nearColour(backPixel(int(pr.x), int(pr.y)), {255, 0, 0}));
        float depth = 0.0f;
        glReadPixels(int(pr.x), int(pr.y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_EQ(depth < 1.0f, c.depthWritten) << depth;
    }
}

// The depth sort is redone only when the eye moves (by more than 1e-7 relative): moving the
// particles alone leaves the old order.
TEST_F(ParticleRender, DepthSortFollowsTheEyeOnly)
{
    ParticleList set;
    readSet(set, spriteFile("sort.prt", {{0, -5, 0, 2, 1, 0, 0, 1, "w"}, {0, 5, 0, 6, 0, 1, 0, 1, "w"}}, 0), 2);
    const auto drawFrom = [&](double dx) {
        glClear(GL_COLOR_BUFFER_BIT);
        const ptest::View v = lookAt({dx, -10, 0}, {dx, 0, 0}, 20, 0.1, 100, 0.0);
        ptest::applyView(v);
        set.render(kParticleSortedSprites, 0.0);
        return backPixel(kSize / 2, kSize / 2);
    };
    EXPECT_TRUE(nearColour(drawFrom(0.0), {255, 0, 0}));
    // Swap the two: green comes near, red goes far.
    ParticleInfo a{}, b{};
    set.getParticle(0, &a);
    set.getParticle(1, &b);
    std::swap(a.pos, b.pos);
    ASSERT_EQ(set.setParticle(0, &a), 1);
    ASSERT_EQ(set.setParticle(1, &b), 1);
    EXPECT_TRUE(nearColour(drawFrom(0.0), {255, 0, 0})) << "same eye: the old order";
    EXPECT_TRUE(nearColour(drawFrom(1e-7), {255, 0, 0})) << "moved by 1e-8 of its distance";
    EXPECT_TRUE(nearColour(drawFrom(1e-5), {0, 255, 0})) << "moved by 1e-6 of its distance";
}

// A sprite is left out only when it lies well behind the eye (cosine to the view direction
// below -0.9); a very wide view shows the quads of those just in front of that limit.
TEST_F(ParticleRender, SpritesWellBehindTheEyeAreLeftOut)
{
    struct Case {
        double degrees;
        bool drawn;
    } cases[] = {{100, true}, {140, true}, {153, true}, {155, false}, {180, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        glClear(GL_COLOR_BUFFER_BIT);
        const double a = c.degrees * kPi / 180;
        ParticleList set;
        readSet(set, spriteFile("behind.prt", {{std::sin(a), std::cos(a), 0, 400, 1, 0, 0, 1, "w"}}, 0), 1);
        ptest::applyView(lookAt({0, 0, 0}, {0, 1, 0}, 170, 0.01, 100, 0.0));
        set.render(kParticleSortedSprites, 0.0);
        EXPECT_EQ(litPixels(kSize, kSize) > 0, c.drawn);
    }
}

TEST_F(ParticleRender, SpritesUnderTheSizeThresholdAreSkipped)
{
    // Half size 0.00095 and 0.00105 of the distance, about 100 pixels at this field of view.
    for (double half : {0.00095, 0.00105}) {
        SCOPED_TRACE(half);
        glClear(GL_COLOR_BUFFER_BIT);
        ParticleList set;
        readSet(set, spriteFile("tiny.prt", {{0, 1, 0, 2 * half, 1, 1, 1, 1, "w"}}, 0), 1);
        ptest::applyView(lookAt({0, 0, 0}, {0, 1, 0}, 1, 0.01, 10, 0.0));
        set.render(kParticleSortedSprites, 0.0);
        EXPECT_EQ(litPixels(kSize, kSize) > 0, half > 0.001);
    }
}

// Points get trunc(2 theta / pixel) half pixels; one too small for half a pixel is still a
// single pixel, not the size of the point before it.
TEST_F(ParticleRender, PointSizesFollowTheAngularSize)
{
    const ptest::View v = lookAt({0, 0, 0}, {0, 1, 0}, 40, 0.01, 10, 0.0);
    const double pixel = std::tan(20.0 * kPi / 180) / (kSize * 0.5);  // 1 / (w 0.5 P[0])
    const double theta = 20.5 * pixel / 2;
    const double bigSize = 2 * std::tan(theta / 2) * std::hypot(0.2, 1.0);
    ParticleList set;
    readSet(set, spriteFile("points.prt", {{-0.2, 1, 0, bigSize, 1, 0, 0, 1, "w"}, {0.2, 1, 0, 1e-6, 0, 1, 0, 1, "w"}}, 0), 2);
    ptest::applyView(v);
    while (glGetError() != GL_NO_ERROR) {
    }
    set.render(kParticlePoints, 0.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Blob big = findBlob(kSize, kSize, 0), tiny = findBlob(kSize, kSize, 1);
    EXPECT_EQ(big.count, 100);  // a 10 x 10 point
    EXPECT_EQ(tiny.count, 1);
    const double at[3] = {-0.2, 1, 0};
    const ptest::Projected want = ptest::project(v, at);
    EXPECT_NEAR(big.cx, want.x, 0.5);
    EXPECT_NEAR(big.cy, want.y, 0.5);
    // The tree's point style draws the same.
    glClear(GL_COLOR_BUFFER_BIT);
    set.render(kParticleBSPPoints, 0.0);
    EXPECT_EQ(findBlob(kSize, kSize, 0).count, 100);
    EXPECT_EQ(findBlob(kSize, kSize, 1).count, 1);
}

// Sets all at one position (split by list position) and sets symmetric about the origin
// (planes through it) build trees that draw every particle.
TEST_F(ParticleRender, DegenerateSetsAreAllDrawn)
{
    const double positions[2][5][3] = {
        {{0, 3, 0}, {0, 3, 0}, {0, 3, 0}, {0, 3, 0}, {0, 3, 0}},
        {{1, 0, 0}, {-1, 0, 0}, {0, 0, 2}, {0, 0, -2}, {0, 0, 0}},
    };
    for (const auto& set5 : positions) {
        std::vector<Sprite> sprites;
        for (int i = 0; i < 5; ++i) {
            float c[3];
            indexColour(i, c);
            sprites.push_back({set5[i][0], set5[i][1], set5[i][2], 0.1, c[0], c[1], c[2], 1, "g"});
        }
        ParticleList set;
        readSet(set, spriteFile("degenerate.prt", sprites, 0), 5);
        ptest::applyView(lookAt({0, -6, 0}, {0, 0, 0}, 60, 0.01, 10, 0.0));
        for (int mode : {kParticleBSPPoints, kParticleBSPSprites, kParticleSortedSprites}) {
            std::vector<int> order = drawOrder(feedback([&] { set.render(mode, 0.0); }));
            std::sort(order.begin(), order.end());
            EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4})) << mode;
        }
    }
}

// The tree's order from any eye: every particle once, and a particle lying between the eye
// and another is drawn after it, as a plain sort by distance would have it. The depth sort
// is that plain sort.
TEST_F(ParticleRender, TreeAndSortDrawFarthestFirst)
{
    std::mt19937 gen(11);
    const auto grid = [&](int lo, int hi) { return static_cast<double>(lo + static_cast<int>(gen() % (hi - lo + 1))); };
    std::vector<std::array<double, 3>> pos;
    for (int i = 0; i < 300; ++i)
        pos.push_back({grid(-32, 32), grid(-32, 32), grid(-32, 32)});
    // Eyes around the cube; for each, points on the segments from it to some particles
    // (quarter steps of integer coordinates: exact in the file and in the tree).
    std::vector<std::array<double, 3>> eyes;
    std::vector<std::vector<std::pair<int, int>>> inLine;  // (far, near) particle numbers
    for (int e = 0; e < 6; ++e) {
        std::array<double, 3> eye;
        do {
            eye = {grid(-120, 120), grid(-120, 120), grid(-120, 120)};
        } while (std::max({std::fabs(eye[0]), std::fabs(eye[1]), std::fabs(eye[2])}) < 80);
        eyes.push_back(eye);
        inLine.emplace_back();
        for (int k = 0; k < 12; ++k) {
            const int far = static_cast<int>(gen() % 300);
            const double t = (1 + gen() % 3) / 4.0;
            pos.push_back({eye[0] + (pos[far][0] - eye[0]) * (1 - t), eye[1] + (pos[far][1] - eye[1]) * (1 - t),
                           eye[2] + (pos[far][2] - eye[2]) * (1 - t)});
            inLine.back().push_back({far, static_cast<int>(pos.size()) - 1});
        }
    }
    std::vector<Sprite> sprites;
    for (size_t i = 0; i < pos.size(); ++i) {
        float c[3];
        indexColour(static_cast<int>(i), c);
        sprites.push_back({pos[i][0], pos[i][1], pos[i][2], 0.5, c[0], c[1], c[2], 1, "g"});
    }
    ParticleList set;
    readSet(set, spriteFile("order.prt", sprites, 0), static_cast<int>(pos.size()));
    const int n = static_cast<int>(pos.size());
    for (size_t e = 0; e < eyes.size(); ++e) {
        SCOPED_TRACE(e);
        const ptest::View v = lookAt(eyes[e], {0, 0, 0}, 120, 0.01, 1000, 0.0);
        ptest::applyView(v);
        // Which particles the view holds, by the independent projection; those near its
        // edges are left out of the comparison.
        std::vector<int> state(n);  // 1 inside, 0 outside, -1 at the edge
        for (int i = 0; i < n; ++i) {
            const ptest::Projected q = ptest::project(v, pos[i].data());
            const double m = std::max(std::fabs(q.x / kSize * 2 - 1), std::fabs(q.y / kSize * 2 - 1));
            state[i] = q.depth <= 0 ? 0 : (m < 0.98 ? 1 : (m > 1.02 ? 0 : -1));
        }
        const auto inside = [&](std::vector<int> order) {
            order.erase(std::remove_if(order.begin(), order.end(), [&](int i) { return state[i] != 1; }),
                        order.end());
            return order;
        };

        const std::vector<int> tree = drawOrder(feedback([&] { set.render(kParticleBSPPoints, 0.0); }));
        std::vector<int> rank(n, -1);
        for (int k = 0; k < static_cast<int>(tree.size()); ++k) {
            ASSERT_TRUE(tree[k] >= 0 && tree[k] < n);
            EXPECT_EQ(rank[tree[k]], -1) << "drawn twice: " << tree[k];
            EXPECT_NE(state[tree[k]], 0) << "drawn outside the view: " << tree[k];
            rank[tree[k]] = k;
        }
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(state[i] != 1 || rank[i] >= 0) << "not drawn: " << i;
        for (const auto& fn : inLine[e])
            EXPECT_LT(rank[fn.first], rank[fn.second]) << fn.first << " behind " << fn.second;

        const auto dist = [&](int i) {
            return std::hypot(pos[i][0] - eyes[e][0], pos[i][1] - eyes[e][1], pos[i][2] - eyes[e][2]);
        };
        std::vector<int> byDistance;
        for (int i = 0; i < n; ++i)
            if (state[i] == 1)
                byDistance.push_back(i);
        std::stable_sort(byDistance.begin(), byDistance.end(), [&](int a, int b) { return dist(a) > dist(b); });
        const std::vector<int> sorted = inside(drawOrder(feedback([&] { set.render(kParticleSortedSprites, 0.0); })));
        ASSERT_EQ(sorted.size(), byDistance.size());
        for (size_t k = 0; k < sorted.size(); ++k)
            EXPECT_DOUBLE_EQ(dist(sorted[k]), dist(byDistance[k])) << k;
    }
}

// A random set with a texture in the table: every particle valid with the first texture,
// drawn exactly once in the tree's order from any eye.
TEST_F(ParticleRender, RandomSetsDrawEveryParticleOnce)
{
    ParticleList set;
    const GLuint tex = set.createTextureGauss(200, 0.25, -1);
    ASSERT_NE(tex, 0u);
    CaptureStderr();
    ASSERT_EQ(set.createRandomParticles(400), 1);
    GetCapturedStderr();
    EXPECT_EQ(set.countValid(), 400);
    ParticleInfo p{};
    set.getParticle(399, &p);
    EXPECT_EQ(p.texName, tex);
    EXPECT_EQ(p.texRatio, 0.25f);
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int e = 0; e < 5; ++e) {
        std::array<double, 3> eye;
        do {
            eye = {4 * u(gen), 4 * u(gen), 4 * u(gen)};
        } while (std::hypot(eye[0], eye[1], eye[2]) < 2.5);
        ptest::applyView(lookAt(eye, {0, 0, 0}, 120, 0.01, 100, 0.0));
        const std::vector<Primitive> prims = feedback([&] { set.render(kParticleBSPPoints, 0.0); });
        EXPECT_EQ(prims.size(), 400u) << e;
    }
}

// The bounding sphere: centre power halfway between the smallest and largest power, centre
// the mean position, radius the largest distance plus that particle's size.
TEST_F(ParticleRender, BoundingSphereMatchesItsClosedForm)
{
    struct Case {
        std::vector<Sprite> sprites;
        std::vector<int> exps;
        double centre[3];  // display units of 10^8 m
        double radius;
    };
    const double s = std::sqrt(0.1);  // 10^-0.5
    const double d = std::hypot(s / 2, 1 / s);
    const Case cases[] = {
        {{{1, 0, 0, 0.5, 1, 1, 1, 1, "g"}, {-1, 0, 0, 0.5, 1, 1, 1, 1, "g"}}, {8, 8}, {0, 0, 0}, 1.5},
        // (1, 0, 0) x 10^8 and (0, 2, 0) x 10^9 m, sizes 1 at their own powers; centre power 8.5.
        {{{1, 0, 0, 1, 1, 1, 1, 1, "g"}, {0, 2, 0, 1, 1, 1, 1, 1, "g"}},
         {8, 9},
         {0.5, 10, 0},
         (d + std::pow(10.0, 0.5)) * std::pow(10.0, 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        ParticleList set;
        // One file per power.
        for (size_t i = 0; i < c.sprites.size(); ++i)
            readSet(set, spriteFile("sphere" + std::to_string(i) + ".prt", {c.sprites[i]}, c.exps[i]), 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-50, 50, -50, 50, -50, 50);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, 100, 100);
        const std::vector<Primitive> lines = feedback([&] { set.render_boundsphere(8.0, 8, 6); });
        // 9 meridians of 6 segments and 5 parallels of 8.
        EXPECT_EQ(lines.size(), 9u * 6 + 5u * 8);
        double worst = 0;
        for (const Primitive& l : lines)
            for (const auto& vtx : l.v) {
                const double x = vtx[0] - 50, y = vtx[1] - 50, z = -(2 * vtx[2] - 1) * 50;
                const double r = std::hypot(x - c.centre[0], y - c.centre[1], z - c.centre[2]);
                worst = std::max(worst, std::fabs(r - c.radius));
            }
        EXPECT_LT(worst, 1e-3 * c.radius);
    }
    ParticleList set;
    readSet(set, spriteFile("warn.prt", {{0, 0, 0, 1, 1, 1, 1, 1, "g"}}, 0), 1);
    CaptureStderr();
    set.render_boundsphere(0.0, 600, 513);
    EXPECT_EQ(GetCapturedStderr(),
              "warning (ParticleList::render_boundsphere): too many stacks.\n"
              "warning (ParticleList::render_boundsphere): too many slices.\n");
}

// With culling on, the set is left out once the sphere's angular radius plus the view's
// half diagonal is less than the angle to the sphere's centre; a sprite whose quad reaches
// past its sphere shows the cut.
TEST_F(ParticleRender, CullingLeavesOutSetsOutsideTheViewDiagonal)
{
    ParticleList set;
    readSet(set, spriteFile("cull.prt", {{0, 0, 0, 1, 1, 1, 1, 1, "g"}}, 0), 1);  // radius 1
    const double L = 20, aspect = 1.0, fovy = 30;
    const double alpha = std::asin(1 / L);
    const double ty = std::tan(fovy * kPi / 360);
    const double gamma = std::atan(std::hypot(aspect, 1.0) * ty);
    const auto prims = [&](double beta, bool cull) {
        // The eye on -y; the view turned by beta towards the frustum corner away from the set.
        const double cx = aspect * ty, cy = ty;
        const double k = std::hypot(cx, cy);
        const double f[3] = {-std::sin(beta) * cx / k, std::cos(beta), -std::sin(beta) * cy / k};
        const ptest::View v = lookAt({0, -L, 0}, {f[0], -L + f[1], f[2]}, fovy, 0.01, 100, 0.0);
        ptest::applyView(v);
        if (cull)
            set.enableBoundSphere();
        else
            set.disableBoundSphere();
        return feedback([&] { set.render(kParticleSortedSprites, 0.0); }).size();
    };
    EXPECT_GT(prims(alpha + gamma - 0.002, true), 0u);
    EXPECT_EQ(prims(alpha + gamma + 0.002, true), 0u);
    EXPECT_GT(prims(alpha + gamma + 0.002, false), 0u);
}

// Positions of points as drawn, in window pixels, by particle number.
std::vector<std::array<double, 2>> pointPositions(ParticleList& set, int n)
{
    std::vector<std::array<double, 2>> at(n, {-1, -1});
    for (const Primitive& p : feedback([&] { set.render(kParticlePoints, 0.0); }))
        at[colourIndex(p.v[0])] = {p.v[0][0], p.v[0][1]};
    return at;
}

TEST_F(ParticleRender, ExplodingSetsFlyOutFromTheCentroidAndBack)
{
    const std::array<double, 3> pos[4] = {{1, 2, 0}, {-1, 0, 1}, {2, -1, -1}, {0, 3, 2}};
    std::vector<Sprite> sprites;
    for (int i = 0; i < 4; ++i) {
        float c[3];
        indexColour(i, c);
        sprites.push_back({pos[i][0], pos[i][1], pos[i][2], 0.1, c[0], c[1], c[2], 1, "g"});
    }
    ParticleList set;
    readSet(set, spriteFile("explode.prt", sprites, 0), 4);
    const ptest::View v = lookAt({0.5, -20, 3}, {0.5, 1, 0.5}, 30, 0.01, 100, 0.0);
    ptest::applyView(v);
    set.setExplodeVelocities();
    const double centroid[3] = {0.5, 1.0, 0.5};
    const ptest::Projected c = ptest::project(v, centroid);
    const auto check = [&](double time, double t, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(set.update(time), 1);
        const auto at = pointPositions(set, 4);
        for (int i = 0; i < 4; ++i) {
            double q[3];
            for (int k = 0; k < 3; ++k)
                q[k] = centroid[k] + t * (pos[i][k] - centroid[k]);
            const ptest::Projected want = ptest::project(v, q);
            EXPECT_NEAR(at[i][0], want.x, 1e-3) << i;
            EXPECT_NEAR(at[i][1], want.y, 1e-3) << i;
        }
    };
    check(1.0, 1.0, "at time 1 back where they were");
    check(0.0, 0.0, "at time 0 all at the centroid");
    const auto at0 = pointPositions(set, 4);
    EXPECT_NEAR(at0[2][0], c.x, 1e-3);
    // A time function decides each particle's elapsed time.
    set.setTimeFunc([](double time, double) { return time * 0.5; });
    check(1.0, 0.5, "halfway through a time function");
}

// The Sun drawn with the scene's blending: a disc of the Sun's colour whose edge (half the
// centre brightness) is the projected solar radius, with a faint glow beyond it. The scene
// passes its log scale less 0.2, which places the eye 10^0.2 times nearer the Sun than the
// modelview does: the disc is then the size it has from there.
TEST_F(ParticleRender, BundledSunIsADiscOfTheSunsRadius)
{
    ParticleList sun;
    readSet(sun, KEL_SOURCE_DIR "/data/prtdata/SolarSystem/sun.prt", 301);
    const double R = 6.957e8;
    const int W = 400;
    const double logScale = 9.0, u = std::pow(10.0, logScale);
    const float tune[4] = {1, 1, 1, 0.4f};
    struct Case {
        double distance;  // eye to Sun, in solar radii
        double offset;    // subtracted from the log scale passed to the renderer
    } cases[] = {{4, 0.0}, {20, 0.0}, {8, 0.2}, {20, 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " radii, offset " + std::to_string(c.offset));
        const double D = c.distance * R;
        const double seen = D / std::pow(10.0, c.offset);  // the distance the renderer sees
        // From an oblique direction; the view is 2.2 times the Sun's angular diameter at D.
        const double dir[3] = {0.3, -0.9, 0.2};
        const double len = std::sqrt(0.3 * 0.3 + 0.9 * 0.9 + 0.2 * 0.2);
        const double fovy = 2 * std::asin(R / D) * 180 / kPi * 2.2;
        const ptest::View v = lookAt({D / u * dir[0] / len, D / u * dir[1] / len, D / u * dir[2] / len}, {0, 0, 0},
                                     fovy, 0.01, 1000, logScale, W, W);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ptest::applyView(v);
        glEnable(GL_DEPTH_TEST);
        sun.renderBlended(15, logScale - c.offset, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, tune);
        glDisable(GL_DEPTH_TEST);
        const Rgb centre = backPixel(W / 2, W / 2);
        // B-V 0.65 of the colour table: (1, 0.945, 0.918).
        EXPECT_TRUE(nearColour(centre, {255, 241, 234}, 10)) << centre.r << " " << centre.g << " " << centre.b;
        const double want = std::tan(std::asin(R / seen)) * ptest::pixelsPerUnitAtDepth1(v);
        // Mean edge radius over eight directions.
        double sum = 0;
        for (int k = 0; k < 8; ++k) {
            const double a = k * kPi / 4;
            double r = 0;
            for (; r < W / 2 - 1; r += 0.25) {
                const Rgb p = backPixel(int(W / 2 + r * std::cos(a)), int(W / 2 + r * std::sin(a)));
                if (p.r < centre.r / 2)
                    break;
            }
            sum += r;
        }
        EXPECT_NEAR(sum / 8 / want, 1.0, 0.04);
        if (c.offset == 0.0) {
            const Rgb glow = backPixel(int(W / 2 + 1.5 * want), W / 2);
            EXPECT_GT(glow.r, 3);
            EXPECT_LT(glow.r, centre.r / 8);
        }
    }
}

}  // namespace
