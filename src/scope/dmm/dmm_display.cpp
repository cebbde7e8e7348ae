// The meter's readout: the window of large digits, or a strip in the badge stack where the window cannot go; and
// the meter's menus.
#include "scope/dmm/dmm_display.h"

#include <array>
#include <string>

#include "base/text.h"
#include "scope/core/key_state.h"
#include "scope/core/view_code.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/dmm/dmm_calscreen.h"
#include "scope/dmm/dmm_engine.h"
#include "scope/dmm/dmm_measure.h"
#include "scope/dmm/dmm_texts.h"
#include "scope/dmm/dvm.h"
#include "scope/dmm/segment_text.h"
#include "scope/dmm/seven_segment.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/presence.h"
#include "scope/seams/option_hooks.h"
#include "scope/ui/badges.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

using F = DmmFunction;

// Shows the meter's reading on screen and runs its menus. Dmm_UiService brings the texts up to
// date, and Dmm_CheckSwitchAndPaint compares them with the copy in Shown and raises a paint flag
// when something differs. Dmm_PaintReadout then draws from that copy, as a strip when cursors or
// XY need the room and as a window otherwise. The menu keys change DmmState, mostly through the
// engine, and ask for the affected menu items to be redrawn. RangeRows ties the menu to the
// engine: its row numbers are the range or thermocouple numbers.
constexpr GrBox WindowBox{51, 31, 240, 94};
constexpr int LowWindowY = 110;
constexpr GrColour Active = Rgb(0, 255, 0), Inactive = Rgb(0x20, 0x20, 0x20);
constexpr std::string_view Ohm = "\u03a9", Degree = "\u00b0";
constexpr int HoldMarkX = 167, HoldMarkY = 4, StripHoldMarkX = 171, StripHoldMarkY = 1;
constexpr int HoldMarkWidth = 13, HoldMarkHeight = 16;

// Dmm_PaintReadout destroys one of these before it paints the other, so the window and the strip
// do not stand together.
DrawableId Window, Strip;
// In the order of DmmFunction, whose number is the index here and the row of the function list.
constexpr std::array<const char*, DmmFunctionCount> FunctionNames{"ACV", "DCV", "ACmV", "DCmV",  "ACmA", "DCmA",
                                                                  "ACA", "DCA", "OHM",  "Diode", "BEEP", "TEMP"};
// The texts as of the last detected change. Dmm_CheckSwitchAndPaint writes them and the painters
// read them, so what is drawn is what was compared.
DmmTexts Shown;
bool ShownSwitching = false, ShownHold = false;
// The activity mark changes with each refresh of the texts, so it stands still in HOLD and while the meter settles.
bool BlinkOn = false;
// The earliest time for the next change of the mark; zero lets the first one come at once.
platform::Duration NextBlink{0};
constexpr platform::Duration BlinkPeriod = 200ms;

bool CursorsOn() { return CursorSets.main.mode != CursorMode::Off; }
// Decides the form of the readout. The painter, the change check and Dmm_IsReadoutShown all ask
// here, so they agree.
bool ShowsStrip() { return CursorsOn() || DisplayModeState == DisplayMode::Xy; }

