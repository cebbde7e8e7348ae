/*
 * Draws eight digital channels at a time as one analog trace, channels 0 to 7 in the first view
 * and 8 to 15 in the second. The traces use the sources of the first two references, so
 * La_SetAnalogViewOn refuses to switch a view on while a reference is shown. Switches and knobs
 * change LaSettingsBlock and raise refresh requests; La_ComputeAnalogViews turns the records into
 * codes with those settings and programs the wave windows.
 */
#include "scope/la/la_analog_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "platform/board/la_registers.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/requests.h"
#include "scope/acq/source.h"
#include "scope/acq/wave_windows.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/hw/display_images.h"
#include "scope/hw/presence.h"
#include "scope/hw/wave_window.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/hw/windows.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_record.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/save_settings.h"
#include "scope/vertical/draw_order.h"

namespace {

namespace la = platform::la;

constexpr int ChannelsPerView = 8;
// The code at which a view of position 0 centres its byte.
constexpr double ViewTopCode = 228;
constexpr double ByteSpan = 256;

constexpr std::array<TraceSource, AnalogViewCount> ViewSources{TraceSource::Ref1, TraceSource::Ref2};

// With channel n on bit n throughout, a view's byte can be cut from the sample by shift and mask;
// otherwise it is gathered bit by bit.
bool IsIdentityAssignment() {
    for (int channel = 0; channel < MaxDigitalChannels; ++channel)
        if (La_BitOfChannel(channel) != channel) return false;
    return true;
}

bool ViewOn(int view) { return LaSettingsBlock.viewOn[static_cast<std::size_t>(view)] != 0; }

// A view that goes on becomes the selected source; when it goes off, the first shown trace does.
void SelectViewSource(int view, bool on) {
    DisplaySettings.selectedTrace = on ? AnalogViewSource(view) : Chan_GetFirstShownTrace();
}

}  // namespace

std::vector<Code> La_AnalogViewCodes(std::span<const std::uint16_t> samples, int view, float scale, int position) {
    const float gain = scale * static_cast<float>(ViewGainPerScale);
    // Puts byte 128 at the view's centre. With gain 0.5 and position 0 the offset is 228 - 64 =
    // 164, so byte 128 gives 228 and byte 0 gives 164; a higher position lowers the codes by as
    // much.
    const auto offset = static_cast<int>(ViewTopCode - position - gain * ByteSpan / 2);
    std::array<int, ChannelsPerView> bits{};
    for (int k = 0; k < ChannelsPerView; ++k) bits[k] = La_BitOfChannel(ChannelsPerView * view + k);
    const bool identity = IsIdentityAssignment();
    std::vector<Code> codes(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        unsigned byte = 0;
        if (identity) {
            byte = samples[i] >> (ChannelsPerView * view) & 0xFF;
        } else {
            // The view's first channel becomes bit 0 of the byte and its eighth bit 7.
            for (int k = 0; k < ChannelsPerView; ++k) byte |= (samples[i] >> bits[k] & 1u) << k;
        }
        const int code = static_cast<int>(static_cast<float>(byte) * gain) + offset;
        // Limited while still an int, so that a code out of range stays at the edge instead of
        // wrapping in the cast.
        codes[i] = static_cast<Code>(std::clamp(code, 0, MaxCode));
    }
    return codes;
}

bool La_AnyAnalogViewOn() { return HwPresence.laModule && (ViewOn(0) || ViewOn(1)); }

// The remainder keeps the index within the two views, whatever number is stored.
bool La_IsSelectedAnalogViewShown() { return La_AnyAnalogViewOn() && ViewOn(LaSettingsBlock.selectedView % 2); }

void La_ApplyAnalogViewLayers() {
    if (!HwPresence.laModule) return;
    for (int view = 0; view < AnalogViewCount; ++view) {
        Hw_SetLayerEnableBit(la::AnalogViewSlots[view] - MaxChannels, ViewOn(view));
        if (ViewOn(view)) {
            Hw_SetSourceEnableImage(ViewSources[view], true);
            Hw_OpenWfrmSource(ViewSources[view]);
        }
    }
    // One colour register serves both views, so it depends on whether either is on.
    DispCtrlRegs.write(la::AnalogViewColour, La_AnyAnalogViewOn() ? la::AnalogViewOnColour : la::AnalogViewOffColour);
    OverlayRefreshBits.raise(OverlayRefresh::PositionMarkers);
    La_ApplyDigitalPath();
}

void La_SetAnalogViews(bool on) {
    LaSettingsBlock.viewOn.fill(on ? 1 : 0);
    LaSettingsBlock.viewOnKey = on ? 1 : 0;
    // The view number plays no part when switching off; the selection goes to the first shown
    // trace.
    if (!on && IsAnalogView(DisplaySettings.selectedTrace)) SelectViewSource(0, false);
    La_ApplyAnalogViewLayers();
}

