#include "scope/display/overlay/event_marks.h"

#include <algorithm>
#include <vector>

#include "base/casts.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/pen.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/ui/gui.h"

namespace {

constexpr GrBox StripBox{0, 0, 751, 12};
constexpr GrColour SelectedColour = Rgb(0, 255, 0);
constexpr int MarkTop = 1;                     // the row of a mark's wide end, in a strip
constexpr int LowerHalfTop = StripBox.height;  // of the zoom display's pixmap, which holds two strips
constexpr float PixelsPerPoint = 0.75f;        // of the 750-pixel windows
constexpr float LeftEdgePoints = 500.0f;       // from the centre
constexpr int LastColumn = 749;

// An event is filled: its rows from the wide end down, as their half widths.
constexpr std::array EventHalfWidths{5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0};

// A mark is an outline: a full top row, a pixel each side on the rows below, and a point two rows deep.
struct OutlinePixel {
    int halfWidth, row;
};
constexpr int MarkHalfWidth = 5;
constexpr std::array MarkSides{OutlinePixel{5, 1}, OutlinePixel{4, 2}, OutlinePixel{4, 3},
                               OutlinePixel{3, 4}, OutlinePixel{3, 5}, OutlinePixel{2, 6},
                               OutlinePixel{2, 7}, OutlinePixel{1, 8}, OutlinePixel{1, 9}};
constexpr std::array MarkPointRows{9, 10};

// How the view lays its strips out: in the main window, over the overview and the lower window of the zoom
// display, over the lower window alone (the split spectrum and FFT views), or over the XY view's overview.
enum class StripView : std::uint8_t { Single, Zoom, LowerOnly, Xy };

StripView CurrentStripView() {
    if (Disp_IsSplitLayout()) return StripView::Single;
    if (DisplayModeState == DisplayMode::Xy) return StripView::Xy;
    if (DisplayModeState == DisplayMode::Zoom) return StripView::Zoom;
    return Ovl_HasOverview() ? StripView::LowerOnly : StripView::Single;
}

AreaRecord& BufferOf(EventStrip strip) { return ClampedAt(EventStripBuffer, Index(strip)); }

DrawableId WindowOf(EventStrip strip) {
    switch (strip) {
    case EventStrip::ZoomOverview:
    case EventStrip::Xy: return OverviewWindow;
    case EventStrip::Lower: return ZoomWaveWindow;
    case EventStrip::Single: break;
    }
    return MainWaveWindow;
}

// The lower window's strip is composed while the pass is raised, as the grid it takes is that window's.
template <typename Action>
void InLowerStripPass(Action action) {
    MarkerFlags.raise(MarkerFlag::LowerStripPass);
    action();
    MarkerFlags.clear(MarkerFlag::LowerStripPass);
}

const SearchPositions& PositionsOf(EventList list) {
    return list == EventList::Events ? SearchState.events : SearchState.marks;
}

bool ReadsLower(EventEntry entry) { return Ovl_HasOverview() && entry != EventEntry::Main; }

const std::vector<float>& EntriesOf(EventList list, EventEntry entry) {
    const SearchPositions& positions = PositionsOf(list);
    return ReadsLower(entry) ? positions.zoomed : positions.main;
}

// The main-window entry that a drawn one is, which tells whether it is the selected one: the zoom window's lists hold
// only the main window's entries that fall in it.
int MainEntryOf(EventList list, EventEntry entry, int index) {
    const std::vector<int>& entries = PositionsOf(list).zoomedEntries;
    return ReadsLower(entry) && index < std::ssize(entries) ? entries[static_cast<std::size_t>(index)] : index;
}

// Where the marks of one part of a strip go: composed in a pixmap, or straight into the window.
struct StripTarget {
    DrawableId pixmap, window;
};

StripTarget TargetOf(EventStripPart where) {
    switch (where) {
    case EventStripPart::Overview:
        return {CurrentStripView() == StripView::Xy ? Gui_Pixmap751x12b : Gui_Pixmap751x24, OverviewWindow};
    case EventStripPart::Lower: return {Gui_Pixmap751x24, ZoomWaveWindow};
    case EventStripPart::Main: break;
    }
    return {Gui_Pixmap751x12a, MainWaveWindow};
}

// One list of marks of the view.
struct MarkRun {
    EventList list;
    EventEntry entry;
    EventStripPart where;
    bool neverSelected = false;  // the peaks of a frequency view are not selected
};

std::vector<MarkRun> RunsOf(StripView view) {
    using enum EventList;
    switch (view) {
    case StripView::Xy:
        return {{Events, EventEntry::Main, EventStripPart::Overview},
                {Marks, EventEntry::Main, EventStripPart::Overview}};
    case StripView::Zoom:
        return {{Events, EventEntry::Main, EventStripPart::Overview},
                {Events, EventEntry::Lower, EventStripPart::Lower},
                {Marks, EventEntry::Main, EventStripPart::Overview},
                {Marks, EventEntry::Lower, EventStripPart::Lower}};
    case StripView::LowerOnly:
        return {{Events, EventEntry::Lower, EventStripPart::Lower, true},
                {Marks, EventEntry::Lower, EventStripPart::Lower}};
    case StripView::Single: break;
    }
    const bool frequencyView = DisplayModeState == DisplayMode::Spectrum || DisplayModeState == DisplayMode::Fft;
    return {{Events, EventEntry::Own, EventStripPart::Main, frequencyView},
            {Marks, EventEntry::Own, EventStripPart::Main}};
}

void PaintRun(const MarkRun& run, bool toPixmap) {
    const StripTarget target = TargetOf(run.where);
    const EventShape shape = run.list == EventList::Events ? EventShape::Event : EventShape::Mark;
    const int count = static_cast<int>(EntriesOf(run.list, run.entry).size());
    for (int index = 0; index < count; ++index) {
        const int column = Ovl_GetEventMarkColumn(run.list, index, run.entry);
        if (column < 0 || column > LastColumn) continue;
        EventMarkSelected =
            !run.neverSelected && MainEntryOf(run.list, run.entry, index) == SearchState.currentMark - 1;
        OverlayTarget = toPixmap ? target.pixmap : target.window;
        Ovl_PaintEventMark(run.where, shape, toPixmap);
    }
}

// A copy of a strip's pixmap rows into its window.
struct StripCopy {
    DrawableId pixmap;
    int pixmapRow;
    DrawableId window;
    EventStrip strip;
};

std::vector<StripCopy> CopiesOf(StripView view) {
    const StripCopy lower{Gui_Pixmap751x24, LowerHalfTop, ZoomWaveWindow, EventStrip::Lower};
    switch (view) {
    case StripView::Xy: return {{Gui_Pixmap751x12b, 0, OverviewWindow, EventStrip::Xy}};
    case StripView::Zoom: return {{Gui_Pixmap751x24, 0, OverviewWindow, EventStrip::ZoomOverview}, lower};
    case StripView::LowerOnly: return {lower};
    case StripView::Single: break;
    }
    return {{Gui_Pixmap751x12a, 0, MainWaveWindow, EventStrip::Single}};
}

// A strip whose window never had a grid has no background to copy yet.
void CopyStrips() {
    if (Disp_IsSplitLayout()) return;
    for (const auto& [pixmap, row, window, strip] : CopiesOf(CurrentStripView()))
        if (!BufferOf(strip).pixels.empty())
            GrCopyArea(window, StripCopyGc, 0, 0, StripBox.width, StripBox.height, pixmap, 0, row);
}

}  // namespace

