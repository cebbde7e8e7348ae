// The cut-down measurement that autoset and autoranging wait for: the extremes of a channel's newest record.
#include "scope/measure/fast_levels.h"

#include <optional>

#include "scope/calibration/calibration.h"
#include "scope/core/sample_snapshot.h"
#include "scope/measure/gate_window.h"
#include "scope/vertical/channel_settings.h"

namespace {

int FromMidScale(int code) {
    const int d = code - CentreCode;
    return d > FastLevelRange ? OverRangeMark : d < -FastLevelRange ? UnderRangeMark : d;
}

}  // namespace

bool Meas_FastLevelCheck(int channel) {
    const auto slot = static_cast<std::size_t>(channel);
    const SampleRecord& record = SampleSnapshot[slot];
    FastLevelPair& levels = MeasFastLevels[slot];
    if (!IsLaterAcquisition(record.acquisition, levels.acquisition)) return false;
    const std::optional<Extremes> extremes = Meas_GetWindowExtremes(record, MeasGatingMode::TrimmedRecord);
    if (!Channels[slot].display || !extremes) {
        levels.top = levels.bottom = OverRangeMark;
    } else {
        levels.top = FromMidScale(extremes->largest);
        levels.bottom = FromMidScale(extremes->smallest);
    }
    levels.acquisition = record.acquisition;
    std::atomic<int>& fresh = MeasFastFreshCount[slot];
    if (!Cal_InProgress() && fresh < MeasFastFreshLimit) ++fresh;
    return true;
}
