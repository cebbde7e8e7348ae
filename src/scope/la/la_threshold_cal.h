// The service calibration of the probe's thresholds: where each channel switches while the CAL output drives it
// with two known levels, the offset and gain of each pod from that, written into the probe's memory.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "scope/storage/setup/la_settings.h"

// What one channel's switch points give, in 10 mV units and as a ratio.
struct ChannelThresholdCal {
    int offset = 0;
    float gain = 1;
};

// Searches the converter value, in 10 mV units, at which the channel switches, from `start`: down while it reads
// low, until it reads all high, then back up until it reads all low; the middle of the two crossings. None when the
// search leaves -1 V to 3 V. `levelAt` sets the converter and returns how many tenths of the samples read high, or
// none when no record came.
std::optional<int> La_FindSwitchPoint(int start, const std::function<std::optional<int>(int units)>& levelAt);

// The pods' averages and whether the channels of the probe are within the limits: offsets within 1 V, gains
// within 0.5 to 1.5, and the offsets of a pod within 0.5 V of each other.
struct ThresholdCalReport {
    std::array<ChannelThresholdCal, DigitalPodCount> pods{};
    bool passed = false;
    std::array<std::string, 2 * DigitalPodCount> lines{};  // a pod's channels, then its average
};
ThresholdCalReport La_ReportThresholdCalibration(const std::array<ChannelThresholdCal, MaxDigitalChannels>& channels,
                                                 int channelCount);

// The whole procedure, at the service level while the acquisition runs: the CAL output must be on the channels.
// It writes the probe only when it passes, and gives back every setting it changed.
void La_ThresholdCalibration();
