#include "scope/display/overlay/top_markers.h"

#include <array>
#include <vector>

#include "base/casts.h"
#include "scope/core/model.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/footprint.h"
#include "scope/display/overlay/pen.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/horizontal/run_state.h"
#include "scope/search/search_settings.h"
#include "scope/ui/split_windows.h"

namespace {

constexpr GrColour TriggerColour = Rgb(255, 65, 0);
constexpr int TopRow = 1;
constexpr int TipRow = 7;
constexpr int HalfWidth = 6;
// The centre mark reaches one column further each way and one row lower than a triangle.
constexpr int CentreMarkHalfWidth = HalfWidth + 1;
constexpr int CentreMarkTip = TipRow + 1;
// The centre mark's block is this much wider and higher than the place of a triangle.
constexpr int CentreBlockExtraWidth = 2 * (CentreMarkHalfWidth - HalfWidth) + 2;
constexpr int CentreBlockExtraHeight = CentreMarkTip - TipRow + 1;

// The markers of a pass go to OverlayTarget: set by the placement of the trigger position, or by the pass.

// The grid kept under each marker at the last update (under the centre mark for CentreMark), and in the split layouts
// under the trigger position of each channel (two windows) and of each window (four windows). A block that the last
// update did not keep is empty, and writing it back does nothing.
std::array<AreaRecord, TopMarkerCount> TopMarkerBlock;
std::array<AreaRecord, MaxChannels> SplitTopBlock, QuadTopBlock;

MarkerPlace& PlaceOf(TopMarker entry) { return ClampedAt(TopMarkerPlaces, Index(entry)); }
AreaRecord& BlockOf(TopMarker entry) { return ClampedAt(TopMarkerBlock, Index(entry)); }

void Forget(AreaRecord& block) {
    block.window = DrawableId::None;
    block.pixels.clear();
}

// The entries of the one-window layouts, and of the zoom display's lower window, which has a pass of its own. In the
// zoom display the overview carries the zoom window and, unless the search marks take the top edge, its centre; its
// trigger position has no centre mark.
constexpr std::array OneWindowEntries{TopMarker::TriggerPosition, TopMarker::ZoomWindow, TopMarker::OverviewCentre,
                                      TopMarker::CentreMark};
constexpr std::array LowerWindowEntries{TopMarker::LowerCentre, TopMarker::LowerTrigger};

// The centre columns of a 750-pixel window and of a window of the four-window layout.
constexpr int WindowCentre = 375;
constexpr int QuadCentre = 187;

bool IsQuad() { return DisplaySettings.displayLayout == DisplayLayout::FourWindows; }
int CentreOfLayout() { return IsQuad() ? QuadCentre : WindowCentre; }

int PlaceEntry(TopMarker entry, int position) { return Ovl_PlaceTopMarker(position, CentreOfLayout(), entry); }

int CentreColumn() { return PlaceEntry(TopMarker::CentreMark, 0); }

bool IsDrawn() { return !Hor_IsRolling() && !Disp_IsFullSpectrum(); }
bool IsZoom() { return !Disp_IsSplitLayout() && DisplayModeState == DisplayMode::Zoom; }

// The overview's centre is an open V; the zoom window and the lower window's centre are green.
bool IsOpenV(TopMarker entry) { return entry == TopMarker::OverviewCentre; }
GrColour ColourOf(TopMarker entry) {
    return entry == TopMarker::ZoomWindow || entry == TopMarker::LowerCentre ? ZoomMarkerColour : TriggerColour;
}

// The grid under a triangle with its tip at `column`, and under an open V centred there.
GrBox TriangleBlock(int column) {
    const MarkerPlace place = PlaceOf(TopMarker::TriggerPosition);
    const int left = Ovl_GetElementGeometry(OverlayElement::TopMarkerBlockLeft, column - place.width / 2);
    return {left, TopRow, place.width, place.height};
}

GrBox OpenVBlock(int column) {
    const MarkerPlace place = PlaceOf(TopMarker::CentreMark);
    const int width = place.width + CentreBlockExtraWidth;
    const int left = Ovl_GetElementGeometry(OverlayElement::TopMarkerBlockLeft, column - width / 2);
    return {left, TopRow, width, place.height + CentreBlockExtraHeight};
}

GrBox BlockUnder(TopMarker entry) {
    const int column = PlaceOf(entry).x;
    return IsOpenV(entry) ? OpenVBlock(column) : TriangleBlock(column);
}

// Keeps the grid of the target under `box` in the block, and the column it was kept at; a window without a grid
// leaves both as they were.
void KeepGrid(AreaRecord& block, int& keptColumn, int column, GrBox box) {
    Ovl_CaptureGrid(block, OverlayTarget, box);
    if (block.window == OverlayTarget && block.box == box) keptColumn = column;
}

// Writes the grid kept under the triangle of `entry` back into the target, at the column it was kept at.
void RestoreTriangleGrid(const AreaRecord& block, TopMarker entry, int column) {
    const int left = Ovl_GetElementGeometry(OverlayElement::TopMarkerBlockLeft, column - PlaceOf(entry).width / 2);
    Ovl_RestoreBlockInto(block, OverlayTarget, {left, TopRow});
}

// At either end of the window the triangle keeps the half that fits and so points outwards.
void PaintTriangle(DrawableId window, int x, GrColour colour) {
    const int left = Ovl_GetElementGeometry(OverlayElement::TopMarkerColumn, x - HalfWidth);
    const int right = Ovl_GetElementGeometry(OverlayElement::TopMarkerColumn, x + HalfWidth);
    const int tip = left == x ? right : right == x ? left : x;
    const std::array<GrXy, 3> corners{{{left, TopRow}, {tip, TipRow}, {right, TopRow}}};
    Pen(window).polygon(corners, colour, colour);
}

// One pixel outside the triangle, which fills it at position 0.
void PaintOpenV(DrawableId window, int x, GrColour colour) {
    Pen(window).lines({{x - CentreMarkHalfWidth, TopRow}, {x, CentreMarkTip}, {x + CentreMarkHalfWidth, TopRow}},
                      colour);
}

// The windows of the split layouts that carry a trigger position, with the channel each shows.
struct MarkedWindow {
    int window;
    int channel;
};

std::vector<MarkedWindow> MarkedWindows() {
    std::vector<MarkedWindow> marked;
    for (int window = 0; window < (IsQuad() ? Sys_AnalogChannelCount : 2); ++window) {
        if (IsQuad()) {
            if (ClampedAt(Channels, window).display) marked.push_back({window, window});
            continue;
        }
        const TraceSource source = ClampedAt(DisplaySettings.splitWindowSource, window);
        if (source != TraceSource::None) marked.push_back({window, Index(source) % MaxChannels});
    }
    return marked;
}

DrawableId WindowOf(const MarkedWindow& marked) {
    return IsQuad() ? ClampedAt(QuadWaveWindow, marked.window) : ClampedAt(DualWaveWindow, marked.window);
}

// Makes a split window the target, with the trigger position of its channel placed in it.
void TargetWindow(const MarkedWindow& marked) {
    OverlayTarget = WindowOf(marked);
    PlaceEntry(TopMarker::TriggerPosition, ClampedAt(WindowTimebases, marked.channel).position);
}

void ForgetKeptGrid() {
    for (const TopMarker entry : OneWindowEntries) Forget(BlockOf(entry));
    for (AreaRecord& block : SplitTopBlock) Forget(block);
    for (AreaRecord& block : QuadTopBlock) Forget(block);
    SplitTopChannel.fill(NoSplitTopChannel);
}

void UpdateSplitWindows() {
    for (const MarkedWindow& marked : MarkedWindows()) {
        TargetWindow(marked);
        if (IsQuad()) {
            Ovl_CaptureQuadWindowTopMarker(marked.window);
        } else {
            Ovl_CaptureSplitTopMarkerGrid(TopMarker::TriggerPosition, marked.channel);
            ClampedAt(SplitTopChannel, marked.window) = marked.channel;
        }
        Ovl_CaptureCentreMarkGrid(TopMarker::CentreMark);
    }
}

// A split window's marks go with the grid kept under them at the last update, wherever they are now; the centre mark
// with them. A window that kept nothing is left alone.
void RestoreSplitWindows() {
    for (std::size_t w = 0; w < DualWindowTopRestores.size(); ++w) {
        if (SplitTopChannel[w] == NoSplitTopChannel) continue;
        OverlayTarget = DualWaveWindow[w];
        DualWindowTopRestores[w](TopMarker::TriggerPosition);
        Ovl_RestoreCentreMark(TopMarker::CentreMark);
    }
    for (int k = 0; k < MaxChannels; ++k) {
        if (ClampedAt(QuadTopBlock, k).window == DrawableId::None) continue;
        OverlayTarget = ClampedAt(QuadWaveWindow, k);
        Ovl_RestoreQuadTopMarker(TopMarker::TriggerPosition, k);
        Ovl_RestoreCentreMark(TopMarker::CentreMark);
    }
}

// The grid kept for the channel of dual window `w`, back into the target.
void RestoreDualWindowGrid(std::size_t w, TopMarker entry) {
    const int channel = SplitTopChannel[w];
    if (channel == NoSplitTopChannel) return;
    RestoreTriangleGrid(ClampedAt(SplitTopBlock, channel), entry, ClampedAt(SplitTopColumn, channel));
}

void DrawSplitWindow(const MarkedWindow& marked) {
    TargetWindow(marked);
    Ovl_PaintTopMarker(TopMarker::TriggerPosition);
}

void PlaceZoomWindowMarkers() {
    OverlayTarget = OverviewWindow;
    PlaceEntry(TopMarker::ZoomWindow, Ovl_QueryWaveArea().offset());
    PlaceEntry(TopMarker::OverviewCentre, 0);
}

void PlaceLowerWindowMarkers() {
    OverlayTarget = ZoomWaveWindow;
    PlaceEntry(TopMarker::LowerCentre, 0);
    PlaceEntry(TopMarker::LowerTrigger, ZoomTimebase.position);
}

}  // namespace

