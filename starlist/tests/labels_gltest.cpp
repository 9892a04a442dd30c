// Constellations, planet orbits and labels drawn into a real window and read back, against a
// projection of the view computed here with matrices of the test's own.

#include "testsupport/gltest.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "skyfixtures.h"
#include "starlist/starlist.h"
#include "testfiles.h"

namespace {

constexpr int kSide = 400;
constexpr double kScale = sky::kParsecLog;  // drawing unit: one parsec, the catalogues' unit
constexpr double kFovy = 45.0;
constexpr double kMonoAdvance = 104.76;     // advance of every glyph of the monospaced stroke font

void ensureWindow()
{
    static bool open = false;
    if (!open) {
        openTestWindow(kSide, kSide);
        open = true;
    }
}

void unit(const double in[3], double out[3])
{
    const double l = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = in[i] / l;
}

// The camera: eye (drawing units), viewing direction and up.
struct View {
    double eye[3], dir[3], up[3];
    double nearPlane = 0.1, farPlane = 1e4;

    void axes(double f[3], double s[3], double u[3]) const
    {
        unit(dir, f);
        double upn[3];
        unit(up, upn);
        const double c[3] = {f[1] * upn[2] - f[2] * upn[1], f[2] * upn[0] - f[0] * upn[2],
                             f[0] * upn[1] - f[1] * upn[0]};
        unit(c, s);
        u[0] = s[1] * f[2] - s[2] * f[1];
        u[1] = s[2] * f[0] - s[0] * f[2];
        u[2] = s[0] * f[1] - s[1] * f[0];
    }

    void load() const
    {
        glMatrixMode(GL_PROJECTION);
        double p[16] = {};
        const double t = 1.0 / std::tan(kFovy / 2 * sky::kPi / 180);
        p[0] = t;
        p[5] = t;
        p[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
        p[11] = -1;
        p[14] = -2 * farPlane * nearPlane / (farPlane - nearPlane);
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

    // Window position (GL pixels from the bottom left) of a direction from the eye.
    void projectDir(const double d[3], double* x, double* y) const
    {
        double f[3], s[3], u[3];
        axes(f, s, u);
        const double ex = s[0] * d[0] + s[1] * d[1] + s[2] * d[2];
        const double ey = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
        const double depth = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
        const double t = std::tan(kFovy / 2 * sky::kPi / 180);
        *x = (ex / (depth * t) + 1) / 2 * kSide;
        *y = (ey / (depth * t) + 1) / 2 * kSide;
    }
    void project(const double p[3], double* x, double* y) const
    {
        const double d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
        projectDir(d, x, y);
    }
};

// One frame read back; (x, y) counted from the bottom left as GL does.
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
        return c.r + c.g + c.b > 60;
    }
    // A lit pixel within r pixels of (x, y).
    bool litNear(double x, double y, int r = 1) const
    {
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i)
                if (lit(int(std::floor(x)) + i, int(std::floor(y)) + j))
                    return true;
        return false;
    }
    int count() const
    {
        int n = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                n += lit(x, y);
        return n;
    }
};

template <typename Draw>
Frame render(const View& v, Draw draw)
{
    ensureWindow();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glLineWidth(1.0f);
    v.load();
    glColor4f(1, 1, 1, 1);
    draw();
    Frame f;
    f.rgb = readBackRGB(0, 0, kSide, kSide);
    return f;
}

class Drawn : public ::testing::Test {
protected:
    void load(const std::vector<sky::Star>& stars) { sky::loadCatalogue(list_, sky::writeCatalogue(dir_, "s.star", stars)); }
    void constellations(const std::string& text)
    {
        testing::internal::CaptureStderr();
        ASSERT_EQ(list_.loadConstellation(dir_.write("c.txt", text).c_str()), 1);
        testing::internal::GetCapturedStderr();
    }
    void planets(const std::string& text)
    {
        testing::internal::CaptureStderr();
        ASSERT_EQ(list_.loadExtrasolarPlanets(dir_.write("p.txt", text).c_str()), 1);
        testing::internal::GetCapturedStderr();
    }

