#include "scope/display/overlay/overlay.h"

#include <algorithm>
#include <array>
#include <optional>
#include <ranges>
#include <utility>

#include "base/casts.h"
#include "scope/core/model.h"
#include "scope/core/view_code.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/event_marks.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/level_markers.h"
#include "scope/display/overlay/position_markers.h"
#include "scope/display/overlay/top_markers.h"
#include "scope/display/overlay/xy_markers.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/search/search_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/draw_order.h"

namespace {

// What a query asks an object. Only whether the settings show it is asked; an object answers nothing else.
enum class OverlayQuery : std::uint8_t { Shown };

// An empty handler is skipped. `enabled` changes through the mask only; `shown` holds the last answer to a query.
struct OverlayObject {
    OverlayId id;
    void (*erase)() = nullptr;
    void (*update)() = nullptr;
    void (*draw)() = nullptr;
    void (*query)(OverlayQuery kind, bool& out) = nullptr;
    bool enabled = true;
    bool shown = false;
};

template <bool (*IsShown)()>
void ShownWhen(OverlayQuery kind, bool& out) {
    if (kind == OverlayQuery::Shown) out = IsShown();
}

bool Always() { return true; }
bool LevelsShown() { return MarkerFlags.test(MarkerFlag::LevelMarkersShown); }
bool IsZoom() { return DisplayModeState == DisplayMode::Zoom; }
bool TimeCursorsOn() { return ActiveCursorSet && ActiveCursorSet->mode != CursorMode::Off; }
bool LevelCursorsOn() { return ActiveCursorSet && ActiveCursorSet->mode == CursorMode::TimeAndLevel; }

bool TraceDotsOn() {
    if (!ActiveCursorSet || ActiveCursorSet->mode != CursorMode::Time) return false;
    const CursorSource source = ActiveCursorSet->source;
    return source >= CursorSource::Ch1 && source <= CursorSource::SpectrumAverage && !IsLogicSource(source);
}

// Roll mode shows the signal as it comes in: while it runs, the trigger has no level or point on the screen to mark.
bool IsRollHold() { return Hor_IsRolling(); }

// ---- Object 0, the trigger level

// A rolling trace keeps its level markers off the screen, so they are taken away only once, as it starts to roll.
bool MayEraseLevelMarkers() { return !IsRollHold() || MarkerFlags.test(MarkerFlag::RollErase); }

void EraseLevelMarkersWith(void (*erase)()) {
    if (!MayEraseLevelMarkers() || Disp_IsFullSpectrum()) return;
    erase();
    MarkerFlags.clear(MarkerFlag::RollErase);
}

void EraseTriggerLevel() { EraseLevelMarkersWith(Ovl_EraseTriggerLevelMarkers); }

void NoteDualMarkerWindow();

// The painter draws a level only for a channel, and in the split layouts only in the window of one that is on; it
// records the trigger it drew the markers for, and the two-window layout which window that is. A trigger without a
// marker is recorded as it stands, but a split layout records only the type and source of a trigger of no channel,
// and keeps the record of the last drawn one while the trigger's channel is off.
void DrawTriggerLevel() {
    if (IsRollHold()) return;
    Ovl_DrawTriggerLevelMarkers();
    if (Ovl_IsTriggerLevelMarkerShown()) {
        if (DisplaySettings.displayLayout == DisplayLayout::TwoWindows) NoteDualMarkerWindow();
        return;
    }
    if (!Disp_IsSplitLayout()) return Ovl_RememberDrawnTrigger(true);
    if (!IsChannel(Trigger.source)) Ovl_RememberDrawnTrigger(false);
}

// ---- Object 1, the search level

void EraseSearchLevel() {
    if (!MayEraseLevelMarkers()) return;
    Ovl_EraseSearchLevelMarkers();
    MarkerFlags.clear(MarkerFlag::RollErase);
}

void DrawSearchLevel() {
    if (SearchSettings.on) Ovl_DrawSearchLevelMarkers();
}

// ---- Object 2, the search marks

// A redraw from the refresh pass finds the strip composed with the marks already, before the other objects were drawn
// over it; any other redraw paints them straight into the windows.
void DrawSearchMarks() {
    if (SearchSettings.on && !MarkerFlags.test(MarkerFlag::SearchMarksPass)) Ovl_DrawEventMarks(false);
}

// ---- Object 3, the markers on the top edge

// The zoom display's lower window has top-edge markers of its own, handled in a pass of their own.
template <void (*Handler)(), void (*ZoomHandler)()>
void TopEdge() {
    Handler();
    if (Disp_IsSplitLayout() || DisplayModeState != DisplayMode::Zoom) return;
    MarkerFlags.raise(MarkerFlag::ZoomWindowPass);
    ZoomHandler();
    MarkerFlags.clear(MarkerFlag::ZoomWindowPass);
}

// With the search on, the strip of search marks takes the top edge of the windows it lies in: it is composed anew
// under these markers, which takes the old ones away. The overview above the lower window of the zoom display and of
// the split frequency views keeps its markers as without the search, and so do the split layouts, which have no strip
// to take them away.
template <void (*Handler)(), void (*ZoomHandler)()>
void TopEdgeOffStrip() {
    if (!SearchSettings.on || Disp_IsSplitLayout()) return TopEdge<Handler, ZoomHandler>();
    if (Disp_IsSplitView()) Handler();
}

void EraseTriggerPosition() { TopEdgeOffStrip<Ovl_EraseTopMarkers, Ovl_EraseZoomTopMarkers>(); }
void UpdateTriggerPosition() { TopEdgeOffStrip<Ovl_UpdateTopMarkers, Ovl_UpdateZoomTopMarkers>(); }

// The split layouts show the trigger-position markers while a window with a channel on is picked: without one, the
// horizontal knobs have no window to move, and the markers are neither drawn nor refreshed.
bool ShowsTriggerPositions() { return !Disp_IsSplitLayout() || Menu_GetModeChannel(true) >= 0; }

void DrawTopEdge() {
    if (ShowsTriggerPositions()) TopEdge<Ovl_DrawTopMarkers, Ovl_DrawZoomTopMarkers>();
}

// Nothing while rolling, nor while a spectrum or an FFT fills the screen.
void DrawTriggerPosition() {
    if (!IsRollHold() && !Disp_IsFullSpectrum()) DrawTopEdge();
}

template <OverlayId Id, bool (*IsShown)(), bool Enabled = true>
constexpr OverlayObject CursorObject{Id,
                                     [] { Cursor_EraseObject(Id); },
                                     [] { Cursor_UpdateObject(Id); },
                                     [] { Cursor_DrawObject(Id); },
                                     ShownWhen<IsShown>,
                                     Enabled};

// An X source that is switched off has no marker; nor has any source outside the scope's view, which has no XY plot.
template <TraceSource Source>
void DrawXyAxisMarker() {
    if (ViewCode == View::Scope && Ovl_IsSourceShown(Source)) Ovl_DrawXyAxisMarker(Source);
}

template <OverlayId Id, TraceSource Source>
constexpr OverlayObject XyObject{Id, [] { Ovl_EraseXyAxisMarker(Source); }, [] { Ovl_UpdateXyAxisMarker(Source); },
                                 DrawXyAxisMarker<Source>, ShownWhen<Disp_IsXyMode>};

// By OverlayId. The trace dots take part only in the redraws that enable them.
constexpr std::array<OverlayObject, OverlayObjectCount> InitialObjects{{
    {OverlayId::TriggerLevel, EraseTriggerLevel, Ovl_UpdateTriggerLevelMarkers, DrawTriggerLevel,
     ShownWhen<LevelsShown>},
    {OverlayId::SearchLevel, EraseSearchLevel, Ovl_UpdateSearchLevelMarkers, DrawSearchLevel, ShownWhen<LevelsShown>},
    {OverlayId::SearchMarks, nullptr, nullptr, DrawSearchMarks, ShownWhen<Always>},
    {OverlayId::TriggerPosition, EraseTriggerPosition, UpdateTriggerPosition, DrawTriggerPosition, ShownWhen<Always>},
    CursorObject<OverlayId::TimeCursorA, TimeCursorsOn>,
    CursorObject<OverlayId::TimeCursorB, TimeCursorsOn>,
    CursorObject<OverlayId::LevelCursorA, LevelCursorsOn>,
    CursorObject<OverlayId::LevelCursorB, LevelCursorsOn>,
    CursorObject<OverlayId::LevelHandleA, LevelCursorsOn>,
    CursorObject<OverlayId::LevelHandleB, LevelCursorsOn>,
    CursorObject<OverlayId::TraceDotA, TraceDotsOn, false>,
    CursorObject<OverlayId::TraceDotB, TraceDotsOn, false>,
    CursorObject<OverlayId::TimeHandleA, TimeCursorsOn>,
    CursorObject<OverlayId::TimeHandleB, TimeCursorsOn>,
    {OverlayId::ZoomBracket, Ovl_EraseZoomMarker, Ovl_UpdateZoomMarker, Ovl_DrawZoomMarker, ShownWhen<IsZoom>},
    XyObject<OverlayId::XyCh1, TraceSource::Ch1>,
    XyObject<OverlayId::XyCh3, TraceSource::Ch3>,
    XyObject<OverlayId::XyRef1, TraceSource::Ref1>,
    XyObject<OverlayId::XyRef3, TraceSource::Ref3>,
}};
static_assert(std::ranges::all_of(std::views::iota(0, OverlayObjectCount),
                                  [](int n) { return Index(InitialObjects[static_cast<std::size_t>(n)].id) == n; }));

std::array<OverlayObject, OverlayObjectCount> OverlayObjectTable = InitialObjects;

constexpr OverlayMask TraceDots = OverlayBit(OverlayId::TraceDotA) | OverlayBit(OverlayId::TraceDotB);
constexpr std::array XyObjects{OverlayId::XyCh1, OverlayId::XyCh3, OverlayId::XyRef1, OverlayId::XyRef3};

OverlayObject& ObjectOf(OverlayId id) { return ClampedAt(OverlayObjectTable, Index(id)); }
OverlayId IdOf(int number) { return static_cast<OverlayId>(number); }
bool IsObject(OverlayId id) { return Index(id) < OverlayObjectCount; }

void Run(void (*handler)()) {
    if (handler) handler();
}

// Refreshes the object's shown flag; returns whether it was shown before.
bool Query(OverlayObject& object) {
    const bool before = object.shown;
    if (object.query) object.query(OverlayQuery::Shown, object.shown);
    return before;
}

// Draws an object that is enabled and was shown at the last look.
void Draw(OverlayId id) {
    const OverlayObject& object = ObjectOf(id);
    if (object.shown && object.enabled) Run(object.draw);
}

// In table order, all but `skipped` and, when `withoutXy`, the XY markers.
void DrawInTableOrder(std::optional<OverlayId> skipped, bool withoutXy) {
    const int end = withoutXy ? Index(OverlayId::XyCh1) : OverlayObjectCount;
    for (int number = 0; number < end; ++number)
        if (IdOf(number) != skipped) Draw(IdOf(number));
}

constexpr int DualWindowCount = 2;  // upper and lower

// The trace of the trigger's channel, or none for another source.
TraceSource TriggerTrace() {
    return IsChannel(Trigger.source) ? ChannelSource(ChannelOf(Trigger.source)) : TraceSource::None;
}

// Runs `step` with the level markers out of every redraw it makes: they are drawn already, and a redraw of one window's
// cursors would paint them into the window that shows the trigger source once more.
template <class Step>
void WithoutLevelMarkers(Step step) {
    const bool shown = LevelsShown();
    MarkerFlags.clear(MarkerFlag::LevelMarkersShown);
    step();
    if (shown) MarkerFlags.raise(MarkerFlag::LevelMarkersShown);
}

// A redraw brings back the cursors of the active window only, and an erase may have cut into those of any window.
// Right after a position step only the window of the trigger's channel is brought back, unless the step's own redraw,
// that of the selected trace, covers it; the next draw brings back all.
void RedrawDualCursors() {
    const bool afterPositionStep = std::exchange(MarkerPositionStepFlag, false);
    const auto leftOut = [](TraceSource source) {
        return source == TriggerTrace() && source != DisplaySettings.selectedTrace;
    };
    WithoutLevelMarkers([&] {
        for (int window = 0; window < DualWindowCount; ++window) {
            const TraceSource source = ClampedAt(DisplaySettings.splitWindowSource, window);
            if (source != TraceSource::None && (!afterPositionStep || leftOut(source)))
                Cursor_ActivateWindowSet(window);
        }
    });
}

// In four windows the position step's own redraw covers the window it moved in; only the next draw brings back all.
void RedrawQuadCursors() {
    if (std::exchange(MarkerPositionStepFlag, false)) return;
    WithoutLevelMarkers([] {
        for (int window = 0; window < Disp_WaveWindowCount(); ++window)
            if (Ovl_IsSourceShown(ChannelSource(window))) Cursor_ActivateWindowSet(window);
    });
}

void RedrawSplitCursors() {
    if (DisplaySettings.displayLayout == DisplayLayout::FourWindows) return RedrawQuadCursors();
    RedrawDualCursors();
}

void RedrawCursorsOfSplitWindows() {
    if (Disp_IsSplitLayout()) RedrawSplitCursors();
}

// Whether the trigger level is marked in the split window that shows the trigger's channel, at that window's scale:
// only while a channel is the selected trace.
bool ShowsSplitTriggerLevel() {
    return LevelsShown() && Ovl_MayPaintTriggerLevelMarkers() && Ovl_IsTriggerLevelMarkerShown() &&
           IsChannel(DisplaySettings.selectedTrace);
}

// The windows of the split layouts mark their trace's trigger position about their centre column.
constexpr int DualCentreColumn = 375;
constexpr int QuadCentreColumn = 187;

// The trigger position of the trace in a split window, by the time base of the trace's slot.
void PaintWindowTriggerPosition(DrawableId window, TraceSource source, int centre) {
    OverlayTarget = window;
    const int position = ClampedAt(WindowTimebases, Index(source) % MaxChannels).position;
    Ovl_PlaceTopMarker(position, centre, TopMarker::TriggerPosition);
    Ovl_PaintTopMarker(TopMarker::TriggerPosition);
}

// The two-window layout notes which window the level marker went into: the one that shows the trigger's channel.
void NoteDualMarkerWindow() {
    const TraceSource trigger = TriggerTrace();
    if (trigger == TraceSource::None || std::ranges::count(DisplaySettings.splitWindowSource, trigger) == 0) return;
    for (int window = 0; window < DualWindowCount; ++window)
        ClampedAt(LevelMarkerState.dualMarkerWindow, window) =
            ClampedAt(DisplaySettings.splitWindowSource, window) == trigger ? trigger : TraceSource::None;
}

}  // namespace

