/*
 * Turns a channel's screen samples into limits per column and judges samples against them. A band
 * takes the lowest and highest code around each column and adds the tolerance, while a user mask
 * is traced side by side from its polygons into one code range per column. Both judgements go
 * through a shared walk that hands over the samples column by column and ends at the first
 * violation. The reduction of a reference groups its samples the same way, so its columns line up
 * with that walk.
 */
#include "scope/apps/limits/mask_limits.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int HighestCode = 255;

// The ratios whose columns take alternating numbers of samples, so that they stay on the screen's grid.
enum class Grouping { Pairs25, Pairs125, Quarter125, Plain };
constexpr float TwoAndAHalf = 2.5f;
constexpr float TwelveAndAHalf = 12.5f;
constexpr float OneAndAQuarter = 1.25f;

// The comparison is exact, which works because 1.25, 2.5 and 12.5 have exact binary forms; a ratio
// that is merely close to one of them is walked as Plain.
Grouping GroupingOf(float ratio) {
    if (ratio == TwoAndAHalf) return Grouping::Pairs25;
    if (ratio == TwelveAndAHalf) return Grouping::Pairs125;
    if (ratio == OneAndAQuarter) return Grouping::Quarter125;
    return Grouping::Plain;
}

float ColumnRatio(float ratio) { return ratio > 1 ? ratio : 1; }

// The samples of a column, for columns 0..999 in order; samples are consumed one after the other.
int SamplesOfColumn(Grouping grouping, float ratio, int column) {
    // The patterns average out to the ratio: 3 + 2 samples fill two columns at 2.5, 13 + 12 fill
    // two at 12.5, and 1 + 1 + 1 + 2 fill four at 1.25. Plain rounds up, so a ratio of 2.2 takes 3
    // for every column.
    switch (grouping) {
    case Grouping::Pairs25: return column % 2 == 0 ? 3 : 2;
    case Grouping::Pairs125: return column % 2 == 0 ? 13 : 12;
    case Grouping::Quarter125: return column % 4 == 3 ? 2 : 1;
    case Grouping::Plain: break;
    }
    // While the count taken is below the ratio.
    return std::max(1, static_cast<int>(std::ceil(ratio)));
}

// Calls visit(column, sample index) for every sample in walking order until it returns true or the samples end.
template <class Visit>
bool WalkColumns(const ScreenSamples& screen, Visit&& visit) {
    const float ratio = ColumnRatio(screen.ratio);
    const Grouping grouping = GroupingOf(ratio);
    const std::size_t count = screen.samples.size();
    std::size_t next = 0;
    // The sample index runs on across the columns, so none is skipped or visited twice; a short
    // record ends the walk early and leaves the remaining columns unjudged.
    for (int column = 0; column < TestedColumns && next < count; ++column) {
        const int take = SamplesOfColumn(grouping, ratio, column);
        for (int n = 0; n < take && next < count; ++n, ++next) {
            if (visit(column, next)) return true;
        }
    }
    return false;
}

struct Envelope {
    std::array<int, LimitColumns> high{};
    std::array<int, LimitColumns> low{};
};

Envelope ColumnEnvelope(const ScreenSamples& screen) {
    Envelope envelope;
    const auto samples = screen.samples;
    if (screen.points) {
        for (int column = 0; column < LimitColumns; ++column) {
            const int code = column < std::ssize(samples) ? samples[column] : CentreCode;
            envelope.high[column] = envelope.low[column] = code;
        }
        return envelope;
    }
    const float ratio = ColumnRatio(screen.ratio);
    // When the screen shows the whole record, column 1000 would begin just past its end, as 1000 *
    // 2.5 = 2500 does in a record of 2500. It then reads the samples of column 999.
    const bool exact = screen.ratio * static_cast<float>(TestedColumns) == static_cast<float>(screen.recordLength);
    for (int column = 0; column < LimitColumns; ++column) {
        const int place = exact && column == TestedColumns ? TestedColumns - 1 : column;
        // The start is computed from the column instead of running on as in the walk, so
        // neighbours can share a sample: at 2.5, column 0 reads samples 0..2 and column 1 reads
        // 2..4.
        const auto first = static_cast<std::size_t>(static_cast<float>(place) * ratio);
        int high = -1, low = -1;
        for (std::size_t i = first; static_cast<float>(i - first) < ratio && i < samples.size(); ++i) {
            high = high < 0 ? samples[i] : std::max<int>(high, samples[i]);
            low = low < 0 ? samples[i] : std::min<int>(low, samples[i]);
        }
        // Past the samples the column repeats the last one that has any.
        if (high < 0) {
            high = column > 0 ? envelope.high[column - 1] : CentreCode;
            low = column > 0 ? envelope.low[column - 1] : CentreCode;
        }
        envelope.high[column] = high;
        envelope.low[column] = low;
    }
    return envelope;
}