    TempDir dir_;
    StarList list_;
};

// A figure segment lies on the line between the two stars where the view puts them, for
// near stars and for stars whose distance is clamped; the HD list and the name select.
TEST_F(Drawn, ConstellationLineBetweenItsStars)
{
    load({{10, 2, 1, 1, 101, "A"}, {12, -3, 2, 1, 102, "B"}, {2e6, -3e5, -2e5, 1, 103, "C far"},
          {3e6, 4e5, 3e5, 1, 104, "D far"}});
    constellations("CONSTELLATION Tst Test\nBEGIN LINE\nHD101\nHD102\nEND LINE\nBEGIN LINE\nHD103\nHD104\nEND LINE\n");
    const View v{{1, 0.5, 0}, {1, 0, 0}, {0, 0, 1}};
    const Frame f = render(v, [&] { list_.drawConstellations(kScale, 1, 0, 0, nullptr, nullptr, 0); });
    const double pts[4][3] = {{10, 2, 1}, {12, -3, 2}, {2e6, -3e5, -2e5}, {3e6, 4e5, 3e5}};
    for (int seg = 0; seg < 2; ++seg) {
        double xa, ya, xb, yb;
        v.project(pts[2 * seg], &xa, &ya);
        v.project(pts[2 * seg + 1], &xb, &yb);
        SCOPED_TRACE(seg);
        for (double t : {0.1, 0.3, 0.5, 0.7, 0.9})
            EXPECT_TRUE(f.litNear(xa + t * (xb - xa), ya + t * (yb - ya))) << t;
        // Beside the line, and beyond its ends, nothing.
        const double nx = -(yb - ya), ny = xb - xa, n = std::hypot(nx, ny);
        EXPECT_FALSE(f.litNear(0.5 * (xa + xb) + 8 * nx / n, 0.5 * (ya + yb) + 8 * ny / n, 2));
        EXPECT_FALSE(f.litNear(xb + 0.2 * (xb - xa), yb + 0.2 * (yb - ya), 2));
    }
    const int all = f.count();
    EXPECT_GT(all, 100);

    const int onlyNear[] = {101, 102, 103};
    const Frame g = render(v, [&] { list_.drawConstellations(kScale, 1, 0, 0, nullptr, onlyNear, 3); });
    EXPECT_GT(g.count(), 20);
    EXPECT_LT(g.count(), all - 20);
    const Frame h = render(v, [&] { list_.drawConstellations(kScale, 1, 0, 0, nullptr, onlyNear, 1); });
    EXPECT_EQ(h.count(), 0);
    EXPECT_EQ(render(v, [&] { list_.drawConstellations(kScale, 1, 0, 0, "Tes", nullptr, 0); }).count(), 0);
    EXPECT_EQ(render(v, [&] { list_.drawConstellations(kScale, 1, 0, 0, "Test", nullptr, 0); }).count(), all);
    // Looking away, a segment whose ends are both behind the eye is left out.
    const View back{{1, 0.5, 0}, {-1, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(render(back, [&] { list_.drawConstellations(kScale, 1, 0, 0, nullptr, nullptr, 0); }).count(), 0);
}

// Boundaries on the sky sphere, where an independent equatorial-to-galactic rotation puts
// their corners; not drawn from 4 decades beyond the sphere.
TEST_F(Drawn, BoundariesOnTheSkySphere)
{
    load({{10, 0, 0, 1, 1, "A"}});
    // A box around the galactic centre (RA 17h45.6m, Dec -28.94).
    const double corners[4][2] = {{17.5, -33.0}, {18.0, -33.0}, {18.0, -25.0}, {17.5, -25.0}};
    std::string text = "CONSTELLATION Box Box\nBEGIN BOUNDARY\n";
    for (const auto& c : corners)
        text += std::to_string(c[0]) + " " + std::to_string(c[1]) + " t\n";
    constellations(text + "END BOUNDARY\nBEGIN LINE\nHD1\nEND LINE\n");
    const View v{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const Frame f = render(v, [&] { list_.drawConstellations(kScale, 0, 0, 1, nullptr, nullptr, 0); });
    for (int k = 0; k < 4; ++k) {
        double a[3], b[3], xa, ya, xb, yb;
        sky::galacticOf(corners[k][0], corners[k][1], a);
        sky::galacticOf(corners[(k + 1) % 4][0], corners[(k + 1) % 4][1], b);
        v.projectDir(a, &xa, &ya);
        v.projectDir(b, &xb, &yb);
        SCOPED_TRACE(k);
        EXPECT_TRUE(f.litNear(xa, ya));
        EXPECT_TRUE(f.litNear(0.5 * (xa + xb), 0.5 * (ya + yb), 2));
    }
    EXPECT_FALSE(f.litNear(kSide / 2.0, kSide / 2.0, 5));

    View tiny = v;
    tiny.nearPlane = 1e-6;
    EXPECT_GT(render(tiny, [&] { list_.drawConstellations(list_.skyLogDist + 3.99, 0, 0, 1, nullptr, nullptr, 0); }).count(),
              100);
    EXPECT_EQ(render(tiny, [&] { list_.drawConstellations(list_.skyLogDist + 4.0, 0, 0, 1, nullptr, nullptr, 0); }).count(),
              0);
}

// A constellation's name ends just left of its label star, which a small cube marks.
TEST_F(Drawn, ConstellationNameLeftOfItsLabelStar)
{
    load({{10, 0, 0, 1, 1, "A"}});
    constellations("CONSTELLATION Tst Andromeda\nBEGIN LINE\nHD1\nEND LINE\n");
    const View v{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const Frame f = render(v, [&] { list_.drawConstellations(kScale, 0, 1, 0, nullptr, nullptr, 0); });
    // Cube edge s = 10 / 100 units at 10 units; the text 0.012 s per font unit.
    const double t = std::tan(kFovy / 2 * sky::kPi / 180);
    const double s = 0.1;
    const double cubeRight = 200 + s / 2 / (10 - s / 2) / t * 200;  // its front face
    const double advance = kMonoAdvance * 0.012 * s / 10 / t * 200;
    int left = kSide, right = -1;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (f.lit(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR(right, cubeRight, 1.5);  // the text ends a blank's width before the star
    // "Andromeda " is ten advances wide and ends at the star.
    EXPECT_NEAR(left, 200 - 10 * advance, 0.2 * advance);
    EXPECT_GT(advance, 5.0);
}

// Stroke text: align 1 ends at the position (the last character a blank, so one '-' width
// of gap), 2 is centred, 0 and 3 start there.
TEST_F(Drawn, LabelTextAlignment)
{
    ensureWindow();
    auto extent = [&](const char* text, int align, int* left, int* right) {
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSide, 0, kSide, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(300, 200, 0);
        glColor3f(1, 1, 1);
        list_.drawLabelText(text, 0.2f, align);
        Frame f;
        f.rgb = readBackRGB(0, 0, kSide, kSide);
        *left = kSide;
        *right = -1;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (f.lit(x, y)) {
                    *left = std::min(*left, x);
                    *right = std::max(*right, x);
                }
    };
    const double advance = kMonoAdvance * 0.2;
    int l, r;
    extent("Andromeda ", 1, &l, &r);
    EXPECT_LT(r, 300 - advance + 1);
    EXPECT_GT(r, 300 - 2 * advance);
    EXPECT_GT(l, 300 - 10 * advance - 1);
    extent("Andromeda", 0, &l, &r);
    EXPECT_GE(l, 300);
    EXPECT_LT(l, 300 + advance / 2);
    int l3, r3;
    extent("Andromeda", 3, &l3, &r3);
    EXPECT_EQ(l3, l);
    EXPECT_EQ(r3, r);
    extent("HHH", 2, &l, &r);
    EXPECT_NEAR(0.5 * (l + r), 300, 2.0);
}

// Labels of stars: a cube and the text at the star, the anchor's cross, and the distance
// error bar along the line of sight from the catalogue origin.
TEST_F(Drawn, LabelsAndTheDistanceErrorBar)
{
    load({{10, 0, 0, 1, 1, "A"}});
    const int index = sky::indexOfHD(list_, 1);
    StarObj star = list_.stars[index];
    star.distErr = 0.1f;
    const View v{{10, -5, 0}, {0, 1, 0}, {0, 0, 1}};
    double sx, sy;
    const double at[3] = {10, 0, 0};
    v.project(at, &sx, &sy);

    const Frame bare = render(v, [&] { list_.drawLabel(&star, kScale, "", 0); });
    EXPECT_EQ(bare.count(), 0);
    const Frame labelled = render(v, [&] { list_.drawLabelOfStar(&star, kScale, 2, 0); });
    EXPECT_TRUE(labelled.litNear(sx, sy, 4));
    EXPECT_FALSE(labelled.litNear(sx - 20, sy, 3));  // text runs to the right

    // The bar runs from 9 to 11 parsecs along x, in red.
    const Frame bar = render(v, [&] { list_.drawLabelOfStar(&star, kScale, 0, 1); });
    for (double x : {9.2, 9.6, 10.4, 10.8}) {
        const double p[3] = {x, 0, 0};
        double px, py;
        v.project(p, &px, &py);
        // The bar lies on a pixel border: either row may carry it.
        bool red = false;
        for (int dy = -1; dy <= 0; ++dy)
            red = red || nearColour(bar.at(int(px), int(std::floor(py)) + dy), Rgb{204, 51, 51}, 3);
        EXPECT_TRUE(red) << x;
    }
    const double beyond[3] = {11.3, 0, 0};
    double bx, by;
    v.project(beyond, &bx, &by);
    EXPECT_FALSE(bar.litNear(bx, by, 2));
    EXPECT_EQ(render(v, [&] { list_.drawLabelOfStar(&star, kScale, 0, 0); }).count(), 0);

    // The anchor: nothing without a text, a cross and the text with one.
    StarObj anchor{};
    anchor.hd = -2;
    anchor.pos = PowerVec{1, 0, 0, kScale + 1.0};
    const Frame none = render(v, [&] { list_.drawLabel(&anchor, kScale, "", 0); });
    EXPECT_EQ(none.count(), 0);
    const Frame cross = render(v, [&] { list_.drawLabel(&anchor, kScale, " (0,0)", 0); });
    EXPECT_TRUE(cross.litNear(sx, sy, 1));
    testing::internal::CaptureStderr();
    list_.drawLabel(nullptr, kScale, "x", 0);
    list_.drawLabel(&anchor, kScale, nullptr, 0);
    list_.drawLabelOfStar(-1, kScale, 1, 0);
    list_.drawLabelOfStar(list_.numStars, kScale, "x", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Err (drawLabelOfStar): NULL input parameter\n"
                                                      "Err (drawLabelOfStar): NULL input parameter\n"
                                                      "Err (drawLabelOfStar): starID out of range\n"
                                                      "Err (drawLabelOfStar): starID out of range\n");
}

// First lit pixel from (cx, cy) outward in the direction (dx, dy).
double ringDistance(const Frame& f, double cx, double cy, double dx, double dy)
{
    for (double r = 2; r < kSide; r += 0.25)
        if (f.lit(int(std::floor(cx + r * dx)), int(std::floor(cy + r * dy))))
            return r;
    return -1;
}

// A planet's orbit: an ellipse around its host with one focus at the host, as large in the
// sky as the true orbit times the orbit scale, for a near host and for a host whose
// distance is clamped.
TEST_F(Drawn, PlanetOrbitAroundItsHost)
{
    load({{20, 0, 0, 1, 9000, "Near host"}, {1e5, 0, 0, 1, 9001, "Far host"}});
    char line[256];
    std::string text;
    for (int hd : {9000, 9001}) {
        std::snprintf(line, sizeof line, "%-8d%-16d%-16s%-13s%-12s%-13s%-12s%s\n", hd - 8999, hd, "host", "1", "365",
                      hd == 9000 ? "1" : "500", "0", "30");
        text += line;
    }
    planets(text);
    // Orbits in the y-z plane, seen face on from the catalogue origin.
    for (int i = 0; i < 2; ++i) {
        list_.extrasolarPlanets[i].orbitAngle = 0.0;
    }
    const View v{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const double t = std::tan(kFovy / 2 * sky::kPi / 180);
    const double auPerParsec = 1.49e11 / std::pow(10.0, sky::kParsecLog);
    for (int i = 0; i < 2; ++i) {
        const ExtrasolarPlanet& p = list_.extrasolarPlanets[i];
        const double dist = i == 0 ? 20 : 1e5;
        const double orbitScale = i == 0 ? 1e6 : 5e6;
        list_.setExtrasolarPlanetOrbitScale(float(orbitScale));
        const double a = p.semiMajorAxis * auPerParsec * 0.8f * orbitScale;  // parsecs, as seen
        const double radiusPx = a / dist / t * (kSide / 2.0);
        SCOPED_TRACE(i);
        Frame f = render(v, [&] { list_.drawOnePlanet(&p, kScale, 0); });
        for (const auto& d : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{-1.0, 0.0}, std::pair{0.0, -1.0}})
            EXPECT_NEAR(ringDistance(f, 200, 200, d.first, d.second), radiusPx, 1.5) << d.first << " " << d.second;
        EXPECT_GT(radiusPx, 40);

        // Eccentricity 0.5: the host is a focus; the ellipse reaches (1 + e) a one way along
        // its major axis (world y, screen left here) and (1 - e) a the other.
        list_.extrasolarPlanets[i].eccentricity = 0.5f;
        list_.extrasolarPlanets[i].sqrtOneMinusE2 = std::sqrt(0.75f);
        f = render(v, [&] { list_.drawOnePlanet(&p, kScale, 0); });
        EXPECT_NEAR(ringDistance(f, 200, 200, -1, 0), 1.5 * radiusPx, 1.5);
        EXPECT_NEAR(ringDistance(f, 200, 200, 1, 0), 0.5 * radiusPx, 1.5);
        EXPECT_NEAR(ringDistance(f, 200 - 0.5 * radiusPx, 200, 0, 1), std::sqrt(0.75) * radiusPx, 1.5);
        list_.extrasolarPlanets[i].eccentricity = 0.0f;
        list_.extrasolarPlanets[i].sqrtOneMinusE2 = 1.0f;
    }

    // The host's label with the orbit; both planets of drawAllPlanets.
    list_.setExtrasolarPlanetOrbitScale(1e6f);
    const ExtrasolarPlanet& near = list_.extrasolarPlanets[0];
    const Frame bare = render(v, [&] { list_.drawOnePlanet(&near, kScale, 0); });
    const Frame named = render(v, [&] { list_.drawOnePlanet(&near, kScale, 2); });
    int inside = 0;
    for (int x = 205; x < 230; ++x)
        for (int y = 195; y < 206; ++y)
            inside += named.lit(x, y) - bare.lit(x, y);
    EXPECT_GT(inside, 10);
    EXPECT_GT(render(v, [&] { list_.drawAllPlanets(kScale, 0); }).count(), bare.count());
    const StarObj& host = list_.stars[sky::indexOfHD(list_, 9000)];
    EXPECT_EQ(render(v, [&] { list_.drawPlanetOfStar(&host, kScale, 0); }).count(), bare.count());

    testing::internal::CaptureStderr();
    list_.drawPlanetOfStar(nullptr, kScale, 0);
    list_.drawPlanetOfStar(-1, kScale, 0);
    list_.drawPlanet(nullptr, kScale, 0);
    list_.drawPlanet(2, kScale, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Err (drawPlanetOfStar): input parameter starobj is NULL\n"
                                                      "Err (drawPlanetOfStar): starID out of range\n"
                                                      "Err (drawPlanet): input parameter planet is NULL\n"
                                                      "Err (drawPlanet): planetID out of range\n");
}

}  // namespace