// The one-window layouts: the markers on the top edge, then the trigger level at the scale of the window it stands
// in. The bus trigger's threshold marker is left to the overlay object's own draw, which follows the bus menus.
void Ovl_DrawTriggerLevelMarkerSingle() {
    DrawTriggerPosition();
    if (!Ovl_MayPaintTriggerLevelMarkers()) return;
    if (!Ovl_IsTriggerLevelMarkerShown() || Trigger.type == TriggerType::Bus) return;
    // Under an overview the marker stands in two windows at two scales: every edge marker is placed anew first.
    if (Disp_IsSplitView()) Ovl_RefreshAllEdgeMarkers();
    if (Trigger.type != TriggerType::Delay) return Ovl_PaintTriggerLevelMarkers();
    // The delay type's two stages are painted, and recorded, each for its own channel.
    Ovl_PlaceTriggerLevelMarkers();
    if (IsChannel(Trigger.source)) Ovl_PaintTriggerLevelMarkerA();
    if (IsChannel(TriggerFirstStage.source)) Ovl_PaintTriggerLevelMarkerB();
}

// Two stacked windows: each window that shows a trace gets its trigger position, whether a window is picked or not,
// and records what it shows for the next strip refresh; then the trigger level and the cursors.
void Ovl_DrawTriggerLevelMarkerDual() {
    for (int window = 0; window < DualWindowCount; ++window) {
        const TraceSource source = ClampedAt(DisplaySettings.splitWindowSource, window);
        ClampedAt(SplitMarkerSource, window) = source;
        if (source == TraceSource::None) continue;
        PaintWindowTriggerPosition(ClampedAt(DualWaveWindow, window), source, DualCentreColumn);
    }
    if (ShowsSplitTriggerLevel()) {
        Ovl_PaintTriggerLevelMarkers();
        NoteDualMarkerWindow();
        Ovl_UpdateTriggerLevelMarkers();
    }
    RedrawDualCursors();
}

