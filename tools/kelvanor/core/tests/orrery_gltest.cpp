// The solar system, the Earth, the Sun and the Milky Way drawn by the scene in a real window
// with the bundled models, particles and ephemeris, read back and compared with an
// independent projection: the IAU galactic frame, a look-at and perspective of the test's own,
// and the bundled texture maps.

#include "common_package/glm/src/glm.h"
#include "common_package/particle/src/particle.h"
#include "foundation/pnm.h"
#include "movie/viewrecord.h"
#include "tools/kelvanor/core/ephemeris.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/orrery.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/tests/viewerwindow.h"
#include "tools/kelvanor/core/view.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSize = 640;
const std::string kObjDir = KEL_SOURCE_DIR "/data/objdata/";

double rad(double deg) { return deg * kPi / 180.0; }

struct Vec {
    double x, y, z;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec unit() const { return *this * (1.0 / std::sqrt(dot(*this))); }
};

Vec fromAngles(double lonDeg, double latDeg)
{
    return {std::cos(rad(latDeg)) * std::cos(rad(lonDeg)), std::cos(rad(latDeg)) * std::sin(rad(lonDeg)),
            std::sin(rad(latDeg))};
}

// The IAU galactic frame from the J2000 north galactic pole and the galactic longitude of the
// celestial pole, as the catalogue is built: rows are the galactic axes in equatorial terms.
struct GalacticFrame {
    Vec x, y, z;
    GalacticFrame()
    {
        z = fromAngles(192.85948, 27.12825);
        const Vec ncp{0, 0, 1};
        // The celestial pole sits at galactic longitude 122.93192 degrees.
        const Vec towardNcp = (ncp - z * z.dot(ncp)).unit();  // galactic longitude 122.93192
        const Vec side = z.cross(towardNcp);                   // longitude 212.93192
        const double l = rad(122.93192);
        x = towardNcp * std::cos(l) - side * std::sin(l);
        y = z.cross(x);
    }
    Vec operator()(const Vec& eq) const { return {x.dot(eq), y.dot(eq), z.dot(eq)}; }
};
const GalacticFrame kGalactic;

// The test's own camera: look-at and symmetric perspective on the 640 x 640 window.
struct Camera {
    Vec eye, dir, up;
    double fovy;
    bool project(const Vec& p, double* col, double* rowFromTop) const
    {
        const Vec f = dir.unit(), s = f.cross(up).unit(), u = s.cross(f);
        const Vec v = p - eye;
        const double depth = f.dot(v);
        if (depth <= 0)
            return false;
        const double t = std::tan(rad(fovy) / 2);
        const double nx = s.dot(v) / depth / t, ny = u.dot(v) / depth / t;
        *col = (nx + 1) / 2 * kSize - 0.5;
        *rowFromTop = kSize - ((ny + 1) / 2 * kSize - 0.5) - 1;
        return std::fabs(nx) < 1 && std::fabs(ny) < 1;
    }
    Vec through(double col, double rowFromTop) const
    {
        const Vec f = dir.unit(), s = f.cross(up).unit(), u = s.cross(f);
        const double t = std::tan(rad(fovy) / 2);
        const double nx = (col + 0.5) / kSize * 2 - 1, ny = (kSize - rowFromTop - 0.5) / kSize * 2 - 1;
        return (f + s * (nx * t) + u * (ny * t)).unit();
    }
    // The viewer's own matrices for this camera, at a log scale, as drawScene expects them.
    void load() const
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(fovy, 1.0, kNearPlane, kFarPlane);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, eye.x + dir.x, eye.y + dir.y, eye.z + dir.z, up.x, up.y, up.z);
    }
};

