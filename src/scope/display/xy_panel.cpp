// The XY cursor panel: five bands, each with a heading and a sketch at the left and its readings at the right.
#include "scope/display/xy_panel.h"

#include "base/text.h"
#include "scope/display/glyphs.h"
#include "scope/display/layout.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/xy_pair.h"
#include "scope/ui/language.h"

namespace {

constexpr GrBox PanelBox{347, 98, 350, 302};
constexpr GrColour Background = Colour::DarkGrey;
constexpr int HeadingCentre = 48;
constexpr int BandHeight = 65;
constexpr int ValueCells = 9;

struct ValueRow {
    const char* name;
    int baseline;
};
constexpr std::array<ValueRow, 7> Rows{
    {{"t:", 56}, {"x:", 94}, {"y:", 116}, {"r:", 160}, {"θ:", 181}, {"x×y:", 235}, {"y/x:", 287}}};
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
    for (const int x : Rules) rule({x, 36, 1, 262});
    for (const ValueRow& row : Rows) Caption(109, row.baseline - 12, row.name);
}

// On black, so that the cut-out digit reads as on the rest of the screen.
void DrawBadge(const Glyph& badge, int x, int y, GrColour colour) {
    Gui_FillBox(XyPanelWindow, Colour::Black, {x + 2, y + 1, badge.width() - 4, badge.height() - 2});
    Disp_DrawGlyph(XyPanelWindow, badge, x, y, colour);
}

}  // namespace

void Panel_DrawXyPanel() {
    if (EnsureWindow(XyPanelWindow, LayoutPageWindow, PanelBox, Colour::ScreenBackground)) Disp_EnsureXyPair();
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

void Panel_DrawXyValues() {
    constexpr int Ascent = 13;
    for (std::size_t index = 0; index < XyValueTexts.size(); ++index) {
        const PanelCanvas cell(ValueCells * CellWidth, 16, Background);
        cell.text(0, Ascent, XyValueTexts[index], Colour::Text, TextMode::Uncut);
        cell.showIn(XyPanelWindow, Rules[index % Rules.size()] + 1, Rows[index / Rules.size()].baseline - Ascent);
    }
}

void Panel_DrawXySourceTags() {
    constexpr std::array<GrBox, 2> Places{{{29, 6, 24, 16}, {29, 43, 24, 16}}};
    const XyPair pair = DisplaySettings.xyPair;
    for (std::size_t axis = 0; axis < Places.size(); ++axis) {
        const GrBox place = Places[axis];
        Gui_FillBox(XyPanelWindow, Background, place);
        if (pair < XyPair::Ch12 || pair > XyPair::Ref34) continue;
        const TraceSource source = XySources(pair)[axis];
        DrawBadge(Glyphs::SourceBadge(source), place.x + (IsChannel(source) ? 3 : 0), place.y, SourceColour(source));
    }
}
