// The cursor sets: which one is active, its mode, source and units, and the movement of its lines.
#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/split_windows.h"

namespace {

constexpr std::array CursorObjects{
    OverlayId::TimeCursorA,  OverlayId::TimeCursorB,  OverlayId::LevelCursorA, OverlayId::LevelCursorB,
    OverlayId::LevelHandleA, OverlayId::LevelHandleB, OverlayId::TraceDotA,    OverlayId::TraceDotB,
    OverlayId::TimeHandleA,  OverlayId::TimeHandleB,
};

// The set of a window of a split layout: that of the channel (or of the reference's slot) that it shows.
CursorSet* SplitSet(int window) {
    if (window < 0) return nullptr;
    if (DisplaySettings.displayLayout == DisplayLayout::FourWindows) return &CursorSets.split[window % MaxChannels];
    const TraceSource source = ClampedAt(DisplaySettings.splitWindowSource, window);
    if (IsChannel(source)) return &CursorSets.split[ChannelOf(source)];
    if (IsReference(source)) return &CursorSets.split[ReferenceOf(source)];
    return nullptr;
}

CursorSet& SetOf(WindowKind kind) {
    switch (kind) {
    case WindowKind::ZoomOverview: return CursorSets.zoomOverview;
    case WindowKind::Lower: return CursorSets.lower;
    case WindowKind::XyOverview: return CursorSets.xyOverview;
    case WindowKind::XyPlot: return CursorSets.xyPlot;
    default: return CursorSets.main;
    }
}

void EraseLines() {
    for (OverlayId id : CursorObjects) Ovl_Erase(id);
}

// The windows of a split layout share the cursor objects, so an erase takes away the lines of every window and a
// draw brings back only those of the active set: the other windows whose cursors are on get theirs back here. The
// remote cursor queries keep the window whose readouts they reply.
void DrawOtherWindowsLines() {
    if (!Disp_IsSplitLayout()) return;
    const int readoutWindow = CursorReadoutWindow;
    for (int window = 0; window < Disp_WaveWindowCount(); ++window) {
        const CursorSet* set = SplitSet(window);
        if (set && set != ActiveCursorSet && set->mode != CursorMode::Off &&
            Menu_GetDefaultSource(window) != TraceSource::None)
            Cursor_ActivateWindowSet(window);
    }
    CursorReadoutWindow = readoutWindow;
}

void DrawLines() {
    for (OverlayId id : CursorObjects) Ovl_Update(id);
    Ovl_RedrawAll();
    DrawOtherWindowsLines();
}

// The set changed where the lines or the readouts show it.
void Changed() {
    CursorRecord = *ActiveCursorSet;
    CursorRequests.raise(CursorRequest::Lines);
}

void ShowBar(bool on) { WaveAreaRequestFlags.raise(on ? WaveArea::PaintCursorBar : WaveArea::CloseCursorBar); }

// Clamps the lines into the window of their set.
void Limit(CursorSet& set) {
    const CursorWindow window = Cursor_WindowOf(set.window);
    set.timePosA = std::clamp(set.timePosA, 1, window.lastPoint);
    set.timePosB = std::clamp(set.timePosB, 1, window.lastPoint);
    const auto lastRow = static_cast<std::int16_t>(window.height - 2);
    set.levelPosA = std::clamp<std::int16_t>(set.levelPosA, 1, lastRow);
    set.levelPosB = std::clamp<std::int16_t>(set.levelPosB, 1, lastRow);
}

// A time line moved back by a step of any size, which Limit then brings onto the window.
std::int32_t MovedBack(std::int32_t point, std::int64_t step) { return SaturateCast<std::int32_t>(point - step); }

bool MovesFirst(CursorLine line) { return line != CursorLine::Second; }
bool MovesSecond(CursorLine line) { return line != CursorLine::First; }

// Two lines that move together stop where the first of them meets the edge, and keep their distance. `shift` is the
// change of a position, which must stay in lowest..highest; a pair already beyond the edge does not move further.
std::int64_t TrackingShift(std::int64_t shift, std::int64_t a, std::int64_t b, std::int64_t lowest,
                           std::int64_t highest) {
    const std::int64_t least = lowest - std::min(a, b);
    const std::int64_t most = highest - std::max(a, b);
    if (least > most) return 0;
    return std::clamp(shift, least, most);
}

// Display points of the zoom window per point of the main window.
double ZoomMagnification() { return Cursor_GetZoomRatio(false); }

// In the XY display the time lines measure in the overview and the level lines stand on the XY plot.
WindowKind XyWindowFor(CursorMode mode) {
    return mode == CursorMode::TimeAndLevel ? WindowKind::XyPlot : WindowKind::XyOverview;
}

bool InXyDisplay() { return DisplayModeState == DisplayMode::Xy && !Disp_IsSplitLayout(); }

}  // namespace

