#include "scope/display/overlay/level_markers.h"

#include <array>
#include <cstdint>
#include <optional>

#include "base/casts.h"
#include "base/soft_timer.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/overlay/pen.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/screen_blocks.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/spectrum_settings.h"
#include "scope/seams/bus_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int LineTicks = 5 * TicksPerSecond;
constexpr int TriangleSize = 6;  // from the tip to the base, and from the base's middle to its ends
constexpr int OverviewShrink = 4;

// How long each level line stays after the last change of its level, from the first drawing after it.
SoftTimer TriggerLineTimer, SearchLineTimer;

// For the trigger-level painter: a change starts the line's show time when a marker is first painted after it. The
// line goes with every drawing of the marker until the close pass finds that time run out.
bool IsTriggerLineDue() {
    if (MarkerFlags.take(MarkerFlag::TriggerLevelChanged)) {
        MarkerFlags.raise(MarkerFlag::TriggerLineShown);
        TriggerLineTimer.count = LineTicks;
        LineMode = LevelLinePhase::Changing;
    }
    return LineMode != LevelLinePhase::TimedOut;
}

// For the search-line painter, the same with the search's flags: the line goes while its time runs.
bool IsSearchLineDue() {
    if (MarkerFlags.take(MarkerFlag::SearchLevelChanged)) {
        MarkerFlags.raise(MarkerFlag::SearchLineShown);
        SearchLineTimer.count = LineTicks;
    }
    return MarkerFlags.test(MarkerFlag::SearchLineShown);
}

constexpr int MarkerA = 0, MarkerB = 1;
constexpr std::array Markers{MarkerA, MarkerB};

// A marker's block spans the triangle, from its tip to its base, with the black rims above and below.
constexpr int BlockColumns = TriangleSize + 1;
constexpr int BlockRows = 2 * TriangleSize + 3;
constexpr int BlockRowsAbove = TriangleSize + 1;
constexpr int QuadLineWidth = 375;

// The grid kept under each marker and under each search line.
struct LevelGrid {
    AreaRecord block, row, overviewBlock, overviewRow;
};
std::array<LevelGrid, 2> LevelGrids;
// The grid under each marker where it was last drawn, for the split layouts' strip refresh, which takes away the
// markers of the trigger remembered from that drawing.
struct ErasedGrid {
    AreaRecord block, row;
};
std::array<ErasedGrid, 2> ErasedGrids;
std::array<AreaRecord, 2> SearchRows, SearchOverviewRows;

int OverviewRowOf(int row) { return row / OverviewShrink; }

// Writes the grid kept in `area` back over a marker, with the context the markers are drawn with.
void RestoreWithOverlayGc(AreaRecord& area) {
    area.gc = OverlayGc;
    Disp_TransferArea(AreaTransfer::Restore, area);
}

// How far a level lies above its window's centre row, in pixels: in double precision, truncated toward zero.
int LevelOffset(int level, int position) {
    return SaturateCast<int>((static_cast<double>(level) + position) * Ovl_VerticalScale().pixelsPerCode);
}

// The row `offset` pixels above `centre`, one lower in a window under an overview, before it is limited.
int RowAtOffset(int offset, int centre) {
    // A level far off the screen (a recalled setup may hold any) still gives a row, which the limits then pin.
    const std::int64_t row = std::int64_t{centre} - offset;
    return SaturateCast<int>(Ovl_HasOverview() || Disp_IsFullSpectrum() ? row + 1 : row);
}

// The block under a marker with its tip at (column, row), and the line through it, `width` long.
void CaptureMarkerGrid(AreaRecord& block, AreaRecord& line, DrawableId window, GrXy tip, int width,
                       OverlayElement blockTop, OverlayElement lineRow) {
    const int top = Ovl_GetElementGeometry(blockTop, tip.y - BlockRowsAbove);
    Ovl_CaptureGrid(block, window, {tip.x, top, BlockColumns, BlockRows});
    Ovl_CaptureGrid(line, window, {1, Ovl_GetElementGeometry(lineRow, tip.y), width, 1});
}

// The tip of marker n where it was last drawn.
GrXy DrawnTip(int n) { return {ClampedAt(LevelMarkerState.drawnColumn, n), ClampedAt(LevelMarkerState.drawnRow, n)}; }

