// The purple position tags "A1" and "A2" of the shown analog views in the marker strip: at the view's row, or an
// arrow at the strip's end when the row lies beyond it; in the zoom layout one in the overview and one beside the
// lower window.
#include <algorithm>
#include <array>
#include <string_view>

#include "scope/acq/source.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/position_markers.h"
#include "scope/display/overlay/source_tag.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/la/la_analog_view.h"
#include "scope/seams/la_hooks.h"
#include "scope/ui/gui.h"

namespace {

constexpr std::array<std::string_view, AnalogViewCount> ViewLabels{"A1", "A2"};
// A view's position in rows of the window: two a code, or 1.6 in the zoom layout's lower window.
constexpr double RowsPerCode = 2.0, ZoomRowsPerCode = 1.6;
constexpr int OverviewRowsPerRow = 4;

// The rows of a tag; beyond them the marker is an arrow at its anchor, of the zoom layout's shape in its two windows.
struct TagRows {
    int first, last;
    int upAnchor, downAnchor;
    TagForm up = TagForm::Up, down = TagForm::Down;
};
constexpr TagRows SingleRows{7, 392, 6, 393};
constexpr TagRows OverviewRows{8, 75, 7, 76, TagForm::ZoomUp, TagForm::ZoomDown};
constexpr TagRows LowerRows{6, 313, 5, 314, TagForm::ZoomUp, TagForm::ZoomDown};

int ViewIndex(TraceSource view) { return view == TraceSource::AnalogView2 ? 1 : 0; }

void Paint(TraceSource source, int row, const TagRows& rows, int stripRow) {
    const int view = ViewIndex(source);
    // Only when the selected source and the menu's view both name it.
    const bool selected = DisplaySettings.selectedTrace == source && LaSettingsBlock.selectedView == view;
    // The views are purple, as the buses are.
    const TagStyle style{.label = ViewLabels[static_cast<std::size_t>(view)],
                         .body = selected ? Colour::Bus : MarkerStripBackground,
                         .outline = selected ? Colour::Black : Colour::Bus,
                         .ink = selected ? Colour::Black : Colour::Bus,
                         .stacked = true,
                         .context = StripFillGc};
    TagForm form = TagForm::Right;
    if (row < rows.first) {
        form = rows.up;
        row = rows.upAnchor;
    } else if (row > rows.last) {
        form = rows.down;
        row = rows.downAnchor;
    }
    Ovl_PaintTag(Gui_Pixmap20x426, form, {0, stripRow + row}, style);
}

}  // namespace

int La_AnalogViewMarkerRow(int position, bool zoom) {
    return static_cast<int>(position * (zoom ? ZoomRowsPerCode : RowsPerCode));
}

// In the zoom layout one marker in the overview and one beside the lower window.
void Ovl_PaintAnalogViewMarker(int row, TraceSource view) {
    if (DisplayModeState != DisplayMode::Zoom) return Paint(view, row, SingleRows, 0);
    Paint(view, row / OverviewRowsPerRow, OverviewRows, 0);
    Paint(view, row, LowerRows, LowerStripRow);
}

void Ovl_DrawAnalogViewMarker(TraceSource view) {
    if (Disp_IsXyMode() || !IsAnalogView(view)) return;
    const int position = LaSettingsBlock.viewPosition[static_cast<std::size_t>(ViewIndex(view))];
    Ovl_PaintAnalogViewMarker(La_AnalogViewMarkerRow(position, DisplayModeState == DisplayMode::Zoom), view);
}

// Every layout but XY marks the analog views, at the rows of the single window in any but the zoom display.
void Ovl_DrawAnalogViewMarkers() {
    if (Disp_IsXyMode() || !La_AnyAnalogViewOn()) return;
    // A2 first, so that A1 lies on top where they meet; while the analog-view menu edits one, that one is on top.
    const int top = Ovl_IsAnalogViewMenuActive() ? LaSettingsBlock.selectedView % AnalogViewCount : 0;
    for (const int view : {AnalogViewCount - 1 - top, top})
        if (LaSettingsBlock.viewOn[static_cast<std::size_t>(view)]) Ovl_DrawAnalogViewMarker(AnalogViewSource(view));
}
