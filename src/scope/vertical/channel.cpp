#include "scope/vertical/channel.h"

#include <algorithm>
#include <bit>

#include "base/casts.h"
#include "scope/acq/acquire_menu.h"
#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/calibration/cal_tables.h"
#include "scope/core/leds.h"
#include "scope/core/model.h"
#include "scope/core/system_settings.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/trace_order.h"
#include "scope/display/xy_pair.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/run_state.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/front_end.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/trigger/trigger.h"
#include "scope/ui/menu.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/draw_order.h"
#include "scope/vertical/filter.h"
#include "scope/vertical/position.h"

namespace {

// CH1 and CH2 share a converter, and so do CH3 and CH4.
constexpr unsigned FirstPair = 0b0011;
constexpr unsigned SecondPair = 0b1100;

constexpr int LastHighRangeCalLevel = 9;

void SendFrontEnd(int channel) {
    Hw_RequestFrontEndCommon();
    Hw_RequestChannelFrontEnd(channel);
    Acq_PlainPassAndWait();
}

void Switch(int channel, bool on) {
    Chan_SetDisplay(channel, on);
    Disp_SelectXyPair(XySourceKind::Channel, channel, on);
    if (on && Disp_IsSplitLayout()) OverlayRefreshBits.raise(OverlayRefresh::EdgeMarkers);
    WaveAreaRequestFlags.raise(RebuildCursorBar);
    Autorange_Cancel(ManualChange::Any);
}

void BringToFront(int channel) {
    Disp_SelectXyPair(XySourceKind::Channel, channel, true);
    Disp_SetTopTraceGroup(TraceGroup::Channels);
    Disp_SetTopChannel(channel);
    if (Disp_IsSplitLayout()) OverlayRefreshBits.raise(OverlayRefresh::EdgeMarkers);
}

// In a split layout the window that shows the selected channel becomes the selected one, so that the cursors, their
// readout and the knobs' window follow the key.
void SelectWindowOf(int channel) {
    if (!Disp_IsSplitLayout()) return;
    const int window = Menu_GetSelectedSlot();
    if (window < 0 || window == SelectedWaveWindow() || !Menu_SelectWaveWindow(window)) return;
    DisplaySettings.selectedTrace = ChannelSource(channel);
    Cursor_SelectActiveSet();
    WaveAreaRequestFlags.raise(WaveArea::PaintAllCursorBars);
}

// A channel that went off hands the selection on. When nothing is left to select, no split window is picked either;
// the windows keep the sources picked for them.
void Select(int channel) {
    if (Channels[channel].display) {
        DisplaySettings.selectedTrace = ChannelSource(channel);
        SelectWindowOf(channel);
        return;
    }
    WaveAreaRequestFlags.raise(RebuildAllCursorBars);
    DisplaySettings.selectedTrace =
        Disp_IsSplitLayout() ? Menu_GetDefaultSource(SelectedWaveWindow()) : Chan_GetFirstShownTrace();
    if (DisplaySettings.selectedTrace == TraceSource::None) Menu_ClearWaveWindowSelection();
}

// The run LEDs show the run state that the selection has: the instrument's, or in a split layout its window's.
void ShowRunState() {
    if (!Disp_IsSplitLayout()) return Hor_SetRunStopLeds(RunState.load());
    Menu_ShowWindowRunState();
}

void PointCursorsAtSelection() {
    if (DisplayModeState == DisplayMode::Xy) {
        Cursor_SetSource(Disp_XyCursorSource(DisplaySettings.xyPair));
        const int fastest = Hor_GetMinScaleIndex(AcqCtrlImages.plannedColumn);
        MainTimebase.index = static_cast<std::int8_t>(std::max<int>(MainTimebase.index, fastest));
    } else if (DisplayModeState != DisplayMode::Spectrum && DisplayModeState != DisplayMode::Fft) {
        Cursor_SetSource(CursorSourceOf(DisplaySettings.selectedTrace));
    }
}

}  // namespace

unsigned ShownChannelMask() {
    unsigned mask = 0;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (Channels[channel].display) mask |= ChannelBit(channel);
    }
    return mask;
}

void Chan_CountActive() {
    const unsigned shown = ShownChannelMask();
    ActiveChannelCount = std::popcount(shown);
    InterleaveForbidden = (shown & FirstPair) == FirstPair || (shown & SecondPair) == SecondPair;
}

void Chan_WriteDisplay(int channel, bool on) {
    Channels[channel].display = on;
    Hw_SetChannelEnable(channel, on);
    Hw_RequestFrontEndCommon();
    Hw_RequestChannelFrontEnd(channel);
    Hw_SetInputAttenuator(channel, Channels[channel].scaleIndex);
    Acq_PlainPassAndWait();
}

void Chan_SetDisplay(int channel, bool on) {
    const int activeBefore = ActiveChannelCount;
    Chan_WriteDisplay(channel, on);
    // Each window of the four-window layout carries its channel's acquisition badge: it goes with the channel.
    if (!on && DisplaySettings.displayLayout == DisplayLayout::FourWindows) PanelEraseFlags.raise(Panel::AcqState);
    Chan_CountActive();
    // The main plan picks the memory column and the sample clock for the number of channels on, so it is made in every
    // layout: the split windows' own plans stand on that column, and would keep the old channel count's without it.
    Hor_PlanSampling(DisplayMode::Normal);
    if (DisplayModeState == DisplayMode::Zoom) Hor_PlanSampling(DisplayMode::Zoom);
    // The channels that are on take their own plans and positions where they have them, once the switch changed how
    // many are on; with none left on, or none changed, the main window's position stands.
    if (ActiveChannelCount != activeBefore && ActiveChannelCount != 0) {
        if (Trigger.alternate || Disp_IsSplitLayout()) {
            for (int shown = 0; shown < Sys_AnalogChannelCount; ++shown)
                if (Channels[shown].display) Hor_PlanWindowSampling(shown);
        }
        Hor_ApplyShownPositions();
    } else {
        Hor_ApplyPosition(DisplayMode::Normal);
        if (DisplayModeState == DisplayMode::Zoom) Hor_ApplyPosition(DisplayMode::Zoom);
    }
    Chan_UpdateFilterActiveFlag();
    if (on) Menu_GiveWindowToChannel(channel);
}

