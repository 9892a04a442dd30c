#include "testsupport/gltest.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "starlist/starlist.h"
#include "testfiles.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The spanning tree, velocity trails with their error crosses and the distance error bars
// drawn into a real window and read back, against a projection of the test's own.
namespace {

constexpr int kSide = 400;
constexpr double kFovy = 45.0;
constexpr double kNear = 0.01, kFar = 1e4;
constexpr double kParsec = 3.0856775814913673e16;
constexpr double kPcPerYear = 1000.0 * 31557600.0 / kParsec;  // per km/s
const double kPcScale = std::log10(kParsec);                    // drawing unit: one parsec

void ensureWindow()
{
    static bool open = false;
    if (!open) {
        openTestWindow(kSide, kSide);
        open = true;
    }
}

struct Star {
    double pc[3];
    double distErr;
    double vel[3];
    double velErr[3];
    int hd;
};

void load(StarList& list, TempDir& dir, const std::vector<Star>& stars)
{
    std::string text = "NUM_STARS " + std::to_string(stars.size()) + "\nSIZE 1 0\n";
    char line[512];
    for (const Star& s : stars) {
        std::snprintf(line, sizeof line,
                      "%.17g %.17g %.17g %.9g %.17g %.17g %.17g %.9g %.9g %.9g 0.6 1 1 1 1 1 G 2 V %d 0 Star\n",
                      s.pc[0] * kParsec, s.pc[1] * kParsec, s.pc[2] * kParsec, s.distErr, s.vel[0], s.vel[1],
                      s.vel[2], s.velErr[0], s.velErr[1], s.velErr[2], s.hd);
        text += line;
    }
    const std::string path = dir.write("t.star", text);
    char* names[] = {const_cast<char*>(path.c_str())};
    CaptureStderr();
    ASSERT_EQ(list.readStarFiles(1, names, 1, true), 1);
    GetCapturedStderr();
}

void unit(const double in[3], double out[3])
{
    const double l = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = in[i] / l;
}

// The camera (drawing units) with column-major GL matrices of our own.
struct View {
    double eye[3], dir[3], up[3];

    void axes(double f[3], double s[3], double u[3]) const
    {
        unit(dir, f);
        double upn[3];
        unit(up, upn);
        double c[3] = {f[1] * upn[2] - f[2] * upn[1], f[2] * upn[0] - f[0] * upn[2], f[0] * upn[1] - f[1] * upn[0]};
        unit(c, s);
        u[0] = s[1] * f[2] - s[2] * f[1];
        u[1] = s[2] * f[0] - s[0] * f[2];
        u[2] = s[0] * f[1] - s[1] * f[0];
    }

    void load() const
    {
        glMatrixMode(GL_PROJECTION);
        double p[16] = {};
        const double t = 1.0 / std::tan(kFovy / 2 * M_PI / 180);
        p[0] = t;
        p[5] = t;
        p[10] = -(kFar + kNear) / (kFar - kNear);
        p[11] = -1;
        p[14] = -2 * kFar * kNear / (kFar - kNear);
        glLoadMatrixd(p);
        glMatrixMode(GL_MODELVIEW);
        double f[3], s[3], u[3];
        axes(f, s, u);
        const double rows[3][3] = {{s[0], s[1], s[2]}, {u[0], u[1], u[2]}, {-f[0], -f[1], -f[2]}};
        double m[16];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[c * 4 + r] = rows[r][c];
            m[12 + r] = -(rows[r][0] * eye[0] + rows[r][1] * eye[1] + rows[r][2] * eye[2]);
            m[r * 4 + 3] = 0;
        }
        m[15] = 1;
        glLoadMatrixd(m);
    }

    // Window position (GL pixels from the bottom left) of a world point.
    bool project(const double p[3], double* x, double* y) const
    {
        double f[3], s[3], u[3];
        axes(f, s, u);
        const double d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
        const double depth = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
        if (depth <= 0)
            return false;
        const double t = std::tan(kFovy / 2 * M_PI / 180);
        *x = ((s[0] * d[0] + s[1] * d[1] + s[2] * d[2]) / (depth * t) + 1) / 2 * kSide;
        *y = ((u[0] * d[0] + u[1] * d[1] + u[2] * d[2]) / (depth * t) + 1) / 2 * kSide;
        return true;
    }
};

struct Frame {
    std::vector<std::uint8_t> rgb;

