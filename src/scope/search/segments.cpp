/*
 * Changes the segmented-memory settings and then makes the acquisition follow them. Switching the
 * mode, or changing the total during a run, restarts the acquisition and waits, while choosing a
 * segment or the overlay asks for a segment update and a plain pass instead. Each setter writes
 * SegmentStatSettings before it requests that work and raises the repaint flags last.
 */
#include "scope/search/segments.h"

#include <algorithm>

#include "base/number_format.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_control.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/streams.h"
#include "scope/search/search.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_limit.h"
#include "scope/search/segment_settings.h"
#include "scope/ui/badges.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel_settings.h"

namespace {

bool RefusesSegments() {
    return DisplayModeState == DisplayMode::Xy || DisplayModeState == DisplayMode::Spectrum || Hor_IsRolling();
}

void SegmentsChanged() {
    PanelPaintFlags.raise(Panel::SegmentCounter | Panel::SegmentInfo);
    OverlayRefreshBits.raise(OverlayRefresh::TriggerPosition);
}

}  // namespace

void Seg_SetSegmentedOn(bool on) {
    if (on == (SegmentStatSettings.on != 0)) return;
    if (on && RefusesSegments()) return Msg_Show(Message::NotInThisMode);
    // Comes after the refusal above, so a refused switch leaves the search on.
    if (on && SearchSettings.on) Search_SetOn(false);
    SegmentStatSettings.on = on;
    AcqSegState.viewFlag = on;
    Gui_UpdateBadge(Badge::Segments);
    SegmentStatSettings.captured = 0;
    // Segment numbers start at 1, so this stays 1 even while nothing is captured.
    SegmentStatSettings.current = 1;
    SegmentStatSettings.displayAll = 0;
    SegmentStatSettings.playing = 0;
    Seg_LimitSegmentCount();
    Acq_RequestTimebase();
    Acq_RestartAndWait();
    Disp_RequestPanelsRepaint();
    if (!on) PanelEraseFlags.raise(Panel::SegmentCounter);
    SegmentsChanged();
}

// The floor of 1 keeps the upper bound in Seg_SetTotal from falling below its lower one, which
// std::clamp does not allow.
int Seg_MaxSegments() { return std::max(Hw_GetMaxSegments(AcqCtrlImages.plannedColumn), 1); }

void Seg_SetTotal(int total) {
    total = std::clamp(total, 1, Seg_MaxSegments());
    if (total == SegmentStatSettings.total) return;
    SegmentStatSettings.total = static_cast<std::uint16_t>(total);
    // With segment 35 selected, cutting the total from 50 to 20 selects 20; raising the total
    // leaves the selection alone.
    SegmentStatSettings.current = std::min(SegmentStatSettings.current, SegmentStatSettings.total);
    // When stopped, the new total is only stored and no acquisition is restarted.
    if (SegmentStatSettings.on && Hor_IsRunning()) {
        Hor_ResetSegmentCounter();
        Acq_RestartAndWait();
    }
    SegmentsChanged();
}

void Seg_ShowSegment(int number) {
    // Nothing captured still gives the range 1..1. With 8 captured, asking for 12 selects 8 and
    // asking for 0 selects 1.
    const int held = std::max<int>(SegmentStatSettings.captured, 1);
    SegmentStatSettings.current = static_cast<std::uint16_t>(std::clamp(number, 1, held));
    // With segmented memory off, the number is kept but no pass is run.
    if (!SegmentStatSettings.on) return;
    Hw_RequestSegmentUpdate();
    Acq_PlainPassAndWait(AcqJob::MeasReference);
    SegmentsChanged();
}

void Seg_SetDisplayAll(bool on) {
    if (SegmentStatSettings.displayAll == on) return;
    SegmentStatSettings.displayAll = on;
    Hw_RequestSegmentUpdate();
    Acq_PlainPassAndWait();
    SegmentsChanged();
}

void Seg_LeaveDisplayAll() {
    if (SegmentStatSettings.displayAll) Seg_SetDisplayAll(false);
}

bool Seg_AnyChannelOn() {
    return std::any_of(Channels.begin(), Channels.begin() + Sys_AnalogChannelCount,
                       [](const ChannelSettings& channel) { return channel.display != 0; });
}

std::string Seg_FormatTimeStamp(const SegmentedState& state, int segment) {
    float seconds = 0;
    if (SegmentedState_GetTimeStamp(state, segment, seconds) != TimeStampResult::Stamped) return {};
    return Fmt_SiValue(seconds, "s", 6);
}

void Seg_LeaveSegmentedMode() { Seg_SetSegmentedOn(false); }