// The range's label and the unit of the reading.
std::pair<std::string, std::string> RangeAndUnit(bool strip) {
    const F f = DmmState.selectedFunction;
    const int r = DmmState.selectedRange;
    const std::string autoText = "Auto";
    switch (f) {
    case F::AcV:
    case F::DcV: {
        // ACV has one fixed range fewer than DCV, so its last label is repeated to fill the fifth
        // place that the clamp to 0..4 can reach.
        constexpr std::array<const char*, 5> Ac{"Auto", "5", "50", "750", "750"}, Dc{"Auto", "5", "50", "500", "1000"};
        const std::string label = (f == F::AcV ? Ac : Dc)[static_cast<std::size_t>(std::clamp(r, 0, 4))];
        return {r == 0 ? label : label + "V", "V"};
    }
    case F::AcMv:
    case F::DcMv: return {r == 0 ? autoText : (r == 1 ? "50mV" : "500mV"), "mV"};
    case F::AcMa:
    case F::DcMa: return {r == 0 ? autoText : (r == 1 ? "50mA" : "500mA"), "mA"};
    case F::AcA:
    case F::DcA: return {strip ? "10A" : "10 A", "A"};
    case F::Ohm: {
        // In Auto the label stays "Auto", but the prefix of the unit must follow the range the
        // meter has chosen. With range 4 in force the reading is in kilohms; with range 6 it is in
        // megohms.
        const int shown = r == 0 ? DmmState.rangeInForce.load() : r;
        const std::string prefix = shown >= 6 ? "M" : shown >= 3 ? "k" : "";
        constexpr std::array<const char*, 8> Labels{"Auto", "50", "500", "5k", "50k", "500k", "5M", "50M"};
        const std::string label = Labels[static_cast<std::size_t>(std::clamp(r, 0, 7))];
        return {r == 0 ? label : label + std::string(Ohm), prefix + std::string(Ohm)};
    }
    case F::Diode: return {"", "V"};
    // The strip alone names the unit of continuity; the window leaves it blank.
    case F::Continuity: return {"", strip ? std::string(Ohm) : ""};
    case F::Temperature: {
        constexpr std::array<const char*, ThermocoupleCount> Types{"B", "E", "J", "K", "N", "R", "S", "T"};
        return {Types[static_cast<std::size_t>(DmmState.thermocouple)],
                std::string(Degree) + (DmmState.fahrenheit ? "F" : "C")};
    }
    }
    return {};
}

}  // namespace

void Dmm_DrawDiodeIcon(DrawableId drawable, GrColour colour, int x, int y) {
    GrSetGCForeground(Gui_GcDraw, colour);
    // The given point is the upper left corner of the triangle, not the middle of the icon. The
    // triangle points right with its tip at (x + 5, y + 5), and the wires reach from x - 3 to x +
    // 9.
    const std::array<GrXy, 3> arrow{{{x, y}, {x + 5, y + 5}, {x, y + 10}}};
    GrFillPoly(drawable, Gui_GcDraw, arrow);
    GrLine(drawable, Gui_GcDraw, x + 6, y, x + 6, y + 10);
    GrLine(drawable, Gui_GcDraw, x - 3, y + 5, x + 5, y + 5);
    GrLine(drawable, Gui_GcDraw, x + 5, y + 5, x + 9, y + 5);
}

// A loudspeaker's cone and three arcs of sound.
void Dmm_DrawBeepIcon(DrawableId drawable, GrColour colour, int x, int y) {
    GrSetGCForeground(Gui_GcDraw, colour);
    // Here the given point is the centre of the cone. That is why the window passes y = 11 for
    // this icon and y = 6 for the diode, whose middle lies 5 lower: both end up on one line.
    GrFillEllipse(drawable, Gui_GcDraw, x, y, 2, 2);
    for (const auto& [dx, radius, reach] : {std::tuple{5, 2, 5}, std::tuple{7, 3, 7}, std::tuple{10, 4, 10}})
        GrArc(drawable, Gui_GcDraw, x + dx, y, radius, radius, {0, reach}, {0, -reach}, GrArcStyle::Arc);
}

void Dmm_DrawBigDigits(const PanelCanvas& canvas, const std::string& text) {
    // Catches the "-----" of ShownReading as well, so the number drawing below does not get a text
    // without digits.
    if (text.starts_with("---")) return Dmm_DrawSegmentDashes(canvas, {35, 70, 105, 140, 175}, 44, Active);
    if (text.starts_with("-OL") || text.starts_with("OL")) {
        // The sign sits at mid height, at the same y as the dashes, and left of the O, which stays
        // in place with or without it.
        if (text[0] == '-') canvas.glyph(75, 44, SegmentDash, Active);
        canvas.glyph(105, 25, SegmentO, Active);
        canvas.glyph(140, 25, SegmentL, Active);
        return;
    }
    Dmm_DrawSegmentNumber(canvas, text, {}, Active);
}

