// The decode rows over the waveform area: each element of a line as a labelled frame at its place on the screen,
// redrawn when a pass brings new results and when the screen moves over a stopped record.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/kit/image.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/decode_view.h"
#include "scope/bus/decode_windows.h"
#include "scope/bus/event_table.h"
#include "scope/bus/parallel_rows.h"
#include "scope/core/search_request.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/search/screen_mapping.h"
#include "scope/storage/setup/bus_identifiers.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"

namespace {

constexpr int RowWidth = DecodeRowWidth;
constexpr int RowHeight = DecodeRowHeight;
constexpr int RowMiddle = RowHeight / 2;
constexpr int TextBaseline = RowMiddle + 5;  // a 16-row glyph centred on the row
constexpr int FrameInset = 3;                // the slant at each end of a frame
constexpr int CharacterWidth = 8;

constexpr GrColour IdleColour = Colour::Bus;
constexpr GrColour TextColour = Colour::White;
constexpr GrColour OverflowBarColour = Colour::White;
constexpr GrColour OverflowTextColour = Colour::FrameOrange;
constexpr std::array<GrColour, BusCount> FrameColours{Rgb(0, 170, 255), Rgb(255, 60, 200)};
constexpr int IdleLineTop = 12, IdleLineBottom = 14;
constexpr int FrameTop = 0, FrameHeight = 24;
constexpr int OverflowBarHeight = 23;
constexpr int OverflowLabelOffset = 30;  // half the width of "Overflow"
constexpr int OverflowColumnsPerCharacter = 32;
constexpr int ValueMargin = 9;  // a value is drawn only with this much room to spare
constexpr int LabelMargin = 7;
constexpr int TextNudge = 2;   // a value's middle, right of the frame's
constexpr int LabelShift = 3;  // a condition's span, right of its element's

// The element colours: the first twelve those of the row's source, the rest fixed roles.
enum BusColour : std::uint8_t {
    CanCrcColour = 7,
    IdentifierColour = 8,
    FieldColour = 11,  // CAN length, LIN checksum, the conditions' frames
    MarkColour = 12,
    DataByteColour = 13,
    ErrorColour = 6,
};
constexpr std::array<GrColour, 14> BusElementColours{
    Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(153, 0, 153),   Rgb(0, 128, 0),   Rgb(128, 128, 128),
    Rgb(128, 64, 0),  Rgb(128, 0, 0),   Rgb(255, 65, 0),    Rgb(255, 255, 0), Rgb(0, 128, 0),
    Rgb(0, 0, 128),   Rgb(153, 0, 153), Rgb(255, 255, 255), Rgb(0, 255, 255)};
constexpr int SourceColours = 12;
constexpr int SourceColourFold = 8;  // the digital lines past D3 reuse the colours of D0 on
// A parallel bus takes its clock's colour, or this one without a clock.
constexpr int ParallelClockLine = 20, ParallelNoClock = 3, ParallelUnclockedColour = 11;

struct ConditionLabel {
    BusSegmentKind kind;
    std::string_view shortText, longText;
};
constexpr std::array<ConditionLabel, 7> BusConditionLabels{{
    {BusSegmentKind::CanErrorFrame, "E/F", "Error Frame"},
    {BusSegmentKind::CanStuffError, "E", "Bit Stuffing Error"},
    {BusSegmentKind::CanOverload, "O/L", "Overload Frame"},
    {BusSegmentKind::LinBreak, "Brk", "Break"},
    {BusSegmentKind::LinSync, "S", "Sync"},
    {BusSegmentKind::LinWakeUp, " ", "Wakeup"},
    {BusSegmentKind::LinHeaderTime, "HTE", "Header Time Error"},
}};
constexpr std::string_view NoValueRoom = "    ";
constexpr std::string_view NoLabelRoom = "   ";
constexpr std::string_view OverflowText = "Overflow";
constexpr std::string_view NoOverflowRoom = "        ";

// The external decoder's annotations: identifier yellow, length purple, data cyan, checksum orange.
constexpr std::array<GrColour, 4> AnnotationColours{Rgb(255, 255, 0), Rgb(153, 0, 153), Rgb(0, 255, 255),
                                                    Rgb(255, 128, 0)};

// What one set of rows last drew, so that it redraws only when results or the screen's view moved.
struct RowSet {
    std::uint32_t generation = ~0u;
    RecordView view;
    BusTraceSpan span;
    int y = -1;
};
// By bus: the rows of the main window (the zoomed view in the zoom layout), and those of the zoom layout's overview.
PerBus<RowSet> Rows;
PerBus<RowSet> PaneRows;

bool SameView(const RecordView& a, const RecordView& b) {
    return a.start == b.start && a.span == b.span && a.firstPoint == b.firstPoint && a.points == b.points &&
           a.samplesPerPoint == b.samplesPerPoint;
}

const ConditionLabel* ConditionOf(BusSegmentKind kind) {
    for (const ConditionLabel& label : BusConditionLabels)
        if (label.kind == kind) return &label;
    return nullptr;
}

// The colour index of the source on line `line` of a bus: the line's channel, or 0 for a line that is not assigned.
int RowColourIndex(int bus, BusType type, int line) {
    const auto b = static_cast<std::size_t>(bus);
    auto optional = [](OptionalBusLine l) { return l == OptionalBusLine::Off ? 0 : static_cast<int>(l) - 1; };
    int source = 0;
    switch (type) {
    case BusType::Uart: {
        const bool txOn = BusUartParams.tx[b] != OptionalBusLine::Off;
        source = optional(line == 0 && txOn ? BusUartParams.tx[b] : BusUartParams.rx[b]);
        break;
    }
    case BusType::Spi: {
        const bool mosiOn = BusSpiParams.mosi[b] != OptionalBusLine::Off;
        source = optional(line == 0 && mosiOn ? BusSpiParams.mosi[b] : BusSpiParams.miso[b]);
        break;
    }
    case BusType::I2c: source = static_cast<int>(BusI2cParams.sda[b]); break;
    case BusType::Parallel:
        source = ParallelBusSettings.clockEdge[b] < ParallelNoClock ? ParallelBusSettings.lines[b][ParallelClockLine]
                                                                    : ParallelUnclockedColour;
        break;
    default: break;
    }
    return source >= SourceColours ? source - SourceColourFold : source;
}

// The colour of an element, and whether it is drawn as a frame; marks and imported annotations are drawn apart.
std::optional<int> FrameColourIndex(BusSegmentKind kind, int rowColour) {
    switch (kind) {
    case BusSegmentKind::SpiWord:
    case BusSegmentKind::UartData:
    case BusSegmentKind::I2cAddress:
    case BusSegmentKind::I2cData: return rowColour;
    case BusSegmentKind::CanIdentifier:
    case BusSegmentKind::LinIdentifier:
    case BusSegmentKind::LinParity: return IdentifierColour;
    case BusSegmentKind::CanDlc:
    case BusSegmentKind::CanOverload:
    case BusSegmentKind::CanErrorFrame:
    case BusSegmentKind::LinBreak:
    case BusSegmentKind::LinWakeUp:
    case BusSegmentKind::LinSync:
    case BusSegmentKind::LinChecksum:
    case BusSegmentKind::LinHeaderTime: return FieldColour;
    case BusSegmentKind::CanData:
    case BusSegmentKind::LinData: return DataByteColour;
    case BusSegmentKind::CanCrc: return CanCrcColour;
    case BusSegmentKind::CanStuffError:
    case BusSegmentKind::UartGlitchData: return ErrorColour;
    default: return std::nullopt;
    }
}

bool IsAnnotation(BusSegmentKind kind) {
    return kind >= BusSegmentKind::AnnotationIdentifier && kind <= BusSegmentKind::AnnotationCrc;
}

// The pictures of the rows, 24 rows each, top row first: '#' takes the element's colour, '.' the see-through colour,
// so that inside a frame the idle lines give way.
constexpr std::array<std::string_view, FrameHeight> FrameLeftRows{
    "..#", "..#", "..#", ".##", ".##", ".##", ".##", ".##", ".#.", "##.", "#..", "#..",
    "#..", "#..", "##.", ".#.", ".##", ".##", ".##", ".##", ".##", "..#", "..#", "..#"};
constexpr std::array<std::string_view, FrameHeight> FrameRightRows{
    "#..", "#..", "#..", "##.", "##.", "##.", "##.", "##.", ".#.", ".##", "..#", "..#",
    "..#", "..#", ".##", ".#.", "##.", "##.", "##.", "##.", "##.", "#..", "#..", "#.."};
constexpr std::array<std::string_view, FrameHeight> StartMarkRows{
    ".##", "###", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.",
    "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", "###", ".##"};
constexpr std::array<std::string_view, FrameHeight> EndMarkRows{"##.", "###", ".##", ".##", ".##", ".##", ".##", ".##",
                                                                ".##", ".##", ".##", ".##", ".##", ".##", ".##", ".##",
                                                                ".##", ".##", ".##", ".##", ".##", ".##", "###", "##."};
// An exclamation mark: a missing acknowledge, a parity error, a start on a glitch.
constexpr std::array<std::string_view, FrameHeight> FlagMarkRows{
    "######", "######", "#....#", "..##..", ".####.", "##..##", "##..##", "##..##",
    "##..##", "##..##", "##..##", "##..##", "##..##", ".####.", ".####.", "..##..",
    "..##..", "......", "..##..", ".####.", "##..##", "##..##", ".####.", "..##.."};
// The fill between a frame's ends: its top and bottom edges, each this many rows.
constexpr int FrameEdgeRows = 2;
constexpr int FlagMarkLead = 3;  // the zoom view puts a flag this many columns left of its place

MWIMAGEHDR ImageOf(const std::array<std::string_view, FrameHeight>& rows) {
    MWIMAGEHDR image = GrNewImage(static_cast<int>(rows[0].size()), FrameHeight);
    for (int y = 0; y < FrameHeight; ++y) {
        const std::string_view row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < static_cast<int>(row.size()); ++x)
            image.set(x, y, row[static_cast<std::size_t>(x)] == '#' ? InkIndex : PaperIndex);
    }
    image.palette = {GrColour{}, SeeThroughColour};
    return image;
}

