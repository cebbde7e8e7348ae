// The decode rows over the waveform area: each element of a line as a labelled frame at its place on the screen,
// redrawn when a pass brings new results and when the screen moves over a stopped record.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "scope/bus/bus_decode.h"
#include "scope/bus/decode_view.h"
#include "scope/bus/event_table.h"
#include "scope/core/search_request.h"
#include "scope/display/layout.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"

namespace {

constexpr int RowWidth = 750;
constexpr int RowHeight = 25;
constexpr int RowMiddle = RowHeight / 2;
constexpr int TextBaseline = RowMiddle + 5;  // a 16-row glyph centred on the row
constexpr int FrameInset = 3;                // the slant at each end of a frame
constexpr int CharacterWidth = 8;
constexpr double PixelsPerPoint = 0.75;
// Where the first row may lie: the normal layout, and the zoom layout's lower window and its overview pane.
constexpr int LowestRow = 26, HighestRow = 387;
constexpr int LowestZoomRow = 107, HighestZoomRow = 388;
constexpr int LowestPaneRow = 18, HighestPaneRow = 72;

constexpr GrColour IdleColour = Rgb(160, 160, 160);
constexpr GrColour StartColour = Rgb(0, 200, 0);
constexpr GrColour EndColour = Rgb(255, 128, 0);
constexpr GrColour ErrorColour = Rgb(255, 0, 0);
constexpr GrColour TextColour = Rgb(255, 255, 255);
constexpr std::array<GrColour, BusCount> FrameColours{Rgb(0, 170, 255), Rgb(255, 60, 200)};
// The external decoder's annotations: identifier yellow, length purple, data cyan, checksum orange.
constexpr std::array<GrColour, 8> AnnotationColours{Rgb(255, 0, 0),     Rgb(0, 128, 0),    Rgb(153, 0, 153),
                                                    Rgb(0, 255, 255),   Rgb(255, 128, 0),  Rgb(255, 255, 0),
                                                    Rgb(128, 128, 128), Rgb(255, 255, 255)};
constexpr std::array<std::size_t, 4> AnnotationColourOfKind{5, 2, 3, 4};
constexpr std::string_view OverflowText = "Too many packets to show";

// The tag in the left margin that names the bus at its first row, as a channel's marker names the channel.
constexpr int MarkerWidth = 22, MarkerHeight = 16;
constexpr int MarkerBaseline = 12;
constexpr GrColour MarkerTextColour = Rgb(0, 0, 0);
// Knob steps of the row position move the overview pane's rows a quarter as far.
constexpr int PaneStepDivisor = 4;

struct RowSet {
    std::array<BackedWindow, 2> rows;
    BackedWindow marker;
    std::uint32_t generation = ~0u;
    RecordView view;
    int y = -1;
};
// By bus: the rows of the main window (the zoomed view in the zoom layout), and those of the zoom layout's overview.
PerBus<RowSet> Rows;
PerBus<RowSet> PaneRows;

bool SameView(const RecordView& a, const RecordView& b) {
    return a.start == b.start && a.span == b.span && a.firstPoint == b.firstPoint && a.points == b.points &&
           a.samplesPerPoint == b.samplesPerPoint;
}

int ColumnOf(const BusScreenMap& map, int sample) {
    const double column = (Bus_PointOf(map, sample) + HalfDisplayPoints) * PixelsPerPoint;
    return static_cast<int>(std::clamp(column, -1.0, static_cast<double>(RowWidth)));
}

// The elements whose label is a number in the bus's format.
bool IsValue(BusSegmentKind kind) {
    switch (kind) {
    case BusSegmentKind::SpiWord:
    case BusSegmentKind::UartData:
    case BusSegmentKind::UartGlitchData:
    case BusSegmentKind::I2cAddress:
    case BusSegmentKind::I2cData:
    case BusSegmentKind::CanIdentifier:
    case BusSegmentKind::CanDlc:
    case BusSegmentKind::CanData:
    case BusSegmentKind::CanCrc:
    case BusSegmentKind::LinSync:
    case BusSegmentKind::LinIdentifier:
    case BusSegmentKind::LinData:
    case BusSegmentKind::LinChecksum:
    case BusSegmentKind::ParallelValue: return true;
    default: return false;
    }
}

std::optional<std::string> LabelOf(const BusDecodeResult& result, const BusSegment& s, BusDisplayFormat format) {
    if (IsValue(s.kind)) return Bus_FormatValue(s.bits, s.value, format);
    switch (s.kind) {
    case BusSegmentKind::LinBreak: return "Break";
    case BusSegmentKind::LinWakeUp: return "Wakeup";
    case BusSegmentKind::CanErrorFrame: return "Error Frame";
    case BusSegmentKind::CanOverload: return "Overload Frame";
    case BusSegmentKind::CanStuffError: return "Bit Stuffing Error";
    case BusSegmentKind::AnnotationIdentifier:
    case BusSegmentKind::AnnotationDlc:
    case BusSegmentKind::AnnotationData:
    case BusSegmentKind::AnnotationCrc:
        if (s.text >= 0 && static_cast<std::size_t>(s.text) < result.texts.size())
            return result.texts[static_cast<std::size_t>(s.text)];
        return std::nullopt;
    default: return std::nullopt;
    }
}

bool IsMark(BusSegmentKind kind) {
    return kind == BusSegmentKind::Start || kind == BusSegmentKind::End || kind == BusSegmentKind::Error ||
           kind == BusSegmentKind::UartParityOk || kind == BusSegmentKind::I2cRepeatedStart ||
           kind == BusSegmentKind::CanStuffError || kind == BusSegmentKind::CanErrorFrame ||
           kind == BusSegmentKind::CanOverload;
}

GrColour MarkColour(BusSegmentKind kind) {
    if (kind == BusSegmentKind::Start || kind == BusSegmentKind::I2cRepeatedStart) return StartColour;
    if (kind == BusSegmentKind::End || kind == BusSegmentKind::UartParityOk) return EndColour;
    return ErrorColour;
}

// One element, clipped to the row before anything is filled.
void DrawElement(DrawableId canvas, const BusScreenMap& map, const BusDecodeResult& result, const BusSegment& s,
                 BusDisplayFormat format, int bus) {
    const int x0 = ColumnOf(map, s.start);
    const int x1 = ColumnOf(map, s.end);
    if (x1 < 0 || x0 >= RowWidth) return;
    if (IsMark(s.kind)) {
        GrSetGCForeground(Gui_GcDecode, MarkColour(s.kind));
        GrFillRect(canvas, Gui_GcDecode, std::max(x0 - 1, 0), 2, 2, RowHeight - 4);
        if (s.kind != BusSegmentKind::Error && s.kind != BusSegmentKind::CanStuffError &&
            s.kind != BusSegmentKind::CanErrorFrame && s.kind != BusSegmentKind::CanOverload)
            return;
    }
    const int left = std::max(x0, 0), right = std::min(x1, RowWidth - 1);
    GrSetGCForeground(Gui_GcDecode, Bus_ElementColour(s.kind, bus));
    if (right > left) {
        GrLine(canvas, Gui_GcDecode, left, 2, right, 2);
        GrLine(canvas, Gui_GcDecode, left, RowHeight - 3, right, RowHeight - 3);
        if (x0 >= 0) GrLine(canvas, Gui_GcDecode, x0, 2, x0, RowHeight - 3);
        if (x1 < RowWidth) GrLine(canvas, Gui_GcDecode, x1, 2, x1, RowHeight - 3);
    }
    const std::optional<std::string> label = LabelOf(result, s, format);
    if (!label || label->empty()) return;
    // The label where it fits, cut to the visible part of the frame.
    const int room = std::max(right - left - 2 * FrameInset, 0) / CharacterWidth;
    if (room <= 0) return;
    // A value is shown whole or not at all, as its first digits alone would read as another value; a name is cut.
    const bool cut = label->size() > static_cast<std::size_t>(room);
    if (cut && IsValue(s.kind)) return;
    const std::string text = cut ? label->substr(0, static_cast<std::size_t>(room)) : *label;
    GrSetGCForeground(Gui_GcDecode, TextColour);
    Gui_DrawText(canvas, Gui_GcDecode, (left + right) / 2, TextBaseline, text, TextMode::Centred);
}

void DrawRow(DrawableId canvas, const BusDecodeResult& result, int line, const std::optional<BusScreenMap>& map,
             int bus) {
    Gui_FillBox(canvas, SeeThroughColour, {0, 0, RowWidth, RowHeight});
    GrSetGCForeground(Gui_GcDecode, IdleColour);
    GrLine(canvas, Gui_GcDecode, 0, RowMiddle, RowWidth - 1, RowMiddle);
    if (result.overflow) {
        GrSetGCForeground(Gui_GcDecode, ErrorColour);
        Gui_DrawText(canvas, Gui_GcDecode, RowWidth / 2, TextBaseline, OverflowText, TextMode::Centred);
        return;
    }
    if (!map) return;
    const BusDisplayFormat format = Bus_TableLayoutOf(bus).format;
    for (const BusSegment& s : result.segments[static_cast<std::size_t>(line)]) {
        DrawElement(canvas, *map, result, s, format, bus);
    }
}

int RowsOf(const BusDecodeResult& result) {
    if (result.type == BusType::Uart || result.type == BusType::Spi) return std::clamp(result.lines, 1, 2);
    return 1;
}

void Drop(BackedWindow& row) {
    if (row.exists()) row.destroy();
}

void Hide(RowSet& set) {
    for (BackedWindow& row : set.rows) Drop(row);
    Drop(set.marker);
    set.generation = ~0u;
}

void DrawMarker(BackedWindow& marker, int bus, int y) {
    const GrBox box{MainWaveBox.x - MarkerWidth - 1, y + RowMiddle - MarkerHeight / 2, MarkerWidth, MarkerHeight};
    if (!marker.exists() || GrGetWindowInfo(marker.window()).y != box.y) {
        Drop(marker);
        marker.create(box);
    }
    const DrawableId canvas = marker.canvas();
    Gui_FillBox(canvas, FrameColours[static_cast<std::size_t>(bus)], {0, 0, MarkerWidth, MarkerHeight});
    GrSetGCForeground(Gui_GcDecode, MarkerTextColour);
    Gui_DrawText(canvas, Gui_GcDecode, MarkerWidth / 2, MarkerBaseline, bus == 0 ? "B1" : "B2", TextMode::Centred);
    marker.show();
}

// One set of rows at `y`, placed by the main or the zoom view of the record.
void ServeRows(RowSet& set, int bus, int y, bool zoomView, bool forced) {
    const auto b = static_cast<std::size_t>(bus);
    const BusDecodeResult& result = BusResults[b];
    const std::optional<BusScreenMap> map = Bus_ScreenMap(result, zoomView);
    const bool moved = map && !SameView(map->view, set.view);
    if (!forced && !moved && set.generation == BusResultGeneration[b] && set.y == y) return;
    set.generation = BusResultGeneration[b];
    set.y = y;
    if (map) set.view = map->view;
    const int rows = RowsOf(result);
    for (int line = 0; line < 2; ++line) {
        BackedWindow& row = set.rows[static_cast<std::size_t>(line)];
        if (line >= rows) {
            Drop(row);
            continue;
        }
        const GrBox box{MainWaveBox.x, y + line * RowHeight, RowWidth, RowHeight};
        if (!row.exists() || GrGetWindowInfo(row.window()).y != box.y) row.create(box);
        DrawRow(row.canvas(), result, line, map, bus);
        row.show();
    }
    DrawMarker(set.marker, bus, y);
}

void ServeBus(int bus, bool forced) {
    const auto b = static_cast<std::size_t>(bus);
    if (!Bus_IsOn(bus)) {
        Hide(Rows[b]);
        Hide(PaneRows[b]);
        return;
    }
    const std::scoped_lock lock(BusResultsLock);
    const BusDecodeRecord::Rows& at = BusDecodeSettings.rows[b];
    if (DisplayModeState != DisplayMode::Zoom) {
        Hide(PaneRows[b]);
        ServeRows(Rows[b], bus, std::clamp<int>(at.main, LowestRow, HighestRow - RowHeight), false, forced);
        return;
    }
    // The zoom layout shows both: the zoomed rows below, the whole record's in the overview above.
    ServeRows(Rows[b], bus, std::clamp<int>(at.main, LowestZoomRow, HighestZoomRow - RowHeight), true, forced);
    ServeRows(PaneRows[b], bus, std::clamp<int>(at.zoomPane, LowestPaneRow, HighestPaneRow - RowHeight / 2), false,
              forced);
}

}  // namespace

