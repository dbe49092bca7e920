#pragma once

#include <QtGlobal>

#include <ctime>

namespace bw {

// Milliseconds on the coarse monotonic clock: a few milliseconds' resolution for a few
// nanoseconds a reading, so code can ask for the time as often as every script statement.
inline qint64 coarseClockMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace bw
