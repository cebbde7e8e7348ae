// What the measurement thread tells autoset and autoranging about each channel's newest acquisition.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "scope/acq/source.h"

// Codes from mid-scale beyond which a side counts as clipped, and the marks that it then gets.
inline constexpr int FeedRange = 120;
inline constexpr int OverRangeMark = 30000;
inline constexpr int UnderRangeMark = -30000;

// The largest and smallest code of the record less 100 samples at each end, from mid-scale 128.
struct AutosetLevelPair {
    std::atomic<int> max{OverRangeMark};
    std::atomic<int> min{OverRangeMark};
};
inline std::array<AutosetLevelPair, MaxChannels> AutosetMinMax;

// Set for a run of autoset. Meanwhile the measurement thread fills AutosetMinMax for every new acquisition of a shown
// channel instead of measuring it, and raises the channel's bit in AutosetFreshWord.
inline std::atomic<bool> AutosetRunning{false};
inline std::atomic<unsigned> AutosetFreshWord{0};

// While autoranging is on, the measurement thread measures as usual, fills AutosetMinMax too, and counts the
// acquisitions since the last vertical step, up to 2.
inline std::atomic<bool> AutorangeOn{false};
inline std::array<std::atomic<int>, MaxChannels> AutorangeFresh{};
inline constexpr int AutorangeFreshNeeded = 2;