// One window a channel: the trigger position of every channel that is on, then the trigger level and the cursors. A
// window marked here loses its marks once its channel is off, also when the channel was off as the layout was entered.
void Ovl_DrawTriggerLevelMarkerQuad() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (!ClampedAt(Channels, channel).display) continue;
        PaintWindowTriggerPosition(ClampedAt(QuadWaveWindow, channel), ChannelSource(channel), QuadCentreColumn);
        ClampedAt(QuadEntryFlags.channelShown, channel) = true;
    }
    if (ShowsSplitTriggerLevel()) {
        Ovl_UpdateTriggerLevelMarkers();
        Ovl_PaintTriggerLevelMarkers();
    }
    RedrawQuadCursors();
}

namespace {

// In the four-window layout, a trigger level marker that moved may have cut into the cursors of its window, and its
// erase into those of the window of the trigger it was last drawn for; a redraw of the selected window's cursors
// brings back neither.
void RedrawTriggerWindowCursors() {
    if (DisplaySettings.displayLayout != DisplayLayout::FourWindows) return;
    const int selectedWindow = Ovl_SplitWindowOf(DisplaySettings.selectedTrace);
    int redrawn = -1;
    for (const TriggerSource source : {Trigger.source, DrawnTriggerSettings.source}) {
        if (!IsChannel(source)) continue;
        const int window = Ovl_SplitWindowOf(ChannelSource(ChannelOf(source)));
        if (window < 0 || window == selectedWindow || window == redrawn) continue;
        WithoutLevelMarkers([window] { Cursor_ActivateWindowSet(window); });
        redrawn = window;
    }
}

// Takes the object away where it was drawn and records where it goes now, for the redraw to paint it there.
void EraseAndUpdate(OverlayId id) {
    Run(ObjectOf(id).erase);
    Run(ObjectOf(id).update);
}

// The places of the level markers by the trigger's sources: a marker whose source is no channel has a place of its
// own. The delay type's stages are placed one by one.
void UpdateEdgeLevelMarkers() {
    if (Trigger.type == TriggerType::Delay) {
        IsChannel(Trigger.source) ? Ovl_UpdateTriggerLevelMarkerA() : Ovl_UpdateLevelMarkerANoChannel();
        IsChannel(TriggerFirstStage.source) ? Ovl_UpdateTriggerLevelMarkerB() : Ovl_UpdateLevelMarkerBNoChannel();
    } else if (Trigger.source == TriggerSource::Ext || Trigger.source == TriggerSource::Line) {
        Ovl_UpdateLevelMarkersNoChannel();
    } else if (DisplaySettings.displayLayout != DisplayLayout::FourWindows ||
               std::exchange(QuadEntryFlags.levelsPending, false)) {
        // In four windows the strip refresh moves the markers from the places it erases them at; only the first
        // refresh after the layout was entered places them here.
        Ovl_UpdateTriggerLevelMarkers();
    }
}

// The markers on the top edge share their rows with the strip of search marks: when the refresh pass redraws them,
// the strip is composed anew under them, so that it also takes the marks to their new places.
void RefreshOnTopStrip(OverlayId id) {
    Ovl_Erase(id);
    Ovl_Update(id);
    Ovl_CopyTopStripIfPass();
    Ovl_RedrawAll();
}

}  // namespace

