// Where things lie in the waveform windows of the current layout and display mode.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kit/types.h"
#include "scope/acq/source.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/ui/menu_ids.h"

// How the codes of a trace map to the rows of its window.
struct VerticalScale {
    int centreRow;
    double pixelsPerCode;
};

// Where a marker goes: the size of the place kept under it and the point it is drawn at. For a level marker x is
// the column of the triangle's tip (of a line, its length) and y the level's row; for a top-edge marker x is the
// column of its tip and y its lowest row.
struct MarkerPlace {
    std::uint16_t width = 0, height = 0;
    std::int32_t x = 0, y = 0;
};

// Of the windows that show the traces: the main one, the lower one under an overview, or those of a split layout.
VerticalScale Ovl_VerticalScale();

// The single layout shows an overview above a lower window: zoom, XY, or a spectrum or FFT with its waveform.
bool Ovl_HasOverview();

// The window of a split layout that shows a channel or a reference, counted from 0; -1 when there is none.
int Ovl_SplitWindowOf(TraceSource source);

// How far a menu is the one in force, for the marker painters.
enum class MenuCurrency : std::uint8_t {
    No,
    Current,   // it is the current menu of its kind
    OwnsView,  // no bottom menu is current, and this one is asked for: it owns the view that is open
};
MenuCurrency Ovl_IsMenuCurrent(BottomMenu menu);
// A side menu is never the owner of a view: it is current or not.
MenuCurrency Ovl_IsMenuCurrent(SideMenu menu);

// The menu of one of the two-level trigger types (runt, rise/fall) is in force, current or owning the view.
bool Ovl_IsTriggerMenuCurrent();

// The analog-view menu is open on a view that is shown: its markers are painted over those of the channels.
bool Ovl_IsAnalogViewMenuActive();

// A bus is the selected trace: its marker is painted over those of the other sources.
bool Ovl_IsBusSelected();

// The kinds of coordinate that have a range of their own.
enum class OverlayElement : std::uint8_t {
    LevelRow,            // of a level marker or line
    LevelBlockTop,       // the top row of the 15 rows kept under a level marker
    TopMarkerColumn,     // of a marker on the top edge
    TopMarkerBlockLeft,  // the left column of the 13 columns kept under a marker on the top edge
    PositionRow,         // of a source's position marker or label
    FullHeightRow,       // of a line that is not confined to the lower window
    OverviewBlockTop,    // the top row of the rows kept under a level marker in the overview
    OverviewLevelRow,    // of a level line in the overview
    OverviewMarkerRow,   // of a level marker's triangle in the overview
    OverviewPositionRow,
};

// `coordinate`, brought into the element's range.
int Ovl_GetElementGeometry(OverlayElement element, int coordinate);

// The two values that a trace's geometry gives the same in every layout.
inline constexpr int TraceStripWidth = 16;
inline constexpr int TraceHighestRow = 6;  // the first row of a position marker's range in the single window

struct TraceGeometry {
    int row = 0;                          // of the source's zero level in its window; it may lie outside
    int overviewRow = 0;                  // of a bus in the zoom display
    int stripWidth = TraceStripWidth;     // the same in every layout
    int lowestRow = 0;                    // that a position marker may have
    int highestRow = TraceHighestRow;     // the same in every layout
    DrawableId strip = DrawableId::None;  // the strip window beside the source's window
};

TraceGeometry Ovl_GetTraceGeometry(TraceSource source);

// Pixels per display point across each kind of window, by the cursors' WindowKind: a thousand points span a window,
// and the columns of the XY plot are points themselves.
inline constexpr std::array<float, WindowKindCount> HorizontalScaleTable{0.75f, 0.75f, 0.375f, 0.75f,
                                                                         0.75f, 0.75f, 1.0f};

// The source's row, brought into the range of the position markers.
inline int Ovl_PositionRow(TraceSource source) {
    return Ovl_GetElementGeometry(OverlayElement::PositionRow, Ovl_GetTraceGeometry(source).row);
}