std::int16_t ClampCode(int code) { return static_cast<std::int16_t>(std::clamp(code, 0, HighestCode)); }

// Widens every area's column range by one code; a column not yet covered takes the code alone.
class AreaBuilder {
public:
    AreaBuilder(std::array<std::uint16_t, LimitColumns>& upper, std::array<std::uint16_t, LimitColumns>& lower)
        : upper_(upper), lower_(lower) {}

    void update(int column, int code) {
        if (column < 0 || column >= LimitColumns) return;
        const auto value = static_cast<std::uint16_t>(code);
        // An upper of 0 marks the column as uncovered, so codes have to stay above 0; a y of
        // -100..100 around the centre gives 28..228.
        if (upper_[column] == 0) {
            upper_[column] = lower_[column] = value;
        } else {
            upper_[column] = std::max(upper_[column], value);
            lower_[column] = std::min(lower_[column], value);
        }
    }

    struct End {
        int column;
        int code;
    };

    // Traces one side of the polygon, both ends included. Vertical, level and very short sides are
    // dealt with first, which also keeps the slope's divisor from being 0.
    void edge(End a, End b) {
        if (a.column > b.column) std::swap(a, b);
        if (a.column == b.column) {
            update(a.column, a.code);
            update(a.column, b.code);
            return;
        }
        if (a.code == b.code) {
            for (int column = a.column; column <= b.column; ++column) update(column, a.code);
            return;
        }
        // On the screen's pixels: three for every four columns, two for every code.
        constexpr int PixelsPerFourColumns = 3, ColumnsPerGroup = 4, PixelsPerCode = 2;
        const int pixelA = a.column * PixelsPerFourColumns / ColumnsPerGroup;
        const int pixelB = b.column * PixelsPerFourColumns / ColumnsPerGroup;
        // Columns 4 and 5 both fall on pixel 3, for example. Such a side has no slope, so each of
        // its columns covers both codes.
        if (pixelA == pixelB) {
            for (int column = a.column; column <= b.column; ++column) {
                update(column, a.code);
                update(column, b.code);
            }
            return;
        }
        const int rowA = (a.code - CentreCode) * PixelsPerCode;
        const int rowB = (b.code - CentreCode) * PixelsPerCode;
        const float slope = static_cast<float>(rowB - rowA) / static_cast<float>(pixelB - pixelA);
        // t counts pixels, and every third pixel fills two columns. From column 500, code 128 to
        // column 504, code 134 the slope is 12 / 3 = 4, and the codes are 128, 130, 132, 132, 134.
        for (int column = a.column, t = 0; column <= b.column; ++column, ++t) {
            const int row = static_cast<int>(static_cast<float>(t) * slope + static_cast<float>(rowA));
            const int code = row / PixelsPerCode + CentreCode;
            update(column, code);
            // Four columns take three rows.
            if ((t + 1) % PixelsPerFourColumns == 0 && column + 1 <= b.column) update(++column, code);
        }
    }

private:
    std::array<std::uint16_t, LimitColumns>& upper_;
    std::array<std::uint16_t, LimitColumns>& lower_;
};

}  // namespace

namespace {

// Spreads the envelope sideways first, over a window that is cut short at the screen's edges, and
// then adds the codes to the extremes found there.
ColumnLimits Widen(const ScreenSamples& screen, int columns, int codes, bool openEnds) {
    const Envelope envelope = ColumnEnvelope(screen);
    ColumnLimits limits;
    const int last = LimitColumns - 1;
    for (int column = 0; column < LimitColumns; ++column) {
        const int from = std::max(0, column - columns), to = std::min(last, column + columns);
        int high = envelope.high[from], low = envelope.low[from];
        for (int other = from + 1; other <= to; ++other) {
            high = std::max(high, envelope.high[other]);
            low = std::min(low, envelope.low[other]);
        }
        // With columns = 10 the open ones are 0..9 and 991..1000.
        const bool open = openEnds && (column < columns || column > last - columns);
        limits.upper[column] = open ? HighestCode : ClampCode(high + codes);
        limits.lower[column] = open ? 0 : ClampCode(low - codes);
    }
    return limits;
}

}  // namespace

ColumnLimits Mask_ToleranceLimits(const ScreenSamples& screen, int columns, int codes) {
    return Widen(screen, columns, codes, true);
}

ColumnLimits Gng_AutoTemplate(const ScreenSamples& screen, int codes) { return Widen(screen, codes, codes, false); }

int Gng_ToleranceCodes(float percent) {
    // 5 percent is 12.5 codes and gives 12. The byte keeps the low eight bits, so 104 percent, 260
    // codes, gives 4.
    return static_cast<std::uint8_t>(static_cast<int>(percent * GngCodesPerPercent));
}

