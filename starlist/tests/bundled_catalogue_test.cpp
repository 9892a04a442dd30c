/*
 * Loads the shipped naked-eye catalogue through StarList::readStarFiles and checks it against its
 * own header and a short table of reference stars. The first test takes the star count declared in
 * the file and requires the loader's report and getNumStars to agree with it. The second looks
 * stars up by HD number and compares distance, relative error, colour index and class. Each test
 * builds its own StarList, so neither depends on the other.
 */
#include "starlist/starlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

// The catalogue the viewer ships: every line accepted, and famous stars as published
// (HD numbers, Hipparcos 2007 parallaxes, B-V, spectral classes).
namespace {

constexpr double kParsecMetres = 3.0856776e16;

struct Famous {
    const char* what;
    int hd;
    double parallaxMas, parallaxErrMas;
    double bv;
    const char* spClass;
    const char* lumClass;
};

// van Leeuwen (2007) parallaxes; B-V and MK types from the usual compilations.
constexpr Famous kFamous[] = {
    {"Sirius", 48915, 379.21, 1.58, 0.00, "A", "V"},
    {"Vega", 172167, 130.23, 0.36, 0.00, "A", "V"},
    {"Betelgeuse", 39801, 6.55, 0.83, 1.85, "M", "I"},
    {"Polaris", 8890, 7.54, 0.11, 0.60, "F", "I"},
    {"alpha Centauri A", 128620, 754.81, 4.11, 0.71, "G", "V"},
};

TEST(BundledCatalogue, EveryLineIsAccepted)
{
    std::string path = std::string(KEL_SOURCE_DIR) + "/data/stardata/naked-eye.star";
    std::FILE* fp = std::fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << path;
    int declared = -1;
    ASSERT_EQ(std::fscanf(fp, "NUM_STARS %d", &declared), 1);
    std::fclose(fp);

    StarList list;
    char* files[] = {&path[0]};
    testing::internal::CaptureStderr();
    const int result = list.readStarFiles(1, files, 1, true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1);
    char want[1024];
    // The whole of stderr is compared, so a single extra message about one refused line fails the
    // test even when the count still fits.
    std::snprintf(want, sizeof want, "%5d star objects from [%s]\n", declared, path.c_str());
    EXPECT_EQ(err, want);
    EXPECT_EQ(list.getNumStars(), declared);
}

TEST(BundledCatalogue, FamousStarsAsPublished)
{
    std::string path = std::string(KEL_SOURCE_DIR) + "/data/stardata/naked-eye.star";
    StarList list;
    char* files[] = {&path[0]};
    ASSERT_EQ(list.readStarFiles(1, files, 1, true), 1);
    for (const Famous& f : kFamous) {
        SCOPED_TRACE(f.what);
        StarObj s;
        ASSERT_EQ(list.getStarByHD(&s, f.hd), 1);
        const double pc = std::pow(10.0, s.pos.p) / kParsecMetres;
        const double publishedPc = 1000.0 / f.parallaxMas;
        // To first order the relative error of a distance equals that of its parallax. Sirius:
        // 1000 / 379.21 = 2.637 pc, sigma 0.011 pc, so the tolerance is 0.033 + 0.026 = 0.059 pc.
        const double sigmaPc = publishedPc * f.parallaxErrMas / f.parallaxMas;
        EXPECT_NEAR(pc, publishedPc, 3 * sigmaPc + 0.01 * publishedPc);
        EXPECT_NEAR(s.distErr, f.parallaxErrMas / f.parallaxMas, 0.02);
        EXPECT_NEAR(s.bv, f.bv, 0.12);  // Betelgeuse is a variable
        EXPECT_STREQ(s.spClass, f.spClass);
        // Compares just the leading characters, so a subclass such as Iab matches I.
        EXPECT_EQ(std::strncmp(s.lumClass, f.lumClass, std::strlen(f.lumClass)), 0) << s.lumClass;
    }
}

}  // namespace
