// Draws the spectrum traces on the trace page behind the waveform window, and the split view's channel label.
#include "scope/math/spectrum_screen.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "base/casts.h"
#include "base/text.h"
#include "scope/acq/wave_windows.h"
#include "scope/display/fft_labels.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/trace_render.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_process.h"
#include "scope/ui/gui.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale.h"

namespace {

constexpr int Columns = platform::display::WaveColumns;

// The codes last copied from each trace, drawn again until it has new ones.
struct ScreenCopy {
    std::array<std::int16_t, WindowPoints> codes{};
    std::uint32_t count = 0;
    std::uint32_t first = 0;  // the first point that holds a value
};
std::array<ScreenCopy, SpectrumTraceCount> SpecScreenCopy;

bool SpecClearRequest = false;

// In the top bar, which the spectrum view leaves free between the maker's name and the trigger state.
constexpr GrBox LabelPlace{160, 0, 120, 16};
constexpr GrXy LabelText{60, 14};  // the middle of the text, and its baseline
constexpr GrColour LabelBackground = Colour::ScreenBackground;
DrawableId SpecLabelWindow;

// Takes a trace's new codes, if it has any.
void TakeNewCodes(SpectrumTrace& trace, ScreenCopy& copy) {
    std::scoped_lock lock(MathDataMutex);
    if (!(trace.flags & TraceNewCodes)) return;
    if (trace.count != 0) {
        const std::size_t n = std::min<std::size_t>({trace.capacity, trace.screen.size(), copy.codes.size()});
        std::transform(trace.screen.begin(), trace.screen.begin() + static_cast<std::ptrdiff_t>(n), copy.codes.begin(),
                       [](std::uint16_t code) { return static_cast<std::int16_t>(code); });
        copy.count = static_cast<std::uint32_t>(n);
        copy.first = trace.first;
    }
    trace.flags = static_cast<std::uint8_t>(trace.flags & ~TraceNewCodes);
}

// A trace that is drawn: it has run at least one sweep and has codes on the screen.
bool IsDrawable(SpectrumState& state, std::uint8_t t) {
    const SpectrumTrace* trace = Spec_GetTrace(state, t);
    return trace && trace->sweeps != 0 && SpecScreenCopy[t].count != 0;
}

// Takes the new codes of the traces to be painted; whether the window has any codes to draw.
bool TakeShownTraces(SpectrumState& state, std::span<const std::uint8_t> painted) {
    for (const std::uint8_t t : painted) {
        SpectrumTrace* trace = Spec_GetTrace(state, t);
        if (trace && trace->sweeps != 0) TakeNewCodes(*trace, SpecScreenCopy[t]);
    }
    return std::ranges::any_of(SpecScreenCopy, [](const ScreenCopy& copy) { return copy.count != 0; });
}

}  // namespace

void Spec_SetPaletteEntry(std::uint32_t slot, GrColour colour) {
    if (slot != std::uint32_t{Index(SpecPaletteSlot::MaxHold)} &&
        slot != std::uint32_t{Index(SpecPaletteSlot::MinHold)})
        return;
    SpecTracePalette[slot] = colour;
}

int Spec_SetTraceColors(std::uint32_t n) {
    const GrColour colour = SpecTraceColors[n % SpecTraceColors.size()];
    Spec_SetPaletteEntry(Index(SpecPaletteSlot::MaxHold), colour);
    Spec_SetPaletteEntry(Index(SpecPaletteSlot::MinHold), colour);
    return 2;
}

WindowGeometry Spec_TraceGeometry(std::uint32_t firstPoint) {
    const auto first = static_cast<std::int32_t>(std::min<std::uint32_t>(firstPoint, WindowPoints - 1));
    return {.firstSample = first,
            .lastSample = WindowPoints - 1,
            .stepWhole = 1,
            .firstPixel = first * Columns / WindowPoints,
            .lastPixel = Columns - 1};
}

bool Spec_IsViewShown() {
    return DisplayModeState == DisplayMode::Spectrum &&
           std::ranges::any_of(SpectrumSettings.traceShown, [](std::uint8_t shown) { return shown != 0; });
}

// The order follows the edited state, which takes a trace key at once; the live state follows it at the next pass.
int Spec_PaintOrder(std::array<std::uint8_t, SpectrumTraceCount>& order) {
    order = {};
    if (!SpecEditState) return 0;
    const SpectrumState& state = *SpecEditState;
    const std::span<const std::uint8_t> shown = Spec_ShownTraces(state);
    const int count = static_cast<int>(std::min(shown.size(), order.size()));
    std::copy_n(shown.begin(), count, order.begin());
    const auto selected = std::find(order.begin(), order.begin() + count, Spec_GetSelectedTrace(&state));
    if (count > 0 && selected != order.begin() + count) std::iter_swap(selected, order.begin() + count - 1);
    return count;
}

void Spec_RequestScreenRefresh() { SpecClearRequest = true; }

void Spec_ServiceScreen() {
    if (std::exchange(SpecClearRequest, false)) {
        Disp_ClearWaveWindows();
        return;
    }
    if (!SpecLiveState || (SpecLiveState->config & SpecFftDisplayConfig) || !Spec_IsViewShown()) return;
    std::array<std::uint8_t, SpectrumTraceCount> order{};
    const std::span<const std::uint8_t> painted =
        std::span(order).first(static_cast<std::size_t>(Spec_PaintOrder(order)));
    // Until a pass has given a shown trace its first codes there is nothing to draw, not even the level labels: the
    // windows are cleared instead.
    if (!TakeShownTraces(*SpecLiveState, painted)) {
        Disp_ClearWaveWindows();
        return;
    }
    if (painted.empty()) return;

    const RenderTarget target = SpectrumSettings.splitView ? RenderTarget::Split : RenderTarget::Full;
    const DrawableId pixmap = Disp_TracePixmap(target);
    const int rows = target == RenderTarget::Split ? ZoomWaveBox.height : MainWaveBox.height;
    // The whole page, its last row too: a trace clipped to the bottom edge leaves a pixel there.
    Gui_FillBox(pixmap, SeeThroughColour, {0, 0, Columns, rows});
    Panel_PaintFftScaleLabels();
    for (const std::uint8_t t : painted) {
        if (!IsDrawable(*SpecLiveState, t)) continue;
        const ScreenCopy& copy = SpecScreenCopy[t];
        Disp_RenderTrace(std::span<const std::int16_t>(copy.codes).first(copy.count), Spec_TraceGeometry(copy.first), 0,
                         SpectrumTraceSelector + t, target);
    }
    GrCopyArea(target == RenderTarget::Split ? ZoomTraceWindow : MainTraceWindow, Gui_GcCopy, 0, 0, Columns, rows,
               pixmap, 0, 0);
}

void Spec_DrawChannelLabel() {
    if (DisplayModeState != DisplayMode::Spectrum || SpectrumSettings.splitView != 1) return;
    const int channel = std::min<int>(SpectrumSettings.source, MaxChannels - 1);
    const ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
    const PanelCanvas canvas(LabelPlace.width, LabelPlace.height, LabelBackground);
    const std::string text = Format("CH%d %s%s/Div", channel + 1, Chan_FormatScaleValue(ChannelSource(channel)).c_str(),
                                    settings.probeType == ProbeType::Current ? "A" : "V");
    canvas.text(LabelText.x, LabelText.y, text, Colour::White);
    ShowPanelWindow(SpecLabelWindow, LabelPlace, LabelBackground);
    canvas.showIn(SpecLabelWindow);
}

void Spec_DestroyChannelLabel() { Gui_DestroyWindow(SpecLabelWindow); }