namespace {

// The window's contents: the function marks, the digits, the extremes, the range and unit, and the HOLD mark.
void Dmm_DrawPanel(const PanelCanvas& canvas, const std::string& reading) {
    // The marks follow the function the meter is running, whereas RangeAndUnit follows the
    // selected one. During a switch the two can differ, and ShownReading puts dashes in place of
    // the digits meanwhile.
    const F f = DmmState.activeFunction;
    // Unlit marks are drawn in dark grey rather than left out, like the unlit segments of a real
    // display.
    const auto lit = [f](bool on) { return on ? Active : Inactive; };
    canvas.text(10, 18, "DMM", Colour::White, TextMode::Left);
    canvas.text(10, 30, "*", lit(BlinkOn), TextMode::Left);
    canvas.text(40, 18, "AC", lit(Dmm_IsAc(f)), TextMode::Left);
    canvas.text(60, 18, "DC", lit(Dmm_IsDc(f)), TextMode::Left);
    Dmm_DrawDiodeIcon(canvas.drawable(), lit(f == F::Diode), 82, 6);
    Dmm_DrawBeepIcon(canvas.drawable(), lit(f == F::Continuity), 100, 11);
    canvas.text(120, 18, Ohm, lit(f == F::Ohm), TextMode::Left);
    canvas.text(130, 18, "TEMP", lit(f == F::Temperature), TextMode::Left);
    Dmm_DrawBigDigits(canvas, reading);
    const bool extremes = DmmState.minMax;
    canvas.text(10, 90, "Max:", Active, TextMode::Left);
    // Without MIN/MAX recording there are no extremes to show, so the texts are replaced by
    // dashes.
    canvas.text(70, 90, extremes ? Shown.max : "---", Active);
    canvas.text(120, 90, "Min:", Active, TextMode::Left);
    canvas.text(180, 90, extremes ? Shown.min : "---", Active);
    const auto [range, unit] = RangeAndUnit(false);
    canvas.text(185, 18, range, Active, TextMode::Left);
    canvas.text(215, 70, unit, Active, TextMode::Left);
    // The two icons leave their own colour in the shared drawing context, so it is set again for
    // the frame of the mark.
    GrSetGCForeground(Gui_GcDraw, lit(DmmState.hold));
    GrRect(canvas.drawable(), Gui_GcDraw, HoldMarkX, HoldMarkY, HoldMarkWidth, HoldMarkHeight);
    canvas.text(170, 18, "H", lit(DmmState.hold), TextMode::Left);
}

}  // namespace

// For the meter's own window only the split view matters here, since XY turns the readout into the
// strip.
bool Dmm_WindowsStandLow() { return Disp_IsSplitView() || DisplayModeState == DisplayMode::Xy; }

