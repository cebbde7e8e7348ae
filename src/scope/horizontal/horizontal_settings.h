// The stored timebase settings: scale, position and display mode of each window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/vertical/channel_settings.h"

inline constexpr int TimebaseCount = 37;  // 1 ns/div .. 1000 s/div in 1-2-5 steps

// A window is 1000 display points wide, drawn on 750 pixels. Horizontal positions count display points.
inline constexpr int PointsPerDivision = 100;
inline constexpr int WindowPoints = 1000;
inline constexpr int HalfWindowPoints = WindowPoints / 2;  // a window's points lie -500..500 from its centre
inline constexpr int WindowPixels = 750;

// Time per division of a timebase index.
constexpr std::int64_t NanosecondsPerDivision(int index) {
    std::int64_t time = std::array{1, 2, 5}[static_cast<std::size_t>(index % 3)];
    for (int decade = 0; decade < index / 3; ++decade) time *= 10;
    return time;
}

enum class DisplayMode : std::int8_t { Normal = 0, Zoom = 2, Xy = 4, Split = 5, Course = 6, Spectrum = 7, Fft = 8 };

#pragma pack(push, 4)
// One block of the setup image.
struct HorizontalSettings {
    std::int8_t index = 12;                         // 10 us/div
    DisplayMode displayMode = DisplayMode::Normal;  // main block only
    std::uint8_t zoomFocus = 0;                     // main block only: the horizontal knobs act on the zoom window
    std::uint8_t roll = 0;                          // main block only
    std::uint8_t fineZoomSteps = 0;  // zoom block only: a knob step is a point of the zoom window, not of the main one
    std::array<std::uint8_t, 3> reservedA{};
    std::int32_t position = 0;  // display points from the trigger to the centre of the screen
    std::array<std::uint8_t, 12> reservedB{};
    float exactPosition = 0;  // keeps the fraction that a scale change leaves
    std::uint32_t reservedC = 0;
    std::int64_t widePosition = 0;
    std::array<std::uint8_t, 12> reservedD{};
};
#pragma pack(pop)

static_assert(sizeof(HorizontalSettings) == 52 && offsetof(HorizontalSettings, position) == 8);
static_assert(offsetof(HorizontalSettings, exactPosition) == 24 && offsetof(HorizontalSettings, widePosition) == 32);

// In the order of the setup image.
inline std::array<HorizontalSettings, MaxChannels> WindowTimebases;  // the windows of the split layouts
inline HorizontalSettings SavedTimebase;                             // the main block while the screen is split
inline HorizontalSettings MainTimebase;
inline HorizontalSettings ZoomTimebase;

inline DisplayMode& DisplayModeState = MainTimebase.displayMode;
// Whether roll mode is switched on (by Hw_SetRollMode), whether the trace runs or not.
inline bool ChanRollMode() { return MainTimebase.roll != 0; }

// The slowest timebase that the user may choose.
inline int TbMaxIndex = TimebaseCount - 1;

// While zoomed, the main index is at least ZoomMinMainIndex and the zoom index at most ZoomMaxSpan below it.
inline int ZoomMinMainIndex = 8;
inline int ZoomMaxSpan = 9;