struct RowImages {
    MWIMAGEHDR frameLeft = ImageOf(FrameLeftRows);
    MWIMAGEHDR frameRight = ImageOf(FrameRightRows);
    MWIMAGEHDR startMark = ImageOf(StartMarkRows);
    MWIMAGEHDR endMark = ImageOf(EndMarkRows);
    MWIMAGEHDR flagMark = ImageOf(FlagMarkRows);
};

RowImages& Images() {
    static RowImages images;
    return images;
}

void DrawImage(DrawableId canvas, MWIMAGEHDR& image, int column, GrColour colour) {
    image.palette[InkIndex] = colour;
    GrDrawImageBits(canvas, Gui_GcDecode, column, FrameTop, image);
}

// A frame from column `x0` to `x1`: "<" at x0, the edges between, ">" at x1 unless the frame stays open there. Only
// what falls on the row is drawn.
void DrawFrame(DrawableId canvas, int x0, int x1, GrColour colour, bool closed = true) {
    RowImages& images = Images();
    const int fillFrom = std::max(x0 + FrameInset, -FrameInset);
    // The last fill lies at x1 - 1 and reaches two columns on; an open frame has no end to cover them.
    const int fillTo = std::min(closed ? x1 + FrameInset - 1 : x1 + 1, RowWidth);
    if (fillTo >= fillFrom && x1 > x0 + FrameInset) {
        const int width = fillTo - fillFrom + 1;
        Gui_FillBox(canvas, colour, {fillFrom, FrameTop, width, FrameEdgeRows});
        Gui_FillBox(canvas, SeeThroughColour,
                    {fillFrom, FrameTop + FrameEdgeRows, width, FrameHeight - 2 * FrameEdgeRows});
        Gui_FillBox(canvas, colour, {fillFrom, FrameTop + FrameHeight - FrameEdgeRows, width, FrameEdgeRows});
    }
    if (x0 > -FrameInset && x0 < RowWidth) DrawImage(canvas, images.frameLeft, x0, colour);
    if (closed && x1 > -FrameInset && x1 < RowWidth) DrawImage(canvas, images.frameRight, x1, colour);
}

}  // namespace

