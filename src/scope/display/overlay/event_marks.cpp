#include "scope/display/overlay/event_marks.h"

#include <array>
#include <cstdint>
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

// The strips that keep the grid of their window's top rows: the single window's, the overview's and the lower
// window's of the zoom display (the lower one also of the split spectrum and FFT views), and the XY view's.
enum class EventStrip : std::uint8_t { Single, ZoomOverview, Lower, Xy };
constexpr int EventStripCount = 4;
std::array<GridBlock, EventStripCount> EventStripBuffer;

struct Strip {
    DrawableId window;
    std::vector<float> SearchPositions::*positions;
    EventStrip buffer;
};

std::vector<Strip> Strips() {
    const Strip lower{ZoomWaveWindow, &SearchPositions::zoomed, EventStrip::Lower};
    if (Disp_IsSplitLayout()) return {};
    if (DisplayModeState == DisplayMode::Xy) return {{OverviewWindow, &SearchPositions::main, EventStrip::Xy}};
    if (DisplayModeState == DisplayMode::Zoom)
        return {{OverviewWindow, &SearchPositions::main, EventStrip::ZoomOverview}, lower};
    if (Ovl_HasOverview()) return {lower};
    return {{MainWaveWindow, &SearchPositions::main, EventStrip::Single}};
}

GridBlock& BufferOf(const Strip& strip) { return ClampedAt(EventStripBuffer, Index(strip.buffer)); }

// Keeps the grid of the top rows of each strip's window.
void Ovl_CaptureEventStrips() {
    for (const Strip& strip : Strips()) Ovl_CaptureGrid(BufferOf(strip), strip.window, StripBox);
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

// Each strip is composed in the pixmap from the kept grid, which takes the old marks away, and the marks of now.
void Ovl_RefreshTopStrip() {
    Ovl_CaptureEventStrips();
    for (const Strip& strip : Strips()) {
        const GridBlock& kept = BufferOf(strip);
        if (kept.pixels.empty()) continue;
        Ovl_RestoreBlockInto(kept, EventStripPixmap, {0, 0});
        PaintStrip(EventStripPixmap, strip);
        GrCopyArea(strip.window, Gui_GcCopy, 0, 0, StripBox.width, StripBox.height, EventStripPixmap, 0, 0);
    }
}
