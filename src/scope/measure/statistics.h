// Statistics of the selected measurements: the latest value, an exponentially weighted mean and deviation that follow
// roughly the last N values, and the extremes since the last restart.
#pragma once

#include "scope/measure/measure_lists.h"
#include "scope/measure/measure_result.h"

// One new value of an entry. `restart` starts its statistics over; an entry that has had no valid value yet starts
// over with every value.
void Meas_UpdateEntryStatistics(MeasListEntry& entry, MeasValue value, int weighting, bool restart);

// Asks the acquisition to restart every entry's statistics at its next pass.
void Meas_RequestStatisticsReset();
