#include "scope/display/overlay/top_markers.h"

#include <array>
#include <vector>

#include "base/casts.h"
#include "scope/core/model.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/footprint.h"
#include "scope/display/overlay/pen.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/horizontal/run_state.h"
#include "scope/search/search_settings.h"
#include "scope/ui/split_windows.h"

namespace {

constexpr GrColour TriggerColour = Rgb(255, 65, 0);
constexpr int TopRow = 1;
constexpr int TipRow = 7;
constexpr int HalfWidth = 6;
// The centre mark reaches one column further each way and one row lower than a triangle.
constexpr int CentreMarkHalfWidth = HalfWidth + 1;
constexpr int CentreMarkTip = TipRow + 1;
// The centre mark's block is this much wider and higher than the place of a triangle.
constexpr int CentreBlockExtraWidth = 2 * (CentreMarkHalfWidth - HalfWidth) + 2;
constexpr int CentreBlockExtraHeight = CentreMarkTip - TipRow + 1;

enum class MarkForm : std::uint8_t { Triangle, OpenV };

// One marker as it is painted: a triangle with its tip at `column`, or an open V centred there.
struct TopMark {
    DrawableId window;
    MarkForm form;
    int column;
    GrColour colour;
};

// The grid under the marks drawn last, kept by the update and written back by the erase.
std::vector<AreaRecord> KeptGrid, KeptZoomGrid;

MarkerPlace& PlaceOf(TopMarker entry) { return ClampedAt(TopMarkerPlaces, Index(entry)); }

// The centre columns of a 750-pixel window and of a window of the four-window layout.
constexpr int WindowCentre = 375;
constexpr int QuadCentre = 187;

int CentreOfLayout() { return DisplaySettings.layout == DisplayLayout::FourWindows ? QuadCentre : WindowCentre; }

int PlaceEntry(TopMarker entry, int position) { return Ovl_PlaceTopMarker(position, CentreOfLayout(), entry); }

int CentreColumn() { return PlaceEntry(TopMarker::CentreMark, 0); }

GrBox BlockOf(const TopMark& mark) {
    const bool centre = mark.form == MarkForm::OpenV;
    const MarkerPlace place = PlaceOf(centre ? TopMarker::CentreMark : TopMarker::TriggerPosition);
    const int width = place.width + (centre ? CentreBlockExtraWidth : 0);
    const int height = place.height + (centre ? CentreBlockExtraHeight : 0);
    const int left = Ovl_GetElementGeometry(OverlayElement::TopMarkerBlockLeft, mark.column - width / 2);
    return {left, TopRow, width, height};
}

// At either end of the window the triangle keeps the half that fits and so points outwards.
void PaintTriangle(DrawableId window, int x, GrColour colour) {
    const int left = Ovl_GetElementGeometry(OverlayElement::TopMarkerColumn, x - HalfWidth);
    const int right = Ovl_GetElementGeometry(OverlayElement::TopMarkerColumn, x + HalfWidth);
    const int tip = left == x ? right : right == x ? left : x;
    const std::array<GrXy, 3> corners{{{left, TopRow}, {tip, TipRow}, {right, TopRow}}};
    Pen(window).polygon(corners, colour, colour);
}

// One pixel outside the triangle, which fills it at position 0.
void PaintOpenV(DrawableId window, int x, GrColour colour) {
    Pen(window).lines({{x - CentreMarkHalfWidth, TopRow}, {x, CentreMarkTip}, {x + CentreMarkHalfWidth, TopRow}},
                      colour);
}

void Paint(const TopMark& mark) {
    if (mark.form == MarkForm::OpenV) return PaintOpenV(mark.window, mark.column, mark.colour);
    PaintTriangle(mark.window, mark.column, mark.colour);
}

// A window's trigger position with the mark of its centre.
void AddTriggerPosition(std::vector<TopMark>& marks, DrawableId window, int column) {
    marks.push_back({window, MarkForm::Triangle, column, TriggerColour});
    marks.push_back({window, MarkForm::OpenV, CentreColumn(), TriggerColour});
}

void AddSplitWindows(std::vector<TopMark>& marks) {
    const bool quad = DisplaySettings.layout == DisplayLayout::FourWindows;
    for (int window = 0; window < (quad ? Sys_AnalogChannelCount : 2); ++window) {
        int channel = window;
        if (!quad) {
            const TraceSource source = ClampedAt(DisplaySettings.splitWindowSource, window);
            if (source == TraceSource::None) continue;
            channel = Index(source) % MaxChannels;
        } else if (!ClampedAt(Channels, channel).display) {
            continue;
        }
        const DrawableId target = quad ? ClampedAt(QuadWaveWindow, window) : ClampedAt(DualWaveWindow, window);
        AddTriggerPosition(marks, target,
                           PlaceEntry(TopMarker::TriggerPosition, ClampedAt(WindowTimebases, channel).position));
    }
}

bool IsDrawn() { return !Hor_IsRolling() && !Disp_IsFullSpectrum(); }
bool IsZoom() { return !Disp_IsSplitLayout() && DisplayModeState == DisplayMode::Zoom; }

// The centre marks give way to the marks of the search.
std::vector<TopMark> Marks() {
    std::vector<TopMark> marks;
    if (Disp_IsSplitLayout()) {
        AddSplitWindows(marks);
        return marks;
    }
    if (IsZoom()) {
        if (!SearchSettings.on)
            marks.push_back({OverviewWindow, MarkForm::OpenV, PlaceEntry(TopMarker::OverviewCentre, 0), TriggerColour});
        const int zoomWindow = PlaceEntry(TopMarker::ZoomWindow, Ovl_QueryWaveArea().offset());
        marks.push_back({OverviewWindow, MarkForm::Triangle, zoomWindow, ZoomMarkerColour});
    }
    Ovl_PlaceTriggerPositionMarkerAny();
    const DrawableId window = Ovl_HasOverview() ? OverviewWindow : MainWaveWindow;
    if (IsZoom())
        marks.push_back({window, MarkForm::Triangle, PlaceOf(TopMarker::TriggerPosition).x, TriggerColour});
    else
        AddTriggerPosition(marks, window, PlaceOf(TopMarker::TriggerPosition).x);
    return marks;
}

std::vector<TopMark> ZoomMarks() {
    std::vector<TopMark> marks;
    if (!IsZoom()) return marks;
    if (!SearchSettings.on)
        marks.push_back({ZoomWaveWindow, MarkForm::Triangle, PlaceEntry(TopMarker::LowerCentre, 0), ZoomMarkerColour});
    const int trigger = PlaceEntry(TopMarker::LowerTrigger, ZoomTimebase.position);
    marks.push_back({ZoomWaveWindow, MarkForm::Triangle, trigger, TriggerColour});
    return marks;
}

void Keep(std::vector<AreaRecord>& kept, const std::vector<TopMark>& marks) {
    kept.clear();
    for (const TopMark& mark : marks) Ovl_CaptureGrid(kept.emplace_back(), mark.window, BlockOf(mark));
}

void Restore(const std::vector<AreaRecord>& kept) {
    for (const AreaRecord& block : kept) Ovl_RestoreBlock(block);
}

void Draw(const std::vector<TopMark>& marks) {
    if (!IsDrawn()) return;
    for (const TopMark& mark : marks) Paint(mark);
}

}  // namespace

