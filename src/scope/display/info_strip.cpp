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
#include "scope/ui/gui.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/scale.h"

namespace {

constexpr GrColour SelectedBarColour = Rgb(255, 102, 0);

// The bars of the two windows of the two-window layout, then those of the four windows of the four-window layout.
constexpr int DualBarCount = 2;
std::array<DrawableId, DualBarCount + MaxWaveWindows> BoxBarWindow;

bool HasTwoWindows() { return DisplaySettings.displayLayout == DisplayLayout::TwoWindows; }
bool IsBottomMenuShown() { return MenuState.pendingBottom != BottomMenu::None; }
DrawableId& BarWindow(int waveWindow) {
    const int count = HasTwoWindows() ? DualBarCount : MaxWaveWindows;
    const int first = HasTwoWindows() ? 0 : DualBarCount;
    return BoxBarWindow[static_cast<std::size_t>(first + std::clamp(waveWindow, 0, count - 1))];
}

// The strip's y as last computed, and the one before: a move uncovers or covers the grid's last rows.
int StripY = InfoStripLowY;
int PreviousStripY = InfoStripLowY;

// Raised over the grid's last rows for the measurements or a bottom menu; a script application that holds the screen
// keeps a strip that is already there raised too.
int StripTop(bool stripExists) {
    const bool raised = MeasSelection.main.count > 0 || IsBottomMenuShown() || (stripExists && App_IsScriptRunning());
    return raised ? InfoStripRaisedY : InfoStripLowY;
}

void ShowStrip() {
    StripY = StripTop(Gui_WindowExists(InfoStripWindow));
    const GrBox box{23, StripY, 753, 40};
    if (EnsureWindow(InfoStripWindow, LayoutPageWindow, box, Colour::ScreenBackground)) {
        LayoutRefreshFlag = true;
        PreviousStripY = StripY;
        Disp_ClearGridBand();
    } else {
        GrMoveWindow(InfoStripWindow, box.x, box.y);
        if (StripY != PreviousStripY) LayoutRefreshFlag = true;
        PreviousStripY = StripY;
    }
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

constexpr const char* ChannelOffText = N_("Ch Off");

// `source` is a channel 0..3, any other value none; (x, y) is the badge's corner. In a split layout all but the badge
// is white, to stand out on the orange bar, and a window without a shown channel says so.
void Panel_DrawChannelBox(const PanelCanvas& canvas, int source, int x, int y) {
    const bool split = Disp_IsSplitLayout();
    const bool channel = source >= 0 && source < MaxChannels;
    if (!split && !(channel && source < Sys_AnalogChannelCount)) return;
    if (split && !(channel && Channels[source].display)) {
        canvas.text(x, PanelBaseline, Translate(ChannelOffText), Colour::White, TextMode::Left);
        return;
    }
    const ChannelSettings& settings = Channels[source];
    const ChannelFilter& filter = Filters.channels[source];
    const GrColour own = settings.display ? ChannelColour(source) : Disp_InterfaceColour(ColourId::Charcoal);
    const GrColour colour = split ? Colour::White : own;

    canvas.glyph(x, y, Glyphs::ChannelBadge(source), own);
    if (settings.invert) canvas.glyph(x + 17, y + 1, Glyphs::InvertArrow, colour);
    if (filter.enabled && settings.coupling != Coupling::Ground)
        canvas.glyph(x + 27, y, Glyphs::Filter(settings.coupling, filter.type), colour);
    else
        canvas.glyph(x + 27, y + 1, Glyphs::InputCoupling(settings.coupling), colour);
    canvas.text(x + 67, PanelBaseline, Chan_FormatScaleText(ChannelSource(source)), colour);
}

constexpr int ChannelBoxMargin = 3;
constexpr int ChannelBoxPitch = 107;

void PaintStripChannels() {
    const PanelCanvas canvas(420, PanelHeight, Colour::ScreenBackground);
    Gui_DrawStyleBox(canvas.drawable(), BoxStyle::BlackWhiteEdge, 1, 0, 419, PanelHeight);
    for (int channel = 0; channel < MaxChannels; ++channel)
        Panel_DrawChannelBox(canvas, channel, ChannelBoxMargin + channel * ChannelBoxPitch, ChannelBoxMargin);
    canvas.showIn(InfoStripWindow);
    Disp_DrawStripSeparators();  // the boxes' area covers the first notch
}

// The channel that a window of a split layout shows, -1 for none: the two-window layout's are chosen, the four windows
// show the channels in turn.
int BarSource(int waveWindow) {
    const TraceSource source =
        HasTwoWindows() ? ClampedAt(DisplaySettings.splitWindowSource, waveWindow) : ChannelSource(waveWindow);
    return IsChannel(source) ? ChannelOf(source) : -1;
}

void PaintBarChannel(int waveWindow) {
    const BoxBar bar = Panel_BoxBar(waveWindow);
    const PanelCanvas canvas(ChannelBoxPitch - 1, PanelHeight, bar.colour);
    Panel_DrawChannelBox(canvas, BarSource(waveWindow), ChannelBoxMargin, ChannelBoxMargin);
    canvas.showIn(bar.window);
}

}  // namespace

BoxBar Panel_BoxBar(int waveWindow) {
    const int source = BarSource(waveWindow);
    const bool shown = source >= 0 && Channels[source].display;
    const std::optional<int> channel = shown ? std::optional(source) : std::nullopt;
    const bool ownSource = HasTwoWindows() && source >= 0;
    return {BarWindow(waveWindow), waveWindow == SelectedWaveWindow() ? SelectedBarColour : Colour::ScreenBackground,
            channel, ownSource ? std::optional(source) : channel};
}

void Panel_ShowInfoStrips() {
    if (ViewCode != View::Scope || DisplayModeState == DisplayMode::Spectrum) {
        if (ViewCode <= View::BodeFull && !IsBottomMenuShown()) LayoutRefreshFlag = true;
        return;
    }
    if (DisplayModeState == DisplayMode::Zoom) {
        EnsureWindow(MainTimebaseTagWindow, MainWindow, MainTimebaseTagBox);
        GrMapWindow(MainTimebaseTagWindow);
    }
    if (Disp_IsSplitLayout())
        ShowBars();
    else
        ShowStrip();
}

void Panel_DestroyInfoStrips() {
    Gui_DestroyWindow(MainTimebaseTagWindow);
    Gui_DestroyWindow(InfoStripWindow);
    for (DrawableId& bar : BoxBarWindow) Gui_DestroyWindow(bar);
    Spec_DestroyChannelLabel();
}

void Panel_PaintChannelBoxes() {
    if (!Disp_IsSplitLayout()) return PaintStripChannels();
    for (int window = 0; window < Disp_WaveWindowCount(); ++window) PaintBarChannel(window);
}
