// The input's arithmetic without a window: scale stops, coasting through the zones of scale,
// flicks, the nearest hit of a selection buffer and the field-of-view steps.

#include "tools/kelvanor/wim/wiminput.h"

#include "tools/kelvanor/wim/scalewim.h"
#include "tools/kelvanor/wim/wimstate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(WimInput, NextStopsAboveAndBelow)
{
    struct Case {
        double v;
        const double* table;
        bool above;
        double want;
    };
    const Case cases[] = {
        {19.0, scaleStopsUp, true, 19.0},   {23.0, scaleStopsUp, true, 999.0},
        {0.0, scaleStopsUp, true, 12.9},    {13.0, scaleStopsUp, true, 19.0},
        {5.0, scaleStopsDown, false, -999}, {9.0, scaleStopsDown, false, 9.0},
        {16.0, scaleStopsDown, false, 9.0}, {27.0, scaleStopsDown, false, 20.6},
        {20.59, scaleStopsDown, false, 16.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.above ? nextStopAbove(c.v, c.table, 3) : nextStopBelow(c.v, c.table, 3), c.want) << c.v;
    // Tables of other lengths halve the same way.
    const double five[] = {1, 2, 3, 4, 5};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(nextStopAbove(i - 0.5, five, 5), i) << i;
        EXPECT_EQ(nextStopBelow(i + 0.5, five, 5), i) << i;
    }
    EXPECT_EQ(nextStopAbove(5.5, five, 5), 999.0);
    EXPECT_EQ(nextStopBelow(0.5, five, 5), -999.0);
    EXPECT_EQ(nextStopAbove(1, five, 0), 999.0);
}

class Coasting : public ::testing::Test {
protected:
    void SetUp() override
    {
        node = new ScaleWIM(nullptr, "Sun", 0);
        node->coastOn = 1;
        node->coastRate = 100.0f;  // 10 per step of 0.1 s: 0.01 decades inside a zone, 0.05 between
        node->coastTime = 0.0;
        coastFast = 1;             // as the flick leaves it
    }
    void TearDown() override { delete node; }
    // Runs steps of 0.1 s until coasting ends; the scale after each step.
    std::vector<double> run(int maxSteps = 100000)
    {
        std::vector<double> scales;
        double now = 0.0;
        for (int i = 0; i < maxSteps && coastStep(node, now += 0.1); ++i)
            scales.push_back(node->logScale);
        return scales;
    }
    ScaleWIM* node = nullptr;
};

TEST_F(Coasting, InwardFromFourteenSnapsToTheZoneAndRunsSlowlyThroughIt)
{
    node->logScale = 14.0;
    node->coastAmount = 1e9f;
    const std::vector<double> s = run();
    ASSERT_FALSE(s.empty());
    double prev = 14.0;
    int snaps = 0;
    for (double v : s) {
        const double step = prev - v;
        if (prev > 12.9 + 1e-9) {
            // Fast toward the zone, then one snap onto its upper end.
            if (v == 12.9) {
                ++snaps;
            } else {
                EXPECT_NEAR(step, 0.05, 1e-6) << prev;
            }
        } else if (prev >= 9.0) {
            EXPECT_NEAR(step, 0.01, 1e-6) << prev;  // inside [9.0, 12.9]
        } else if (v > 0.01) {
            EXPECT_NEAR(step, 0.05, 1e-6) << prev;  // no zone below 9.0
        }
        prev = v;
    }
    EXPECT_EQ(snaps, 1);
    EXPECT_EQ(s.back(), kWimMinLogScale);
    EXPECT_EQ(node->coastAmount, 0.0f);
    // At the limit the window is still redisplayed, without change, until coasting is stopped.
    node->coastAmount = 5.0f;
    EXPECT_TRUE(coastStep(node, 1e6));
    EXPECT_EQ(node->logScale, kWimMinLogScale);
}

TEST_F(Coasting, OutwardThroughEveryZoneToTheTop)
{
    node->logScale = 8.0;
    node->coastAmount = -1e9f;
    const std::vector<double> s = run();
    // Each zone is entered by a snap onto its lower end and crossed at the slow speed.
    for (double stop : {9.0, 16.5, 20.6})
        EXPECT_EQ(std::count(s.begin(), s.end(), stop), 1) << stop;
    double prev = 8.0;
    for (double v : s) {
        const bool inZone = (prev >= 9.0 && prev < 12.9) || (prev >= 16.5 && prev < 19.0) || (prev >= 20.6 && prev < 22.5);
        if (inZone) {
            EXPECT_NEAR(v - prev, 0.01, 1e-6) << prev;
        }
        prev = v;
    }
    EXPECT_EQ(s.back(), kWimMaxLogScale);
    EXPECT_EQ(node->coastAmount, 0.0f);
}

