// The arbitrary editor's preview over the waveform area: the point table of the current output as an overview of
// all points and a detail of at most 512 around the point being edited, with markers of the open operation, the
// time and level labels and a readout of the edit point.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/awg/awg_arb.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_model.h"
#include "scope/bus/decode_windows.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/seams/awg_hooks.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

// One bit for each drawable part, plus Open and Close. Bits stay raised until Awg_PreviewService
// or Awg_ClosePreview takes them, so several changes between two passes cost one redraw.
enum class Preview : std::uint32_t {
    Open = 0x1,
    Close = 0x2,
    Frame = 0x4,
    Readout = 0x8,
    OverviewMarkers = 0x10,
    OverviewWave = 0x20,
    DetailMarkers = 0x40,
    DetailWave = 0x80,
};
FlagWord<Preview> AwgPreviewRequest;
// Leaves out Open and Close on purpose: the service answers Open by raising this set, so including
// Open would make it raise itself on each pass.
constexpr Flags<Preview> AllParts = Flags<Preview>(Preview::Frame) | Preview::Readout | Preview::OverviewMarkers |
                                    Preview::OverviewWave | Preview::DetailMarkers | Preview::DetailWave;

// The handle is not reset when the window is destroyed, so whether the preview is on screen is
// asked with Gui_WindowExists, not by looking at this value.
DrawableId FrameWindow;

constexpr GrBox FramePlace{24, 18, 642, 403};
// With no side menu beside it the frame reaches the right edge of the waveform area, so that no trace shows there.
constexpr int WaveAreaRight = 776;

// Without a side menu the width becomes 776 - 24 = 752 instead of 642. Only the background widens;
// the boxes, labels and readout keep their fixed places.
GrBox FrameBox() {
    GrBox box = FramePlace;
    if (MenuState.side == SideMenu::None) box.width = WaveAreaRight - box.x;
    return box;
}
constexpr GrBox OverviewBox{75, 14, 518, 76}, DetailBox{75, 103, 518, 286};
// Each trace area sits 3 pixels inside its box (518 - 512 = 6, 76 - 70 = 6, 286 - 280 = 6): one
// pixel of outline and two of black. The rectangles of the detail window's place use that margin,
// so change boxes and trace sizes together.
constexpr int TraceWidth = 512, OverviewHeight = 70, DetailHeight = 280;
constexpr int OverviewX = 78, OverviewY = 17, DetailY = 106;
constexpr int DetailPoints = 512, HalfDetail = 256;
constexpr int TopCode = 16383;
constexpr GrColour Outline = Colour::Grey, LabelColour = Colour::Silver, TraceColour = Rgb(0, 255, 0);
constexpr GrColour MarkerColour = Colour::Grey, DetailFrame = Colour::White;
constexpr GrColour SourceFill = Rgb(0xc8, 0xc8, 0xc8), PasteFill = Rgb(0x80, 0xff, 0xff);
constexpr int DashLength = 5, DashPitch = 10;

int Output() { return Awg_CurrentChannel(); }
int PointCount() { return static_cast<int>(Awg_ArbPointsOf(Output()).size()); }

bool InEditor() { return Awg_IsArbEditorMenu(); }

