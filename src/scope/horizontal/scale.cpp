#include "scope/horizontal/scale.h"

#include <algorithm>

#include "base/casts.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/display_record.h"
#include "scope/acq/raisers.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/hw/acq_images.h"
#include "scope/math/math_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segments.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/filter.h"

namespace {

constexpr int MaxPointsPerHeldSample = 200;

// The record that a change of scale would stretch, if its window is stopped.
const DisplayRecord* StoppedRecord(int channel) {
    if (!Disp_IsSplitLayout()) return Hor_IsStopped() ? Hor_HeldRecord() : nullptr;
    return Hor_IsWindowStopped(channel) && AcqDisplayRecords[channel].hasData() ? &AcqDisplayRecords[channel] : nullptr;
}

bool IsIndexAllowed(DisplayMode kind, int index, int channel) {
    if (index < 0 || index > TbMaxIndex) return false;
    if (kind == DisplayMode::Xy) return index >= Hor_GetMinScaleIndex(AcqCtrlImages.plannedColumn);
    if (kind == DisplayMode::Zoom) return index >= ZoomMinMainIndex;
    const DisplayRecord* held = kind == DisplayMode::Spectrum ? nullptr : StoppedRecord(channel);
    return !held || index >= held->timebaseIndex || !Hor_IsTooFineForRecord(held->column, held->timebaseIndex, index);
}

// Expanding about the trigger, the position stays in points and not in time.
bool StepMainScale(DisplayMode kind, int steps) {
    if (!Hor_SetScale(kind, MainTimebase, MainHorizontal, MainTimebase.index + steps)) return false;
    if (Acquire.expandReference == ExpandReference::Trigger) {
        Hor_SetPosition(MainTimebase, MainHorizontal, Hor_ClampMainPosition(SavedMainPosition));
        Hor_ClearSavedPositions(MainHorizontal);
    }
    return true;
}

bool StepWindow(int steps) {
    const int channel = Menu_GetModeChannel();
    if (channel < 0) return false;
    HorizontalSettings& settings = WindowTimebases[channel];
    if (!Hor_SetScale(DisplayMode::Split, settings, HorizontalRecords[channel], settings.index + steps, channel))
        return false;
    Hor_ApplyPosition(DisplayMode::Split, channel);
    return true;
}

bool StepZoomScale(int steps) {
    const int index = ZoomTimebase.index + steps;
    // Past either end the window takes that end, also when it is there already; a caller that steps towards a
    // target bounds its own steps.
    if (index < 0 || index >= TbMaxIndex)
        return Hor_SetZoomScale(ZoomTimebase, ZoomHorizontal, std::clamp(index, 0, TbMaxIndex - 1));
    return index < MainTimebase.index && index >= MainTimebase.index - ZoomMaxSpan &&
           Hor_SetZoomScale(ZoomTimebase, ZoomHorizontal, index);
}

// Both scales step together, and the zoom window keeps its place in the main window.
bool StepBothScales(int steps) {
    const HorizontalSettings oldMain = MainTimebase;
    const HorizontalSettings oldZoom = ZoomTimebase;
    const int zoomIndex = oldZoom.index + steps;
    if (oldMain.index + steps < ZoomMinMainIndex || zoomIndex < 0 || zoomIndex >= TbMaxIndex) return false;
    if (!StepMainScale(DisplayMode::Normal, steps) || !StepZoomScale(steps)) return false;

    double position = oldZoom.position * double{Hor_IndexRatio(oldZoom.index, ZoomTimebase.index)} /
                      Hor_IndexRatio(oldMain.index, MainTimebase.index);
    if (Acquire.expandReference == ExpandReference::Center) {
        position += (static_cast<double>(MainTimebase.position) - SavedMainPosition) *
                    Hor_IndexRatio(MainTimebase.index, ZoomTimebase.index);
    }
    Hor_ClampZoomPosition(SaturateCast<std::int64_t>(position));
    Hor_ClearSavedPositions(ZoomHorizontal);
    Hor_UpdateZoomMarker();
    return true;
}

// While the knobs work on the main window, the time/div knob steps both scales; else the zoom window's alone.
enum class ZoomStep { ByFocus, ZoomWindowOnly };

bool StepZoomView(int steps, ZoomStep how) {
    const std::int8_t oldMain = MainTimebase.index;
    const std::int8_t oldZoom = ZoomTimebase.index;
    const bool both = how == ZoomStep::ByFocus && Hor_MainWindowHasFocus();
    if (!(both ? StepBothScales(steps) : StepZoomScale(steps))) return false;

    SavedMainPosition = Hor_ClampMainPosition(MainTimebase.position);
    if (SavedMainPosition != MainTimebase.position) Hor_MoveMainKeepZoom(SavedMainPosition);
    Hor_ApplyPosition(DisplayMode::Normal);
    Hor_ApplyPosition(DisplayMode::Zoom);

    if (MainTimebase.index != oldMain) {  // the cursors still count in the old zoom scale
        const std::int8_t newZoom = std::exchange(ZoomTimebase.index, oldZoom);
        Cursor_KeepOnScreen();
        ZoomTimebase.index = newZoom;
    }
    if (ZoomTimebase.index != oldZoom) Cursor_RescaleForZoom(oldZoom, ZoomTimebase.index);
    Ovl_SetZoomRatioMarker(Cursor_GetZoomRatio(true));
    // The main position, which a step of the main scale may move.
    if (MenuState.bottom == BottomMenu::Zoom) Menu_RequestBottomItemRedraw(MainPositionKey);
    return true;
}

bool IsCapturingSegments() { return SegmentStatSettings.on && Hor_IsRunning(); }

bool StepSingleWindow(int steps) {
    if (DisplayModeState == DisplayMode::Xy && IsCapturingSegments()) Seg_SetDisplayAll(false);
    if (!StepMainScale(DisplayModeState, steps)) return false;
    Hor_ApplyShownPositions();
    return true;
}

// Segments that were taken at another scale are gone, and the segment keys show it.
void RestartSegments(bool scaleChanged) {
    constexpr int CurrentSegmentKey = 1, SegmentCountKey = 2;  // of the segment selection menu
    SegmentStatSettings.current = std::min(SegmentStatSettings.current, SegmentStatSettings.total);
    Seg_SetDisplayAll(false);
    Hw_RequestSegmentUpdate();
    if (MenuState.side == SideMenu::SelectSegments) {
        Menu_RequestSideItemRedraw(CurrentSegmentKey);
        Menu_RequestSideItemRedraw(SegmentCountKey);
    }
    if (scaleChanged) Hor_ResetSegmentCounter();
}

// The keys of other menus whose values are times or rates that follow the timebase.
void RedrawTimebaseKeys() {
    constexpr int ExpandByKey = 7;                                // of the acquire menu
    constexpr int DigitalSampleRateKey = 6;                       // of the logic analyzer's menu
    constexpr int HorizontalToleranceKey = 2, VertexTimeKey = 3;  // of the mask editor's pages
    if (MenuState.bottom == BottomMenu::Acquire) Menu_RequestBottomItemRedraw(ExpandByKey);
    if (MenuState.bottom == BottomMenu::LogicAnalyzer) Menu_RequestBottomItemRedraw(DigitalSampleRateKey);
    if (MenuState.side == SideMenu::MaskTolerance) Menu_RequestSideItemRedraw(HorizontalToleranceKey);
    if (MenuState.side == SideMenu::MaskVertex) Menu_RequestSideItemRedraw(VertexTimeKey);
}

// The FFT's horizontal key shows the span, which follows the record's rate.
void RedrawFftSpanKey() {
    constexpr int HorizontalKey = 5;  // of the FFT menu
    if (MathSettings.shown && MathSettings.type == MathType::Fft && MenuState.side == SideMenu::Fft)
        Menu_RequestSideItemRedraw(HorizontalKey);
}

// What follows every step that was applied, whichever window it stepped.
bool FinishStep(int steps) {
    RedrawTimebaseKeys();
    if (!DialogOpenFlag && Hor_IsRunning()) Chan_RecheckFilterFreqs(MenuState.side);
    Cursor_UpdateReadouts();
    Disp_RequestWaveWindowRedraw();
    RedrawFftSpanKey();
    if (IsCapturingSegments()) RestartSegments(steps != 0);
    OverlayRefreshBits.raise(OverlayRefresh::TriggerPosition);
    PanelPaintFlags.raise(Panel::Timebase);
    RecordBarFlags.raise(RecordBar::PickBasis);
    Acq_PlainPassAndWait(AcqJob::Timebase);
    return true;
}

}  // namespace

