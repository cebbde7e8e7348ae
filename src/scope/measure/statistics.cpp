#include "scope/measure/statistics.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "scope/acq/requests.h"
#include "scope/measure/measure.h"

namespace {

std::atomic<bool> StatisticsResetRequest{false};

MeasStatControl ThreadStatControl;

}  // namespace

MeasStatControl Meas_NewStatControl() { return {}; }

MeasStatControl& Meas_StatControl() { return ThreadStatControl; }

void Meas_CreateStatControl() { ThreadStatControl = Meas_NewStatControl(); }

void Meas_SetRequestItems(MeasStatControl& control, int weighting) {
    if (weighting != 0) control.weighting = static_cast<std::uint32_t>(weighting);
}

void Meas_CountStatisticsUpdate(MeasStatControl& control) {
    if (++control.updateCount == 0) control.updateCount = 1;
}

void Meas_UpdateEntryStatistics(MeasListEntry& entry, MeasValue value, const MeasStatControl& control) {
    const bool restart = control.flags.test(MeasStatFlag::RestartUpdate | MeasStatFlag::RestartEntry);
    const auto weighting = static_cast<int>(std::min<std::uint32_t>(control.weighting, MostWeighting));
    Flags<MeasEntryFlag> flags = Flags<MeasEntryFlag>::fromBits(entry.statisticsFlags);
    flags.set(MeasEntryFlag::ValueValid, value.has_value());
    if (value) entry.value = *value;
    if (restart || !flags.test(MeasEntryFlag::Started)) {
        flags.set(MeasEntryFlag::Started, value.has_value());
        if (value) entry.mean = entry.min = entry.max = *value;
        entry.deviation = entry.variance = 0;
        entry.statisticsFlags = flags.bits();
        return;
    }
    entry.statisticsFlags = flags.bits();
    if (!value) return;
    const float x = *value;
    // A weighting below 2 would divide by zero.
    const auto n = static_cast<std::uint32_t>(std::clamp(weighting, LeastWeighting, MostWeighting));
    const auto weight = static_cast<float>(n);
    entry.max = std::max(entry.max, x);
    entry.min = std::min(entry.min, x);
    entry.mean = (entry.mean * static_cast<float>(n - 1) + x) / weight;
    // The population variance of the weighted window, with the new mean; its factors are whole numbers.
    const float d = x - entry.mean;
    const auto keptShare = static_cast<float>((n - 1) * (n - 1));
    const auto divisor = static_cast<float>(n * (n - 1));
    entry.variance = (entry.variance * keptShare + weight * (d * d)) / divisor;
    entry.deviation = std::sqrt(entry.variance);
}

// The acquisition takes the request in the step of its settings pass that serves the statistics, so that step is
// asked for too: without it the request would wait for a restart of the instrument.
void Meas_RequestStatisticsReset() {
    StatisticsResetRequest = true;
    AcqRequest.raise(AcqJob::MeasStatistics);
}

bool Meas_TakeStatisticsReset() { return StatisticsResetRequest.exchange(false); }
