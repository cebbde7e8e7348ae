// The windows of the information boxes, and the channel boxes in them.
#include "scope/display/info_strip.h"

#include <algorithm>

#include "base/casts.h"
#include "base/text.h"
#include "platform/kit/types.h"
#include "scope/core/model.h"
#include "scope/display/glyphs.h"
#include "scope/display/grid_band.h"
#include "scope/display/layout.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/spectrum_screen.h"
#include "scope/measure/measure_settings.h"
#include "scope/seams/script_hooks.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/scale.h"

namespace {

constexpr GrColour SelectedBarColour = Rgb(255, 102, 0);

std::array<DrawableId, 2> DualBars;
std::array<DrawableId, MaxWaveWindows> QuadBars;

bool HasTwoWindows() { return DisplaySettings.layout == DisplayLayout::TwoWindows; }
bool IsBottomMenuShown() { return MenuState.pendingBottom != BottomMenu::None; }
DrawableId& BarWindow(int waveWindow) {
    return HasTwoWindows() ? ClampedAt(DualBars, waveWindow) : ClampedAt(QuadBars, waveWindow);
}

void ShowStrip() {
    const bool raised = MeasSelection.main.count > 0 || IsBottomMenuShown() || App_IsScriptRunning();
    const GrBox box{23, raised ? InfoStripRaisedY : InfoStripLowY, 753, 40};
    const bool created = EnsureWindow(InfoStripWindow, LayoutPageWindow, box, Colour::ScreenBackground);
    if (created || Gui_GetWindowInfo(InfoStripWindow).y != box.y) LayoutRefreshFlag = true;
    GrMoveWindow(InfoStripWindow, box.x, box.y);
    GrMapWindow(InfoStripWindow);
}

// Each bar hangs under the frame of its waveform window. The lower windows run past the foot of the screen, so their
// bars would hang below it, out of sight: they sit on the last rows of the screen instead, over the window's foot.
int BarTop(const GrBox& above) { return std::min(above.y + above.height + 1, ScreenHeight - PanelHeight); }

void ShowBars() {
    for (int window = 0; window < Disp_WaveWindowCount(); ++window) {
        const GrBox above = HasTwoWindows() ? ClampedAt(DualWaveBoxes, window) : ClampedAt(QuadWaveBoxes, window);
        const GrBox box{above.x - 1, BarTop(above), above.width + 2, PanelHeight};
        EnsureWindow(BarWindow(window), LayoutPageWindow, box, Panel_BoxBar(window).colour);
        GrMapWindow(BarWindow(window));
    }
}

// `x` is the left edge. In a split layout all but the badge is white, to stand out on the orange bar.
void Panel_DrawChannelBox(const PanelCanvas& canvas, int channel, int x) {
    constexpr int Top = 3;
    const ChannelSettings& settings = Channels[channel];
    const ChannelFilter& filter = Filters.channels[channel];
    const GrColour own = settings.display ? ChannelColour(channel) : Disp_InterfaceColour(ColourId::Charcoal);
    const GrColour colour = Disp_IsSplitLayout() ? Colour::White : own;

    canvas.glyph(x, Top, Glyphs::ChannelBadge(channel), own);
    if (settings.invert) canvas.glyph(x + 17, Top + 1, Glyphs::InvertArrow, colour);
    if (filter.enabled && settings.coupling != Coupling::Ground)
        canvas.glyph(x + 27, Top, Glyphs::Filter(settings.coupling, filter.type), colour);
    else
        canvas.glyph(x + 27, Top + 1, Glyphs::InputCoupling(settings.coupling), colour);
    canvas.text(x + 67, PanelBaseline, Chan_FormatScaleText(ChannelSource(channel)), colour);
}

constexpr int ChannelBoxMargin = 3;
constexpr int ChannelBoxPitch = 107;

void PaintStripChannels() {
    const PanelCanvas canvas(420, PanelHeight, Colour::ScreenBackground);
    Gui_DrawStyleBox(canvas.drawable(), BoxStyle::BlackWhiteEdge, 1, 0, 419, PanelHeight);
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel)
        Panel_DrawChannelBox(canvas, channel, ChannelBoxMargin + channel * ChannelBoxPitch);
    canvas.showIn(InfoStripWindow);
    Disp_DrawStripSeparators();
}

void PaintBarChannel(const BoxBar& bar) {
    const PanelCanvas canvas(ChannelBoxPitch - 1, PanelHeight, bar.colour);
    if (bar.channel)
        Panel_DrawChannelBox(canvas, *bar.channel, ChannelBoxMargin);
    else
        canvas.text(ChannelBoxMargin, PanelBaseline, Translate(N_("Ch Off")), Colour::White, TextMode::Left);
    canvas.showIn(bar.window);
}

}  // namespace

BoxBar Panel_BoxBar(int waveWindow) {
    const TraceSource source =
        HasTwoWindows() ? ClampedAt(DisplaySettings.splitWindowSource, waveWindow) : ChannelSource(waveWindow);
    const bool shown = IsChannel(source) && Channels[ChannelOf(source)].display;
    const std::optional<int> channel = shown ? std::optional(ChannelOf(source)) : std::nullopt;
    const bool ownSource = HasTwoWindows() && IsChannel(source);
    return {BarWindow(waveWindow), waveWindow == SelectedWaveWindow() ? SelectedBarColour : Colour::ScreenBackground,
            channel, ownSource ? std::optional(ChannelOf(source)) : channel};
}

void Panel_ShowInfoStrips() {
    if (ViewCode != View::Scope || DisplayModeState == DisplayMode::Spectrum) {
        if (ViewCode <= View::BodeFull && !IsBottomMenuShown()) LayoutRefreshFlag = true;
        return;
    }
    if (Disp_IsSplitLayout())
        ShowBars();
    else
        ShowStrip();
}

void Panel_DestroyInfoStrips() {
    Gui_DestroyWindow(MainTimebaseTagWindow);
    Gui_DestroyWindow(InfoStripWindow);
    for (DrawableId& bar : DualBars) Gui_DestroyWindow(bar);
    for (DrawableId& bar : QuadBars) Gui_DestroyWindow(bar);
    Spec_DestroyChannelLabel();
}

void Panel_PaintChannelBoxes() {
    if (!Disp_IsSplitLayout()) return PaintStripChannels();
    for (int window = 0; window < Disp_WaveWindowCount(); ++window) PaintBarChannel(Panel_BoxBar(window));
}
