// The orrery's arithmetic: trail steps, the distance compression, the frame rotation against
// the IAU galactic frame, the Earth's turn against the sub-solar meridian of the bundled Earth
// maps, and the planet tables against the bundled ephemeris.

#include "tools/kelvanor/core/orrery.h"

#include "tools/kelvanor/core/ephemeris.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace {

constexpr double kPi = 3.14159265358979323846;
double rad(double deg) { return deg * kPi / 180.0; }

void unitFromAngles(double lonDeg, double latDeg, double out[3])
{
    out[0] = std::cos(rad(latDeg)) * std::cos(rad(lonDeg));
    out[1] = std::cos(rad(latDeg)) * std::sin(rad(lonDeg));
    out[2] = std::sin(rad(latDeg));
}

double angleBetween(const double a[3], const double b[3])
{
    const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    return std::acos(std::fmin(1.0, d / (la * lb)));
}

TEST(Orrery, TrailStepsFollowTheTrailLength)
{
    struct Case {
        double orbitLength;
        double step[kNumPlanets];
        int count[kNumPlanets];
    };
    const Case cases[] = {
        {150, {2, 3, 3, 3, 3, 3, 3, 3, 3}, {75, 50, 50, 50, 50, 50, 50, 50, 50}},
        {7300, {2, 8, 8, 8, 32, 128, 128, 146, 146}, {3650, 913, 913, 913, 229, 58, 58, 50, 50}},
        {30, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {30, 30, 30, 30, 30, 30, 30, 30, 30}},
        {0, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < kNumPlanets; ++i) {
            SCOPED_TRACE(::testing::Message() << c.orbitLength << " days, " << planetNames[i]);
            const OrbitTrail t = orbitTrail(i, c.orbitLength);
            EXPECT_DOUBLE_EQ(t.stepDays, c.step[i]);
            EXPECT_EQ(t.stepSeconds, static_cast<long>(c.step[i] * 86400));
            EXPECT_EQ(t.count, c.count[i]);
        }
}

TEST(Orrery, PositionsAreCompressedBeyondThreeAndAHalfDecades)
{
    double out[3];
    // One AU at log scale 11: 1.496 units.
    EXPECT_NEAR(orreryScenePosition(PowerVec{0, 1.496e11, 0, 0}, 11.0, out), std::log10(1.496), 1e-12);
    EXPECT_NEAR(out[1], 1.496, 1e-9);
    EXPECT_NEAR(out[0], 0.0, 1e-12);
    // Pluto at log scale 7 stays at 10^3.5 units, in its own direction.
    const PowerVec pluto{3e12, -4e12, 0, 0};
    EXPECT_DOUBLE_EQ(orreryScenePosition(pluto, 7.0, out), 3.5);
    EXPECT_NEAR(out[0], 0.6 * std::pow(10.0, 3.5), 1e-9);
    EXPECT_NEAR(out[1], -0.8 * std::pow(10.0, 3.5), 1e-9);
    // Exponent and normalised form are one position.
    EXPECT_NEAR(orreryScenePosition(PowerVec{0.6, -0.8, 0, 12.69897}, 7.0, out), 3.5, 1e-12);
    EXPECT_NEAR(orreryScenePosition(PowerVec{0, 0, 2, 12}, 13.0, out), std::log10(0.2), 1e-12);
    EXPECT_NEAR(out[2], 0.2, 1e-12);
    orreryScenePosition(PowerVec{0, 0, 0, 0}, 10.0, out);
    EXPECT_EQ(out[0] * out[0] + out[1] * out[1] + out[2] * out[2], 0.0);
}

// The rotation's three angles are the single-precision values the drawing has always used;
// they put the poles within 40 arcseconds of the IAU galactic frame of the catalogue.
TEST(Orrery, RotationTakesTheEquatorialFrameToTheGalacticFrame)
{
    struct Case {
        const char* name;
        double ra, dec;       // degrees, J2000
        double l, b;          // galactic degrees
    };
    const Case cases[] = {
        {"north galactic pole", 192.85948, 27.12825, 0.0, 90.0},
        {"galactic centre", 266.40499, -28.93617, 0.0, 0.0},
        {"north celestial pole", 0.0, 90.0, 122.93192, 27.12825},
        {"vernal equinox", 0.0, 0.0, 96.33728, -60.18855},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double eq[3], gal[3], expected[3];
        unitFromAngles(c.ra, c.dec, eq);
        equatorialToGalactic(eq, gal);
        unitFromAngles(c.l, c.b, expected);
        EXPECT_LT(angleBetween(gal, expected), rad(40.0 / 3600.0));
        EXPECT_NEAR(gal[0] * gal[0] + gal[1] * gal[1] + gal[2] * gal[2], 1.0, 1e-12);
    }
}

// The Earth maps (tools/models/make_earth.py) put longitude lon, latitude lat of the model at
// (-cos lat cos lon, sin lat, cos lat sin lon); the drawing turns the model 90 degrees about x,
// then by the turn angle about y. At hour h UT the sub-solar meridian is 180 - 15 h.
TEST(Orrery, TheTurnPutsTheSubSolarMeridianUnderTheSun)
{
    for (int hourStep = 0; hourStep < 24 * 4; hourStep += 7)
        for (double ra : {0.0, 75.0, 181.0, 300.0})
            for (double dec : {-23.4, 0.0, 11.0}) {
                std::tm utc{};
                utc.tm_hour = hourStep / 4;
                utc.tm_min = (hourStep % 4) * 15;
                utc.tm_sec = 0;
                double light[3];
                unitFromAngles(ra, dec, light);
                const double turn = rad(earthTurnAngle(utc, light));
                const double hours = utc.tm_hour + utc.tm_min / 60.0;
                const double lon = rad(180.0 - 15.0 * hours), lat = rad(dec);
                const double m[3] = {-std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
                // about y by the turn, then about x by 90 degrees
                const double ry[3] = {std::cos(turn) * m[0] + std::sin(turn) * m[2], m[1],
                                      -std::sin(turn) * m[0] + std::cos(turn) * m[2]};
                const double drawn[3] = {ry[0], -ry[2], ry[1]};
                SCOPED_TRACE(::testing::Message() << "hour " << hours << " ra " << ra << " dec " << dec);
                EXPECT_LT(angleBetween(drawn, light), 1e-9);
            }
}

TEST(Orrery, EarthScaleIsItsDiameter)
{
    EXPECT_NEAR(earthScale(7.0, 0), 1.2756, 1e-12);
    EXPECT_NEAR(earthScale(9.0, 0), 0.012756, 1e-14);
    EXPECT_NEAR(earthScale(7.0, 1), 1275.6, 1e-9);
    EXPECT_NEAR(planetMarkerSize(0.0, 60.0, 1.0), 1.0 / 40.0, 1e-15);
    EXPECT_NEAR(planetMarkerSize(2.0, 30.0, 2.0), 100.0 / 40.0, 1e-12);
}

// Each table row is the ephemeris body of its index: over a dozen years every planet keeps to
// its mean orbit radius within its eccentricity and within its inclination of the ecliptic.
// The Earth-Moon barycentre is the Earth's body.
TEST(Orrery, PlanetTablesMatchTheBundledEphemeris)
{
    Ephemeris eph;
    ASSERT_EQ(eph.reopen(KEL_SOURCE_DIR "/data/ephemerisdata/binp_all.405", false), 0);
    const double eccentricity[kNumPlanets] = {0.206, 0.007, 0.017, 0.093, 0.049, 0.057, 0.046, 0.011, 0.249};
    const double obliquity = rad(23.4393);
    for (int i = 0; i < kNumPlanets; ++i) {
        SCOPED_TRACE(planetNames[i]);
        const double a = std::pow(10.0, planetLogRadii[i]);
        double maxLat = 0.0;
        for (std::time_t t = 946684800; t < 946684800 + 12LL * 365 * 86400; t += 9 * 86400) {
            double sun[3], p[3];
            ASSERT_EQ(eph.getPosition(i, t, p), 0);
            ASSERT_EQ(eph.getPosition(kSunBody, t, sun), 0);
            for (int k = 0; k < 3; ++k)
                p[k] -= sun[k];
            const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            // Heliocentric distance; the Sun's own wobble about the barycentre adds a little.
            EXPECT_LT(std::fabs(r / a - 1.0), eccentricity[i] + 0.02) << t;
            const double eclZ = -std::sin(obliquity) * p[1] + std::cos(obliquity) * p[2];
            maxLat = std::fmax(maxLat, std::fabs(std::asin(eclZ / r)) * 180.0 / kPi);
        }
        // An orbit inclined by i reaches no more than i of heliocentric ecliptic latitude.
        EXPECT_LT(maxLat, planetInclinations[i] + 0.1);
    }
}

}  // namespace