void Ovl_Erase(OverlayId id) {
    if (!IsObject(id)) return;
    OverlayObject& object = ObjectOf(id);
    if (Query(object) || object.shown) Run(object.erase);
}

void Ovl_Update(OverlayId id) {
    if (IsObject(id)) Run(ObjectOf(id).update);
}

void Ovl_QueryAll() {
    for (OverlayObject& object : OverlayObjectTable) Query(object);
}

void Ovl_RedrawAll() {
    if (Disp_IsXyMode()) return Ovl_RedrawAllXy();
    Ovl_QueryAll();
    DrawInTableOrder({}, false);
}

// The XY markers come last, that of the trace drawn in front on top. The walk starts one place in front of the
// last: a source at the very back of the order has no marker drawn here.
void Ovl_RedrawAllXy() {
    Ovl_QueryAll();
    DrawInTableOrder({}, true);
    constexpr std::size_t XyMarkerPlaces = TraceOrder.size() - 1;
    for (const TraceSource source : std::views::reverse(std::span(TraceOrder).first(XyMarkerPlaces)))
        if ((IsChannel(source) || IsReference(source)) && Index(source) % 2 == 0)
            Draw(ClampedAt(XyObjects, Index(source) / 2));
}

void Ovl_RedrawAllWithTop(OverlayId top) {
    Ovl_QueryAll();
    DrawInTableOrder(top, false);
    Draw(top);
}