// What the open operation marks: its point p with the level there, and a second point q with its level.
enum class Marks : std::uint8_t { Line, Diagonal, Copy, Clear, Point };
// Points count from 1, as the editor's settings do, while the table's index and the trace's
// columns count from 0. q may lie one past the last point when a range runs to the table's end. A
// level that the operation has no use for is 0.
struct Points {
    int p, q;
    std::int32_t levelP, levelQ;  // codes
    Marks marks;
};
// Turns the open side menu into one common form, so that both views and the time labels follow the
// same point p. The detail view is centred on p, so what is chosen as p here also decides which
// part of the table is seen.
Points PointsOfMenu() {
    const int output = Output();
    const AwgEditorSettings& e = Awg_Output(output).editor;
    const auto at = [](std::uint32_t value) { return static_cast<int>(value); };
    const auto code = [output](float volts) { return Awg_VoltsToCode(output, volts); };
    switch (MenuState.side) {
    case SideMenu::GeneratorArbLine:
    case SideMenu::GeneratorArbLinePreview:
        return {at(e.linePoint), at(e.linePoint + e.lineLength), code(e.lineLevel), 0, Marks::Line};
    case SideMenu::GeneratorArbDiagonal:
    case SideMenu::GeneratorArbDiagonalPreview: {
        // The end whose key has the knob is the point of interest.
        const std::size_t first = Menu_KnobKey() == 1 ? 0 : 1, other = 1 - first;
        return {at(e.diagonalPoints[first]), at(e.diagonalPoints[other]), code(e.diagonalLevels[first]),
                code(e.diagonalLevels[other]), Marks::Diagonal};
    }
    case SideMenu::GeneratorArbCopy:
    case SideMenu::GeneratorArbCopyPreview: return {at(e.copyStart), at(e.pasteTo), 0, 0, Marks::Copy};
    case SideMenu::GeneratorArbClear: return {at(e.clearStart), at(e.clearStart + e.clearLength), 0, 0, Marks::Clear};
    default: {
        const auto points = Awg_ArbPointsOf(output);
        // The edit point is held to 1 up to the table's size because it is used as an index just
        // below, less one.
        const int point = std::clamp(at(e.editPoint), 1, static_cast<int>(points.size()));
        return {point, point, points.empty() ? 0 : points[static_cast<std::size_t>(point - 1)], 0, Marks::Point};
    }
    }
}

// The first point of the detail view, counted from 0.
int DetailStart(int n, int p) {
    if (n <= DetailPoints || p <= HalfDetail) return 0;
    if (p > n - HalfDetail) return n - DetailPoints;
    return p - HalfDetail;
}
int DetailEnd(int n, int p) {
    if (n <= DetailPoints) return n;
    if (p <= HalfDetail) return DetailPoints;
    if (p > n - HalfDetail) return n;
    return p + HalfDetail - 1;
}

// Row 0 is the top, so higher codes give smaller rows. At height 280, code 8192 gives row 140,
// code 16383 gives row 1, and code 0 would give 280, one below the area, so it is held to 279.
int LevelRow(std::int32_t code, int height) {
    const float perCode = static_cast<float>(height) / (TopCode + 1);
    return std::min(height - static_cast<int>(static_cast<float>(code) * perCode), height - 1);
}

// The table's points from `first` on, `count` of them, stretched over the trace's width. Drawn straight into the
// frame: the views are larger than the pixmap that the panels share.
void DrawTrace(int first, int count, int height, int y) {
    // The caller must keep first + count within the table, as the index is not checked here. With
    // another backend no trace is drawn, while the ranges and marks around it still are.
    const auto points = Awg_ArbPointsOf(Output());
    if (AwgBackend != AwgBackendKind::BuiltIn || count <= 0) return;
    GrSetGCForeground(Gui_GcDraw, TraceColour);
    // The step is a fraction of a pixel for long tables: 4096 points give 0.125, so eight points
    // share a column and their risers merge into a vertical band. 128 points give steps 4 pixels
    // wide.
    const float step = static_cast<float>(static_cast<double>(TraceWidth) / count);
    const auto line = [&](int x0, int y0, int x1, int y1) {
        GrLine(FrameWindow, Gui_GcDraw, OverviewX + x0, y + y0, OverviewX + x1, y + y1);
    };
    for (int i = 0; i < count; ++i) {
        const int x0 = std::min(static_cast<int>(i * step), TraceWidth - 1);
        const int x1 = std::min(static_cast<int>((i + 1) * step), TraceWidth - 1);
        const int level = LevelRow(points[first + i], height);
        // Each point is held as a level until the next one and then joined by a riser, so the
        // trace shows steps and not slopes. The last point has no riser, which also keeps the read
        // of the next point inside the table.
        line(x0, level, x1, level);
        if (i + 1 < count) line(x1, level, x1, LevelRow(points[first + i + 1], height));
    }
}

