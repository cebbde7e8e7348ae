// Timing measurements of the digital channels: period, frequency, the widths of the two levels and the duty cycle,
// from the first three edges of each channel in the measured range of the digital record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "scope/seams/la_hooks.h"

struct DigitalEdges {
    static constexpr int Wanted = 3;
    std::array<int, Wanted> at{};                    // the sample before each change
    std::array<std::uint8_t, Wanted> levelBefore{};  // the channel's level in that sample
    int count = 0;
};

// The first edges of the sample bit in [from, to). A level that lasts one sample makes no edge, neither into it nor
// out of it, except at the last pair of the range, where there is no later sample to confirm it.
DigitalEdges La_FindChannelEdges(std::span<const std::uint16_t> samples, int bit, int from, int to);

struct DigitalTiming {
    std::array<float, DigitalTimingKindCount> values{NoTimingResult, NoTimingResult, NoTimingResult, NoTimingResult,
                                                     NoTimingResult};
    float& operator[](DigitalTimingKind kind) { return values[static_cast<std::size_t>(kind)]; }
    float operator[](DigitalTimingKind kind) const { return values[static_cast<std::size_t>(kind)]; }
};

// Three edges give every value; two only the width between them (counted inclusively); fewer give nothing.
DigitalTiming La_TimingOfEdges(const DigitalEdges& edges, double secondsPerSample);
