#include "scope/display/overlay/zoom_marker.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <span>

#include "base/casts.h"
#include "scope/core/physical_memory.h"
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

// The bracket's parts: its left and right lines, then its ticks in ZoomTick order.
constexpr int BracketPartCount = 2 + ZoomTickCount;
enum class BracketPart { LeftLine, RightLine, LeftTopTick, LeftBottomTick, RightTopTick, RightBottomTick };
constexpr BracketPart PartOf(ZoomTick tick) { return static_cast<BracketPart>(2 + static_cast<int>(tick)); }

// A line's buffer holds the highest bracket, a tick's the longest tick.
constexpr std::array<std::size_t, BracketPartCount> PartCapacity{HighestBracket, HighestBracket, LongestTick,
                                                                 LongestTick,    LongestTick,    LongestTick};

// What the erase writes back, and what the draw writes: the grid that the last update found under each part, and the
// bracket's own pixels. Both start green, so that an erase before the first update leaves the bracket as it is.
enum class ZoomPixelRow : std::uint8_t { Grid, Bracket };
using ZoomPixelSlots = std::array<std::span<GrPixel>, BracketPartCount>;  // empty until allocated
std::array<ZoomPixelSlots, 2> ZoomMarkerPixels;

// Through which the bracket's parts are written into the overview; none until allocated.
std::unique_ptr<AreaRecord> ZoomAreaRecord;

std::span<GrPixel> SlotOf(ZoomPixelRow row, std::size_t part) {
    return ZoomMarkerPixels[static_cast<std::size_t>(row)][part];
}

int ColumnOf(int point) { return static_cast<int>(static_cast<float>(point - 1) * 0.75f + 1); }

// In the overview, by BracketPart. A tick's grid is saved where the tick is painted, one column right of the line.
std::array<GrBox, BracketPartCount> PartsOf(const ZoomMarkerGeometry& bracket) {
    const int left = ColumnOf(bracket.left), right = ColumnOf(bracket.right);
    const int top = bracket.top, bottom = bracket.top + bracket.height - 1;
    using enum ZoomTick;
    const auto rightTick = [&](ZoomTick tick, int row) {
        return GrBox{right - bracket.tick(tick), row, bracket.tick(tick), 1};
    };
    return {{{left, top, 1, bracket.height},
             {right, top, 1, bracket.height},
             {left + 1, top, bracket.tick(LeftTop), 1},
             {left + 1, bottom, bracket.tick(LeftBottom), 1},
             rightTick(RightTop, top),
             rightTick(RightBottom, bottom)}};
}

// Each part that has pixels and whose two buffers were obtained, with its slot of both rows.
template <typename Action>
void ForEachPart(Action action) {
    const std::array<GrBox, BracketPartCount> parts = PartsOf(Ovl_QueryWaveArea());
    for (std::size_t part = 0; part < parts.size(); ++part) {
        const GrBox box = parts[part];
        if (box.width <= 0 || box.height <= 0) continue;
        const auto count = static_cast<std::size_t>(box.width * box.height);
        const std::span<GrPixel> grid = SlotOf(ZoomPixelRow::Grid, part);
        const std::span<GrPixel> bracket = SlotOf(ZoomPixelRow::Bracket, part);
        if (grid.size() < count || bracket.size() < count) continue;
        action(static_cast<BracketPart>(part), box, grid.first(count), bracket.first(count));
    }
}

