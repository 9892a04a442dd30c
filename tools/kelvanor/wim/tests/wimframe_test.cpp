// The frame's arithmetic and the star lists of the miniature windows, without a window.

#include "tools/kelvanor/wim/wimframe.h"

#include "starlist/starlist.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/wim/scalewim.h"
#include "tools/kelvanor/wim/wimstate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each row gives wimSceneAt a log10 distance, and the rows bracket the limits: galaxies give way
// to the home one between 23.5 and 24.0, stars between 20.5 and 21.0, and the solar system appears
// between 19.0 and 20.0. The pair 13.6 and 13.61 pins the planets' limit as inclusive. The log of
// a zero distance is minus infinity, which has to land in the nearest range.
TEST(WimFrame, WhatIsDrawnAtWhichDistanceFromTheSun)
{
    struct Case {
        double d;
        GalaxyRange galaxies;
        StarRange stars;
        SolarRange solar;
    };
    const Case cases[] = {
        {24.0, GalaxyRange::HomeOnly, StarRange::HomeOnly, SolarRange::None},
        {23.5, GalaxyRange::Galaxies, StarRange::HomeOnly, SolarRange::None},
        {21.0, GalaxyRange::Galaxies, StarRange::HomeOnly, SolarRange::None},
        {20.5, GalaxyRange::Galaxies, StarRange::Stars, SolarRange::None},
        {20.0, GalaxyRange::Galaxies, StarRange::Stars, SolarRange::None},
        {19.0, GalaxyRange::Galaxies, StarRange::Stars, SolarRange::HomeOnly},
        {13.61, GalaxyRange::Galaxies, StarRange::Stars, SolarRange::HomeOnly},
        {13.6, GalaxyRange::Galaxies, StarRange::Stars, SolarRange::SunAndPlanets},
        {13.0, GalaxyRange::Galaxies, StarRange::Stars, SolarRange::SunAndPlanets},
        {-HUGE_VAL, GalaxyRange::Galaxies, StarRange::Stars, SolarRange::SunAndPlanets},  // eye at the Sun
    };
    for (const Case& c : cases) {
        const WimScene s = wimSceneAt(c.d);
        EXPECT_EQ(s.galaxies, c.galaxies) << c.d;
        EXPECT_EQ(s.stars, c.stars) << c.d;
        EXPECT_EQ(s.solarSystem, c.solar) << c.d;
    }
}

// Gives the toWIMFrame tests a windowless node whose unit is 10^12 m, centred on the Sun. The eye
// position is a global that toWIMFrame reads, so it is set afresh here, 5 units out along z,
// before each test.
class WimNode : public ::testing::Test {
protected:
    void SetUp() override
    {
        node = new ScaleWIM(nullptr, "Sun", 0);
        node->logScale = 12.0;
        node->center = PowerVec{0, 0, 0, 12.0};
        wimEyePos[0] = wimEyePos[1] = 0.0;
        wimEyePos[2] = 5.0;
    }
    void TearDown() override { delete node; }
    ScaleWIM* node = nullptr;
};

TEST_F(WimNode, FarPointsArePulledInAlongTheLineOfSight)
{
    // 2000 units behind the centre, seen from 5 units in front of it.
    double out[3];
    // At logScale 12 the z of -2.0 * 10^15 m is -2000 units, so the point lies 2005 units from the
    // eye at z = 5. It is pulled in to 900, which puts it at z = -895, and the factor returned is
    // 900 / 2005, about 0.449.
    const float f = toWIMFrame(PowerVec{0, 0, -2.0, 15.0}, out, node);
    EXPECT_NEAR(f, 900.0 / 2005.0, 1e-6);
    EXPECT_NEAR(out[0], 0.0, 1e-9);
    EXPECT_NEAR(out[1], 0.0, 1e-9);
    EXPECT_NEAR(out[2], 5.0 - 900.0, 1e-6);

    // Off-axis: the direction from the eye is kept, the distance becomes 900.
    const float g = toWIMFrame(PowerVec{3.0, 4.0, 0.0, 15.0}, out, node);
    // The offset is taken from the eye and not from the centre, hence the -5 in z. Its length is
    // about 5000, so the factor is about 0.18.
    const double d[3] = {3000.0, 4000.0, -5.0};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    EXPECT_NEAR(g, 900.0 / len, 1e-7);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], wimEyePos[i] + 900.0 * d[i] / len, 1e-6) << i;

    // Within 900 units: unchanged, relative to the centre.
    node->center = PowerVec{1.0, 0.0, 0.0, 13.0};  // 10 units along x
    // The centre is stored with exponent 13 while the node's scale is 12, so toWIMFrame has to
    // convert it. The Sun is then about 11.2 units from the eye, well within 900, and the factor
    // must be exactly 1, not merely close to it.
    EXPECT_EQ(toWIMFrame(PowerVec{0, 0, 0, 0}, out, node), 1.0f);
    EXPECT_NEAR(out[0], -10.0, 1e-9);
    EXPECT_NEAR(out[1], 0.0, 1e-9);
    EXPECT_NEAR(out[2], 0.0, 1e-9);
}