void Limits_ReduceToColumns(float ratio, std::span<const std::uint16_t> samples, bool keepLowest,
                            std::span<std::int16_t, LimitColumns> table) {
    const float columnRatio = ColumnRatio(ratio);
    const Grouping grouping = GroupingOf(columnRatio);
    std::size_t next = 0;
    for (int column = 0; column < TestedColumns && next < samples.size(); ++column) {
        const int take = SamplesOfColumn(grouping, columnRatio, column);
        int kept = samples[next];
        for (int n = 0; n < take && next < samples.size(); ++n, ++next) {
            kept = keepLowest ? std::min<int>(kept, samples[next]) : std::max<int>(kept, samples[next]);
        }
        // The extreme is picked from the full values and cut to its low byte afterwards. Columns
        // that the samples do not reach keep their old limits.
        table[column] = ClampCode(kept & 0xFF);
    }
}

AreaLimits Mask_AreaLimits(std::span<const MaskArea, MaskAreaCount> areas) {
    AreaLimits limits;
    for (int area = 0; area < MaskAreaCount; ++area) {
        std::vector<AreaBuilder::End> ends;
        for (const MaskPoint& point : areas[area].points) {
            // Unused slots are passed over, so the points on either side of one are joined
            // directly. Offsets from the centre become columns and codes: x -200, y 25 is column
            // 300, code 153.
            if (point.used == 1) ends.push_back({point.x + CentreColumn, point.y + CentreCode});
        }
        if (ends.size() < MinPolygonPoints) continue;
        limits.valid[area] = true;
        AreaBuilder builder(limits.upper[area], limits.lower[area]);
        // The modulo joins the last point to the first. A column holds a single range, so a gap
        // between two parts of the polygon in the same column counts as inside.
        for (std::size_t e = 0; e < ends.size(); ++e) builder.edge(ends[e], ends[(e + 1) % ends.size()]);
    }
    return limits;
}

bool Mask_LeavesBand(const ScreenSamples& screen, const ColumnLimits& limits) {
    // At the three grouped ratios a sample above 255 does fail, even in an open column.
    const bool plain = GroupingOf(ColumnRatio(screen.ratio)) == Grouping::Plain;
    return WalkColumns(screen, [&](int column, std::size_t index) {
        const int sample = screen.samples[index];
        const bool above = sample > limits.upper[column] && (!plain || sample <= HighestCode);
        return sample < limits.lower[column] || above;
    });
}

bool Mask_EntersArea(const ScreenSamples& screen, const AreaLimits& limits, bool vectors) {
    return WalkColumns(screen, [&](int column, std::size_t index) {
        const int sample = screen.samples[index];
        const bool hasNext = index + 1 < screen.samples.size();
        const int next = hasNext ? screen.samples[index + 1] : sample;
        for (int area = 0; area < MaskAreaCount; ++area) {
            const int high = limits.upper[area][column], low = limits.lower[area][column];
            // Without the test for 0, a free column would read as the range 0..0 and catch a
            // sample of 0.
            if (!limits.valid[area] || high == 0) continue;
            if (sample >= low && sample <= high) return true;
            // From here only a full crossing counts. With the area at 100..150, samples 180 and 90
            // cross it; 180 followed by 120 is left to the second sample's own turn.
            if (!vectors || !hasNext) continue;
            // The line to the next sample crosses the area.
            if ((sample > high && next < low) || (sample < low && next > high)) return true;
        }
        return false;
    });
}

std::array<std::uint8_t, MaskPixelColumns> Mask_PixelLimits(std::span<const std::int16_t, LimitColumns> limits) {
    std::array<std::uint8_t, MaskPixelColumns> pixels{};
    constexpr int PixelsPerGroup = 3, ColumnsPerGroup = 4;
    for (int group = 0; group < MaskPixelColumns / PixelsPerGroup; ++group) {
        for (int k = 0; k < PixelsPerGroup; ++k) {
            // The columns left out are 0, 4, 8 and so on: pixels 0..2 take columns 1..3, pixel 3
            // takes column 5 and pixel 749 takes column 999.
            pixels[group * PixelsPerGroup + k] =
                static_cast<std::uint8_t>(ClampCode(limits[group * ColumnsPerGroup + k + 1]));
        }
    }
    return pixels;
}

void Limits_Count(TestResult result, std::uint32_t& fails, std::uint32_t& total) {
    if (result == TestResult::None) return;
    // Passes stop counting at the limit, while failures go on until they reach the same limit, so
    // fails does not overtake total.
    if (total < MostCounted) {
        ++total;
        if (result == TestResult::Failed) ++fails;
    } else if (result == TestResult::Failed && fails < MostCounted) {
        ++fails;
    }
}
