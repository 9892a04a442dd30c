// The extrasolar-planet catalogue read back field by field, its hosts, its orientations from
// the seeded generator, every message of the reader, and the planet part of the star report.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "skyfixtures.h"
#include "starlist/starlist.h"
#include "testfiles.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Two stars carry HD 10, at distances 10 and 30 from the origin, so a planet of HD 10 has to
// choose between them. Gliese 876 has HD 0 and its planet's HD field holds just a dash, which
// leaves the name to match.
const std::vector<sky::Star> kStars = {
    {10, 0, 0, 1, 10, "Alpha"},   {0, 10, 0, 1, 20, "Beta Star"}, {0, 0, 5, 1, 0, "Gliese 876"},
    {30, 0, 0, 1, 10, "Alpha far"},
};

// One catalogue line in its columns: number 0-7, HD 8-23, name 24-39, mass 40-52, period
// 53-64, semi-major axis 65-77, eccentricity 78-89, K from 90.
std::string planetLine(const char* number, const char* hd, const char* name, const char* mass, const char* period,
                       const char* a, const char* e, const char* k)
{
    char line[512];
    // The widths add up to the columns above: 8, 24, 40, 53, 65, 78 and 90. A width pads but does
    // not cut, so a text longer than its column would push the later fields to the right. K has no
    // width, and the line ends with its last character.
    std::snprintf(line, sizeof line, "%-8s%-16s%-16s%-13s%-12s%-13s%-12s%s", number, hd, name, mass, period, a, e,
                  k);
    return line;
}

std::string catalogueText()
{
    return "# number HD name mass period a e K\n"                                          // 1
           "\n"                                                                             // 2
           + planetLine("1", "10", "Alpha", "0.47", "4.2308", "0.052", "0.013", "55.9") +  // 3
           "\n" + planetLine("2", "  -  ", " gliese 876 ", "1.935", "61.02", "0.208", "0.1", "210") +  // 4
           "\n" + planetLine("3", "10", "Alpha", "2.5", "1000.5", "2.1", "0.5", "40.25") +  // 5
           "\n" + planetLine("0", "20", "Beta Star", "1", "10", "1", "0", "1") +          // 6: number 0
           "\n" + planetLine("x", "20", "Beta Star", "1", "10", "1", "0", "1") +          // 7: no number
           "\n" + planetLine("8", "20", "Beta Star", "Not a Planet", "10", "1", "0", "1") +  // 8
           "\n" + planetLine("9", "20", "Beta Star", "-1", "10", "1", "0", "1") +         // 9: mass <= 0
           "\n" + planetLine("6", "99999", "Nobody", "1.0", "3.5", "0.04", "0", "100") +   // 10: no host
           "\n" + planetLine("7", "20", "Beta Star", "9", "200", "1.5", "0.999", "0") +   // 11
           "\n";
}

// The system's generator, written out here: state * 214013 + 2531011, (state >> 16) & 0x7FFF.
struct Generator {
    // Unsigned, so the multiplication wraps modulo 2 to the 32nd, as the sequence requires; signed
    // overflow would be undefined.
    std::uint32_t state;
    // Steps the state, then scales its 15 bits to 0 to 1 with both ends possible. From the seed
    // 2002 the state becomes 430985037, its upper part is 6576, and the result is about 0.2007,
    // which makes the first orbit angle about 72.25.
    double unit()
    {
        state = state * 214013u + 2531011u;
        return double((state >> 16) & 0x7FFF) / 32767.0;
    }
};

// Each test starts with the four stars loaded and no planets. The stars have to come first,
// because loading planets ties each one to a star already in the list. load() then runs the planet
// reader and leaves its stderr text in err_, replacing that of the load before.
class Planets : public ::testing::Test {
protected:
    void SetUp() override { sky::loadCatalogue(list_, sky::writeCatalogue(dir_, "stars.star", kStars)); }

    int load(const std::string& path)
    {
        CaptureStderr();
        const int r = list_.loadExtrasolarPlanets(path.c_str());
        err_ = GetCapturedStderr();
        return r;
    }

