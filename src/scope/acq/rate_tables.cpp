#include "scope/acq/rate_tables.h"

#include <algorithm>

#include "base/casts.h"
#include "base/text.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/streams.h"

namespace {

// Three columns in a row share the lengths, and have the three rate ceilings.
constexpr int CeilingsPerGroup = 3;
constexpr std::array<int, CeilingsPerGroup> CeilingRateIndex{1, 2, 3};

struct ColumnGroup {
    int memoryLength;
    int readoutLength;
    int decade;
};

constexpr std::array<ColumnGroup, RecordColumnCount / CeilingsPerGroup> ColumnGroups{{
    {10'000'000, 1'000'000, 5},
    {10'000'000, 500'000, 5},
    {1'000'000, 1'000'000, 6},
    {1'000'000, 500'000, 6},
    {100'000, 100'000, 7},
    {10'000, 10'000, 8},
    {1000, 1000, 9},
    {1000, 1000, 9},
}};
constexpr int GroupsWithZoomTwin = 4;

constexpr int ValidColumn(int column) { return std::clamp(column, 0, RecordColumnCount - 1); }
constexpr int ValidTimebase(int timebase) { return std::clamp(timebase, 0, TimebaseCount - 1); }
constexpr const ColumnGroup& GroupOf(int column) { return ColumnGroups[ValidColumn(column) / CeilingsPerGroup]; }

// Times are whole numbers of 10 ps, which keeps every quotient below exact.
constexpr std::int64_t TimeUnitsPerNs = 100;
constexpr std::int64_t TimePerPoint(int timebase) {
    return NanosecondsPerDivision(ValidTimebase(timebase)) * TimeUnitsPerNs / PointsPerDivision;
}

// The rates are decimal numbers of at most two digits, which a float holds only nearly.
constexpr std::array<std::int64_t, RateCount> SampleIntervals = [] {
    std::array<std::int64_t, RateCount> intervals{};
    for (int index = 0; index < RateCount; ++index) {
        const double interval = 1e11 / RateTable[index];
        std::int64_t unit = 1;
        while (interval >= 1000.0 * static_cast<double>(unit)) unit *= 10;
        intervals[index] = static_cast<std::int64_t>(interval / static_cast<double>(unit) + 0.5) * unit;
    }
    return intervals;
}();

// The record fills the screen, unless that would take a rate above the column's ceiling. The columns fall into five
// groups of record lengths, and within a group repeat the three ceilings. The 1k group holds its ceiling over the first
// seven timebases and then slows down one rate a timebase; a record ten times longer holds it a decade, three
// timebases, longer.
struct RateGroup {
    int firstColumn;
    int shift;  // timebases
};
constexpr std::array<RateGroup, 5> RateGroups{{{0, 12}, {6, 9}, {12, 6}, {15, 3}, {18, 0}}};
constexpr int TimebasesAtCeiling = 7;
// From the second timebase past the ceiling: 200, 100 and 50 MSa/s, then 20, 10 and 5 of each decade, and from 500 Sa/s
// every rate of the table.
constexpr std::array<std::uint8_t, 29> RatesPastCeiling{4,  5,  6,  9,  10, 11, 14, 15, 16, 19, 20, 21, 24, 25, 26,
                                                        29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
// The first timebase past the ceiling takes 500 MSa/s, or 250 MSa/s in the columns that have that ceiling.
constexpr std::array<std::uint8_t, CeilingsPerGroup> RateLeavingCeiling{2, 2, 3};

constexpr std::uint8_t RateIndexOf(int column, int timebase) {
    const auto group = std::ranges::find_if(RateGroups.rbegin(), RateGroups.rend(),
                                            [column](const RateGroup& g) { return column >= g.firstColumn; });
    const int ceiling = column % CeilingsPerGroup;
    const int past = timebase - group->shift - TimebasesAtCeiling;
    if (past < 0) return CeilingRateIndex[ceiling];
    if (past == 0) return RateLeavingCeiling[ceiling];
    return RatesPastCeiling[past - 1];
}

constexpr auto RateIndexTable = [] {
    std::array<std::array<std::uint8_t, RecordColumnCount>, TimebaseCount> table{};
    for (int timebase = 0; timebase < TimebaseCount; ++timebase) {
        for (int column = 0; column < RecordColumnCount; ++column)
            table[timebase][column] = RateIndexOf(column, timebase);
    }
    return table;
}();

// In units of 10 ps, as the sample intervals.
constexpr std::int64_t ClockPeriod(int select) { return static_cast<std::int64_t>(1e11 / fpga::ClockRates[select]); }
constexpr int ClockOf200MHz = 3, ClockOf250MHz = 2;
// The four fastest rates are each a clock undivided: 2 and 1 GSa/s the fastest one, 500 and 250 MSa/s the next two.
constexpr std::array<std::uint8_t, 4> UndividedClocks{0, 0, 1, 2};

constexpr RateClock ClockFor(int index) {
    if (index < std::ssize(UndividedClocks)) {
        return {.interleave = index == 0, .clockSelect = UndividedClocks[index], .divider = 1};
    }
    // 25 and 2.5 MSa/s come from the 250 MHz clock, although the 200 MHz one would do.
    const bool quarterStep = RateTable[index] == 25e6f || RateTable[index] == 2.5e6f;
    const int select = quarterStep ? ClockOf250MHz : ClockOf200MHz;
    return {.clockSelect = static_cast<std::uint8_t>(select),
            .divider = static_cast<std::uint32_t>(SampleIntervals[index] / ClockPeriod(select))};
}

// Samples in memory for each display point.
constexpr double StoredSamplesPerPoint(int column, int timebase, int windowTimebase) {
    return static_cast<double>(TimePerPoint(windowTimebase)) /
           static_cast<double>(SampleIntervals[RateIndexTable[ValidTimebase(timebase)][ValidColumn(column)]]);
}

// The place in TimeRatioTable of the pre-decimation of a record taken at `timebase` and shown at `windowTimebase`:
// the record is thinned until the window, or all of it, fits the readout.
constexpr std::uint8_t PreDecimationIndex(int column, int timebase, int windowTimebase) {
    const ColumnGroup& group = GroupOf(column);
    const double windowSamples = StoredSamplesPerPoint(column, timebase, windowTimebase) * WindowPoints;
    double needed = std::min<double>(windowSamples, group.memoryLength) / group.readoutLength;
    if (needed <= 1) return 0;
    // 1.25 and 2.5 go up to 5, the first factor that leaves a whole number of samples for each point.
    if (needed != static_cast<double>(static_cast<std::int64_t>(needed))) needed = std::max(needed, 5.0);
    std::uint8_t index = 0;
    while (TimeRatioTable[index] < needed) ++index;
    return index;
}

// Only the columns whose readout is shorter than their memory are ever thinned; the others have no matrix.
constexpr bool IsThinned(int column) { return GroupOf(column).readoutLength < GroupOf(column).memoryLength; }
constexpr int ThinnedColumnCount = 9;

using RatioMatrix = std::array<std::array<std::uint8_t, TimebaseCount>, TimebaseCount>;

// By thinned column: row the timebase of the record, column the timebase of the window.
constexpr auto RatioIndexMatrices = [] {
    std::array<RatioMatrix, ThinnedColumnCount> matrices{};
    int place = 0;
    for (int column = 0; column < RecordColumnCount; ++column) {
        if (!IsThinned(column)) continue;
        for (int timebase = 0; timebase < TimebaseCount; ++timebase) {
            for (int window = 0; window < TimebaseCount; ++window)
                matrices[place][timebase][window] = PreDecimationIndex(column, timebase, window);
        }
        ++place;
    }
    return matrices;
}();

// The matrix of a column, or none.
constexpr const RatioMatrix* RatioMatrixOf(int column) {
    if (!IsThinned(column)) return nullptr;
    int place = 0;
    for (int before = 0; before < column; ++before) place += IsThinned(before) ? 1 : 0;
    return &RatioIndexMatrices[place];
}

// Samples per display point after the pre-decimation, by timebase and column.
constexpr auto RecordDepthTable = [] {
    std::array<std::array<float, RecordColumnCount>, TimebaseCount> table{};
    for (int timebase = 0; timebase < TimebaseCount; ++timebase) {
        for (int column = 0; column < RecordColumnCount; ++column) {
            const int factor = TimeRatioTable[PreDecimationIndex(column, timebase, timebase)];
            table[timebase][column] = static_cast<float>(StoredSamplesPerPoint(column, timebase, timebase) / factor);
        }
    }
    return table;
}();

std::string_view UnitName(RateUnit unit) { return unit == RateUnit::Hertz ? "Hz" : "Sa/s"; }

struct Prefixed {
    float mantissa;
    const char* prefix;
};

Prefixed WithPrefix(float rate) {
    if (rate >= 1e9f) return {rate / 1e9f, "G"};
    if (rate >= 1e6f) return {rate / 1e6f, "M"};
    if (rate >= 1e3f) return {rate / 1e3f, "k"};
    return {rate, ""};
}

std::array<std::string, RateCount> MakeRateTexts(RateUnit unit) {
    std::array<std::string, RateCount> texts;
    std::ranges::transform(RateTable, texts.begin(), [unit](float rate) {
        const auto [mantissa, prefix] = WithPrefix(rate);
        return Format("%g%s", mantissa, prefix).append(UnitName(unit));
    });
    return texts;
}

}  // namespace

constinit const std::array<RateClock, RateCount> RateClockTable = [] {
    std::array<RateClock, RateCount> table{};
    for (int index = 0; index < RateCount; ++index) table[index] = ClockFor(index);
    return table;
}();

int Acq_ColumnMemoryLength(int column) { return GroupOf(column).memoryLength; }
int Acq_ColumnReadoutLength(int column) { return GroupOf(column).readoutLength; }

int Acq_ColumnForZoom(int column, bool zoom) {
    const int group = column / CeilingsPerGroup;
    if (group >= GroupsWithZoomTwin) return column;
    return (group - group % 2 + (zoom ? 1 : 0)) * CeilingsPerGroup + column % CeilingsPerGroup;
}

int Acq_GetRangeClass(int column, RangeClass kind) {
    if (column != ValidColumn(column)) return -1;
    const int group = column / CeilingsPerGroup;
    switch (kind) {
    case RangeClass::Decade: return GroupOf(column).decade;
    case RangeClass::RateCeiling: return column % CeilingsPerGroup + 1;
    case RangeClass::RangeGroup: return std::max(0, 2 - group / 2);
    case RangeClass::HalfReadout: return group < GroupsWithZoomTwin ? group % 2 : 0;
    }
    return 0;
}

int Acq_RateIndex(int column, int timebase) { return RateIndexTable[ValidTimebase(timebase)][ValidColumn(column)]; }
float Acq_LookupSampleRate(int column, int timebase) { return RateTable[Acq_RateIndex(column, timebase)]; }
std::int64_t Acq_SampleInterval(int rateIndex) { return ClampedAt(SampleIntervals, rateIndex); }

std::string_view Acq_RateText(int column, int timebase, RateUnit unit) {
    static const auto& RateTexts =
        *new std::array{MakeRateTexts(RateUnit::SamplesPerSecond), MakeRateTexts(RateUnit::Hertz)};
    return RateTexts[Index(unit)][Acq_RateIndex(column, timebase)];
}

float Acq_SamplesPerPoint(int column, int timebase) {
    return RecordDepthTable[ValidTimebase(timebase)][ValidColumn(column)];
}

Decimation Acq_PreDecimation(int column, int timebase, int windowTimebase) {
    const RatioMatrix* matrix = RatioMatrixOf(ValidColumn(column));
    const int index = matrix ? (*matrix)[ValidTimebase(timebase)][ValidTimebase(windowTimebase)] : 0;
    return {.index = index, .factor = TimeRatioTable[index]};
}

int Acq_FirstTimebaseFor(int column) {
    if (column != ValidColumn(column)) return -1;
    for (int timebase = 0; timebase < TimebaseCount; ++timebase) {
        // A whole sample for each point at the least.
        if (static_cast<unsigned>(RecordDepthTable[timebase][column]) != 0) return timebase;
    }
    return -1;
}

int Acq_CopyRateIndexes(std::span<std::uint8_t> out, int column) {
    const int count = std::min(static_cast<int>(out.size()), TimebaseCount);
    for (int timebase = 0; timebase < count; ++timebase) out[timebase] = RateIndexTable[timebase][ValidColumn(column)];
    return count;
}

int Acq_SnapToTableValue(float& value, std::span<const std::uint8_t> list, std::span<const float> table) {
    int place = 0;
    while (table[list[place]] > value && place + 1 < std::ssize(list) && table[list[place + 1]] >= value) ++place;
    value = table[list[place]];
    return place;
}

namespace {

// The 1k column of a column's rate ceiling, and the code of that ceiling.
std::optional<SegmentStream> CeilingColumnOf(int column) {
    static constexpr std::array<int, CeilingsPerGroup> CodeByCeiling{1, 6, 3};
    const int ceiling = Acq_GetRangeClass(column, RangeClass::RateCeiling);
    if (ceiling < 1) return std::nullopt;
    const int place = ceiling - 1;
    return SegmentStream{.code = CodeByCeiling[place], .column = RecordColumnCount - CeilingsPerGroup + place};
}

}  // namespace

std::optional<SegmentStream> Acq_SegmentStreamFor(int column) { return CeilingColumnOf(column); }

std::optional<SegmentStream> Acq_SpectrumRateColumn(int samplingIndex) { return CeilingColumnOf(samplingIndex); }

std::string Acq_FormatRate(float rate, RateUnit unit) {
    auto [mantissa, prefix] = WithPrefix(rate);
    if (unit == RateUnit::Hertz && *prefix == 'k') prefix = "K";
    // One decimal where the rate has one: without it 2.5 MSa/s would read 2MSa/s, and 0.5 Sa/s no samples at all.
    std::string number = Format("%.1f", mantissa);
    if (number.ends_with(".0")) number.resize(number.size() - 2);
    return number.append(prefix).append(UnitName(unit));
}
