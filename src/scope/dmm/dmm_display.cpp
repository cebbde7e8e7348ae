// The meter's readout: the window of large digits, or a strip in the badge stack where the window cannot go; and
// the meter's menus.
#include <array>
#include <string>

#include "base/text.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/dmm/dmm_engine.h"
#include "scope/dmm/dmm_texts.h"
#include "scope/dmm/dvm.h"
#include "scope/dmm/segment_text.h"
#include "scope/dmm/seven_segment.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/presence.h"
#include "scope/options/option_hooks.h"
#include "scope/ui/badges.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

using F = DmmFunction;

constexpr GrBox WindowBox{51, 31, 240, 94};
constexpr int LowWindowY = 110;  // in zoom and XY
constexpr GrColour Active = Rgb(0, 255, 0), Inactive = Rgb(0x20, 0x20, 0x20);
constexpr std::string_view Ohm = "\u03a9", Degree = "\u00b0";

DrawableId Window, Strip;
constexpr std::array<const char*, DmmFunctionCount> FunctionNames{"ACV", "DCV", "ACmV", "DCmV",  "ACmA", "DCmA",
                                                                  "ACA", "DCA", "OHM",  "Diode", "BEEP", "TEMP"};
DmmTexts Shown;
bool ShownSwitching = false, ShownHold = false;

bool CursorsOn() { return CursorSets.main.mode != CursorMode::Off; }
bool ShowsStrip() { return CursorsOn() || DisplayModeState == DisplayMode::Xy; }

bool IsAc(F f) { return f == F::AcV || f == F::AcMv || f == F::AcMa || f == F::AcA; }
bool IsDc(F f) { return f == F::DcV || f == F::DcMv || f == F::DcMa || f == F::DcA; }

// The range's label and the unit of the reading.
std::pair<std::string, std::string> RangeAndUnit() {
    const F f = DmmState.selectedFunction;
    const int r = DmmState.selectedRange;
    const std::string autoText = "Auto";
    switch (f) {
    case F::AcV:
    case F::DcV: {
        constexpr std::array<const char*, 5> Ac{"Auto", "5", "50", "750", "750"}, Dc{"Auto", "5", "50", "500", "1000"};
        const std::string label = (f == F::AcV ? Ac : Dc)[static_cast<std::size_t>(std::clamp(r, 0, 4))];
        return {r == 0 ? label : label + "V", "V"};
    }
    case F::AcMv:
    case F::DcMv: return {r == 0 ? autoText : (r == 1 ? "50mV" : "500mV"), "mV"};
    case F::AcMa:
    case F::DcMa: return {r == 0 ? autoText : (r == 1 ? "50mA" : "500mA"), "mA"};
    case F::AcA:
    case F::DcA: return {"10 A", "A"};
    case F::Ohm: {
        const int shown = r == 0 ? DmmState.rangeInForce.load() : r;
        const std::string prefix = shown >= 6 ? "M" : shown >= 3 ? "k" : "";
        constexpr std::array<const char*, 8> Labels{"Auto", "50", "500", "5k", "50k", "500k", "5M", "50M"};
        const std::string label = Labels[static_cast<std::size_t>(std::clamp(r, 0, 7))];
        return {r == 0 ? label : label + std::string(Ohm), prefix + std::string(Ohm)};
    }
    case F::Diode: return {"", "V"};
    case F::Continuity: return {"", ""};
    case F::Temperature: {
        constexpr std::array<const char*, ThermocoupleCount> Types{"B", "E", "J", "K", "N", "R", "S", "T"};
        return {Types[static_cast<std::size_t>(DmmState.thermocouple)],
                std::string(Degree) + (DmmState.fahrenheit ? "F" : "C")};
    }
    }
    return {};
}

void Dmm_DrawBigDigits(const PanelCanvas& canvas, const std::string& text) {
    if (text.starts_with("---")) return Dmm_DrawSegmentDashes(canvas, {35, 70, 105, 140, 175}, 44, Active);
    if (text.starts_with("-OL") || text.starts_with("OL")) {
        if (text[0] == '-') canvas.glyph(75, 44, SegmentDash, Active);
        canvas.glyph(105, 25, SegmentO, Active);
        canvas.glyph(140, 25, SegmentL, Active);
        return;
    }
    Dmm_DrawSegmentNumber(canvas, text, {}, Active);
}

