/*
 * Draws the calibration screen: a header with the function, point and reading, the constants of
 * the active function on the left, and the averaging, raw count and check failures on the right.
 * Dmm_CalWindowRefresh is meant to be called over and over; it closes the window when calScreen is
 * off and otherwise repaints on request or when the period has run out. A paint first collects all
 * texts below the header with their positions, then composes the window band by band from that
 * list. The values come from DmmState, DmmCalibration and the texts that the calibration and the
 * check leave.
 */
#include "scope/dmm/dmm_calscreen.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/clock.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/dmm/dmm_autocal.h"
#include "scope/dmm/dmm_calibration.h"
#include "scope/dmm/dmm_calibrator.h"
#include "scope/dmm/dmm_display.h"
#include "scope/dmm/dmm_handcal.h"
#include "scope/dmm/dmm_verify.h"
#include "scope/dmm/segment_text.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"

namespace {

using F = DmmFunction;

constexpr GrBox ScreenBox{51, 18, 600, 400};
// How far a text may reach above and below its baseline; Paint uses both to find the bands that a
// text touches.
constexpr int BandHeight = 100, TextAscent = 16, TextDescent = 6;
constexpr platform::Duration RepaintPeriod = 250ms;
constexpr GrColour Active = Rgb(0, 255, 0), Inactive = Rgb(0x20, 0x20, 0x20);
constexpr GrColour ResultColour = Rgb(0xff, 0x41, 0x00), OffsetColour = Rgb(0, 255, 0);
constexpr std::string_view OhmSign = "\u03a9";
constexpr int HeaderY = 18, ConstantsX = 10, ConstantsY = 85, ConstantsPitch = 15, ValuesX = 320;
constexpr int ReportX = 480;
constexpr int EdgeBarWidth = 5;
constexpr GrColour EdgeBarColour = Colour::Ivory;
constexpr std::size_t ReportLines = 30;
constexpr GrColour ReportColour = Colour::Red;
// The ten samples stand at 40 to 220, so the summary at 240 is the next row; an eleventh sample
// would be drawn over it.
constexpr int AverageCountX = 290, AverageFirstY = 40, AveragePitch = 20, AverageSummaryY = 240;

DrawableId Screen;
platform::Duration NextPaint{0};

// One line of the constants page: a name and the slots that it shows.
struct ConstantLine {
    const char* name;
    std::vector<int> slots;
};

// clang-format off
const std::vector<ConstantLine> VoltPage{
    {"zero", {41, 42}}, {"AC60m", {43}}, {"AC600m", {44}}, {"zero", {45, 46, 47}}, {"AC6", {49}}, {"AC60", {50}},
    {"AC600", {51}}, {"zero", {17, 18, 19, 20}}, {"DC60m", {21}}, {"DC60m", {22}}, {"DC600m", {23}},
    {"DC600m", {24}}, {"zero", {25, 26, 27, 28}}, {"zero", {29, 30, 31, 32}}, {"DC6", {33}}, {"DC6", {34}},
    {"DC60", {35}}, {"DC60", {36}}, {"DC600", {37}}, {"DC600", {38}}, {"DC1000", {39}}, {"DC1000", {40}}};
// Where a name comes twice, the first line is the gain for positive readings and the second for
// negative ones, as with slots 81 and 82.
const std::vector<ConstantLine> CurrentPage{
    {"zero", {89, 90}}, {"AC60m", {91}}, {"AC600m", {92}}, {"zero", {93}}, {"ACA", {94}},
    {"zero", {77, 78, 79, 80}}, {"DC60m", {81}}, {"DC60m", {82}}, {"DC600m", {83}}, {"DC600m", {84}},
    {"zero", {85, 86}}, {"DCA", {87}}, {"DCA", {88}}};
// The gain of range r is in slot 8 + r: 6k is range 3, slot 11. Slots 8 and 16, the eighth range,
// are not shown.
const std::vector<ConstantLine> OhmPage{
    {"zero", {1, 2, 3, 4}}, {"zero", {5, 6, 7}}, {"60", {9}}, {"600", {10}}, {"6k", {11}}, {"60k", {12}},
    {"600k", {13}}, {"6M", {14}}, {"60M", {15}}};
const std::vector<ConstantLine> BeepPage{{"Beep", {0}}};
const std::vector<ConstantLine> NoPage{};
// clang-format on

const std::vector<ConstantLine>& PageOf(F f) {
    // Relies on the order of DmmFunction: everything up to DcMv shares the voltage page, and what
    // follows up to DcA the current page. A function put elsewhere in the enumeration would show
    // the wrong constants.
    if (f <= F::DcMv) return VoltPage;
    if (f <= F::DcA) return CurrentPage;
    if (f == F::Ohm) return OhmPage;
    if (f == F::Continuity) return BeepPage;
    return NoPage;
}

std::string LineText(const ConstantLine& line) {
    std::string text = line.name;
    for (const int slot : line.slots) {
        const double value = DmmCalibration.slots[static_cast<std::size_t>(slot)];
        // Gains are small values per count, hence 15 decimals: 0.00125 shows as 0.001250000000000,
        // while a count of 12 shows as 12.
        text += Dmm_SlotType(slot) == DmmSlotType::Real ? Format(" %.15f", value)
                                                        : Format(" %lld", static_cast<long long>(value));
    }
    return text;
}

std::string UnitOf(F f) {
    switch (f) {
    case F::AcV:
    case F::DcV: return "V";
    case F::AcMv:
    case F::DcMv: return "mV";
    case F::AcMa:
    case F::DcMa: return "mA";
    case F::AcA:
    case F::DcA: return "A";
    case F::Ohm: {
        const int range = DmmState.autoRange;
        // Ranges 3 to 5 read in kilohms and those from 6 up in megohms, so range 5 gives "k " and
        // range 6 "M" before the sign.
        return range < 3 ? std::string(OhmSign) : (range <= 5 ? "k " : "M") + std::string(OhmSign);
    }
    default: return "";
    }
}

std::string ResultText() {
    // A result of the automatic calibration hides that of the check; the check's shows only while
    // the other is empty.
    const std::string check = Dmm_CheckTestResult(), autoCal = Dmm_AutoCalResult();
    return !autoCal.empty() ? autoCal : check;
}

struct ScreenText {
    int x, y;
    std::string text;
    GrColour colour;
};

std::vector<ScreenText> Texts() {
    std::vector<ScreenText> texts{
        {ValuesX, HeaderY, CalibratorLastOutput, Colour::White},
        {550, HeaderY, ResultText(), ResultColour},
        {ValuesX, 260, Format("%lld", static_cast<long long>(DmmState.rawCount.load())), Colour::White},
        {AverageCountX, HeaderY, Format("%d", DmmAverageText.count), Colour::White},
        {ValuesX, AverageSummaryY, DmmAverageText.summary, Colour::White},
    };
    const std::vector<std::string>& failures = Dmm_CheckTestFailures();
    // Failures past the first 30 are left out of the list, not scrolled.
    for (std::size_t k = 0; k < std::min(failures.size(), ReportLines); ++k)
        texts.push_back({ReportX, AverageFirstY + AveragePitch * static_cast<int>(k), failures[k], ReportColour});
    for (std::size_t k = 0; k < DmmAverageText.lines.size(); ++k)
        texts.push_back(
            {ValuesX, AverageFirstY + AveragePitch * static_cast<int>(k), DmmAverageText.lines[k], Colour::White});
    if (Dmm_HandTuneActive())
        texts.push_back({ValuesX, 280, Format("%.4f", static_cast<double>(DmmState.handOffset)), OffsetColour});
    int y = ConstantsY;
    for (const ConstantLine& line : PageOf(DmmState.activeFunction)) {
        texts.push_back({ConstantsX, y, LineText(line), Colour::White});
        y += ConstantsPitch;
    }
    return texts;
}

// The screen is taller than the shared canvas: it is composed and shown in bands, the header in the first.
void Paint() {
    // Collected once, before the bands: the raw count can change during a paint, and a text that
    // crosses a band edge would then show halves of two different values.
    const std::vector<ScreenText> texts = Texts();
    ShowPanelWindow(Screen, ScreenBox, Colour::Black);
    // With a height of 400 this makes four bands, at 0, 100, 200 and 300. Coordinates inside a
    // band are those of the screen less top.
    for (int top = 0; top < ScreenBox.height; top += BandHeight) {
        const PanelCanvas band(ScreenBox.width, BandHeight, Colour::Black);
        // The edge bars and the frame of the whole screen, of which each band shows its own rows.
        for (const int x : {0, ScreenBox.width - EdgeBarWidth})
            Gui_FillBox(band.drawable(), EdgeBarColour, {x, 0, EdgeBarWidth, BandHeight});
        // Drawn at full size and shifted up by top, so that the frame's top and bottom edges
        // appear only in the outer bands and not at every seam.
        Gui_DrawStyleBox(band.drawable(), BoxStyle::BackgroundWhiteEdge, 0, -top, ScreenBox.width, ScreenBox.height);
        if (top == 0) Dmm_CalDrawHeader(band);
        // A text whose baseline is near the edge is drawn into both bands that it touches.
        for (const ScreenText& t : texts)
            if (t.y - top > -TextDescent && t.y - top < BandHeight + TextAscent)
                band.text(t.x, t.y - top, t.text, t.colour, TextMode::Left);
        band.showIn(Screen, 0, top);
    }
}

}  // namespace

