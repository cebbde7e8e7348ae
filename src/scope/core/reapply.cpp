#include "scope/core/reapply.h"

#include "scope/acq/display_mode.h"
#include "scope/acq/engine.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/acq/status.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/display_hardware.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/display_images.h"
#include "scope/hw/presence.h"
#include "scope/hw/trigger_registers.h"
#include "scope/math/math_settings.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/system_info.h"
#include "scope/trigger/trigger.h"
#include "scope/ui/badges.h"
#include "scope/ui/views.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/probe.h"

namespace {

template <class Action>
void ForShownChannels(Action action) {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (Channels[channel].display) action(channel);
    }
}

void ReapplySingleWindowMode() {
    switch (DisplayModeState) {
    case DisplayMode::Xy: DisplaySettings.xyActiveFlag = 1; return Hw_SetDisplayMode(ViewKind::Xy);
    case DisplayMode::Zoom:
        // The zoom itself is entered with the timebase. It cannot show equivalent-time records.
        if (Acquire.interpolation == Interpolation::EquivalentTime) Hw_RequestTimebaseUpdate(0, Interpolation::Sinc);
        return;
    case DisplayMode::Spectrum:
        Menu_PrepareSpectrumSettings();
        Hw_SetDisplayMode(ViewKind::Spectrum);
        break;
    case DisplayMode::Fft: Hw_SetDisplayMode(ViewKind::Fft); break;
    default: Hw_SetDisplayMode(ViewKind::Normal); break;
    }
    Hw_RequestTimebaseUpdate(0, Acquire.interpolation);
}

void ReapplyWindow(DisplayMode kind, HorizontalSettings& settings, int channel) {
    HorizontalRecord& record = HorizontalRecords[channel];
    Hor_SetScale(kind, settings, record, settings.index, channel);
    Hor_SetPosition(settings, record, settings.position, channel);
}

void ReapplyZoom() {
    Hor_ApplyPosition(DisplayMode::Normal);
    Menu_EnterZoomMode();
    Hor_ApplyPosition(DisplayMode::Zoom);
    Acq_RequestTimebase(TimebaseChange::ZoomPlan);
    Hor_ClearSavedPositions(MainHorizontal);
    Hor_ClearSavedPositions(ZoomHorizontal);
    Ovl_SetZoomRatioMarker(Cursor_GetZoomRatio(true));
}

// Run control skips a state that it is already in, so it is shown the opposite one first.
void ReapplyRunState() {
    bool stopped = Hor_IsStopped();
    if (DisplayModeState == DisplayMode::Split && IsChannel(DisplaySettings.selectedTrace)) {
        const int window = ChannelOf(DisplaySettings.selectedTrace);
        stopped = Hor_IsWindowStopped(window);
        WindowRunBits ^= static_cast<std::uint8_t>(ChannelBit(window));
    } else if (DisplayModeState != DisplayMode::Split) {
        RunState = stopped ? RunMode::Running : RunMode::Stopped;
    }
    Hor_RunStop(stopped ? RunRequest::Stop : RunRequest::Run);
}

}  // namespace

void Sys_ReapplyDisplayMode() {
    if (Disp_IsSplitLayout()) {
        ForShownChannels([](int channel) { Hw_RequestChannelUpdate(WindowAcquire[channel].mode, channel); });
        const bool two = DisplaySettings.displayLayout == DisplayLayout::TwoWindows;
        Hw_SetDisplayMode(two ? ViewKind::TwoWindows : ViewKind::FourWindows);
    } else {
        ReapplySingleWindowMode();
        Hw_RequestChannelUpdate(Acquire.mode, 0);
    }
    Acq_PlainPassAndWait();
}

void Sys_ReapplyChannels() {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        ChannelSettings& settings = Channels[channel];
        if (channel >= Sys_AnalogChannelCount) {
            if (!settings.display) continue;
            settings.display = 0;
        }
        if (!settings.display) Chan_ResetProbeSense(channel);
        Chan_ApplyToHardware(channel);
        Ovl_RequestChannelMarker(channel);
    }
}

