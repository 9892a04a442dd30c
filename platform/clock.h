#pragma once

#include <cstdint>

// A monotonic high-resolution counter and its frequency (ticks per second).
// Neither ever returns 0. Tests may replace the counter.
std::int64_t platformCounter();
std::int64_t platformCounterFrequency();

// Milliseconds since the epoch of the calendar clock.
std::int64_t platformWallMillis();

// Test hooks: a replacement source (nullptr restores the real clock).
using PlatformTickSource = std::int64_t (*)();
void setPlatformCounterSource(PlatformTickSource counter);
void setPlatformWallSource(PlatformTickSource wallMillis);