void Chan_SelectOrToggle(BottomMenu menu, int channel) {
    const bool on = Channels[channel].display;
    if (on && MenuState.bottom != menu) {
        BringToFront(channel);
    } else {
        Switch(channel, !on);
    }
    Select(channel);
    PointCursorsAtSelection();
    OffsetReadoutChannel = channel;
    Chan_FormatOffsetText(channel);
    Menu_Open(menu);
    ShowRunState();

    Disp_RaiseSelectedSource();
    Chan_UpdateTraceOrder();
    if (La_AnyDigitalChannelOn()) La_ApplyDisplayMode();

    if (!Disp_IsSplitLayout()) PanelPaintFlags.raise(Panel::Channels);
    if (MathSettings.shown && MathSettings.type == MathType::Fft) PanelPaintFlags.raise(Panel::Math);
    OverlayRefreshBits.raise(OverlayRefresh::AllChannels | OverlayRefresh::AllReferences |
                             OverlayRefresh::ChannelLabels);
    WaveAreaRequestFlags.raise(WaveArea::XySourceTags);
    Menu_UpdateTimebaseLimits();
    Acq_PlainPassAndWait();
}

void Chan_ApplyToHardware(int channel) {
    ChannelSettings& settings = Channels[channel];
    Chan_FormatOffsetText(channel);

    Hw_SetChannelEnable(channel, settings.display);
    Chan_CountActive();
    Hor_PlanSampling(DisplayMode::Normal);
    Hw_SetInputCoupling(channel, settings.coupling);
    Hw_SetInputAttenuator(channel, settings.scaleIndex);
    Hw_SetInputImpedance(channel, settings.impedance);
    Hw_SetChannelInvert(channel, settings.invert);
    Hw_RequestProbeUpdate(channel);
    Hw_SetInputGainCode(channel, settings.scaleIndex);
    // A recalled limit that this model does not offer falls back to the full bandwidth.
    if (settings.bandwidthLimit > Chan_GetMaxBandwidthLimit(channel)) settings.bandwidthLimit = 0;
    Hw_SetBandwidthLimitCode(channel, settings.bandwidthLimit);
    FinePositionResidual[channel] = 0;
    Hw_RequestChannelFrontEnd(channel);
    Hw_RequestFrontEndCommon();
    AcqSettleDelay = 0;
    Acq_PlainPassAndWait();
}

void Chan_ApplyCoupling(int channel) {
    Hw_SetInputCoupling(channel, Channels[channel].coupling);
    SendFrontEnd(channel);
    Autorange_Cancel(ManualChange::Vertical);
}

void Chan_ApplyInvert(int channel) {
    Hw_SetChannelInvert(channel, Channels[channel].invert);
    Hw_RequestChannelFrontEnd(channel);
    Acq_PlainPassAndWait();
}

void Chan_ApplyImpedance(int channel) {
    Hw_SetInputImpedance(channel, Channels[channel].impedance);
    Hw_SetInputAttenuator(channel, Channels[channel].scaleIndex);
    Hw_SetInputGainCode(channel, Channels[channel].scaleIndex);
    SendFrontEnd(channel);
    AcqSettleDelay = 0;
    Autorange_Cancel(ManualChange::Vertical);
}

// A limit is offered when it lies below the model's own bandwidth.
int Chan_GetMaxBandwidthLimit(int /*channel*/) { return std::max(1, Index(BandwidthClass)); }

void Chan_SetBandwidthLimit(int channel, int choice) {
    constexpr int BandwidthKey = 4;  // of the channel menu, which shows the limit
    const auto limit = static_cast<std::uint8_t>(std::clamp(choice, 0, Chan_GetMaxBandwidthLimit(channel)));
    const bool channelMenuOpen = MenuState.bottom >= BottomMenu::Ch1 && MenuState.bottom <= BottomMenu::Ch4;
    if (limit != Channels[channel].bandwidthLimit && channelMenuOpen) Menu_RequestBottomItemRedraw(BandwidthKey);
    Channels[channel].bandwidthLimit = limit;
    Hw_SetBandwidthLimitCode(channel, limit);
}

void Chan_SetProbe(int channel) {
    Hw_RequestProbeUpdate(channel);
    Acq_RestartAndWait();
    Chan_RescaleMath();
    Cursor_RefreshForSource(ChannelSource(channel));
}

void Chan_RescaleMath() {
    if (MathSettings.type == MathType::Advanced) {
        Expr_RequestRescale();
    } else {
        Math_RescaleByMode();
    }
}

void Chan_SetIoCtrlBit5(int calLevel) {
    constexpr std::uint32_t LowRange = platform::io::CalLowRange.mask();
    Trig_SendIoCtrl(calLevel > LastHighRangeCalLevel ? IoCtrlWord |= LowRange : IoCtrlWord &= ~LowRange);
}
