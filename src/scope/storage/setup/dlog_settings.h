// The settings of the data log and of timed saving.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/core/view_code.h"
#include "scope/storage/setup/plot_settings.h"

inline constexpr int DlogItemCount = 8;

inline constexpr std::uint8_t DlogNoMeasurement = 255;  // the item of an item that logs no measurement

template <typename T>
using PerDlogItem = std::array<T, DlogItemCount>;

#pragma pack(push, 4)
// What is logged, and how each view shows it. Offsets are in hundredths of a division.
struct DlogItemSet {
    struct Measurement {
        std::uint8_t item = DlogNoMeasurement;
        std::uint8_t group = 0;
        std::uint8_t source = 0;
        std::uint8_t secondSource = 0;
    };
    PerDlogItem<std::uint8_t> source{};
    PerDlogItem<std::uint8_t> colour{0, 1, 2, 3, 4, 5, 6, 7};
    std::uint8_t currentItem = 0;
    std::uint8_t itemCount = DlogItemCount;
    std::uint16_t reserved1 = 0;
    PerDlogItem<Measurement> measure{};

    PerDlogItem<std::uint8_t> enabled{1, 1, 1, 1};
    PerDlogItem<float> scale{1, 1, 1, 1, 1, 1, 1, 1};
    PerDlogItem<std::int16_t> offset{};
    std::uint8_t trendListPos = 0;
    std::uint8_t trendItem = 0;
    std::uint8_t trendItemPos = 0;
    std::uint8_t trendRangeMode = 0;
    std::uint32_t reserved2 = 0;

    PerDlogItem<std::uint8_t> xyRole{1, 3};  // none, x1, x2, y1, y2
    std::array<float, 2> xyYScale{1, 1};
    std::array<std::int16_t, 2> xyYOffset{};
    std::array<float, 2> xyXScale{1, 1};
    std::array<std::int16_t, 2> xyXOffset{};
    std::uint8_t xyListPos = 0;
    std::uint8_t xyRolePos = 0;
    std::uint8_t xyPair = 0;
    std::uint8_t xyPairCount = 1;
    std::uint8_t xyRangeMode = 0;
    std::uint8_t xyCursorAxis = 0;
    std::uint16_t reserved3 = 0;

    PerDlogItem<std::uint8_t> statsEnabled{1, 1, 1, 1};
    std::uint8_t histListPos = 0;
    std::uint8_t histItem = 0;
    std::uint8_t histItemPos = 0;
    std::uint8_t histBinCursor = 1;
    std::uint8_t histRange = 0;
    std::uint8_t histDisplay = 0;  // bars, sigma bands, cumulative curve
    std::uint8_t histRangeMode = 0;
    std::array<std::uint8_t, 9> reserved4{};
};

// The sampling interval and the duration of a recording, as the settings and the record file both hold them.
struct DlogTimeBlock {
    struct Interval {
        std::int16_t hours = 0;
        std::uint8_t minutes = 0;
        std::uint8_t seconds = 0;
        std::int16_t millis = 200;
    };
    Interval interval;
    Interval savedInterval;  // kept while the sample mode is "User Select"
    std::int16_t durationHours = 0;
    std::uint8_t durationMinutes = 30;
    std::uint8_t durationSeconds = 0;
    std::uint8_t durationInfinite = 0;
    std::uint8_t reserved1 = 0;
    std::int16_t durationMillis = 0;
    float intervalSec = 0.2f;
    float savedIntervalSec = 0.2f;
    float durationSec = 1800;
    std::uint32_t reserved2 = 0;
};

struct DlogSettingsRecord {
    std::uint8_t running = 0;
    std::uint8_t viewKind = 0;  // trend, XY, histogram
    std::uint8_t statsShown = 0;
    std::uint8_t legendShown = 1;
    std::uint8_t reserved1 = 0;
    std::uint8_t fullScreen = 0;
    std::uint8_t saveMode = 2;
    std::uint8_t sampleMode = 0;
    View viewCode = View::Scope;
    View prevViewCode = View::Scope;  // the view whose window layout was applied last
    std::uint8_t savedDisplayMode = 0;
    std::uint8_t timeDivIndex = 0;
    double timeOffset = 0;  // s, at the plot's left edge
    DlogItemSet liveSet;    // edited by the menus
    DlogItemSet recordSet;  // of the running or loaded record

    DlogTimeBlock timing;

    PlotCursors cursors;
    PlotSpan trendVisible;
    PlotSpan xyVisible;
    std::int32_t gateIndex = 0;
    std::uint8_t gateByValue = 0;
    std::uint8_t reserved4 = 0;
    std::int16_t gatePermille = 0;
    float gateValue = 0;
    EndOfRunPulse pulse;
    PlotLimitBox limits;
    std::array<std::int32_t, 2> histLimitLine{200, 400};
    std::array<std::uint8_t, 8> reserved5{};

    std::array<std::uint8_t, 2> builtInParamOn{};
    std::uint8_t builtInParamIndex = 0;
    std::uint8_t builtInParamOnShown = 0;
    std::array<float, 2> builtInLevelA{0.72f, 0.7f};  // volts
    std::array<float, 2> builtInLevelB{0.78f, 4.0f};
    std::array<float, 2> builtInLevelC{0.02f, 0.01f};
    std::array<std::uint8_t, 40> reserved6{};
    std::uint8_t builtInSetup = 0;
    std::uint8_t infoShown = 0;
    std::array<std::uint8_t, 14> reserved7{};
};

struct TimedSaveRecord {
    std::uint8_t active = 0;
    std::uint8_t sourceCode = 0;
    std::uint8_t sourceListPos = 0;
    std::uint8_t saveKind = 0;  // screen image, waveform
    std::uint32_t reserved = 0;
    float intervalSec = 2;
    float durationSec = 300;
};
#pragma pack(pop)
static_assert(sizeof(DlogItemSet) == 180 && sizeof(DlogSettingsRecord) == 604 && sizeof(TimedSaveRecord) == 16);
static_assert(sizeof(DlogTimeBlock) == 36 && offsetof(DlogTimeBlock, durationHours) == 12 &&
              offsetof(DlogTimeBlock, durationMillis) == 18 && offsetof(DlogTimeBlock, intervalSec) == 20);
static_assert(offsetof(DlogSettingsRecord, timing) == 380 && offsetof(DlogSettingsRecord, cursors) == 416 &&
              offsetof(DlogSettingsRecord, limits) == 484);

inline DlogSettingsRecord DlogSettings;
inline TimedSaveRecord TimedSaveSettings;
