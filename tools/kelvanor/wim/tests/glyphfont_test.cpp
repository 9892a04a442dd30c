/*
 * Checks the TGA reader and the layout of strings through their return values, without opening a
 * window. The reader tests build small files in /tmp from a header description and numbered
 * payload bytes, so that the values read back reveal how channels and rows were moved. The layout
 * tests make settings through the font's functions, ask for the layout of a string, and compare
 * the resulting quads and scissor box with hand-computed positions. Those settings are state
 * shared by all calls, so the fixture ends the string before and after each test.
 */
#include "tools/kelvanor/wim/glyphfont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ---- the TGA reader

std::string tempPath(const char* tag)
{
    // The process id separates concurrent runs, and the tag separates files within one run; a tag
    // used again overwrites the earlier file.
    return std::string("/tmp/kel_tga_") + std::to_string(getpid()) + "_" + tag + ".tga";
}

// The tests fill this by position, as in {0, 0, 2, 256, 256, 24, 0}, so adding or moving a field
// changes the meaning of those rows. The defaults describe an uncompressed true-colour image of 2
// x 2 pixels.
struct TgaHeader {
    int idLength = 0;
    int colourMapType = 0;
    int imageType = 2;
    int width = 2;
    int height = 2;
    int bits = 24;
    // Bit 0x20 marks a file whose top row is stored first; 0 means bottom row first.
    int descriptor = 0;
};

// Puts the fields at the offsets of the 18-byte TGA header. Bytes 3 to 11, the colour map
// specification and the image origin, stay zero.
std::vector<unsigned char> headerBytes(const TgaHeader& h)
{
    std::vector<unsigned char> b(18, 0);
    b[0] = static_cast<unsigned char>(h.idLength);
    b[1] = static_cast<unsigned char>(h.colourMapType);
    b[2] = static_cast<unsigned char>(h.imageType);
    // Sizes are stored low byte first: 300 is 0x012C, written as 0x2C and then 0x01. Two bytes
    // hold at most 65535, which is the widest case tested.
    b[12] = static_cast<unsigned char>(h.width & 0xFF);
    b[13] = static_cast<unsigned char>(h.width >> 8);
    b[14] = static_cast<unsigned char>(h.height & 0xFF);
    b[15] = static_cast<unsigned char>(h.height >> 8);
    b[16] = static_cast<unsigned char>(h.bits);
    b[17] = static_cast<unsigned char>(h.descriptor);
    return b;
}

// A file of the header, the ID field and pixelBytes bytes numbered 0, 1, 2, ..., cut to its
// first keep bytes when keep >= 0.
std::string writeTga(const char* tag, const TgaHeader& h, long pixelBytes, long keep = -1)
{
    std::vector<unsigned char> bytes = headerBytes(h);
    // The filler 0xEE does not occur among the few numbered pixels of the ID test, so ID bytes
    // mistaken for pixels would show.
    bytes.insert(bytes.end(), h.idLength, 0xEE);
    for (long i = 0; i < pixelBytes; ++i)
        bytes.push_back(static_cast<unsigned char>(i & 0xFF));
    // The cut counts from the start of the file, header and ID included. A keep beyond the end
    // would pad the file with zeros instead.
    if (keep >= 0)
        bytes.resize(keep);
    const std::string path = tempPath(tag);
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
    return path;
}

