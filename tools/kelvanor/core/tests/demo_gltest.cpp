// The bundled demo: the last frames of the demo movie over the naked-eye catalogue, rendered
// by the built program with the bundled star settings found under the data root.

#include "tools/kelvanor/core/tests/programrun.h"

#include <gtest/gtest.h>

namespace {

using namespace programrun;

TEST(Demo, LastFramesShowTheColouredSky)
{
    if (!haveDisplay())
        std::exit(kSkipExitCode);
    ProgramRun r;
    r.cwd = freshDir("demo");
    r.env = {{"TOPDIR", KEL_SOURCE_DIR}};
    r.args = {"-dumpSkip", "demo", "0", "297", KEL_SOURCE_DIR "/data/moviedata/demo.scp",
              KEL_SOURCE_DIR "/data/stardata/naked-eye.star"};
    runAll({&r});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err.find("Err"), std::string::npos) << r.err;
    // The bundled ephemeris is opened, its cache doubled from the first open's 256 records, at
    // most to the size of its data.
    const std::string opened = "try to setup orrery ... datasize = [";
    const size_t at = r.out.find(opened);
    ASSERT_NE(at, std::string::npos) << r.out;
    const long dataBytes = std::atol(r.out.c_str() + at + opened.size());
    EXPECT_GT(dataBytes, 1000L * 8152);
    EXPECT_NE(r.out.find("]\ncachesize = [" + std::to_string(std::min(dataBytes, 512L * 8152)) + " bytes].\n", at),
              std::string::npos)
        << r.out;
    EXPECT_EQ(filesStartingWith(r.cwd, "demo"),
              (std::set<std::string>{"demo.0297.pnm", "demo.0298.pnm", "demo.0299.pnm"}));
    for (const char* name : {"demo.0297.pnm", "demo.0298.pnm", "demo.0299.pnm"}) {
        Image img;
        ASSERT_TRUE(readPpm(r.cwd / name, &img)) << name;
        EXPECT_EQ(img.width, 640);
        EXPECT_EQ(img.height, 640);
        // The Milky-Way panorama lies behind the stars, as bright as its opacity of 0.35 lets a
        // texture be at most; hundreds of stars stand out above it, and not all of them white:
        // the B-V colours are applied.
        const int panoramaMax = static_cast<int>(0.35 * 255 + 1);
        EXPECT_GT(litPixels(img), 640L * 640 * 9 / 10) << name;
        EXPECT_GT(findBlobs(img, panoramaMax).size(), 300u) << name;
        long tinted = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                tinted += std::abs(img.at(x, y, 0) - img.at(x, y, 2)) > 40;
        EXPECT_GT(tinted, 50) << name;
    }
}

}  // namespace
