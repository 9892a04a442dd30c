// Settings that talk to GL: the line-width range of the context, and the star texture that a
// new texture setting releases.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "starlist/starlist.h"
#include "testsupport/gltest.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The accepted interval is whatever the context reports, so the test reads it from GL and builds
// both the arguments and the expected message from it.
TEST(SettingsGL, LineWidthsWithinTheContextsRange)
{
    openTestWindow(64, 64);
    GLfloat range[2] = {0, 0};
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    ASSERT_LT(range[0], range[1]);

    StarList list;
    EXPECT_EQ(list.setConstellationLineWidth(range[0], range[1]), 1);
    EXPECT_EQ(list.params.constellation_width.bound, range[1]);
    const float above = range[1] * 1.001f;
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "Err (setConstellationLineWidth): inBoundWidth out of range [%f,%f]\n", range[0], range[1]);
    CaptureStderr();
    // The line width passed here is valid and differs from the stored range[0], so a setter that
    // wrote it before checking the boundary width would fail the last check.
    EXPECT_EQ(list.setConstellationLineWidth(range[1], above), -1);
    EXPECT_EQ(GetCapturedStderr(), expected);
    EXPECT_EQ(list.params.constellation_width.line, range[0]);
}

TEST(SettingsGL, TextureSettersReleaseTheStarTexture)
{
    openTestWindow(64, 64);
    StarList list;
    auto newTexture = [&list] {
        GLuint t = 0;
        glGenTextures(1, &t);
        // Binding turns the generated name into a texture object. Without it glIsTexture would
        // report false even before a setter had run.
        glBindTexture(GL_TEXTURE_2D, t);
        const unsigned char px[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glBindTexture(GL_TEXTURE_2D, 0);
        list.starTexture = t;
        return t;
    };

    // The filters take effect with the next texture: this one stays.
    GLuint t = newTexture();
    ASSERT_EQ(list.setStarTextureParaFilter(GL_NEAREST, GL_NEAREST), 1);
    EXPECT_EQ(list.starTexture, t);
    // A refused texture setting keeps the texture too.
    CaptureStderr();
    EXPECT_EQ(list.setStarTextureGauss(2, 0), -1);
    GetCapturedStderr();
    EXPECT_EQ(list.starTexture, t);

    const float rgb[3] = {1, 1, 1};
    const std::function<int()> setters[] = {
        [&] { return list.setStarTextureGauss(0.5f, 1); },
        [&] { return list.setStarTextureAiry(0.5f, 1, 0.2f); },
        [&] { return list.setStarTextureFFT(0.5f, 1, 1, 1, rgb, _STAR_FILTER_SQUARE); },
        [&] { return list.setStarTextureFile("star.sgi", 1.5); },
    };
    for (const auto& set : setters) {
        // Each setter gets a texture of its own, since the setter before it has deleted the last
        // one.
        t = newTexture();
        ASSERT_EQ(glIsTexture(t), GL_TRUE);
        EXPECT_EQ(set(), 1);
        // Both checks count: a cleared field alone could hide a texture that was never deleted,
        // and a deletion alone would leave a stale name that GL may hand out again.
        EXPECT_EQ(list.starTexture, 0u);
        EXPECT_EQ(glIsTexture(t), GL_FALSE);
    }
}