void Bus_DrawAnnotation(DrawableId canvas, const BusDecodeResult& result, const BusSegment& s, int bus, int pxs,
                        int pxe, float xs, float xe) {
    Bus_DrawAnnotationFrame(canvas, Bus_ElementColour(s.kind, bus), pxs, pxe - FrameInset);
    if (s.text < 0 || static_cast<std::size_t>(s.text) >= result.texts.size()) return;
    Bus_ClampSpan(xs, xe);
    Bus_DrawAnnotationText(canvas, result.texts[static_cast<std::size_t>(s.text)], static_cast<int>(xs + FrameInset),
                           static_cast<int>(xe + FrameInset));
}

namespace {

constexpr int MainCrcBits = 16, ZoomCrcBits = 15;  // the main view shows the CRC one bit wider

bool IsErrorField(const BusSegment& s) {
    switch (s.kind) {
    case BusSegmentKind::LinSync: return s.error == LinFieldError::Sync;
    case BusSegmentKind::LinIdentifier:
    case BusSegmentKind::LinParity: return s.error == LinFieldError::Parity;
    case BusSegmentKind::LinChecksum:
        return s.error == LinFieldError::Checksum || s.error == LinFieldError::ChecksumAndResponseTime;
    case BusSegmentKind::LinHeaderTime: return s.error == LinFieldError::HeaderTime;
    default: return false;
    }
}

// The width of an element's value text.
int TextBits(const BusSegment& s, int bus, bool zoom) {
    switch (s.kind) {
    case BusSegmentKind::CanCrc: return zoom ? ZoomCrcBits : MainCrcBits;
    case BusSegmentKind::LinIdentifier:
        return BusLinParams.idWithParity[static_cast<std::size_t>(bus)] != 0 ? LinProtectedIdBits : LinIdBits;
    default: return s.bits;
    }
}

// The record on the screen, by which the decoded samples are placed: a long record's decoded overview covers the whole
// of it at a rate of its own, while the screen may show a readout of a part.
BusScreenMap DrawnRecord;

// Display points of a decoded sample in pass `pass`.
double PointOf(int pass, const BusDecodeResult& result, double sample) {
    if (DrawnRecord.recordLength <= 0) return Search_PointOf(pass, sample, result.length);
    const double inRecord = sample * DrawnRecord.toRecord + DrawnRecord.offset;
    return Search_PointOf(pass, inRecord, static_cast<int>(DrawnRecord.recordLength));
}

// Display points of a decoded sample as pass `pass` places its elements: the zoom view counts whole points, cut
// toward zero, as its items hold them.
double PlacedPointOf(int pass, const BusDecodeResult& result, double sample) {
    const double point = PointOf(pass, result, sample);
    return pass == 1 ? std::trunc(point) : point;
}

// A frame of the zoom view keeps its ends on the row; the conditions' frames and the annotations do not.
bool KeepsEndsOnRow(BusSegmentKind kind) {
    return !ConditionOf(kind) && kind != BusSegmentKind::CanStuffError && !IsAnnotation(kind);
}

// The missing acknowledge of a 10-bit address follows the address's element; the zoom view draws it as part of the
// address, in the address frame's colour and at its own place.
bool AcknowledgesTenBitAddress(const BusSegment* previous) {
    return previous != nullptr && previous->kind == BusSegmentKind::I2cAddress &&
           previous->bits == I2cTenBitAddressWithRw;
}

// One element of pass `pass` (0 the main view, 1 the zoom view), at display points xs..xe; nothing when it lies
// wholly off the row. `packetOpen`: a packet of the UART packet view is open, which hides the flags within it.
// `previous`: the element before it on the line, if any.
void DrawElement(DrawableId canvas, const BusDecodeResult& result, const BusSegment& s, int pass, int bus,
                 int rowColour, bool packetOpen = false, const BusSegment* previous = nullptr) {
    const bool zoom = pass == 1;
    float xs = static_cast<float>(PlacedPointOf(pass, result, s.start));
    float xe = static_cast<float>(PlacedPointOf(pass, result, s.end));
    int pxs = Bus_ColumnOfPoint(xs), pxe = Bus_ColumnOfPoint(xe);
    if ((pxs < 0 && pxe < 0) || (pxs >= RowWidth && pxe >= RowWidth)) return;
    RowImages& images = Images();
    switch (s.kind) {
    case BusSegmentKind::Start:
    case BusSegmentKind::I2cRepeatedStart:
        return DrawImage(canvas, images.startMark, pxs, BusElementColours[MarkColour]);
    case BusSegmentKind::End: return DrawImage(canvas, images.endMark, zoom ? pxe : pxs, BusElementColours[MarkColour]);
    case BusSegmentKind::Error:
        if (zoom && AcknowledgesTenBitAddress(previous)) {
            const int colour = FrameColourIndex(BusSegmentKind::I2cAddress, rowColour).value_or(rowColour);
            if (pxs >= 0 && pxs < RowWidth)
                DrawImage(canvas, images.flagMark, pxs, BusElementColours[static_cast<std::size_t>(colour)]);
            return;
        }
        if (!packetOpen)
            DrawImage(canvas, images.flagMark, zoom ? pxs - FlagMarkLead : pxs, BusElementColours[ErrorColour]);
        return;
    default: break;
    }
    if (IsAnnotation(s.kind)) return Bus_DrawAnnotation(canvas, result, s, bus, pxs, pxe, xs, xe);
    const std::optional<int> colour = FrameColourIndex(s.kind, rowColour);
    if (!colour) return;
    const bool error = IsErrorField(s) || (zoom && s.kind == BusSegmentKind::LinHeaderTime);
    const int frameColour = error ? static_cast<int>(ErrorColour) : *colour;
    if (zoom && KeepsEndsOnRow(s.kind)) {
        pxs = std::max(pxs, 0);
        pxe = std::min(pxe, RowWidth - 1);
    }
    DrawFrame(canvas, pxs, pxe, BusElementColours[static_cast<std::size_t>(frameColour)]);
    Bus_ClampSpan(xs, xe);
    // A wrong sync byte shows its value in place of its name.
    if (ConditionOf(s.kind) && !(s.kind == BusSegmentKind::LinSync && s.error == LinFieldError::Sync)) {
        const int shift = zoom ? 0 : LabelShift;
        Bus_DrawConditionLabel(canvas, s.kind, static_cast<int>(xs) + shift, static_cast<int>(xe) + shift);
        return;
    }
    Bus_DrawValueText(canvas, bus, static_cast<int>(xs), static_cast<int>(xe), TextBits(s, bus, zoom), s.value);
}

// The packet view of a UART row: the data of each packet, up to its end-of-packet character, in one frame with their
// texts packed inside it, each character 9 columns on. A packet that the row leaves open runs to the end of the trace.
class PacketView {
public:
    PacketView(DrawableId canvas, int bus, GrColour colour)
        : canvas_(canvas),
          bus_(bus),
          colour_(colour),
          end_(Bus_UartEndCharacter(BusUartParams.endCharacterChoice[static_cast<std::size_t>(bus)])) {}

