// The 1-2-5 series of the vertical scale and of the probe, and the limits that go with each scale.
#pragma once

#include <array>
#include <string_view>

#include "scope/vertical/channel_settings.h"

inline constexpr int FirstVoltScaleIndex = 10;  // from here on ScaleSeries counts volts, below it millivolts

inline constexpr std::array<float, ScaleIndexCount> ScaleSeries{0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1, 2, 5, 10};

inline constexpr std::array<float, ScaleIndexCount> NominalVoltsPerDiv{
    0.0005f, 0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5, 10};

// The counted fine steps: their size, in the unit of ScaleSeries, and how many lead to the next scale.
inline constexpr std::array<float, ScaleIndexCount> FineStepSize{0.01f, 0.02f, 0.04f, 0.1f,  0.2f,  0.4f,  1,
                                                                 2,     4,     10,    0.02f, 0.04f, 0.04f, 0.01f};
inline constexpr std::array<int, ScaleIndexCount> FineStepCount{75, 75, 75, 50, 50, 75, 50, 50, 75, 50, 50, 75, 75, 50};

inline constexpr std::array<float, ProbeIndexCount> ProbeFactor{
    0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};

// The reach of the offset DAC in pixels, for the 1 Mohm input and for a low-impedance one.
inline constexpr std::array<std::array<int, ScaleIndexCount>, 2> PositionLimit{{
    {25000, 12500, 6250, 2500, 1250, 625, 2500, 1250, 625, 1250, 625, 313, 1250, 625},
    {25000, 12500, 6250, 2500, 1250, 625, 250, 125, 625, 250, 125, 0, 0, 0},
}};

// The reach of a logic threshold or a search level in pixels: 1 V at the input up to 100 mV/div, 80 V above.
inline constexpr std::array<int, ScaleIndexCount> ThresholdPresetLimit{50000, 25000, 12500, 5000, 2500, 1250, 500,
                                                                       250,   10000, 4000,  2000, 1000, 400,  200};

// By probe type, then by prefix.
inline constexpr int MilliPrefix = 1;
inline constexpr int UnitPrefix = 2;
inline constexpr std::array<std::array<std::string_view, 4>, 2> ScaleUnitText{{
    {"uV", "mV", "V", "kV"},
    {"uA", "mA", "A", "kA"},
}};

// The highest scale index that the channel's input takes: 10 V/div, or 1 V/div at a low impedance.
inline constexpr int MaxLowImpedanceScaleIndex = 10;
constexpr int Chan_HighestScaleIndex(const ChannelSettings& channel) {
    return channel.impedance == Impedance::OneMegohm ? ScaleIndexCount - 1 : MaxLowImpedanceScaleIndex;
}

// The largest position, either way, that the channel can take at its scale.
constexpr int Chan_PositionLimit(const ChannelSettings& channel) {
    return PositionLimit[channel.impedance != Impedance::OneMegohm][static_cast<std::size_t>(channel.scaleIndex)];
}
