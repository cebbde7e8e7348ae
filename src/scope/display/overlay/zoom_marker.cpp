#include "scope/display/overlay/zoom_marker.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <span>

#include "base/casts.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/footprint.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/screen_blocks.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/ui/gui.h"

namespace {

constexpr int LongestTick = 5;
constexpr int HighestBracket = 98;  // rows

std::mutex GeometryLock;  // the measurement thread reads the geometry for its gate
ZoomMarkerGeometry Geometry;

// The bracket's parts: its left and right lines, then the top and bottom ticks of the left line and of the right one.
constexpr int BracketPartCount = 6;
enum class BracketPart { LeftLine, RightLine, LeftTopTick, LeftBottomTick, RightTopTick, RightBottomTick };
using PartPixels = std::array<GrPixel, HighestBracket>;  // a line of the highest bracket, so that any part fits

// What the erase writes back, and what the draw writes: the grid that the last update found under each part, and the
// bracket's own pixels. Both start green, so that an erase before the first update leaves the bracket as it is.
struct BracketPixels {
    std::array<PartPixels, BracketPartCount> grid;
    std::array<PartPixels, BracketPartCount> bracket;
};
constexpr PartPixels Green = [] {
    PartPixels pixels{};
    Ovl_FillPixels(pixels, ToPixel(ZoomMarkerColour));
    return pixels;
}();
BracketPixels ZoomMarkerPixels{.grid = {Green, Green, Green, Green, Green, Green},
                               .bracket = {Green, Green, Green, Green, Green, Green}};

int ColumnOf(int point) { return static_cast<int>(static_cast<float>(point - 1) * 0.75f + 1); }

// In the overview, by BracketPart. A tick's grid is saved where the tick is painted, one column right of the line.
std::array<GrBox, BracketPartCount> PartsOf(const ZoomMarkerGeometry& bracket) {
    const int left = ColumnOf(bracket.left), right = ColumnOf(bracket.right);
    const int top = bracket.top, bottom = bracket.top + bracket.height - 1;
    return {{{left, top, 1, bracket.height},
             {right, top, 1, bracket.height},
             {left + 1, top, bracket.leftTick, 1},
             {left + 1, bottom, bracket.leftTick, 1},
             {right - bracket.rightTick, top, bracket.rightTick, 1},
             {right - bracket.rightTick, bottom, bracket.rightTick, 1}}};
}

// Each part that has pixels, with its row of both pixel tables.
template <typename Action>
void ForEachPart(Action action) {
    const std::array<GrBox, BracketPartCount> parts = PartsOf(Ovl_QueryWaveArea());
    for (std::size_t part = 0; part < parts.size(); ++part) {
        const GrBox box = parts[part];
        if (box.width <= 0 || box.height <= 0) continue;
        const auto pixels = [&](PartPixels& row) {
            return std::span(row).first(static_cast<std::size_t>(box.width * box.height));
        };
        action(static_cast<BracketPart>(part), box, pixels(ZoomMarkerPixels.grid[part]),
               pixels(ZoomMarkerPixels.bracket[part]));
    }
}

void WriteArea(GrBox box, std::span<const GrPixel> pixels) {
    AreaRecord area{OverviewWindow, Gui_GcCopy, box, {pixels.begin(), pixels.end()}};
    Disp_TransferArea(AreaTransfer::Restore, area);
}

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
    if (DisplayModeState != DisplayMode::Zoom) return;
    Ovl_UpdateZoomMarker();
    Ovl_DrawZoomMarker();
}

void Ovl_DrawZoomMarker() {
    ForEachPart(
        [](BracketPart, GrBox box, std::span<GrPixel>, std::span<GrPixel> bracket) { WriteArea(box, bracket); });
}

void Ovl_EraseZoomMarker() {
    ForEachPart([](BracketPart, GrBox box, std::span<GrPixel> grid, std::span<GrPixel>) { WriteArea(box, grid); });
}

// Nothing is saved without a grid of the overview.
void Ovl_UpdateZoomMarker() {
    const GridImage* grid = Disp_GridOf(OverviewWindow);
    if (!grid) return;
    ForEachPart([grid](BracketPart part, GrBox box, std::span<GrPixel> under, std::span<GrPixel>) {
        const bool line = part == BracketPart::LeftLine || part == BracketPart::RightLine;
        Ovl_ExpandGridRun(*grid, box.x, box.y, under, line ? GridRun::Down : GridRun::Along);
    });
}
