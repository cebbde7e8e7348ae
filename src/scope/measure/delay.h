// The two-source items: delays between a crossing of one source and the first or last crossing of another, and
// the phase of the second against the first.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "base/casts.h"
#include "scope/acq/code.h"
#include "scope/measure/crossings.h"

// What one source brings to a delay.
struct DelaySource {
    int code = 0;                        // sources are the same when their codes are
    const MeasEdgeList* main = nullptr;  // with its own mid level
    const MeasEdgeList* mid2 = nullptr;  // with the second mid level
    // The samples measured and the levels with the second mid level, from which a delay to the source's last crossing
    // finds that crossing; none without valid levels.
    std::span<const Code> samples;
    std::optional<CrossingLevels> mid2Levels;

    MeasValue period;
};

// The two-source items, each with the same signature. The delays give samples from the first source's crossing to the
// second's, positive when the second comes later; the phase gives degrees in -180..180. First rising or falling
// crossing of the first source to the first (F..) or last (L..) rising or falling crossing of the second. The L..
// delays scan the second source's samples backwards for its last crossings, into a list of their own call.
using DelayMeasurement = MeasValue (*)(const DelaySource& first, const DelaySource& second);
MeasValue Meas_ComputePhase(const DelaySource& first, const DelaySource& second);
MeasValue Meas_DelayFRR(const DelaySource& first, const DelaySource& second);
MeasValue Meas_DelayFRF(const DelaySource& first, const DelaySource& second);
MeasValue Meas_DelayFFR(const DelaySource& first, const DelaySource& second);
MeasValue Meas_DelayFFF(const DelaySource& first, const DelaySource& second);
MeasValue Meas_DelayLRR(const DelaySource& first, const DelaySource& second);
MeasValue Meas_DelayLRF(const DelaySource& first, const DelaySource& second);
MeasValue Meas_DelayLFR(const DelaySource& first, const DelaySource& second);
MeasValue Meas_DelayLFF(const DelaySource& first, const DelaySource& second);

// The phase first, then the delays in the order of their items.
inline constexpr std::array<DelayMeasurement, 9> DelayMeasurementTable{Meas_ComputePhase, Meas_DelayFRR, Meas_DelayFRF,
                                                                       Meas_DelayFFR,     Meas_DelayFFF, Meas_DelayLRR,
                                                                       Meas_DelayLRF,     Meas_DelayLFR, Meas_DelayLFF};

// The entry of the table that serves a delay or the phase.
constexpr std::size_t Meas_DelayTableEntry(MeasItemId item) {
    return item == MeasItemId::Phase ? 0 : static_cast<std::size_t>(Index(item) - Index(MeasItemId::DelayFrr)) + 1;
}

// A delay or the phase through the table; an empty value for any other item.
MeasValue Meas_ComputeTwoSourceItem(MeasItemId item, const DelaySource& first, const DelaySource& second);