    void add(const BusSegment& s, int pxs, int pxe) {
        if (!open_) {
            open_ = true;
            start_ = pxs;
            values_.clear();
        }
        values_.push_back(s);
        if (s.value == end_) close(pxe);
    }
    bool isOpen() const { return open_; }
    // The packet still open at the end of the row runs to the last column of the trace.
    void finish(int xLast) {
        if (open_) close(xLast, false);
    }

private:
    void close(int pxe, bool ended = true) {
        constexpr int TextIndent = FrameInset, CharacterPitch = CharacterWidth + 1;
        DrawFrame(canvas_, start_, pxe, colour_, ended);
        GrSetGCForeground(Gui_GcDecode, TextColour);
        const BusDisplayFormat format = Bus_TableLayoutOf(bus_).format;
        int x = start_ + TextIndent;  // characters before the row's first column are not seen
        for (const BusSegment& s : values_) {
            if (x >= RowWidth) break;
            const std::string text = Bus_FormatValue(s.bits, s.value, format);
            const int width = CharacterWidth * static_cast<int>(text.size());
            // The end character that has no room left shows as dots up to the frame's end; other characters are
            // drawn on past it.
            if (x + width > pxe && s.value == end_ && ended) {
                for (int dot = x; dot + CharacterWidth <= pxe; dot += CharacterWidth)
                    Gui_DrawText(canvas_, Gui_GcDecode, dot, TextBaseline, ".", TextMode::Uncut);
            } else if (x < RowWidth && x + width > 0) {
                Gui_DrawText(canvas_, Gui_GcDecode, x, TextBaseline, text, TextMode::Uncut);
            }
            x += CharacterPitch * static_cast<int>(text.size());
        }
        open_ = false;
    }