CursorWindow Cursor_WindowOf(WindowKind kind) {
    switch (kind) {
    case WindowKind::Dual: return {.width = 750, .height = 241, .levels = {120, 30}};
    case WindowKind::Quad: return {.width = 375, .height = 241, .levels = {120, 30}};
    case WindowKind::ZoomOverview:
    case WindowKind::XyOverview: return {.width = 750, .height = 80, .levels = {40, 10}};
    case WindowKind::Lower: return {.width = 750, .height = 321, .levels = {159, 40}};
    case WindowKind::XyPlot: return {.width = 321, .height = 321, .levels = {159, 40}, .lastPoint = 320};
    default: return {};
    }
}

void Cursor_InitLines() {
    CursorSets = DefaultCursorSets();
    for (CursorSet& set : CursorSets.split) set.window = WindowKind::Dual;
    CursorSets.xyOverview.window = WindowKind::XyOverview;
    CursorSets.xyPlot.window = WindowKind::XyPlot;
    CursorSets.zoomOverview.window = WindowKind::ZoomOverview;
    CursorSets.lower.window = WindowKind::Lower;
    ActiveCursorSet = &CursorSets.main;
    CursorRecord = *ActiveCursorSet;
}

void Cursor_SelectActiveSet() {
    Cursor_UpdateLayoutIndex();
    if (InXyDisplay()) CursorLayoutIndex = XyWindowFor(ActiveCursorSet->mode);
    CursorSet* set = &SetOf(CursorLayoutIndex);
    if (Disp_IsSplitLayout()) {
        if (CursorSet* split = SplitSet(SelectedWaveWindow())) set = split;
    }
    set->window = CursorLayoutIndex;
    ActiveCursorSet = set;
    Limit(*set);
    CursorRecord = *set;
}

void Cursor_FollowView() {
    Cursor_UpdateLayoutIndex();
    if (InXyDisplay() || Disp_IsSplitLayout()) return;  // those layouts choose sets of their own
    EraseLines();
    ActiveCursorSet->window = CursorLayoutIndex;
    Limit(*ActiveCursorSet);
    Changed();
    if (ActiveCursorSet->mode != CursorMode::Off) DrawLines();
}

void Cursor_ActivateWindowSet(int window) {
    CursorSet* set = SplitSet(window);
    if (!set) return;
    CursorSet* const active = ActiveCursorSet;
    ActiveCursorSet = set;
    CursorRecord = *set;
    CursorReadoutWindow = window;
    for (OverlayId id : CursorObjects) Ovl_Update(id);
    Ovl_RedrawAll();
    ActiveCursorSet = active;
    CursorRecord = *active;
}

void Cursor_SwitchOffWindowSet(int slot) {
    CursorSet& set = CursorSets.split[static_cast<std::size_t>(slot % MaxChannels)];
    if (set.mode == CursorMode::Off) return;
    CursorSet* const active = ActiveCursorSet;
    ActiveCursorSet = &set;
    CursorRecord = set;
    // Everything over the waveforms goes, the lines of this set with it; the redraw below brings back what remains.
    Ovl_Update(OverlayId::TimeHandleA);
    Ovl_Update(OverlayId::TimeHandleB);
    Ovl_UpdateEraseAll();
    set.mode = CursorMode::Off;
    ActiveCursorSet = active;
    CursorRecord = *active;
    Ovl_RedrawAll();
    DrawOtherWindowsLines();
    WaveAreaRequestFlags.raise(WaveArea::PaintAllCursorBars | WaveArea::CloseAllCursorBars);
}

void Cursor_SwitchOnWindowSet(int window, CursorSource source) {
    CursorSet* set = SplitSet(window);
    if (!set || set->mode != CursorMode::Off) return;
    set->mode = CursorMode::Time;
    set->source = source;
    CursorRecord = *ActiveCursorSet;
    Cursor_ActivateWindowSet(window);
    WaveAreaRequestFlags.raise(WaveArea::PaintAllCursorBars);
    Cursor_UpdateReadouts();
}

void Cursor_ReloadWindowSets() {
    if (!Disp_IsSplitLayout()) return;
    const WindowKind kind =
        DisplaySettings.displayLayout == DisplayLayout::FourWindows ? WindowKind::Quad : WindowKind::Dual;
    for (CursorSet& set : CursorSets.split) {
        set.window = kind;
        Limit(set);
    }
    Cursor_SelectActiveSet();
}