    StarObj& star(const char* name)
    {
        for (int i = 0; i < list_.numStars; ++i)
            if (std::strcmp(list_.stars[i].name, name) == 0)
                return list_.stars[i];
        // A missing name is recorded as a failure, and the first star is returned because the
        // function must hand back a reference; the test goes on with the wrong star but cannot
        // pass.
        ADD_FAILURE() << name;
        return list_.stars[0];
    }

    // One line per planet, for comparing whole loads as text. Nine significant digits are enough
    // to tell two different floats apart. The host appears by name rather than by address, so the
    // text does not depend on where the stars lie in memory.
    std::string dump()
    {
        std::string out;
        char buf[512];
        for (int i = 0; i < list_.getNumExtrasolarPlanets(); ++i) {
            const ExtrasolarPlanet& p = *list_.getExtrasolarPlanet(i);
            std::snprintf(buf, sizeof buf, "%d %d [%s] %.9g %.9g %.9g %.9g %.9g %.9g %.12f %.12f %.12f %.12f %.12f %s\n",
                          p.number, p.hostHD, p.hostName, p.mass, p.period, p.semiMajorAxis, p.eccentricity, p.K,
                          p.sqrtOneMinusE2, p.logOrbitRadius, p.orbitAngle, p.orbitAxis[0], p.orbitAxis[1],
                          p.orbitAxis[2], p.host ? p.host->name : "-");
            out += buf;
        }
        return out;
    }

    // Looks at both sides of the link: the planet table itself, and the count and list in each
    // star. A star that kept its list after the table went would point at released memory.
    void expectNoPlanets()
    {
        EXPECT_EQ(list_.getNumExtrasolarPlanets(), 0);
        EXPECT_EQ(list_.extrasolarPlanets, nullptr);
        EXPECT_EQ(list_.getExtrasolarPlanet(0), nullptr);
        for (int i = 0; i < list_.numStars; ++i) {
            EXPECT_EQ(list_.stars[i].numPlanets, 0);
            EXPECT_EQ(list_.stars[i].planets, nullptr);
        }
    }

    TempDir dir_;
    StarList list_;
    std::string err_;
};