    Rgb at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide)
            return {0, 0, 0};
        const std::uint8_t* p = &rgb[(std::size_t(kSide - 1 - y) * kSide + x) * 3];
        return {p[0], p[1], p[2]};
    }
    bool lit(int x, int y) const
    {
        const Rgb c = at(x, y);
        return std::max({c.r, c.g, c.b}) > 8;
    }
};

Frame render(const View& v, const std::function<void()>& draw)
{
    ensureWindow();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    v.load();
    draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return Frame{readBackRGB(0, 0, kSide, kSide)};
}

Rgb colour(double r, double g, double b)
{
    return {int(std::lround(255 * r)), int(std::lround(255 * g)), int(std::lround(255 * b))};
}

Rgb mix(Rgb a, Rgb b, double t)
{
    return {int(std::lround(a.r + (b.r - a.r) * t)), int(std::lround(a.g + (b.g - a.g) * t)),
            int(std::lround(a.b + (b.b - a.b) * t))};
}

// An expected line on the screen, from a to b, its colour going from ca to cb.
struct Line {
    double ax, ay, bx, by;
    Rgb ca, cb;
};

bool lineOf(const View& v, const double a[3], const double b[3], Rgb ca, Rgb cb, Line* out)
{
    out->ca = ca;
    out->cb = cb;
    return v.project(a, &out->ax, &out->ay) && v.project(b, &out->bx, &out->by);
}

double distanceTo(const Line& l, double x, double y)
{
    const double dx = l.bx - l.ax, dy = l.by - l.ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - l.ax) * dx + (y - l.ay) * dy) / len2 : 0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(x - (l.ax + t * dx), y - (l.ay + t * dy));
}

// Every sampled point of the line's middle has a pixel of the expected colour next to it.
int missingAlong(const Frame& f, const Line& l, double from = 0.1, double to = 0.9, int tol = 12)
{
    int missing = 0;
    for (double t = from; t <= to + 1e-9; t += 0.05) {
        const double x = l.ax + t * (l.bx - l.ax), y = l.ay + t * (l.by - l.ay);
        const Rgb want = mix(l.ca, l.cb, t);
        bool found = false;
        for (int j = int(std::floor(y - 1.5)); j <= int(std::floor(y + 1.5)) && !found; ++j)
            for (int i = int(std::floor(x - 1.5)); i <= int(std::floor(x + 1.5)) && !found; ++i)
                found = std::hypot(i + 0.5 - x, j + 0.5 - y) <= 1.2 && nearColour(f.at(i, j), want, tol);
        missing += found ? 0 : 1;
    }
    return missing;
}

// Lit pixels farther than 1.5 pixels from every expected line.
int litElsewhere(const Frame& f, const std::vector<Line>& lines)
{
    int n = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (!f.lit(x, y))
                continue;
            bool near = false;
            for (const Line& l : lines)
                near = near || distanceTo(l, x + 0.5, y + 0.5) <= 1.5;
            n += near ? 0 : 1;
        }
    }
    return n;
}

int litPixels(const Frame& f)
{
    return litElsewhere(f, {});
}

}  // namespace

