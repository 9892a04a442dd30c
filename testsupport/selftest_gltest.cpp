#include "testsupport/gltest.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

namespace {

// The read-back the drawing tests rely on: a colour cleared and scissor-filled in the back
// buffer comes back at the right place, top row first.
TEST(GlTestWindow, BackBufferReadBack)
{
    openTestWindow(64, 48);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 40, 64, 8);  // the top 8 rows
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    EXPECT_TRUE(nearColour(backPixel(10, 45), {255, 0, 0}));
    EXPECT_TRUE(nearColour(backPixel(10, 5), {0, 0, 255}));
    std::vector<std::uint8_t> img = readBackRGB(0, 0, 64, 48);
    EXPECT_EQ(img[0], 255);         // first row read is the top
    EXPECT_EQ(img[2], 0);
    EXPECT_EQ(img[(47 * 64) * 3 + 2], 255);  // last row is the bottom
}

}  // namespace
