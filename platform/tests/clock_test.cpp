/*
 * Checks the tick counter and the wall clock, first live against the standard library's clocks and
 * then with replacement functions. The replacements act on the whole process, so the test that
 * installs them also puts the real sources back by passing nullptr.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

// Holds a zero, a repeat and a step back from 7 to 3, so any filtering of the values would show.
std::int64_t g_fakeTicks[] = {0, 7, 7, 3};
int g_fakeIndex = 0;
std::int64_t fakeCounter() { return g_fakeTicks[g_fakeIndex++ % 4]; }
std::int64_t fakeWall() { return 1234567; }

TEST(Clock, RealCounterIsPositiveAndNeverGoesBack)
{
    ASSERT_GT(platformCounterFrequency(), 0);
    std::int64_t last = platformCounter();
    ASSERT_GT(last, 0);
    for (int i = 0; i < 200000; ++i) {
        const std::int64_t now = platformCounter();
        // Equal neighbours are allowed, since two reads may fall within one tick.
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(Clock, CounterAndWallAdvanceWithTheSystemClocks)
{
    const auto steady0 = std::chrono::steady_clock::now();
    const std::int64_t ticks0 = platformCounter();
    const std::int64_t wall0 = platformWallMillis();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::int64_t ticks1 = platformCounter();
    const std::int64_t wall1 = platformWallMillis();
    const auto steady1 = std::chrono::steady_clock::now();

    // Both counter reads lie between the two steady reads, so the counted time cannot exceed the
    // steady time beyond rounding; the sleep sets the lower limit of 0.05 s.
    const double counted = double(ticks1 - ticks0) / double(platformCounterFrequency());
    const double steady = std::chrono::duration<double>(steady1 - steady0).count();
    EXPECT_GE(counted, 0.05);
    EXPECT_LE(counted, steady + 1e-6);
    EXPECT_GE(wall1 - wall0, 40);  // the calendar clock may be slewed a little

    const auto sys = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    EXPECT_NEAR(double(platformWallMillis()), double(sys), 1000.0);
}

TEST(Clock, ReplacementSourcesAreUsedVerbatimAndRestored)
{
    // A replacement may return 0: callers that repeat a zero read are tested through it.
    g_fakeIndex = 0;
    setPlatformCounterSource(fakeCounter);
    setPlatformWallSource(fakeWall);
    EXPECT_EQ(platformCounter(), 0);
    EXPECT_EQ(platformCounter(), 7);
    EXPECT_EQ(platformCounter(), 7);
    EXPECT_EQ(platformCounter(), 3);
    EXPECT_EQ(platformWallMillis(), 1234567);

    setPlatformCounterSource(nullptr);
    setPlatformWallSource(nullptr);
    // The fake values never exceed 7, so a larger one shows the real counter is back.
    EXPECT_GT(platformCounter(), 7);
    EXPECT_GT(platformWallMillis(), 1000000000000LL);  // after 2001
}

}  // namespace
