// The acquisition-state badges, the acquisition-mode glyph and the zoom-play indicator.
#include "scope/display/acq_badges.h"

#include "base/casts.h"
#include "base/soft_timer.h"
#include "scope/acq/status.h"
#include "scope/core/key_state.h"
#include "scope/core/view_code.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/glyphs.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/ui/menu.h"

namespace {

// Paints the run-state badges of the channels, the acquisition-mode glyph and the blinking
// zoom-play indicator, each into a panel window of its own. A badge paint goes from the display
// layout to a source and a place, makes sure of the window and then draws the text into it.
// Drawing also records the trigger state that was shown; the per-turn check compares this record
// with the live word and raises a paint flag when they differ. The mode box and the indicator
// share the top row, so both go by the same test for zoom play.
constexpr int BadgeWidth = 50;
constexpr int BadgeHeight = 18;
constexpr GrXy SingleBadgePlace{550, 0};
constexpr std::array<GrXy, 2> DualBadgePlaces{{{715, 28}, {715, 292}}};
constexpr std::array<GrXy, MaxWaveWindows> QuadBadgePlaces{{{330, 28}, {730, 28}, {330, 292}, {730, 292}}};

std::array<DrawableId, MaxChannels> AcqStateBadgeWindow;
// The trigger state as of the last badge drawn. One copy serves the badges of all channels.
Flags<TriggerState> ShownTriggerState;
SoftTimer FollowTimer;

DrawableId AcqModeBoxWindow;
DrawableId ZoomPlayIndicatorWindow;
Blinker ZoomPlayBlinker;

// The order decides when several bits are set: roll mode hides the trigger state altogether, then
// Waiting wins over Triggered, and Triggered over Auto. With none of the three set the text is
// "PrTrig".
std::string_view RunningStateText() {
    if (MainTimebase.roll) return "Roll";
    if (ShownTriggerState.test(TriggerState::Waiting)) return "Trig?";
    if (ShownTriggerState.test(TriggerState::Triggered)) return "Trig'd";
    return ShownTriggerState.test(TriggerState::Auto) ? "Auto" : "PrTrig";
}

void ShowBadge(TraceSource source, GrXy place) {
    // A source that is not a channel has no entry in the window array, so it gets no badge.
    if (!IsChannel(source)) return;
    const int channel = ChannelOf(source);
    // The window comes first, because the draw call paints into an existing one.
    KeepPanelWindow(AcqStateBadgeWindow[channel], {place.x, place.y, BadgeWidth, BadgeHeight});
    Panel_DrawAcqStateBadge(channel);
}

void PaintBadges(bool allOfFourWindows) {
    if (AppView_IsFullScreen()) return;
    switch (DisplaySettings.displayLayout) {
    case DisplayLayout::Single: ShowBadge(TraceSource::Ch1, SingleBadgePlace); break;
    case DisplayLayout::TwoWindows:
        for (std::size_t window = 0; window < DualBadgePlaces.size(); ++window)
            ShowBadge(DisplaySettings.splitWindowSource[window], DualBadgePlaces[window]);
        break;
    case DisplayLayout::FourWindows:
        for (int channel = 0; channel < MaxChannels; ++channel) {
            const TraceSource source = ChannelSource(channel);
            // Painting for the selected trace alone gives one badge at most, and none when that
            // trace is not a channel. Badges of other channels are left as they are.
            if (allOfFourWindows ? Channels[channel].display != 0 : source == DisplaySettings.selectedTrace)
                ShowBadge(source, QuadBadgePlaces[channel]);
        }
        break;
    }
}

bool IsZoomPlaying() { return DisplayModeState == DisplayMode::Zoom && ZoomPlayState.running; }

}  // namespace

void Panel_DrawAcqStateBadge(int channel) {
    const bool ownRunState = DisplayModeState == DisplayMode::Split;
    const bool stopped = ownRunState ? Hor_IsWindowStopped(channel) : Hor_IsStopped();
    // In split mode only this channel's mark is dropped, so a request for another window stays
    // until that window's badge is drawn.
    if (stopped) AcqStopBadgeRequest.clear(ownRunState ? StopMarkOf(channel) : AllStopMarks);
    // Copied before the text is chosen, since RunningStateText reads the copy and not the live
    // word. What is shown and what is recorded thus agree.
    ShownTriggerState = TriggerStateWord;

    const bool framed = Disp_IsSplitLayout();
    const PanelCanvas canvas(BadgeWidth, framed ? BadgeHeight : BadgeHeight - 1, SeeThroughColour);
    if (framed)
        Gui_DrawStyleBox(canvas.drawable(), stopped ? BoxStyle::ClearRedEdge : BoxStyle::ClearWhiteEdge, 0, 0,
                         BadgeWidth, BadgeHeight);
    const GrColour running = framed ? Colour::White : Disp_InterfaceColour(ColourId::YellowGreen);
    canvas.text(BadgeWidth / 2 - CellWidth / 2, TopRowBaseline, stopped ? "Stop" : RunningStateText(),
                stopped ? Colour::Red : running);
    canvas.showIn(ClampedAt(AcqStateBadgeWindow, channel));
}

