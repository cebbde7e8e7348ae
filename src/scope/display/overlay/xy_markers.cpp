#include "scope/display/overlay/xy_markers.h"

#include <array>

#include "base/casts.h"
#include "platform/kit/kit.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/position_markers.h"
#include "scope/display/overlay/source_tag.h"

namespace {

// A source that would lie on row r of the Y axis lies on column MirrorColumn - r of the X axis.
constexpr int MirrorColumn = 319;
constexpr int FirstInsideRow = 5;
constexpr int LastInsideRow = 313;

std::array<Footprint, 4> Footprints;

Footprint& FootprintOf(TraceSource source) { return ClampedAt(Footprints, Index(source) / 2); }

// The plot is shown first: the marker may be painted before the layout has shown it.
void PaintXyMarker(int row, TraceSource source) {
    GrMapWindow(XyWaveWindow);
    const TagForm form = row < FirstInsideRow  ? TagForm::XyRight
                         : row > LastInsideRow ? TagForm::XyLeft
                                               : TagForm::XyUp;
    Ovl_PaintTag(XyWaveWindow, form, {MirrorColumn - row, 0}, Ovl_TagStyleOf(source, Colour::Black),
                 &FootprintOf(source));
}

}  // namespace

void Ovl_DrawXyAxisMarker(TraceSource source) {
    if (ViewCode != View::Scope || !Ovl_IsSourceShown(source)) return;
    const int row = Ovl_PositionRow(source);
    if (IsReference(source)) return Ovl_PaintXyRefMarker(row, source);
    Ovl_PaintXyChannelMarker(row, source);
}

void Ovl_PaintXyChannelMarker(int row, TraceSource source) {
    if (Disp_IsXyMode() && (source == TraceSource::Ch1 || source == TraceSource::Ch3)) PaintXyMarker(row, source);
}

void Ovl_PaintXyRefMarker(int row, TraceSource source) {
    if (Disp_IsXyMode() && (source == TraceSource::Ref1 || source == TraceSource::Ref3)) PaintXyMarker(row, source);
}

void Ovl_EraseXyAxisMarker(TraceSource source) { FootprintOf(source).erase(); }
