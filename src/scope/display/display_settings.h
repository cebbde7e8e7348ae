// The stored settings of the screen: layout, selections, intensities, graticule, drawing order and the beeper level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/acq/source.h"

enum class GraticuleType : std::int8_t { Full, Grid, Cross, Frame };
inline constexpr int GraticuleTypeCount = 4;

// How many waveform windows share the screen.
enum class DisplayLayout : std::uint8_t { Single, TwoWindows, FourWindows };

// The two sources of the XY display; the first is on the X axis.
enum class XyPair : std::uint8_t { None, Ch12, Ch34, Ref12, Ref34 };

inline constexpr int MaxWaveWindows = 4;

// The window choice of a split layout when no window is picked, as the last shown trace of the layout went away.
inline constexpr std::uint8_t NoWaveWindow = 0xFF;

// The slots of `selectedWaveWindow`, one for each split layout.
inline constexpr std::size_t OfTwoWindows = 0, OfFourWindows = 1;

#pragma pack(push, 4)

struct DisplaySettingsRecord {
    std::uint16_t reserved0 = 500;
    std::uint8_t reserved2 = 0;
    GraticuleType graticuleType = GraticuleType::Full;
    std::uint8_t reserved4 = 1;
    std::uint8_t reserved5 = 0;
    DisplayLayout displayLayout = DisplayLayout::Single;
    TraceSource selectedTrace = TraceSource::Ch1;
    // The picked window of each split layout: of two 0 upper, 1 lower; of four 0..3 row by row; or NoWaveWindow.
    std::array<std::uint8_t, 2> selectedWaveWindow{};
    std::uint8_t xyActiveFlag = 0;  // 1 while the XY view is shown
    XyPair xyPair = XyPair::Ch12;
    std::array<TraceSource, 2> splitWindowSource{TraceSource::Ch1, TraceSource::None};  // upper and lower of two
    std::uint8_t reserved14 = 0;
    std::int8_t waveIntensity = 50;       // percent, 0..100
    std::int8_t graticuleIntensity = 50;  // percent, 10..100 in tens
    std::int8_t backlight = 80;           // percent, 2..100 in twos
    std::int16_t xyXSource = 0;
    std::int16_t xyYSource = 1;
    std::uint8_t screenSaverOn = 1;
    std::uint8_t reserved23 = 0;
    std::int16_t screenSaverMinutes = 60;  // 1..180
    std::array<std::uint8_t, 6> reserved26{};
};
static_assert(sizeof(DisplaySettingsRecord) == 32);
static_assert(offsetof(DisplaySettingsRecord, displayLayout) == 6 && offsetof(DisplaySettingsRecord, xyPair) == 11);
static_assert(offsetof(DisplaySettingsRecord, waveIntensity) == 15 && offsetof(DisplaySettingsRecord, xyXSource) == 18);
static_assert(offsetof(DisplaySettingsRecord, screenSaverMinutes) == 24);

// A permutation of 0..3 in four 2-bit fields, the front entry lowest.
struct PackedOrder {
    std::uint16_t bits = 0b11'10'01'00;

    // The entry at `depth`, 0 being the front.
    constexpr int at(int depth) const { return (bits >> (2 * depth)) & 0b11; }
    constexpr bool operator==(const PackedOrder&) const = default;
};

// The entries of TraceOrderRecord::traceGroupOrder.
enum class TraceGroup : std::uint8_t { Channels, References, Math, Digital };

// Which trace lies on top of which.
struct TraceOrderRecord {
    PackedOrder traceGroupOrder;
    PackedOrder channelOrder;  // of channels 0..3
    PackedOrder refOrder;      // of references 0..3
    std::uint16_t reserved = 0;
};
static_assert(sizeof(TraceOrderRecord) == 8);

struct BeeperSettingsRecord {
    static constexpr std::int8_t Muted = -1;
    static constexpr std::int8_t MaxLevel = 9;

    std::int8_t beeperPrevLevel = 0;  // before the last step
    std::int8_t beeperLevel = 0;      // Muted or 0..MaxLevel
    std::int8_t beeperOn = 0;         // 1 while the level is not Muted
    std::array<std::uint8_t, 9> reserved{};
};
static_assert(sizeof(BeeperSettingsRecord) == 12);

#pragma pack(pop)

inline DisplaySettingsRecord DisplaySettings;
inline BeeperSettingsRecord BeeperSettings;

// A setup holds the drawing order twice: the order in force, and the copy that applying a setup loads it from.
inline TraceOrderRecord LiveTraceOrder;
inline TraceOrderRecord TraceOrderSettings;

inline bool Disp_IsSplitLayout() { return DisplaySettings.displayLayout != DisplayLayout::Single; }

// 1, 2 or 4.
inline int Disp_WaveWindowCount() {
    return DisplaySettings.displayLayout == DisplayLayout::TwoWindows    ? 2
           : DisplaySettings.displayLayout == DisplayLayout::FourWindows ? MaxWaveWindows
                                                                         : 1;
}

// The selected waveform window of the layout in force, from 0; -1 when a split layout has none picked.
inline int SelectedWaveWindow() {
    const auto window = [](std::uint8_t choice) { return choice == NoWaveWindow ? -1 : int{choice}; };
    if (DisplaySettings.displayLayout == DisplayLayout::TwoWindows)
        return window(DisplaySettings.selectedWaveWindow[OfTwoWindows]);
    if (DisplaySettings.displayLayout == DisplayLayout::FourWindows)
        return window(DisplaySettings.selectedWaveWindow[OfFourWindows]);
    return 0;
}
