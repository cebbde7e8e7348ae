// Limits of the search, and what the last run found, for autoranging.
#pragma once

#include <optional>

// The most sensitive scale a search may choose, and the slowest timebase a frequency may choose: 2 mV/div and
// 20 ms/div, or with the wide-search function module 1 mV/div and 50 ms/div.
int Autoset_MinSearchScale();
int Autoset_MaxTimebase();

// The frequency that the last run counted on a channel, in hertz; empty for no signal.
std::optional<float> Autoset_SearchedFrequency(int channel);