bool Hor_StepScale(int steps) {
    SavedMainPosition = MainTimebase.position;
    const bool applied = Disp_IsSplitLayout()                    ? StepWindow(steps)
                         : DisplayModeState == DisplayMode::Zoom ? StepZoomView(steps, ZoomStep::ByFocus)
                                                                 : StepSingleWindow(steps);
    return applied && FinishStep(steps);
}

bool Hor_StepZoomWindowScale(int steps) {
    SavedMainPosition = MainTimebase.position;
    return DisplayModeState == DisplayMode::Zoom && StepZoomView(steps, ZoomStep::ZoomWindowOnly) && FinishStep(steps);
}

bool Hor_SetScale(DisplayMode kind, HorizontalSettings& settings, HorizontalRecord& record, int index, int channel) {
    if (!IsIndexAllowed(kind, index, channel)) return false;

    const float stretch = Hor_IndexRatio(settings.index, index);
    settings.index = static_cast<std::int8_t>(index);
    if (!Disp_IsSplitLayout()) {
        Hor_UpdateRollMode();
        Hor_PlanSampling(DisplayMode::Normal);
        if (kind == DisplayMode::Zoom) Hor_PlanSampling(DisplayMode::Zoom);
    } else if (kind == DisplayMode::Split) {
        // Nothing else plans a split window: unplanned, it would keep the samples per point and the rate of its old
        // scale, and its position limits, trigger window and rate readout with them.
        Hor_PlanWindowSampling(channel);
    }

    if (const std::int32_t saved = record.savedPositions[index]; saved != NoSavedPosition) {
        Hor_SetPosition(settings, record, saved, channel);
    } else {
        const float exact = Hor_CapPositionF(
            Hor_ClampPositionF(index, settings.exactPosition * stretch, record.ratio, Acquire.delayRange, channel));
        Hor_SetPosition(settings, record, Hor_CapPosition(SaturateCast<std::int64_t>(exact)), channel);
        settings.exactPosition = exact;
    }
    Autorange_CheckTimebaseLimit();
    Search_ScaleMarks(stretch);
    // The window's record and its timebase changed, also when a saved position spared the clamp that says so.
    const int window = Hor_WindowBitsChannel(channel);
    AcqTimebaseRequest.raise(ForChannel(TimebaseChange::Record, window) | ForChannel(TimebaseChange::Scale, window));
    return true;
}