    DrawableId canvas_;
    int bus_;
    GrColour colour_;
    std::uint32_t end_;
    bool open_ = false;
    int start_ = 0;
    std::vector<BusSegment> values_;
};

// The columns of a bus's trace in pass `pass`, over which its rows draw.
BusTraceSpan DrawableSpan(int bus, int pass) {
    const bool digital = BusDecodeSettings.sourceKind[static_cast<std::size_t>(bus)] == BusSourceKind::Digital ||
                         BusDecodeSettings.protocol[static_cast<std::size_t>(bus)].type == BusType::Parallel;
    return BusTraceSpans[digital ? 1 : 0][static_cast<std::size_t>(pass & 1)];
}

// One row of pass `pass`: the idle bus over the drawable columns, then the overflow bar or every element.
void DrawRow(DrawableId canvas, const BusDecodeResult& result, int line, int pass, int bus) {
    Gui_FillBox(canvas, SeeThroughColour, {0, 0, RowWidth, RowHeight});
    const BusTraceSpan span = DrawableSpan(bus, pass);
    const int xFirst = span.first, xLast = span.last;
    GrSetGCForeground(Gui_GcDecode, IdleColour);
    GrLine(canvas, Gui_GcDecode, xFirst, IdleLineTop, xLast, IdleLineTop);
    GrLine(canvas, Gui_GcDecode, xFirst, IdleLineBottom, xLast, IdleLineBottom);
    if (result.overflow) {
        Gui_FillBox(canvas, OverflowBarColour, {xFirst, 0, xLast - xFirst + 1, OverflowBarHeight});
        Bus_DrawOverflowLabel(canvas, xFirst, xLast);
        return;
    }
    if (!SearchScreenPasses[static_cast<std::size_t>(pass)].valid) return;
    const int rowColour = RowColourIndex(bus, result.type, line);
    if (result.type == BusType::Parallel) {
        const GrColour colour = BusElementColours[static_cast<std::size_t>(rowColour)];
        return pass == 0 ? Bus_DrawParallelRow(canvas, result, pass, bus, span, colour)
                         : Bus_DrawParallelZoomRow(canvas, result, bus, span, colour);
    }
    const bool packets = result.type == BusType::Uart && BusUartParams.packetView[static_cast<std::size_t>(bus)] != 0;
    PacketView view(canvas, bus, BusElementColours[static_cast<std::size_t>(rowColour)]);
    const BusSegment* previous = nullptr;
    for (const BusSegment& s : result.segments[static_cast<std::size_t>(line)]) {
        if (packets && s.kind == BusSegmentKind::UartData) {
            view.add(s, Bus_ColumnOfPoint(PlacedPointOf(pass, result, s.start)),
                     Bus_ColumnOfPoint(PlacedPointOf(pass, result, s.end)));
        } else {
            DrawElement(canvas, result, s, pass, bus, rowColour, packets && view.isOpen(), previous);
        }
        previous = &s;
    }
    if (packets) view.finish(xLast);
}

void Forget(RowSet& set) { set.generation = ~0u; }

// One set of rows, in its windows at `y`, placed by the main or the zoom view of the record.
void ServeRows(RowSet& set, std::array<BackedWindow, 2>& windows, int bus, int y, bool zoomView, bool forced) {
    const auto b = static_cast<std::size_t>(bus);
    const BusDecodeResult& result = BusResults[b];
    const std::optional<BusScreenMap> map = Bus_ScreenMap(result, zoomView);
    const BusTraceSpan span = DrawableSpan(bus, zoomView ? 1 : 0);
    const bool moved = (map && !SameView(map->view, set.view)) || !(span == set.span);
    if (!forced && !moved && set.generation == BusResultGeneration[b] && set.y == y) return;
    set.generation = BusResultGeneration[b];
    set.y = y;
    set.span = span;
    if (map) set.view = map->view;
    DrawnRecord = map ? *map : BusScreenMap{};
    const int rows = std::min<int>(BusDecodeViews[b].rows, 2);
    for (int line = 0; line < rows; ++line) {
        BackedWindow& row = windows[static_cast<std::size_t>(line)];
        if (!row.exists()) continue;
        zoomView ? Bus_DrawZoomRow(row.canvas(), result, line, bus) : DrawRow(row.canvas(), result, line, 0, bus);
        row.show();
    }
}

}  // namespace