namespace {

void Dmm_PaintWindow(const std::string& reading) {
    GrBox box = WindowBox;
    // Only y changes, from 31 to 110; the window keeps its size and its left edge.
    if (Dmm_WindowsStandLow()) box.y = LowWindowY;
    const PanelCanvas canvas = PanelCanvas::framed(box.width, box.height, SeeThroughColour);
    Dmm_DrawPanel(canvas, reading);
    ShowPanelWindow(Window, box);
    canvas.showIn(Window);
}

void Dmm_PaintStrip(const std::string& reading) {
    const auto place = Panel_BadgePlace(Badge::Multimeter);
    // Without a place in the badge stack there is nowhere to draw, and the strip is left as it is.
    if (!place) return;
    const PanelCanvas canvas = PanelCanvas::framed(place->width, place->height, SeeThroughColour);
    const F f = DmmState.activeFunction;
    canvas.text(6, PanelBaseline, "DMM", Colour::White, TextMode::Left);
    // The strip has room for one mark, so it draws that of the running function instead of a row
    // of lit and unlit ones.
    if (f == F::Diode) {
        Dmm_DrawDiodeIcon(canvas.drawable(), Active, 65, 4);
    } else if (f == F::Continuity) {
        Dmm_DrawBeepIcon(canvas.drawable(), Active, 62, 10);
    } else {
        // Diode and continuity were dealt with above, so what remains after AC, DC and temperature
        // is resistance.
        const std::string mode = Dmm_IsAc(f)           ? "AC"
                                 : Dmm_IsDc(f)         ? "DC"
                                 : f == F::Temperature ? "TEMP"
                                                       : std::string(Ohm);
        canvas.text(65, PanelBaseline, mode, Active);
    }
    canvas.text(115, PanelBaseline, reading, Active);
    const auto [range, unit] = RangeAndUnit(true);
    canvas.text(149, PanelBaseline, unit, Active, TextMode::Left);
    const GrColour holdColour = DmmState.hold ? Active : Inactive;
    GrSetGCForeground(Gui_GcDraw, holdColour);
    GrRect(canvas.drawable(), Gui_GcDraw, StripHoldMarkX, StripHoldMarkY, HoldMarkWidth, HoldMarkHeight);
    canvas.text(174, PanelBaseline, "H", holdColour, TextMode::Left);
    canvas.text(199, PanelBaseline, range, Active, TextMode::Left);
    ShowPanelWindow(Strip, *place);
    canvas.showIn(Strip);
}

std::string ShownReading() {
    // While a switch is pending the last reading still belongs to the old function, so dashes
    // stand in for it. Dmm_CheckSwitchAndPaint uses the same condition and must keep to it, or the
    // dashes would appear or vanish without a repaint.
    return DmmState.activeFunction != DmmState.selectedFunction || DmmState.paused ? "-----" : Shown.reading;
}

std::vector<std::string> RangeRows() {
    const auto rows = [](std::initializer_list<const char*> texts) {
        return std::vector<std::string>(texts.begin(), texts.end());
    };
    // Row 0 is Auto, so the row number is the range number: "50V" in DCV is row 2 and range 2. For
    // temperature the rows are the thermocouple types in the order of their enumeration. Functions
    // without a choice give an empty list, which greys the range key.
    switch (DmmState.selectedFunction) {
    case F::AcV: return rows({"Auto", "5V", "50V", "750V"});
    case F::DcV: return rows({"Auto", "5V", "50V", "500V", "1000V"});
    case F::AcMv:
    case F::DcMv: return rows({"Auto", "50mV", "500mV"});
    case F::AcMa:
    case F::DcMa: return rows({"Auto", "50mA", "500mA"});
    case F::Ohm: return rows({"Auto", "50", "500", "5k", "50k", "500k", "5M", "50M"});
    case F::Temperature: return rows({"B", "E", "J", "K", "N", "R", "S", "T"});
    default: return {};
    }
}

// The row of the range list that is in force: the thermocouple type in temperature.
int RangeRow() {
    return DmmState.selectedFunction == F::Temperature ? static_cast<int>(DmmState.thermocouple)
                                                       : DmmState.selectedRange;
}

// The counterpart of RangeRow: the row goes to the thermocouple type or to the range, by the same
// test of the function.
void ChooseRangeRow(int row) {
    if (DmmState.selectedFunction == F::Temperature)
        Dmm_SelectThermocouple(static_cast<Thermocouple>(row));
    else
        Dmm_SelectRange(row);
    Menu_RequestBottomItemRedraw(DmmKey::MinMax);
}

// A new function changes the page variant, the text of the range key and the greying of MIN/MAX,
// so these items are redrawn together.
void RedrawSelections() {
    for (const int key :
         {DmmSideKey::Function, DmmSideKey::Range, DmmSideKey::TemperatureUnit, DmmSideKey::ReferenceTemp})
        Menu_RequestSideItemRedraw(key);
    for (const int key : {DmmKey::Setup, DmmKey::MinMax}) Menu_RequestBottomItemRedraw(key);
}

// A change of function, refused with a message while a high voltage is read. Temperature hands the knob to its
// reference; any other function leaves the knob unattached.
void ChooseFunction(int row) {
    if (Dmm_FunctionChangeBlocked()) return Msg_Show(Message::MeasureOutOfRange);
    // When the engine refuses the change, the knob and the menu keep their state.
    if (!Dmm_SelectFunction(static_cast<F>(row))) return;
    MenuKeyState[BottomMenu::Multimeter].knobKey =
        row == static_cast<int>(F::Temperature) ? DmmSideKey::ReferenceTemp : 0;
    RedrawSelections();
}

// The reference temperature moves by a tenth of a degree Celsius an event, however fast the knob turns; as with every
// value of a knob, a positive count lowers it.
void Dmm_KnobMenu177(int count) {
    // Rounding to whole tenths first drops any finer remainder. A reference set remotely as 77.5
    // degrees Fahrenheit is held as about 25.28 Celsius; it rounds to 253 tenths, and a count of 1
    // makes it 252, or 25.2.
    const float tenths = std::round(DmmState.referenceTemp * 10) - static_cast<float>(Key_LimitCount(count));
    Dmm_SetReferenceTemp(tenths / 10);
    Menu_RequestSideItemRedraw(DmmSideKey::ReferenceTemp);
}

std::string ReferenceTempText() {
    const float celsius = DmmState.referenceTemp;
    // One knob step of 0.1 Celsius is 0.18 Fahrenheit, so in that unit the shown value moves by
    // 0.1 or 0.2 in turn: 77.0, 77.2, 77.4, 77.5.
    return Format("%.1f", DmmState.fahrenheit ? celsius * FahrenheitPerCelsius + FahrenheitAtZero : celsius);
}

// Serves both the look of the keys and Dmm_KeyAction, so a greyed key does nothing, whether
// pressed on the panel or through a remote command.
bool KeyGreyed(int key) {
    const F f = DmmState.selectedFunction;
    // With the meter off, just the DMM key stays usable. The test needs Setup, MIN/MAX and HOLD to
    // have consecutive key numbers.
    if (!DmmState.displayOn) return key >= DmmKey::Setup && key <= DmmKey::Hold;
    if (key == DmmKey::MinMax) return f == F::Diode || f == F::Continuity;
    if (key == DmmKey::Hold) return f == F::Continuity;
    return false;
}

bool IsTemperature() { return DmmState.selectedFunction == F::Temperature; }

// The page of diode and continuity has the function key alone; the ampere page shows its one range.
bool HasRangeKey(F function) { return function != F::Diode && function != F::Continuity; }

// The row must lie below Dmm_RangeCount; at() throws for one past the end.
std::string RangeRowText(int row) { return RangeRows().at(static_cast<std::size_t>(row)); }

}  // namespace