bool Hor_SetZoomScale(HorizontalSettings& settings, HorizontalRecord& record, int index) {
    if (index < 0 || index >= TbMaxIndex) return false;
    const double stretch = Hor_IndexRatio(settings.index, index);
    settings.index = static_cast<std::int8_t>(index);
    Hor_PlanSampling(DisplayMode::Zoom);

    const std::int32_t saved = record.savedPositions[index];
    Hor_ClampZoomPosition(saved != NoSavedPosition ? saved : SaturateCast<std::int64_t>(settings.position * stretch));
    Hor_UpdateZoomMarker();
    return true;
}

int Hor_SetMainScaleInZoom(int index) {
    if (!Hor_SetScale(DisplayMode::Zoom, MainTimebase, MainHorizontal, index)) return ZoomTimebase.index;
    return std::clamp<int>(ZoomTimebase.index, index - ZoomMaxSpan, index - 1);
}

bool Hor_IsTooFineForRecord(int column, int recordIndex, int newIndex) {
    const double samplesPerPoint =
        Acq_PreDecimation(column, recordIndex, recordIndex).factor * double{Acq_SamplesPerPoint(column, recordIndex)} *
        Hor_IndexRatio(newIndex, recordIndex) / Acq_PreDecimation(column, newIndex, newIndex).factor;
    return 1 / samplesPerPoint + 0.5 >= MaxPointsPerHeldSample;
}