struct Picture {
    std::vector<std::uint8_t> rgb;  // top row first
    int at(int col, int row, int c) const { return rgb[(static_cast<size_t>(row) * kSize + col) * 3 + c]; }
    int brightest(int col, int row) const { return std::max({at(col, row, 0), at(col, row, 1), at(col, row, 2)}); }
    // The brightest channel within radius pixels of a point, -1 outside the window.
    int peakNear(double col, double row, int radius) const
    {
        int best = -1;
        for (int r = static_cast<int>(std::lround(row)) - radius; r <= std::lround(row) + radius; ++r)
            for (int c = static_cast<int>(std::lround(col)) - radius; c <= std::lround(col) + radius; ++c)
                if (r >= 0 && c >= 0 && r < kSize && c < kSize)
                    best = std::max(best, brightest(c, r));
        return best;
    }
    Rgb brightestNear(double col, double row, int radius) const
    {
        Rgb best{0, 0, 0};
        for (int r = static_cast<int>(std::lround(row)) - radius; r <= std::lround(row) + radius; ++r)
            for (int c = static_cast<int>(std::lround(col)) - radius; c <= std::lround(col) + radius; ++c)
                if (r >= 0 && c >= 0 && r < kSize && c < kSize &&
                    brightest(c, r) > std::max({best.r, best.g, best.b}))
                    best = Rgb{at(c, r, 0), at(c, r, 1), at(c, r, 2)};
        return best;
    }
    long lit(int threshold = 0) const
    {
        long n = 0;
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c)
                n += brightest(c, r) > threshold;
        return n;
    }
};

Picture readPicture() { return Picture{readBackRGB(0, 0, kSize, kSize)}; }

Picture drawViewerFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawFrame(0, 0);
    return readPicture();
}

// A texture map of the bundled models, read as the viewer reads it (plain or packed).
struct Map {
    int w = 0, h = 0, comp = 0;
    unsigned char* pixels = nullptr;
    explicit Map(const std::string& name) { pixels = readPnm((kObjDir + name).c_str(), &w, &h, &comp); }
    ~Map() { std::free(pixels); }
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    // Mean of a (2k+1)^2 patch at texture coordinates (s, t), t = 0 the top row.
    double mean(double s, double t, int c, int k = 2) const
    {
        const int col = static_cast<int>(std::floor(s * w)), row = static_cast<int>(std::floor(t * h));
        double sum = 0;
        int n = 0;
        for (int r = row - k; r <= row + k; ++r)
            for (int cc = col - k; cc <= col + k; ++cc) {
                const int rr = std::clamp(r, 0, h - 1), wc = ((cc % w) + w) % w;
                sum += pixels[(static_cast<size_t>(rr) * w + wc) * comp + c];
                ++n;
            }
        return sum / n;
    }
};

GlmModel* readBundledModel(const char* name)
{
    GlmModel* m = glmReadOBJQuiet((kObjDir + name).c_str());
    if (m)
        glmUnitizeSphere(m);
    return m;
}

void replaceModel(GlmModel** slot, GlmModel* model)
{
    if (*slot)
        glmDelete(*slot);
    *slot = model;
}

// The scene with the bundled models, Sun and ephemeris in place of the fixture's.
struct Orrery : ::testing::Test {
    static void SetUpTestSuite()
    {
        openViewerWindow();
        replaceModel(&milkyWayModel, readBundledModel("MilkyWayEnv.obj"));
        replaceModel(&earthModel, readBundledModel("earth.obj"));
        replaceModel(&earthNightModel, readBundledModel("earthNight.obj"));
        replaceModel(&earthCloudModel, readBundledModel("earthCloud.obj"));
        delete sunParticles;
        sunParticles = new ParticleList;
        sunParticles->read(KEL_SOURCE_DIR "/data/prtdata/SolarSystem/sun.prt", false);
        ephemeris = new Ephemeris;
        ephemeris->reopen(KEL_SOURCE_DIR "/data/ephemerisdata/binp_all.405", false);
    }
    void SetUp() override
    {
        ASSERT_TRUE(milkyWayModel && earthModel && earthNightModel && earthCloudModel);
        ASSERT_EQ(sunParticles->getNumParticles(), 301);
        ASSERT_EQ(ephemeris->getDataBytes() > 0, true);
        showStars = 0;
        showMilkyWay = 0;
        showSun = 0;
        showSolarSystem = 1;
        showPlanetLabels = 0;
        showStarInfo = 0;
        starPicked = 0;
        showEarth1000x = 0;
        orreryDays = 0;
        orreryHours = 0.0f;
        orbitLength = 50.0f;
        glDisable(GL_LINE_SMOOTH);
    }
    void TearDown() override { glEnable(GL_LINE_SMOOTH); }
};