void Dmm_PaintWindow(const std::string& reading) {
    GrBox box = WindowBox;
    if (DisplayModeState == DisplayMode::Zoom) box.y = LowWindowY;
    const PanelCanvas canvas = PanelCanvas::framed(box.width, box.height, SeeThroughColour);
    const F f = DmmState.activeFunction;
    canvas.text(10, 18, "DMM", Colour::White, TextMode::Left);
    canvas.text(40, 18, "AC", IsAc(f) ? Active : Inactive, TextMode::Left);
    canvas.text(60, 18, "DC", IsDc(f) ? Active : Inactive, TextMode::Left);
    canvas.text(84, 18, "->|", f == F::Diode ? Active : Inactive, TextMode::Left);
    canvas.text(120, 18, Ohm, f == F::Ohm || f == F::Continuity ? Active : Inactive, TextMode::Left);
    canvas.text(130, 18, "TEMP", f == F::Temperature ? Active : Inactive, TextMode::Left);
    Dmm_DrawBigDigits(canvas, reading);
    const bool extremes = DmmState.minMax;
    canvas.text(10, 90, "Max:", Active, TextMode::Left);
    canvas.text(70, 90, extremes ? Shown.max : "---", Active);
    canvas.text(120, 90, "Min:", Active, TextMode::Left);
    canvas.text(180, 90, extremes ? Shown.min : "---", Active);
    const auto [range, unit] = RangeAndUnit();
    canvas.text(185, 18, range, Active, TextMode::Left);
    canvas.text(215, 70, unit, Active, TextMode::Left);
    canvas.text(170, 18, "H", DmmState.hold ? Active : Inactive, TextMode::Left);
    ShowPanelWindow(Window, box);
    canvas.showIn(Window);
}

void Dmm_PaintStrip(const std::string& reading) {
    const auto place = Panel_BadgePlace(Badge::Multimeter);
    if (!place) return;
    const PanelCanvas canvas = PanelCanvas::framed(place->width, place->height, SeeThroughColour);
    const F f = DmmState.activeFunction;
    canvas.text(6, PanelBaseline, "DMM", Colour::White, TextMode::Left);
    const char* mode = IsAc(f) ? "AC" : IsDc(f) ? "DC" : f == F::Temperature ? "TEMP" : f == F::Diode ? "Diode" : "";
    canvas.text(65, PanelBaseline, f == F::Ohm || f == F::Continuity ? std::string(Ohm) : mode, Active, TextMode::Left);
    canvas.text(115, PanelBaseline, reading, Active);
    const auto [range, unit] = RangeAndUnit();
    canvas.text(149, PanelBaseline, unit, Active, TextMode::Left);
    canvas.text(174, PanelBaseline, "H", DmmState.hold ? Active : Colour::DarkGrey, TextMode::Left);
    canvas.text(199, PanelBaseline, range, Active, TextMode::Left);
    ShowPanelWindow(Strip, *place);
    canvas.showIn(Strip);
}

std::string ShownReading() {
    return DmmState.activeFunction != DmmState.selectedFunction || DmmState.paused ? "-----" : Shown.reading;
}

void KeyRange(int range) { Dmm_SelectRange(range); }

std::vector<std::string> RangeRows() {
    const auto rows = [](std::initializer_list<const char*> texts) {
        return std::vector<std::string>(texts.begin(), texts.end());
    };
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

void ChooseFunction(int row) {
    if (!Dmm_SelectFunction(static_cast<F>(row)) && Dmm_FunctionChangeBlocked()) Msg_Show(Message::MeasureOutOfRange);
}

}  // namespace

bool Dmm_IsOn() { return DmmState.displayOn; }

bool Dmm_IsReadoutShown() { return DmmState.displayOn && ShowsStrip(); }

void Dmm_PaintReadout() {
    if (!DmmState.displayOn || !Panel_IsBadgeRowShown() || Disp_IsSplitLayout()) return;
    const std::string reading = ShownReading();
    if (ShowsStrip()) {
        Gui_DestroyWindow(Window);
        Dmm_PaintStrip(reading);
    } else {
        Gui_DestroyWindow(Strip);
        Dmm_PaintWindow(reading);
    }
}

void Dmm_DestroyReadout() {
    Gui_DestroyWindow(Window);
    Gui_DestroyWindow(Strip);
}

// Repaints when what the readout shows has changed.
void Dmm_ServiceReadout() {
    static bool stripShown = false;
    const DmmTexts texts = Dmm_CurrentTexts();
    const bool switching = DmmState.activeFunction != DmmState.selectedFunction || DmmState.paused;
    const bool strip = ShowsStrip();
    if (texts.reading == Shown.reading && texts.max == Shown.max && texts.min == Shown.min &&
        switching == ShownSwitching && DmmState.hold == ShownHold && strip == stripShown)
        return;
    if (strip != stripShown) Gui_UpdateBadge(Badge::Multimeter);
    Shown = texts;
    ShownSwitching = switching;
    ShownHold = DmmState.hold;
    stripShown = strip;
    AppPanelPaintFlags.raise(AppPanel::Multimeter);
}

