// Statistics of the selected measurements: the latest value, an exponentially weighted mean and deviation that follow
// roughly the last N values, and the extremes since the last restart.
#pragma once

#include <cstdint>

#include "base/flags.h"
#include "scope/measure/measure_lists.h"
#include "scope/measure/measure_result.h"

enum class MeasStatFlag : std::uint32_t {
    RestartUpdate = 1U << 0,  // every entry of this update starts over
    RestartEntry = 1U << 1,   // the entry being updated starts over: its source was taken with new settings
    StatisticsOn = 1U << 3,
};

// How the measurement thread updates the statistics: its flags, the weighting N and the updates since the last
// restart, which is never 0 once one was made.
struct MeasStatControl {
    static constexpr std::uint32_t FirstWeighting = 256;
    Flags<MeasStatFlag> flags;
    std::uint32_t weighting = FirstWeighting;
    std::uint32_t updateCount = 0;
};

MeasStatControl Meas_NewStatControl();
// The acquisition thread's record: it hands the weighting in force on with every statistics restart that it
// publishes, and the measurement thread takes it from there. Written only while no snapshot request stands.
inline MeasStatControl AcqStatControl;  // a new record until the first restart
// The measurement thread's record, made new when the thread starts. Only that thread touches it.
MeasStatControl& Meas_StatControl();
void Meas_CreateStatControl();
// Takes a weighting handed on with a statistics restart; 0 leaves the record as it is.
void Meas_SetRequestItems(MeasStatControl& control, int weighting);
// Counts one more update; after the largest count comes 1.
void Meas_CountStatisticsUpdate(MeasStatControl& control);

// One new value of an entry. Either restart flag of the control starts its statistics over; an entry that has had no
// valid value yet starts over with every value.
void Meas_UpdateEntryStatistics(MeasListEntry& entry, MeasValue value, const MeasStatControl& control);

// Asks the acquisition to restart every entry's statistics at its next pass.
void Meas_RequestStatisticsReset();