// A view through the viewer's own setView: the eye at unit distance, the log scale its power.
Camera viewFrom(const Vec& eyeDirection, double logScale, const Vec& up, double fovy)
{
    const Vec e = eyeDirection.unit();
    ViewRecord v = getDefaultView();
    v.viewPos = PowerVec{e.x, e.y, e.z, logScale};
    v.viewDir[0] = -e.x;
    v.viewDir[1] = -e.y;
    v.viewDir[2] = -e.z;
    v.viewUp[0] = up.x;
    v.viewUp[1] = up.y;
    v.viewUp[2] = up.z;
    v.fovy = fovy;
    v.aspect = 1.0;
    setView(&v);
    return Camera{e, e * -1.0, up, fovy};
}

// Planet i at t in galactic scene units at a log scale (no compression in these views).
Vec planetScene(int i, std::time_t t, double logScale)
{
    double p[3];
    EXPECT_EQ(ephemeris->getPosition(i, t, p), 0);
    return kGalactic(Vec{p[0], p[1], p[2]}) * std::pow(10.0, -logScale);
}

// Draws a frame at a whole second of the orrery's clock; returns that second.
std::time_t drawAtOneSecond(Picture* out)
{
    for (;;) {
        const std::time_t before = static_cast<std::time_t>(orreryClockTime(std::time(nullptr)));
        *out = drawViewerFrame();
        if (static_cast<std::time_t>(orreryClockTime(std::time(nullptr))) == before)
            return before;
    }
}

// Looking down on the inner planets from the celestial north pole at log scale 11.8.
Camera innerPlanetsView()
{
    return viewFrom(kGalactic(Vec{0, 0, 1}), 11.8, kGalactic(Vec{1, 0, 0}), 70.0);
}

TEST_F(Orrery, TrailsRunBackFromEachPlanetAlongItsEphemerisOrbit)
{
    const Camera cam = innerPlanetsView();
    orreryDays = -400;  // the trails of another date, drawn the same way
    Picture pic;
    const std::time_t t = drawAtOneSecond(&pic);
    const double day = 86400;
    // Every trail point drawn, to keep the empty-sky probes away from other trails.
    std::vector<std::pair<double, double>> trails;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k <= 50; ++k) {
            double c, r;
            if (cam.project(planetScene(i, t - static_cast<std::time_t>(k * day), 11.8), &c, &r))
                trails.push_back({c, r});
        }
    auto nearTrail = [&](double c, double r) {
        for (const auto& [tc, tr] : trails)
            if (std::hypot(tc - c, tr - r) < 8)
                return true;
        return false;
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(planetNames[i]);
        for (int k : {0, 25, 49}) {
            double c, r;
            ASSERT_TRUE(cam.project(planetScene(i, t - static_cast<std::time_t>(k * day), 11.8), &c, &r));
            EXPECT_GT(pic.peakNear(c, r, 2), 40) << "day -" << k << " at " << c << ", " << r;
        }
        // Ahead of the planet there is no trail.
        double c, r;
        ASSERT_TRUE(cam.project(planetScene(i, t + static_cast<std::time_t>(12 * day), 11.8), &c, &r));
        if (!nearTrail(c, r)) {
            EXPECT_EQ(pic.peakNear(c, r, 2), 0) << "day +12 at " << c << ", " << r;
        }
    }
    // The trail keeps the planet's colour: Mars orange, the Earth blue.
    double c, r;
    cam.project(planetScene(3, t - static_cast<std::time_t>(5 * day), 11.8), &c, &r);
    const Rgb mars = pic.brightestNear(c, r, 2);
    EXPECT_GT(mars.r, mars.g);
    EXPECT_GT(mars.g, mars.b);
    cam.project(planetScene(2, t - static_cast<std::time_t>(5 * day), 11.8), &c, &r);
    const Rgb earth = pic.brightestNear(c, r, 2);
    EXPECT_GT(earth.b, earth.r);
}