void Ovl_UpdateEraseAll() {
    for (const OverlayObject& object : OverlayObjectTable) {
        Run(object.update);
        Run(object.erase);
    }
}

OverlayMask Ovl_GetEnabledMask() {
    OverlayMask mask = 0;
    for (const OverlayObject& object : OverlayObjectTable)
        if (object.enabled) mask |= OverlayBit(object.id);
    return mask;
}

void Ovl_SetEnabledMask(OverlayMask mask) {
    for (OverlayObject& object : OverlayObjectTable) object.enabled = (mask & OverlayBit(object.id)) != 0;
}

// The redraw has painted the level markers; in the split layouts the windows' own draw follows, for their top edges
// and their cursors.
void Ovl_RefreshTriggerLevelMarker() {
    RefreshOnTopStrip(OverlayId::TriggerLevel);
    if (!Disp_IsSplitLayout()) return;
    RedrawTriggerWindowCursors();
    WithoutLevelMarkers(Ovl_DrawTriggerLevelMarker);
}

void Ovl_RefreshTriggerPositionMarker() {
    if (!ShowsTriggerPositions()) return;
    RefreshOnTopStrip(OverlayId::TriggerPosition);
    RedrawCursorsOfSplitWindows();
}

void Ovl_CopyTopStripIfPass() {
    if (MarkerFlags.test(MarkerFlag::TopStripPass)) Ovl_RefreshTopStrip();
}
// The split layouts have no search lines, so this refresh cuts into no window's cursors.
void Ovl_RefreshSearchLevelLines() {
    Ovl_Erase(OverlayId::SearchLevel);
    Ovl_Update(OverlayId::SearchLevel);
    Ovl_RedrawAll();
}

