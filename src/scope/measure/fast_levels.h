// What the fast level check of the measurement thread publishes for autoset and autoranging: the extremes of each
// channel's newest acquisition, and how many checks finished since a reader last looked.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "scope/acq/source.h"

// Codes from mid-scale beyond which a side counts as clipped, and the marks that it then gets.
inline constexpr int FastLevelRange = 120;
inline constexpr int OverRangeMark = 30000;
inline constexpr int UnderRangeMark = -30000;

// The largest and smallest code of the record less 100 samples at each end, from mid-scale 128, and the number of the
// acquisition that they come from (see AcqTakenRecords), which is written last.
struct FastLevelPair {
    std::atomic<int> top{OverRangeMark};
    std::atomic<int> bottom{OverRangeMark};
    std::atomic<std::uint32_t> acquisition{0};
};
inline std::array<FastLevelPair, MaxChannels> MeasFastLevels;

// The checks of each channel that finished since its reader cleared the count, up to MeasFastFreshLimit: autoranging
// steps a channel once two have come, and the temperature calibration reads its levels likewise. Not counted while a
// calibration runs.
inline constexpr int MeasFastFreshLimit = 2;
inline std::array<std::atomic<int>, MaxChannels> AutorangeFresh{};

// Bit n is clear while the check of channel n runs and set once it has finished; the measurement thread clears the
// whole mask when it starts.
inline std::atomic<std::uint32_t> MeasFastBusyMask{0};

// While a temperature calibration runs: the mean code of each channel's checked samples, from its 0 V code. A record
// too short for the margins leaves the previous mean.
inline std::array<std::atomic<float>, MaxChannels> MeasFastMean{};

// Whether acquisition number `a` was taken after number `b`.
constexpr bool IsLaterAcquisition(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; }

// Fills the channel's MeasFastLevels from its snapshot record, over the record less FastLevelMargin samples at each
// end, and counts the check; during a temperature calibration it takes the mean of the same samples too. A hidden
// channel, or a record too short for the margins, gets OverRangeMark on both sides. False, and nothing changes, when
// the record holds no acquisition after the one whose levels are there.
bool Meas_FastLevelCheck(int channel);