// Each case writes one file and expects one result code. Two cases break two rules at once and so
// fix the order of the checks: the type is judged before the size, and the size before the depth.
TEST(TgaReader, ResultsOfCraftedHeaders)
{
    struct Case {
        const char* what;
        TgaHeader h;
        long pixelBytes;   // -1: exactly the image
        int result;
        // Compared only when the expected result is kTgaOk; the failing cases put 0 here.
        GLenum format;
    };
    // The format follows the depth and not the image type: the grey type with 24 bits is still
    // expected as GL_RGB. Most cases with a bad size carry no pixel data, so they also show that
    // the size is refused before a short read could be reported.
    const Case cases[] = {
        {"24-bit 256 x 256", {0, 0, 2, 256, 256, 24, 0}, -1, kTgaOk, GL_RGB},
        {"32-bit", {0, 0, 2, 4, 2, 32, 0}, -1, kTgaOk, GL_RGBA},
        {"8-bit grey", {0, 0, 3, 512, 2, 8, 0}, -1, kTgaOk, GL_ALPHA},
        {"grey image of 24 bits", {0, 0, 3, 2, 2, 24, 0}, -1, kTgaOk, GL_RGB},
        {"colour-map present", {0, 1, 2, 2, 2, 24, 0}, -1, kTgaBadType, 0},
        {"colour-mapped image", {0, 1, 1, 2, 2, 8, 0}, -1, kTgaBadType, 0},
        {"run-length encoded", {0, 0, 10, 2, 2, 24, 0}, -1, kTgaBadType, 0},
        {"colour-mapped before a bad size", {0, 1, 1, 300, 2, 8, 0}, 0, kTgaBadType, 0},
        {"300 x 256", {0, 0, 2, 300, 256, 24, 0}, 0, kTgaBadSize, 0},
        {"width 1", {0, 0, 2, 1, 2, 24, 0}, 0, kTgaBadSize, 0},
        {"height 1024", {0, 0, 2, 2, 1024, 24, 0}, 0, kTgaBadSize, 0},
        {"width 0", {0, 0, 2, 0, 2, 24, 0}, 0, kTgaBadSize, 0},
        {"65535 wide", {0, 0, 2, 65535, 2, 24, 0}, 0, kTgaBadSize, 0},
        {"bad size before bad depth", {0, 0, 2, 3, 2, 16, 0}, 0, kTgaBadSize, 0},
        {"16 bits", {0, 0, 2, 2, 2, 16, 0}, -1, kTgaBadDepth, 0},
        {"0 bits", {0, 0, 3, 2, 2, 0, 0}, -1, kTgaBadDepth, 0},
        {"one byte short", {0, 0, 2, 4, 4, 24, 0}, 4 * 4 * 3 - 1, kTgaShortRead, 0},
        {"no pixels", {0, 0, 3, 2, 2, 8, 0}, 0, kTgaShortRead, 0},
        {"ID field longer than the file", {200, 0, 3, 2, 2, 8, 0}, 0, kTgaShortRead, 0},
    };
    for (const Case& c : cases) {
        // For 256 x 256 at 24 bits this is 256 * 256 * 3 = 196608 bytes. The cast comes first so
        // that the product is computed in long.
        const long bytes = c.pixelBytes >= 0 ? c.pixelBytes
                                             : static_cast<long>(c.h.width) * c.h.height * (c.h.bits / 8);
        // An ID field longer than the file: write its header only.
        // The long ID field ends ten bytes into the file's ID.
        const std::string path = writeTga("case", c.h, bytes, c.h.idLength == 200 ? 28 : -1);
        // A fresh image for each case, so that values read by an earlier case cannot satisfy the
        // checks of this one.
        TgaImage img;
        EXPECT_EQ(readTgaImage(path.c_str(), &img), c.result) << c.what;
        if (c.result == kTgaOk) {
            EXPECT_EQ(img.format, c.format) << c.what;
            EXPECT_EQ(img.width, c.h.width) << c.what;
            EXPECT_EQ(img.height, c.h.height) << c.what;
            EXPECT_EQ(static_cast<long>(img.pixels.size()), bytes) << c.what;
        }
        std::remove(path.c_str());
    }
}

TEST(TgaReader, TooShortAHeaderAndAMissingFile)
{
    TgaImage img;
    // Keeps 17 of the 30 bytes, one less than the header needs.
    const std::string path = writeTga("short", TgaHeader{}, 12, 17);
    EXPECT_EQ(readTgaImage(path.c_str(), &img), kTgaShortRead);
    std::remove(path.c_str());
    EXPECT_EQ(readTgaImage("/nonexistent/font.tga", &img), kTgaCannotOpen);
    // The texture loader is expected to hand on the reader's result code.
    EXPECT_EQ(loadTgaTexture("/nonexistent/font.tga", 1), kTgaCannotOpen);
}

