// The green bracket in the overview that shows which part of the record the zoom window covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/kit/types.h"

inline constexpr GrColour ZoomMarkerColour = Rgb(0, 255, 0);

// Horizontal values are display points of the main window, 1..1000; vertical ones are rows of the overview.
struct ZoomMarkerGeometry {
    int top = 10;
    int left = 0;
    int right = 999;
    int centre = 500;
    int width = 1000;
    int height = 60;
    int leftTick = 5;  // pixels
    int rightTick = 5;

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
enum class ZoomMarkerField : std::uint8_t { Centre, Top, Width, Height };
// One value of the geometry, the others as they are.
void Ovl_SetZoomMarkerField(ZoomMarkerField field, int value);
void Ovl_InitZoomMarker();

// The zoom window spans `ratio` of the main window; a ratio above 1 changes nothing.
void Ovl_SetZoomRatioMarker(float ratio);
// Its triangle on the top edge moves with the trigger-position refresh, which whoever moves the zoom window raises.
void Ovl_MoveZoomMarker(int centre);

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
