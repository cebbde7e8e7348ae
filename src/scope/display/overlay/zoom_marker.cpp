#include "scope/display/overlay/zoom_marker.h"

#include <algorithm>
#include <mutex>

#include "base/casts.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/overlay/pen.h"
#include "scope/horizontal/horizontal_settings.h"

namespace {

constexpr int LongestTick = 5;

std::mutex GeometryLock;  // the measurement thread reads the geometry for its gate
ZoomMarkerGeometry Geometry;
Footprint BracketFootprint;

int ColumnOf(int point) { return static_cast<int>(static_cast<float>(point - 1) * 0.75f + 1); }

int WidthOf(float ratio) { return SaturateCast<int>(ratio * WindowPoints); }

// The other objects are drawn again over the place where the bracket was, but for `left`: the bracket's triangle on the
// top edge, which the trigger-position refresh takes along with the zoom position.
void Reshape(ZoomMarkerField field, int value, OverlayMask left = 0) {
    Ovl_Erase(OverlayId::ZoomBracket);
    Ovl_SetZoomMarkerField(field, value);
    Ovl_Update(OverlayId::ZoomBracket);
    const OverlayMask enabled = Ovl_GetEnabledMask();
    Ovl_SetEnabledMask(enabled & ~left);
    Ovl_RedrawAll();
    Ovl_SetEnabledMask(enabled);
}

}  // namespace

ZoomMarkerGeometry MakeZoomMarkerGeometry(int top, int centre, int width, int height) {
    centre = std::clamp(centre, -1000, 2000);
    width = std::clamp(width, 4, WindowPoints);
    const int left = centre - width / 2;
    const int rightTick = std::min((width - 2) / 2, LongestTick);
    return {.top = std::clamp(top, 1, 98),
            .left = std::clamp(left, -997, 997),
            .right = std::clamp(left + width - 1, 3, 2000),
            .centre = centre,
            .width = width,
            .height = std::clamp(height, 1, 98),
            .leftTick = std::min(width - 2 - rightTick, LongestTick),
            .rightTick = rightTick};
}

ZoomMarkerGeometry Ovl_QueryWaveArea() {
    const std::scoped_lock lock(GeometryLock);
    return Geometry;
}

std::optional<int> Ovl_QueryWaveArea(ZoomAreaValue value) {
    const ZoomMarkerGeometry bracket = Ovl_QueryWaveArea();
    const bool rightTicks = bracket.rightTick >= 1;
    using enum ZoomAreaValue;
    switch (value) {
    case Centre: return bracket.centre;
    case Left: return bracket.left;
    case Right: return bracket.right;
    case Top: return bracket.top;
    case Bottom: return bracket.top + bracket.height - 1;
    case Width: return bracket.width;
    case Height: return bracket.height;
    case LeftTopTickStart:
    case LeftBottomTickStart: return bracket.left + 1;
    case LeftTopTickEnd:
    case LeftBottomTickEnd: return bracket.left + bracket.leftTick;
    case RightTopTickStart:
    case RightBottomTickStart: return rightTicks ? std::optional(bracket.right - bracket.rightTick) : std::nullopt;
    case RightTopTickEnd:
    case RightBottomTickEnd: return rightTicks ? std::optional(bracket.right - 1) : std::nullopt;
    case LeftTopTick:
    case LeftBottomTick: return bracket.leftTick;
    case RightTopTick:
    case RightBottomTick: return bracket.rightTick;
    }
    return std::nullopt;
}

void Ovl_SetZoomMarkerGeometry(int top, int centre, int width, int height) {
    const std::scoped_lock lock(GeometryLock);
    Geometry = MakeZoomMarkerGeometry(top, centre, width, height);
}

void Ovl_SetZoomMarkerField(ZoomMarkerField field, int value) {
    const ZoomMarkerGeometry old = Ovl_QueryWaveArea();
    const auto pick = [&](ZoomMarkerField which, int kept) { return which == field ? value : kept; };
    Ovl_SetZoomMarkerGeometry(pick(ZoomMarkerField::Top, old.top), pick(ZoomMarkerField::Centre, old.centre),
                              pick(ZoomMarkerField::Width, old.width), pick(ZoomMarkerField::Height, old.height));
}

void Ovl_InitZoomMarker() {
    constexpr ZoomMarkerGeometry Centred;
    Ovl_SetZoomMarkerGeometry(Centred.top, Centred.centre, WidthOf(Cursor_GetZoomRatio(true)), Centred.height);
}

void Ovl_SetZoomRatioMarker(float ratio) {
    if (ratio <= 1) Reshape(ZoomMarkerField::Width, WidthOf(ratio));
}

void Ovl_MoveZoomMarker(int centre) {
    if (centre != Ovl_QueryWaveArea().centre)
        Reshape(ZoomMarkerField::Centre, centre, OverlayBit(OverlayId::TriggerPosition));
}

void Ovl_RefreshZoomMarker() {
    if (DisplayModeState == DisplayMode::Zoom) Ovl_DrawZoomMarker();
}

void Ovl_DrawZoomMarker() {
    const ZoomMarkerGeometry bracket = Ovl_QueryWaveArea();
    const int left = ColumnOf(bracket.left);
    const int right = ColumnOf(bracket.right);
    const Pen pen(OverviewWindow, &BracketFootprint);
    for (const int column : {left, right}) pen.box({column, bracket.top, 1, bracket.height}, ZoomMarkerColour);
    for (const int row : {bracket.top, bracket.top + bracket.height - 1}) {
        pen.box({left + 1, row, bracket.leftTick, 1}, ZoomMarkerColour);
        pen.box({right - bracket.rightTick, row, bracket.rightTick, 1}, ZoomMarkerColour);
    }
}

void Ovl_EraseZoomMarker() { BracketFootprint.erase(); }