TEST_F(Orrery, MarkersAndNamesSitAtThePlanets)
{
    const Camera cam = innerPlanetsView();
    orbitLength = 0.0f;  // no trails: markers only
    Picture without, with;
    drawAtOneSecond(&without);
    showPlanetLabels = 1;
    const std::time_t t = drawAtOneSecond(&with);
    // Without labels nothing is lit but the Earth, whose wide grid lines can touch a few
    // pixels however small it is.
    double ec, er;
    ASSERT_TRUE(cam.project(planetScene(2, t, 11.8), &ec, &er));
    long away = 0;
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            away += without.brightest(c, r) > 0 && std::hypot(c - ec, r - er) > 4;
    EXPECT_EQ(away, 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(planetNames[i]);
        double c, r;
        ASSERT_TRUE(cam.project(planetScene(i, t, 11.8), &c, &r));
        EXPECT_GT(with.peakNear(c, r, 3), 60);
    }
}

TEST_F(Orrery, WithoutTheEphemerisFixedCirclesShowTheOrbits)
{
    Ephemeris* saved = ephemeris;
    ephemeris = nullptr;
    const Camera cam = innerPlanetsView();
    const Picture pic = drawViewerFrame();
    // The Earth's circle lies in the equatorial plane, Mars's is tilted 1.9 degrees about x.
    for (double a : {0.0, 100.0, 230.0}) {
        SCOPED_TRACE(a);
        const double earth = std::pow(10.0, planetLogRadii[2] - 11.8);
        double c, r;
        ASSERT_TRUE(cam.project(kGalactic(Vec{std::cos(rad(a)), std::sin(rad(a)), 0}) * earth, &c, &r));
        EXPECT_GT(pic.peakNear(c, r, 1), 20);
        const double mars = std::pow(10.0, planetLogRadii[3] - 11.8);
        const Vec m{std::cos(rad(a)), std::sin(rad(a)) * std::cos(rad(1.9)), std::sin(rad(a)) * std::sin(rad(1.9))};
        ASSERT_TRUE(cam.project(kGalactic(m) * mars, &c, &r));
        EXPECT_GT(pic.peakNear(c, r, 1), 20);
        // Between the two orbits the sky is empty.
        ASSERT_TRUE(cam.project(kGalactic(Vec{std::cos(rad(a)), std::sin(rad(a)), 0}) * (0.5 * (earth + mars)), &c, &r));
        EXPECT_EQ(pic.peakNear(c, r, 1), 0);
    }
    ephemeris = saved;
}

TEST_F(Orrery, TheSolarSystemIsDrawnBelowLogScaleEighteenAndTheSunFromFiveToFifteen)
{
    // The orbit circles from 0.02 units above the celestial pole through a narrow field.
    Ephemeris* saved = ephemeris;
    ephemeris = nullptr;
    auto orbitsAt = [](double logScale) {
        const Vec up = kGalactic(Vec{1, 0, 0});
        const Vec pole = kGalactic(Vec{0, 0, 1});
        Camera{pole * 0.02, pole * -1.0, up, 0.06}.load();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(0, 0, 0, logScale, 0);
        return readPicture().lit();
    };
    EXPECT_GT(orbitsAt(17.99), 100);
    EXPECT_EQ(orbitsAt(18.0), 0);
    ephemeris = saved;
    showSolarSystem = 0;

    // The Sun seen from 7e9 metres.
    showSun = 1;
    auto sunAt = [](double logScale) {
        Camera{Vec{std::pow(10.0, 9.845 - logScale), 0, 0}, Vec{-1, 0, 0}, Vec{0, 0, 1}, 60}.load();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(0, 0, 0, logScale, 0);
        return readPicture();
    };
    for (double inside : {5.0, 10.0, 15.0}) {
        SCOPED_TRACE(inside);
        const Picture pic = sunAt(inside);
        EXPECT_GT(pic.brightest(320, 320), 150);
        EXPECT_GT(pic.brightest(320, 320), pic.brightest(2, 320));
    }
    for (double outside : {4.99, 15.01}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(sunAt(outside).lit(), 0);
    }
}

