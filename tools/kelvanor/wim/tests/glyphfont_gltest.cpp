/*
 * Draws strings into a real GL window and checks single pixels of the back buffer. Most tests
 * first write a small font whose cells are all solid, so that a glyph becomes a plain block whose
 * edges and colours can be computed by hand. One test uses the bundled font instead, and compares
 * the drawn glyphs with a decoding of the same file by netpbm. The fixture opens and clears the
 * window before a test body runs, because loading and drawing need a current context, and a test
 * loads its font before it draws with it.
 */
#include "tools/kelvanor/wim/glyphfont.h"

#include "platform/process.h"
#include "platform/tests/testhelpers.h"
#include "testsupport/gltest.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 200, kH = 100;
const std::string kBundledFont = std::string(KEL_SOURCE_DIR) + "/data/texturedata/font.tga";

// A font whose every cell is solid: each glyph is a filled square of the text colour.
std::string writeSolidFont()
{
    // The process id keeps test programs that run at the same time from overwriting each other's
    // font.
    const std::string path = "/tmp/kel_solidfont_" + std::to_string(getpid()) + ".tga";
    // Byte 2 is the image type, 3 for uncompressed grey. The bytes left at zero mean no ID field,
    // no colour map and the high bytes of both sizes. At 32 x 32 texels, a 16 x 16 grid gives each
    // character a cell of 2 x 2.
    unsigned char header[18] = {0, 0, 3};
    header[12] = 32;
    header[14] = 32;
    header[16] = 8;
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    std::fwrite(header, 1, sizeof header, fp);
    const std::vector<unsigned char> pixels(32 * 32, 255);
    std::fwrite(pixels.data(), 1, pixels.size(), fp);
    std::fclose(fp);
    return path;
}

// The end-of-string call in SetUp drops settings left over from an earlier test, so each test
// starts with white text of size 12. The window id is kept for the test that switches between two
// windows.
class GlyphFontDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = openTestWindow(kW, kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glyphFontEndString();
    }
    int window = 0;
};

Rgb rgb(int r, int g, int b) { return {r, g, b}; }

TEST_F(GlyphFontDrawing, ColourEscapeThenWhiteAgain)
{
    const std::string font = writeSolidFont();
    ASSERT_EQ(glyphFontLoad(font.c_str()), kTgaOk);
    glyphFontDraw(10, 10, "\\c(60 168 255)Help");
    // This string has no escape of its own, so it shows that the colour set inside the previous
    // string ended with it.
    glyphFontDraw(10, 40, "%s", "A");
    // Four solid cells of 12 pixels from x = 10.
    for (int x : {10, 30, 57})
        EXPECT_TRUE(nearColour(backPixel(x, 15), rgb(60, 168, 255))) << x;
    // The four cells cover columns 10 to 10 + 4 * 12 - 1 = 57 and start at row 10, so column 58
    // and row 9 are the first pixels outside them.
    EXPECT_TRUE(nearColour(backPixel(58, 15), rgb(0, 0, 0)));
    EXPECT_TRUE(nearColour(backPixel(10, 9), rgb(0, 0, 0)));
    EXPECT_TRUE(nearColour(backPixel(15, 45), rgb(255, 255, 255)));
    std::remove(font.c_str());
}

TEST_F(GlyphFontDrawing, AlphaBoldItalicAndGradientReadBack)
{
    const std::string font = writeSolidFont();
    ASSERT_EQ(glyphFontLoad(font.c_str()), kTgaOk);

    glyphFontDraw(10, 10, "\\a(255 0 0 128)X");
    // Red of 255 at alpha 128 blended over black gives 255 * 128 / 255 = 128.
    EXPECT_TRUE(nearColour(backPixel(15, 15), rgb(128, 0, 0)));

    // Bold: one more column on the right.
    glyphFontDraw(10, 30, "\\b+A");
    EXPECT_TRUE(nearColour(backPixel(22, 35), rgb(255, 255, 255)));
    EXPECT_TRUE(nearColour(backPixel(23, 35), rgb(0, 0, 0)));
    // A plain letter after the bold one ends at column 40 + 12 - 1 = 51 again, so bold has not
    // leaked into the next string.
    glyphFontDraw(40, 30, "A");
    EXPECT_TRUE(nearColour(backPixel(51, 35), rgb(255, 255, 255)));
    EXPECT_TRUE(nearColour(backPixel(52, 35), rgb(0, 0, 0)));

    // Italic: the top edge runs 8 pixels to the right of the bottom edge.
    glyphFontDraw(70, 30, "\\i+A");
    // Rows 30 and 41 are the bottom and top rows of the cell. The slanted cell spans about x = 70
    // to 82 at the bottom and 78 to 90 at the top, so column 71 is inside only at the bottom and
    // column 87 only at the top.
    EXPECT_TRUE(nearColour(backPixel(71, 30), rgb(255, 255, 255)));
    EXPECT_TRUE(nearColour(backPixel(71, 41), rgb(0, 0, 0)));
    EXPECT_TRUE(nearColour(backPixel(87, 41), rgb(255, 255, 255)));
    EXPECT_TRUE(nearColour(backPixel(87, 30), rgb(0, 0, 0)));

    // Gradient: the gradient colour at the bottom, the text colour at the top.
    glyphFontGradient();
    glyphFontGradientColor(1, 0, 0);
    glyphFontColor(0, 0, 1);
    glyphFontSize(20);
    glyphFontDraw(120, 10, "G");
    // Size 20 fills rows 10 to 29. A pixel centre lies half a pixel inside the edge, so 1/40 of
    // the other colour is mixed in, about 249 against 6; hence limits instead of exact values.
    const Rgb bottom = backPixel(130, 10), top = backPixel(130, 29);
    EXPECT_GT(bottom.r, 230);
    EXPECT_LT(bottom.b, 25);
    EXPECT_GT(top.b, 230);
    EXPECT_LT(top.r, 25);
    std::remove(font.c_str());
}

