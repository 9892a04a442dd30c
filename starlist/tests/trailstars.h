#pragma once

// The catalogue of the trail and error-bar tests: stars placed in parsecs, with velocities and
// their errors in km/s, written as a ".star" file in metres and read with the Sun.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "starlist/starlist.h"
#include "testfiles.h"

namespace trailstars {

constexpr double kParsec = 3.0856775814913673e16;

struct Star {
    double pc[3];
    double distErr;
    double vel[3];
    double velErr[3];
    const char* sp;  // spectral class and number
    int hd;
};

inline void load(StarList& list, TempDir& dir, const std::vector<Star>& stars)
{
    std::string text = "NUM_STARS " + std::to_string(stars.size()) + "\nSIZE 1 0\n";
    char line[512];
    for (const Star& s : stars) {
        std::snprintf(line, sizeof line,
                      "%.17g %.17g %.17g %.9g %.17g %.17g %.17g %.9g %.9g %.9g 0.6 1 1 1 1 1 %s V %d 0 Star\n",
                      s.pc[0] * kParsec, s.pc[1] * kParsec, s.pc[2] * kParsec, s.distErr, s.vel[0], s.vel[1],
                      s.vel[2], s.velErr[0], s.velErr[1], s.velErr[2], s.sp, s.hd);
        text += line;
    }
    const std::string path = dir.write("t.star", text);
    char* names[] = {const_cast<char*>(path.c_str())};
    testing::internal::CaptureStderr();
    ASSERT_EQ(list.readStarFiles(1, names, 1, true), 1);
    testing::internal::GetCapturedStderr();
}

}  // namespace trailstars
