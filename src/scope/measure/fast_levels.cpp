// The cut-down measurement that autoset and autoranging wait for: the extremes of a channel's newest record.
#include "scope/measure/fast_levels.h"

#include <optional>
#include <span>

#include "scope/calibration/calibration.h"
#include "scope/core/sample_snapshot.h"
#include "scope/measure/gate_window.h"
#include "scope/measure/sample_kernels.h"
#include "scope/vertical/channel_settings.h"

namespace {

int FromMidScale(int code) {
    const int d = code - CentreCode;
    return d > FastLevelRange ? OverRangeMark : d < -FastLevelRange ? UnderRangeMark : d;
}

// The mean of the trimmed record from its 0 V code; none for a record too short for the margins.
std::optional<float> MeanFromGround(const SampleRecord& record) {
    const std::span<const Code> samples = Meas_FastLevelSamples(record);
    if (samples.empty()) return std::nullopt;
    const auto sum = static_cast<float>(Meas_SumOffsetSamplesVec(samples, 0));
    return sum / static_cast<float>(samples.size()) - static_cast<float>(GroundCode(record.position));
}

}  // namespace

bool Meas_FastLevelCheck(int channel) {
    const auto slot = static_cast<std::size_t>(channel);
    const SampleRecord& record = MeasSnapshot[slot];
    FastLevelPair& levels = MeasFastLevels[slot];
    if (!IsLaterAcquisition(record.acquisition, levels.acquisition)) return false;
    const std::uint32_t bit = 1U << slot;
    MeasFastBusyMask &= ~bit;
    // A hidden channel or an empty window gives the over-range mark on both sides.
    const Extremes extremes = Meas_GetWindowExtremes(channel, MeasGatingMode::TrimmedRecord);
    levels.top = FromMidScale(extremes.largest);
    levels.bottom = FromMidScale(extremes.smallest);
    if (TempCalRunning) {
        if (const std::optional<float> mean = MeanFromGround(record)) MeasFastMean[slot] = *mean;
    }
    levels.acquisition = record.acquisition;
    MeasFastBusyMask |= bit;
    std::atomic<int>& fresh = AutorangeFresh[slot];
    if (!Cal_InProgress() && fresh < MeasFastFreshLimit) ++fresh;
    return true;
}