void Bus_DrawZoomRow(DrawableId canvas, const BusDecodeResult& result, int line, int bus) {
    DrawRow(canvas, result, line, 1, bus);
}

void Bus_DrawSerialRows(int bus, bool forced) {
    const auto b = static_cast<std::size_t>(bus);
    if (!Bus_IsOn(bus)) {
        Forget(Rows[b]);
        Forget(PaneRows[b]);
        return;
    }
    BusDecodeView& view = BusDecodeViews[b];
    const std::scoped_lock lock(EventTableLock);
    if (!BusZoomLayout) {
        Forget(PaneRows[b]);
        ServeRows(Rows[b], view.rowWindows, bus, view.rowPosition, false, forced);
        return;
    }
    // The zoom layout shows both: the zoomed rows below, the whole record's in the overview above.
    ServeRows(Rows[b], view.rowWindows, bus, view.rowPosition, true, forced);
    ServeRows(PaneRows[b], view.paneWindows, bus, view.panePosition, false, forced);
}

GrColour Bus_ElementColour(BusSegmentKind kind, int bus) {
    if (kind == BusSegmentKind::UartGlitchData) return BusElementColours[ErrorColour];
    const int annotation = static_cast<int>(kind) - static_cast<int>(BusSegmentKind::AnnotationIdentifier);
    if (annotation >= 0 && annotation < static_cast<int>(AnnotationColours.size()))
        return AnnotationColours[static_cast<std::size_t>(annotation)];
    return FrameColours[static_cast<std::size_t>(bus % BusCount)];
}