// Both markers leave the places where they were last drawn. The external input and the mains have no marker of their
// own in the split windows, and leave nothing.
void EraseOldLevelMarkers() {
    const TriggerSource remembered = DrawnTriggerSettings.source;
    if (remembered == TriggerSource::Ext || remembered == TriggerSource::Line) return;
    for (const int which : Markers) {
        Ovl_CaptureErasedLevelGrid(which);
        Ovl_RestoreErasedLevelMarker(which);
    }
}

void SetLevelPlace(MarkerPlace& place, int offset, int width, int centre) {
    place.x = width - BlockColumns;
    place.y = Ovl_GetElementGeometry(OverlayElement::LevelRow, RowAtOffset(offset, centre));
}

void SetSearchPlace(MarkerPlace& place, int offset, int width, int centre) {
    place = {.x = width, .y = Ovl_GetElementGeometry(OverlayElement::FullHeightRow, RowAtOffset(offset, centre))};
}

using PlaceSetter = void (*)(int offset, int width, int centre);
constexpr std::array<PlaceSetter, 2> SetLevelPlaceOf{Ovl_SetLevelPlaceA, Ovl_SetLevelPlaceB};
constexpr std::array<PlaceSetter, 2> SetSearchPlaceOf{Ovl_SetSearchPlaceA, Ovl_SetSearchPlaceB};

constexpr int ExternalRowsPerStep = 3;

// ---- The trigger

bool HasTwoMarkers() { return Trigger.type == TriggerType::Delay || HasTwoLevels(Trigger.type); }

// The channel whose level marker A or B stands for: the second one of the delay type is its first stage's.
std::optional<int> MarkerChannel(int which) {
    if (Trigger.type == TriggerType::SetupHold || Trigger.type == TriggerType::Logic) return std::nullopt;
    if (Trigger.type == TriggerType::Bus) return Bus_ThresholdChannel();
    const TriggerSource source =
        Trigger.type == TriggerType::Delay && which == MarkerB ? TriggerFirstStage.source : Trigger.source;
    return IsChannel(source) ? std::optional(ChannelOf(source)) : std::nullopt;
}

// The marker's triangle in one window, with its rims and level line while the line shows. Near the top and the bottom
// the triangle is flattened, to stay inside.
void PaintTriangle(DrawableId window, OverlayElement rows, GrXy wanted, GrColour colour, bool withLine) {
    const auto limited = [rows](int row) { return Ovl_GetElementGeometry(rows, row); };
    const int baseColumn = wanted.x + TriangleSize;
    // The lower corner is measured from the wanted row: a quarter row of 0 has its tip limited to 1, its corner not.
    const GrXy tip{wanted.x, limited(wanted.y)};
    const GrXy top{baseColumn, limited(tip.y - TriangleSize)};
    const GrXy bottom{baseColumn, limited(wanted.y + TriangleSize)};

    // The black rims go over the triangle's outline and the line over the rims, so the line runs on up to the tip.
    const Pen pen(window);
    pen.polygon(std::array{top, tip, bottom}, colour, colour);
    if (!withLine) return;
    pen.lines({{top.x, limited(top.y - 1)}, {tip.x - 1, tip.y}, {bottom.x, limited(bottom.y + 1)}}, Colour::Black);
    pen.box({1, tip.y, baseColumn, 1}, colour);
}

// The window that shows the channel at full height; none when only the overview does.
DrawableId WindowOfChannel(int channel) {
    if (!Disp_IsSplitLayout()) {
        if (DisplayModeState == DisplayMode::Zoom) return ZoomWaveWindow;
        return Ovl_HasOverview() ? DrawableId::None : MainWaveWindow;
    }
    const int window = Ovl_SplitWindowOf(ChannelSource(channel));
    if (window < 0 || !ClampedAt(Channels, channel).display) return DrawableId::None;
    return DisplaySettings.displayLayout == DisplayLayout::FourWindows ? ClampedAt(QuadWaveWindow, window)
                                                                       : ClampedAt(DualWaveWindow, window);
}

// Markers A and B, or A alone, as far as they stand for a channel.
bool IsPainted(int which) { return (which == MarkerA || HasTwoMarkers()) && MarkerChannel(which).has_value(); }