// Zero for the ampere functions, diode and continuity. The range key is then greyed and its list
// does not open.
int Dmm_RangeCount() { return static_cast<int>(RangeRows().size()); }

void Dmm_DrawRangeListEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, RangeRowText(entry)); }

bool Dmm_IsOn() { return DmmState.displayOn; }

// True for the strip alone; with the large window on screen it returns false.
bool Dmm_IsReadoutShown() { return DmmState.displayOn && ShowsStrip(); }

namespace {

// The data log, frequency response and impedance views keep the screen to themselves.
bool AnalysisViewShown() { return AppView_IsDataLogView() || AppView_IsFraView() || AppView_IsImpedanceView(); }

}  // namespace

void Dmm_PaintReadout() {
    // Nothing is drawn or removed in these cases; taking the readout away is left to
    // Dmm_DestroyReadout.
    if (!DmmState.displayOn || !Panel_IsBadgeRowShown() || Disp_IsSplitLayout()) return;
    if (AnalysisViewShown()) {
        // The frequency response view has the window removed; the others merely leave it as it is.
        if (AppView_IsFraView()) Gui_DestroyWindow(Window);
        return;
    }
    const std::string reading = ShownReading();
    if (ShowsStrip()) {
        // The other form is removed first, since cursors or XY may have been switched since the
        // last paint.
        Gui_DestroyWindow(Window);
        Dmm_PaintStrip(reading);
    } else {
        Dmm_DestroyStrip();
        Dmm_PaintWindow(reading);
    }
}