TEST(TgaReader, ChannelsTurnedToRgbAndRowsBottomFirst)
{
    TgaImage img;
    // Pixels numbered 0, 1, 2, ... : BGR(A) turned to RGB(A).
    std::string path = writeTga("bgr", {0, 0, 2, 2, 2, 24, 0}, 12);
    ASSERT_EQ(readTgaImage(path.c_str(), &img), kTgaOk);
    // The first pixel is stored as blue 0, green 1, red 2 and comes back as 2, 1, 0. The rows keep
    // their order because descriptor 0 already means bottom row first.
    EXPECT_EQ(img.pixels, (std::vector<unsigned char>{2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9}));
    std::remove(path.c_str());

    path = writeTga("bgra", {0, 0, 2, 2, 2, 32, 0}, 16);
    ASSERT_EQ(readTgaImage(path.c_str(), &img), kTgaOk);
    // The first pixel 0, 1, 2, 3 becomes 2, 1, 0, 3: red and blue change places and alpha stays
    // last. The second pixel, 4 to 7, therefore starts with 6.
    EXPECT_EQ(img.pixels[0], 2);
    EXPECT_EQ(img.pixels[2], 0);
    EXPECT_EQ(img.pixels[3], 3);
    EXPECT_EQ(img.pixels[4], 6);
    std::remove(path.c_str());

    // The image ID is skipped; rows stored top first come back bottom first.
    path = writeTga("id", {5, 0, 3, 2, 4, 8, 0x20}, 8);
    ASSERT_EQ(readTgaImage(path.c_str(), &img), kTgaOk);
    // The stored rows are 0 1, 2 3, 4 5 and 6 7 from the top down. The order of the rows is
    // reversed, but not the order of the pixels within a row.
    EXPECT_EQ(img.pixels, (std::vector<unsigned char>{6, 7, 4, 5, 2, 3, 0, 1}));
    std::remove(path.c_str());
}

// ---- the layout of a string

constexpr int kViewport[4] = {0, 0, 640, 480};

class GlyphLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { glyphFontEndString(); }
    void TearDown() override { glyphFontEndString(); }
};

// The characters in quad order. A bold letter appears twice and a shadow counts as a quad of its
// own, so the result can be longer than the visible text.
std::string codes(const GlyphLayout& l)
{
    std::string s;
    for (const GlyphQuad& q : l.quads)
        s += static_cast<char>(q.code);
    return s;
}

void expectColour(const float c[4], float r, float g, float b, float a, const char* what)
{
    EXPECT_FLOAT_EQ(c[0], r) << what;
    EXPECT_FLOAT_EQ(c[1], g) << what;
    EXPECT_FLOAT_EQ(c[2], b) << what;
    EXPECT_FLOAT_EQ(c[3], a) << what;
}

TEST_F(GlyphLayoutTest, GlyphCellsRunRowByRowFromTheTop)
{
    struct Case {
        int code;
        float s, t;
    };
    // The expected pair is the lower left corner of the cell, with t measured from the bottom of
    // the texture. 'A' is code 65, column 1 of row 4 from the top, so s = 1/16 and t = (15 - 4)/16
    // = 11/16.
    const Case cases[] = {{0, 0.0f, 15.0f / 16}, {1, 1.0f / 16, 15.0f / 16},
                          {15, 15.0f / 16, 15.0f / 16}, {16, 0.0f, 14.0f / 16},
                          {'A', 1.0f / 16, 11.0f / 16}, {255, 15.0f / 16, 0.0f}};
    for (const Case& c : cases) {
        // Starts outside the range of valid coordinates, so an output left unwritten would fail.
        float s = -1, t = -1;
        glyphCell(static_cast<unsigned char>(c.code), &s, &t);
        EXPECT_FLOAT_EQ(s, c.s) << c.code;
        EXPECT_FLOAT_EQ(t, c.t) << c.code;
    }
}