void RecordTriggerMarkerDrawn(int which) {
    LevelMarkerRecord& state = LevelMarkerState;
    state.drawnRow[which] = state.drawPlace[which].y;
    state.drawnColumn[which] = state.drawPlace[which].x;
    state.drawnWindow[which] = state.drawWindow[which];
    state.drawnInOverview = state.inOverview;
    state.drawnLineWidth = state.lineWidth;
}

int PaintingIndex() { return PaintingMarker == PaintedMarker::B ? MarkerB : MarkerA; }

// A marker that moved while its line was off goes from its old place before it is painted at the new one: the one
// that the trigger menus move, B while it is painted there, else A. The views whose main window shows no level marker
// keep what they have.
void RemoveOldLevelMarker(int which) {
    if (!MarkerFlags.take(MarkerFlag::OldLevelMarkerErase)) return;
    if (DisplayModeState == DisplayMode::Xy || DisplayModeState == DisplayMode::Spectrum ||
        DisplayModeState == DisplayMode::Fft)
        return;
    Ovl_RestoreLevelMarker(Ovl_IsTriggerMenuCurrent() && which == MarkerB ? MarkerB : MarkerA);
}

void PaintMarker(PaintedMarker marker) {
    PaintingMarker = marker;
    Ovl_PaintLevelMarker(LevelMarkerState.drawPlace[PaintingIndex()]);
}

// A marker that stands for no channel is never painted; it is kept at the row of the first channel's level.
int NoChannelOffset() { return LevelOffset(Trigger.level[0], Channels[0].position); }

// In a split window the external input's marker follows its level, at three rows a step, except while the menu of
// the setup-and-hold or of the digital pattern trigger is open.
bool FollowsExternalLevel() {
    const BottomMenu menu = MenuState.pendingBottom;
    return Disp_IsSplitLayout() && Trigger.source == TriggerSource::Ext && menu != BottomMenu::TriggerSetupHold &&
           menu != BottomMenu::TriggerLogic;
}

// How far marker A or B lies above its window's centre row.
int MarkerOffset(int which) {
    if (which == MarkerA && FollowsExternalLevel())
        return SaturateCast<int>(std::int64_t{Trigger.extLevel} * ExternalRowsPerStep);
    const auto channel = MarkerChannel(which);
    if (!channel) return NoChannelOffset();
    return LevelOffset(Ovl_GetTriggerLevel(which), ClampedAt(Channels, *channel).position);
}

// ---- The search

bool HasLevelSource() { return IsChannel(SearchSettings.source) || SearchSettings.source == SearchSource::Math; }

int SearchSourcePosition() {
    if (IsChannel(SearchSettings.source)) return ClampedAt(Channels, Index(SearchSettings.source)).position;
    if (MathSettings.type != MathType::Fft) return MathSettings.position;
    return DisplayModeState == DisplayMode::Spectrum ? SpectrumSettings.position : MathSettings.fftPosition;
}

GrColour SearchLineColour() {
    if (DisplayModeState == DisplayMode::Spectrum) return Colour::Spectrum;
    return IsChannel(SearchSettings.source) ? ChannelColour(Index(SearchSettings.source)) : Colour::Math;
}

int SearchOverviewRow(int row) {
    return Ovl_GetElementGeometry(OverlayElement::OverviewLevelRow, OverviewRowOf(row) + 1);
}

void RecordSearchLineDrawn(int which) {
    LevelMarkerRecord& state = LevelMarkerState;
    state.searchDrawnRow[which] = state.searchPlace[which].y;
    state.searchDrawnColumn[which] = state.searchPlace[which].x;
    state.searchDrawnWindow = state.searchWindow;
    state.searchDrawnInOverview = state.searchInOverview;
}

// The search lines: A, and B for the searches with two levels.
int SearchLineCount() { return HasTwoLevels(SearchSettings.type) ? 2 : 1; }

// The first `count` search lines leave the places where they were drawn. The grid under them is regenerated first, so
// that they go wherever they stand.
void EraseSearchLines(int count) {
    Ovl_UpdateTriggerLevelMarker();
    if (Disp_IsSplitLayout()) return;
    for (int which = 0; which < count; ++which) {
        Ovl_CaptureSearchLineGrid(which);
        Ovl_RestoreSearchLine(which);
    }
    MarkerFlags.clear(MarkerFlag::SearchLineErase);
}

