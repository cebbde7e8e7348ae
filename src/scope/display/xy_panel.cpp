// The XY cursor panel: five bands, each with a heading and a sketch at the left and its readings at the right.
#include "scope/display/xy_panel.h"

#include "base/text.h"
#include "scope/display/glyphs.h"
#include "scope/display/layout.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/xy_pair.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"

namespace {

constexpr GrBox PanelBox{347, 98, 350, 302};
constexpr GrColour Background = Colour::DarkGrey;
constexpr int HeadingCentre = 48;
constexpr int BandHeight = 65;
constexpr int ValueCells = 9;

// The left edges and baselines of a row's three values: cursor 1, cursor 2 and their difference. The times stand a
// little further right, and the first product a row lower, than the other values.
struct ValueRow {
    const char* name;
    std::array<int, 3> left;
    std::array<int, 3> baseline;
};
constexpr std::array<int, 3> ValueColumns{126, 200, 273};
constexpr std::array<ValueRow, 7> Rows{{{"t:", {126, 203, 275}, {56, 56, 56}},
                                        {"x:", ValueColumns, {94, 94, 94}},
                                        {"y:", ValueColumns, {116, 116, 116}},
                                        {"r:", ValueColumns, {160, 160, 160}},
                                        {"θ:", ValueColumns, {181, 181, 181}},
                                        {"x×y:", ValueColumns, {236, 235, 235}},
                                        {"y/x:", ValueColumns, {287, 287, 287}}}};
constexpr std::array Rules{124, 199, 272};  // left of each column of values

void Line(int x1, int y1, int x2, int y2, GrColour colour = Colour::Text) {
    GrSetGCForeground(Gui_GcDraw, colour);
    GrLine(XyPanelWindow, Gui_GcDraw, x1, y1, x2, y2);
}

// Centred on x, in the small font.
void Caption(int x, int top, std::string_view text) {
    GrSetGCForeground(Gui_GcDraw, Colour::Text);
    Gui_DrawTextAuxFontAligned(XyPanelWindow, Gui_GcDraw, Translate(text), x, top, TextMode::Centred);
}

// The sketches show a point in a first quadrant with its origin at (left, bottom).
struct Sketch {
    int left;
    int bottom;
    int x() const { return left + 30; }
    int y() const { return bottom - 24; }
};

Sketch DrawSketch(int band, std::string_view heading) {
    const int top = band * BandHeight;
    const Sketch sketch{26, top + 59};
    Caption(HeadingCentre, top + 4, heading);
    Line(sketch.left, sketch.bottom, sketch.left + 44, sketch.bottom);
    Line(sketch.left, sketch.bottom, sketch.left, sketch.bottom - 36);
    GrFillEllipse(XyPanelWindow, Gui_GcDraw, sketch.x(), sketch.y(), 2, 2);
    return sketch;
}

void DrawCoordinates(const Sketch& sketch) {
    Line(sketch.left, sketch.y(), sketch.x(), sketch.y());
    Line(sketch.x(), sketch.bottom, sketch.x(), sketch.y());
}

void DrawHeadings() {
    Caption(18, 7, "(X)");
    Caption(HeadingCentre, 25, N_("Versus"));
    Caption(18, 44, "(Y)");

    DrawCoordinates(DrawSketch(1, N_("Rectangular")));

    const Sketch polar = DrawSketch(2, N_("Polar"));
    Line(polar.left, polar.bottom, polar.x(), polar.y());
    GrArc(XyPanelWindow, Gui_GcDraw, polar.left, polar.bottom, 16, 16, {16, 0},
          {polar.x() - polar.left, polar.y() - polar.bottom}, GrArcStyle::Arc);

    const Sketch product = DrawSketch(3, N_("Product"));
    DrawCoordinates(product);
    for (int x = product.left + 3; x < product.x(); x += 3) Line(x, product.bottom, x, product.y());

    Caption(HeadingCentre, 4 * BandHeight + 12, N_("Ratio"));
}

void DrawTable() {
    const auto rule = [](GrBox box) { Gui_FillBox(XyPanelWindow, Colour::White, box); };
    rule({93, 5, 2, 293});
    rule({94, 35, 251, 2});
    for (int band = 1; band <= 4; ++band) rule({4, band * BandHeight, 341, 2});
    for (const ValueRow& row : Rows) Caption(109, row.baseline[0] - 12, row.name);
}

// On black, so that the cut-out digit reads as on the rest of the screen. `inset` is the black box's margin below
// the badge's top edge, and as much again above its foot.
void DrawBadge(const Glyph& badge, int x, int y, GrColour colour, int inset = 1) {
    Gui_FillBox(XyPanelWindow, Colour::Black, {x + 2, y + inset, badge.width() - 4, badge.height() - 2 * inset});
    Disp_DrawGlyph(XyPanelWindow, badge, x, y, colour);
}

// The columns of values are ruled off again over the cells, which are as wide as nine characters.
void DrawValueRules() {
    for (const int x : Rules) Gui_FillBox(XyPanelWindow, Colour::White, {x, 36, 1, 262});
}

}  // namespace

