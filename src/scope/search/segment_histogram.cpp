/*
 * Turns one measured value per segment into extremes, a mean and bin counts, and hands the bins
 * out one at a time for drawing. The bin count is set first, then the values are counted into that
 * many bins, and the bins are read last. Changing the bin count does not recount, so the values
 * must be counted again afterwards. The shared histogram is replaced whole when it is created,
 * which ends the validity of earlier pointers to its contents.
 */
#include "scope/search/segment_histogram.h"

#include <algorithm>
#include <new>
#include <utility>

#include "scope/measure/measure_result.h"

std::optional<SegmentHistogram> Meas_NewHistogram(unsigned capacity) {
    try {
        // Room for one bin at least, which a histogram always uses.
        return SegmentHistogram{.binCount = static_cast<int>(capacity),
                                .bins = std::vector<std::uint32_t>(std::max(capacity, 1u))};
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

SegmentHistogram* Meas_CreateSegmentHistogram() {
    SegmentStatsHistogram = Meas_NewHistogram(MaxHistogramBins);
    return SegmentStatsHistogram ? &*SegmentStatsHistogram : nullptr;
}

SegmentHistogram* Meas_InitSegmentHistogram() { return Meas_CreateSegmentHistogram(); }

// A histogram made with less room than asked for would count past its end: it uses the room it has.
void Meas_SetHistogramBins(SegmentHistogram& histogram, unsigned bins) {
    const unsigned room = std::min<unsigned>(MaxHistogramBins, static_cast<unsigned>(histogram.bins.size()));
    // The inner max keeps the clamp's bounds in order even for a histogram whose bin vector is
    // empty.
    histogram.binCount = static_cast<int>(std::clamp(bins, 1u, std::max(room, 1u)));
}

void Meas_HistogramOfValues(std::span<const std::optional<float>> values, MeasItemId item,
                            SegmentHistogram& histogram) {
    SegmentHistogram& h = histogram;
    h.status = SegmentHistogramStatus::NoResult;
    const auto first = std::ranges::find_if(values, [](const std::optional<float>& v) { return v.has_value(); });
    const int count = static_cast<int>(values.size());
    if (first == values.end()) {
        const float invalid = Meas_InvalidMark(item);
        // The bins' storage is moved into the new value, so the room is kept without allocating.
        // Old counts stay in it, but Disp_GetHistogramBin does not read them while nothing is
        // measured.
        h = {.status = SegmentHistogramStatus::Computed,
             .binCount = h.binCount,
             .unmeasured = count,
             .max = invalid,
             .min = invalid,
             .mean = invalid,
             .bins = std::move(h.bins)};
        return;
    }
    const int start = static_cast<int>(first - values.begin());
    h.max = h.min = **first;
    h.segmentOfMax = h.segmentOfMin = start;
    float sum = 0;
    int measured = 0;
    for (int segment = start; segment < count; ++segment) {
        const std::optional<float>& value = values[static_cast<std::size_t>(segment)];
        if (!value) continue;
        ++measured;
        sum += *value;
        // The first to reach an extreme keeps it.
        if (*value > h.max) {
            h.max = *value;
            h.segmentOfMax = segment;
        } else if (*value < h.min) {
            h.min = *value;
            h.segmentOfMin = segment;
        }
    }
    h.measured = measured;
    h.unmeasured = count - measured;
    h.mean = sum / static_cast<float>(measured);

    // Clears only the bins in use, so binCount must not exceed the vector's size.
    std::fill_n(h.bins.begin(), h.binCount, 0u);
    const float range = h.max - h.min;
    for (const std::optional<float>& value : values) {
        if (!value) continue;
        // With 10 bins from 2 to 12, the value 7 falls in bin 5. The maximum itself gives 10 and
        // is pulled back into bin 9 below. Equal values all go to bin 0, which avoids dividing by
        // zero.
        const auto bin = range == 0 ? 0 : static_cast<int>(static_cast<float>(h.binCount) * (*value - h.min) / range);
        ++h.bins[static_cast<std::size_t>(std::min(bin, h.binCount - 1))];
    }
    h.status = SegmentHistogramStatus::Computed;
}

unsigned Disp_GetHistogramBin(const SegmentHistogram& histogram, unsigned index, HistogramBin& bin) {
    const auto last = static_cast<unsigned>(histogram.binCount - 1);
    if (index > last) return index;
    // A single bar stands for all unmeasured segments at 100 percent; returning the same index
    // ends the walk.
    if (histogram.measured == 0) {
        bin = {static_cast<std::uint32_t>(histogram.unmeasured), histogram.min, histogram.max, 100};
        return index;
    }
    const float bins = static_cast<float>(histogram.binCount), span = histogram.max - histogram.min;
    bin.count = histogram.bins[index];
    bin.percent = static_cast<float>(bin.count * 100) / static_cast<float>(histogram.measured);
    bin.low = histogram.min + static_cast<float>(index) * span / bins;
    bin.high = histogram.min + static_cast<float>(index + 1) * span / bins;
    // With 3 bins the walk goes 0, 1, 2 and then gets 2 again, so a caller stops when the index no
    // longer advances.
    return std::min(index + 1, last);
}