void Cursor_SetMode(CursorMode mode) {
    if (IsLogicSource(ActiveCursorSet->source) && mode == CursorMode::TimeAndLevel) mode = CursorMode::Time;
    EraseLines();
    // The set of the window that shows the cursors now: the view may have changed since the set was chosen, as when
    // the FFT view opened below the waveform.
    CursorPlacementRequest = false;
    if (mode != CursorMode::Off) Cursor_SelectActiveSet();
    if (InXyDisplay() && mode != CursorMode::Off) {
        // The set of the other XY window takes over, with the source of the pair.
        const CursorSource source = ActiveCursorSet->source;
        ActiveCursorSet->mode = CursorMode::Off;
        CursorLayoutIndex = XyWindowFor(mode);
        ActiveCursorSet = &SetOf(CursorLayoutIndex);
        ActiveCursorSet->window = CursorLayoutIndex;
        ActiveCursorSet->source = source;
    }
    ActiveCursorSet->mode = mode;
    Changed();
    DrawLines();
    ShowBar(mode != CursorMode::Off);
    if (mode == CursorMode::Off) {
        WaveAreaRequestFlags.raise(WaveArea::CloseXyPanel);
    } else if (DisplayModeState == DisplayMode::Xy) {
        WaveAreaRequestFlags.raise(WaveArea::XyPanel);
    }
    Cursor_UpdateReadouts();
}

void Cursor_CycleMode() {
    const bool onlyTime = IsLogicSource(ActiveCursorSet->source);
    CursorMode next = CursorMode::Off;
    switch (ActiveCursorSet->mode) {
    case CursorMode::Off: next = CursorMode::Time; break;
    case CursorMode::Time: next = onlyTime ? CursorMode::Off : CursorMode::TimeAndLevel; break;
    case CursorMode::TimeAndLevel: next = CursorMode::Off; break;
    }
    Cursor_SetMode(next);
    if (next == CursorMode::Off) {
        if (IsBetween(MenuState.bottom, BottomMenu::CursorH, BottomMenu::CursorHV)) Menu_CloseAll();
    } else {
        Menu_Open(next == CursorMode::Time ? BottomMenu::CursorH : BottomMenu::CursorHV);
    }
}

void Cursor_SetSource(CursorSource source) {
    RecordBarFlags.raise(RecordBar::Refresh);  // the overview bar describes the selected source
    // An XY pair names both traces: the X trace through the source, the Y trace as the vertical source.
    if (source >= CursorSource::XyCh1Ch2 && source < CursorSource::XyNone) {
        const int pair = static_cast<int>(source) - static_cast<int>(CursorSource::XyCh1Ch2);
        ActiveCursorSet->xySource = static_cast<CursorSource>(2 * pair + 1);
    }
    if (source == ActiveCursorSet->source) {
        Cursor_UpdateReadouts();
        return;
    }
    EraseLines();
    ActiveCursorSet->source = source;
    if (IsLogicSource(source) && ActiveCursorSet->mode == CursorMode::TimeAndLevel) {
        ActiveCursorSet->mode = CursorMode::Time;
    }
    Changed();
    DrawLines();
    WaveAreaRequestFlags.raise(WaveArea::PaintCursorBar);
    Cursor_UpdateReadouts();
}

void Cursor_SetHorizontalUnit(CursorTimeUnit unit) {
    ActiveCursorSet->horizontalUnit = unit;
    Changed();
}

void Cursor_SetVerticalUnit(CursorLevelUnit unit) {
    ActiveCursorSet->verticalUnit = unit;
    Changed();
}

void Cursor_UseTimeLinesAsReference() {
    CursorSet& set = *ActiveCursorSet;
    set.ratioRef0 = set.phaseRef0 = set.timePosA;
    set.ratioRef100 = set.phaseRef360 = set.timePosB;
    Changed();
}

void Cursor_UseLevelLinesAsReference() {
    CursorSet& set = *ActiveCursorSet;
    set.percentRef0 = set.levelPosB;
    set.percentRef100 = set.levelPosA;
    Changed();
}

namespace {

// Gives the knob to the time (or level) lines; a press on the pair that has it steps through both, A and B.
void CycleKnobLine(bool levelLines) {
    CursorSet& set = *ActiveCursorSet;
    CursorLine& line = levelLines ? set.levelLine : set.timeLine;
    if (set.badgeColumn == levelLines) {
        line = line == CursorLine::Both    ? CursorLine::First
               : line == CursorLine::First ? CursorLine::Second
                                           : CursorLine::Both;
    }
    set.badgeColumn = levelLines;
    EraseLines();
    Changed();
    DrawLines();
}

void CycleKnobLineOfKey(bool levelLines, BottomMenu menu, int key) {
    if (menu == MenuState.bottom && Menu_IsBottomKeyGreyed(key)) return;
    CycleKnobLine(levelLines);
    Menu_SelectBottomKey(menu, key);
}

}  // namespace