// Once the show time has run out, the first call takes the search's lines away, wherever they stand (while the trace
// rolls no erase comes before it), and paints nothing. Otherwise a line is drawn once for each move while its time
// runs: each call takes one of the two requests, A's first.
void Ovl_PaintSearchLine(int place) {
    if (MarkerFlags.take(MarkerFlag::SearchLineErase)) return EraseSearchLines(SearchLineCount());
    if (!IsSearchLineDue()) return;
    if (!MarkerFlags.take(MarkerFlag::SearchLineAMoved) && !MarkerFlags.take(MarkerFlag::SearchLineBMoved)) return;
    const LevelMarkerRecord& state = LevelMarkerState;
    const MarkerPlace at = state.searchPlace[place];
    const auto paint = [](DrawableId window, int row, int width) {
        Pen(window).box({1, row, width, 1}, SearchLineColour());
    };
    paint(state.searchWindow, at.y, at.x);
    if (state.searchInOverview) paint(OverviewWindow, SearchOverviewRow(at.y), at.x);
}

}  // namespace

// The marker that PaintingMarker names, at `at`, as far as it stands for a channel: into the window that shows its
// channel, and as a quarter-size copy into the overview. The first drawing after a change of the level starts its
// line's time.
void Ovl_PaintLevelMarker(const MarkerPlace& at) {
    const int which = PaintingIndex();
    if (!IsPainted(which)) return;
    const bool withLine = IsTriggerLineDue();
    if (!withLine) RemoveOldLevelMarker(which);
    const LevelMarkerRecord& state = LevelMarkerState;
    const GrColour colour = ChannelColour(MarkerChannel(which).value_or(0));
    if (state.drawWindow[which] != DrawableId::None)
        PaintTriangle(state.drawWindow[which], OverlayElement::LevelRow, {at.x, at.y}, colour, withLine);
    if (state.inOverview)
        PaintTriangle(OverviewWindow, OverlayElement::OverviewMarkerRow, {at.x, OverviewRowOf(at.y)}, colour, withLine);
}

int Ovl_GetTriggerLevel(int which) {
    // These types draw no marker, yet their level is that of their source, as for the plain types.
    if (Trigger.type == TriggerType::SetupHold || Trigger.type == TriggerType::Logic)
        return IsChannel(Trigger.source) ? ClampedAt(Trigger.level, ChannelOf(Trigger.source)) : 0;
    const auto channel = MarkerChannel(which);
    if (!channel) return 0;
    const bool second = which == MarkerB;
    if (HasTwoLevels(Trigger.type) && second) return ClampedAt(Trigger.lowLevel, *channel);
    return ClampedAt(Trigger.type == TriggerType::Delay && second ? TriggerFirstStage.level : Trigger.level, *channel);
}

bool Ovl_IsTriggerLevelMarkerShown() {
    bool anyChannel = false, anyOn = false;
    for (int which = MarkerA; which <= (HasTwoMarkers() ? MarkerB : MarkerA); ++which) {
        if (const auto channel = MarkerChannel(which)) {
            anyChannel = true;
            anyOn = anyOn || ClampedAt(Channels, *channel).display != 0;
        }
    }
    // The single window shows the level of a channel that is off; a split layout has no window for it.
    return anyChannel && (anyOn || !Disp_IsSplitLayout());
}

bool Ovl_HasSearchLevel() {
    return HasLevelSource() && SearchSettings.type != SearchType::Logic && SearchSettings.type != SearchType::Bus;
}

// The logic search has the level of the first source, the bus search that of the channel the bus is timed by; they
// draw no line.
int Ovl_GetSearchLevel(int which) {
    const SearchSettingsRecord& search = SearchSettings;
    if (search.type == SearchType::Logic) return search.level[0];
    if (search.type == SearchType::Bus) return ClampedAt(search.level, Bus_ThresholdChannel());
    if (!HasLevelSource()) return 0;
    const int source = Index(search.source);
    return which == MarkerB && HasTwoLevels(search.type) ? ClampedAt(search.lowLevel, source)
                                                         : ClampedAt(search.level, source);
}