TEST(WimFrame, SmallArithmetic)
{
    StarObj s{};
    s.hd = 48915;
    // A name of "-" counts as no name, so the label falls back to the HD number.
    std::snprintf(s.name, sizeof s.name, "-");
    char label[32];
    wimStarLabel(s, label);
    EXPECT_STREQ(label, "HD48915");
    std::snprintf(s.name, sizeof s.name, "Sirius");
    wimStarLabel(s, label);
    EXPECT_STREQ(label, "Sirius");

    // gluPerspective(45, 1, ...) has P[5] = 1 / tan(22.5 degrees).
    double p[16] = {};
    p[5] = 1.0 / std::tan(22.5 * M_PI / 180.0);
    // The size is 2 / (p[5] * height): for a height of 400 that is tan(22.5 degrees) / 200, about
    // 0.00207 per unit of distance.
    EXPECT_NEAR(wimPixelSize(p, 400), std::tan(22.5 * M_PI / 180.0) / 200.0, 1e-15);
    // The formula would give 5e-15 here; the result is held at a floor of 1e-7 instead.
    p[5] = 1e12;
    EXPECT_EQ(wimPixelSize(p, 400), 1e-7);

    EXPECT_NEAR(pyramidRampAlpha(0), 0.64, 1e-7);
    EXPECT_EQ(pyramidRampAlpha(127), 0.0f);

    const PowerVec a{1, 0, 0, 10}, b{0, 0, 0, 13};
    // The result is the log of the distance in units of the first argument's exponent, not in
    // metres: one unit gives 0, where metres would give 10.
    EXPECT_NEAR(logDistance(&a, &b), 0.0, 1e-12);  // one unit of 10^10 m away
    const PowerVec d{1, 0, 0, 13}, e{0, 1000, 0, 10};  // e is rescaled to d's exponent
    EXPECT_NEAR(logDistance(&d, &e), std::log10(std::sqrt(2.0)), 1e-12);

    double v[3] = {1, 2, 3};
    // The matrix is three rows of four, and the 99s in the fourth column must not reach the
    // result. The product is written over v, so the input has to be kept until the end: the last
    // row picks the old v[0], which is 1, and would give 2 if it read the value already
    // overwritten.
    const double m[12] = {0, 1, 0, 99, 0, 0, 1, 99, 1, 0, 0, 99};
    multMat34Vec3(v, m);
    EXPECT_DOUBLE_EQ(v[0], 2);
    EXPECT_DOUBLE_EQ(v[1], 3);
    EXPECT_DOUBLE_EQ(v[2], 1);
}

// A galactic direction from longitude and latitude in degrees.
void galactic(double l, double b, double out[3])
{
    out[0] = std::cos(b * M_PI / 180) * std::cos(l * M_PI / 180);
    out[1] = std::cos(b * M_PI / 180) * std::sin(l * M_PI / 180);
    out[2] = std::sin(b * M_PI / 180);
}