TEST(SpanningTreeGl, EdgesWhereTheStarsAre)
{
    TempDir dir;
    StarList list;
    // In units of 10 pc all near stars lie within one unit of the origin; the far one is
    // 2000 units away, so its edge is left out.
    const std::vector<Star> stars = {
        {{2, 1, 0}, 0, {}, {}, 1},  {{3, -1, 0.5}, 0, {}, {}, 2},
        {{-1, -2, -0.5}, 0, {}, {}, 3}, {{20000, -5, 0}, 0, {}, {}, 4},
    };
    load(list, dir, stars);
    ASSERT_EQ(list.buildMST(nullptr), 1);
    const double scale = kPcScale + 1;
    const View v{{0.05, 0, 1.2}, {0, 0, -1}, {0, 1, 0}};

    auto at = [&](int record, double out[3]) {
        const StarObj& s = list.stars[record];
        for (int k = 0; k < 3; ++k)
            out[k] = s.hd == 0 ? 0.0 : stars[s.hd - 1].pc[k] / 10;
    };
    const Rgb full = colour(0.7, 0.7, 0.3);
    const Frame f = render(v, [&] { list.drawMST(scale, kStarDepthWrite); });
    std::vector<Line> drawn;
    int farEdges = 0;
    for (int e = 0; e < list.numStars - 1; ++e) {
        double a[3], b[3];
        at(list.mstEdges[2 * e], a);
        at(list.mstEdges[2 * e + 1], b);
        if (std::max(std::hypot(a[0], a[1], a[2]), std::hypot(b[0], b[1], b[2])) > 1000) {
            // Nothing along the edge where it is on the screen.
            ++farEdges;
            const double* nearEnd = std::hypot(a[0], a[1], a[2]) < 1000 ? a : b;
            const double* farEnd = nearEnd == a ? b : a;
            for (double t = 0.05; t < 1; t += 0.05) {
                double p[3], x, y;
                for (int k = 0; k < 3; ++k)
                    p[k] = nearEnd[k] + (farEnd[k] - nearEnd[k]) * t * 1e-3;
                if (v.project(p, &x, &y) && x > 0 && x < kSide && y > 0 && y < kSide) {
                    EXPECT_FALSE(f.lit(int(x), int(y)));
                }
            }
            continue;
        }
        Line l;
        ASSERT_TRUE(lineOf(v, a, b, full, full, &l));
        EXPECT_EQ(missingAlong(f, l, 0.1, 0.9, 3), 0) << "edge " << e;
        drawn.push_back(l);
    }
    EXPECT_EQ(farEdges, 1);
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_EQ(litElsewhere(f, drawn), 0);

    // In parsecs the ends lie beyond one unit and fade with their distance from the origin.
    const View wide{{0.5, 0, 12}, {0, 0, -1}, {0, 1, 0}};
    const Frame g = render(wide, [&] { list.drawMST(kPcScale, 0); });
    for (int e = 0; e < list.numStars - 1; ++e) {
        double a[3], b[3];
        at(list.mstEdges[2 * e], a);
        at(list.mstEdges[2 * e + 1], b);
        for (int k = 0; k < 3; ++k) {
            a[k] *= 10;
            b[k] *= 10;
        }
        const double la = std::hypot(a[0], a[1], a[2]), lb = std::hypot(b[0], b[1], b[2]);
        if (std::max(la, lb) > 1000)
            continue;
        auto fade = [](double len) {
            const double l = std::log10(len);
            const double k = l < 0 ? 1 : (3 - l) * (3 - l) / 9;
            return colour(0.7 * k, 0.7 * k, 0.3 * k);
        };
        Line l;
        ASSERT_TRUE(lineOf(wide, a, b, fade(la), fade(lb), &l));
        EXPECT_EQ(missingAlong(g, l, 0.1, 0.9, 6), 0) << "edge " << e;
    }

    // Without a tree, or with a tree of another table, nothing.
    StarList none;
    load(none, dir, stars);
    EXPECT_EQ(litPixels(render(v, [&] { none.drawMST(scale, 0); })), 0);
    list.mstNumPoints = list.numStars - 1;
    EXPECT_EQ(litPixels(render(v, [&] { list.drawMST(scale, 0); })), 0);
}