TEST_F(Coasting, TheAmountRunsOutAndAStopOrALimitEndsIt)
{
    // A step that takes more than is left ends coasting there.
    node->logScale = 14.0;
    node->coastAmount = 120.0f;
    const std::vector<double> s = run();
    ASSERT_EQ(s.size(), 3u);  // 50, 50, then 20 left: the third step overshoots and stops
    EXPECT_NEAR(s.back(), 14.0 - 0.15, 1e-6);
    EXPECT_EQ(node->coastAmount, 0.0f);
    EXPECT_FALSE(coastStep(node, 100.0));

    node->coastAmount = 10.0f;
    node->coastOn = 0;
    EXPECT_FALSE(coastStep(node, 101.0));
}

TEST(WimInput, FlicksStartSpinsAndCoastsOnlyWhenQuickEnough)
{
    // 20 pixels to the right in the last 0.05 s: 4 degrees per second about the y axis.
    WimFlick f = spinFlick(120, 100, 100, 100, 1.0f, 0.05);
    EXPECT_TRUE(f.start);
    EXPECT_NEAR(f.rate, 4.0f, 1e-5);
    EXPECT_FLOAT_EQ(f.axis[0], 0.0f);
    EXPECT_FLOAT_EQ(f.axis[1], 1.0f);
    // Upward travel (y from the bottom) turns about minus x.
    f = spinFlick(100, 120, 100, 100, 1.0f, 0.05);
    EXPECT_FLOAT_EQ(f.axis[0], -1.0f);
    EXPECT_FALSE(spinFlick(120, 100, 100, 100, 1.0f, 0.25).start);  // released 0.25 s later
    EXPECT_FALSE(spinFlick(120, 100, -1, 100, 1.0f, 0.05).start);   // no motion since the press
    EXPECT_FALSE(spinFlick(101, 100, 100, 100, 1.0f, 0.05).start);  // 0.2 degrees per second
    EXPECT_NEAR(spinFlick(101, 100, 100, 100, 1.0f, 0.0).rate, 10.0f, 1e-4);  // dt at least 1 ms
    EXPECT_NEAR(spinFlick(110, 100, 100, 100, 2.0f, 0.05).rate, 4.0f, 1e-5);  // gain

    f = coastFlick(110, 100, 1.0f, 0.05);
    EXPECT_TRUE(f.start);
    EXPECT_NEAR(f.rate, 3.0f, 1e-5);
    EXPECT_FLOAT_EQ(f.amount, 15.0f * 15.0f * 15.0f);
    EXPECT_FLOAT_EQ(coastFlick(90, 100, 1.0f, 0.05).amount, -3375.0f);  // downward: scale grows
    EXPECT_FALSE(coastFlick(110, -1, 1.0f, 0.05).start);
    EXPECT_FALSE(coastFlick(110, 100, 1.0f, 0.2).start);
}

TEST(WimInput, NearestHitOfASelectionBuffer)
{
    const GLuint buffer[] = {
        2, 0x80000000u, 0xFFFFFFFFu, 101, 5,      // far
        2, 0x40000000u, 0x50000000u, 102, 3,      // nearest
        3, 0x40000001u, 0x40000002u, 100, 2, 7,   // as near in single precision: the first wins
        1, 0x10000000u, 0x10000000u, 103,         // nearer still, but only partly in the buffer
    };
    WimHit h{};
    ASSERT_TRUE(nearestWimHit(buffer, 3, 16, &h));
    EXPECT_EQ(h.category, 102u);
    EXPECT_EQ(h.id, 3u);
    // A hit whose names run past the buffer is not read.
    ASSERT_TRUE(nearestWimHit(buffer, 4, 19, &h));
    EXPECT_EQ(h.category, 102u);
    ASSERT_TRUE(nearestWimHit(buffer, 4, 20, &h));
    EXPECT_EQ(h.category, 103u);
    EXPECT_EQ(h.id, 0u);  // a name it lacks
    EXPECT_FALSE(nearestWimHit(buffer, 0, 20, &h));
    EXPECT_FALSE(nearestWimHit(buffer, 2, 2, &h));
}

TEST(WimInput, FieldOfViewStepsStayPositive)
{
    struct Case {
        double fovy, delta, want;
    };
    const Case cases[] = {{45, 10, 55}, {45, -44, 1}, {179, 5, 179.9}, {1, -0.5, 0.5}, {0.01, -0.004, 0.006}};
    for (const Case& c : cases) {
        double f = c.fovy;
        changeWIMFovy(&f, c.delta);
        EXPECT_NEAR(f, c.want, 1e-12) << c.fovy << " " << c.delta;
    }
    // Repeated negative steps shrink it smoothly down to the floor, and it comes back.
    double f = 1.0, prev = f;
    for (int i = 0; i < 60; ++i) {
        changeWIMFovy(&f, -0.5);
        EXPECT_GT(f, 0.0);
        EXPECT_LE(f, prev);
        EXPECT_TRUE(f < prev || f == 1e-7) << i;
        EXPECT_GE(f, 1e-7);
        prev = f;
    }
    EXPECT_EQ(f, 1e-7);
    for (int i = 0; i < 60; ++i)
        changeWIMFovy(&f, 0.5);
    EXPECT_GT(f, 1.0);
}

}  // namespace