// A label of the frame, on black.
void Label(int x, int baseline, const std::string& text) {
    constexpr int LabelWidth = 72, LabelHeight = 13;
    const PanelCanvas canvas(LabelWidth, LabelHeight, Colour::Black);
    canvas.text(0, LabelHeight - 2, text, LabelColour, TextMode::Left);
    canvas.showIn(FrameWindow, x, baseline - LabelHeight + 2);
}

}  // namespace

// Dashes of 5 pixels start every 10, and the last one is cut at y1 so that a marker does not run
// out of its view.
void Awg_DashedVLine(DrawableId drawable, int x, int y0, int y1) {
    for (int y = y0; y < y1; y += DashPitch) GrLine(drawable, Gui_GcDraw, x, y, x, std::min(y + DashLength, y1));
}

void Awg_DashedHLine(DrawableId drawable, int x0, int y, int length) {
    for (int x = x0; x < x0 + length; x += DashPitch) GrLine(drawable, Gui_GcDraw, x, y, x + DashLength, y);
}

double Awg_WavePeriod(int output) { return 1 / Awg_ActiveFrequency(output); }
double Awg_PreviewStartTime(int) { return 0; }
// The point count and the view's place come from the current output, and only the period from the
// argument, so pass the current output, as the callers here do. With 4096 points, p = 1000 and a 1
// ms period, the start is 744 / 4096 of it, about 0.182 ms.
double Awg_DetailStartTime(int output) {
    const int n = PointCount();
    return static_cast<float>(DetailStart(n, PointsOfMenu().p) * Awg_WavePeriod(output) / n);
}
double Awg_DetailEndTime(int output) {
    const int n = PointCount();
    return static_cast<float>(DetailEnd(n, PointsOfMenu().p) * Awg_WavePeriod(output) / n);
}
// The amplitude is taken from peak to peak around the offset: offset 1 and amplitude 2 give a high
// level of 2 and a low level of 0.
double Awg_HighLevel(int output) { return Awg_Output(output).offset + Awg_Output(output).amplitude / 2.0; }
double Awg_LowLevel(int output) { return Awg_Output(output).offset - Awg_Output(output).amplitude / 2.0; }

// Fills the whole window, so whatever was drawn in it is gone afterwards. The readout, markers and
// traces must be drawn again after this, which is why requests raise the parts together.
void Awg_DrawPreviewFrame() {
    const GrBox frame = FrameBox();
    ShowPanelWindow(FrameWindow, frame, Colour::Black);
    Gui_FillBox(FrameWindow, Colour::PanelDark, {0, 0, frame.width, frame.height});
    for (const GrBox& box : {OverviewBox, DetailBox}) {
        // The box is filled with the outline colour and then with black one pixel smaller on each
        // side, which leaves the border.
        Gui_FillBox(FrameWindow, Outline, box);
        Gui_FillBox(FrameWindow, Colour::Black, {box.x + 1, box.y + 1, box.width - 2, box.height - 2});
    }
    const int output = Output();
    constexpr int LabelDigits = 3;
    Label(75, 12, Fmt_SiValue(Awg_PreviewStartTime(output), "s", LabelDigits));
    Label(585, 12, Fmt_SiValue(Awg_WavePeriod(output), "s", LabelDigits));
    Label(2, 112, Fmt_SiValue(Awg_HighLevel(output), "V", LabelDigits));
    Label(2, 251, Fmt_SiValue((Awg_HighLevel(output) + Awg_LowLevel(output)) / 2, "V", LabelDigits));
    Label(2, 389, Fmt_SiValue(Awg_LowLevel(output), "V", LabelDigits));
    Label(75, 400, Fmt_SiValue(Awg_DetailStartTime(output), "s", LabelDigits));
    Label(585, 400, Fmt_SiValue(Awg_DetailEndTime(output), "s", LabelDigits));
}