void Cursor_CycleKnobLineH(BottomMenu menu, int key) { CycleKnobLineOfKey(false, menu, key); }
void Cursor_CycleKnobLineV(BottomMenu menu, int key) { CycleKnobLineOfKey(true, menu, key); }

void Cursor_MoveSelected(int step) {
    CursorSet& set = *ActiveCursorSet;
    if (set.mode == CursorMode::Off) return;
    EraseLines();
    const bool levels = set.badgeColumn && set.mode == CursorMode::TimeAndLevel;
    if (levels) {
        if (MovesFirst(set.levelLine)) set.levelPosA = SaturateCast<std::int16_t>(std::int64_t{set.levelPosA} + step);
        if (MovesSecond(set.levelLine)) set.levelPosB = SaturateCast<std::int16_t>(std::int64_t{set.levelPosB} + step);
    } else {
        if (MovesFirst(set.timeLine)) set.timePosA = MovedBack(set.timePosA, step);
        if (MovesSecond(set.timeLine)) set.timePosB = MovedBack(set.timePosB, step);
    }
    Limit(set);
    Changed();
    DrawLines();
}

void Cursor_TurnSelected(int step) {
    const CursorSet& set = *ActiveCursorSet;
    const CursorWindow window = Cursor_WindowOf(set.window);
    if (set.badgeColumn && set.mode == CursorMode::TimeAndLevel) {
        if (set.levelLine == CursorLine::Both)
            step = static_cast<int>(TrackingShift(step, set.levelPosA, set.levelPosB, 1, window.height - 2));
    } else if (set.timeLine == CursorLine::Both) {
        step = static_cast<int>(-TrackingShift(-std::int64_t{step}, set.timePosA, set.timePosB, 1, window.lastPoint));
    }
    Cursor_MoveSelected(step);
}

void Cursor_PlaceTimeLine(int line, int point) {
    CursorSet& set = *ActiveCursorSet;
    EraseLines();
    (line == 0 ? set.timePosA : set.timePosB) = point;
    Limit(set);
    Changed();
    DrawLines();
}

void Cursor_PlaceLevelLine(int line, int row) {
    CursorSet& set = *ActiveCursorSet;
    EraseLines();
    (line == 0 ? set.levelPosA : set.levelPosB) = SaturateCast<std::int16_t>(row);
    Limit(set);
    Changed();
    DrawLines();
}

void Cursor_CheckLimits() {
    const CursorSet before = *ActiveCursorSet;
    Limit(*ActiveCursorSet);
    if (std::memcmp(&before, ActiveCursorSet, sizeof before) != 0) {
        const CursorSet after = *ActiveCursorSet;
        *ActiveCursorSet = before;
        EraseLines();
        *ActiveCursorSet = after;
        Changed();
        DrawLines();
    }
}

void Cursor_KeepOnScreen() {
    Cursor_SelectActiveSet();
    Cursor_CheckLimits();
}

void Cursor_RescaleForZoom(int oldIndex, int newIndex) {
    const double ratio = static_cast<double>(NanosecondsPerDivision(std::clamp(oldIndex, 0, TimebaseCount - 1))) /
                         static_cast<double>(NanosecondsPerDivision(std::clamp(newIndex, 0, TimebaseCount - 1)));
    CursorSet& set = CursorSets.lower;
    const int origin = 500 - ZoomTimebase.position;
    const auto rescale = [&](std::int32_t point) {
        return SaturateCast<std::int32_t>(std::lround(origin + (point - origin) * ratio));
    };
    set.timePosA = rescale(set.timePosA);
    set.timePosB = rescale(set.timePosB);
    Limit(set);
    if (ActiveCursorSet == &set) Changed();
}

void Cursor_ShiftByZoomCentre(int points) {
    if (points == 0) return;
    CursorSet& set = CursorSets.lower;
    const auto shift = SaturateCast<std::int32_t>(std::lround(points * ZoomMagnification()));
    set.timePosA = MovedBack(set.timePosA, shift);
    set.timePosB = MovedBack(set.timePosB, shift);
    Limit(set);
    CursorRequests.raise(CursorRequest::ZoomMove);
}

bool Cursor_TakeZoomMoveRequest() { return static_cast<bool>(CursorRequests.take(CursorRequest::ZoomMove)); }

bool Cursor_HasRequest() { return CursorRequests.test(CursorRequest::Lines); }

void Cursor_UpdateLines() {
    CursorRequests.take(CursorRequest::Lines);
    CursorRecord = *ActiveCursorSet;
}

void Cursor_RedrawLines() {
    if (ActiveCursorSet->mode == CursorMode::Off) return;
    EraseLines();
    DrawLines();
}
