// The timebase box, and the tag in the top row that tells the main timebase while the box tells another.
#include "base/casts.h"
#include "base/text.h"
#include "base/time_format.h"
#include "platform/kit/types.h"
#include "scope/display/glyphs.h"
#include "scope/display/grid_band.h"
#include "scope/display/info_strip.h"
#include "scope/display/layout.h"
#include "scope/display/panel_drawing.h"
#include "scope/horizontal/position_text.h"
#include "scope/seams/dlog_hooks.h"

namespace {

constexpr GrBox WideTagBox{315, 0, 180, 16};
constexpr GrBox BarPlace{107, 0, 158, PanelHeight};

PanelCanvas NewBox() {
    return PanelCanvas::framed(TimebaseBoxPlace.width, TimebaseBoxPlace.height, Colour::ScreenBackground);
}

void ShowBox(const PanelCanvas& canvas) {
    canvas.showIn(InfoStripWindow, TimebaseBoxPlace.x, TimebaseBoxPlace.y);
    Disp_DrawStripSeparators();
}

void ShowTag(GrBox box, int x, TextMode mode, std::string_view text, GrColour background) {
    const PanelCanvas canvas(box.width, box.height, background);
    canvas.text(x, TopRowBaseline, text, Colour::White, mode);
    ShowPanelWindow(MainTimebaseTagWindow, box);
    canvas.showIn(MainTimebaseTagWindow);
}

// The wide tag stands on a dark plate of its own; the zoom tag lets the top row show through.
void ShowWideTag(std::string_view text) {
    ShowTag(WideTagBox, WideTagBox.width / 2, TextMode::Centred, text, Colour::ScreenBackground);
}
std::string MainTagText() { return "M " + Hor_TimebaseText(MainTimebase.index) + " / H " + HorPositionTexts[0]; }

void PaintScopeBox() {
    const bool zoom = DisplayModeState == DisplayMode::Zoom;
    const bool zoomFocus = zoom && MainTimebase.zoomFocus == 1;
    // Written whatever the focus: kept from a turn with the zoom focus, the tag would go on telling a main timebase
    // that the knob has changed since.
    if (zoom)
        ShowTag(MainTimebaseTagBox, 1, TextMode::Left, "M " + Hor_TimebaseText(MainTimebase.index), SeeThroughColour);

    const PanelCanvas canvas = NewBox();
    if (zoom) canvas.glyph(5, 3, zoomFocus ? Glyphs::ZoomBadge : Glyphs::MainBadge, Colour::White);
    canvas.text(37, PanelBaseline, Hor_TimebaseText((zoomFocus ? ZoomTimebase : MainTimebase).index),
                Colour::Selection);
    canvas.text(150, PanelBaseline, HorPositionTexts[0], Colour::Selection, TextMode::Right);
    ShowBox(canvas);
}

void PaintAppViewBox() {
    const PanelCanvas canvas = NewBox();
    canvas.glyph(5, 3, Glyphs::DataLogBadge, Colour::White);
    canvas.text(37, PanelBaseline, Dlog_TimebaseText(), Colour::White);
    canvas.glyph(68, 3, Glyphs::HorizontalBadge, Colour::White);
    canvas.text(111, PanelBaseline, Dlog_PositionText(), Colour::White);
    ShowBox(canvas);

    if (!AppView_IsFullScreen())
        ShowWideTag(MainTagText());
    else
        ShowWideTag(ViewCode == View::TrendFull ? "D " + Dlog_TimebaseText() + " / H " + Dlog_PositionText() : "");
}

// The timebase part of a window's box bar: the timebase of its horizontal settings and its position text.
void Panel_DrawWindowTimebase(const PanelCanvas& canvas, const HorizontalSettings& block,
                              std::string_view positionText) {
    canvas.text(30, PanelBaseline, Hor_TimebaseText(block.index), Colour::White);
    canvas.glyph(61, 3, Glyphs::HorizontalBadge, Colour::White);
    canvas.text(117, PanelBaseline, positionText, Colour::White);
}

void PaintWindowBar(const BoxBar& bar, int channel) {
    const PanelCanvas canvas(BarPlace.width, BarPlace.height, bar.colour);
    Panel_DrawWindowTimebase(canvas, WindowTimebases[channel], HorPositionTexts[1 + channel]);
    canvas.showIn(bar.window, BarPlace.x, BarPlace.y);
}

}  // namespace

void Panel_PaintTimebaseBox() {
    if (ViewCode != View::Scope) return PaintAppViewBox();
    // Under a split spectrum or FFT the box's place tells the frequency axis.
    if (Disp_IsSplitView() && DisplayModeState != DisplayMode::Zoom) return ShowWideTag(MainTagText());
    if (!Disp_IsSplitLayout()) return PaintScopeBox();
    for (int window = 0; window < Disp_WaveWindowCount(); ++window)
        if (const BoxBar bar = Panel_BoxBar(window); bar.settingsChannel) PaintWindowBar(bar, *bar.settingsChannel);
}
