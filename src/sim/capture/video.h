// Television signals: a test pattern for the bench, and the sync separator of the video trigger.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/board/registers.h"
#include "sim/capture/shape.h"

namespace sim {

struct VideoStandard {
    std::string_view name;
    int lines;  // of a frame
    double framesPerSecond;
    bool interlaced;
    // The vertical sync. An interlaced standard has its pulses at twice the line rate.
    int firstBroadLine;
    int broadPulses;
    int equalizingPulses;  // before the broad ones, and again after them
};

// In the order of platform::fpga::VideoSystem.
inline constexpr std::array<VideoStandard, 7> VideoStandards{{
    {"ntsc", 525, 30 / 1.001, true, 4, 6, 6},
    {"pal", 625, 25, true, 1, 5, 5},
    {"480p", 525, 60 / 1.001, false, 7, 6, 0},
    {"576p", 625, 50, false, 1, 5, 0},
    {"720p", 750, 60, false, 1, 5, 0},
    {"1080i", 1125, 30, true, 1, 10, 0},
    {"1080p", 1125, 60, false, 1, 5, 0},
}};

// A frame of grey bars, from -0.5 V at the sync tips to 0.5 V at white. It begins with line 1.
Shape VideoFrame(const VideoStandard& standard);

struct VideoSelection {
    const VideoStandard& standard;
    bool positiveSync;
    platform::fpga::VideoMode mode;
    int line;
};

// The leading edges of the chosen sync pulses; none when the signal is not of that standard and polarity.
std::vector<double> VideoEvents(const Shape& signal, const VideoSelection& selection);

}  // namespace sim
