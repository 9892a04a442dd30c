/*
 * Compares the display lists made by platformBitmapFontLists with what X itself says and draws for
 * the same font. The fixture opens a window with one unit per pixel, and drawText draws strings
 * through the lists. The expected values come from loading the font again under the returned
 * fontName, over the X connection of the current GL context. That context therefore has to stay
 * current until a test is done with X.
 */
#include "platform/bitmapfont.h"
#include "testsupport/gltest.h"

// Before Xlib, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>

namespace {

constexpr int kW = 320, kH = 64;

class BitmapFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestWindow(kW, kH);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With this projection the integer raster positions used below are window pixels, counted
        // from the bottom left corner.
        glOrtho(0, kW, 0, kH, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        // Clears errors left by the setup, so that a later glGetError reports only what the test
        // caused.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

// The width X gives a character of the named font.
int xAdvance(const char* fontName, unsigned char c)
{
    // Gives -1 when the font cannot be loaded.
    XFontStruct* f = XLoadQueryFont(glXGetCurrentDisplay(), fontName);
    if (!f)
        return -1;
    char s[2] = {static_cast<char>(c), 0};
    const int w = XTextWidth(f, s, 1);
    XFreeFont(glXGetCurrentDisplay(), f);
    return w;
}

void drawText(const BitmapFontLists& lists, int first, const char* text, int x, int y)
{
    glRasterPos2i(x, y);
    // glCallLists adds each byte to the list base. With first 32, 'A' (65) calls list lists.base +
    // 33.
    glListBase(lists.base - first);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
}

TEST_F(BitmapFont, EveryGlyphAdvancesByItsXWidthBlankOnesIncluded)
{
    for (int weight : {500, 600}) {
        const BitmapFontLists lists = platformBitmapFontLists("Helvetica", 14, weight, 32, 96);
        ASSERT_NE(lists.base, 0u);
        ASSERT_STRNE(lists.fontName, "");
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << lists.fontName;
        for (int c = 32; c < 127; ++c) {  // 127 is no glyph of the font
            const char text[2] = {static_cast<char>(c), 0};
            drawText(lists, 32, text, 10, 10);
            // Calling a glyph's list moves the raster position by its advance, so a space has to
            // move it too although it draws nothing.
            float pos[4];
            glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
            EXPECT_FLOAT_EQ(pos[0] - 10.0f, static_cast<float>(xAdvance(lists.fontName, c)))
                << "code " << c << " of " << lists.fontName;
        }
        glDeleteLists(lists.base, 96);
    }
}

TEST_F(BitmapFont, WeightsAboveMediumTakeTheBoldFace)
{
    // Weight 600 has to give a bold face and 500 a medium one, which puts the change above 500 and
    // no higher than 600.
    const BitmapFontLists bold = platformBitmapFontLists("Arial", 14, 600, 32, 96);
    const BitmapFontLists regular = platformBitmapFontLists("Helvetica", 14, 500, 32, 96);
    EXPECT_NE(std::string(bold.fontName).find("-bold-"), std::string::npos) << bold.fontName;
    EXPECT_NE(std::string(regular.fontName).find("-medium-"), std::string::npos)
        << regular.fontName;
    // A face the display lacks still gives a font.
    const BitmapFontLists unknown = platformBitmapFontLists("NoSuchFace", 14, 400, 32, 96);
    EXPECT_NE(unknown.base, 0u);
}

TEST_F(BitmapFont, InkMatchesTheSameTextDrawnByX)
{
    const BitmapFontLists lists = platformBitmapFontLists("Helvetica", 14, 500, 32, 96);
    ASSERT_NE(lists.base, 0u);
    const char* text = "Kelvanor g42 {|}";
    const int x0 = 7, y0 = 20;

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    drawText(lists, 32, text, x0, y0);
    const std::vector<std::uint8_t> gl = readBackRGB(0, 0, kW, kH);

    // The raster row y0 is the baseline row, which X counts from the top: kH - 1 - y0.
    Display* d = glXGetCurrentDisplay();
    const Drawable win = glXGetCurrentDrawable();
    XWindowAttributes attrs;
    XGetWindowAttributes(d, win, &attrs);
    // Drawing into a pixmap keeps the X copy independent of what is visible on the screen.
    const Pixmap pm = XCreatePixmap(d, win, kW, kH, attrs.depth);
    XFontStruct* font = XLoadQueryFont(d, lists.fontName);
    ASSERT_NE(font, nullptr);
    XGCValues v;
    v.foreground = 0;
    v.font = font->fid;
    const GC gc = XCreateGC(d, pm, GCForeground | GCFont, &v);
    XFillRectangle(d, pm, gc, 0, 0, kW, kH);
    XSetForeground(d, gc, 0xFFFFFF);
    // With kH 64 and y0 20 the baseline is at 43 from the top.
    XDrawString(d, pm, gc, x0, kH - y0 - 1, text, static_cast<int>(std::strlen(text)));
    XImage* img = XGetImage(d, pm, 0, 0, kW, kH, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);

    int ink = 0, differing = 0;
    for (int row = 0; row < kH; ++row) {
        for (int col = 0; col < kW; ++col) {
            const bool xInk = (XGetPixel(img, col, row) & 0xFFFFFF) != 0;
            // White text on black makes one colour channel enough. Both images are indexed with
            // the same row, so row 0 has to be the top one in each.
            const bool glInk = gl[(static_cast<size_t>(row) * kW + col) * 3] > 127;
            ink += xInk;
            differing += xInk != glInk;
        }
    }
    XDestroyImage(img);
    XFreeGC(d, gc);
    XFreeFont(d, font);
    XFreePixmap(d, pm);
    // Without a minimum of ink, two blank images would count as a match.
    EXPECT_GT(ink, 100);
    EXPECT_EQ(differing, 0);
}

TEST_F(BitmapFont, NothingWithoutACurrentContextOrForBadRanges)
{
    // Ten codes from 250 would run to 259, past the last byte value 255; the next call asks for no
    // codes at all.
    EXPECT_EQ(platformBitmapFontLists("Helvetica", 14, 500, 250, 10).base, 0u);
    EXPECT_EQ(platformBitmapFontLists("Helvetica", 14, 500, 32, 0).base, 0u);
    // The context is released last, so that the two calls above are refused for their ranges and
    // not for a missing context.
    glXMakeCurrent(glXGetCurrentDisplay(), None, nullptr);
    EXPECT_EQ(platformBitmapFontLists("Helvetica", 14, 500, 32, 96).base, 0u);
}

}  // namespace
