// The peaks of a spectrum, for the FFT-peak search and its table.
#pragma once

#include <span>
#include <vector>

#include "scope/search/search_settings.h"

inline constexpr int MaxPeakCount = 10;

struct PeakQuery {
    PeakMethod method = PeakMethod::MaxPeaks;
    int count = 1;     // the highest ones that MaxPeaks takes, 1..10
    float level = 0;   // what Level takes them above
    float prominence;  // how far a peak must rise above the valleys on both sides, in the unit of the spectrum
};

struct Peak {
    int bin;
    float value;
};

// A peak is a bin above its neighbours that rises at least `prominence` above the lowest point between it and the
// next higher bin on either side (or the end), so that the ripple on a tone or on the noise floor counts once.
// MaxPeaks gives the highest, highest first; Level gives all above the level, by frequency.
std::vector<Peak> Search_FindPeaks(std::span<const float> spectrum, const PeakQuery& query);