void Dmm_DestroyStrip() { Gui_DestroyWindow(Strip); }

void Dmm_DestroyReadout() {
    Gui_DestroyWindow(Window);
    Dmm_DestroyStrip();
}

// Asks the thread for the function switch that a change of selection waits for, and repaints the readout when what
// it shows has changed.
void Dmm_CheckSwitchAndPaint() {
    // Kept between calls to notice the move between window and strip, which changes the badge
    // stack as well as the readout.
    static bool stripShown = false;
    if (DmmState.paused) {
        // The request is raised again on each pass for as long as the meter is paused. The lock
        // covers just this, and is released before the texts are fetched.
        const std::scoped_lock lock(DmmThreadLock);
        DmmState.requests.raise(DmmRequest::Switch);
    }
    const DmmTexts texts = Dmm_CurrentTexts();
    const bool switching = DmmState.activeFunction != DmmState.selectedFunction || DmmState.paused;
    const bool strip = ShowsStrip();
    const platform::Duration now = platform::Now();
    // The mark changes only once the meter has settled, outside HOLD and a switch, and 200 ms or
    // more after the last change. At its fastest it is lit for 200 ms and dark for 200 ms.
    const bool blinks = DmmState.settleCount == 0 && !DmmState.hold && !switching && now >= NextBlink;
    if (blinks) {
        BlinkOn = !BlinkOn;
        NextBlink = now + BlinkPeriod;
    }
    // A blink alone is reason enough to repaint, even with unchanged texts. Anything new that the
    // readout shows needs a comparison here, or its change stays unseen until something else
    // differs.
    if (!blinks && texts.reading == Shown.reading && texts.max == Shown.max && texts.min == Shown.min &&
        switching == ShownSwitching && DmmState.hold == ShownHold && strip == stripShown)
        return;
    if (strip != stripShown) Gui_UpdateBadge(Badge::Multimeter);
    // The copies are updated before the flag is raised, because the painter draws from them and
    // not from the engine.
    Shown = texts;
    ShownSwitching = switching;
    ShownHold = DmmState.hold;
    stripShown = strip;
    AppPanelPaintFlags.raise(AppPanel::Multimeter);
}

void Dmm_UiService() {
    if (!DmmState.displayOn) return;
    // Must come before the check, which would otherwise compare the texts of the previous pass.
    Dmm_UpdateReadingTexts();
    Dmm_CheckSwitchAndPaint();
}

void Dmm_RedrawOnRequest() {
    if (!DmmState.requests.take(DmmRequest::Close)) return;
    // One request serves two screens. With the calibration screen open it is that one which
    // closes, and the meter is reset; otherwise the readout is erased.
    if (DmmState.calScreen) {
        DmmState.calScreen = false;
        Dmm_ResetMeter();
        Dmm_CloseCalWindows();
    } else {
        AppPanelEraseFlags.raise(AppPanel::Multimeter);
    }
}

void Dmm_RequestWindowRebuild() {
    if (DmmState.displayOn) AppPanelPaintFlags.raise(AppPanel::Multimeter);
}

