/*
 * Loads a catalogue of twelve well-known stars and checks it against their published values. One
 * test reads the records back from the list, nearest first and again by HD number; the other two
 * print a record with printStarInfo() into a temporary file and examine the text. field() and
 * sexagesimal() turn the printed and the published positions into numbers that can be compared.
 * The fixture reads the catalogue afresh for each test, so changes to its parameters do not carry
 * over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "starlist/starlist.h"
#include "testfiles.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Published values (Hipparcos 2007 parallaxes; ICRS J2000 positions; V, B-V, spectral types).
// data/real_stars.star holds the same stars with galactic x, y, z that astropy computed from
// these positions (make_real_stars.py).
struct RealStar {
    const char* name;
    int hd, hip;
    const char* ra;   // h m s
    const char* dec;  // d m s
    // Milliarcseconds, so the distance in parsecs is 1000 / parallaxMas: Sirius, at 379.21, is
    // about 2.637 parsecs away.
    double parallaxMas;
    double vmag, bv;
    const char* spClass;
    float spNum;
    const char* lumClass;
};

// Not in order of distance, and the tests do not rely on the order. The HD numbers and parallaxes
// are all different, which makes lookup by HD and sorting by distance unambiguous.
const RealStar kStars[] = {
    {"Sirius", 48915, 32349, "06 45 08.917", "-16 42 58.02", 379.21, -1.46, 0.00, "A", 1.0f, "V"},
    {"Canopus", 45348, 30438, "06 23 57.110", "-52 41 44.38", 10.55, -0.74, 0.15, "F", 0.0f, "II"},
    {"Rigil Kentaurus A", 128620, 71683, "14 39 36.494", "-60 50 02.37", 754.81, -0.01, 0.71, "G", 2.0f, "V"},
    {"Arcturus", 124897, 69673, "14 15 39.672", "+19 10 56.67", 88.83, -0.05, 1.23, "K", 1.5f, "III"},
    {"Vega", 172167, 91262, "18 36 56.336", "+38 47 01.28", 130.23, 0.03, 0.00, "A", 0.0f, "V"},
    {"Capella", 34029, 24608, "05 16 41.359", "+45 59 52.77", 76.20, 0.08, 0.80, "G", 3.0f, "III"},
    {"Rigel", 34085, 24436, "05 14 32.272", "-08 12 05.90", 3.78, 0.13, -0.03, "B", 8.0f, "I"},
    {"Procyon", 61421, 37279, "07 39 18.119", "+05 13 29.96", 284.56, 0.37, 0.42, "F", 5.0f, "IV"},
    {"Betelgeuse", 39801, 27989, "05 55 10.305", "+07 24 25.43", 6.55, 0.42, 1.85, "M", 1.5f, "I"},
    {"Altair", 187642, 97649, "19 50 46.999", "+08 52 05.96", 194.95, 0.76, 0.22, "A", 7.0f, "V"},
    {"Deneb", 197345, 102098, "20 41 25.915", "+45 16 49.22", 2.31, 1.25, 0.09, "A", 2.0f, "I"},
    {"Polaris", 8890, 11767, "02 31 49.09", "+89 15 50.8", 7.54, 1.98, 0.60, "F", 7.0f, "I"},
};

// The sign is taken from the text and applied to the whole sum, so the minutes and seconds count
// in the same direction as the degrees, and "-00 30 00" would still give -0.5. "-16 42 58.02"
// becomes -(16 + 0.7 + 0.01612), about -16.7161.
double sexagesimal(const char* text)
{
    double a = 0, b = 0, c = 0;
    std::sscanf(text, "%lf %lf %lf", &a, &b, &c);
    double v = std::fabs(a) + b / 60.0 + c / 3600.0;
    return std::strchr(text, '-') ? -v : v;
}

std::string report(StarList& list, const StarObj& s)
{
    std::FILE* fp = std::tmpfile();
    list.printStarInfo(&s, fp);
    std::string out;
    // C streams need a reposition or flush between writing and reading; this also goes back to the
    // start.
    std::rewind(fp);
    for (int c; (c = std::fgetc(fp)) != EOF;)
        out += char(c);
    std::fclose(fp);
    return out;
}

// Reads one or two numbers after the first occurrence of key. A number that does not parse stays
// NaN, and as comparisons with NaN are false, the caller's EXPECT_LT then fails.
double field(const std::string& text, const char* key, const char* fmt, double* second = nullptr)
{
    std::size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << key;
    double a = NAN, b = NAN;
    std::sscanf(text.c_str() + at + std::strlen(key), fmt, &a, &b);
    if (second)
        *second = b;
    return a;
}

class RealStars : public testing::Test {
protected:
    void SetUp() override
    {
        std::string file = dataPath("real_stars.star");
        char* names[] = {const_cast<char*>(file.c_str())};
        CaptureStderr();
        // A fatal failure in SetUp() keeps the test body from running on an empty list.
        ASSERT_EQ(list.readStarFiles(1, names, 1, false), 1);
        EXPECT_EQ(GetCapturedStderr(), "   12 star objects from [" + file + "]\n");
    }
    StarList list;
};

}  // namespace

TEST_F(RealStars, ReadBackFieldByFieldInDistanceOrder)
{
    ASSERT_EQ(list.getNumStars(), 12);
    std::vector<const RealStar*> byDistance;
    for (const RealStar& r : kStars)
        byDistance.push_back(&r);
    // A larger parallax means a nearer star, so descending parallax is ascending distance; Rigil
    // Kentaurus A, at 754.81, comes first.
    std::sort(byDistance.begin(), byDistance.end(),
              [](const RealStar* a, const RealStar* b) { return a->parallaxMas > b->parallaxMas; });
    for (int i = 0; i < 12; ++i) {
        const RealStar& r = *byDistance[std::size_t(i)];
        SCOPED_TRACE(r.name);
        StarObj s;
        // getStar() is asked for 1 to 12 here, not 0 to 11.
        ASSERT_EQ(list.getStar(&s, i + 1), 1);
        EXPECT_STREQ(s.name, r.name);
        EXPECT_EQ(s.hd, r.hd);
        EXPECT_EQ(s.hic, r.hip);
        EXPECT_NEAR(s.bv, r.bv, 1e-6);
        EXPECT_STREQ(s.spClass, r.spClass);
        EXPECT_EQ(s.spNum, r.spNum);
        EXPECT_STREQ(s.lumClass, r.lumClass);
        // Distance: 1000 / parallax parsecs, in the file's unit of 10^16.4894 metres.
        const double unit = std::pow(10.0, double(16.4894f));
        EXPECT_NEAR(std::pow(10.0, s.pos.p) / unit, 1000.0 / r.parallaxMas, 1e-5 * 1000.0 / r.parallaxMas);
        // The magnitude seen from the origin is the published apparent magnitude.
        EXPECT_NEAR(s.absVMag, r.vmag, 2e-4);
        StarObj byHd;
        ASSERT_EQ(list.getStarByHD(&byHd, r.hd), 1);
        // Lookup by number and by HD must give the same record, byte for byte.
        EXPECT_EQ(std::memcmp(&byHd, &s, sizeof s), 0);
    }
}

TEST_F(RealStars, ReportGivesPublishedRightAscensionAndDeclination)
{
    for (const RealStar& r : kStars) {
        SCOPED_TRACE(r.name);
        StarObj s;
        ASSERT_EQ(list.getStarByHD(&s, r.hd), 1);
        std::string text = report(list, s);
        double dec = 0;
        double raHours = field(text, "RA,DEC    :", "%lfH %lf", &dec);
        const double raDeg = raHours * 15.0, pubRa = sexagesimal(r.ra) * 15.0, pubDec = sexagesimal(r.dec);
        // Wraps the difference into -180 to 180, so 359.99 against 0.01 counts as -0.02. The
        // cosine below then shrinks it: for Polaris it is about 0.0128, so right ascension may be
        // off by some 1.5 degrees.
        double dRa = std::remainder(raDeg - pubRa, 360.0);
        // Along the sky: near the pole right ascension alone says little.
        EXPECT_LT(std::fabs(dRa) * std::cos(pubDec * M_PI / 180.0), 0.02);
        EXPECT_LT(std::fabs(dec - pubDec), 0.02);
        double parsecs = 0;
        std::size_t at = text.find("parsecs");
        ASSERT_NE(at, std::string::npos);
        // Several lines of the report begin with "distance  :", so the search runs backwards from
        // the word "parsecs" to the start of its own line.
        std::size_t start = text.rfind("distance  :", at);
        std::sscanf(text.c_str() + start, "distance  : %lf", &parsecs);
        // The report's parsec is 3.086e16 metres.
        EXPECT_NEAR(parsecs, 1000.0 / r.parallaxMas, 3e-4 * 1000.0 / r.parallaxMas);
    }
}

TEST_F(RealStars, ReportLayout)
{
    StarObj s;
    ASSERT_EQ(list.getStarByHD(&s, 48915), 1);
    // Changes the local copy, not the list. The error is a fraction of the value: 0.5 of 10 prints
    // as 5 km/s and as 50%. With 4 set in LSR_KM, the corrected velocity is 10 - 4 = 6.
    s.vel[0] = 10;
    s.velErr[0] = 0.5;
    list.params.LSR_KM[0] = 4;
    std::string text = report(list, s);
    // pos.p is the power of ten of the distance in metres, and distErr, like velErr, is a fraction
    // that has to be multiplied by the distance.
    const double d = std::pow(10.0, s.pos.p);
    char expect[4096];
    std::snprintf(expect, sizeof expect,
                  "name      : HD(48915) HIC(32349) CommonName(Sirius)\n"
                  "constell. : --- (---)\n"
                  "position  : %8.4f %8.4f %8.4f x 10e(%8.4f) meters\n",
                  s.pos.x, s.pos.y, s.pos.z, s.pos.p);
    EXPECT_EQ(text.substr(0, std::strlen(expect)), expect);
    char tail[4096];
    std::snprintf(tail, sizeof tail,
                  "distance  : %8.4e +- %8.4e meters\n"
                  "distance  : %8.4e +- %8.4e kilometers\n",
                  d, double(s.distErr) * d, d / 1000, double(s.distErr) * d / 1000);
    EXPECT_NE(text.find(tail), std::string::npos) << text;
    EXPECT_NE(text.find("velX     :  10.0000 +-   5.0000 km/s\n"
                        "velY     :   0.0000 +-   0.0000 km/s\n"),
              std::string::npos);
    EXPECT_NE(text.find("velX-LSRX:   6.0000 +-   5.0000 km/s\n"), std::string::npos);
    EXPECT_NE(text.find("%err vel  :  50.0000%   0.0000%   0.0000% (percentage errors in velocity)\n"),
              std::string::npos);
    EXPECT_NE(text.find("b-v       :   0.0000\n"), std::string::npos);
    EXPECT_EQ(text.find("rgba"), std::string::npos);
    // Without planets the spectral line ends the report.
    const std::string last = "spectral  : class(A) num(1.000000) type(V)\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // An empty constellation name prints as "none", while the record as loaded prints dashes.
    s.constellName[0] = '\0';
    EXPECT_NE(report(list, s).find("constell. : none\n"), std::string::npos);
}