void Dmm_SwitchDisplay(bool on) {
    if (on == DmmState.displayOn) return;
    if (on) {
        Dvm_Off();
        Dmm_Open();
        AppPanelPaintFlags.raise(AppPanel::Multimeter);
    } else {
        Dmm_Close();
        AppPanelEraseFlags.raise(AppPanel::Multimeter);
    }
    Gui_UpdateBadge(Badge::Multimeter);
}

void Dmm_RegisterMenus() {
    if (!HwPresence.multimeter) return;
    const auto off = [] { return !DmmState.displayOn; };
    Menu_Register(SideMenuDef{
        .id = SideMenu::MultimeterMode,
        .keys = {{
            {.label = N_("Function"),
             .value = [] { return std::string(FunctionNames[static_cast<std::size_t>(DmmState.selectedFunction)]); },
             .list =
                 FixedList({"ACV", "DCV", "ACmV", "DCmV", "ACmA", "DCmA", "ACA", "DCA", "OHM", "Diode", "BEEP", "TEMP"},
                           ChoiceOf(DmmState.selectedFunction), ChooseFunction)},
            {.label = N_("Range"),
             .value =
                 [] {
                     const std::vector<std::string> rows = RangeRows();
                     const int index = DmmState.selectedFunction == F::Temperature
                                           ? static_cast<int>(DmmState.thermocouple)
                                           : DmmState.selectedRange;
                     return index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(index)]
                                                                                : std::string("10A");
                 },
             .greyed = [] { return RangeRows().empty(); },
             .list = {.count = [] { return static_cast<int>(RangeRows().size()); },
                      .index =
                          [] {
                              return DmmState.selectedFunction == F::Temperature
                                         ? static_cast<int>(DmmState.thermocouple)
                                         : DmmState.selectedRange;
                          },
                      .text = [](int row) { return RangeRows().at(static_cast<std::size_t>(row)); },
                      .choose =
                          [](int row) {
                              if (DmmState.selectedFunction == F::Temperature)
                                  Dmm_SelectThermocouple(static_cast<Thermocouple>(row));
                              else
                                  KeyRange(row);
                          }}},
            {.label = N_("Unit"),
             .choices = "\u00b0C|\u00b0F",
             .choice = ChoiceOf(DmmState.fahrenheit),
             .hidden = [] { return DmmState.selectedFunction != F::Temperature; },
             .press = [] { DmmState.fahrenheit = !DmmState.fahrenheit; }},
            {.label = N_("Ref. Temp"),
             .value = [] { return Format("%.1f", DmmState.referenceTemp); },
             .hidden = [] { return DmmState.selectedFunction != F::Temperature; },
             .knob = [](int count) { Dmm_SetReferenceTemp(DmmState.referenceTemp - count * 0.1f); }},
        }}});
    Menu_Register(
        BottomMenuDef{.id = BottomMenu::Multimeter,
                      .keys = {{
                          {.label = N_("DMM"),
                           .choices = N_("OFF|ON"),
                           .choice = [] { return DmmState.displayOn ? 1 : 0; },
                           .press = [] { Dmm_SwitchDisplay(!DmmState.displayOn); }},
                          {.label = N_("Setup"), .greyed = off, .opens = SideMenu::MultimeterMode, .knobKey = 1},
                          {.label = N_("MIN/MAX"),
                           .choices = N_("OFF|ON"),
                           .choice = [] { return DmmState.minMax ? 1 : 0; },
                           .greyed =
                               [] {
                                   return !DmmState.displayOn || DmmState.selectedFunction == F::Diode ||
                                          DmmState.selectedFunction == F::Continuity;
                               },
                           .press = [] { Dmm_SetMinMax(!DmmState.minMax); }},
                          {.label = N_("HOLD"),
                           .choices = N_("OFF|ON"),
                           .choice = [] { return DmmState.hold ? 1 : 0; },
                           .greyed = [] { return !DmmState.displayOn || DmmState.selectedFunction == F::Continuity; },
                           .press = [] { Dmm_SetHold(!DmmState.hold); }},
                          {},
                          {},
                          {.label = N_("Go Back"), .press = [] { Menu_OpenAppMenu(BottomMenu::Options); }},
                      }}});
    Menu_RegisterKey(BottomMenu::Options, 4,
                     {.label = N_("DMM"), .press = [] { Menu_OpenAppMenu(BottomMenu::Multimeter); }});
}
