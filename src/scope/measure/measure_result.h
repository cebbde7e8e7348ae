// The values of one source's measurement pass, in the units of its samples: amplitudes in codes from the source's
// 0 V code, times in samples from the first sample measured, frequency in cycles per sample, shoots and duty in
// percent. A value that could not be measured is empty, so that every number stays a possible result.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "scope/measure/measure_items.h"

using MeasValue = std::optional<float>;

// The items that are measured on one source alone: amplitudes, times, counts and flicker.
inline constexpr int SingleSourceItemCount = static_cast<int>(MeasItemId::FlickerIndex) + 1;

constexpr int Index(MeasItemId item) { return static_cast<int>(item); }
constexpr bool IsSingleSourceItem(MeasItemId item) { return Index(item) < SingleSourceItemCount; }
constexpr bool IsAmplitudeItem(MeasItemId item) { return item <= MeasItemId::CycleArea; }
constexpr bool IsShootItem(MeasItemId item) {
    return item >= MeasItemId::RiseOvershoot && item <= MeasItemId::FallPreshoot;
}
constexpr bool IsCountItem(MeasItemId item) {
    return item >= MeasItemId::PositivePulses && item <= MeasItemId::NegativeEdges;
}
constexpr bool IsFlickerItem(MeasItemId item) {
    return item == MeasItemId::PercentFlicker || item == MeasItemId::FlickerIndex;
}
constexpr bool IsDelayItem(MeasItemId item) { return item >= MeasItemId::DelayFrr && item <= MeasItemId::DelayLff; }
constexpr bool IsDigitalItem(MeasItemId item) {
    return item >= MeasItemId::DigitalFrequency && item <= MeasItemId::DigitalDutyCycle;
}

// Where a value crosses in from a record that keeps plain numbers, a value that could not be measured carries the
// mark of its item: 30000 for the amplitude and flicker items, 600 for the times, the digital channels' timing, the
// delays and the phase, and all ones for a count.
inline constexpr float AmplitudeInvalidMark = 30000.0f;
inline constexpr float TimeInvalidMark = 600.0f;

// A count read as a float, back to an unsigned count: saturated at both ends, 0 for anything not above 0.
constexpr std::uint32_t Meas_SaturatedCount(float value) {
    constexpr float Largest = 4294967295.0f;  // rounds to 2^32, as the all-ones count read as a float does
    if (!(value > 0)) return 0;
    if (value >= Largest) return 0xFFFF'FFFFU;
    return static_cast<std::uint32_t>(value);
}

// The mark that a record of plain numbers carries for a value of the item that could not be measured.
constexpr float Meas_InvalidMark(MeasItemId item) {
    constexpr float AllOnesCount = 4294967295.0f;
    if (IsCountItem(item)) return AllOnesCount;
    if (IsAmplitudeItem(item) || IsFlickerItem(item)) return AmplitudeInvalidMark;
    return TimeInvalidMark;
}

// Whether the value is the invalid mark of its item; never for an id beyond the phase.
constexpr bool Meas_IsInvalidValue(MeasItemId item, float value) {
    if (Index(item) >= MeasItemCount) return false;
    if (IsCountItem(item)) return Meas_SaturatedCount(value) == 0xFFFF'FFFFU;
    if (IsAmplitudeItem(item) || IsFlickerItem(item)) return value == AmplitudeInvalidMark;
    return value == TimeInvalidMark;
}

struct MeasResult {
    std::array<MeasValue, SingleSourceItemCount> items{};

    MeasValue& operator[](MeasItemId item) { return items[static_cast<std::size_t>(item)]; }
    const MeasValue& operator[](MeasItemId item) const { return items[static_cast<std::size_t>(item)]; }
};

// The same items of a source in physical units: volts or amperes, seconds, hertz and volt-seconds; shoots and duty in
// percent, and the counts as they were counted. The measurement thread scales each source it measured into one.
using MeasScaledResult = MeasResult;

// An item of a result by its id, as the lists name it: none for an item that a pass of one source does not hold
// (the delays, the phase and the digital channels' timing).
inline MeasValue Meas_GetResultItem(MeasItemId item, const MeasResult& result) {
    return IsSingleSourceItem(item) ? result[item] : std::nullopt;
}

// Stores an item of a scaled result by its id. The flicker items are only read from a pass: false for them, as for the
// items a pass of one source does not hold.
inline bool Meas_SetResultItem(MeasItemId item, MeasScaledResult& result, MeasValue value) {
    if (!IsSingleSourceItem(item) || IsFlickerItem(item)) return false;
    result[item] = value;
    return true;
}
