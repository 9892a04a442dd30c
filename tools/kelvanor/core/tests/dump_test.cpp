// Frame files without a window: their names, the checked write, and gzip run as a program.

#include "foundation/fatal.h"
#include "tools/kelvanor/core/dump.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Calls the frame-writing functions inside the test process and reads back the files they leave,
// plain or through zlib. Tests that write files use the Dump fixture, because the frame names are
// relative to the current directory and gzipDumps is a global that must not carry over between
// tests. Building names and turning rows need no files and are tested without it. A failed write
// ends the process, so that case runs in a child process through EXPECT_EXIT.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file that cannot be opened gives an empty string, so the caller's comparison fails instead of
// the helper.
std::string gunzip(const fs::path& p)
{
    gzFile f = gzopen(p.c_str(), "rb");
    std::string s;
    char buf[4096];
    int n;
    while (f && (n = gzread(f, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    if (f)
        gzclose(f);
    return s;
}

// Runs each test in an empty directory of its own.
struct Dump : ::testing::Test {
    // The current directory belongs to the whole process, so the previous one is kept and restored
    // for the tests that follow.
    fs::path dir, previous;
    void SetUp() override
    {
        previous = fs::current_path();
        dir = fs::path(KEL_BINARY_DIR) / "tools/kelvanor/core/tests/runs" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by an earlier run would upset the checks on which files exist, such as the
        // count of two below.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        gzipDumps = 0;
    }
    void TearDown() override
    {
        fs::current_path(previous);
        gzipDumps = 0;
    }
};

TEST(DumpNames, FrameNamesAndGzipArguments)
{
    char name[32];
    EXPECT_TRUE(frameFileName(name, sizeof name, "out", 100));
    // The number is padded to four digits, and longer numbers keep all of theirs: 12345 gives
    // five.
    EXPECT_STREQ(name, "out.0100.pnm");
    EXPECT_TRUE(frameFileName(name, sizeof name, "f", 12345));
    EXPECT_STREQ(name, "f.12345.pnm");
    // "out.0001.pnm" has 12 characters and needs 13 bytes with its terminator, so a size of 12
    // must be refused.
    EXPECT_TRUE(frameFileName(name, 13, "out", 1));  // exactly fits
    EXPECT_FALSE(frameFileName(name, 12, "out", 1));
    EXPECT_FALSE(frameFileName(name, sizeof name, std::string(40, 'h').c_str(), 0));

    struct Case {
        const char* name;
        const char* arg;
    };
    // gzip would take a name that starts with '-' as options, so "./" goes in front. Only the
    // first character counts: "a/-f.pnm" stays as it is.
    constexpr Case cases[] = {{"-f.0000.pnm", "./-f.0000.pnm"}, {"a/-f.pnm", "a/-f.pnm"},
                              {"/tmp/-f.pnm", "/tmp/-f.pnm"},   {"--", "./--"},
                              {"f.pnm", "f.pnm"},               {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(gzipPathArgument(c.name), c.arg);
}

TEST_F(Dump, FrameIsWrittenAtTheSizeOfItsBuffer)
{
    // The same 18 bytes are written as 3 x 2 and as 2 x 3, so swapped width and height would show
    // in the header.
    const unsigned char pixels[2 * 3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    testing::internal::CaptureStdout();
    // With true the name is built from head and number, and the write is announced. With false the
    // name is used as it stands, the 7 plays no part and nothing is printed.
    dumpFrame("f", 7, pixels, 3, 2, true);
    dumpFrame("plain.ppm", 7, pixels, 2, 3, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "write frame to [f.0007.pnm]\n");
    const std::string body(reinterpret_cast<const char*>(pixels), sizeof pixels);
    EXPECT_EQ(slurp("f.0007.pnm"), "P6\n3 2\n255\n" + body);
    EXPECT_EQ(slurp("plain.ppm"), "P6\n2 3\n255\n" + body);

    testing::internal::CaptureStderr();
    dumpFrame(nullptr, 0, pixels, 3, 2, true);
    dumpFrame("", 0, pixels, 3, 2, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err (dumpFrame): header is null.\nErr (dumpFrame): header is null.\n");
    // Still only the two files from above: the refused calls created nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(Dump, AFrameThatCannotBeWrittenEndsTheProcess)
{
    const unsigned char pixels[3] = {1, 2, 3};
    EXPECT_EXIT(dumpFrame("missing/f", 3, pixels, 1, 1, true), ::testing::ExitedWithCode(1),
                "Err : writing to \\[missing/f\\.0003\\.pnm\\]\n");
    // A head longer than kNameSize must also end the process, and the message must still show the
    // number and suffix at the end of the name.
    const std::string longHead(kNameSize + 40, 'h');
    EXPECT_EXIT(dumpFrame(longHead.c_str(), 3, pixels, 1, 1, true), ::testing::ExitedWithCode(1),
                "Err : writing to \\[h+\\.0003\\.pnm\\]\n");
}

TEST_F(Dump, GzipCompressesTheFrameInPlace)
{
    const unsigned char pixels[4 * 3] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255, 128};
    gzipDumps = 1;
    testing::internal::CaptureStdout();
    dumpFrame("-h", 0, pixels, 2, 2, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "write frame to [-h.0000.pnm]\nRun [gzip ./-h.0000.pnm]\n");
    EXPECT_FALSE(fs::exists("-h.0000.pnm"));
    EXPECT_EQ(gunzip("-h.0000.pnm.gz"), "P6\n2 2\n255\n" + std::string(reinterpret_cast<const char*>(pixels), 12));

    // A gzip that cannot be found is reported; the frame stays as written.
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string savedPath = path ? path : "";
    // The test's own directory holds no gzip, so the search through PATH finds nothing.
    setenv("PATH", dir.c_str(), 1);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    dumpFrame("g", 1, pixels, 2, 2, true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err : gzip could not be started for [g.0001.pnm]: No such file or directory\n");
    // PATH is restored before the gzipFile call below, so that call fails over the missing frame
    // and not over a missing gzip.
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_TRUE(fs::exists("g.0001.pnm"));
    EXPECT_FALSE(gzipFile("no-such-frame.pnm"));
}

TEST(DumpRows, UpsideDownForNarrowAndWideRows)
{
    // The widths include both sides of 2048, and the odd heights have a middle row that must stay
    // in place.
    for (int width : {1, 5, 2048, 2049, 3000}) {
        for (int height : {1, 2, 3, 4}) {
            std::vector<unsigned char> img(static_cast<size_t>(width) * height * 3);
            // The row number is added because i * 7 alone can repeat: at width 2048 a row has 6144
            // bytes, 6144 * 7 is a multiple of 256, and all rows would be equal, hiding a wrong
            // order.
            for (size_t i = 0; i < img.size(); ++i)
                img[i] = static_cast<unsigned char>(i * 7 + i / (width * 3));
            std::vector<unsigned char> turned = img;
            myUpsidedownImage(turned.data(), width, height);
            const size_t row = static_cast<size_t>(width) * 3;
            for (int r = 0; r < height; ++r)
                ASSERT_TRUE(std::equal(turned.begin() + r * row, turned.begin() + (r + 1) * row,
                                       img.begin() + (height - 1 - r) * row))
                    << width << " x " << height << " row " << r;
        }
    }
}

}  // namespace