TEST_F(GlyphFontDrawing, RestoresTheStateItChanges)
{
    const std::string font = writeSolidFont();
    ASSERT_EQ(glyphFontLoad(font.c_str()), kTgaOk);
    // Front and back get different modes, so that restoring one mode for both faces would be
    // noticed.
    glPolygonMode(GL_FRONT, GL_LINE);
    glPolygonMode(GL_BACK, GL_POINT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_TEXTURE);
    glyphFontDraw(10, 10, "Solid");
    EXPECT_TRUE(nearColour(backPixel(15, 15), rgb(255, 255, 255))) << "filled despite GL_LINE";

    GLint mode[2], src, dst, matrixMode;
    // GL returns two values for this query, the front mode and then the back mode.
    glGetIntegerv(GL_POLYGON_MODE, mode);
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(mode[0], GL_LINE);
    EXPECT_EQ(mode[1], GL_POINT);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ZERO);
    EXPECT_EQ(matrixMode, GL_TEXTURE);
    glMatrixMode(GL_MODELVIEW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    std::remove(font.c_str());
}

// The bundled font as netpbm decodes it: grey levels, top row first.
std::vector<unsigned char> bundledFontByNetpbm()
{
    // The capture of standard output has to exist before the program runs. A failed run or an
    // unexpected header gives an empty vector, which the caller's size check turns into a test
    // failure.
    FdCapture out(1);
    const ProgramStatus st = platformRunProgram({"tgatoppm", kBundledFont});
    const std::string ppm = out.text();
    if (!st.succeeded())
        return {};
    int w = 0, h = 0, maxval = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3 || w != 256 ||
        h != 256 || maxval != 255)
        return {};
    std::vector<unsigned char> grey(256 * 256);
    // The %n count ends just after the maximum value; one more byte skips the single whitespace
    // before the binary pixels.
    const char* p = ppm.c_str() + used + 1;
    // The picture is grey, so the red byte of each RGB triple is enough.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<unsigned char>(p[3 * i]);
    return grey;
}

TEST_F(GlyphFontDrawing, BundledFontDrawsEachGlyphFromItsCell)
{
    TgaImage img;
    ASSERT_EQ(readTgaImage(kBundledFont.c_str(), &img), kTgaOk);
    ASSERT_EQ(img.width, 256);
    ASSERT_EQ(img.height, 256);
    ASSERT_EQ(img.format, static_cast<GLenum>(GL_ALPHA));
    const std::vector<unsigned char> netpbm = bundledFontByNetpbm();
    ASSERT_EQ(netpbm.size(), img.pixels.size()) << "tgatoppm could not decode the font";
    // The reader returns the bottom row first and netpbm the top row first, so row 0 of one is
    // compared with row 255 of the other.
    for (int row = 0; row < 256; ++row)
        for (int col = 0; col < 256; ++col)
            ASSERT_EQ(img.pixels[(255 - row) * 256 + col], netpbm[row * 256 + col]) << row << "," << col;

    // In a context whose texture ids are taken up to a point, the font gets another id than in
    // the first window: each window draws with its own.
    const int second = openTestWindow(kW, kH);
    GLuint spare[3];
    glGenTextures(3, spare);
    ASSERT_EQ(glyphFontLoad(kBundledFont.c_str()), kTgaOk);
    glutSetWindow(window);
    ASSERT_EQ(glyphFontLoad(kBundledFont.c_str()), kTgaOk);
    glutSetWindow(second);
    glutSetWindow(window);

    // At size 16 every pixel centre samples one texel centre: the drawn alpha is the cell's.
    glClear(GL_COLOR_BUFFER_BIT);
    const char* text = "Hg}";
    glyphFontSize(16);
    glyphFontDraw(20, 30, "%s", text);
    glutSetWindow(second);
    glyphFontSize(16);
    glClear(GL_COLOR_BUFFER_BIT);
    glyphFontDraw(20, 30, "%s", text);
    for (int w : {window, second}) {
        glutSetWindow(w);
        // The count of dark texels guards against a trivial pass: blank cells would match a blank
        // window.
        int worst = 0, ink = 0;
        for (int i = 0; text[i]; ++i) {
            const int code = static_cast<unsigned char>(text[i]);
            // For example 'H' is code 72, column 8 of row 4, so its cell starts at x = 128 and 64
            // rows below the top.
            const int cellX = (code % 16) * 16, cellTop = (code / 16) * 16;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    // Window rows count upwards and netpbm rows downwards, hence 15 - y. White
                    // text over black makes the green value equal to the alpha.
                    const int texel = netpbm[(cellTop + 15 - y) * 256 + cellX + x];
                    const int drawn = backPixel(20 + 16 * i + x, 30 + y).g;
                    worst = std::max(worst, std::abs(drawn - texel));
                    ink += texel > 128;
                }
            }
        }
        EXPECT_LE(worst, 2) << "window " << w;
        EXPECT_GT(ink, 30);
    }
}

TEST_F(GlyphFontDrawing, FailedLoadDrawsUntexturedQuads)
{
    EXPECT_EQ(glyphFontLoad("/nonexistent/font.tga"), kTgaCannotOpen);
    EXPECT_EQ(glyphFontLoadGrid(kBundledFont.c_str(), 16, 15), 0);
    // With no font loaded the letter still appears, as a filled white cell.
    glyphFontDraw(10, 10, "A");
    EXPECT_TRUE(nearColour(backPixel(15, 15), rgb(255, 255, 255)));
}

}  // namespace
