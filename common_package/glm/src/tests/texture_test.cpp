// Texture loading up to the point where a GL context is needed, and the look-up tables.

#include "common_package/glm/src/tests/glmtest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace glmtest;

namespace {

// Checks the rounding to powers of two, the 256-row look-up tables from reading to printing, and
// the refusals a texture meets before it reaches GL. Table text comes from lutText, is written to
// a scratch file and read back with readLUT; a table handed out by readLUT or initLUT is released
// by the test with free. The last test runs in child processes, because a bad texture ends the
// program instead of returning an error.
TEST(GlmTexture, NearestPowerOfTwo)
{
    // A value halfway between two powers goes down: 3 gives 2, 6 gives 4 and 768 gives 512, while
    // 769 already gives 1024. Near the top of the int range the result stays at 0x40000000,
    // because the next power does not fit in an int.
    const int cases[][2] = {{1, 1},     {2, 2},     {3, 2},      {5, 4},    {6, 4},
                            {7, 8},     {12, 8},    {13, 16},    {640, 512}, {768, 512},
                            {769, 1024}, {1024, 1024}, {0x40000001, 0x40000000}, {0x7FFFFFFF, 0x40000000}};
    for (const auto& c : cases)
        EXPECT_EQ(glmNearestPow2(c[0]), c[1]) << c[0];
}

// The columns follow different rules, so swapped channels show up: row 10 reads 245 5 10, and 70
// for alpha. Red is 255 - i, so more than 256 lines would bring negative values.
std::string lutText(int lines, bool alpha, bool lastLineEnd = true)
{
    std::string s;
    for (int i = 0; i < lines; ++i) {
        s += std::to_string(255 - i) + " " + std::to_string(i / 2) + " " + std::to_string(i);
        if (alpha)
            s += " " + std::to_string((i * 7) % 256);
        if (lastLineEnd || i + 1 < lines)
            s += "\n";
    }
    return s;
}

TEST(GlmLut, ReadsTablesOfThreeAndFourColumns)
{
    ScratchDir dir;
    struct Case {
        const char* what;
        std::string text;
        bool alpha;
    };
    const Case cases[] = {
        {"three columns", lutText(256, false), false},
        {"four columns", lutText(256, true), true},
        {"no last line end", lutText(256, false, false), false},
        {"crlf", "", false},
        {"further lines ignored", lutText(256, true) + "junk\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        // The case without text of its own gets the three-column table with each line end turned
        // into CR LF, so a stray CR must not disturb the last column.
        if (text.empty()) {
            for (char ch : lutText(256, false))
                text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        }
        writeFile(dir.file("t.lut"), text);
        GlmLut* lut = readLUT(dir.file("t.lut").c_str());
        ASSERT_NE(lut, nullptr);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(lut->red[i], 255 - i);
            EXPECT_EQ(lut->green[i], i / 2);
            EXPECT_EQ(lut->blue[i], i);
            // With no fourth column alpha is filled with the identity, entry i holding i.
            EXPECT_EQ(lut->alpha[i], c.alpha ? (i * 7) % 256 : i);
        }
        std::free(lut);
    }
}

TEST(GlmLut, RefusesShortTables)
{
    ScratchDir dir;
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {lutText(255, false), "No data read in line 256 ["},
        {lutText(10, false) + "\n" + lutText(245, false), "No data read in line 11 ["},
        {lutText(3, false) + "1 2\n", "No enough data (R G B) in line 4 ["},
        {"x y z\n", "No enough data (R G B) in line 1 ["},
    };
    for (const auto& c : cases) {
        writeFile(dir.file("t.lut"), c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(readLUT(dir.file("t.lut").c_str(), true), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        // The messages in the table stop at the opening bracket; the scratch path differs from run
        // to run and is added here.
        EXPECT_EQ(err, c.message + dir.file("t.lut") + "]\n");
    }
    // Three failures but two messages are expected. The two calls for the absent file differ only
    // in the true argument, and one of them stays silent.
    testing::internal::CaptureStderr();
    EXPECT_EQ(readLUT(nullptr), nullptr);
    EXPECT_EQ(readLUT(dir.file("none.lut").c_str()), nullptr);
    EXPECT_EQ(readLUT(dir.file("none.lut").c_str(), true), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err (readLUT): invalid input.\nErr (readLUT): cannot open [" + dir.file("none.lut") +
                  "] for reading.\n");
}

TEST(GlmLut, AppliesLowEightBitsByChannelCount)
{
    GlmLut* lut = initLUT();
    ASSERT_NE(lut, nullptr);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(lut->red[i], i);
        EXPECT_EQ(lut->alpha[i], i);
    }
    // A different offset per column makes the output show which table was used: an input of 0
    // gives 1 from red, 2 from green, 3 from blue and 4 from alpha.
    for (int i = 0; i < 256; ++i) {
        lut->red[i] = i + 1;
        lut->green[i] = i + 2;
        lut->blue[i] = i + 3;
        lut->alpha[i] = i + 4;
    }
    // Table entries are wider than a byte, so the cut happens when a pixel is written: 300 - 256 =
    // 44.
    lut->red[10] = 300;  // only its low 8 bits: 44
    lut->red[11] = -1;   // 255
    // One channel uses red, two use red and alpha, three and four use the tables in RGBA order.
    // With five channels all of them go through red, so the final 10 becomes 44.
    const struct {
        int channels;
        std::vector<unsigned char> in, out;
    } cases[] = {
        {1, {10, 11, 0}, {44, 255, 1}},
        {2, {10, 10, 0, 0}, {44, 14, 1, 4}},
        {3, {10, 10, 10}, {44, 12, 13}},
        {4, {0, 0, 0, 0}, {1, 2, 3, 4}},
        {5, {0, 0, 0, 0, 10}, {1, 1, 1, 1, 44}},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> img = c.in;
        // The pixels form a single row: four bytes with two channels make a width of 2. The image
        // is changed in place.
        const int w = static_cast<int>(img.size()) / c.channels;
        EXPECT_EQ(applyLUT(lut, img.data(), w, 1, c.channels), 1);
        EXPECT_EQ(img, c.out) << c.channels;
    }
    unsigned char px[4] = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(applyLUT(lut, px, 0, 1, 1), -1);
    EXPECT_EQ(applyLUT(lut, px, 1, 0, 1), -1);
    EXPECT_EQ(applyLUT(lut, px, 1, 1, 0), -1);
    EXPECT_EQ(applyLUT(nullptr, px, 1, 1, 1), -1);
    EXPECT_EQ(applyLUT(lut, nullptr, 1, 1, 1, true), -1);
    // Five calls are refused but four messages are expected; the last call differs from the others
    // in its extra true argument.
    std::string fourTimes;
    for (int i = 0; i < 4; ++i)
        fourTimes += "Err (applyLUT): invalid input.\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), fourTimes);

    testing::internal::CaptureStdout();
    printLUT(lut);
    const std::string out = testing::internal::GetCapturedStdout();
    // Two rows of four numbers, each padded to four places, plus the line end: 2 * 17 = 34
    // characters.
    EXPECT_EQ(out.substr(0, 34), "   1   2   3   4\n   2   3   4   5\n");
    // Printing shows the stored 300, not the 44 that reaches a pixel.
    EXPECT_NE(out.find("\n 300  12  13  14\n"), std::string::npos);
    std::free(lut);
}

// Failures that end the process before any GL call, and the missing GL context itself.
TEST(GlmTextureDeathTest, FatalTextures)
{
    // In this style the child starts the test program afresh and runs this test up to the death
    // statement, so the scratch files are built again there.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    ScratchDir dir;
    writePnm(dir.file("rgb.ppm"), 4, 2, 3, std::vector<unsigned char>(24, 100));
    writePnm(dir.file("grey.pgm"), 4, 2, 1, std::vector<unsigned char>(8, 50));
    writePnm(dir.file("small.pgm"), 2, 2, 1, std::vector<unsigned char>(4, 50));
    writeSgi(dir.file("two.sgi"), 2, 2, 2, std::vector<unsigned char>(8, 1));
    // The file exists and has three channels, so what is refused is the upper-case extension.
    writeSgi(dir.file("two.SGI"), 2, 2, 3, std::vector<unsigned char>(12, 1));
    // The cases go roughly in the order of the checks: extension, reading, channels, then the
    // alpha file with its size and channels. The last one passes them all and stops at the missing
    // GLUT set-up. The messages are regular expressions, hence the escaped dots and brackets.
    const struct {
        const char* td;
        std::string message;
    } cases[] = {
        {"modulate photo.jpg", "Err: unknown file extension in \\[photo\\.jpg\\]\n"},
        {"modulate two.SGI", "Err: unknown file extension in \\[two\\.SGI\\]\n"},
        {"modulate none.ppm", "Err: reading \\[none\\.ppm\\] or \\[/.*/none\\.ppm\\]\n"},
        {"modulate two.sgi", "Err: \\[two\\.sgi\\] should have Luminosity or RGB or RGBA channel only\n"},
        {"modulate rgb.ppm none.pgm", "Err: reading \\[none\\.pgm\\] o \\[.*none\\.pgm\\]\n"},
        {"modulate rgb.ppm small.pgm",
         "Err: sizes of files \\[rgb\\.ppm\\] and \\[small\\.pgm\\] illmatch\n"},
        {"modulate grey.pgm rgb.ppm", "Err: \\[rgb\\.ppm\\] should have one alpha channel only\n"},
        {"modulate rgb.ppm grey.pgm",
         "Err: please initialize the GLUT environment\n     before calling readObj if you want to use texture\\.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.td);
        Model m = texturedModel(dir, c.td);
        ASSERT_NE(m, nullptr);
        EXPECT_EXIT(glmLoadTextures(m.get()), testing::ExitedWithCode(1), c.message);
        // Drawing with GLM_TEXTURE has to end the same way as loading. The exit happens in a child
        // process, so m is still usable here after the line above.
        EXPECT_EXIT(glmDraw(m.get(), GLM_TEXTURE), testing::ExitedWithCode(1), c.message);
    }
}

}  // namespace
