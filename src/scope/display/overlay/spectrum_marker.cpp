#include "scope/display/overlay/spectrum_marker.h"

#include <algorithm>
#include <array>

#include "base/casts.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/pen.h"
#include "scope/display/overlay/position_markers.h"
#include "scope/display/overlay/source_tag.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/ui/gui.h"

namespace {

constexpr int EntryWidth = 12;
constexpr int EntryHeight = 10;

// The strip's rows in the pixmap: under the waveform window they start below the rows of that window's strip.
constexpr int SplitFirstRow = 104;
constexpr int SplitStripRows = 401, FullStripRows = 481;

struct LegendEntry {
    SpectrumTraceKind trace;
    std::string_view label;
};

// From the highest trace to the lowest.
constexpr std::array<LegendEntry, SpectrumTraceCount> Legend{{
    {SpectrumTraceKind::MaxHold, "M"},
    {SpectrumTraceKind::Average, "A"},
    {SpectrumTraceKind::Normal, "N"},
    {SpectrumTraceKind::MinHold, "m"},
}};

GrColour MarkerColour() { return Disp_InterfaceColour(ColourId::Amber); }

int LegendHeight() { return Ovl_CountSpectrumTraces() * EntryHeight + 2; }

// An orange box of black letters; the selected trace's entry is black, with its letter in amber.
void PaintLegend(GrXy corner) {
    if (Ovl_CountSpectrumTraces() == 0) return;
    const Pen pen(Gui_Pixmap20x426);
    pen.box({corner.x, corner.y, EntryWidth + 2, LegendHeight()}, Colour::Spectrum);
    GrBox box{corner.x + 1, corner.y + 1, EntryWidth, EntryHeight};
    for (const auto& [trace, label] : Legend) {
        if (!ClampedAt(SpectrumSettings.traceShown, Index(trace))) continue;
        const bool selected = trace == SpectrumSettings.selectedTrace;
        pen.box(box, selected ? Colour::Black : Colour::Spectrum);
        const GrXy centre{box.x + EntryWidth / 2, box.y + EntryHeight / 2};
        Ovl_PaintTagLabel(Gui_Pixmap20x426, label, centre, selected ? MarkerColour() : Colour::Black);
        box.y += EntryHeight;
    }
}

enum class MarkerForm { Up, Tag, Down };

// Relative to column 0 and the marker's row: the outline, the middle of its letter and the legend's top-left corner.
// An arrow's legend lies beyond its foot; a tag's hangs under it.
struct MarkerShape {
    std::array<GrXy, 5> corners;
    GrXy letter;
    GrXy legend;
};

// By MarkerForm. The strip of the spectrum under the time window is drawn one row shorter at each end.
constexpr std::array<MarkerShape, 3> FullShapes{{
    {{{{3, 2}, {11, -6}, {19, 2}, {19, 13}, {3, 13}}}, {11, 7}, {3, 13}},
    {{{{0, -6}, {15, -6}, {19, 0}, {15, 6}, {0, 6}}}, {8, 0}, {0, 6}},
    {{{{3, -13}, {19, -13}, {19, -2}, {11, 6}, {3, -2}}}, {11, -7}, {3, -15}},
}};
constexpr std::array<MarkerShape, 3> SplitShapes{{
    {{{{3, 3}, {11, -5}, {19, 3}, {19, 14}, {3, 14}}}, {11, 8}, {3, 14}},
    FullShapes[1],
    {{{{3, -14}, {19, -14}, {19, -3}, {11, 5}, {3, -3}}}, {11, -8}, {3, -15}},
}};

struct PlacedMarker {
    MarkerForm form;
    int row;
};

// An arrow stands at the end of the strip that the reference level lies at or beyond. Without a legend the full
// strip's marker stays at the row it was given.
PlacedMarker PlaceMarker(int row, bool split) {
    const bool legend = Ovl_CountSpectrumTraces() != 0;
    if (split) {
        if (row < 6) return {MarkerForm::Up, 5};
        if (row < 314) return {MarkerForm::Tag, row};
        return {MarkerForm::Down, 314};
    }
    if (row < 7) return {MarkerForm::Up, legend ? 6 : row};
    if (row < 393) return {MarkerForm::Tag, row};
    return {MarkerForm::Down, legend ? 393 : row};
}

}  // namespace

// The marker at `row` of the strip, already within the rows of the position markers, and the legend beside it.
void Ovl_PaintSpectrumMarker(int row) {
    // The strip window is shown first: the marker may be painted before the layout has shown it.
    GrMapWindow(Ovl_GetTraceGeometry(TraceSource::Spectrum).strip);
    const bool split = Disp_IsSplitView();
    const int firstRow = split ? SplitFirstRow : 0;
    const auto [form, placedRow] = PlaceMarker(row, split);
    const MarkerShape& shape = ClampedAt(split ? SplitShapes : FullShapes, Index(form));
    const auto placed = [&](GrXy point) { return GrXy{point.x, firstRow + placedRow + point.y}; };

    std::array<GrXy, 5> corners{};
    std::ranges::transform(shape.corners, corners.begin(), placed);
    Pen(Gui_Pixmap20x426).polygon(corners, Colour::Black, Colour::Spectrum);
    Ovl_PaintTagLabel(Gui_Pixmap20x426, "S", placed(shape.letter), MarkerColour());

    GrXy legend = placed(shape.legend);
    if (form == MarkerForm::Down) legend.y -= LegendHeight() - 2;
    // The strip window ends a few rows below the lowest marker: a legend under a tag low in the strip would be cut off
    // at its bottom, so it stands on the tag instead.
    const int lowestRow = firstRow + Ovl_GetTraceGeometry(TraceSource::Spectrum).lowestRow;
    if (form == MarkerForm::Tag && legend.y + LegendHeight() > lowestRow + 6)
        legend.y = firstRow + placedRow - 6 - LegendHeight() + 1;
    PaintLegend(legend);
}

int Ovl_CountSpectrumTraces() { return static_cast<int>(std::ranges::count(SpectrumSettings.traceShown, 1)); }

// At the row of the spectrum's reference level.
void Ovl_PaintSpectrumLevelMarker() { Ovl_PaintSpectrumMarker(Ovl_PositionRow(TraceSource::Spectrum)); }

void Ovl_DrawSpectrumLevelStrip() {
    if (DisplayModeState != DisplayMode::Spectrum) return;
    const TraceGeometry geometry = Ovl_GetTraceGeometry(TraceSource::Spectrum);
    const GrWindowInfo pixmap = GrGetWindowInfo(Gui_Pixmap20x426);
    Gui_FillBox(pixmap.id, MarkerStripBackground, {0, 0, pixmap.width, pixmap.height});
    Ovl_PaintSpectrumLevelMarker();
    const bool split = Disp_IsSplitView();
    GrCopyArea(geometry.strip, StripCopyGc, 0, 0, pixmap.width, split ? SplitStripRows : FullStripRows, pixmap.id, 0,
               split ? SplitFirstRow : 0);
}