// The strip is composed before the redraw and not by the marks' own draw: that comes after the level markers and
// would cut off whatever part of them reaches into the strip.
void Ovl_RefreshSearchMarks() {
    Ovl_Erase(OverlayId::SearchMarks);
    Ovl_Update(OverlayId::SearchMarks);
    if (MarkerFlags.test(MarkerFlag::SearchMarksPass)) Ovl_RefreshTopStrip();
    Ovl_RedrawAll();
}

// Whether they are still shown is not asked: the window that they were drawn in may outlive the display mode. The zoom
// bracket writes back what it saved, which only means something where it was shown at the last look.
void Ovl_RefreshAllEdgeMarkers() {
    for (const OverlayId id : {OverlayId::SearchLevel, OverlayId::TriggerPosition}) EraseAndUpdate(id);
    Ovl_Erase(OverlayId::ZoomBracket);
    for (const OverlayId id : XyObjects) Run(ObjectOf(id).erase);
    Ovl_SaveXyAxisMarkers();
    Run(ObjectOf(OverlayId::TriggerLevel).erase);
    UpdateEdgeLevelMarkers();
    Ovl_RedrawAll();
    RedrawCursorsOfSplitWindows();
}

// Two windows: the grid under every channel's trigger position is kept, as the first window has it, with the picked
// window's trigger position placed and the grid under the centre mark, which every window shares, kept; then the top
// edge of each window that the last draw marked gets back the grid of the channel marked there, and the level markers
// leave the window they were drawn in. Nothing is painted: the draw of the level markers that follows paints every
// window's marks.
void Ovl_RefreshDualStrips() {
    for (int slot = 0; slot < MaxChannels; ++slot) {
        OverlayTarget = DualWaveWindow[0];
        Ovl_PlaceTopMarker(ClampedAt(WindowTimebases, slot).position, DualCentreColumn, TopMarker::TriggerPosition);
        Ovl_CaptureSplitTopMarkerGrid(TopMarker::TriggerPosition, slot);
    }
    Ovl_PlaceTriggerPositionAndCentreMark();
    for (std::size_t w = 0; w < DualWindowTopRestores.size(); ++w) {
        const TraceSource marked = SplitMarkerSource[w];
        if (marked == TraceSource::None) continue;
        OverlayTarget = DualWaveWindow[w];
        SplitTopChannel[w] = Index(marked) % MaxChannels;
        DualWindowTopRestores[w](TopMarker::TriggerPosition);
        Ovl_RestoreCentreMark(TopMarker::CentreMark);
    }
    EraseLevelMarkersWith(Ovl_EraseOldLevelMarkersDual);
    Ovl_Update(OverlayId::TriggerLevel);
}

