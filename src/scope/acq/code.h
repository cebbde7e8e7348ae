// The unit of all samples.
#pragma once

#include <cstdint>

// A converter code 0..255 in a 16-bit word, so that filters may overshoot it on the way.
using Code = std::int16_t;

inline constexpr int CentreCode = 128;
inline constexpr int MaxCode = 255;
inline constexpr int CodesPerDivision = 25;

// The code of 0 V on a channel at this vertical position.
constexpr int GroundCode(int position) { return CentreCode + position; }

// The room in every buffer of samples.
inline constexpr int SampleCapacity = 1'024'000;

// The room for display points in a record, of which a window uses the first 1000.
inline constexpr int PointCapacity = 1500;
