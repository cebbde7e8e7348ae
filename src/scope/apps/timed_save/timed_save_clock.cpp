/*
 * Converts a time between float seconds and clock fields and forces an interval and a duration
 * into their ranges; no state is kept, and the split needs clamped seconds so that the hours fit
 * their 16 bits.
 */
#include "scope/apps/timed_save/timed_save_clock.h"

#include <cstdint>

namespace {

constexpr int SecondsPerHour = 3600;
constexpr int SecondsPerMinute = 60;
constexpr float MillisPerSecond = 1000;
constexpr int TenthsPerHour = 36000;
constexpr int TenthsPerMinute = 600;
constexpr int TenthsPerSecond = 10;
constexpr double RoundingTenth = 0.05;
constexpr int HalfSecondTenths = 5;
constexpr std::int16_t HalfSecondMillis = 500;

}  // namespace

float TimedSave_ClockSeconds(const ClockTime& time) {
    return static_cast<float>(time.hours * SecondsPerHour + time.minutes * SecondsPerMinute + time.seconds) +
           static_cast<float>(time.millis) / MillisPerSecond;
}

ClockTime TimedSave_SplitSeconds(float seconds) {
    // In double precision: 7.45 s, held as 7.4499998, stays below 75 tenths.
    auto tenths = static_cast<std::int64_t>((seconds + RoundingTenth) * TenthsPerSecond);
    ClockTime time;
    // Each unit takes its whole part and leaves the remainder to the next: 3661.5 s is 36615
    // tenths, giving 1 h, 1 min, 1 s and 5 tenths, kept as 500 ms.
    if (tenths >= TenthsPerHour)
        time.hours = static_cast<std::int16_t>(tenths / TenthsPerHour), tenths %= TenthsPerHour;
    if (tenths >= TenthsPerMinute)
        time.minutes = static_cast<std::uint8_t>(tenths / TenthsPerMinute), tenths %= TenthsPerMinute;
    if (tenths >= TenthsPerSecond)
        time.seconds = static_cast<std::uint8_t>(tenths / TenthsPerSecond), tenths %= TenthsPerSecond;
    time.millis = tenths >= HalfSecondTenths ? HalfSecondMillis : 0;
    return time;
}

IntervalAndDuration TimedSave_ClampTimes(IntervalAndDuration times, bool allWaveforms) {
    const float shortest = allWaveforms ? ShortestAllWaveformsInterval : ShortestInterval;
    // The negated test also holds for NaN, which becomes the shortest interval; a NaN duration
    // becomes the longest in the same way.
    if (!(times.interval >= shortest)) times.interval = shortest;
    if (!(times.duration <= LongestDuration)) times.duration = LongestDuration;
    if (times.interval > LongestInterval) times.interval = LongestInterval;
    if (!(times.duration >= 0)) times.duration = 0;
    return times;
}