// Four windows: the grid under the trigger position of each window whose channel is on is kept, the picked window's
// trigger position placed with the grid under the centre mark; then the window of a channel that is off now but was
// marked gets back the grid kept under its marks, and the level markers leave the window they were drawn in.
void Ovl_RefreshQuadStrips() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (!ClampedAt(Channels, channel).display) continue;
        OverlayTarget = ClampedAt(QuadWaveWindow, channel);
        Ovl_PlaceTopMarkerPlain(ClampedAt(WindowTimebases, channel).position, QuadCentreColumn,
                                TopMarker::TriggerPosition);
        Ovl_CaptureQuadWindowTopMarker(channel);
    }
    Ovl_PlaceTriggerPositionAndCentreMark();
    for (int channel = 0; channel < MaxChannels; ++channel) {
        if (ClampedAt(Channels, channel).display || !ClampedAt(QuadEntryFlags.channelShown, channel)) continue;
        OverlayTarget = ClampedAt(QuadWaveWindow, channel);
        Ovl_RestoreQuadTopMarker(TopMarker::TriggerPosition, channel);
        Ovl_RestoreCentreMark(TopMarker::CentreMark);
    }
    EraseLevelMarkersWith(Ovl_EraseOldLevelMarkersQuad);
    Ovl_Update(OverlayId::TriggerLevel);
}

void Ovl_RefreshSplitTriggerStrips() {
    switch (DisplaySettings.displayLayout) {
    case DisplayLayout::Single: return;
    case DisplayLayout::TwoWindows: return Ovl_RefreshDualStrips();
    case DisplayLayout::FourWindows: return Ovl_RefreshQuadStrips();
    }
}

void Ovl_ServiceSplitStrips() {
    if (MarkerFlags.take(MarkerFlag::SplitStrips)) Ovl_RefreshSplitTriggerStrips();
}

void Ovl_DrawTriggerLevelMarker() {
    switch (DisplaySettings.displayLayout) {
    case DisplayLayout::Single: Ovl_DrawTriggerLevelMarkerSingle(); break;
    case DisplayLayout::TwoWindows: Ovl_DrawTriggerLevelMarkerDual(); break;
    case DisplayLayout::FourWindows: Ovl_DrawTriggerLevelMarkerQuad(); break;
    }
    if (LevelsShown()) Ovl_DrawPositionMarkers();
}

// Each buffer that keeps the grid under a marker gets the room it needs here, so that no drawing asks for memory.
void Ovl_AllocMarkerBuffers() {
    Ovl_ReserveXyMarkerBlocks();
    Ovl_ResetLevelMarkerPlaces();
    Ovl_ReserveEventStrips();
    LevelMarkerState.dualMarkerWindow = SplitMarkerSource = {TraceSource::None, TraceSource::None};
    EventMarkCursor = {.width = 13, .height = 7};
    Ovl_ResetTopMarkerPlaces();
}

void Ovl_RefreshXyAxisMarker(OverlayId id) {
    if (!Disp_IsXyMode() || ViewCode != View::Scope || !IsObject(id)) return;
    Ovl_Erase(id);
    Ovl_Update(id);
    const OverlayMask enabled = Ovl_GetEnabledMask();
    Ovl_SetEnabledMask(enabled | TraceDots);
    Ovl_RedrawAllWithTop(id);
    Ovl_SetEnabledMask(enabled);
}

OverlayId Ovl_XyAxisMarkerOf(TraceSource source) { return ClampedAt(XyObjects, Index(source) / 2); }