void Bus_DrawAnnotationFrame(DrawableId canvas, GrColour colour, int x0, int x1) { DrawFrame(canvas, x0, x1, colour); }

void Bus_DrawFramePiece(DrawableId canvas, FramePiece piece, int x, GrColour colour) {
    RowImages& images = Images();
    switch (piece) {
    case FramePiece::Left: return DrawImage(canvas, images.frameLeft, x, colour);
    case FramePiece::Right: return DrawImage(canvas, images.frameRight, x, colour);
    case FramePiece::Fill: return Bus_DrawFrameFill(canvas, x, x + 1, colour);
    }
}

void Bus_DrawFrameFill(DrawableId canvas, int from, int to, GrColour colour) {
    // Each step covers its column and the two right of it; only what falls on the row is drawn.
    const int first = std::max(from, 0), last = std::min(to - 1 + FrameInset - 1, RowWidth - 1);
    if (to <= from || last < first) return;
    const int width = last - first + 1;
    Gui_FillBox(canvas, colour, {first, FrameTop, width, FrameEdgeRows});
    Gui_FillBox(canvas, SeeThroughColour, {first, FrameTop + FrameEdgeRows, width, FrameHeight - 2 * FrameEdgeRows});
    Gui_FillBox(canvas, colour, {first, FrameTop + FrameHeight - FrameEdgeRows, width, FrameEdgeRows});
}

