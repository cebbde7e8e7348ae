// The data log's record: up to 10,000 samples of eight items with their time stamps, the running plot range and the
// statistics of each item, and the plot ranges and limits of the views. The first 992 bytes of the run data are the
// record file's, as they lie here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "scope/storage/setup/dlog_settings.h"

inline constexpr std::uint32_t DlogMostSamples = 10000;
inline constexpr int DlogSourceCount = 19;  // CH1..CH4, MATH, two expressions, two waves, DVM, DMM, 8 measurements
inline constexpr std::uint8_t DlogNoUnit = 255;
inline constexpr std::int8_t DlogInvalid = 1;  // the status byte of a value that is not valid
inline constexpr std::int8_t DlogValid = 0;

enum class DlogSource : std::uint8_t {
    Ch1,
    Ch2,
    Ch3,
    Ch4,
    Math,
    Expression1,
    Expression2,
    WaveA1,  // listed but without a reader: always logged as not valid
    WaveA2,
    Voltmeter,
    Multimeter,
    Measurement1,
    Measurement8 = Measurement1 + 7,
};

enum class DlogStat : std::uint8_t { Max, Min, Mean, Variance, StdDev };
inline constexpr int DlogStatCount = 5;

#pragma pack(push, 4)
struct DlogAxisRange {
    float bottom = 0;
    float perDivision = 0;
};

struct DlogXyAxis {
    float xBottom = 0;
    float xPerDivision = 0;
    float yBottom = 0;
    float yPerDivision = 0;
    std::uint32_t reserved = 0;
};

// The histogram's range, and a copy of it taken after every sample.
struct DlogHistRange {
    float max = 0;
    float min = 0;
    float maxCopy = 0;
    float minCopy = 0;
    std::array<std::uint8_t, 4> invalid{};  // of the four above
};

// {upper, lower, centre, span} of the trend and histogram; {x upper, x lower, y upper, y lower} of XY.
using DlogPlotLimits = std::array<float, 4>;

struct DlogRunData {
    PerDlogItem<float> rangeMax{};
    PerDlogItem<float> rangeMin{};
    PerDlogItem<std::uint8_t> rangeMaxInvalid{};
    PerDlogItem<std::uint8_t> rangeMinInvalid{};
    PerDlogItem<std::uint8_t> unitIndex{};
    PerDlogItem<std::uint8_t> hasValid{};
    std::array<std::uint8_t, 8> reserved1{};
    PerDlogItem<std::uint32_t> validCount{};
    std::uint32_t sampleCount = 0;
    std::uint32_t writeIndex = 0;
    PerDlogItem<float> statMax{};
    PerDlogItem<float> statMin{};
    PerDlogItem<float> statMean{};
    PerDlogItem<float> statVariance{};
    PerDlogItem<float> statStdDev{};
    std::array<PerDlogItem<std::uint8_t>, DlogStatCount> statNotAvailable{};
    PerDlogItem<DlogAxisRange> trendAxis{};
    std::array<DlogXyAxis, 2> xyAxis{};
    PerDlogItem<DlogHistRange> histRange{};
    PerDlogItem<DlogPlotLimits> trendLimits{};
    PerDlogItem<DlogPlotLimits> xyLimits{};
    PerDlogItem<DlogPlotLimits> histLimits{};
};
#pragma pack(pop)
inline constexpr std::size_t DlogRunDataFileBytes = 992;
static_assert(sizeof(DlogRunData) == DlogRunDataFileBytes);
static_assert(offsetof(DlogRunData, validCount) == 104 && offsetof(DlogRunData, statMax) == 144);
static_assert(offsetof(DlogRunData, trendAxis) == 344 && offsetof(DlogRunData, histRange) == 448);
static_assert(offsetof(DlogRunData, trendLimits) == 608 && offsetof(DlogRunData, histLimits) == 864);

// The samples themselves: item i's sample n at i x 10000 + n.
struct DlogSamples {
    std::array<float, DlogItemCount * DlogMostSamples> values{};
    std::array<std::int8_t, DlogItemCount * DlogMostSamples> flags{};
    std::array<std::uint32_t, DlogMostSamples> times{};  // ms since the start of the recording
};

struct DlogLog {
    DlogRunData run;
    DlogSamples samples;
};

// One reading of a source.
struct DlogReading {
    float value = 0;
    bool valid = false;
};
using DlogReader = std::function<DlogReading(DlogSource source)>;

inline std::span<const float> Dlog_ItemValues(const DlogLog& log, int item) {
    return std::span(log.samples.values).subspan(static_cast<std::size_t>(item) * DlogMostSamples, DlogMostSamples);
}
inline std::span<const std::int8_t> Dlog_ItemFlags(const DlogLog& log, int item) {
    return std::span(log.samples.flags).subspan(static_cast<std::size_t>(item) * DlogMostSamples, DlogMostSamples);
}

void AppView_ResetLog(DlogLog& log);

// Appends one sample of every item. False, and nothing written, when the log is full.
// The caller publishes the new count only after this returns, so a reader never sees a half-written sample.
bool AppView_AppendSample(DlogLog& log, std::uint32_t timeMs, const PerDlogItem<DlogReading>& readings);

// Reads each distinct source of the items once and appends the sample. True when the first valid sample of an item
// came, which changes the value axes.
struct DlogSampleResult {
    bool appended = false;
    bool firstValid = false;
};
DlogSampleResult AppView_TakeSample(DlogLog& log, const DlogItemSet& items, const DlogReader& read,
                                    std::uint32_t timeMs);