TEST(WimFrame, HeadingAndPitchOfTheMainCamera)
{
    struct Case {
        int system;
        // An expected heading of -1 means that it is not checked, since a view along the pole has
        // no defined heading.
        double l, b;            // the view direction, galactic degrees
        double heading, pitch;  // expected, degrees
        double tolerance;
    };
    const Case cases[] = {
        {kCoordGalactic, 0, 0, 0, 0, 1e-9},
        {kCoordGalactic, 90, 0, 90, 0, 1e-9},
        {kCoordGalactic, 270, 0, 270, 0, 1e-9},
        {kCoordGalactic, 30, 40, 30, 40, 1e-9},
        {kCoordGalactic, 200, -60, 200, -60, 1e-9},
        // The north celestial pole and the equinox (J2000), to the frame's 40 arcseconds.
        {kCoordEquatorial, 122.93192, 27.12825, -1, 90, 0.02},
        {kCoordEquatorial, 96.33728, -60.18855, 0, 0, 0.02},
        // The supergalactic pole.
        {kCoordSupergalactic, 47.37, 6.32, -1, 90, 0.02},
    };
    for (const Case& c : cases) {
        double dir[3];
        galactic(c.l, c.b, dir);
        const double back[3] = {-dir[0], -dir[1], -dir[2]};
        const double unused[3] = {0, 0, 0};
        // Both start at values that no row expects, so an angle that is checked but never written
        // shows up as a failure.
        double heading = -1, pitch = 1000;
        // The third vector points backward out of the camera, so the view direction is negated
        // first. The other two are passed as zeros, which shows that these angles depend on the
        // backward vector alone.
        craftAngles(c.system, unused, unused, back, &heading, &pitch);
        EXPECT_NEAR(pitch, c.pitch, c.tolerance) << c.system << " " << c.l;
        if (c.heading >= 0) {
            // Both headings are folded into -180 to 180 before they are compared, so that values
            // on either side of north agree: 359.99 becomes -0.01 and lies close to 0.
            EXPECT_NEAR(std::fmod(heading + 360.0 + 180.0, 360.0) - 180.0,
                        std::fmod(c.heading + 360.0 + 180.0, 360.0) - 180.0, c.tolerance)
                << c.system << " " << c.l;
        }
    }
    // Looking straight along the pole the heading keeps its value.
    const double up[3] = {0, 0, -1}, none[3] = {0, 0, 0};
    // Heading is input as well as output here: the backward vector (0, 0, -1) means a view along
    // +z, where only the pitch can be computed.
    double heading = 123.0, pitch = 0;
    craftAngles(kCoordGalactic, none, none, up, &heading, &pitch);
    EXPECT_EQ(heading, 123.0);
    EXPECT_NEAR(pitch, 90.0, 1e-9);
}

// ---- the star lists

std::string writeCatalogue(const std::vector<std::array<double, 3>>& parsecs)
{
    // mkstemp replaces the X characters in place, so the path has to be a writable array.
    char path[] = "/tmp/wimstarsXXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    // The stream takes over the descriptor, so fclose closes both. The file itself stays on disk
    // until the caller removes it.
    FILE* f = fdopen(fd, "w");
    std::fprintf(f, "NUM_STARS %zu\nSIZE 1 16.4894\n", parsecs.size());
    for (size_t i = 0; i < parsecs.size(); ++i)
        std::fprintf(f, "%.6f %.6f %.6f 0.01 0 0 0 0 0 0 0.5 1 1 1 1 1 G 2 V %zu %zu Star%zu\n", parsecs[i][0],
                     parsecs[i][1], parsecs[i][2], 1000 + i, i + 1, i);
    std::fclose(f);
    return path;
}

// Loads a catalogue into a StarList that the fixture owns and points the global starList at it.
// Tests that write their own file add its path to temp_, and TearDown removes it.
class WimStarLists : public ::testing::Test {
protected:
    void load(const std::string& file)
    {
        list_ = std::make_unique<StarList>();
        // readStarFiles takes non-const char pointers, so the name is copied into a writable,
        // null-terminated buffer that outlives the call.
        std::vector<char> name(file.begin(), file.end());
        name.push_back('\0');
        char* files[] = {name.data()};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_EQ(list_->readStarFiles(1, files, 1, true), 1);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        starList = list_.get();
    }
    void TearDown() override
    {
        // The global is cleared while list_ is still alive, so it never points at a destroyed
        // list. The bright star array is released with free, and its count is reset with it so
        // that no later test reads past a null array.
        starList = nullptr;
        std::free(brightStars);
        brightStars = nullptr;
        num_bright_stars = 0;
        for (const std::string& f : temp_)
            std::remove(f.c_str());
    }
    void view(double x, double y, double z, double p)
    {
        ViewRecord v{};
        v.viewPos = PowerVec{x, y, z, p};
        v.viewDir[2] = -1;
        v.viewUp[1] = 1;
        v.fovy = 45;
        v.aspect = 1;
        testing::internal::CaptureStderr();
        // Setting the spacecraft view also fills the nearest star and edge lists. Its messages are
        // kept in stderr_ for the test to check.
        setSpacecraftView(&v);
        stderr_ = testing::internal::GetCapturedStderr();
    }
    std::unique_ptr<StarList> list_;
    std::vector<std::string> temp_;
    std::string stderr_;
};

TEST_F(WimStarLists, BrightStarsAreTheRecordsAfterTheSunBelowMagnitudeTwo)
{
    load(KEL_TEST_DATA_DIR "/bright.star");
    testing::internal::CaptureStdout();
    build_bright_starlist();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "num_bright_stars = 3\n");
    ASSERT_EQ(num_bright_stars, 3);
    // At 10 parsecs the magnitude is -2.5 log10(lum): 100 -> -5, 3 -> -1.19, 1 -> 0 are bright;
    // 0.1 -> 2.5 is not, nor the Sun (record 0).
    std::set<int> hds;
    for (int i = 0; i < num_bright_stars; ++i) {
        hds.insert(brightStars[i].hd);
        EXPECT_LT(brightStars[i].absVMag, 2.0f);
    }
    EXPECT_EQ(hds, (std::set<int>{101, 103, 105}));
    // In table order.
    std::vector<int> order;
    // The Sun is record 0 and is not included in getNumStars, so the last index is the count
    // itself.
    for (int i = 1; i <= starList->getNumStars(); ++i) {
        StarObj s{};
        starList->getStar(&s, i);
        if (hds.count(s.hd))
            order.push_back(s.hd);
    }
    for (int i = 0; i < num_bright_stars; ++i)
        EXPECT_EQ(brightStars[i].hd, order[i]);
}

