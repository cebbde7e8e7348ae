#include "scope/display/overlay/xy_markers.h"

#include <array>

#include "base/casts.h"
#include "platform/kit/kit.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/footprint.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/position_markers.h"
#include "scope/display/overlay/source_tag.h"
#include "scope/ui/gui.h"

namespace {

// A source that would lie on row r of the Y axis lies on column MirrorColumn - r of the X axis.
constexpr int MirrorColumn = 319;
constexpr int FirstInsideRow = 5;
constexpr int LastInsideRow = 313;

// The tag pointing up is 13 columns wide and 20 rows high; the arrows at either end lie on their side.
constexpr int TagWidth = 13, TagHeight = 20;
constexpr int RightArrowLeft = 304, TagLeft = 313, LeftArrowLeft = 315;  // each less the row
constexpr int TopRow = 1;

// The grid under each pair's marker, by X source, kept where it was last placed.
std::array<AreaRecord, 4> XyMarkerBlock;

AreaRecord& BlockOf(TraceSource source) { return ClampedAt(XyMarkerBlock, Index(source) / 2); }

// What the marker of a source on row `row` of the Y axis covers.
GrBox FootprintAt(int row) {
    if (row < FirstInsideRow) return {RightArrowLeft - row, TopRow, TagHeight, TagWidth};
    if (row > LastInsideRow) return {LeftArrowLeft - row, TopRow, TagHeight, TagWidth};
    return {TagLeft - row, TopRow, TagWidth, TagHeight};
}

// The plot is shown first: the marker may be painted before the layout has shown it.
void PaintXyMarker(int row, TraceSource source) {
    GrMapWindow(XyWaveWindow);
    const TagForm form = row < FirstInsideRow  ? TagForm::XyRight
                         : row > LastInsideRow ? TagForm::XyLeft
                                               : TagForm::XyUp;
    TagStyle style = Ovl_TagStyleOf(source, Colour::Black);
    style.context = XyMarkerGc;
    Ovl_PaintTag(XyWaveWindow, form, {MirrorColumn - row, 0}, style);
}

// The source's geometry, its row brought into the range of the position markers.
TraceGeometry ClampedGeometry(TraceSource source) {
    TraceGeometry geometry = Ovl_GetTraceGeometry(source);
    geometry.row = Ovl_GetElementGeometry(OverlayElement::PositionRow, geometry.row);
    return geometry;
}

}  // namespace

void Ovl_DrawXyAxisMarker(TraceSource source) {
    const TraceGeometry geometry = ClampedGeometry(source);
    if (IsReference(source)) return Ovl_PaintXyRefMarker(geometry, source);
    Ovl_PaintXyChannelMarker(geometry, source);
}

void Ovl_PaintXyChannelMarker(const TraceGeometry& geometry, TraceSource source) {
    if (Disp_IsXyMode() && (source == TraceSource::Ch1 || source == TraceSource::Ch3))
        PaintXyMarker(geometry.row, source);
}

void Ovl_PaintXyRefMarker(const TraceGeometry& geometry, TraceSource source) {
    if (Disp_IsXyMode() && (source == TraceSource::Ref1 || source == TraceSource::Ref3))
        PaintXyMarker(geometry.row, source);
}

// A tag on its side takes the same room as one standing up.
void Ovl_ReserveXyMarkerBlocks() {
    for (AreaRecord& block : XyMarkerBlock) Ovl_ReserveAreaRecord(block, TagWidth, TagHeight);
}

// A source that is off keeps the block of its last place, so that its marker goes with the erase all the same.
bool& Ovl_XyMarkerEraseSkipOf(TraceSource source) { return ClampedAt(XyMarkerEraseSkip, Index(source) / 2); }

void Ovl_EraseXyAxisMarker(TraceSource source) {
    if (!Ovl_XyMarkerEraseSkipOf(source)) Ovl_RestoreBlock(BlockOf(source));
}

void Ovl_SaveXyAxisMarker(TraceSource source) {
    Ovl_CaptureGrid(BlockOf(source), XyWaveWindow, FootprintAt(Ovl_PositionRow(source)));
}

void Ovl_UpdateXyAxisMarker(TraceSource source) {
    if (IsReference(source) && !Ovl_IsSourceShown(source)) return;
    Ovl_SaveXyAxisMarker(source);
}

void Ovl_SaveXyAxisMarkers() {
    if (ViewCode != View::Scope || !Disp_IsXyMode()) return;
    for (const TraceSource source : XyAxisSources) {
        ClampedAt(PositionMarkerY, Index(source)) = Ovl_PositionRow(source);
        Ovl_SaveXyAxisMarker(source);
    }
}