TEST_F(GlyphLayoutTest, TabsNewlinesAndTheScissorBox)
{
    GlyphLayout l = glyphFontLayout(100, 200, "A\tB", kViewport);
    ASSERT_EQ(codes(l), "AB");
    EXPECT_FLOAT_EQ(l.quads[0].x, 100.0f);
    // The tab's own cell and four more: five empty cells between the letters.
    EXPECT_FLOAT_EQ(l.quads[1].x, 100.0f + 6 * 12);
    EXPECT_FLOAT_EQ(l.quads[1].y, 200.0f);
    // Three characters, one tab: four cells per character.
    EXPECT_EQ(std::vector<int>(l.scissor, l.scissor + 4), (std::vector<int>{100, 200, 3 * 12 * 4, 12}));

    glyphFontSize(10);
    l = glyphFontLayout(100, 200, "AB\nC\nD", kViewport);
    ASSERT_EQ(codes(l), "ABCD");
    EXPECT_FLOAT_EQ(l.quads[2].x, 100.0f);
    // A newline returns the pen to the starting x and lowers it by the glyph size, here from 200
    // to 190.
    EXPECT_FLOAT_EQ(l.quads[2].y, 190.0f);
    EXPECT_FLOAT_EQ(l.quads[3].x, 100.0f);
    EXPECT_FLOAT_EQ(l.quads[3].y, 180.0f);
    // The box starts at the lowest line, 200 - 2 * 10 = 180, and is three lines high. Its width
    // counts all six characters, newlines included, so it is wider than the longest line.
    EXPECT_EQ(std::vector<int>(l.scissor, l.scissor + 4), (std::vector<int>{100, 180, 6 * 10, 30}));
}

