// The math box: what the math waveform computes, and its scales.
#include "base/casts.h"
#include "base/text.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/glyphs.h"
#include "scope/display/panel_drawing.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/fft_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/ui/gui_text.h"

namespace {

constexpr Glyph Minus(R"(
    .......
    .......
    .......
    #######
    .......
    .......
    .......)");

constexpr Glyph Plus(R"(
    ...#...
    ...#...
    ...#...
    #######
    ...#...
    ...#...
    ...#...)");

constexpr Glyph Times(R"(
    #.....#
    .#...#.
    ..#.#..
    ...#...
    ..#.#..
    .#...#.
    #.....#)");

constexpr Glyph DividedBy(R"(
    ...#...
    ...#...
    .......
    #######
    .......
    ...#...
    ...#...)");

constexpr std::array Operators{Plus, Minus, Times, DividedBy};

DrawableId MathBoxWindow;

void Text(const PanelCanvas& canvas, int x, std::string_view text, TextMode mode = TextMode::Centred) {
    canvas.text(x, PanelBaseline, text, Colour::Math, mode);
}

// The place is as wide as a reference's badge; a channel's narrower one is centred in it.
void Panel_DrawMathSourceBadge(const PanelCanvas& canvas, int x, TraceSource source) {
    canvas.glyph(IsChannel(source) ? x + 5 : x, 2, Glyphs::SourceBadge(source), SourceColour(source));
}

// The operator's place moves 3 pixels towards a reference's wider badge when the other source of the dual-source
// math is a channel. Every operator in the box takes its place from that pair, also the one inside FFT( ) or an
// advanced function.
void Panel_DrawMathOperator(const PanelCanvas& canvas, int x, MathOperation operation) {
    const int shift = int{IsChannel(MathSettings.dualSource2)} - int{IsChannel(MathSettings.dualSource1)};
    canvas.glyph(x + 3 * shift, 6, ClampedAt(Operators, Index(operation)), Colour::Math);
}

// `x` holds the places of the first source, the operator and the second source.
void DrawTerm(const PanelCanvas& canvas, std::array<int, 3> x, TraceSource first, MathOperation operation,
              TraceSource second) {
    Panel_DrawMathSourceBadge(canvas, x[0], first);
    Panel_DrawMathOperator(canvas, x[1], operation);
    Panel_DrawMathSourceBadge(canvas, x[2], second);
}

void DrawEditFunction(const PanelCanvas& canvas, std::array<int, 3> x) {
    DrawTerm(canvas, x, MathSettings.funcSource1, MathSettings.funcOperator, MathSettings.funcSource2);
}

void DrawDual(const PanelCanvas& canvas) {
    DrawTerm(canvas, {30, 55, 64}, MathSettings.dualSource1, MathSettings.dualOperator, MathSettings.dualSource2);
    Text(canvas, 120, MathScaleText);
    Text(canvas, 185, Format("%.2fDiv", MathSettings.position / double{PixelsPerDivision}));
}

void DrawFft(const PanelCanvas& canvas) {
    const bool ofFunction = MathSettings.fftSource == EditFunctionSource;
    Text(canvas, 50, "FFT(");
    if (ofFunction)
        DrawEditFunction(canvas, {66, 88, 96});
    else
        Panel_DrawMathSourceBadge(canvas, 70, MathSettings.fftSource);
    Text(canvas, ofFunction ? 116 : 95, ")");
    Text(canvas, ofFunction ? 145 : 140, MathScaleText);

    if (DisplayModeState == DisplayMode::Zoom) {
        canvas.glyph(170, 3, Glyphs::ZoomBadge, Colour::Math);
        Text(canvas, 214, FftZoomHzPerDivText);
    } else {
        Text(canvas, ofFunction ? 195 : 205, FftHzPerDivText);
    }
}

// The scale of advanced math is in the first language's fixed font, as its figures and units are in every language.
void DrawAdvancedScale(const PanelCanvas& canvas, int x) {
    Gui_WithFirstLanguageFont([&] { Text(canvas, x, MathScaleText); });
}

void DrawAdvanced(const PanelCanvas& canvas) {
    if (const std::optional<std::string> formula = Expr_BoxText()) {
        DrawAdvancedScale(canvas, 60);
        Text(canvas, 130, *formula, TextMode::Left);
        return;
    }
    constexpr std::array Functions{"Diff(", "Intg(", "Sqrt("};
    Text(canvas, 50, ClampedAt(Functions, Index(MathSettings.advOperator) - Index(MathOperation::Differentiate)));
    const TraceSource source = MathSettings.advSource;
    if (source == EditFunctionSource) {
        DrawEditFunction(canvas, {70, 95, 104});
        Text(canvas, 125, ")");
    } else {
        Panel_DrawMathSourceBadge(canvas, IsChannel(source) ? 70 : 75, source);
        Text(canvas, IsChannel(source) ? 90 : 100, ")");
    }
    DrawAdvancedScale(canvas, 160);
}

}  // namespace

void Panel_PaintMathBox() {
    if (!Panel_IsBadgeRowShown() || !MathSettings.shown || DisplayModeState == DisplayMode::Spectrum ||
        Disp_IsSplitLayout())
        return;
    const auto place = Panel_BadgePlace(Badge::Math);
    if (!place) return;

    Math_UpdateScaleText();
    const PanelCanvas canvas = PanelCanvas::framed(place->width, place->height, SeeThroughColour);
    canvas.glyph(2, 2, Glyphs::MathBadge, Colour::Math);
    switch (MathSettings.type) {
    case MathType::Dual: DrawDual(canvas); break;
    case MathType::Fft: DrawFft(canvas); break;
    case MathType::Advanced: DrawAdvanced(canvas); break;
    }
    ShowPanelWindow(MathBoxWindow, *place);
    canvas.showIn(MathBoxWindow);
}

void Panel_DestroyMathBox() { Gui_DestroyWindow(MathBoxWindow); }