// Uses the coordinates of the first band, the only one it is drawn into here, so everything in it
// has to fit in the top 100 rows.
void Dmm_CalDrawHeader(const PanelCanvas& canvas) {
    const F f = DmmState.activeFunction;
    canvas.text(5, HeaderY, "DMMCal", Colour::White, TextMode::Left);
    canvas.text(60, HeaderY, "AC", Dmm_IsAc(f) ? Active : Inactive, TextMode::Left);
    canvas.text(80, HeaderY, "DC", Dmm_IsDc(f) ? Active : Inactive, TextMode::Left);
    Dmm_DrawDiodeIcon(canvas.drawable(), f == F::Diode ? Active : Inactive, 102, 6);
    Dmm_DrawBeepIcon(canvas.drawable(), f == F::Continuity ? Active : Inactive, 120, 11);
    canvas.text(140, HeaderY, OhmSign, f == F::Ohm ? Active : Inactive, TextMode::Left);
    canvas.text(150, HeaderY, "TEMP", f == F::Temperature ? Active : Inactive, TextMode::Left);
    // Starts empty, so a point for which no label is filled in shows nothing.
    std::string label;
    Dmm_CalPointLabel(DmmState.calPoint, label);
    canvas.text(200, HeaderY, label, Active, TextMode::Left);
    // Comes before the digits, so that they are drawn from the reading text as it stands after
    // formatting.
    Dmm_CalFormatReading();
    Dmm_DrawBigDigits(canvas, DmmState.readingText.data());
    canvas.text(220, 70, UnitOf(f), Active, TextMode::Left);
}

void Dmm_CalWindowRefresh() {
    if (!DmmState.calScreen) return Dmm_CloseCalWindows();
    const platform::Duration now = platform::Now();
    // The request is asked for first, so it is taken even when a paint is due anyway and does not
    // cause a second one. After a paint at 1000 ms the next is due at 1250 ms; a requested one at
    // 1100 ms moves that to 1350 ms.
    if (!DmmState.requests.take(DmmRequest::RepaintCalPage) && now < NextPaint) return;
    NextPaint = now + RepaintPeriod;
    Paint();
}

// Only raises flags: the page itself is painted by the next Dmm_CalWindowRefresh, without waiting
// for the period.
void Dmm_CalPageBack() {
    DmmState.requests.raise(DmmRequest::RepaintCalPage);
    AppPanelEraseFlags.raise(AppPanel::Multimeter);
}

// Runs on every refresh while calScreen is off, so it has to bear repetition. Setting NextPaint to
// zero lets the screen paint at once when it is opened again.
void Dmm_CloseCalWindows() {
    Gui_DestroyWindow(Screen);
    NextPaint = platform::Duration{0};
}