ViewChange La_SetAnalogViewOn(int view, bool on) {
    if (!HwPresence.laModule || LaChannelCount == 0) return ViewChange::NoProbe;
    // View 1 needs 16 channels: with 8 present, 8 * (1 + 1) > 8 refuses it, while view 0 passes.
    if (view < 0 || view >= AnalogViewCount || ChannelsPerView * (view + 1) > LaChannelCount)
        return ViewChange::NoSuchView;
    // Remembered even if a shown reference then prevents the switch.
    LaSettingsBlock.selectedView = static_cast<std::uint8_t>(view);
    if (on && !ViewOn(view)) {
        for (int reference = 0; reference < MaxReferences; ++reference)
            if (RefShown(reference)) return ViewChange::ReferenceShown;
    }
    // Read before the fill clears it. The fill is also what leaves at most one view on after this
    // call.
    const bool was = ViewOn(view);
    LaSettingsBlock.viewOn.fill(0);
    LaSettingsBlock.viewOn[static_cast<std::size_t>(view)] = on ? 1 : 0;
    LaSettingsBlock.viewOnKey = on ? 1 : 0;
    // Switching off a view that was off already leaves the selected trace alone.
    if (on || was) SelectViewSource(view, on);
    // The other slot gives up its layer to the references again.
    if (!on) Hw_SetLayerEnableBit(la::AnalogViewSlots[view] - MaxChannels, false);
    La_ApplyAnalogViewLayers();
    return ViewChange::Done;
}

void La_AnalogViewKnobStep(int view, ViewKnob what, int steps) {
    if (view < 0 || view >= AnalogViewCount) return;
    const auto v = static_cast<std::size_t>(view);
    if (what == ViewKnob::Position) {
        LaSettingsBlock.viewPosition[v] = static_cast<std::int16_t>(
            std::clamp(LaSettingsBlock.viewPosition[v] + steps, LeastViewPosition, MostViewPosition));
    } else {
        // A positive step lowers the scale, by one a step, before the limits are applied.
        LaSettingsBlock.viewScale[v] -= static_cast<float>(steps);
        for (float& scale : LaSettingsBlock.viewScale) scale = std::clamp(scale, LeastViewScale, MostViewScale);
    }
    // The views' tags follow their positions.
    OverlayRefreshBits.raise(OverlayRefresh::PositionMarkers);
    // Only a request: the new settings reach the trace when La_ComputeAnalogViews next runs.
    Acq_RequestDisplay(DisplayChange::LogicAnalyzer);
}

namespace {

void ProgramView(int view, const DigitalRecord& record, WaveWindow where) {
    const auto v = static_cast<std::size_t>(view);
    const std::vector<Code> codes =
        La_AnalogViewCodes(std::span(record.samples).first(static_cast<std::size_t>(record.length)), view,
                           LaSettingsBlock.viewScale[v], LaSettingsBlock.viewPosition[v]);
    const TraceSource source = ViewSources[v];
    // Without the device or the window record this view is skipped. Both exits come before
    // Acq_BeginWindowUpdate, so a begun update is also ended.
    if (Hw_OpenWfrmSource(source) != OpenResult::Ok) return;
    Hw_SetDisplayCtrlBit(source, DisplayCtrlField::WholeWord, 2);
    Hw_ApplyDisplayCtrl(source);
    AcqWindowRecord* window = Acq_GetWindowRecord(where);
    if (!window) return;
    Acq_BeginWindowUpdate(where);
    window->channelMask = 1;
    window->source = source;
    // Gets a bare pointer into codes, which therefore has to stay alive and unchanged during the
    // call.
    Hw_ProgramWaveWindow(*window, {codes.data()}, &record.window, static_cast<std::uint32_t>(codes.size()));
    Acq_EndWindowUpdate(where);
}

}  // namespace

void La_ComputeAnalogViews() {
    if (!La_AnyAnalogViewOn()) return;
    // Held across all the windows, so that the overview and the zoom are drawn from records that
    // do not change in between.
    const std::scoped_lock lock(LaRecordLock);
    // Without a main record nothing is drawn, not even the zoom; an empty zoom record skips only
    // its own window.
    if (LaMainRecord.sequence == 0 || LaMainRecord.length <= 0) return;
    for (int view = 0; view < AnalogViewCount; ++view) {
        if (!ViewOn(view)) continue;
        if (!IsZoomed()) {
            ProgramView(view, LaMainRecord, WaveWindow::Full);
            continue;
        }
        ProgramView(view, LaMainRecord, WaveWindow::Overview);
        if (LaZoomRecord.length > 0) ProgramView(view, LaZoomRecord, WaveWindow::Zoom);
    }
}

// Raises the refresh requests alone; no window is programmed here.
void La_UpdateAnalogViewSlots() {
    OverlayRefreshBits.raise(OverlayRefresh::PositionMarkers);
    Acq_RequestDisplay(DisplayChange::LogicAnalyzer);
}