TEST(VelocityTrailsGl, TrailsBackToWhereTheStarsWere)
{
    TempDir dir;
    StarList list;
    const std::vector<Star> stars = {
        {{5, 0, 0}, 0, {0, 30, 10}, {0.2, 0.3, 0.4}, 1},
        {{5, 2, -1}, 0, {-20, 0, 15}, {0, 0, 0}, 2},
        // A million parsecs away, moving fast: pulled in, its tail held, still in place.
        {{1e6, -1e5, 1e5}, 0, {0, 0, 3e5}, {0, 0, 0}, 3},
    };
    load(list, dir, stars);
    const View v{{-5, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const double years = 1e5;
    const Rgb head = colour(0.8, 0.8, 0.2), tail = colour(0.4, 0.4, 0.1);

    // Lines of the trails of the given stars, Δ years after the catalogue.
    auto trails = [&](const std::vector<int>& hds, double delta) {
        std::vector<Line> lines;
        for (int hd : hds) {
            const Star& s = stars[hd - 1];
            double now[3], then[3];
            for (int k = 0; k < 3; ++k) {
                now[k] = s.pc[k] + s.vel[k] * kPcPerYear * delta;
                then[k] = now[k] - s.vel[k] * kPcPerYear * years;
            }
            Line l;
            EXPECT_TRUE(lineOf(v, now, then, head, tail, &l));
            lines.push_back(l);
        }
        return lines;
    };

    const Frame f = render(v, [&] { list.drawStarVelocities(kPcScale, years, 0, 1.0, -1); });
    const std::vector<Line> all = trails({1, 2, 3}, 0);
    for (const Line& l : all) {
        EXPECT_GT(std::hypot(l.bx - l.ax, l.by - l.ay), 12.0);
        EXPECT_EQ(missingAlong(f, l), 0);
    }
    EXPECT_EQ(litElsewhere(f, all), 0);

    // The catalogue's year shown: no crosses, even when asked for.
    const Frame same = render(v, [&] { list.drawStarVelocities(kPcScale, years, 1, 100.0, -1); });
    EXPECT_EQ(same.rgb, f.rgb);

    // One star only, by its HD number.
    const Frame one = render(v, [&] { list.drawStarVelocities(kPcScale, years, 0, 1.0, 2); });
    EXPECT_EQ(missingAlong(one, trails({2}, 0)[0]), 0);
    EXPECT_EQ(litElsewhere(one, trails({2}, 0)), 0);

    // A thousand years on: the stars have moved, and the crosses show the error of the motion
    // times the error scale, along the drawing axes through the heads.
    list.setStarAtYear(list.getDatasetAtYear() + 1000);
    const double errorScale = 100;
    const Frame c = render(v, [&] { list.drawStarVelocities(kPcScale, years, 1, errorScale, -1); });
    std::vector<Line> lines = trails({1, 2, 3}, 1000);
    const Star& s = stars[0];
    double h[3];
    for (int k = 0; k < 3; ++k)
        h[k] = s.pc[k] + s.vel[k] * kPcPerYear * 1000;
    const Rgb axisColour[3] = {colour(0.8, 0.2, 0.2), colour(0.2, 0.8, 0.2), colour(0.2, 0.2, 0.8)};
    for (int k = 0; k < 3; ++k) {
        const double arm = s.vel[k] * kPcPerYear * 1000 * errorScale * s.velErr[k];
        double a[3] = {h[0], h[1], h[2]}, b[3] = {h[0], h[1], h[2]};
        a[k] += arm;
        b[k] -= arm;
        Line l;
        ASSERT_TRUE(lineOf(v, a, b, axisColour[k], axisColour[k], &l));
        if (k > 0) {
            EXPECT_GT(std::hypot(l.bx - l.ax, l.by - l.ay), 20.0);
            // Away from the head, where the trail leaves it.
            EXPECT_EQ(missingAlong(c, l, 0.05, 0.3, 3), 0) << "axis " << k;
            EXPECT_EQ(missingAlong(c, l, 0.7, 0.95, 3), 0) << "axis " << k;
        }
        lines.push_back(l);
    }
    EXPECT_EQ(missingAlong(c, lines[1]), 0);
    // The stars without a velocity error, the far one too, have no cross.
    EXPECT_EQ(litElsewhere(c, lines), 0);

    // The drawing leaves the caller's matrices and matrix mode.
    glMatrixMode(GL_PROJECTION);
    double before[16], after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);
    list.drawStarVelocities(kPcScale, years, 1, errorScale, -1);
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    EXPECT_TRUE(std::equal(before, before + 16, after));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    glMatrixMode(GL_MODELVIEW);
}

TEST(DistanceErrorBarsGl, BarsAlongTheLinesOfSight)
{
    TempDir dir;
    StarList list;
    const std::vector<Star> stars = {
        {{4, 3, 0}, 0.25, {}, {}, 1},
        {{-2, 5, 1}, 1.5, {}, {}, 2},
        {{1, -4, 0}, 0.0005, {}, {}, 3},
    };
    load(list, dir, stars);
    const View v{{0, 0, 40}, {0, 0, -1}, {0, 1, 0}};
    const Rgb red = colour(0.8, 0.2, 0.2);
    auto bar = [&](int hd) {
        const Star& s = stars[hd - 1];
        const double e = double(float(s.distErr));
        double a[3], b[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = e < 1 ? s.pc[k] * (1 - e) : 0.0;
            b[k] = s.pc[k] * (1 + e);
        }
        Line l;
        EXPECT_TRUE(lineOf(v, a, b, red, red, &l));
        return l;
    };
    const Frame f = render(v, [&] { list.drawStarDistErr(kPcScale); });
    const std::vector<Line> bars = {bar(1), bar(2)};
    for (const Line& l : bars)
        EXPECT_EQ(missingAlong(f, l, 0.05, 0.95, 3), 0);
    EXPECT_EQ(litElsewhere(f, bars), 0);

    // A star that the spectral selection leaves out has no bar.
    ASSERT_EQ(list.setSptypeRangeOn(4, 5, 9), 1);
    EXPECT_EQ(litPixels(render(v, [&] { list.drawStarDistErr(kPcScale); })), 0);
    list.setSptypeRangeOff(4);

    // Too far in the drawing unit (10^3.5 units at most): none.
    EXPECT_EQ(litPixels(render(v, [&] { list.drawStarDistErr(kPcScale - 3); })), 0);
}