void Ovl_SetLevelPlaceA(int offset, int width, int centre) {
    SetLevelPlace(LevelMarkerState.drawPlace[MarkerA], offset, width, centre);
}
void Ovl_SetLevelPlaceB(int offset, int width, int centre) {
    SetLevelPlace(LevelMarkerState.drawPlace[MarkerB], offset, width, centre);
}
void Ovl_SetSearchPlaceA(int offset, int width, int centre) {
    SetSearchPlace(LevelMarkerState.searchPlace[MarkerA], offset, width, centre);
}
void Ovl_SetSearchPlaceB(int offset, int width, int centre) {
    SetSearchPlace(LevelMarkerState.searchPlace[MarkerB], offset, width, centre);
}

void Ovl_PlaceTriggerLevelMarkers() {
    LevelMarkerRecord& state = LevelMarkerState;
    state.lineWidth = DisplaySettings.displayLayout == DisplayLayout::FourWindows ? QuadLineWidth : WindowPixels;
    state.inOverview = Ovl_HasOverview();
    for (const int which : Markers) {
        const auto channel = MarkerChannel(which);
        SetLevelPlaceOf[which](MarkerOffset(which), state.lineWidth, Ovl_VerticalScale().centreRow);
        state.drawWindow[which] = channel ? WindowOfChannel(*channel) : DrawableId::None;
    }
}

void Ovl_UpdateTriggerLevelMarkers() {
    Ovl_PlaceTriggerLevelMarkers();
    for (const int which : Markers) RecordTriggerMarkerDrawn(which);
}

void Ovl_UpdateTriggerLevelMarkerA() {
    Ovl_PlaceTriggerLevelMarkers();
    RecordTriggerMarkerDrawn(MarkerA);
}

void Ovl_UpdateTriggerLevelMarkerB() {
    Ovl_PlaceTriggerLevelMarkers();
    RecordTriggerMarkerDrawn(MarkerB);
}

// Both markers stand where a marker of no channel stands; no window holds them.
void Ovl_PlaceLevelMarkersNoChannel() {
    LevelMarkerRecord& state = LevelMarkerState;
    state.lineWidth = DisplaySettings.displayLayout == DisplayLayout::FourWindows ? QuadLineWidth : WindowPixels;
    state.inOverview = Ovl_HasOverview();
    for (const int which : Markers) {
        SetLevelPlaceOf[which](NoChannelOffset(), state.lineWidth, Ovl_VerticalScale().centreRow);
        state.drawWindow[which] = DrawableId::None;
    }
}

// The grid under the places still recorded as drawn is kept before the new places are recorded, so that a restore
// takes the marker of the channel the trigger had away.
void Ovl_UpdateLevelMarkersNoChannel() {
    Ovl_PlaceLevelMarkersNoChannel();
    for (const int which : Markers) Ovl_CaptureLevelGrid(which);
    for (const int which : Markers) RecordTriggerMarkerDrawn(which);
}

void Ovl_UpdateLevelMarkerANoChannel() {
    Ovl_PlaceLevelMarkersNoChannel();
    Ovl_CaptureLevelGrid(MarkerA);
    RecordTriggerMarkerDrawn(MarkerA);
}

void Ovl_UpdateLevelMarkerBNoChannel() {
    Ovl_PlaceLevelMarkersNoChannel();
    Ovl_CaptureLevelGrid(MarkerB);
    RecordTriggerMarkerDrawn(MarkerB);
}

void Ovl_CaptureLevelGrid(int n) {
    if (Disp_IsFullSpectrum()) return;
    const LevelMarkerRecord& state = LevelMarkerState;
    LevelGrid& grid = ClampedAt(LevelGrids, n);
    const GrXy tip = DrawnTip(n);
    CaptureMarkerGrid(grid.block, grid.row, ClampedAt(state.drawnWindow, n), tip, state.drawnLineWidth,
                      OverlayElement::LevelBlockTop, OverlayElement::FullHeightRow);
    if (state.drawnInOverview)
        CaptureMarkerGrid(grid.overviewBlock, grid.overviewRow, OverviewWindow, {tip.x, OverviewRowOf(tip.y)},
                          state.drawnLineWidth, OverlayElement::OverviewBlockTop, OverlayElement::OverviewLevelRow);
}

