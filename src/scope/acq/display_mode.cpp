/*
 * Turns a choice of view into shared state and requests: the mode and layout are stored, then the
 * acquisition is asked for a matching window mode and, for some views, a new plan. Whether the
 * trace rolls is worked out separately from that stored mode, the layout, the trigger, the segment
 * statistics and the timebase index. The roll decision therefore has to run again after one of
 * these changes, as the mode switches here do not run it themselves.
 */
#include "scope/acq/display_mode.h"

#include <array>

#include "scope/acq/requests.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/position_text.h"
#include "scope/horizontal/run_control.h"
#include "scope/hw/acq_images.h"
#include "scope/math/fft_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_views.h"
#include "scope/storage/setup/limit_test_settings.h"
#include "scope/storage/system_info.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int RollThresholdIndex = 24;  // 100 ms/div

// Leaving out `layout` puts the screen back to a single window, so a caller that must keep a split
// layout passes the current one in.
void Enter(DisplayMode mode, AcqLayout acquisition, DisplayLayout layout = DisplayLayout::Single) {
    DisplayModeState = mode;
    DisplaySettings.displayLayout = layout;
    Acq_RequestWindowMode(acquisition);
}

// Empty `changes` still raise the replan, as the spectrum view uses it.
void RequestNewPlan(Flags<TimebaseChange> changes) {
    Acq_RequestTimebase(changes);
    AcqRequest.raise(AcqJob::Replan);
}

// Alternate triggering keeps roll off too: its layout fetches each channel at its own trigger, and has no roll of
// its own, so the roll flag would stand over a trace that does not roll.
bool MayRoll() {
    const bool plainView = DisplayModeState == DisplayMode::Normal || DisplayModeState == DisplayMode::Fft;
    const bool needsTrigger = Trigger.sweep == Sweep::Normal || Trigger.alternate || SegmentStatSettings.on;
    // With a plain view and no need of a trigger, index 24 gives 24 >= 24 and rolls; where the
    // threshold is 25 the same index does not.
    return plainView && !Disp_IsSplitLayout() && !needsTrigger && MainTimebase.index >= Hw_GetRollThresholdIndex();
}

// With math shown, the two longest record lengths are greyed while the trace rolls.
void RedrawRecordLengthChoices() {
    constexpr std::array RollDependentKeys{4, 5};
    // The keys belong to the record length side menu, so nothing is redrawn while another one is
    // open.
    if (MenuState.side != SideMenu::RecordLength) return;
    for (const int key : RollDependentKeys) Menu_RequestSideItemRedraw(key);
}

}  // namespace

void Hw_SetDisplayMode(ViewKind kind) {
    switch (kind) {
    case ViewKind::Normal:
        Enter(DisplayMode::Normal, Trigger.alternate ? AcqLayout::Alternate : AcqLayout::Normal);
        break;
    case ViewKind::TwoWindows: Enter(DisplayMode::Split, AcqLayout::SplitWindows, DisplayLayout::TwoWindows); break;
    case ViewKind::FourWindows: Enter(DisplayMode::Split, AcqLayout::SplitWindows, DisplayLayout::FourWindows); break;
    case ViewKind::Zoom: Enter(DisplayMode::Zoom, AcqLayout::Zoom); break;
    case ViewKind::Xy:
        Enter(DisplayMode::Xy, AcqLayout::Xy);
        DisplaySettings.xyActiveFlag = 1;
        RequestNewPlan(TimebaseChange::Scale | TimebaseChange::Position);
        break;
    case ViewKind::Spectrum:
        Enter(DisplayMode::Spectrum, AcqLayout::Spectrum);
        DisplaySettings.xyActiveFlag = 0;
        RequestNewPlan({});
        break;
    case ViewKind::Fft:
        Enter(DisplayMode::Fft, AcqLayout::Fft);
        DisplaySettings.xyActiveFlag = 0;
        break;
    case ViewKind::Unchanged: break;
    }
    // Reached for every kind: `Unchanged` keeps mode and layout but still turns the LED off.
    Hor_SetZoomLed(kind == ViewKind::Zoom);
}

void Hw_ResetDisplayMode() {
    DisplaySettings.xyActiveFlag = 0;
    DisplaySettings.xyPair = XyPair::None;
    // Handing the current layout back overrides the default of a single window.
    Enter(DisplayMode::Normal, AcqLayout::Normal, DisplaySettings.displayLayout);
    AcqRequest.raise(AcqJob::Replan);
}

void Hw_EnterZoomState() {
    Enter(DisplayMode::Zoom, AcqLayout::Zoom, DisplaySettings.displayLayout);
    RequestNewPlan(TimebaseChange::Scale | TimebaseChange::Position);
}

void Hw_SetRollMode(bool on) {
    // The flag and the control bit change together, so that software and acquisition hardware
    // agree on rolling.
    MainTimebase.roll = on;
    Hw_SetAcqCtrlImageBit(AcqControl::Roll, on);
    Acq_RequestTimebase();
    AcqRequest.raise(AcqJob::Display);
    OverlayRefreshBits.raise(OverlayRefresh::TriggerLevel);
}

int Hw_GetRollThresholdIndex() { return RollThresholdIndex + (SysUtil_IsK2hd() ? 1 : 0); }

void Hor_UpdateRollMode() {
    // A running mask test keeps every acquisition triggered, and an analysis of the stored segments needs them to stay.
    if (MaskSettings.running || Seg_StatisticsRunning()) {
        Hw_SetRollMode(false);
    } else {
        const bool rolls = MayRoll();
        if (rolls) {
            // The cap applies only when the trace will roll, and comes before roll mode raises its
            // requests.
            Math_CapRecordLength100k();
            PanelPaintFlags.raise(Panel::AcqStateAll);
        }
        Hw_SetRollMode(rolls);
        RedrawRecordLengthChoices();
    }
    HPositionDisp(MainTimebase, 0);
    PanelPaintFlags.raise(Panel::Timebase);
    RecordBarFlags.raise(RecordBar::PickBasis);
}
