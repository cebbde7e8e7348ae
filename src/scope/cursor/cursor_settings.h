// The cursor sets: one for each waveform window of each layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/acq/source.h"

// Up to Bus2 the numbers are those of TraceSource.
enum class CursorSource : std::int8_t {
    None = -1,
    Ch1,
    Ch2,
    Ch3,
    Ch4,
    Ref1,
    Ref2,
    Ref3,
    Ref4,
    Math,
    Digital,
    Bus1,
    Bus2,
    SpectrumNormal,
    SpectrumMaxHold,
    SpectrumMinHold,
    SpectrumAverage,
    XyCh1Ch2,
    XyCh3Ch4,
    XyRef1Ref2,
    XyRef3Ref4,
    XyNone,
};

// The cursors of an analog view read the digital lines that it is made of.
constexpr CursorSource CursorSourceOf(TraceSource source) {
    return IsAnalogView(source) ? CursorSource::Digital : static_cast<CursorSource>(source);
}

// The digital channels and the buses have no level to measure and a one-line readout.
constexpr bool IsLogicSource(CursorSource source) {
    return source >= CursorSource::Digital && source <= CursorSource::Bus2;
}

// Time: the two vertical lines (the menu's "H Cursor"). TimeAndLevel adds the two horizontal lines ("V Cursor").
enum class CursorMode : std::uint8_t { Off, Time, TimeAndLevel };

// The line of a pair that the knob moves.
enum class CursorLine : std::uint8_t { Both, First, Second };

enum class CursorTimeUnit : std::uint8_t { Seconds, Hertz, Ratio, Phase };
enum class CursorLevelUnit : std::uint8_t { Base, Percent };

// The kinds of waveform window, in the order of the grid images of one graticule style.
enum class WindowKind : std::uint8_t { Single, Dual, Quad, ZoomOverview, Lower, XyOverview, XyPlot };
inline constexpr int WindowKindCount = 7;

#pragma pack(push, 4)
struct CursorSet {
    std::int16_t levelPosA = 1;  // rows from the top of the window
    std::int16_t levelPosB = 1;
    std::int32_t timePosA = 1;  // display points 1..1000; columns in the XY plot
    std::int32_t timePosB = 1;
    CursorSource source = CursorSource::Ch1;
    CursorSource xySource = CursorSource::Ch1;  // the vertical source of an XY pair
    CursorLine timeLine = CursorLine::Both;
    CursorLine levelLine = CursorLine::Both;
    CursorTimeUnit horizontalUnit = CursorTimeUnit::Seconds;
    CursorLevelUnit verticalUnit = CursorLevelUnit::Base;
    CursorMode mode = CursorMode::Off;
    std::uint8_t badgeColumn = 0;  // not 0: the knob moves the level lines, and the badges stand at their column
    std::int16_t percentRef0 = 0;  // rows of 0 % and 100 %
    std::int16_t percentRef100 = 0;
    std::int32_t ratioRef0 = 0;  // display points of 0 % and 100 %
    std::int32_t ratioRef100 = 0;
    std::int32_t phaseRef0 = 0;  // display points of 0 and 360 degrees
    std::int32_t phaseRef360 = 0;
    CursorSource barSource = CursorSource::None;  // the source that the readout bar was last built for
    std::uint8_t background = 0;                  // the readout bar: 0 black, else see-through
    WindowKind window = WindowKind::Single;
    std::uint8_t locked = 0;
    std::array<std::uint8_t, 4> reserved{};
};
#pragma pack(pop)
static_assert(sizeof(CursorSet) == 48 && offsetof(CursorSet, source) == 12);
static_assert(offsetof(CursorSet, percentRef0) == 20 && offsetof(CursorSet, barSource) == 40);

// In the order of the setup image.
struct CursorSetTable {
    CursorSet main;
    std::array<CursorSet, MaxChannels> split;  // by channel
    CursorSet xyOverview;
    CursorSet xyPlot;
    CursorSet zoomOverview;
    CursorSet lower;  // the zoom window, and the split spectrum and FFT views
};
inline CursorSetTable CursorSets;

// The set that the keys and the knob edit, and its working copy, which the readouts are computed from.
inline CursorSet* ActiveCursorSet = &CursorSets.main;
inline CursorSet CursorRecord;

// The window that the cursors are drawn in.
inline WindowKind CursorLayoutIndex = WindowKind::Single;

// Cursors that are switched on under an overview are first to be placed inside the lower window.
inline bool CursorPlacementRequest = false;

// Where a default setup puts the cursors: at a quarter and three quarters of each window.
constexpr CursorSetTable DefaultCursorSets() {
    struct Pair {
        std::int16_t a, b;
    };
    const auto placed = [](Pair level, Pair time, Pair reference) {
        return CursorSet{.levelPosA = level.a,
                         .levelPosB = level.b,
                         .timePosA = time.a,
                         .timePosB = time.b,
                         .percentRef0 = level.b,
                         .percentRef100 = level.a,
                         .ratioRef0 = reference.a,
                         .ratioRef100 = reference.b,
                         .phaseRef0 = reference.a,
                         .phaseRef360 = reference.b};
    };
    constexpr Pair Quarters{250, 750};
    constexpr Pair NearCentre{375, 625};
    CursorSetTable sets{
        .main = placed({100, 300}, Quarters, Quarters),
        .split = {},
        .xyOverview = placed({19, 58}, NearCentre, NearCentre),
        .xyPlot = placed({79, 238}, {80, 240}, {80, 240}),
        .zoomOverview = placed({19, 58}, NearCentre, Quarters),
        .lower = placed({79, 238}, Quarters, Quarters),
    };
    for (int channel = 0; CursorSet & set : sets.split) {
        set = placed({60, 180}, Quarters, Quarters);
        set.source = CursorSourceOf(ChannelSource(channel++));
    }
    return sets;
}