int Bus_AnnotationFit(int length, int span) {
    constexpr int LeastSpan = 16;  // display points of an annotation with room for a text
    span = std::max(span, 1);
    if (span < LeastSpan) return 0;
    // The width of n characters in display points, as the text will take it: wider per character from six on.
    int n = length;
    int width = static_cast<int>(n * 10.5 + 0.5);
    while (n > 1 && span - LeastSpan < width) {
        --n;
        width = n < 6 ? n * 10 : n * 11;
    }
    return std::max(n, 1);
}

void Bus_DrawAnnotationText(DrawableId canvas, std::string_view text, int x0, int x1) {
    constexpr int CharacterPoints = 4;  // half a character, in the columns of the centring
    GrSetGCForeground(Gui_GcDecode, TextColour);
    const int n = Bus_AnnotationFit(static_cast<int>(text.size()), x1 - x0);
    const float centre = static_cast<float>((((x0 + x1) >> 1) + HalfWindowPoints) * ColumnsPerPoint);
    if (n == 0 || text.empty()) {
        Gui_DrawText(canvas, Gui_GcDecode, static_cast<int>(centre), TextBaseline, NoLabelRoom, TextMode::Left);
        return;
    }
    const auto shown = text.substr(0, static_cast<std::size_t>(n));
    Gui_DrawText(canvas, Gui_GcDecode, static_cast<int>(centre - CharacterPoints * n - FrameInset), TextBaseline, shown,
                 TextMode::Uncut);
}

float Bus_ClampSpan(float& start, float& end) {
    start = std::max(start, -static_cast<float>(HalfWindowPoints));
    end = std::min(end, static_cast<float>(HalfWindowPoints));
    return start;
}

void Bus_DrawValueText(DrawableId canvas, int bus, int xStart, int xEnd, int bits, std::uint32_t value) {
    const std::string text = Bus_FormatValue(bits, value, Bus_TableLayoutOf(bus).format);
    const int n = static_cast<int>(text.size());
    const int middle = static_cast<int>((((xStart + xEnd) >> 1) + HalfWindowPoints) * ColumnsPerPoint + TextNudge);
    const int room = std::max(xEnd - xStart, 1);
    GrSetGCForeground(Gui_GcDecode, TextColour);
    if (room - CharacterWidth * n > ValueMargin)
        Gui_DrawText(canvas, Gui_GcDecode, middle - n * CharacterWidth / 2, TextBaseline, text, TextMode::Uncut);
    else
        Gui_DrawText(canvas, Gui_GcDecode, middle, TextBaseline, NoValueRoom, TextMode::Uncut);
}

void Bus_DrawConditionLabel(DrawableId canvas, BusSegmentKind kind, int xStart, int xEnd) {
    const ConditionLabel* label = ConditionOf(kind);
    if (!label) return;
    GrSetGCForeground(Gui_GcDecode, TextColour);
    const int shortWidth = CharacterWidth * static_cast<int>(label->shortText.size());
    const int longWidth = CharacterWidth * static_cast<int>(label->longText.size());
    const int room = std::max(xEnd - xStart, 1);
    const float middle = static_cast<float>((((xStart + xEnd) >> 1) + HalfWindowPoints) * ColumnsPerPoint);
    if (room - shortWidth <= LabelMargin)
        Gui_DrawText(canvas, Gui_GcDecode, static_cast<int>(middle), TextBaseline, NoLabelRoom, TextMode::Left);
    else if (room - shortWidth < longWidth)
        Gui_DrawText(canvas, Gui_GcDecode, static_cast<int>(middle - shortWidth / 2), TextBaseline, label->shortText,
                     TextMode::Left);
    else
        Gui_DrawText(canvas, Gui_GcDecode, static_cast<int>(middle - longWidth / 2), TextBaseline, label->longText,
                     TextMode::Left);
}

void Bus_DrawOverflowLabel(DrawableId canvas, int xFirst, int xLast) {
    GrSetGCForeground(Gui_GcDecode, OverflowTextColour);
    const int characters = (xLast - xFirst) / OverflowColumnsPerCharacter;
    const int x = xFirst + (xLast - xFirst) / 2 - OverflowLabelOffset;
    Gui_DrawText(canvas, Gui_GcDecode, x, TextBaseline, characters > 1 ? OverflowText : NoOverflowRoom, TextMode::Left);
}