void Ovl_PlaceTriggerPositionMarkerAny() {
    const int position = Disp_IsSplitLayout() ? Menu_GetModeTimebase().position : MainTimebase.position;
    PlaceEntry(TopMarker::TriggerPosition, position);
}

void Ovl_DrawTopMarkers() { Draw(Marks()); }
// The centre mark goes with the grid kept under it, as the other marks do: it is not painted over in black, which
// would stay on the screen where no draw follows, as while the trace rolls.
void Ovl_EraseTopMarkers() { Restore(KeptGrid); }
void Ovl_UpdateTopMarkers() { Keep(KeptGrid, Marks()); }

void Ovl_DrawWindowTopMarkers(DrawableId window) {
    if (!IsDrawn()) return;
    for (const TopMark& mark : Marks())
        if (mark.window == window) Paint(mark);
}

void Ovl_EraseWindowTopMarkers(DrawableId window) {
    for (const AreaRecord& block : KeptGrid)
        if (block.window == window) Ovl_RestoreBlock(block);
}

void Ovl_DrawZoomTopMarkers() { Draw(ZoomMarks()); }
void Ovl_EraseZoomTopMarkers() { Restore(KeptZoomGrid); }
void Ovl_UpdateZoomTopMarkers() { Keep(KeptZoomGrid, ZoomMarks()); }

void Ovl_ResetTopMarkerPlaces() {
    TopMarkerPlaces.fill(TopMarkerStartPlace);
    Ovl_PlaceTriggerPositionMarkerAny();
    KeptGrid.clear();
    KeptZoomGrid.clear();
}