TEST_F(GlyphLayoutTest, StopsAtTheViewportsRightEdge)
{
    const int viewport[4] = {0, 0, 100, 100};
    const GlyphLayout l = glyphFontLayout(0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", viewport);
    // Pens at 0, 12, ..., 96 do not pass x = 100.
    EXPECT_EQ(codes(l), "ABCDEFGHI");
}

TEST_F(GlyphLayoutTest, RegionWrapsLinesAndStopsBelowItsLowerEdge)
{
    // The arguments are left, top, width and height: three cells across and two down. The position
    // given to the layout call is not used while a region is set.
    glyphFontRegion(50, 300, 3 * 12, 2 * 12);
    GlyphLayout l = glyphFontLayout(0, 0, "ABCDEFGHI", kViewport);
    ASSERT_EQ(codes(l), "ABCDEF");
    const float expected[6][2] = {{50, 288}, {62, 288}, {74, 288}, {50, 276}, {62, 276}, {74, 276}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(l.quads[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(l.quads[i].y, expected[i][1]) << i;
    }
    EXPECT_EQ(std::vector<int>(l.scissor, l.scissor + 4), (std::vector<int>{50, 276, 36, 24}));

    glyphFontEndString();
    l = glyphFontLayout(0, 0, "ABCDEF", kViewport);
    EXPECT_EQ(l.quads.size(), 6u) << "the region lasts one string";
}

TEST_F(GlyphLayoutTest, ColourAndAlphaEscapesTakeNoRoom)
{
    GlyphLayout l = glyphFontLayout(10, 20, "\\c(60 168 255)Help", kViewport);
    ASSERT_EQ(codes(l), "Help");
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(l.quads[i].x, 10.0f + 12 * i);
        // Escape values run from 0 to 255 and are divided by 255. The three-value form leaves
        // alpha at 1.
        expectColour(l.quads[i].lower, 60 / 255.0f, 168 / 255.0f, 1.0f, 1.0f, "lower");
        expectColour(l.quads[i].upper, 60 / 255.0f, 168 / 255.0f, 1.0f, 1.0f, "upper");
    }
    // The escape changed this string only.
    l = glyphFontLayout(10, 20, "x", kViewport);
    // No end-of-string call comes between the two layouts, so the colour of an escape must end
    // with the layout that read it.
    expectColour(l.quads[0].upper, 1, 1, 1, 1, "next string");

    l = glyphFontLayout(0, 0, "A\\a(255 0 51 128)B", kViewport);
    ASSERT_EQ(codes(l), "AB");
    expectColour(l.quads[0].upper, 1, 1, 1, 1, "before the escape");
    // The fourth value of this form is alpha; 51 / 255 gives the blue of 0.2.
    expectColour(l.quads[1].upper, 1, 0, 0.2f, 128 / 255.0f, "after it");
    EXPECT_FLOAT_EQ(l.quads[1].x, 12.0f);
}

TEST_F(GlyphLayoutTest, BoldItalicShadowAndGradient)
{
    GlyphLayout l = glyphFontLayout(0, 0, "\\b+A\\b-B\\i+C\\i-D", kViewport);
    ASSERT_EQ(codes(l), "AABCD");
    EXPECT_FLOAT_EQ(l.quads[0].x, 0.0f);
    EXPECT_FLOAT_EQ(l.quads[1].x, 1.0f);   // bold: a second copy one pixel right
    EXPECT_FLOAT_EQ(l.quads[2].x, 12.0f);
    EXPECT_FLOAT_EQ(l.quads[3].shear, 8.0f);
    EXPECT_FLOAT_EQ(l.quads[4].shear, 0.0f);
    // The fourth letter stands at 3 * 12 = 36, so neither the extra bold copy nor the slant widens
    // the advance.
    EXPECT_FLOAT_EQ(l.quads[4].x, 36.0f);

    glyphFontShadow();
    glyphFontShadowColor(0.2f, 0.3f, 0.4f);
    glyphFontGradient();
    glyphFontGradientColor(1, 0, 0);
    glyphFontColor(0, 0, 1);
    l = glyphFontLayout(5, 7, "A\\b+B", kViewport);
    // One shadow and one glyph for A, then a shadow and two copies for the bold B. Each shadow
    // comes before its letter, so that the letter is drawn over it.
    ASSERT_EQ(l.quads.size(), 5u);
    EXPECT_TRUE(l.quads[0].shadow);
    // The shadow lies one pixel to the right of the letter at (5, 7) and one pixel up, as y grows
    // upwards.
    EXPECT_FLOAT_EQ(l.quads[0].x, 6.0f);
    EXPECT_FLOAT_EQ(l.quads[0].y, 8.0f);
    // Both edges have the shadow colour: the gradient does not apply to shadows.
    expectColour(l.quads[0].lower, 0.2f, 0.3f, 0.4f, 1, "shadow");
    expectColour(l.quads[0].upper, 0.2f, 0.3f, 0.4f, 1, "shadow");
    expectColour(l.quads[1].lower, 1, 0, 0, 1, "gradient below");
    expectColour(l.quads[1].upper, 0, 0, 1, 1, "text colour above");
    EXPECT_TRUE(l.quads[2].shadow);
    EXPECT_FLOAT_EQ(l.quads[2].x, 5.0f + 12 + 2);  // a bold glyph's shadow is two pixels right
    EXPECT_FLOAT_EQ(l.quads[3].x, 17.0f);
    EXPECT_FLOAT_EQ(l.quads[4].x, 18.0f);
}

TEST_F(GlyphLayoutTest, BackslashesThatStartNoEscapeAreDrawn)
{
    struct Case {
        const char* text;
        const char* drawn;
    };
    // The colour form needs three numbers and a closing parenthesis, the alpha form four numbers,
    // and bold and italic a sign. Where one of these is absent, the text is kept whole, backslash
    // included.
    const Case cases[] = {
        {"\\x", "\\x"},
        {"a\\", "a\\"},
        {"\\c(1 2)z", "\\c(1 2)z"},
        {"\\c(1 2 3", "\\c(1 2 3"},
        {"\\a(1 2 3)", "\\a(1 2 3)"},
        {"\\bq", "\\bq"},
        {"\\i", "\\i"},
    };
    for (const Case& c : cases) {
        const GlyphLayout l = glyphFontLayout(0, 0, c.text, kViewport);
        EXPECT_EQ(codes(l), c.drawn) << c.text;
        // Every character of a rejected escape takes a full cell, so the pens stay 12 apart with
        // no gap.
        for (size_t i = 0; i < l.quads.size(); ++i)
            EXPECT_FLOAT_EQ(l.quads[i].x, 12.0f * i) << c.text;
    }
}

}  // namespace