void Bus_StepRowPosition(int steps) {
    const auto b = static_cast<std::size_t>(BusTableBus % BusCount);
    BusDecodeRecord::Rows& at = BusDecodeSettings.rows[b];
    const bool zoom = DisplayModeState == DisplayMode::Zoom;
    at.main = static_cast<std::int16_t>(zoom ? std::clamp(at.main + steps, LowestZoomRow, HighestZoomRow - RowHeight)
                                             : std::clamp(at.main + steps, LowestRow, HighestRow - RowHeight));
    if (zoom) {
        at.zoomPane = static_cast<std::int16_t>(
            std::clamp(at.zoomPane + steps / PaneStepDivisor, LowestPaneRow, HighestPaneRow - RowHeight / 2));
    }
    SearchDecodeState.raise(DecodeState::Redraw);
}

GrColour Bus_ElementColour(BusSegmentKind kind, int bus) {
    if (kind == BusSegmentKind::UartGlitchData) return ErrorColour;
    const int annotation = static_cast<int>(kind) - static_cast<int>(BusSegmentKind::AnnotationIdentifier);
    if (annotation >= 0 && annotation < static_cast<int>(AnnotationColourOfKind.size()))
        return AnnotationColours[AnnotationColourOfKind[static_cast<std::size_t>(annotation)]];
    return FrameColours[static_cast<std::size_t>(bus % BusCount)];
}

void Bus_DecodeWindowService() {
    const bool forced = static_cast<bool>(SearchDecodeState.take(DecodeState::Redraw));
    for (int bus = 0; bus < BusCount; ++bus) ServeBus(bus, forced);
}