void Panel_PaintAcqStateBadges() {
    // Outside the split layouts one paint answers the whole request, running or stopped. In full
    // screen nothing is painted, so the request is kept; in a split layout each stopped badge
    // clears it while being drawn.
    if (!Disp_IsSplitLayout() && !AppView_IsFullScreen()) AcqStopBadgeRequest.clear();
    PaintBadges(false);
}

void Panel_RefreshAcqStateBadges() { PaintBadges(true); }

void Disp_UpdateTriggerStatus() { PanelPaintFlags.raise(Panel::AcqState); }

void Panel_FollowTriggerState() {
    constexpr int Ticks = 2;
    const bool anyShown =
        std::ranges::any_of(AcqStateBadgeWindow, [](DrawableId window) { return window != DrawableId::None; });
    // The timer is asked last, so it starts only when there is something to repaint. A change it
    // holds back is not lost: the states go on differing until a badge is drawn, and a later turn
    // tries again.
    if (anyShown && TriggerStateWord != ShownTriggerState && Timer_Start(FollowTimer, Ticks))
        PanelPaintFlags.raise(Panel::AcqStateAll);
}

void Panel_DestroyUnusedAcqStateBadges() {
    for (int channel = 0; channel < MaxChannels; ++channel)
        if (!Channels[channel].display) Gui_DestroyWindow(AcqStateBadgeWindow[channel]);
}

void Panel_DestroyAcqStateBadges() {
    for (DrawableId& window : AcqStateBadgeWindow) Gui_DestroyWindow(window);
}

void Panel_PaintAcqModeBox() {
    if (DisplayModeState == DisplayMode::Spectrum || AppView_IsFullScreen() || Disp_IsSplitLayout()) return;
    // It steps aside for the zoom-play indicator.
    if (!IsZoomPlaying()) Gui_DestroyWindow(ZoomPlayIndicatorWindow);
    // The indicator covers columns 525 to 544. A box at 500 reaches column 537 and would overlap
    // it, while one at 480 ends at 517.
    const GrBox box{IsZoomPlaying() ? 480 : 500, 0, 38, 17};
    const PanelCanvas canvas(box.width, box.height, SeeThroughColour);
    canvas.glyph(7, 2, Glyphs::Acquisition(Acquire.mode), Disp_InterfaceColour(ColourId::Mint));
    ShowPanelWindow(AcqModeBoxWindow, box);
    canvas.showIn(AcqModeBoxWindow);
}

void Panel_DestroyUnusedAcqModeBoxes() {
    if (!Channels[0].display) Panel_DestroyAcqModeBoxes();
}

void Panel_DestroyAcqModeBoxes() { Gui_DestroyWindow(AcqModeBoxWindow); }

void Panel_ServiceZoomPlayIndicator() {
    // The two sides differ when play has just started or ended, and the mode box must then move.
    // The test has to come before the window is destroyed or shown below, since that makes them
    // agree again.
    if (IsZoomPlaying() != (ZoomPlayIndicatorWindow != DrawableId::None)) PanelPaintFlags.raise(Panel::AcqMode);
    if (!IsZoomPlaying()) return Gui_DestroyWindow(ZoomPlayIndicatorWindow);
    // The blinker is advanced on each playing turn, even when the window is still to be made. With
    // the window there and no change of blink, nothing is drawn.
    if (!ZoomPlayBlinker.advance() && ZoomPlayIndicatorWindow != DrawableId::None) return;

    constexpr GrBox Box{525, 0, 20, 18};
    const PanelCanvas canvas(Box.width, Box.height, SeeThroughColour);
    Gui_DrawStyleBox(canvas.drawable(), BoxStyle::BackgroundAmberEdge, 0, 0, Box.width, Box.height - 1);
    GrSetGCForeground(Gui_GcDraw, ZoomPlayBlinker.colour());
    Disp_DrawStateGlyph(canvas.drawable(), StateGlyph::Low, 5, 3);
    ShowPanelWindow(ZoomPlayIndicatorWindow, Box);
    canvas.showIn(ZoomPlayIndicatorWindow);
}