void Dmm_SwitchDisplay(bool on) {
    // A repeated ON or OFF stops here, so the meter is not opened or closed twice in a row.
    if (on == DmmState.displayOn) return;
    if (on) {
        // The DVM is switched off before the meter opens.
        Dvm_Off();
        Dmm_Open();
        AppPanelPaintFlags.raise(AppPanel::Multimeter);
    } else {
        Dmm_Close();
        AppPanelEraseFlags.raise(AppPanel::Multimeter);
    }
    Gui_UpdateBadge(Badge::Multimeter);
    Menu_SelectBottomKey(BottomMenu::Multimeter, DmmKey::Display);
    // The greying of these three keys depends on whether the meter is on, so their look changes
    // with it.
    for (const int key : {DmmKey::Setup, DmmKey::MinMax, DmmKey::Hold}) Menu_RequestBottomItemRedraw(key);
}

// Used by the menu keys and by the remote setters alike. Setup has no case, since its menu record
// opens the Mode page by itself.
void Dmm_KeyAction(int key) {
    if (KeyGreyed(key)) return;
    switch (key) {
    case DmmKey::Display: Dmm_SwitchDisplay(!DmmState.displayOn); return;
    case DmmKey::MinMax:
        Dmm_SetMinMax(!DmmState.minMax);
        Menu_RequestBottomItemRedraw(DmmKey::MinMax);
        return;
    case DmmKey::Hold:
        Dmm_SetHold(!DmmState.hold);
        Menu_RequestBottomItemRedraw(DmmKey::Hold);
        return;
    default: return;
    }
}

void Dmm_SideKeyAction(int key) {
    switch (key) {
    case DmmSideKey::Function:
        Menu_ToggleSideList(DmmSideKey::Function);
        Menu_RequestSideItemRedraw(DmmSideKey::Range);
        break;
    case DmmSideKey::Range:
        // An empty list is not opened.
        if (Dmm_RangeCount() > 0) Menu_ToggleSideList(DmmSideKey::Range);
        break;
    case DmmSideKey::TemperatureUnit:
        if (!IsTemperature()) break;
        // Only the unit of display changes. The reference temperature stays stored in Celsius, but
        // its text is converted, so both keys are redrawn.
        DmmState.fahrenheit = !DmmState.fahrenheit;
        Menu_RequestSideItemRedraw(DmmSideKey::TemperatureUnit);
        Menu_RequestSideItemRedraw(DmmSideKey::ReferenceTemp);
        break;
    case DmmSideKey::ReferenceTemp:
        if (IsTemperature()) Menu_RequestListClose();
        break;
    default: break;
    }
}

namespace {

// The function given here fixes only which keys the page has. The callbacks read DmmState when
// they are called, so texts and rows follow the current selection and not the moment of
// registration.
SideMenuDef ModePage(F function) {
    const bool ranged = HasRangeKey(function), temperature = function == F::Temperature;
    // A record left empty makes an empty key, so the later keys keep their positions on pages
    // without a range or temperature settings.
    MenuItemRecord range{};
    if (ranged)
        range = {.label = N_("Range"),
                 .value =
                     [] {
                         const std::vector<std::string> rows = RangeRows();
                         const int index = RangeRow();
                         // The ampere functions have a range key but no rows, so no index can fit
                         // and the fixed text "10A" is shown.
                         return index >= 0 && index < static_cast<int>(rows.size())
                                    ? rows[static_cast<std::size_t>(index)]
                                    : std::string("10A");
                     },
                 .greyed = [] { return Dmm_RangeCount() == 0; },
                 .press = [] { Dmm_SideKeyAction(DmmSideKey::Range); },
                 .list = {.count = Dmm_RangeCount,
                          .index = RangeRow,
                          .text = RangeRowText,
                          .choose = ChooseRangeRow,
                          .drawText = Dmm_DrawRangeListEntry}};
    MenuItemRecord unit{}, referenceTemp{};
    if (temperature) {
        // The choices stand in the order of the flag: false is Celsius, true is Fahrenheit.
        unit = {
            .label = N_("Unit"), .choices = "\u00b0C|\u00b0F", .choice = ChoiceOf(DmmState.fahrenheit), .press = [] {
                Dmm_SideKeyAction(DmmSideKey::TemperatureUnit);
            }};
        referenceTemp = {.label = N_("Ref. Temp"),
                         .value = ReferenceTempText,
                         .press = [] { Dmm_SideKeyAction(DmmSideKey::ReferenceTemp); },
                         .knob = Dmm_KnobMenu177};
    }
    return {
        .id = SideMenu::MultimeterMode,
        .title = N_("Mode"),
        .keys = {{
            {.label = N_("Function"),
             .value = [] { return std::string(FunctionNames[static_cast<std::size_t>(DmmState.selectedFunction)]); },
             .press = [] { Dmm_SideKeyAction(DmmSideKey::Function); },
             .list = {.count = Dmm_FunctionListCount,
                      .index = [] { return static_cast<int>(DmmState.selectedFunction); },
                      .text = [](int row) { return std::string(FunctionNames.at(static_cast<std::size_t>(row))); },
                      .choose = ChooseFunction}},
            range,
            unit,
            referenceTemp,
        }}};
}

}  // namespace

