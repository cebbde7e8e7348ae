// The interval and duration of timed saving as the menus edit them (hours, minutes, seconds, half seconds) and as
// stored (float seconds). Values in, values out.
#pragma once

#include <cstdint>

struct ClockTime {
    std::int16_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::int16_t millis = 0;  // 0 or 500
};

inline constexpr float ShortestInterval = 2;              // s, images and single waveforms
inline constexpr float ShortestAllWaveformsInterval = 5;  // s, all waveforms
inline constexpr float LongestInterval = 86399.5f;        // 23:59:59.500
inline constexpr float LongestDuration = 3599999.5f;      // 999:59:59.500
inline constexpr ClockTime DefaultInterval{0, 0, 2, 0};
inline constexpr ClockTime DefaultDuration{0, 5, 0, 0};

float TimedSave_ClockSeconds(const ClockTime& time);

// To whole half seconds: tenths are rounded at .05 and 5 tenths or more keep a half second.
ClockTime TimedSave_SplitSeconds(float seconds);

// The interval at least the shortest allowed and at most a day; the duration at most 999 hours.
struct IntervalAndDuration {
    float interval;
    float duration;
};
IntervalAndDuration TimedSave_ClampTimes(IntervalAndDuration times, bool allWaveforms);