void Ovl_PlaceTriggerPositionMarker() {
    if (!Disp_IsSplitLayout()) {
        OverlayTarget = Ovl_HasOverview() ? OverviewWindow : MainWaveWindow;
        PlaceEntry(TopMarker::TriggerPosition, MainTimebase.position);
        return;
    }
    // The window of the picked channel; in two windows one that does not show it leaves the target as it was.
    const int picked = Menu_GetModeChannel();
    for (const MarkedWindow& marked : MarkedWindows())
        if (marked.channel == picked) OverlayTarget = WindowOf(marked);
    PlaceEntry(TopMarker::TriggerPosition, Menu_GetModeTimebase().position);
}

void Ovl_PlaceTriggerPositionMarkerAny() { Ovl_PlaceTriggerPositionMarker(); }

void Ovl_PlaceTriggerPositionAndCentreMark() {
    Ovl_PlaceTriggerPositionMarkerAny();
    Ovl_CaptureCentreMarkGrid(TopMarker::CentreMark);
}

void Ovl_CaptureTopMarkerGrid(TopMarker entry) {
    KeepGrid(BlockOf(entry), ClampedAt(TopMarkerLastColumn, Index(entry)), PlaceOf(entry).x, BlockUnder(entry));
}

// Into the window it was kept in, which in the zoom display is not always the target of the pass.
void Ovl_RestoreTopMarker(TopMarker entry) {
    const AreaRecord& block = BlockOf(entry);
    const int column = ClampedAt(TopMarkerLastColumn, Index(entry));
    const GrBox box = IsOpenV(entry) || entry == TopMarker::CentreMark ? OpenVBlock(column) : TriangleBlock(column);
    Ovl_RestoreBlockInto(block, block.window, {box.x, TopRow});
}

