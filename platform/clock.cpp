/*
 * Reads the monotonic clock in nanoseconds and the calendar clock in milliseconds, unless a
 * replacement function has been set for either.
 */
#include "platform/clock.h"

#include <ctime>

namespace {
PlatformTickSource g_counter = nullptr;
PlatformTickSource g_wall = nullptr;
}  // namespace

std::int64_t platformCounter()
{
    if (g_counter)
        return g_counter();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Offset by one tick so that the counter is never 0, even at boot.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec + 1;
}

// Stays the same with a replacement counter, so such a source has to count in nanoseconds too.
std::int64_t platformCounterFrequency() { return 1000000000LL; }

std::int64_t platformWallMillis()
{
    if (g_wall)
        return g_wall();
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000LL + ts.tv_nsec / 1000000;
}

void setPlatformCounterSource(PlatformTickSource counter) { g_counter = counter; }
void setPlatformWallSource(PlatformTickSource wallMillis) { g_wall = wallMillis; }