void Awg_DrawPointReadout() {
    const int output = Output();
    AwgChannelSettings& s = Awg_Output(output);
    const int e = static_cast<int>(s.editor.editPoint), n = PointCount();
    const float volts = Awg_PointToVolts(output, e);
    // The level setting follows the table: if the point's code was changed elsewhere, the setting
    // takes up the new value here. ShownState does not include this level, so writing it while
    // drawing does not call for another redraw.
    if (volts != s.editor.editLevel) s.editor.editLevel = volts;
    // Point 1 is at time 0: with 4096 points, point 2049 lies at half the period.
    const auto t = static_cast<float>((e - 1) / static_cast<double>(n) * Awg_WavePeriod(output));
    constexpr int ReadoutWidth = 220, ReadoutHeight = 13;
    const PanelCanvas canvas(ReadoutWidth, ReadoutHeight, Colour::PanelDark);
    canvas.text(0, ReadoutHeight - 2,
                Format("%d / %d : %s, %s", e, n, Fmt_SiValue(t, "s", 5).c_str(), Fmt_SiValue(volts, "V", 3).c_str()),
                LabelColour, TextMode::Left);
    // The 13 rows from 90 on fit exactly between the overview box, which ends at 90, and the
    // detail box, which starts at 103.
    canvas.showIn(FrameWindow, FramePlace.width - ReadoutWidth - 2, 90);
    constexpr int LabelDigits = 3;
    // The detail view moves with the point, so its two time labels are written again along with
    // the readout.
    Label(75, 400, Fmt_SiValue(Awg_DetailStartTime(output), "s", LabelDigits));
    Label(585, 400, Fmt_SiValue(Awg_DetailEndTime(output), "s", LabelDigits));
}

// The traces are drawn with their marks, which lie partly under them.
void Awg_DrawOverviewMarkers();
void Awg_DrawDetailMarkers();
void Awg_DrawOverviewWave() { Awg_DrawOverviewMarkers(); }
void Awg_DrawDetailWave() { Awg_DrawDetailMarkers(); }

// The marks of the open operation, in trace pixels of one view: dashed lines at the points, a level line, the line
// of a diagonal, and for copy and paste the source and destination ranges, which lie under the trace.
struct MarkPlace {
    int x1, y1, x2, y2, copyWidth, height;
};

// Must run after the view is cleared and before the trace, since the filled ranges would cover it.
// A copy of one column or less shows no range, just its dashed lines.
void DrawRanges(const Points& points, const MarkPlace& m, int y) {
    if (points.marks != Marks::Copy || m.copyWidth <= 1) return;
    const auto fill = [&](int x, GrColour colour) {
        // The fill starts one column after the range's first, which is left to the dashed line: x
        // = 10 and a width of 20 fill columns 11 to 29. Clamping keeps the visible part of a range
        // that begins or ends outside the view, and one wholly outside gives right = left and is
        // skipped.
        const int left = std::clamp(x + 1, 0, TraceWidth), right = std::clamp(x + m.copyWidth, 0, TraceWidth);
        if (right > left) Gui_FillBox(FrameWindow, colour, {OverviewX + left, y, right - left, m.height});
    };
    // The range whose key has the knob lies on top: the destination while Paste To is edited.
    const bool pasteOnTop = Menu_KnobKey() == 3;
    fill(pasteOnTop ? m.x1 : m.x2, pasteOnTop ? SourceFill : PasteFill);
    fill(pasteOnTop ? m.x2 : m.x1, pasteOnTop ? PasteFill : SourceFill);
}