void Ovl_CaptureCentreMarkGrid(TopMarker entry) {
    const int column = CentreColumn();
    KeepGrid(BlockOf(entry), ClampedAt(TopMarkerLastColumn, Index(entry)), column, OpenVBlock(column));
}

// The windows of a layout share their grid, so the centre kept in one is right in every other.
void Ovl_RestoreCentreMark(TopMarker entry) {
    const AreaRecord& block = BlockOf(entry);
    Ovl_RestoreBlockInto(block, OverlayTarget, {block.box.x, block.box.y});
}

void Ovl_CaptureSplitTopMarkerGrid(TopMarker entry, int channel) {
    KeepGrid(ClampedAt(SplitTopBlock, channel), ClampedAt(SplitTopColumn, channel), PlaceOf(entry).x,
             BlockUnder(entry));
}

void Ovl_CaptureTopMarkerGridQuad(int window) {
    constexpr TopMarker Entry = TopMarker::TriggerPosition;
    KeepGrid(ClampedAt(QuadTopBlock, window), ClampedAt(QuadTopColumn, window), PlaceOf(Entry).x, BlockUnder(Entry));
}

void Ovl_CaptureQuadWindowTopMarker(int window) { Ovl_CaptureTopMarkerGridQuad(window); }

void Ovl_RestoreSplitTopMarker(TopMarker entry) { RestoreDualWindowGrid(0, entry); }
void Ovl_RestoreSplitTopMarker2(TopMarker entry) { RestoreDualWindowGrid(1, entry); }

