#include "scope/measure/statistics.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "scope/measure/measure.h"

namespace {

std::atomic<bool> StatisticsResetRequest{false};

}  // namespace

void Meas_UpdateEntryStatistics(MeasListEntry& entry, MeasValue value, int weighting, bool restart) {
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
    const auto n = static_cast<float>(std::clamp(weighting, LeastWeighting, MostWeighting));
    entry.max = std::max(entry.max, x);
    entry.min = std::min(entry.min, x);
    entry.mean = (entry.mean * (n - 1) + x) / n;
    const float d = x - entry.mean;
    entry.variance = (entry.variance * (n - 1) * (n - 1) + n * d * d) / (n * (n - 1));
    entry.deviation = std::sqrt(entry.variance);
}

void Meas_RequestStatisticsReset() { StatisticsResetRequest = true; }

bool Meas_TakeStatisticsReset() { return StatisticsResetRequest.exchange(false); }
