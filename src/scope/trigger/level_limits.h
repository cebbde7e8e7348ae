// The arithmetic that trigger and search levels share.
#pragma once

#include <algorithm>
#include <cmath>

#include "scope/vertical/channel_settings.h"

struct LevelBand {
    int bottom;
    int top;

    bool contains(float level) const { return level >= bottom && level <= top; }
    float limit(float level) const { return std::clamp<float>(level, bottom, top); }
};

// The levels that lie on the screen at the channel's position.
inline LevelBand ScreenBand(const ChannelSettings& channel) {
    constexpr int HalfScreen = 4 * PixelsPerDivision;
    return {-HalfScreen - channel.position, HalfScreen - channel.position};
}

// A level knob accelerates by the square of its count.
constexpr int SquareSteps(int steps) { return steps < 0 ? -steps * steps : steps * steps; }

// The height of `value` at `valuePerDiv`. A hair short of a whole pixel counts as that pixel, since levels are cut.
inline float PixelsOf(float value, float valuePerDiv) {
    const float pixels = value * PixelsPerDivision / valuePerDiv;
    return std::abs(pixels - std::round(pixels)) < 1e-3f ? std::round(pixels) : pixels;
}