void Ovl_RestoreQuadTopMarker(TopMarker entry, int window) {
    RestoreTriangleGrid(ClampedAt(QuadTopBlock, window), entry, ClampedAt(QuadTopColumn, window));
}

void Ovl_PaintTopMarker(TopMarker entry) {
    const int column = PlaceOf(entry).x;
    const GrColour colour = ColourOf(entry);
    if (IsOpenV(entry))
        PaintOpenV(OverlayTarget, column, colour);
    else
        PaintTriangle(OverlayTarget, column, colour);
    if (!IsZoom()) PaintOpenV(OverlayTarget, CentreColumn(), colour);
}

void Ovl_DrawTopMarkers() {
    if (!IsDrawn()) return;
    if (Disp_IsSplitLayout()) {
        for (const MarkedWindow& marked : MarkedWindows()) DrawSplitWindow(marked);
        return;
    }
    if (IsZoom()) {
        PlaceZoomWindowMarkers();
        if (!SearchSettings.on) Ovl_PaintTopMarker(TopMarker::OverviewCentre);
        Ovl_PaintTopMarker(TopMarker::ZoomWindow);
    }
    Ovl_PlaceTriggerPositionMarkerAny();
    Ovl_PaintTopMarker(TopMarker::TriggerPosition);
}

// In one window the centre mark is painted over in black, in the window of the trigger position; in the split
// layouts it goes with the grid kept under it.
void Ovl_EraseTopMarkers() {
    for (const TopMarker entry : OneWindowEntries)
        if (entry != TopMarker::CentreMark) Ovl_RestoreTopMarker(entry);
    if (!Disp_IsSplitLayout()) {
        OverlayTarget = Ovl_HasOverview() ? OverviewWindow : MainWaveWindow;
        PaintOpenV(OverlayTarget, CentreColumn(), Colour::Black);
    }
    RestoreSplitWindows();
}

void Ovl_UpdateTopMarkers() {
    ForgetKeptGrid();
    if (Disp_IsSplitLayout()) return UpdateSplitWindows();
    if (IsZoom()) {
        PlaceZoomWindowMarkers();
        Ovl_CaptureTopMarkerGrid(TopMarker::ZoomWindow);
        if (!SearchSettings.on) Ovl_CaptureTopMarkerGrid(TopMarker::OverviewCentre);
        Ovl_PlaceTriggerPositionMarkerAny();
    } else {
        Ovl_PlaceTriggerPositionAndCentreMark();
    }
    Ovl_CaptureTopMarkerGrid(TopMarker::TriggerPosition);
}

void Ovl_DrawZoomTopMarkers() {
    if (!IsZoom() || !IsDrawn()) return;
    PlaceLowerWindowMarkers();
    if (!SearchSettings.on) Ovl_PaintTopMarker(TopMarker::LowerCentre);
    Ovl_PaintTopMarker(TopMarker::LowerTrigger);
}

void Ovl_EraseZoomTopMarkers() {
    for (const TopMarker entry : LowerWindowEntries) Ovl_RestoreTopMarker(entry);
}

void Ovl_UpdateZoomTopMarkers() {
    for (const TopMarker entry : LowerWindowEntries) Forget(BlockOf(entry));
    if (!IsZoom()) return;
    PlaceLowerWindowMarkers();
    if (!SearchSettings.on) Ovl_CaptureTopMarkerGrid(TopMarker::LowerCentre);
    Ovl_CaptureTopMarkerGrid(TopMarker::LowerTrigger);
}

void Ovl_ResetTopMarkerPlaces() {
    TopMarkerPlaces.fill(TopMarkerStartPlace);
    Ovl_PlaceTriggerPositionMarkerAny();
    ForgetKeptGrid();
    for (const TopMarker entry : LowerWindowEntries) Forget(BlockOf(entry));
}