TEST_F(Planets, CatalogueReadBackFieldByField)
{
    const std::string path = dir_.write("planets.txt", catalogueText());
    ASSERT_EQ(load(path), 1) << err_;
    EXPECT_EQ(err_, "");
    EXPECT_STREQ(list_.params.extrasolar_planet_file, path.c_str());
    ASSERT_EQ(list_.getNumExtrasolarPlanets(), 5);

    // hostHD is -1 where the HD field holds just a dash. hostName is the text of the file, trimmed
    // but with its case kept, while host is the name of the star record found: "gliese 876"
    // against "Gliese 876".
    struct Want {
        int number, hostHD;
        const char* hostName;
        float mass, period, a, e, k;
        const char* host;  // nullptr: none
    } const want[] = {
        {1, 10, "Alpha", 0.47f, 4.2308f, 0.052f, 0.013f, 55.9f, "Alpha"},
        {2, -1, "gliese 876", 1.935f, 61.02f, 0.208f, 0.1f, 210.0f, "Gliese 876"},
        {3, 10, "Alpha", 2.5f, 1000.5f, 2.1f, 0.5f, 40.25f, "Alpha"},
        {6, 99999, "Nobody", 1.0f, 3.5f, 0.04f, 0.0f, 100.0f, nullptr},
        {7, 20, "Beta Star", 9.0f, 200.0f, 1.5f, 0.999f, 0.0f, "Beta Star"},
    };
    // One generator runs through all five planets, so the draws must be taken in the reader's
    // order: one for the angle, then three for each try at the axis. Planet 6 uses its draws
    // although it has no host, and the dropped lines use none. One draw too many would upset every
    // later planet.
    Generator g{2002};
    for (int i = 0; i < 5; ++i) {
        const ExtrasolarPlanet& p = *list_.getExtrasolarPlanet(i);
        const Want& w = want[i];
        SCOPED_TRACE(w.number);
        EXPECT_EQ(p.number, w.number);
        EXPECT_EQ(p.hostHD, w.hostHD);
        EXPECT_STREQ(p.hostName, w.hostName);
        // Values read from the text must match the float literals exactly; the derived ones
        // further down get a tolerance.
        EXPECT_EQ(p.mass, w.mass);
        EXPECT_EQ(p.period, w.period);
        EXPECT_EQ(p.semiMajorAxis, w.a);
        EXPECT_EQ(p.eccentricity, w.e);
        EXPECT_EQ(p.K, w.k);
        EXPECT_FLOAT_EQ(p.sqrtOneMinusE2, std::sqrt(1.0f - w.e * w.e));
        // For planet 1 this is log10(0.052 * 1.49e11), about 9.889.
        EXPECT_NEAR(p.logOrbitRadius, std::log10(double(w.a) * 1.49e11), 1e-12);
        if (w.host) {
            ASSERT_NE(p.host, nullptr);
            EXPECT_STREQ(p.host->name, w.host);
        } else {
            EXPECT_EQ(p.host, nullptr);
        }
        // Orientation: an angle, then a random unit vector by rejection from the unit ball.
        EXPECT_NEAR(p.orbitAngle, 360.0 * g.unit(), 1e-12);
        double v[3], len2;
        // Points outside the unit ball are drawn again, which keeps the directions even. A
        // component cannot be exactly 0, since that would need a draw of 16383.5 out of 32767, so
        // the division by the length below never meets zero.
        do {
            for (double& c : v)
                c = 2.0 * g.unit() - 1.0;
            len2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        } while (len2 > 1.0);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p.orbitAxis[c], v[c] / std::sqrt(len2), 1e-12);
    }

    // The hosts' planet lists in file order; the nearer record of HD 10 is the host.
    StarObj& alpha = star("Alpha");
    ASSERT_EQ(alpha.numPlanets, 2);
    // The lists hold pointers into the planet table, not copies, so the addresses are compared.
    // Indices 0 and 2 are planets 1 and 3.
    EXPECT_EQ(alpha.planets[0], list_.getExtrasolarPlanet(0));
    EXPECT_EQ(alpha.planets[1], list_.getExtrasolarPlanet(2));
    EXPECT_EQ(star("Alpha far").numPlanets, 0);
    ASSERT_EQ(star("Gliese 876").numPlanets, 1);
    // Five lines name Beta Star, but four of them are dropped, which leaves planet 7.
    EXPECT_EQ(star("Beta Star").numPlanets, 1);
    EXPECT_EQ(list_.getExtrasolarPlanet(5), nullptr);
    EXPECT_EQ(list_.getExtrasolarPlanet(-1), nullptr);

    // The same orientations on every load.
    const std::string first = dump();
    // A second load replaces the first and starts the generator again from its seed. If it added
    // to the old table instead, Alpha would have 4 planets rather than 2.
    ASSERT_EQ(load(path), 1);
    EXPECT_EQ(dump(), first);
    EXPECT_EQ(star("Alpha").numPlanets, 2);
}

TEST_F(Planets, LineEndsAndPackedCopiesReadTheSame)
{
    const std::string text = catalogueText();
    ASSERT_EQ(load(dir_.write("plain.txt", text)), 1);
    const std::string want = dump();
    // Takes off the final newline, so the last planet ends at the end of the file.
    const std::string noBreak = text.substr(0, text.size() - 1);
    const std::string crlf = dir_.write("crlf.txt", sky::withCrLf(text));
    // The container is made from the CR-LF copy, so it tests unpacking and CR handling together.
    for (const std::string& path : {crlf, dir_.write("nobreak.txt", noBreak),
                                    dir_.write("both.txt", sky::withCrLf(noBreak)),
                                    sky::packedCopy(crlf, dir_.path() + "/packed.ez")}) {
        EXPECT_EQ(load(path), 1) << path;
        EXPECT_EQ(err_, "") << path;
        EXPECT_EQ(dump(), want) << path;
    }
}

