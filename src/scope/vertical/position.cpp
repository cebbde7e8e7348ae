/*
 * Moves channels vertically and shifts them in time, and carries each change on to the front end,
 * readouts, cursors and trigger. Knob steps, direct settings and scale changes all pass through
 * Chan_SetPositionClamped, which limits and stores the position, then refreshes the hardware
 * request, the offset text and the cursors. That path also clears the channel's
 * FinePositionResidual, the fraction of a pixel that Chan_FollowScale carries from one scale
 * change to the next. Deskew has its own path: a knob count becomes an accelerated step, and only
 * a value that really changes is applied to the horizontal position and restarts the acquisition.
 */
#include "scope/vertical/position.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/casts.h"
#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/core/deferred_action.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/position.h"
#include "scope/hw/front_end.h"
#include "scope/hw/trigger_registers.h"
#include "scope/hw/volts_per_div.h"
#include "scope/seams/bus_hooks.h"
#include "scope/trigger/trigger_level.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/reference_properties.h"
#include "scope/vertical/scale.h"

namespace {

constexpr int FirstThresholdKey = 2, SecondThresholdKey = 3;
constexpr int DeskewKey = 4;  // of the probe menu

// The deskew knob's acceleration, in 10 ps, for knob counts -16..+16.
constexpr int MaxDeskewCount = 16;
// Indexed by count + MaxDeskewCount, so the middle entry, 0, belongs to a count of 0. A count of 1
// moves 10 ps, 5 moves 2 ns, and 12 or more moves 9 ns.
constexpr std::array<int, 2 * MaxDeskewCount + 1> DeskewStep{
    -900, -900, -900, -900, -900, -800, -700, -600, -500, -400, -300, -200, -50, -10, -3,  -1, 0,
    1,    3,    10,   50,   200,  300,  400,  500,  600,  700,  800,  900,  900, 900, 900, 900};

void MoveAndShow(int channel, int pixels) {
    OffsetReadoutChannel = channel;
    PanelPaintFlags.raise(Panel::PositionPopup);
    Chan_SetPositionClamped(channel, pixels);
}

}  // namespace

void Chan_StepPosition(int channel, int steps) {
    if (!Channels[channel].display) return;
    MoveAndShow(channel, Channels[channel].position + steps);
    Trig_WriteCoupling(SharedTriggerSlot, Trigger);  // its high-pass filter settles on the source's ground line
    Trig_FollowPosition(0, channel, LevelKind::Main);
    Trig_FollowPosition(0, channel, LevelKind::Low);
    PanelPaintFlags.raise(Panel::Trigger);
    // Cleared only after both levels have followed, since the flag tells them whether this step
    // met the limit.
    PositionClamped = false;
    Trig_WriteChannelLevels(channel);
    Chan_RefreshLevelMenus();
}

// Every serial bus's threshold menu, SPI's too: each shows channel levels that the step has just moved, and one left
// out would go on showing the old ones.
void Chan_RefreshLevelMenus() {
    if (!Bus_IsThresholdMenuShown()) return;
    Menu_RequestSideItemRedraw(FirstThresholdKey);
    Menu_RequestSideItemRedraw(SecondThresholdKey);
    if (Menu_IsListShown()) Menu_RequestListRedraw();
}

void Chan_SetPosition(int channel, int pixels) {
    if (!Channels[channel].display) return;
    MoveAndShow(channel, pixels);
    Trig_WriteChannelLevels(channel);
}

// The zero is stored directly, and the step of 0 then applies it. For a channel that is not
// displayed that step returns at once, so only the stored position, its text and the latches
// change.
void Chan_ZeroPosition(int channel) {
    if (Disp_IsSplitLayout()) MarkerPositionStepFlag = true;
    Channels[channel].position = 0;
    Chan_FormatOffsetText(channel);
    Trig_ClearLevelLatches(channel);
    Chan_StepPosition(channel, 0);
}

// With a limit of 200, a request for 250 stores 200 and sets PositionClamped. The flag is only
// ever set here, so a position within the limit does not clear it. The text is formatted after the
// clamp and shows what was stored.
void Chan_SetPositionClamped(int channel, int pixels) {
    const int limit = Chan_PositionLimit(Channels[channel]);
    if (pixels < -limit || pixels > limit) PositionClamped = true;
    Channels[channel].position = std::clamp(pixels, -limit, limit);
    Chan_RefreshFrontEnd(channel);
    Chan_FormatOffsetText(channel);
    Cursor_RefreshForSource(ChannelSource(channel));
}