// With the context that the layout draws the grids with.
void WriteArea(GrBox box, std::span<const GrPixel> pixels) {
    if (!ZoomAreaRecord) return;
    AreaRecord& area = *ZoomAreaRecord;
    area.window = OverviewWindow;
    area.gc = Gui_GcImage;
    area.box = box;
    area.pixels.assign(pixels.begin(), pixels.end());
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
    // A narrow bracket shares its width between the two ticks, which never meet.
    const int rightTick = width < 2 * LongestTick + 2 ? (width - 2) / 2 : LongestTick;
    const int leftTick = width < 2 * LongestTick + 2 ? width - rightTick - 2 : LongestTick;
    const auto value = [](int v) { return static_cast<std::int16_t>(v); };
    const auto tick = [](int v) { return static_cast<std::int8_t>(v); };
    return {.top = value(std::clamp(top, 1, HighestBracket)),
            .left = value(std::clamp(left, -997, 997)),
            .right = value(std::clamp(left + width - 1, 3, 2000)),
            .centre = value(centre),
            .width = value(width),
            .height = value(std::clamp(height, 1, HighestBracket)),
            .ticks = {tick(leftTick), tick(leftTick), tick(rightTick), tick(rightTick)}};
}

ZoomMarkerGeometry Ovl_QueryWaveArea() {
    const std::scoped_lock lock(GeometryLock);
    return Geometry;
}

std::optional<int> Ovl_QueryWaveArea(ZoomAreaValue value) {
    const ZoomMarkerGeometry bracket = Ovl_QueryWaveArea();
    const int leftTick = bracket.tick(ZoomTick::LeftTop), rightTick = bracket.tick(ZoomTick::RightTop);
    const bool rightTicks = rightTick >= 1;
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
    case LeftBottomTickEnd: return bracket.left + leftTick;
    case RightTopTickStart:
    case RightBottomTickStart: return rightTicks ? std::optional(bracket.right - rightTick) : std::nullopt;
    case RightTopTickEnd:
    case RightBottomTickEnd: return rightTicks ? std::optional(bracket.right - 1) : std::nullopt;
    case LeftTopTick: return bracket.tick(ZoomTick::LeftTop);
    case LeftBottomTick: return bracket.tick(ZoomTick::LeftBottom);
    case RightTopTick: return bracket.tick(ZoomTick::RightTop);
    case RightBottomTick: return bracket.tick(ZoomTick::RightBottom);
    }
    return std::nullopt;
}

void Ovl_SetZoomMarkerGeometry(int top, int centre, int width, int height) {
    const std::scoped_lock lock(GeometryLock);
    Geometry = MakeZoomMarkerGeometry(top, centre, width, height);
}

void Ovl_SetZoomMarkerField(ZoomMarkerField field, int value) {
    using enum ZoomMarkerField;
    if (field != Centre && field != Top && field != Width && field != Height) return;
    const ZoomMarkerGeometry old = Ovl_QueryWaveArea();
    const auto pick = [&](ZoomMarkerField which, int kept) { return which == field ? value : kept; };
    Ovl_SetZoomMarkerGeometry(pick(ZoomMarkerField::Top, old.top), pick(ZoomMarkerField::Centre, old.centre),
                              pick(ZoomMarkerField::Width, old.width), pick(ZoomMarkerField::Height, old.height));
}

void Ovl_InitZoomMarker() {
    constexpr ZoomMarkerGeometry Centred;
    Ovl_SetZoomMarkerGeometry(Centred.top, Centred.centre, WidthOf(Cursor_GetZoomRatio(true)), Centred.height);
}

void Ovl_AllocZoomMarker() {
    if (ZoomAreaRecord) return;
    for (ZoomPixelSlots& row : ZoomMarkerPixels)
        for (std::size_t part = 0; part < row.size(); ++part) {
            const std::size_t count = PartCapacity[part];
            auto* pixels = static_cast<GrPixel*>(Sys_AlignedAlloc(count * sizeof(GrPixel)));
            if (!pixels) continue;
            row[part] = {pixels, count};
            Ovl_FillPixels(row[part], ToPixel(ZoomMarkerColour));
        }
    ZoomAreaRecord = std::make_unique<AreaRecord>(AreaRecord{.window = OverviewWindow, .box = {0, 0, 1, 1}});
    const std::span<const GrPixel> first = SlotOf(ZoomPixelRow::Grid, 0);
    ZoomAreaRecord->pixels.reserve(HighestBracket);
    ZoomAreaRecord->pixels.assign(first.begin(), first.begin() + (first.empty() ? 0 : 1));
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
