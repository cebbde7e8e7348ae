/*
 * Finds the local maxima of a spectrum, keeps those that rise far enough above their surroundings,
 * then trims the list by level or by count.
 */
#include "scope/search/peak_search.h"

#include <algorithm>

namespace {

// The lowest point on the way from `bin` towards `step` until a higher bin or the end.
float ValleyToward(std::span<const float> spectrum, int bin, int step) {
    const float top = spectrum[bin];
    float lowest = top;
    const int count = static_cast<int>(spectrum.size());
    for (int i = bin + step; i >= 0 && i < count && spectrum[i] <= top; i += step)
        lowest = std::min(lowest, spectrum[i]);
    return lowest;
}

bool IsLocalMaximum(std::span<const float> spectrum, int bin) {
    const int last = static_cast<int>(spectrum.size()) - 1;
    const float value = spectrum[bin];
    // A flat top counts at its first bin.
    return (bin == 0 || value > spectrum[bin - 1]) && (bin == last || value >= spectrum[bin + 1]);
}

}  // namespace

std::vector<Peak> Search_FindPeaks(std::span<const float> spectrum, const PeakQuery& query) {
    std::vector<Peak> peaks;
    for (int bin = 0; bin < static_cast<int>(spectrum.size()); ++bin) {
        if (!IsLocalMaximum(spectrum, bin)) continue;
        // The higher valley decides: in 0, 5, 3, 9 the 5 has valleys 0 and 3, so it stands out by
        // 2. At an end bin one walk is empty and returns the peak's own value, which gives 0.
        const float valley = std::max(ValleyToward(spectrum, bin, -1), ValleyToward(spectrum, bin, +1));
        if (spectrum[bin] - valley >= query.prominence) peaks.push_back({bin, spectrum[bin]});
    }
    // This method leaves the peaks in bin order and does not apply the count.
    if (query.method == PeakMethod::Level) {
        std::erase_if(peaks, [&](const Peak& peak) { return peak.value < query.level; });
        return peaks;
    }
    std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.value > b.value; });
    // The smaller size is taken because resize would otherwise pad a short list with blank peaks.
    peaks.resize(
        std::min<std::size_t>(peaks.size(), static_cast<std::size_t>(std::clamp(query.count, 1, MaxPeakCount))));
    return peaks;
}
