#pragma once

// Fixtures of the constellation, planet and label tests: small star catalogues, packed copies
// of files, and the equatorial-to-galactic rotation computed independently of the library.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/deflatezip.h"
#include "starlist/starlist.h"
#include "testfiles.h"

namespace sky {

constexpr double kPi = 3.14159265358979323846;
constexpr double kParsecLog = 16.4894;  // the fixtures' SIZE unit: one parsec

// A catalogue star of the fixtures: position in parsecs (galactic), luminosity, HD, name.
struct Star {
    double x, y, z;
    double lum;
    int hd;
    const char* name;
};

// A ".star" file of the stars, in the order given (the reader sorts them by distance).
inline std::string writeCatalogue(const TempDir& dir, const std::string& file, const std::vector<Star>& stars)
{
    std::string text = "NUM_STARS " + std::to_string(stars.size()) + "\nSIZE 1 16.4894\n";
    char line[512];
    int hic = 1;
    for (const Star& s : stars) {
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g 0.1 0 0 0 0 0 0 0.6 %.9g 1 1 1 1 G 2 V %d %d %s\n", s.x, s.y,
                      s.z, s.lum, s.hd, hic++, s.name);
        text += line;
    }
    return dir.write(file, text);
}

// Reads the catalogue into list with the Sun, as the viewer does.
inline void loadCatalogue(StarList& list, const std::string& path)
{
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    char* files[] = {name.data()};
    testing::internal::CaptureStderr();
    ASSERT_EQ(list.readStarFiles(1, files, 1, true), 1);
    testing::internal::GetCapturedStderr();
}

// A copy of a file in the "EZ" container.
inline std::string packedCopy(const std::string& plain, const std::string& packed)
{
    std::ifstream in(plain, std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::FILE* fp = std::fopen(packed.c_str(), "wb");
    EXPECT_NE(fp, nullptr);
    if (fp) {
        EXPECT_EQ(WriteDeflateZip(fp, data.data(), static_cast<int>(data.size())), 1);
        std::fclose(fp);
    }
    return packed;
}

inline std::string withCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Galactic unit vector of a J2000 right ascension (hours) and declination (degrees), from
// the IAU definition of the galactic frame: the north galactic pole at RA 192.85948,
// Dec 27.12825 degrees, the north celestial pole at galactic longitude 122.93192 degrees.
inline void galacticOf(double raHours, double decDeg, double out[3])
{
    auto unit = [](double raDeg, double dec, double v[3]) {
        const double a = raDeg * kPi / 180.0, d = dec * kPi / 180.0;
        v[0] = std::cos(d) * std::cos(a);
        v[1] = std::cos(d) * std::sin(a);
        v[2] = std::sin(d);
    };
    double z[3], u1[3], u2[3], x[3], y[3];
    unit(192.85948, 27.12825, z);
    // the celestial pole projected on the galactic plane lies at l = 122.93192
    const double pole[3] = {0.0, 0.0, 1.0};
    for (int i = 0; i < 3; ++i)
        u1[i] = pole[i] - z[2] * z[i];
    const double n = std::sqrt(u1[0] * u1[0] + u1[1] * u1[1] + u1[2] * u1[2]);
    for (double& c : u1)
        c /= n;
    u2[0] = z[1] * u1[2] - z[2] * u1[1];
    u2[1] = z[2] * u1[0] - z[0] * u1[2];
    u2[2] = z[0] * u1[1] - z[1] * u1[0];
    const double l = 122.93192 * kPi / 180.0;
    for (int i = 0; i < 3; ++i) {
        x[i] = std::cos(l) * u1[i] - std::sin(l) * u2[i];
        y[i] = std::sin(l) * u1[i] + std::cos(l) * u2[i];
    }
    double e[3];
    unit(raHours * 15.0, decDeg, e);
    out[0] = x[0] * e[0] + x[1] * e[1] + x[2] * e[2];
    out[1] = y[0] * e[0] + y[1] * e[1] + y[2] * e[2];
    out[2] = z[0] * e[0] + z[1] * e[1] + z[2] * e[2];
}

// The record of the table with this HD number (the first), or -1.
inline int indexOfHD(StarList& list, int hd)
{
    for (int i = 0; i < list.numStars; ++i)
        if (list.stars[i].hd == hd)
            return i;
    return -1;
}

// An allocation pair for the object under test that fails the n-th allocation from now on
// (counting from 1); 0 never fails.
struct FailingAlloc {
    static int& countdown()
    {
        static int n = 0;
        return n;
    }
    static void* alloc(std::size_t size)
    {
        int& n = countdown();
        if (n > 0 && --n == 0)
            return nullptr;
        return std::malloc(size);
    }
};

}  // namespace sky