void Ovl_RestoreLevelMarker(int n) {
    LevelGrid& grid = ClampedAt(LevelGrids, n);
    for (AreaRecord* area : {&grid.block, &grid.row}) RestoreWithOverlayGc(*area);
    if (LevelMarkerState.drawnInOverview)
        for (AreaRecord* area : {&grid.overviewBlock, &grid.overviewRow}) RestoreWithOverlayGc(*area);
}

// The erase places of the split layouts are the places where the markers were drawn, in the windows they were drawn
// in: a window that has changed its channel since, or a channel whose level or position has, keeps no marker.
void Ovl_CaptureErasedLevelGrid(int n) {
    ErasedGrid& grid = ClampedAt(ErasedGrids, n);
    CaptureMarkerGrid(grid.block, grid.row, ClampedAt(LevelMarkerState.drawnWindow, n), DrawnTip(n),
                      LevelMarkerState.drawnLineWidth, OverlayElement::LevelBlockTop, OverlayElement::FullHeightRow);
}

void Ovl_RestoreErasedLevelMarker(int n) {
    ErasedGrid& grid = ClampedAt(ErasedGrids, n);
    for (AreaRecord* area : {&grid.block, &grid.row}) RestoreWithOverlayGc(*area);
}

void Ovl_EraseOldLevelMarkersDual() { EraseOldLevelMarkers(); }
void Ovl_EraseOldLevelMarkersQuad() { EraseOldLevelMarkers(); }

bool Ovl_MayPaintTriggerLevelMarkers() { return !Hor_IsRolling() && !Disp_IsFullSpectrum() && !AppView_IsFullScreen(); }

void Ovl_RememberDrawnTrigger(bool withSecondSource) {
    DrawnTriggerSettings.type = Trigger.type;
    DrawnTriggerSettings.source = Trigger.source;
    if (withSecondSource) DrawnTriggerSettings.secondSource = TriggerFirstStage.source;
}

void Ovl_PaintTriggerLevelMarkers() {
    Ovl_PlaceTriggerLevelMarkers();
    PaintMarker(PaintedMarker::A);
    if (HasTwoMarkers()) PaintMarker(PaintedMarker::B);
    Ovl_RememberDrawnTrigger(Trigger.type == TriggerType::Delay);
}

void Ovl_PaintTriggerLevelMarkerA() {
    PaintMarker(PaintedMarker::A);
    Ovl_RememberDrawnTrigger(false);
}

void Ovl_PaintTriggerLevelMarkerB() {
    PaintMarker(PaintedMarker::B);
    DrawnTriggerSettings.type = Trigger.type;
    DrawnTriggerSettings.secondSource = TriggerFirstStage.source;
}

void Ovl_DrawTriggerLevelMarkers() {
    if (Ovl_MayPaintTriggerLevelMarkers() && Ovl_IsTriggerLevelMarkerShown()) Ovl_PaintTriggerLevelMarkers();
}

// The places are brought up to date first; the markers and their lines go from where they were drawn, at the width
// they were drawn with.
void Ovl_EraseTriggerLevelMarkers() {
    Ovl_PlaceTriggerLevelMarkers();
    for (const int which : Markers) {
        Ovl_CaptureLevelGrid(which);
        Ovl_RestoreLevelMarker(which);
    }
}

void Ovl_UpdateTriggerLevelMarker() {
    if (Disp_IsSplitLayout()) return;
    LevelMarkerRecord& state = LevelMarkerState;
    // The XY plot has no room for the line: it shows in the overview only.
    const bool xy = DisplayModeState == DisplayMode::Xy;
    state.searchWindow = xy ? DrawableId::None : Ovl_HasOverview() ? ZoomWaveWindow : MainWaveWindow;
    state.searchInOverview = xy || DisplayModeState == DisplayMode::Zoom;
    for (const int which : Markers)
        SetSearchPlaceOf[which](LevelOffset(Ovl_GetSearchLevel(which), SearchSourcePosition()), WindowPixels,
                                Ovl_VerticalScale().centreRow);
}

void Ovl_UpdateSearchLevelMarkers() {
    Ovl_UpdateTriggerLevelMarker();
    for (const int which : Markers) RecordSearchLineDrawn(which);
}