// The Earth seen from 6 of its radii straight along a light direction (toward the Sun or away
// from it), at log scale 7 with the Earth a whole AU out, where it stays 10^3.5 units away.
struct EarthView {
    Vec light;          // toward the Sun, equatorial
    std::time_t t;      // UTC
    bool fromSunSide;
};

Picture drawEarthAlone(const EarthView& v)
{
    currLogScale = 7.0;
    PowerVec earth{1.496e11, 0, 0, 0};
    powerVecNormalize(powerVecData(earth));
    const Vec sunMetres = Vec{1.496e11, 0, 0} + v.light * 1.496e11;
    PowerVec sun{sunMetres.x, sunMetres.y, sunMetres.z, 0};
    powerVecNormalize(powerVecData(sun));
    const Vec at{std::pow(10.0, 3.5), 0, 0};
    const Vec side = v.fromSunSide ? v.light : v.light * -1.0;
    const Vec up = std::fabs(side.z) > 0.9 ? Vec{1, 0, 0} : Vec{0, 0, 1};
    Camera{at + side * (6 * 1.2756), side * -1.0, up, 30}.load();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawEarth(earth, sun, v.t);
    return readPicture();
}

std::time_t utcAt(int hour, int minute)
{
    return 946684800 + hour * 3600 + minute * 60;  // 2000-01-01
}

TEST_F(Orrery, TheDaySideShowsTheMapUnderTheSun)
{
    const Map day("earthDay.ppm");
    ASSERT_NE(day.pixels, nullptr);
    struct Case {
        const char* name;
        int hour, minute;
        double declination;
    };
    // At 10:20 UT the sub-solar meridian is 25 E (the Libyan desert at 19 N); at 22:30 UT it
    // is 157.5 W (the Pacific at 8 S). Both lie off the Earth grid's lines.
    const Case cases[] = {{"Libyan desert", 10, 20, 19.0}, {"Pacific", 22, 30, -8.0}};
    Rgb seen[2];
    for (int k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const Vec light = fromAngles(40.0, c.declination);  // any right ascension
        const Picture pic = drawEarthAlone(EarthView{light, utcAt(c.hour, c.minute), true});
        double lon = 180.0 - 15.0 * (c.hour + c.minute / 60.0);
        lon -= 360.0 * std::floor((lon + 180.0) / 360.0);
        const double lat = c.declination;
        const double s = (lon + 180.0) / 360.0, t = (90.0 - lat) / 180.0;
        seen[k] = Rgb{pic.at(320, 320, 0), pic.at(320, 320, 1), pic.at(320, 320, 2)};
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(pic.at(320, 320, ch), day.mean(s, t, ch), 14) << "channel " << ch;
    }
    EXPECT_GT(seen[0].r, seen[0].b + 30) << seen[0].r << " " << seen[0].b;  // sand
    EXPECT_GT(seen[1].b, seen[1].r + 8) << seen[1].r << " " << seen[1].b;    // sea
}