void DrawMarks(const Points& points, const MarkPlace& m, int y) {
    const auto inside = [](int x) { return x >= 0 && x < TraceWidth; };
    const auto dashedAt = [&](int x, GrColour colour) {
        if (!inside(x)) return;
        GrSetGCForeground(Gui_GcDraw, colour);
        Awg_DashedVLine(FrameWindow, OverviewX + x, y, y + m.height);
    };
    dashedAt(m.x1, MarkerColour);
    // Set again because dashedAt returns without touching the colour when the point is out of
    // view, and the trace's colour would still be in the context.
    GrSetGCForeground(Gui_GcDraw, MarkerColour);
    if (points.marks == Marks::Line || points.marks == Marks::Point) {
        Awg_DashedHLine(FrameWindow, OverviewX, y + m.y1, TraceWidth);
    }
    switch (points.marks) {
    case Marks::Line:
    case Marks::Clear: dashedAt(m.x2, MarkerColour); break;
    case Marks::Diagonal:
        dashedAt(m.x2, MarkerColour);
        // The diagonal is drawn only when its other end is in view; the line is not cut at the
        // view's edge, so a far end would take it over the frame.
        if (inside(m.x2)) {
            GrSetGCForeground(Gui_GcDraw, MarkerColour);
            GrLine(FrameWindow, Gui_GcDraw, OverviewX + m.x1, y + m.y1, OverviewX + m.x2,
                   y + std::clamp(m.y2, 0, m.height - 1));
        }
        break;
    case Marks::Copy: dashedAt(m.x2, PasteFill); break;
    default: break;
    }
}

// With 4096 points, point 2049 gives column 256. A point one past the end gives 512, outside the
// trace, so the overview's markers hold the result to 511.
int OverviewColumn(int point, int n) {
    return static_cast<int>(static_cast<float>(point - 1) / static_cast<float>(n) * TraceWidth);
}
// The width in overview pixels of the 512 points that the detail shows: 64 for a table of 4096. It
// has a meaning only for tables longer than 512.
int DetailWindowWidth(int n) { return static_cast<int>(static_cast<float>(TraceWidth) / n * TraceWidth); }

void Awg_DrawOverviewMarkers() {
    const int n = PointCount();
    const Points points = PointsOfMenu();
    const AwgEditorSettings& e = Awg_Output(Output()).editor;
    MarkPlace m{.x1 = std::min(OverviewColumn(points.p, n), TraceWidth - 1),
                .y1 = LevelRow(points.levelP, OverviewHeight),
                .x2 = std::min(OverviewColumn(points.q, n), TraceWidth - 1),
                .y2 = LevelRow(points.levelQ, OverviewHeight),
                .copyWidth = static_cast<int>(static_cast<float>(e.copyLength) / static_cast<float>(n) * TraceWidth),
                .height = OverviewHeight};
    // Clears the trace area alone. The rectangles around the detail window's place reach two
    // pixels beyond it, so their old position goes away with the redrawn frame, not here.
    Gui_FillBox(FrameWindow, Colour::Black, {OverviewX, OverviewY, TraceWidth, OverviewHeight});
    DrawRanges(points, m, OverviewY);
    DrawTrace(0, n, OverviewHeight, OverviewY);
    DrawMarks(points, m, OverviewY);
    if (n > DetailPoints) {
        // The place of the detail window.
        const int w = DetailWindowWidth(n);
        const int x = OverviewColumn(points.p, n);
        // Centres the rectangle on p and stops it at both ends, as the detail view does. For w =
        // 64, column 300 gives left = 268, column 10 gives 0 and column 500 gives 448.
        const int left = x <= w / 2 ? 0 : x > TraceWidth - w / 2 ? TraceWidth - w : x - w / 2;
        GrSetGCForeground(Gui_GcDraw, Outline);
        GrRect(FrameWindow, Gui_GcDraw, OverviewX + left - 2, OverviewY - 2, w + 4, OverviewHeight + 4);
        GrSetGCForeground(Gui_GcDraw, DetailFrame);
        GrRect(FrameWindow, Gui_GcDraw, OverviewX + left - 1, OverviewY - 1, w + 2, OverviewHeight + 2);
    }
}

