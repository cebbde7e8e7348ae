/*
 * Turns knob counts into changes of the time base, trigger level, channel positions and scales,
 * and the playing zoom window. A handler first lets whatever covers the normal screen take or
 * block the turn, and only then changes a setting. The position handlers ask for deferral before
 * they step, and restart the acquisition afterwards only if no action is deferred. While the zoom
 * window plays, the horizontal position knob only sets its speed in ZoomPlayState, and
 * Key_ServiceZoomPlay does the moving.
 */
#include "scope/core/knob_actions.h"

#include <cstdlib>

#include "base/casts.h"
#include "base/soft_timer.h"
#include "platform/board/panel.h"
#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/core/deferred_action.h"
#include "scope/core/key_actions.h"
#include "scope/core/key_handler.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/core/search_request.h"
#include "scope/core/ui_timers.h"
#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_control.h"
#include "scope/seams/app_view_hooks.h"
#include "scope/seams/course_hooks.h"
#include "scope/seams/timed_save_hooks.h"
#include "scope/search/search.h"
#include "scope/search/segment_settings.h"
#include "scope/trigger/trigger_level.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/filter.h"
#include "scope/vertical/position.h"
#include "scope/vertical/scale.h"

namespace {

// A deferred action holds the restart back, so this has to come after the caller's
// Hor_DeferActionLongRecord.
void RestartUnlessDeferred() {
    if (Hor_GetDeferredAction() == DeferredAction::None) Acq_RestartAndWait();
}

bool ChannelKnobRests(int channel) { return channel >= Sys_AnalogChannelCount || AppView_IsFullScreen(); }

// Turning the way that the window moves speeds it up; turning against it reverses it.
void SteerZoomPlay(int points) {
    constexpr int SpeedPerPoint = 3;
    // With a step of 6, a turn of 2 points keeps the 6 and gives 12; a turn of -1 drops it and
    // gives -3 at once.
    const int kept = ZoomPlayState.step * points > 0 ? ZoomPlayState.step : 0;
    ZoomPlayState.step = SaturateCast<std::int16_t>(kept + SpeedPerPoint * points);
}

}  // namespace

void Key_KnobStep(int count) {
    // The order sets who owns the knob: an open help page comes before everything, and a course
    // takes it only while no bottom menu is open.
    if (Help_IsOpen()) return Help_StepLink(-count);
    if (Dlog_IsTimedSaveBusy()) return Msg_Show(Message::TurnOffDataLogging, MessageTime::UntilClosed);
    if (Course_IsOpen() && MenuState.bottom == BottomMenu::None) return Course_KnobStep(count);
    Menu_DispatchKnob(count);
}

void Key_HorizontalPositionKnob(int count) {
    if (AppView_PositionKnob(count)) return;
    const int points = Key_CurveStep(KnobCurve::Position650, count);
    if (ZoomPlayState.running) return SteerZoomPlay(points);
    if (Menu_RefuseInvalidModeSource()) return;

    if (SegmentStatSettings.on && Hor_IsRunning()) {
        SegmentStatSettings.captured = 0;
        PanelPaintFlags.raise(Panel::SegmentCounter);
        PanelEraseFlags.clear(Panel::SegmentCounter);
    }
    // In roll mode the position stays put unless the layout is split; the segment count above has
    // been reset by then.
    if (Hor_IsRolling() && !Disp_IsSplitLayout()) return;
    if (points != 0) Hor_DeferActionLongRecord(DeferredAction::HorizontalPosition);
    Hor_StepPosition(points);
    RestartUnlessDeferred();
}

namespace {

// A turn of the time base may have left roll mode, or entered it.
void FollowRollMode() {
    if (!MainTimebase.roll) {
        RollHandOver = {};
        // Outside roll mode nothing is left to hand over, so both marks are cleared and the box is
        // closed.
        Msg_CloseBox();
    } else if (Hor_IsRunning() || RollHandOver.search || RollHandOver.decode) {
        RollHandOver = {.search = true, .decode = true};
    }
}

}  // namespace

void Key_HorizontalScaleKnob(int count) {
    const int step = Key_LimitCount(count);
    if (AppView_TimebaseKnob(step) || AppView_IsFullScreen()) return;
    // The time base has to change first: the steps below read the roll state that results from it.
    Key_TimebaseKnob(-step);

    FollowRollMode();
    Search_NoteRollMode(Hor_IsRolling());
    if (Hor_IsRunning() && !SearchHoldFlag) Sys_RequestSearchUpdate(SearchUpdate::Both);
    // An open filter menu has its frequencies checked again after the time base step.
    if (IsBetween(MenuState.side, SideMenu::Ch1Filter, SideMenu::Ch4FilterLowerLimit))
        Chan_RecheckFilterFreqs(MenuState.side);
}

void Key_TriggerLevelKnob(int count) {
    if (Hor_IsRolling() || AppView_IsFullScreen()) return;
    if (count != 0) Hor_DeferActionLongRecord(DeferredAction::TriggerLevel);
    Trig_LevelKnob(-count);
    Ovl_ShowTriggerLevel();
    Autorange_Cancel(ManualChange::Any);
}

void Key_VerticalPositionKnob(int channel, int count) {
    if (ChannelKnobRests(channel)) return;
    // The count is squared with its sign kept and then reversed: 3 moves by -9, -2 by 4.
    Chan_StepPosition(channel, -count * std::abs(count));
    if (count != 0) {
        LastPositionChannel = channel;
        Hor_DeferActionLongRecord(DeferredAction::VerticalPosition);
    }
    // A hidden channel still moves, but needs no new acquisition.
    if (Channels[channel].display) RestartUnlessDeferred();
    if (Disp_IsSplitLayout()) MarkerPositionStepFlag = true;
}

void Key_VerticalScaleKnob(int channel, int value) {
    if (!ChannelKnobRests(channel)) Chan_ScaleKnob(channel, value);
}

void Key_ServiceZoomPlay() {
    if (DisplayModeState != DisplayMode::Zoom) ZoomPlayState.running = false;
    if (!ZoomPlayState.running || !Timer_Expired(ZoomPlayTimer)) return;
    // The step runs with the position knob as the last key, as if the user had turned it; the real
    // last key is put back right after.
    const Key lastKey = LastKeyCode.exchange(Key::HorizontalPositionKnob);
    Hor_StepPosition(ZoomPlayState.step);
    LastKeyCode = lastKey;
    Hor_RunStop(RunRequest::Stop);
    // One tick rearms the timer, so the window moves again as soon as that has run out.
    ZoomPlayTimer.count = 1;
}
