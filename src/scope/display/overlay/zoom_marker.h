// The green bracket in the overview that shows which part of the record the zoom window covers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/kit/types.h"

inline constexpr GrColour ZoomMarkerColour = Rgb(0, 255, 0);

// The bracket's short ticks at the tops and bottoms of its two lines.
enum class ZoomTick : std::uint8_t { LeftTop, LeftBottom, RightTop, RightBottom };
inline constexpr int ZoomTickCount = 4;

// Horizontal values are display points of the main window, 1..1000; vertical ones are rows of the overview.
struct ZoomMarkerGeometry {
    std::int16_t top = 10;
    std::int16_t left = 0;
    std::int16_t right = 999;
    std::int16_t centre = 500;
    std::int16_t width = 1000;
    std::int16_t height = 60;
    std::array<std::int8_t, ZoomTickCount> ticks{5, 5, 5, 5};  // lengths in pixels, by ZoomTick

    int tick(ZoomTick which) const { return ticks[static_cast<std::size_t>(which)]; }

    // The zoom window's position as a horizontal position of the overview.
    int offset() const { return 500 - centre; }
    bool operator==(const ZoomMarkerGeometry&) const = default;
};

// Each value is brought into its range.
ZoomMarkerGeometry MakeZoomMarkerGeometry(int top, int centre, int width, int height);

// The geometry in force. Any thread may ask.
ZoomMarkerGeometry Ovl_QueryWaveArea();

// What may be asked of the geometry one value at a time. The tick ends count from the line in display points, as the
// cursors do; the ticks themselves are lengths in pixels, top and bottom alike.
enum class ZoomAreaValue : std::uint8_t {
    Centre,
    Left,
    Right,
    Top,
    Bottom,  // the last row
    Width,
    Height,
    LeftTopTickStart,
    LeftTopTickEnd,
    LeftBottomTickStart,
    LeftBottomTickEnd,
    RightTopTickStart,
    RightTopTickEnd,
    RightBottomTickStart,
    RightBottomTickEnd,
    LeftTopTick,
    LeftBottomTick,
    RightTopTick,
    RightBottomTick,
};
// None for the ends of a right tick that has no length.
std::optional<int> Ovl_QueryWaveArea(ZoomAreaValue value);

// These three leave the screen alone.
void Ovl_SetZoomMarkerGeometry(int top, int centre, int width, int height);
// Numbered as the same values are asked for (ZoomAreaValue).
enum class ZoomMarkerField : std::uint8_t { Centre = 0, Top = 3, Width = 5, Height = 6 };
// One value of the geometry, the others as they are; a field of another number changes nothing.
void Ovl_SetZoomMarkerField(ZoomMarkerField field, int value);
// The marker of a default setup: centred, as wide as the current zoom ratio makes the zoom window.
void Ovl_InitZoomMarker();

// The zoom window spans `ratio` of the main window; a ratio above 1 changes nothing.
void Ovl_SetZoomRatioMarker(float ratio);
// Its triangle on the top edge moves with the trigger-position refresh, which whoever moves the zoom window raises.
void Ovl_MoveZoomMarker(int centre);

// Gives the bracket's twelve pixel buffers and its area record their memory, once, as the UI thread starts. A buffer
// that could not be had leaves its part of the bracket undrawn.
void Ovl_AllocZoomMarker();

// Draws the bracket again after a change of layout.
void Ovl_RefreshZoomMarker();

// The overlay object's handlers: the draw writes the bracket's pixels, the erase writes back the grid that the update
// saved from under it.
void Ovl_DrawZoomMarker();
void Ovl_EraseZoomMarker();
void Ovl_UpdateZoomMarker();

// `value` into the first `count` pixels, all of them when `count` is 0, and 0 into the rest.
constexpr void Ovl_FillPixels(std::span<GrPixel> pixels, GrPixel value, std::size_t count = 0) {
    for (std::size_t n = 0; n < pixels.size(); ++n) pixels[n] = count == 0 || n < count ? value : GrPixel{0};
}
