#include "scope/display/overlay/event_marks.h"

#include <vector>

#include "base/casts.h"
#include "scope/display/glyphs.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/footprint.h"
#include "scope/display/overlay/geometry.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/ui/gui.h"

namespace {

constexpr GrBox StripBox{0, 0, 751, 12};
constexpr GrColour SelectedColour = Rgb(0, 255, 0);

constexpr Glyph EventGlyph{R"(
    ###########
    .#########.
    .#########.
    ..#######..
    ..#######..
    ...#####...
    ...#####...
    ....###....
    ....###....
    .....#.....
    .....#.....)"};

// The outline of a mark in the list. Unlike the panel's mark symbol its point is closed, three pixels wide.
constexpr Glyph MarkGlyph{R"(
    ###########
    #.........#
    .#.......#.
    .#.......#.
    ..#.....#..
    ..#.....#..
    ...#...#...
    ...#...#...
    ....#.#....
    ....###....
    .....#.....)"};

struct Strip {
    DrawableId window;
    std::vector<float> SearchPositions::*positions;
};

std::vector<Strip> Strips() {
    const Strip overview{OverviewWindow, &SearchPositions::main};
    const Strip lower{ZoomWaveWindow, &SearchPositions::zoomed};
    if (Disp_IsSplitLayout()) return {};
    if (DisplayModeState == DisplayMode::Xy) return {overview};
    if (DisplayModeState == DisplayMode::Zoom) return {overview, lower};
    if (Ovl_HasOverview()) return {lower};
    return {{MainWaveWindow, &SearchPositions::main}};
}

// One mark, centred on its column, from the strip's second row.
void Ovl_PaintEventMark(DrawableId target, const Glyph& glyph, int column, GrColour colour) {
    Disp_DrawGlyph(target, glyph, column - glyph.width() / 2, 1, colour);
}

// `selected` counts from 1.
void PaintMarks(DrawableId target, const std::vector<float>& positions, const Glyph& glyph, int selected) {
    for (int number = 0; const float position : positions) {
        const GrColour colour = ++number == selected ? SelectedColour : Colour::White;
        const int column = Ovl_GetEventMarkColumn(position);
        if (column >= 0 && column < WindowPixels) Ovl_PaintEventMark(target, glyph, column, colour);
    }
}

void PaintStrip(DrawableId target, const Strip& strip) {
    if (!SearchSettings.on) return;
    const bool peaks = DisplayModeState == DisplayMode::Spectrum || DisplayModeState == DisplayMode::Fft;
    PaintMarks(target, SearchState.events.*strip.positions, EventGlyph, peaks ? 0 : SearchState.currentMark);
    PaintMarks(target, SearchState.marks.*strip.positions, MarkGlyph, SearchState.currentMark);
}

}  // namespace

int Ovl_GetEventMarkColumn(float position) { return SaturateCast<int>((position + 500.0f) * 0.75f); }

void Ovl_DrawEventMarks() {
    for (const Strip& strip : Strips()) PaintStrip(strip.window, strip);
}

void Ovl_RefreshTopStrip() {
    for (const Strip& strip : Strips()) {
        const GridImage* grid = Disp_GridOf(strip.window);
        if (!grid) continue;
        GrArea(EventStripPixmap, Gui_GcCopy, 0, 0, StripBox.width, StripBox.height,
               Ovl_ExpandGrid(*grid, StripBox, GraticuleColour));
        PaintStrip(EventStripPixmap, strip);
        GrCopyArea(strip.window, Gui_GcCopy, 0, 0, StripBox.width, StripBox.height, EventStripPixmap, 0, 0);
    }
}
