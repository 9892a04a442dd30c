/*
 * Runs the star list's drawing helpers and its velocity average on small catalogues and compares
 * the results with values worked out separately in each test. Most tests go through load, which
 * writes a ".star" file into a temporary directory and reads it back, so the reader is exercised
 * as well. Stars are then fetched with byHD, by number and not by position in the list. Positions
 * are given in parsecs but stored in metres, and the drawing functions take their unit as a
 * base-ten logarithm, so kScale makes one drawing unit a parsec.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "starlist/stardraw.h"
#include "starlist/starlist.h"
#include "starlist/startrails.h"
#include "testfiles.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The arithmetic of the velocity trails, error crosses, distance error bars and tree colours,
// and the average velocity of the selected stars, against closed forms.
namespace {

constexpr double kParsec = 3.0856775814913673e16;
// A year of 365.25 days has 31557600 seconds; times 1000 m per km, a speed in km/s becomes metres
// per year.
constexpr double kMetresPerYear = 1000.0 * 31557600.0;  // per km/s
const double kScale = std::log10(kParsec);  // drawing unit: one parsec

// Positions are in parsecs and velocities in km/s. Both errors are fractions, not amounts: a
// distErr of 0.2 means 20 percent of the distance, and velErr scales its own velocity component.
struct Star {
    double pc[3];
    double distErr;
    double vel[3];
    double velErr[3];
    const char* sp;  // spectral class and number
    int hd;
};

// Returns void because ASSERT_EQ can only be used in a function without a result.
void load(StarList& list, TempDir& dir, const std::vector<Star>& stars)
{
    std::string text = "NUM_STARS " + std::to_string(stars.size()) + "\nSIZE 1 0\n";
    char line[512];
    for (const Star& s : stars) {
        // 17 significant digits carry a double through text unchanged and 9 do so for a float, so
        // the tight tolerances below are not spent on the file format.
        std::snprintf(line, sizeof line,
                      "%.17g %.17g %.17g %.9g %.17g %.17g %.17g %.9g %.9g %.9g 0.6 1 1 1 1 1 %s V %d 0 Star\n",
                      s.pc[0] * kParsec, s.pc[1] * kParsec, s.pc[2] * kParsec, s.distErr, s.vel[0], s.vel[1],
                      s.vel[2], s.velErr[0], s.velErr[1], s.velErr[2], s.sp, s.hd);
        text += line;
    }
    const std::string path = dir.write("t.star", text);
    char* names[] = {const_cast<char*>(path.c_str())};
    // Holds back whatever the reader prints to stderr. Only one capture may be open at a time, so
    // it has to be ended before the next load.
    CaptureStderr();
    ASSERT_EQ(list.readStarFiles(1, names, 1, true), 1);
    GetCapturedStderr();
}

// Falls back to the first star when no number matches, so ask only for numbers that were loaded.
// The reference points into the list.
const StarObj& byHD(const StarList& list, int hd)
{
    for (int i = 0; i < list.numStars; ++i)
        if (list.stars[i].hd == hd)
            return list.stars[i];
    return list.stars[0];
}

}  // namespace

TEST(TreeColour, FadesOutTowardsAThousandUnits)
{
    // The factor is ((3 - log10(length)) / 3) squared: a length of 10 gives (2/3)^2 = 4/9 and 100
    // gives 1/9. Up to one unit the colour stays at full strength.
    const struct {
        double length, f;
    } cases[] = {{0.0, 1.0}, {0.5, 1.0}, {1.0, 1.0}, {10.0, 4.0 / 9.0}, {100.0, 1.0 / 9.0}, {1000.0, 0.0}};
    for (const auto& c : cases) {
        const ColorRGBA col = mstEndColor(c.length);
        const double f = c.length < 1.0 ? 1.0 : c.f;
        EXPECT_NEAR(col.r, 0.7 * f, 1e-6) << c.length;
        EXPECT_NEAR(col.g, 0.7 * f, 1e-6) << c.length;
        EXPECT_NEAR(col.b, 0.3 * f, 1e-6) << c.length;
        EXPECT_NEAR(col.a, f, 1e-6) << c.length;
    }
}

TEST(Trails, NearStarsInDrawingUnitsRelativeToTheEye)
{
    TempDir dir;
    StarList list;
    load(list, dir, {{{3, 4, 0}, 0, {20, -10, 5}, {0.1, 0.2, 0.3}, "G 2", 1}});
    const StarObj& s = byHD(list, 1);
    const double eye[3] = {1, -2, 0.5};  // pc
    // The fourth member of a PowerVec is a base-ten exponent that multiplies the other three, so
    // this eye is given in parsecs.
    const EyeTerm e = prepareEye(PowerVec{eye[0], eye[1], eye[2], kScale});
    const double years = 50000, errorYears = 3000;
    TrailVertices t;
    trailVertices(s, e, kScale, years, true, errorYears, &t);
    const double vel[3] = {20, -10, 5}, err[3] = {0.1, 0.2, 0.3};
    const double pc[3] = {3, 4, 0};
    for (int k = 0; k < 3; ++k) {
        // For k = 0, 20 km/s is about 2.045e-5 pc a year. Over 50000 years that is 1.023 pc, so
        // the head lies at 3 - 1 = 2 and the tail at about 0.977.
        const double perYear = vel[k] * kMetresPerYear / kParsec;  // pc per year
        EXPECT_NEAR(t.head[k], pc[k] - eye[k], 1e-9) << k;
        EXPECT_NEAR(t.tail[k], pc[k] - eye[k] - perYear * years, 1e-9) << k;
        EXPECT_NEAR(t.arm[k], perYear * errorYears * err[k], 1e-9) << k;
    }
    // The same t is used again, still holding the arms of the first call, so this shows that they
    // are reset and not just left alone.
    trailVertices(s, e, kScale, years, false, errorYears, &t);
    EXPECT_EQ(t.arm[0], 0.0);
    EXPECT_EQ(t.arm[1], 0.0);
    EXPECT_EQ(t.arm[2], 0.0);
}

TEST(Trails, FarHeadsPulledInAndTailsHeld)
{
    TempDir dir;
    StarList list;
    // 10^6 pc away along x, moving along y: head, tail and cross point all beyond 10^3.5.
    load(list, dir, {{{1e6, 0, 0}, 0, {0, 3e5, 0}, {0, 0.5, 0}, "G 2", 1}});
    const StarObj& s = byHD(list, 1);
    const EyeTerm e = prepareEye(PowerVec{0, 0, 0, kScale});
    TrailVertices t;
    const double years = 1000;
    trailVertices(s, e, kScale, years, true, 1000, &t);
    // Beyond 3.5 decades the excess is divided by 72, so a head at 10^6 units is drawn at
    // 10^3.5347, about 3425. Tails and cross points stop at 10^3.5, about 3162.
    const double headDecades = 3.5 + (6 - 3.5) / 72;
    EXPECT_NEAR(t.head[0], std::pow(10.0, headDecades), 1e-6);
    EXPECT_NEAR(t.head[1], 0.0, 1e-9);
    // The tail lies where the star was, at 10^3.5 units in that direction.
    const double back = 3e5 * kMetresPerYear / kParsec * years;
    const double len = std::hypot(1e6, back);
    EXPECT_NEAR(t.tail[0], std::pow(10.0, 3.5) * 1e6 / len, 1e-6);
    EXPECT_NEAR(t.tail[1], -std::pow(10.0, 3.5) * back / len, 1e-6);
    // The cross is held too, and measured from the star held the same way.
    const double ahead = back * 0.5;
    // The velocity error of 0.5 over the same 1000 years gives half the trail's length, about 153
    // pc. Holding that point at 10^3.5 turns it slightly off the x axis, so arm[0] is about
    // -3.7e-5 and not zero.
    const double lq = std::hypot(1e6, ahead);
    EXPECT_NEAR(t.arm[0], std::pow(10.0, 3.5) * (1e6 / lq - 1), 1e-6);
    EXPECT_NEAR(t.arm[1], std::pow(10.0, 3.5) * ahead / lq, 1e-6);
    EXPECT_EQ(t.arm[2], 0.0);
    // Without a velocity error there is no cross, however far the star.
    const_cast<StarObj&>(s).velErr[1] = 0;
    trailVertices(s, e, kScale, years, true, 1000, &t);
    EXPECT_EQ(t.arm[0], 0.0);
    EXPECT_EQ(t.arm[1], 0.0);
    EXPECT_EQ(t.arm[2], 0.0);

    double v[3];
    // Two decades above the unit is 100 units and is left as it is; nine decades would be 10^9 and
    // is held at 10^3.5.
    placeClamped(PowerVec{0, 0, 1, kScale + 2}, kScale, v);
    EXPECT_NEAR(v[2], 100.0, 1e-9);
    placeClamped(PowerVec{0, 0, 1, kScale + 9}, kScale, v);
    EXPECT_NEAR(v[2], std::pow(10.0, 3.5), 1e-9);
}

TEST(Trails, EyeOfARotatedAndTranslatedModelview)
{
    // Rotation about z by 30 degrees, then the eye at (2, -3, 4).
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const double r[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};  // rows
    const double eye[3] = {2, -3, 4};
    // OpenGL stores matrices by column, so row i, column j is at 4 * j + i and the translation
    // starts at 12. That translation is minus the rotated eye, which sends the eye to the origin;
    // eyeOfModelview has to undo both.
    double m[16] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[4 * j + i] = r[i][j];
        m[12 + i] = -(r[i][0] * eye[0] + r[i][1] * eye[1] + r[i][2] * eye[2]);
    }
    m[15] = 1;
    double out[3];
    eyeOfModelview(m, out);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(out[k], eye[k], 1e-12);
}

TEST(DistanceErrorBars, EndsAlongTheLineOfSight)
{
    TempDir dir;
    StarList list;
    load(list, dir,
         {{{6, 8, 0}, 0.2, {}, {}, "G 2", 1},
          {{0, 30, 40}, 1.5, {}, {}, "G 2", 2},
          {{1, 0, 0}, 0.0005, {}, {}, "G 2", 3},
          {{5000, 0, 0}, 0.2, {}, {}, "G 2", 4},
          {{0.05, 0, 0}, 0.2, {}, {}, "G 2", 5}});
    double a[3], b[3];
    ASSERT_TRUE(distErrorBar(byHD(list, 1), kScale, a, b));
    const double p1[3] = {6, 8, 0};
    // 0.2f differs from 0.2 by about 3e-9, which at 8 pc would already exceed the 1e-9 tolerance.
    // Star 1 is 10 pc away, so its bar runs from 8 to 12 pc.
    const double e = double(0.2f);  // as the record holds it
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a[k], (1 - e) * p1[k], 1e-9);
        EXPECT_NEAR(b[k], (1 + e) * p1[k], 1e-9);
    }
    // An error of 1.5: from the origin to 2.5 times the distance.
    ASSERT_TRUE(distErrorBar(byHD(list, 2), kScale, a, b));
    const double p2[3] = {0, 30, 40};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a[k], 0.0);
        EXPECT_NEAR(b[k], 2.5 * p2[k], 1e-9);
    }
    EXPECT_FALSE(distErrorBar(byHD(list, 3), kScale, a, b));  // error below 0.001
    EXPECT_FALSE(distErrorBar(byHD(list, 4), kScale, a, b));  // beyond 10^3.5 units
    EXPECT_FALSE(distErrorBar(byHD(list, 5), kScale, a, b));  // within 0.1 units
    // With a unit of ten parsecs the same star is 500 units away, inside the limit, and gets its
    // bar.
    EXPECT_TRUE(distErrorBar(byHD(list, 4), kScale + 1, a, b));
}

TEST(AverageVelocity, MeansOfTheSelectedStars)
{
    TempDir dir;
    StarList list;
    // Distances 1, 2, 4, 8 pc; the Sun, with no velocity, is never counted.
    load(list, dir,
         {{{1, 0, 0}, 0, {10, 0, -4}, {}, "G 2", 1},
          {{0, 2, 0}, 0, {20, 6, 0}, {}, "K 5", 2},
          {{0, 0, 4}, 0, {-30, 3, 8}, {}, "G 8", 3},
          {{8, 0, 0}, 0, {4, -9, 12}, {}, "M 1", 4}});
    ASSERT_EQ(list.numStars, 5);
    for (int hd = 1; hd <= 4; ++hd)
        const_cast<StarObj&>(byHD(list, hd)).viewMag = float(hd);  // as the last drawing left it

    // The range limits only its own class: G8 drops out, while K5 and M1 still count, as the third
    // field of the cases shows.
    ASSERT_EQ(list.setSptypeRangeOn(4, 0, 5), 1);                       // G0 to G5
    ASSERT_EQ(list.setVMagRangeOn(1.5, 4.5), 1);                        // stars 2, 3, 4
    // The distance limits are logarithms of metres, here 1.5 and 5 pc.
    ASSERT_EQ(list.setZRangeOn(std::log10(1.5 * kParsec), std::log10(5 * kParsec)), 1);  // stars 2, 3
    struct Case {
        int vmag, zrange, sptype;
        std::vector<int> stars;
    } cases[] = {
        {0, 0, 0, {1, 2, 3, 4}}, {0, 0, 1, {1, 2, 4}}, {1, 0, 0, {2, 3, 4}},
        {0, 1, 0, {2, 3}},       {1, 1, 1, {2}},       {1, 0, 1, {2, 4}},
    };
    // Selections combine by intersection: with all three on, {2, 3, 4}, {2, 3} and {1, 2, 4} leave
    // star 2 alone. With none on, the mean is (1, 0, 4).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vmag << c.zrange << c.sptype);
        double want[3] = {0, 0, 0};
        for (int hd : c.stars)
            for (int k = 0; k < 3; ++k)
                want[k] += byHD(list, hd).vel[k] / double(c.stars.size());
        // Starts from values that are no expected mean, so a result left unwritten would show.
        double out[3] = {7, 7, 7};
        EXPECT_EQ(list.averageSelectedVelocity(c.vmag, c.zrange, c.sptype, out), int(c.stars.size()));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], want[k], 1e-12);
    }

    // The selections only count while they are on; none left: zero.
    list.setVMagRangeOff();
    double out[3];
    EXPECT_EQ(list.averageSelectedVelocity(1, 0, 0, out), 4);
    ASSERT_EQ(list.setVMagRangeOn(50, 60), 1);
    out[0] = out[1] = out[2] = 7;
    EXPECT_EQ(list.averageSelectedVelocity(1, 0, 0, out), 0);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 0.0);
}
