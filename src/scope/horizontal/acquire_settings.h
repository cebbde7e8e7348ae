// The stored acquisition settings: how samples are taken, how many, and how they are drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/vertical/channel_settings.h"

enum class AcquireMode : std::int8_t { Sample, PeakDetect, HighResolution, Average };
enum class WaveStyle : std::int8_t { Dots, Vectors };
enum class Interpolation : std::int8_t { EquivalentTime, Sinc };
enum class ExpandReference : std::int8_t { Center, Trigger };
enum class RecordLength : std::int8_t { Points1k, Points10k, Points100k, Points1M, Points10M };

constexpr int RecordPoints(RecordLength length) {
    int points = 1000;
    for (int step = 0; step < static_cast<int>(length); ++step) points *= 10;
    return points;
}

#pragma pack(push, 4)
// One block of the setup image.
struct AcquireSettings {
    AcquireMode mode = AcquireMode::Sample;
    std::int8_t averageIndex = 2;  // 0..8, into the list of average counts
    WaveStyle waveStyle = WaveStyle::Vectors;
    std::int8_t persistence = 4;  // a choice of the persistence list
    Interpolation interpolation = Interpolation::Sinc;
    std::uint8_t reservedA = 1;
    std::uint8_t delayRange = 0;  // the position may go past the record, as far as the hardware delay reaches
    ExpandReference expandReference = ExpandReference::Center;
    RecordLength recordLength = RecordLength::Points10k;
    std::uint8_t filterActive = 0;  // a displayed channel has its digital filter on
    std::array<std::uint8_t, 10> reservedB{};
};
#pragma pack(pop)

static_assert(sizeof(AcquireSettings) == 20 && offsetof(AcquireSettings, interpolation) == 4);
static_assert(offsetof(AcquireSettings, delayRange) == 6 && offsetof(AcquireSettings, recordLength) == 8);

// In the order of the setup image.
inline std::array<AcquireSettings, MaxChannels> WindowAcquire;  // the windows of the split layouts
inline AcquireSettings SavedAcquire;                            // the working block while the screen is split
inline AcquireSettings Acquire;

inline std::uint8_t& FilterActive = Acquire.filterActive;
