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

// The largest and smallest code of the record less 100 samples at each end, from mid-scale 128, and the number of the
// acquisition that they come from (see AcqTakenRecords), which is written last.
struct AutosetLevelPair {
    std::atomic<int> max{OverRangeMark};
    std::atomic<int> min{OverRangeMark};
    std::atomic<std::uint32_t> acquisition{0};
};
inline std::array<AutosetLevelPair, MaxChannels> AutosetMinMax;

// Whether acquisition number `a` was taken after number `b`.
constexpr bool IsLaterAcquisition(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; }

// Set for a run of autoset. Meanwhile the measurement thread fills AutosetMinMax for every new acquisition of a shown
// channel instead of measuring it. A record that is only published again, as a stopped one is when it is drawn for a
// new scale, is no new acquisition: its samples were taken under the settings of before.
inline std::atomic<bool> AutosetRunning{false};

// While autoranging is on, the measurement thread measures as usual, fills AutosetMinMax too, and counts the new
// acquisitions since the last vertical step, up to 2.
inline std::atomic<bool> AutorangeOn{false};
inline std::array<std::atomic<int>, MaxChannels> AutorangeFresh{};
inline constexpr int AutorangeFreshNeeded = 2;
