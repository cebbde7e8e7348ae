// How far the horizontal position may go: to the ends of the record, and after the trigger as far as the delay reaches.
#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "scope/acq/display_record.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_state.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/hw/acq_images.h"
#include "scope/seams/la_hooks.h"

namespace {

constexpr double FarthestPosition = 1e9;
constexpr std::int64_t PositionCap = 1'100'000'000;
constexpr double MaxDelaySamples = 2e9;  // the width of the hardware's counter

struct Limits {
    double low;
    double high;
};

// Of a stopped window of a split layout, by timebase.
double SplitWindowReach(int index) {
    constexpr int FirstListed = 8;
    constexpr std::array Reach{1e9, 5e8, 2e8, 1e7, 5e7, 2e7, 1e6, 5e6, 2e6, 1e6};
    return ClampedAt(Reach, index - FirstListed);
}

Limits SplitLimits(int index, float ratio, bool delayRange, int channel) {
    if (Hor_IsWindowStopped(channel)) return {-SplitWindowReach(index), SplitWindowReach(index)};
    return {-500'000.0 / ratio, delayRange ? MaxDelaySamples / MainHorizontal.sampleRate : 1e6 / ratio};
}

std::int64_t RecordPointsAt(float ratio, int preDecimation) {
    return SaturateCast<std::int64_t>(static_cast<float>(AcqCtrlImages.positionDepth) / (ratio * preDecimation));
}

// The zoom window's position is the main one multiplied up, and must still fit.
double FarthestMainPosition() {
    if (DisplayModeState != DisplayMode::Zoom) return FarthestPosition;
    return FarthestPosition / Hor_IndexRatio(MainTimebase.index, ZoomTimebase.index);
}

// The record that limits a stopped window: the digital one while digital channels are on, else that of the first
// shown channel (or of the window's channel with none shown), when it holds data.
const DisplayRecord* LimitingRecord(int channel) {
    if (La_AnyDigitalChannelOn() || La_AnyAnalogViewOn()) return La_HeldRecord();
    for (int shown = 0; shown < Sys_AnalogChannelCount; ++shown) {
        if (Channels[shown].display) {
            channel = shown;
            break;
        }
    }
    const DisplayRecord& record = AcqDisplayRecords[channel];
    return record.hasData() ? &record : nullptr;
}

// The held record may be moved until its end leaves the screen.
Limits StoppedLimits(int index, float ratio, int channel) {
    const DisplayRecord* held = LimitingRecord(channel);
    const double stretch = held ? Hor_IndexRatio(held->timebaseIndex, index) : 1;
    const double centre = held ? held->horizontalPosition * stretch : 0;
    const std::int64_t points = held ? RecordPointsAt(held->samplesPerPoint, held->preDecimation)
                                     : RecordPointsAt(ratio, MainHorizontal.preDecimation);
    const double half = static_cast<double>(points) / 2 * stretch;
    return {std::max(centre - half - WindowPoints / 2, -FarthestPosition),
            std::min(centre + half + WindowPoints / 2, half + FarthestMainPosition())};
}

Limits RunningLimits(float ratio, bool delayRange) {
    const std::int64_t points = RecordPointsAt(ratio, MainHorizontal.preDecimation);
    const double low = static_cast<double>(-points >> 1);
    const bool zoomed = DisplayModeState == DisplayMode::Zoom;
    if (!zoomed && !delayRange) return {low, static_cast<double>(points)};

    const double rate = zoomed ? RateTable[ZoomHorizontal.rateIndex] : MainHorizontal.sampleRate;
    const double pointsPerSecond =
        1e9 * PointsPerDivision / static_cast<double>(NanosecondsPerDivision(MainTimebase.index));
    return {low, std::min(MaxDelaySamples * pointsPerSecond / rate, FarthestMainPosition())};
}

double Clamp(int index, double position, float ratio, bool delayRange, int channel) {
    const Limits limits = Disp_IsSplitLayout() ? SplitLimits(index, ratio, delayRange, channel)
                          : Hor_IsStopped()    ? StoppedLimits(index, ratio, channel)
                                               : RunningLimits(ratio, delayRange);
    const int window = Hor_WindowBitsChannel(channel);
    AcqTimebaseRequest.raise(ForChannel(TimebaseChange::Record, window) | ForChannel(TimebaseChange::Scale, window));
    // Each limit only guards its own side, so 0 s stays within reach of a record that was taken far from the trigger.
    return position < 0 ? std::max(position, std::trunc(limits.low)) : std::min(position, std::trunc(limits.high));
}

}  // namespace

const DisplayRecord* Hor_HeldRecord() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (Channels[channel].display && AcqDisplayRecords[channel].hasData()) return &AcqDisplayRecords[channel];
    }
    return La_HeldRecord();
}

std::int32_t Hor_ClampPosition(int index, std::int64_t position, float ratio, bool delayRange, int channel) {
    return Hor_CapPosition(
        SaturateCast<std::int64_t>(Clamp(index, static_cast<double>(position), ratio, delayRange, channel)));
}

float Hor_ClampPositionF(int index, float position, float ratio, bool delayRange, int channel) {
    return static_cast<float>(Clamp(index, position, ratio, delayRange, channel));
}

std::int32_t Hor_ClampMainPosition(std::int64_t position) {
    return Hor_ClampPosition(MainTimebase.index, position, MainHorizontal.ratio, Acquire.delayRange);
}

std::int32_t Hor_CapPosition(std::int64_t position) {
    return static_cast<std::int32_t>(std::clamp(position, -PositionCap, PositionCap));
}

float Hor_CapPositionF(float position) {
    constexpr auto Cap = static_cast<float>(PositionCap);
    return std::clamp(position, -Cap, Cap);
}