void Panel_DrawXyPanel() {
    // A new panel shows a complete pair, over the page that holds the grids.
    if (!Gui_WindowExists(XyPanelWindow)) {
        Disp_EnsureXyPair();
        GrRaiseWindow(LayoutPageWindow);
        EnsureWindow(XyPanelWindow, LayoutPageWindow, PanelBox, Colour::ScreenBackground);
    }
    GrMapWindow(XyPanelWindow);
    Gui_DrawBevelBox(XyPanelWindow, Background, 0, 0, PanelBox.width, PanelBox.height);
    DrawTable();
    DrawHeadings();

    const GrColour cursorColour = Disp_InterfaceColour(ColourId::RedOrange);
    DrawBadge(Glyphs::ChannelBadge(0), 155, 11, cursorColour);
    DrawBadge(Glyphs::ChannelBadge(1), 229, 11, cursorColour);
    Disp_DrawGlyph(XyPanelWindow, Glyphs::Delta, 303, 14, Colour::Text);

    Panel_DrawXyValues();
    Panel_DrawXySourceTags();
}

// The figures are drawn in the first language's font, as every language shows them. Each text is padded with blanks
// to the cell, in place, so that a shorter reading covers a longer one before it.
void Panel_DrawXyValues() {
    constexpr int Ascent = 13;
    Gui_WithFirstLanguageFont([] {
        for (std::size_t index = 0; index < XyValueTexts.size(); ++index) {
            std::string& text = XyValueTexts[index];
            text.resize(ValueCells, ' ');
            const PanelCanvas cell(ValueCells * CellWidth, 16, Background);
            cell.text(0, Ascent, text, Colour::Text, TextMode::Uncut);
            const ValueRow& row = Rows[index / Rules.size()];
            const std::size_t column = index % Rules.size();
            cell.showIn(XyPanelWindow, row.left[column], row.baseline[column] - Ascent);
        }
    });
    DrawValueRules();
}

void Panel_DrawXySourceTags() {
    constexpr std::array<GrBox, 2> Places{{{29, 6, 24, 16}, {29, 43, 24, 16}}};
    const XyPair pair = DisplaySettings.xyPair;
    for (std::size_t axis = 0; axis < Places.size(); ++axis) {
        const GrBox place = Places[axis];
        Gui_FillBox(XyPanelWindow, Background, place);
        Disp_DrawGlyph(XyPanelWindow, Glyphs::TagFrame, place.x, place.y, Disp_InterfaceColour(ColourId::FrameGrey));
        if (pair < XyPair::Ch12 || pair > XyPair::Ref34) continue;
        const TraceSource source = XySources(pair)[axis];
        // A channel's round badge sits one pixel into the tag's place, a reference's tag fills it.
        if (IsChannel(source))
            DrawBadge(Glyphs::SourceBadge(source), place.x + 3, place.y + 1, SourceColour(source));
        else
            DrawBadge(Glyphs::SourceBadge(source), place.x, place.y, SourceColour(source), 2);
    }
}