struct FaultCase {
    std::string line;  // written as line 3, after a comment and a good planet
    // nullptr stands for the "not enough input argument" message, which repeats the line and is
    // therefore built in the loop.
    const char* err;   // after "Err(StarList::loadExtrasolarPlanets): (line 3)\n\t"
};

TEST_F(Planets, EveryMessageOfTheReader)
{
    const std::string good = planetLine("1", "10", "Alpha", "1", "2", "3", "0", "4");
    // Empty last fields still pad the line to 90 characters; the cut to 87 leaves it one short of
    // the 88 that pass.
    const std::string shortLine = planetLine("5", "10", "Alpha", "1", "2", "3", "", "").substr(0, 87);
    // At 41 + 60 = 101 characters this passes the length check, and fails because its words run
    // out after the mass.
    const std::string fewWords = std::string("5       10              Alpha           1") + std::string(60, ' ');
    // A mass of 1e7 fails the load, whereas the mass of -1 in catalogueText() just drops its line.
    // The period nan is refused with the same message as 0, and the radius inf counts as too
    // large.
    const FaultCase cases[] = {
        {shortLine, nullptr},
        {fewWords, nullptr},
        {planetLine("5", "10", "Alpha", "1e7", "2", "3", "0", "4"), "mass of planet is exceptionally large.\n"},
        {planetLine("5", "10", "Alpha", "1", "0", "3", "0", "4"), "orbiting period of planet should be positive.\n"},
        {planetLine("5", "10", "Alpha", "1", "nan", "3", "0", "4"), "orbiting period of planet should be positive.\n"},
        {planetLine("5", "10", "Alpha", "1", "1e7", "3", "0", "4"), "orbiting period is exceptionally large.\n"},
        {planetLine("5", "10", "Alpha", "1", "2", "-3", "0", "4"), "orbiting radius of planet should be positive.\n"},
        {planetLine("5", "10", "Alpha", "1", "2", "inf", "0", "4"), "orbiting radius is exceptionally large.\n"},
        {planetLine("5", "10", "Alpha", "1", "2", "3", "1", "4"), "eccentricity of planet should be within [0,1).\n"},
        {planetLine("5", "10", "Alpha", "1", "2", "3", "-0.01", "4"),
         "eccentricity of planet should be within [0,1).\n"},
        {planetLine("5", "10", "Alpha", "1", "2", "3", "0", "-0.1"), "K (m/s) of planet should be positive.\n"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Planets are loaded first, so that the failed load has something to clear: neither these
        // nor the good planet ahead of the bad line may remain.
        ASSERT_EQ(load(dir_.write("good.txt", good + "\n")), 1);
        ASSERT_EQ(star("Alpha").numPlanets, 1);
        EXPECT_EQ(load(dir_.write("bad.txt", "# c\n" + good + "\n" + c.line + "\n")), -1);
        if (c.err)
            EXPECT_EQ(err_, std::string("Err(StarList::loadExtrasolarPlanets): (line 3)\n\t") + c.err);
        else
            EXPECT_EQ(err_, "Err(StarList::loadExtrasolarPlanets): (line 3)\n\tnot enough input argument in line [" +
                                c.line + "]\n");
        expectNoPlanets();
    }
    // The length check counts the line without its line end: 88 characters pass.
    EXPECT_EQ(load(dir_.write("edge.txt", planetLine("5", "10", "Alpha", "1", "2", "3", "0", "").substr(0, 88))), 1);
    const std::string gone = dir_.path() + "/none.txt";
    EXPECT_EQ(load(gone), -1);
    EXPECT_EQ(err_, "ERR : reading [" + gone + "]\n");
}

TEST_F(Planets, FailedAllocations)
{
    const std::string path = dir_.write("planets.txt", catalogueText());
    // Set after SetUp(), so the stars were loaded with the ordinary allocator and the failures
    // fall on the planet reader.
    list_.allocFn = sky::FailingAlloc::alloc;
    int failures = 0;
    // Makes a later allocation fail on each round, until a load needs fewer than n and succeeds.
    // With four allocations, rounds 1 to 4 fail and round 5 ends the loop. The lists belong to
    // Alpha, Gliese 876 and Beta Star; planet 6 has no host and needs none.
    for (int n = 1;; ++n) {
        sky::FailingAlloc::countdown() = n;
        const int r = load(path);
        if (r == 1)
            break;
        ++failures;
        EXPECT_EQ(r, -1);
        EXPECT_EQ(err_, "Err(StarList::loadExtrasolarPlanets): failed to allocate memory\n");
        expectNoPlanets();
    }
    // The countdown is shared state outside the fixture, so it is put back for whatever runs next.
    sky::FailingAlloc::countdown() = 0;
    EXPECT_EQ(failures, 4);  // the table and the lists of three hosts
    EXPECT_EQ(list_.getNumExtrasolarPlanets(), 5);
}

TEST_F(Planets, StarReportListsThePlanets)
{
    ASSERT_EQ(load(dir_.write("planets.txt", catalogueText())), 1);
    CaptureStdout();
    list_.printStarInfo(&star("Alpha"), stdout);
    // Index 3 is planet 6, which has no host, so its heading lacks the star part. The null planet
    // after it must print nothing, as the expected text ends with planet 6.
    list_.printPlanetInfo(list_.getExtrasolarPlanet(3), stdout);
    list_.printPlanetInfo(nullptr, stdout);
    std::fflush(stdout);
    const std::string out = GetCapturedStdout();
    const std::string tail = "#. planet : 2\n"
                             "Planet 1 (star: HD10)\n"
                             "mass:         0.47 of Jupiter\n"
                             "semimajor R:  0.05 A.U.\n"
                             "period:       4.23 days\n"
                             "eccentricity: 0.01\n"
                             "K:            55.90 m/s\n"
                             "Planet 3 (star: HD10)\n"
                             "mass:         2.50 of Jupiter\n"
                             "semimajor R:  2.10 A.U.\n"
                             "period:       1000.50 days\n"
                             "eccentricity: 0.50\n"
                             "K:            40.25 m/s\n"
                             "Planet 6\n"
                             "mass:         1.00 of Jupiter\n"
                             "semimajor R:  0.04 A.U.\n"
                             "period:       3.50 days\n"
                             "eccentricity: 0.00\n"
                             "K:            100.00 m/s\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

// Planets point at star records and stars at planets, so a new star table cannot keep the old
// planets.
TEST_F(Planets, ReadingTheCatalogueAgainReleasesThem)
{
    ASSERT_EQ(load(dir_.write("planets.txt", catalogueText())), 1);
    sky::loadCatalogue(list_, sky::writeCatalogue(dir_, "stars.star", kStars));
    expectNoPlanets();
}

TEST(PlanetText, Trimming)
{
    // The two functions differ on blank text. Leading blanks all go, so three spaces become an
    // empty string. The trailing trim always leaves the first character: three spaces become one,
    // and a lone newline stays.
    const struct {
        const char* in;
        const char* leading;
        const char* trailing;
    } cases[] = {
        {"", "", ""},
        {"   ", "", " "},
        {" \t a b \r\n", "a b \r\n", " \t a b"},
        {"x", "x", "x"},
        {"\n", "", "\n"},
    };
    for (const auto& c : cases) {
        // Both functions change the text in place, so each works on its own copy.
        char a[32], b[32];
        std::strcpy(a, c.in);
        std::strcpy(b, c.in);
        trimLeadingSpace(a);
        trimTrailingSpaceField(b);
        EXPECT_STREQ(a, c.leading) << '[' << c.in << ']';
        EXPECT_STREQ(b, c.trailing) << '[' << c.in << ']';
    }
}

}  // namespace