// Drops the fractional pixel, so a caller that wants to keep one must write it after this call.
void Chan_RefreshFrontEnd(int channel) {
    FinePositionResidual[channel] = 0;
    Hw_RequestChannelFrontEnd(channel);
    if (Hor_GetDeferredAction() == DeferredAction::None) Acq_PlainPassAndWait();
    Ovl_RequestChannelMarker(channel);
}

// The old scale is taken with PreviousFinePercent, which must still hold the value from before the
// change. Going from 1 V to 2 V per division gives 0.5.
float Chan_ScaleRatio(int oldIndex, int newIndex, int newFinePercent) {
    return Hw_VoltsPerDivFine(oldIndex, PreviousFinePercent) / Hw_VoltsPerDivFine(newIndex, newFinePercent);
}

void Chan_FollowScale(int channel, int oldIndex) {
    const ChannelSettings& settings = Channels[channel];
    const float ratio = Chan_ScaleRatio(oldIndex, settings.scaleIndex, settings.finePercent);
    const float exact = (static_cast<float>(Channels[channel].position) + FinePositionResidual[channel]) * ratio;
    Chan_SetPositionClamped(channel, SaturateCast<int>(exact));
    // Must come after Chan_SetPositionClamped, which zeroes the residual through
    // Chan_RefreshFrontEnd. A position of 25 at ratio 0.5 is exactly 12.5, and the 0.5 kept here
    // enters the next scale change instead of adding up as drift.
    FinePositionResidual[channel] = exact - std::trunc(exact);
}

void Chan_FormatOffsetText(int channel) {
    OffsetText[channel] = Chan_FormatPixels(Channels[channel], static_cast<float>(Channels[channel].position), false);
}

int Chan_GetSourcePosition(TraceSource source) {
    if (IsChannel(source)) return Channels[ChannelOf(source)].position;
    std::int32_t position = 0;
    Chan_GetSourceProperty(source, Index(ReferenceProperty::Position), position);
    return position;
}

float Chan_FineScaleFactor(int scaleIndex, int finePercent) {
    return NominalVoltsPerDiv[scaleIndex] / Hw_VoltsPerDivFine(scaleIndex, finePercent);
}

void Chan_ApplyDeskew(int channel) {
    // Where each channel has its own timing, only this one's changes: in the split layout its own window, which the
    // window of the mode channel is only while that channel's menu is the one in use.
    if (Disp_IsSplitLayout() || Trigger.alternate) {
        Hor_ApplyPosition(DisplayMode::Split, channel);
    } else {
        Hor_ApplyShownPositions();
    }
    Acq_RestartAndWait();
}

bool Chan_SetDeskew(int channel, int deskew) {
    deskew = std::clamp(deskew, -MaxDeskew, MaxDeskew);
    // Compares after the clamp, so turning further at the limit counts as no change and causes
    // neither a redraw nor a new acquisition.
    if (std::exchange(Channels[channel].deskew, deskew) == deskew) return false;
    Menu_RequestSideItemRedraw(DeskewKey);
    Chan_ApplyDeskew(channel);
    return true;
}

// The channel comes from the open side menu, which relies on the probe menus following one another
// in channel order; another menu falls outside the range and changes nothing.
int Chan_StepDeskew(int steps) {
    const int channel = MenuState.side - SideMenu::Ch1Probe;
    if (channel < 0 || channel >= MaxChannels) return DeskewUnchanged;
    const int step =
        DeskewStep[static_cast<std::size_t>(std::clamp(steps, -MaxDeskewCount, MaxDeskewCount) + MaxDeskewCount)];
    return Chan_SetDeskew(channel, Channels[channel].deskew + step) ? 0 : DeskewUnchanged;
}

// The stored unit is 10 ps: 99 reads "990ps", 150 reads "1.50ns", and from 100000 on the text
// changes to microseconds.
std::string Chan_DeskewText(int channel) {
    const int deskew = Channels[channel].deskew;
    if (deskew == 0) return "0 s";
    if (std::abs(deskew) < 100) return Format("%dps", deskew * 10);
    const double nanoseconds = deskew / 100.0;
    return std::abs(nanoseconds) < 1000 ? Format("%.2fns", nanoseconds) : Format("%.2fus", nanoseconds / 1000);
}