void Awg_DrawDetailMarkers() {
    const int n = PointCount();
    const Points points = PointsOfMenu();
    const AwgEditorSettings& e = Awg_Output(Output()).editor;
    // For tables of up to 512 points both views show everything, so these columns are final. For
    // longer ones x1 first serves to tell which of the three window positions applies, and both
    // are then replaced.
    int x1 = OverviewColumn(points.p, n), x2 = OverviewColumn(points.q, n);
    if (n > DetailPoints) {
        // One pixel a point, in the window around p.
        const int w = DetailWindowWidth(n);
        if (x1 < w / 2) {
            x1 = points.p - 1;
            x2 = points.q - 1;
        } else if (x1 > TraceWidth - w / 2) {
            x1 = points.p - n + DetailPoints + 1;
            x2 = points.q - n + DetailPoints + 1;
        } else {
            x1 = HalfDetail;
            // A q too far to the right is put at 1024, where the marks and the range fill both
            // skip it. With p = 1000, q = 1100 gives column 356. A q far to the left comes out
            // negative and is skipped by the dashed line in the same way.
            x2 = points.q - points.p < HalfDetail ? points.q - points.p + HalfDetail : TraceWidth * 2;
        }
    }
    // Short tables are stretched over the trace, so 100 copied points of 256 take 200 pixels; from
    // 512 points on, one point is one pixel.
    const int copyWidth = n < DetailPoints ? static_cast<int>(static_cast<float>(e.copyLength) / n * TraceWidth)
                                           : static_cast<int>(e.copyLength);
    const MarkPlace m{.x1 = std::min(x1, TraceWidth - 1),
                      .y1 = LevelRow(points.levelP, DetailHeight),
                      .x2 = x2,
                      .y2 = LevelRow(points.levelQ, DetailHeight),
                      .copyWidth = copyWidth,
                      .height = DetailHeight};
    Gui_FillBox(FrameWindow, Colour::Black, {OverviewX, DetailY, TraceWidth, DetailHeight});
    DrawRanges(points, m, DetailY);
    DrawTrace(DetailStart(n, points.p), std::min(n, DetailPoints), DetailHeight, DetailY);
    DrawMarks(points, m, DetailY);
}

void Awg_RequestPreview() { AwgPreviewRequest.raise(Preview::Open); }

// What the preview shows, so that a change made anywhere (a key, a knob, a remote command) is drawn again.
std::uint64_t ShownState() {
    const AwgChannelSettings& s = Awg_Output(Output());
    std::uint64_t hash = 1469598103934665603u;
    // Order counts, as each value is mixed into the product so far. Anything new that the preview
    // displays must be mixed in here, or a change of it will not be drawn unless its code requests
    // a redraw.
    const auto mix = [&](std::uint64_t value) { hash = (hash ^ value) * 1099511628211u; };
    for (const std::uint16_t code : Awg_ArbPointsOf(Output())) mix(code);
    mix(static_cast<std::uint64_t>(MenuState.side));
    mix(static_cast<std::uint64_t>(Output()));
    mix(s.editor.editPoint);
    // Two fields share a word, the second shifted by 20 bits, so they stay apart as long as the
    // first is below 1048576.
    mix(s.editor.linePoint + (std::uint64_t{s.editor.lineLength} << 20));
    mix(s.editor.copyStart + (std::uint64_t{s.editor.pasteTo} << 20));
    mix(s.editor.clearStart + (std::uint64_t{s.editor.clearLength} << 20));
    mix(s.editor.copyLength + (std::uint64_t{s.editor.diagonalPoints[0]} << 20) +
        (std::uint64_t{s.editor.diagonalPoints[1]} << 40));
    mix(std::bit_cast<std::uint32_t>(s.editor.diagonalLevels[0]) +
        (std::uint64_t{std::bit_cast<std::uint32_t>(s.editor.diagonalLevels[1])} << 32));
    // The key under the knob belongs to the state because it chooses which end of a diagonal is p
    // and which copy range lies on top. The mask keeps it within eight bits.
    mix(std::bit_cast<std::uint32_t>(s.editor.lineLevel) + (std::uint64_t(Menu_KnobKey() & 0xff) << 32));
    mix(std::bit_cast<std::uint32_t>(s.amplitude) + (std::uint64_t{std::bit_cast<std::uint32_t>(s.offset)} << 32));
    mix(std::bit_cast<std::uint64_t>(Awg_ActiveFrequency(Output())));
    return hash;
}