void Sys_ReapplyHorizontal() {
    for (HorizontalRecord& record : HorizontalRecords) Hor_ClearSavedPositions(record);
    Acquire.delayRange = 1;

    if (Disp_IsSplitLayout()) {
        ForShownChannels([](int channel) {
            ReapplyWindow(DisplayMode::Split, WindowTimebases[channel], channel);
            Hor_ApplyPosition(DisplayMode::Split, channel);
        });
    } else {
        const DisplayMode mode = DisplayModeState;
        ReapplyWindow(mode == DisplayMode::Xy ? mode : DisplayMode::Normal, MainTimebase, 0);
        if (mode == DisplayMode::Zoom) {
            ReapplyZoom();
        } else if (mode != DisplayMode::Xy && Trigger.alternate) {
            ForShownChannels([](int channel) { Hor_ApplyPosition(DisplayMode::Split, channel); });
        } else {
            Hor_ApplyPosition(DisplayMode::Normal);
        }
    }
    PanelPaintFlags.raise(Panel::Timebase);
    Acq_PlainPassAndWait(AcqJob::Timebase);
    ZoomPlayState = {};
}

void Sys_ReapplyRefLayers() {
    for (int reference = 0; reference < MaxReferences; ++reference) {
        Hw_SetTraceLayerEnable(reference, RefShown(reference));
        Ovl_RequestRefMarker(reference);
    }
    AcqRefRedisplay.raise(RefRedisplay::Requested);
}

void Sys_ReapplyMathLayer() { Hw_SetLayerEnableBit(MathLayer, MathSettings.shown != 0); }

void Sys_ReapplyTriggerShadows() {
    if (!Disp_IsSplitLayout() && DisplayModeState != DisplayMode::Xy) {
        Trig_WriteSweepMode(IsChannel(Trigger.source) ? ChannelOf(Trigger.source) : 0, Trigger.sweep);
        using Writer = void (*)(int, const TriggerSettings&);
        const auto writeCoupling = [](int slot, const TriggerSettings& settings) {
            Trig_WriteCoupling(slot, settings);
        };
        for (const Writer write :
             {Trig_WriteSourceA, Trig_WriteSourceB, Writer{writeCoupling}, Trig_WriteSlope, Trig_WriteSlopeMode}) {
            write(0, Trigger);
        }
    }
    Acq_PlainPassAndWait();
}

void Sys_ApplyAllSettings() {
    Chan_CountActive();
    Acq_RequestTimebasePassWait();
    Sys_ReapplyDisplayMode();
    Sys_ReapplyChannels();
    Sys_ReapplyHorizontal();
    Sys_ReapplyMathLayer();
    // The analog views of the digital channels borrow the references' layers.
    if (!La_AnyAnalogViewOn()) Sys_ReapplyRefLayers();
    Trig_ApplyAll();
    ReapplyRunState();

    Hor_RefreshHardcopyLeds();
    Disp_UpdateGraticuleColour();
    La_ApplyDigitalDisplay();
    La_ApplyDisplayMode();
    // Raised, not set as a whole: the marker requests of the channel and reference steps above must stay.
    OverlayRefreshBits.raise(OverlayRefresh::AllLabels | OverlayRefresh::SpectrumLevel);
    // The analog views draw in the first two references' layers: a shown reference keeps its layer and colour.
    if (!Ref_AnyShown()) La_ApplyAnalogViewLayers();
    Bus_LoadDecodedParallelAssignment();
    La_LoadProbeCalibration();
    La_ApplyPodThresholds();
    Awg_FgenApplyAll();
    Gui_RebuildBadges();
    if (HwPresence.generator) Awg_ResetBackend();
    // With the companion link, the generator's model follows the settings now in force: its panel, the outputs'
    // modulation types, output 1 current.
    if (InstalledModules[FunctionModule::CompanionLink]) Awg_RestoreSettings(false);
    Acq_SetPassFailOutput(false);
}