void Dmm_RegisterMenus() {
    // The option menu names the meter, greyed on a model without it.
    Menu_RegisterKey(BottomMenu::Options, OptionKey::Multimeter,
                     {.label = N_("DMM"),
                      .greyed = [] { return !HwPresence.multimeter; },
                      .press =
                          [] {
                              Opt_OpenOptionPage(BottomMenu::Multimeter);
                              MenuState.generatorReturnMenu = BottomMenu::Multimeter;
                          }});
    // The key in the option menu is registered by now, so it can appear greyed; the meter's own
    // menus are left out on such a model.
    if (!HwPresence.multimeter) return;
    // A page for each function, in the order of the functions: the range where the function has one, and the
    // thermocouple's unit and reference temperature on the temperature page.
    std::vector<SideMenuDef> pages;
    // The selector registered below returns the number of the selected function as the index of
    // the page, so the pages must be added in that order, one for each function.
    for (int function = 0; function < DmmFunctionCount; ++function) pages.push_back(ModePage(static_cast<F>(function)));
    Menu_RegisterPageVariants(SideMenu::MultimeterMode, std::move(pages),
                              [] { return static_cast<int>(DmmState.selectedFunction); });
    Menu_Register(BottomMenuDef{.id = BottomMenu::Multimeter,
                                .keys = {{
                                    {.label = N_("DMM"),
                                     .choices = N_("OFF|ON"),
                                     .choice = [] { return DmmState.displayOn ? 1 : 0; },
                                     .press = [] { Dmm_KeyAction(DmmKey::Display); }},
                                    {.label = N_("Setup"),
                                     .greyed = [] { return KeyGreyed(DmmKey::Setup); },
                                     .opens = SideMenu::MultimeterMode},
                                    {.label = N_("MIN/MAX"),
                                     .choices = N_("OFF|ON"),
                                     .choice = [] { return DmmState.minMax ? 1 : 0; },
                                     .greyed = [] { return KeyGreyed(DmmKey::MinMax); },
                                     .press = [] { Dmm_KeyAction(DmmKey::MinMax); }},
                                    {.label = N_("HOLD"),
                                     .choices = N_("OFF|ON"),
                                     .choice = [] { return DmmState.hold ? 1 : 0; },
                                     .greyed = [] { return KeyGreyed(DmmKey::Hold); },
                                     .press = [] { Dmm_KeyAction(DmmKey::Hold); }},
                                    {},
                                    {},
                                    {.label = N_("Go Back"), .press = [] { Opt_OpenOptionPage(BottomMenu::Options); }},
                                }}});
}