namespace {

// The rows of the bus decoders lie over the waveform area: they give way to the preview while it is open, whatever
// shows them meanwhile, and come back where they were when it closes.
void HideBusRows() {
    bool shown = false;
    for (const BusDecodeView& view : BusDecodeViews) {
        for (const auto* windows : {&view.rowWindows, &view.paneWindows}) {
            for (const BackedWindow& window : *windows)
                shown = shown || Gui_GetWindowInfo(window.window(), WindowInfo::Mapped);
        }
    }
    if (!shown) return;
    for (int bus = 0; bus < BusCount; ++bus) Bus_ShowDecodeWindows(bus, false);
    AwgPreviewRequest.raise(AllParts);  // what lay under them
}

// Shows rows again just for buses that have some, and by whether the bus is on now, not by what
// was on when the preview opened.
void RestoreBusRows() {
    for (int bus = 0; bus < BusCount; ++bus) {
        if (BusDecodeViews[static_cast<std::size_t>(bus)].rows > 0) Bus_ShowDecodeWindows(bus, Bus_IsOn(bus));
    }
}

}  // namespace

void Awg_PreviewService() {
    // Kept from one opening to the next, so the state may look unchanged when the editor is opened
    // again. The check for a missing window above the comparison makes the preview appear in that
    // case.
    static std::uint64_t shown = 0;
    if (!InEditor()) return;
    HideBusRows();
    if (!Gui_WindowExists(FrameWindow)) AwgPreviewRequest.raise(Preview::Open);
    if (const std::uint64_t now = ShownState(); now != shown) {
        shown = now;
        if (Gui_WindowExists(FrameWindow)) AwgPreviewRequest.raise(AllParts);
    }
    // The frame comes first, as it shows the window and paints over all of it; the other parts
    // draw into that window.
    if (AwgPreviewRequest.take(Preview::Frame).any()) Awg_DrawPreviewFrame();
    if (AwgPreviewRequest.take(Preview::Readout).any()) Awg_DrawPointReadout();
    const bool overview =
        AwgPreviewRequest.take(Flags<Preview>(Preview::OverviewMarkers) | Preview::OverviewWave).any();
    if (overview) Awg_DrawOverviewMarkers();
    const bool detail = AwgPreviewRequest.take(Flags<Preview>(Preview::DetailMarkers) | Preview::DetailWave).any();
    if (detail) Awg_DrawDetailMarkers();
    // Open is handled last, so the parts it raises wait for the next pass, after the repaint of
    // the panels has been requested.
    if (AwgPreviewRequest.take(Preview::Open).any()) {
        Disp_RequestPanelsRepaint();
        AwgPreviewRequest.raise(AllParts);
    }
}

// What the editor changed is drawn again: the editor's operations and steps change points, readout and markers.
void Awg_RequestPreviewRedraw() { AwgPreviewRequest.raise(AllParts); }

bool Awg_ArbEditorMustClose() { return Gui_WindowExists(FrameWindow) && !InEditor(); }

bool Awg_ArbEditorShown() { return Gui_WindowExists(FrameWindow); }

void Awg_ClosePreview() {
    // The request is taken before the menu is looked at, so a Close bit is used up even if there
    // is no window to close. Leaving the editor's menus is enough to close the preview without any
    // request.
    if (!AwgPreviewRequest.take(Preview::Close).any() && !Awg_ArbEditorMustClose()) return;
    if (!Gui_WindowExists(FrameWindow)) return;
    Gui_DestroyWindow(FrameWindow);
    // Undoes HideBusRows, which the service no longer calls once the editor's menus are left. If
    // one of them is still open, the next pass hides the rows again and reopens the preview.
    RestoreBusRows();
    Disp_RequestPanelsRepaint();
}
