#include "scope/display/overlay/spectrum_marker.h"

#include <algorithm>
#include <array>

#include "base/casts.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/pen.h"
#include "scope/display/overlay/source_tag.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/ui/gui.h"

namespace {

constexpr int EntryWidth = 12;
constexpr int EntryHeight = 10;

struct LegendEntry {
    SpectrumTrace trace;
    std::string_view label;
};

// From the highest trace to the lowest.
constexpr std::array<LegendEntry, SpectrumTraceCount> Legend{{
    {SpectrumTrace::MaxHold, "M"},
    {SpectrumTrace::Average, "A"},
    {SpectrumTrace::Normal, "N"},
    {SpectrumTrace::MinHold, "m"},
}};

GrColour MarkerColour() { return Disp_InterfaceColour(ColourId::Amber); }

int LegendHeight() { return Ovl_CountSpectrumTraces() * EntryHeight + 2; }

// An orange box of black letters; the selected trace's entry is black, with its letter in amber.
void PaintLegend(GrXy corner) {
    if (Ovl_CountSpectrumTraces() == 0) return;
    const Pen pen(MarkerStripPixmap);
    pen.box({corner.x, corner.y, EntryWidth + 2, LegendHeight()}, Colour::Spectrum);
    GrBox box{corner.x + 1, corner.y + 1, EntryWidth, EntryHeight};
    for (const auto& [trace, label] : Legend) {
        if (!ClampedAt(SpectrumSettings.traceShown, Index(trace))) continue;
        const bool selected = trace == SpectrumSettings.selectedTrace;
        pen.box(box, selected ? Colour::Black : Colour::Spectrum);
        const GrXy centre{box.x + EntryWidth / 2, box.y + EntryHeight / 2};
        Ovl_PaintTagLabel(MarkerStripPixmap, label, centre, selected ? MarkerColour() : Colour::Black);
        box.y += EntryHeight;
    }
}

// The legend hangs under the tag, or stands on it where it would leave the strip.
void Ovl_PaintSpectrumMarker(const TraceGeometry& geometry) {
    constexpr int TopAnchor = 6;
    constexpr int TagReach = 6;     // from the anchor row to a tag's edge
    constexpr int ArrowReach = 13;  // and to an arrow's foot
    const TagStyle style{.label = "S", .body = Colour::Black, .outline = Colour::Spectrum, .ink = MarkerColour()};
    const int bottomAnchor = geometry.lowestRow - 1;
    const int row = std::clamp(geometry.row, TopAnchor, bottomAnchor);
    const TagForm form = row == TopAnchor ? TagForm::Up : row == bottomAnchor ? TagForm::Down : TagForm::Right;
    const int reach = form == TagForm::Right ? TagReach : ArrowReach;
    const bool below = row + reach + LegendHeight() <= geometry.lowestRow + TagReach;

    Ovl_PaintTag(MarkerStripPixmap, form, {0, row}, style);
    PaintLegend({form == TagForm::Right ? 0 : 6, below ? row + reach : row - reach - LegendHeight() + 1});
}

}  // namespace

int Ovl_CountSpectrumTraces() { return static_cast<int>(std::ranges::count(SpectrumSettings.traceShown, 1)); }

// At the row of the spectrum's reference level.
void Ovl_PaintSpectrumLevelMarker() { Ovl_PaintSpectrumMarker(Ovl_GetSpectrumGeometry()); }

void Ovl_DrawSpectrumLevelStrip() {
    if (DisplayModeState != DisplayMode::Spectrum) return;
    const TraceGeometry geometry = Ovl_GetSpectrumGeometry();
    const GrWindowInfo pixmap = GrGetWindowInfo(MarkerStripPixmap);
    Gui_FillBox(pixmap.id, Colour::ScreenBackground, {0, 0, pixmap.width, pixmap.height});
    Ovl_PaintSpectrumLevelMarker();
    GrMapWindow(geometry.strip);
    GrCopyArea(geometry.strip, Gui_GcCopy, 0, 0, pixmap.width, pixmap.height, pixmap.id, 0, 0);
}
