/*
 * Sorts samples and counts them into bins, sigma bands and closed intervals. The functions keep no
 * state: they take values with a parallel span of flags, which must be at least as long, and leave
 * flagged samples out of every count. Sorting goes through an index order from Dlog_SortXyBuffers,
 * which Dlog_SortByValue then applies to values and flags together.
 */
#include "scope/apps/dlog/histogram.h"

#include <algorithm>
#include <numeric>

#include "scope/apps/dlog/sample_log.h"

namespace {

constexpr int FewestBins = 30;
constexpr int LastBinChoice = 2;
constexpr float Percent = 100;

bool IsInvalid(std::span<const std::int8_t> invalid, std::size_t i) { return invalid[i] == DlogInvalid; }

// The first bin whose closed interval holds v, or -1. The bins' edges are lower + k x width.
int BinOf(float v, float lower, float width, int bins) {
    // Multiplies afresh for each edge, so rounding errors do not add up from bin to bin.
    const auto edge = [&](int k) { return lower + static_cast<float>(k) * width; };
    // A range of no width puts every value equal to it into bin 0 and avoids a division by zero.
    if (width == 0) return v == lower ? 0 : -1;
    // The negated comparisons turn NaN away too.
    if (!(v >= lower) || !(v <= edge(bins))) return -1;
    // A value on the upper limit would give the index bins, hence the clamp. With lower 0 and
    // width 1, the value 2 starts at bin 2 and steps back to bin 1, whose closed interval ends
    // there.
    int k = std::clamp(static_cast<int>((v - lower) / width), 0, bins - 1);
    // The quotient may land one bin off its float edges; the first bin that holds the value wins.
    while (k > 0 && v <= edge(k)) --k;
    while (k < bins && v > edge(k + 1)) ++k;
    return k < bins && edge(k) <= v ? k : -1;
}

}  // namespace

// Choices 0, 1 and 2 give 30, 60 and 120 bins; anything outside takes the nearest of them.
int Dlog_BinCount(int choice) { return FewestBins << std::clamp(choice, 0, LastBinChoice); }

std::vector<std::uint32_t> Dlog_BinCounts(std::span<const float> values, std::span<const std::int8_t> invalid,
                                          float lower, float upper, int bins) {
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(std::max(bins, 0)));
    if (bins <= 0) return counts;
    const float width = (upper - lower) / static_cast<float>(bins);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (IsInvalid(invalid, i)) continue;
        const int bin = BinOf(values[i], lower, width, bins);
        // Values outside the range are dropped, so the counts may add up to less than the valid
        // samples.
        if (bin >= 0) ++counts[static_cast<std::size_t>(bin)];
    }
    return counts;
}

// Returns indices and leaves the input alone: 3, -1, a flagged 9 and 0 give the order 1, 2, 3, 0.
std::vector<std::uint32_t> Dlog_SortXyBuffers(std::span<const float> values, std::span<const std::int8_t> invalid) {
    std::vector<std::uint32_t> order(values.size());
    std::iota(order.begin(), order.end(), 0u);
    // An invalid value counts as 0. Two invalid ones thus keep their order, which is the one ordering that stays
    // consistent when a valid 0 lies between them.
    const auto key = [&](std::uint32_t i) { return IsInvalid(invalid, i) ? 0.0f : values[i]; };
    const auto less = [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); };
    std::ranges::stable_sort(order, less);
    return order;
}

void Dlog_SortByValue(std::span<float> values, std::span<std::int8_t> invalid) {
    const std::vector<std::uint32_t> order = Dlog_SortXyBuffers(values, invalid);
    // Collected separately, since writing in place would overwrite entries that are still to be
    // read. A flagged entry keeps its own number, so the sorted values need not ascend there.
    std::vector<float> sortedValues(values.size());
    std::vector<std::int8_t> sortedFlags(values.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
        sortedValues[n] = values[order[n]];
        sortedFlags[n] = invalid[order[n]];
    }
    std::ranges::copy(sortedValues, values.begin());
    std::ranges::copy(sortedFlags, invalid.begin());
}

SigmaBandPercent Dlog_ComputeSigmaBands(std::span<const float> values, std::span<const std::int8_t> invalid, float mean,
                                        float deviation) {
    // The outer edges in double precision, rounded to float; the inner ones in float.
    const double m = mean;
    const double d = deviation;
    const std::array<float, HistSigmaBands + 1> edges{
        static_cast<float>(m - 3 * d), static_cast<float>(m - 2 * d), mean - deviation, mean, mean + deviation,
        static_cast<float>(m + 2 * d), static_cast<float>(m + 3 * d)};
    std::array<std::uint32_t, HistSigmaBands> counts{};
    std::uint32_t valid = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (IsInvalid(invalid, i)) continue;
        // Counts samples beyond three deviations too, so the percentages can add up to less than
        // 100.
        ++valid;
        const float v = values[i];
        for (int band = 0; band < HistSigmaBands; ++band) {
            const bool last = band == HistSigmaBands - 1;
            // Each band holds its lower edge, and the last its upper one as well. With mean 10 and
            // deviation 2, the value 10 falls into band 3 and 16 into the last. With a deviation
            // of 0, values equal to the mean all land in the last band.
            if (v >= edges[band] && (v < edges[band + 1] || (last && v <= edges[band + 1]))) {
                ++counts[band];
                break;
            }
        }
    }
    SigmaBandPercent percent{};
    if (valid == 0) return percent;
    for (int band = 0; band < HistSigmaBands; ++band)
        percent[band] = static_cast<float>(counts[band]) / static_cast<float>(valid) * Percent;
    return percent;
}

std::uint32_t Dlog_CountWithin(std::span<const float> values, std::span<const std::int8_t> invalid, float low,
                               float high) {
    std::uint32_t count = 0;
    // Adds the condition as 0 or 1; both limits count as within.
    for (std::size_t i = 0; i < values.size(); ++i)
        count += !IsInvalid(invalid, i) && values[i] >= low && values[i] <= high;
    return count;
}
