// The pixel arithmetic of star measurement on synthetic star images whose half-maximum
// widths are known in closed form.

#include "tools/kelvanor/core/measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using Image = std::vector<unsigned char>;

// A grey RGB image of background level bg with a pyramid star at (cx, cy): the level falls
// linearly from bg + peak to bg over rx pixels along the row and ry along the column (the
// larger of the two fractions), so its half-maximum widths are exactly rx and ry.
Image pyramid(int w, int h, int cx, int cy, int peak, int rx, int ry, int bg = 0)
{
    Image img(static_cast<size_t>(w) * h * 3, static_cast<unsigned char>(bg));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double f = std::fmax(std::abs(x - cx) / double(rx), std::abs(y - cy) / double(ry));
            if (f < 1.0)
                for (int c = 0; c < 3; ++c)
                    img[(static_cast<size_t>(y) * w + x) * 3 + c] =
                        static_cast<unsigned char>(bg + std::lround(peak * (1.0 - f)));
        }
    return img;
}

const double kNoBackground[3] = {0.0, 0.0, 0.0};

TEST(PixelAboveBackground, TruncatesEachChannelAndDividesTheSumByThree)
{
    const struct {
        unsigned char pixel[3];
        int n;
        double bg[3];
        int expected;
    } cases[] = {
        {{10, 20, 30}, 3, {5.5, 25.0, 0.0}, (4 + 0 + 30) / 3},
        {{255, 255, 255}, 3, {0, 0, 0}, 255},
        {{1, 1, 1}, 3, {0, 0, 0}, 1},
        {{1, 1, 0}, 3, {0, 0, 0}, 0},
        {{9, 9, 9}, 1, {0, 0, 0}, 3},  // only the first channel
        {{0, 0, 0}, 3, {-2.5, -2.5, -2.5}, 2},
        {{100, 100, 100}, 3, {100.9, 99.1, 99.9}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixelAboveBackground(c.pixel, c.n, c.bg), c.expected);
}

TEST(WindowBrightness, SumsTheSquareClippedToTheImage)
{
    const Image flat(10 * 8 * 3, 30);
    const struct {
        int cx, cy, r, expected;
    } cases[] = {
        {5, 4, 2, 25 * 30}, {0, 0, 2, 9 * 30}, {9, 7, 1, 4 * 30}, {5, 0, 0, 30}, {-5, 4, 2, 0}, {4, 4, 20, 80 * 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowBrightness(flat.data(), 10, 8, 3, c.cx, c.cy, c.r, kNoBackground), c.expected)
            << c.cx << "," << c.cy << " r " << c.r;
}

TEST(LocalMeanColor, AveragesEachChannelOverTheClippedSquare)
{
    // 300 x 300 black with a 10 x 10 block of (201, 0, 90) at columns and rows 145..154.
    Image img(300 * 300 * 3, 0);
    for (int y = 145; y < 155; ++y)
        for (int x = 145; x < 155; ++x) {
            img[(y * 300 + x) * 3 + 0] = 201;
            img[(y * 300 + x) * 3 + 2] = 90;
        }
    double m[3];
    localMeanColor(img.data(), 300, 300, 3, 150, 150, 100, m);
    EXPECT_DOUBLE_EQ(m[0], 201.0 * 100 / (201.0 * 201));
    EXPECT_DOUBLE_EQ(m[1], 0.0);
    EXPECT_DOUBLE_EQ(m[2], 90.0 * 100 / (201.0 * 201));
    // Clipped at the corner: columns 0..100, rows 0..100 miss the block; 0..145 holds one
    // column of it.
    localMeanColor(img.data(), 300, 300, 3, 0, 0, 100, m);
    EXPECT_DOUBLE_EQ(m[0], 0.0);
    localMeanColor(img.data(), 300, 300, 3, 45, 150, 100, m);
    EXPECT_DOUBLE_EQ(m[0], 201.0 * 10 / (146.0 * 201));
}

TEST(MeasureStarSize, IsTheHalfMaximumWidthOfRowAndColumn)
{
    const struct {
        int rx, ry, bg;
        double expected;
    } cases[] = {
        {8, 8, 0, 8.0},
        {6, 6, 40, 6.0},
        {8, 10, 0, 9.0},   // widths within 2 of each other: their mean
        {8, 11, 0, 8.0},   // further apart: the smaller
        {12, 7, 10, 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx << " x " << c.ry << " on " << c.bg);
        const Image img = pyramid(64, 48, 30, 20, 240, c.rx, c.ry, c.bg);
        const double bg[3] = {double(c.bg), double(c.bg), double(c.bg)};
        EXPECT_NEAR(measureStarSize(img.data(), 64, 48, 3, 30, 20, 240, bg), c.expected, 0.02);
    }
}

TEST(MeasureStarSize, EdgesOfTheImageAndMissingPeaks)
{
    // The star at column 1: the left walk ends at column 0, one pixel out.
    const Image edge = pyramid(64, 48, 1, 20, 240, 8, 8);
    EXPECT_NEAR(measureStarSize(edge.data(), 64, 48, 3, 1, 20, 240, kNoBackground), 1.0 + 4.0, 0.02);
    // Everything at or above half: the walks stop at the border.
    const Image flat(20 * 10 * 3, 200);
    EXPECT_DOUBLE_EQ(measureStarSize(flat.data(), 20, 10, 3, 5, 5, 200, kNoBackground), 9.0);
    // A centre below half of the given peak has no width.
    const Image star = pyramid(64, 48, 30, 20, 240, 8, 8);
    EXPECT_DOUBLE_EQ(measureStarSize(star.data(), 64, 48, 3, 36, 20, 240, kNoBackground), 0.0);
    // No peak, or a centre outside the image.
    EXPECT_DOUBLE_EQ(measureStarSize(star.data(), 64, 48, 3, 30, 20, 0, kNoBackground), 0.0);
    EXPECT_DOUBLE_EQ(measureStarSize(star.data(), 64, 48, 3, 64, 20, 240, kNoBackground), 0.0);
}

TEST(FindStarCenter, ClimbsToThePeakFromAnywhereOnTheStar)
{
    const Image img = pyramid(64, 48, 30, 20, 240, 8, 8, 20);
    const double bg[3] = {20.0, 20.0, 20.0};
    const double starts[][2] = {{30, 20}, {27.4, 22.6}, {35.2, 15.0}, {24.0, 25.0}, {30.4, 19.6}};
    for (const auto& s : starts) {
        int cx = -1, cy = -1;
        findStarCenter(img.data(), 64, 48, 3, s[0], s[1], bg, &cx, &cy);
        EXPECT_EQ(cx, 30) << s[0] << "," << s[1];
        EXPECT_EQ(cy, 20) << s[0] << "," << s[1];
    }
    // On flat sky far from the star nothing is brighter: the start stays.
    int cx = -1, cy = -1;
    findStarCenter(img.data(), 64, 48, 3, 55.2, 40.7, bg, &cx, &cy);
    EXPECT_EQ(cx, 55);
    EXPECT_EQ(cy, 41);
}

}  // namespace