int Ovl_GetEventMarkColumn(EventList list, int index, EventEntry entry) {
    const std::vector<float>& entries = EntriesOf(list, entry);
    if (index < 0 || index >= static_cast<int>(entries.size())) return -1;
    const float position = entries[static_cast<std::size_t>(index)];
    EventMarkCursor.x = SaturateCast<std::int16_t>((position + LeftEdgePoints) * PixelsPerPoint);
    EventMarkCursor.y = StripBox.height - 1;
    return EventMarkCursor.x;
}

void Ovl_ReserveEventStrips() {
    for (AreaRecord& strip : EventStripBuffer) Ovl_ReserveAreaRecord(strip, StripBox.width, StripBox.height);
}

void Ovl_CaptureEventStrip(EventStrip strip) { Ovl_CaptureGrid(BufferOf(strip), WindowOf(strip), StripBox); }

void Ovl_CaptureEventStrips() {
    switch (CurrentStripView()) {
    case StripView::Xy: return Ovl_CaptureEventStrip(EventStrip::Xy);
    case StripView::Zoom: Ovl_CaptureEventStrip(EventStrip::ZoomOverview); break;
    case StripView::LowerOnly: break;
    case StripView::Single: return Ovl_CaptureEventStrip(EventStrip::Single);
    }
    InLowerStripPass([] { Ovl_CaptureEventStrip(EventStrip::Lower); });
}