void Ovl_CaptureSearchLineGrid(int n) {
    const LevelMarkerRecord& state = LevelMarkerState;
    const int row = ClampedAt(state.searchDrawnRow, n), width = ClampedAt(state.searchDrawnColumn, n);
    Ovl_CaptureGrid(ClampedAt(SearchRows, n), state.searchDrawnWindow, {1, row, width, 1});
    if (state.searchDrawnInOverview)
        Ovl_CaptureGrid(ClampedAt(SearchOverviewRows, n), OverviewWindow, {1, SearchOverviewRow(row), width, 1});
}

void Ovl_RestoreSearchLine(int n) {
    RestoreWithOverlayGc(ClampedAt(SearchRows, n));
    if (LevelMarkerState.searchDrawnInOverview) RestoreWithOverlayGc(ClampedAt(SearchOverviewRows, n));
}

void Ovl_DrawSearchLevelMarkers() {
    if (Disp_IsSplitLayout() || !Ovl_HasSearchLevel()) return;
    Ovl_UpdateTriggerLevelMarker();
    Ovl_PaintSearchLines();
}

void Ovl_PaintSearchLines() {
    Ovl_PaintSearchLine(MarkerA);
    if (SearchLineCount() > 1) Ovl_PaintSearchLine(MarkerB);
}

// The places are brought up to date first; both lines go from where they were drawn. A line whose time has run out is
// gone after this, and no drawing has to take it away any more.
void Ovl_EraseSearchLevelMarkers() { EraseSearchLines(static_cast<int>(Markers.size())); }

void Ovl_StartLevelLineTimers() {
    TriggerLineTimer.count = LineTicks;
    SearchLineTimer.count = LineTicks;
}

bool Ovl_IsTriggerLineShowing() { return !Timer_Expired(TriggerLineTimer); }

// Each buffer gets the room of the largest area it is to keep, once: a marker's block, or a line across a window.
void Ovl_ResetLevelMarkerPlaces() {
    LevelMarkerState = {};
    for (ErasedGrid& grid : ErasedGrids) {
        grid = {};
        Ovl_ReserveAreaRecord(grid.block, BlockColumns, BlockRows);
        Ovl_ReserveAreaRecord(grid.row, WindowPixels, 1);
    }
    for (LevelGrid& grid : LevelGrids) {
        grid = {};
        for (AreaRecord* block : {&grid.block, &grid.overviewBlock})
            Ovl_ReserveAreaRecord(*block, BlockColumns, BlockRows);
        for (AreaRecord* row : {&grid.row, &grid.overviewRow}) Ovl_ReserveAreaRecord(*row, WindowPixels, 1);
    }
    SearchRows = SearchOverviewRows = {};
    for (AreaRecord& row : SearchRows) Ovl_ReserveAreaRecord(row, WindowPixels, 1);
    for (AreaRecord& row : SearchOverviewRows) Ovl_ReserveAreaRecord(row, WindowPixels, 1);
}

// The trigger's line: a change in progress shows it, and when its time has run out the marker is drawn again
// without it. The search's lines: a change in progress keeps them, and when their time has run out their refresh
// takes them away.
void Ovl_EndSearchLevelLines() {
    MarkerFlags.clear(MarkerFlag::SearchLevelChanged);
    SearchLineTimer.count = 0;
}

void Ovl_ServiceLevelLines() {
    if (MarkerFlags.test(MarkerFlag::TriggerLevelChanged)) {
        LineMode = LevelLinePhase::Changing;
    } else if (Timer_Expired(TriggerLineTimer) && MarkerFlags.take(MarkerFlag::TriggerLineShown)) {
        LineMode = LevelLinePhase::TimedOut;
        Ovl_RefreshTriggerLevelMarker();
    } else if (!Timer_Expired(TriggerLineTimer)) {
        LineMode = LevelLinePhase::Showing;
    }

    if (MarkerFlags.test(MarkerFlag::SearchLevelChanged)) {
        MarkerFlags.clear(MarkerFlag::SearchLineErase);
    } else if (Timer_Expired(SearchLineTimer) && MarkerFlags.take(MarkerFlag::SearchLineShown)) {
        MarkerFlags.raise(MarkerFlag::SearchLineErase);
        OverlayRefreshBits.raise(OverlayRefresh::SearchLevels);
    }
}