TEST_F(WimStarLists, NearestStarsAreTheTwentyNearestRecordsAndTheirEdges)
{
    // 40 stars on a jittered spiral, at distances from 0.5 to 20 parsecs.
    std::vector<std::array<double, 3>> pc;
    for (int i = 0; i < 40; ++i) {
        const double r = 0.5 + 0.5 * i, a = i * 2.4;
        // The small z term varies from star to star and takes the points off a plain flat spiral.
        pc.push_back({r * std::cos(a), r * std::sin(a), 0.3 * std::sin(3.0 * i)});
    }
    temp_.push_back(writeCatalogue(pc));
    load(temp_.back());
    // The tree has to exist before view is called, because the edges of the nearest stars are
    // collected during that call.
    ASSERT_EQ(list_->buildMST(nullptr), 1);

    // The camera 3 parsecs out along y, in units of 10^16 m.
    const double eye[3] = {0.0, 3.0 * 3.0856776, 0.0};
    view(eye[0], eye[1], eye[2], 16.0);
    EXPECT_EQ(stderr_, "");

    // Brute force over every record, the Sun included.
    std::vector<std::pair<double, int>> all;
    for (int i = 0; i <= starList->getNumStars(); ++i) {
        StarObj s{};
        ASSERT_EQ(starList->getStar(&s, i), 1);
        PowerVec c = s.catalogPos;
        // Coordinates can be subtracted only at a common exponent, so the copy is brought to the
        // eye's 16 first.
        powerVecRescale(powerVecData(c), 16.0);
        all.push_back({std::hypot(c.x - eye[0], c.y - eye[1], c.z - eye[2]), i});
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(nearestCount, 20);
    std::set<int> want, got;
    for (int k = 0; k < 20; ++k)
        want.insert(all[k].second);
    // The order of the nearest stars is left open, so the indices are compared as sets. The two
    // arrays must still run in parallel, entry k of both naming the same star.
    for (int k = 0; k < nearestCount; ++k) {
        got.insert(nearestIndices[k]);
        StarObj s{};
        starList->getStar(&s, nearestIndices[k]);
        EXPECT_EQ(nearestStars[k].hd, s.hd);
    }
    EXPECT_EQ(got, want);

    // Every tree edge once per nearest star it touches, in tree order.
    const std::int32_t* edges = starList->getMST();
    ASSERT_NE(edges, nullptr);
    std::vector<std::pair<int, int>> expected;
    // The tree is a flat array of index pairs, one edge fewer than its points. An edge with both
    // ends among the nearest is pushed twice, which is why multisets are compared below.
    for (int e = 0; e < starList->mstNumPoints - 1; ++e)
        for (int k = 0; k < 2; ++k)
            if (want.count(edges[2 * e + k]))
                expected.push_back({edges[2 * e], edges[2 * e + 1]});
    std::multiset<std::pair<int, int>> kept, wanted(expected.begin(), expected.end());
    for (int i = 0; i < nearestMSTCount; ++i)
        kept.insert({nearestMSTEdges[i][0], nearestMSTEdges[i][1]});
    EXPECT_EQ(kept, wanted);
    EXPECT_GT(nearestMSTCount, 20);  // edges between two nearest stars count twice
}

TEST_F(WimStarLists, FewRecordsAreAllNearestAndNoTreeIsAWarning)
{
    load(KEL_TEST_DATA_DIR "/bright.star");
    view(0, 0, 0, 16);
    EXPECT_EQ(nearestCount, 7);  // the Sun and six stars
    // Only the first nearestCount entries are meaningful when there are fewer than 20 records.
    std::set<int> got(nearestIndices, nearestIndices + nearestCount);
    EXPECT_EQ(got, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    // No tree was built for this list, so the edge list stays empty, yet the nearest stars and the
    // view are still set.
    EXPECT_EQ(stderr_, "Warning (build_MST): MST not available in starList.\n");
    EXPECT_EQ(nearestMSTCount, 0);
    EXPECT_EQ(spacecraftView.viewPos.p, 16.0);
}

}  // namespace