// The strip's buffer is written into the overlay's target, the lower window's strip into its lower half.
void Ovl_RestoreEventStrip(EventStrip strip) {
    AreaRecord& buffer = BufferOf(strip);
    buffer.window = OverlayTarget;
    buffer.box.x = 0;
    buffer.box.y = strip == EventStrip::Lower ? LowerHalfTop : 0;
    Ovl_RestoreBlock(buffer);
}

void Ovl_EraseEventMarks() {
    const auto restore = [](DrawableId pixmap, EventStrip strip) {
        OverlayTarget = pixmap;
        Ovl_RestoreEventStrip(strip);
    };
    switch (CurrentStripView()) {
    case StripView::Xy: return restore(Gui_Pixmap751x12b, EventStrip::Xy);
    case StripView::Zoom: {
        const bool lower = MarkerFlags.test(MarkerFlag::LowerStripPass);
        return restore(Gui_Pixmap751x24, lower ? EventStrip::Lower : EventStrip::ZoomOverview);
    }
    case StripView::LowerOnly: return restore(Gui_Pixmap751x24, EventStrip::Lower);
    case StripView::Single: break;
    }
    restore(Gui_Pixmap751x12a, EventStrip::Single);
}

// Lines run from right to left and stop at column 0; of a mark's sides only those right of column 0 are painted.
void Ovl_PaintEventMark(EventStripPart where, EventShape shape, bool toPixmap) {
    const GrColour colour = EventMarkSelected ? SelectedColour : Colour::White;
    const int x = EventMarkCursor.x;
    const int top = where == EventStripPart::Lower && toPixmap ? LowerHalfTop + MarkTop : MarkTop;
    const Pen pen(OverlayTarget);
    const auto across = [&](int row, int halfWidth) {
        pen.line({x + halfWidth, top + row}, {std::max(x - halfWidth, 0), top + row}, colour);
    };
    const auto dot = [&](int column, int row) { pen.box({column, top + row, 1, 1}, colour); };

    if (shape == EventShape::Event) {
        for (int row = 0; const int halfWidth : EventHalfWidths) across(row++, halfWidth);
        return;
    }
    across(0, MarkHalfWidth);
    for (const auto [halfWidth, row] : MarkSides) {
        dot(x + halfWidth, row);
        if (x >= halfWidth + 1) dot(x - halfWidth, row);
    }
    for (const int row : MarkPointRows) dot(x, row);
}

void Ovl_DrawEventMarks(bool toPixmap) {
    if (!SearchSettings.on) return;
    for (const MarkRun& run : RunsOf(CurrentStripView())) PaintRun(run, toPixmap);
}

// The zoom display's pixmap gets its second half in a pass of its own; the lower window alone of the split
// frequency views is written by the first.
void Ovl_RefreshTopStrip() {
    Ovl_CaptureEventStrips();
    Ovl_EraseEventMarks();
    if (CurrentStripView() == StripView::Zoom) InLowerStripPass(Ovl_EraseEventMarks);
    Ovl_DrawEventMarks(true);
    CopyStrips();
}
