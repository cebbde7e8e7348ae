// Limits of the search, and what the last run found, for autoranging.
#pragma once

#include <optional>

// The most sensitive scale a search may choose (2 mV/div), and the slowest timebase a frequency may choose (20 ms/div).
inline constexpr int AutosetMinSearchScale = 2;
inline constexpr int AutosetMaxTimebase = 22;

// The frequency that the last run counted on a channel, in hertz; empty for no signal.
std::optional<float> Autoset_SearchedFrequency(int channel);