TEST_F(Orrery, TheNightSideAddsTheCityLightsAndTheCloudsAddNothing)
{
    // At 23:20 UT with the Sun at declination -40 the anti-solar point is 10 E, 40 N: Europe
    // faces the camera in its night.
    const EarthView night{fromAngles(200.0, -40.0), utcAt(23, 20), false};
    const Picture both = drawEarthAlone(night);
    GlmModel* lights = earthNightModel;
    earthNightModel = nullptr;
    const Picture dark = drawEarthAlone(night);
    earthNightModel = lights;
    GlmModel* clouds = earthCloudModel;
    earthCloudModel = nullptr;
    const Picture cloudless = drawEarthAlone(night);
    earthCloudModel = clouds;

    long brighter = 0;
    int most = 0, least = 0;
    for (size_t i = 0; i < both.rgb.size(); ++i) {
        const int d = both.rgb[i] - dark.rgb[i];
        brighter += d > 10;
        most = std::max(most, d);
        least = std::min(least, d);
    }
    // Lights only add, at most as bright as the ambient light lets the layer be (0.2).
    EXPECT_GT(brighter, 200);
    EXPECT_LE(most, static_cast<int>(0.2 * 255 + 3));
    EXPECT_GE(least, -2);
    // The day map's night side stays dark under them.
    EXPECT_LT(dark.brightest(320, 320), 20);
    // The bundled clouds are transparent.
    EXPECT_EQ(both.rgb, cloudless.rgb);
}

TEST_F(Orrery, TheMilkyWayIsTheGalacticSkyAroundTheEyeBehindTheStars)
{
    const Map sky("MilkyWayEnv.ppm");
    ASSERT_NE(sky.pixels, nullptr);
    showMilkyWay = 1;
    showSolarSystem = 0;
    // From the Sun toward galactic longitude 285 (Carina) along the plane, north up.
    ViewRecord v = getDefaultView();
    v.viewPos = PowerVec{0, 0, 0, 13.0};
    const Vec dir = fromAngles(285.0, 0.0);
    v.viewDir[0] = dir.x;
    v.viewDir[1] = dir.y;
    v.viewDir[2] = dir.z;
    v.viewUp[0] = v.viewUp[1] = 0.0;
    v.viewUp[2] = 1.0;
    v.fovy = 60.0;
    v.aspect = 1.0;
    setView(&v);
    const Picture pic = drawViewerFrame();
    const Camera cam{Vec{0, 0, 0}, dir, Vec{0, 0, 1}, 60.0};
    int compared = 0;
    for (int row = 40; row < kSize; row += 140)
        for (int col = 40; col < kSize; col += 140) {
            const Vec d = cam.through(col, row);
            const double l = std::atan2(d.y, d.x) * 180.0 / kPi, b = std::asin(d.z) * 180.0 / kPi;
            double s = 0.5 - l / 360.0;
            s -= std::floor(s);
            const double t = (90.0 - b) / 180.0;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(pic.at(col, row, ch), milkyWayAlpha * sky.mean(s, t, ch, 1), 4)
                    << "l " << l << " b " << b << " channel " << ch;
            ++compared;
        }
    EXPECT_EQ(compared, 25);
    // The band is there: along the plane brighter than 28 degrees above it.
    EXPECT_GT(pic.brightest(320, 320), pic.brightest(320, 5) + 20)
        << pic.brightest(320, 320) << " " << pic.brightest(320, 5);

    // Centred on the eye: a parsec away the panorama is the same.
    v.viewPos = PowerVec{0.3, -0.2, 0.1, 16.5};
    setView(&v);
    EXPECT_EQ(drawViewerFrame().rgb, pic.rgb);

    // The stars are drawn over it: the test catalogue's star at the centre of the view down x.
    v.viewPos = PowerVec{0, 0, 0, 13.0};
    v.viewDir[0] = 1.0;
    v.viewDir[1] = v.viewDir[2] = 0.0;
    setView(&v);
    showStars = 1;
    const Picture starsOver = drawViewerFrame();
    showMilkyWay = 0;
    const Picture starsAlone = drawViewerFrame();
    EXPECT_GT(starsAlone.brightest(319, 319), 100);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_GE(starsOver.at(319, 319, ch), starsAlone.at(319, 319, ch));
    EXPECT_GT(starsOver.lit(), starsAlone.lit() * 10);
}

}  // namespace
