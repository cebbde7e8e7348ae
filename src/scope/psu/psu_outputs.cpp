/*
 * Keeps the setting and on flag of each output in PsuSettings in step with its regulator, and
 * shows them in the menus and the badge. Psu_SetSetting, Psu_KnobVoltage and Psu_SwitchOutput
 * store a change, write it to the regulator, pause and ask for a new badge; Psu_CodeFor turns a
 * setting into a code with the calibration's factor. Psu_Poll watches for over-current: it latches
 * Tripped and switches the output off, and Psu_SwitchOutput then refuses until Psu_Reconfigure
 * clears the latch. Polling does nothing before Psu_Init has run.
 */
#include "scope/psu/psu_outputs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/text.h"
#include "platform/clock.h"
#include "scope/core/system_menus.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/hw/presence.h"
#include "scope/psu/psu_calibration.h"
#include "scope/psu/psu_link.h"
#include "scope/seams/option_hooks.h"
#include "scope/storage/setup/option_settings.h"
#include "scope/ui/badges.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr int OutputCount = 2;
constexpr int LowestCode = 50, HighestCode = 600;  // 0.5 V and 6 V at the regulator
constexpr int CodesPerSetting = 10;
constexpr int FiveVolts = 50, ThreeVolts = 33;
constexpr platform::Duration SwitchPause = 100ms;
constexpr platform::Duration KnobPause = 50ms;
constexpr std::array<const char*, OutputCount> OutputNames{"Output1", "Output2"};
constexpr GrColour OffGrey = Rgb(0x33, 0x33, 0x33);
constexpr int TagX = 6;  // the tag that names the badge

// Tripped outputs stay so until Reconfigure; `told` says that message 257 has been shown for the trip.
std::array<bool, OutputCount> Tripped{}, Told{};
DrawableId BadgeWindow;

// Both helpers return references into PsuSettings, so assigning through them changes the stored
// settings directly.
auto& OnFlag(int output) { return PsuSettings.output[output].on; }
auto& SettingOf(int output) { return PsuSettings.voltage[output].tenths; }

void RequestBadge() {
    Gui_UpdateBadge(Badge::PowerSupply);
    AppPanelPaintFlags.raise(AppPanel::PowerSupply);
}

SideMenu MenuOf(int output) { return output == 0 ? SideMenu::PowerSupplyOutput1 : SideMenu::PowerSupplyOutput2; }

std::string VoltageText(int output) { return Format("%.1f V", SettingOf(output) / 10.0); }

}  // namespace

void Psu_DrawVoltageItem(int output, const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawValueText(key, at, VoltageText(output));
}

void Psu_KnobVoltage(int output, int count) {
    // The count gives only the direction: 5 and 1 both lower the setting by a tenth, -3 raises it
    // by one.
    const int step = std::clamp(-count, -1, 1);
    const int setting = std::clamp(SettingOf(output) + step, LowestSetting, HighestSetting);
    // At either end of the range nothing changes, so the bus write and the pause are saved.
    if (setting == SettingOf(output)) return;
    SettingOf(output) = static_cast<std::uint16_t>(setting);
    // Done here rather than through Psu_SetSetting, whose pause is twice as long for each step of
    // the knob.
    Psu_SetVoltage(output, setting);
    platform::Sleep(KnobPause);
    RequestBadge();
}

namespace {

// The keys' functions capture `output` by value because they run long after this call has
// returned. The Output key is greyed while the output is tripped; Reconfigure stays available, as
// it is the way out of that state.
SideMenuDef OutputMenu(int output) {
    return {.id = MenuOf(output),
            .title = output == 0 ? N_("Output 1 Setup") : N_("Output 2 Setup"),
            .keys = {{
                {.label = N_("Output"),
                 .choices = N_("On|Off"),
                 .choice = [output] { return Psu_IsOutputOn(output) ? 0 : 1; },
                 .greyed = [output] { return Tripped[output]; },
                 .press = [output] { Psu_SwitchOutput(output, !Psu_IsOutputOn(output)); },
                 .refuse = [output] { Msg_Show(Message::PowerSupplyOvercurrent, OutputNames[output]); }},
                {.label = N_("Volt"),
                 .value = [output] { return VoltageText(output); },
                 .drawValue = [output](const MenuCanvas& key,
                                       const MenuValueSpot& at) { Psu_DrawVoltageItem(output, key, at); },
                 .knob = [output](int count) { Psu_KnobVoltage(output, count); }},
                {.label = N_("Set to 5V"), .press = [output] { Psu_SetSetting(output, FiveVolts); }},
                {.label = N_("Set to 3.3V"), .press = [output] { Psu_SetSetting(output, ThreeVolts); }},
                {.label = N_("Reconfigure"), .press = [output] { Psu_Reconfigure(output); }},
            }}};
}

}  // namespace

int Psu_CodeFor(int output, int setting) {
    // Held to the range before the factor is looked up, so Psu_Factor is asked only for settings
    // that a calibration covers.
    const int held = std::clamp(setting, LowestSetting, HighestSetting);
    const float nominal = static_cast<float>(held * CodesPerSetting);
    // The fraction is cut, not rounded: setting 33 with a factor of 1.02 gives 336.6 and so code
    // 336, less than 10 mV low.
    const auto code = static_cast<int>(nominal * Psu_Factor(output, held));
    return std::clamp(code, LowestCode, HighestCode);
}

void Psu_SetVoltage(int output, int setting) { Psu_SetVoltageCode(output, Psu_CodeFor(output, setting)); }

void Psu_SetSetting(int output, int setting) {
    // Clamped before the cast, as a negative setting would otherwise wrap to a large unsigned one.
    SettingOf(output) = static_cast<std::uint16_t>(std::clamp(setting, LowestSetting, HighestSetting));
    // The code is written whether the output is on or off; the enable bit is not touched.
    Psu_SetVoltage(output, SettingOf(output));
    platform::Sleep(SwitchPause);
    RequestBadge();
}

// True also when the output is already in the wanted state, in which case nothing is written. A
// change holds the caller for 200 ms, or 300 ms when switching on.
bool Psu_SwitchOutput(int output, bool on) {
    if (Tripped[output]) {
        Msg_Show(Message::PowerSupplyOvercurrent, OutputNames[output]);
        return false;
    }
    if (on == Psu_IsOutputOn(output)) return true;
    if (on) {
        // The voltage goes first and gets time to settle, so that the output does not come on with
        // whatever code the regulator held, such as the 0 from its start-up registers.
        Psu_SetVoltage(output, SettingOf(output));
        platform::Sleep(SwitchPause);
    }
    OnFlag(output) = on;
    Psu_SetOutputEnable(output, on);
    platform::Sleep(2 * SwitchPause);
    RequestBadge();
    return true;
}

void Psu_Reconfigure(int output) {
    if (!Tripped[output]) return;
    // The regulator's own interrupt is cleared along with the flags; if its bit stayed set, the
    // first poll after switching on would trip the output again. The output itself stays off until
    // it is switched on.
    Psu_ClearInterrupts(output);
    Tripped[output] = Told[output] = false;
    AppPanelEraseFlags.raise(AppPanel::PowerSupply);
    RequestBadge();
}

bool Psu_OcpTripped(int output) { return Tripped[output]; }
bool Psu_IsOutputOn(int output) { return OnFlag(output) != 0; }
int Psu_Setting(int output) { return SettingOf(output); }

void Psu_Poll() {
    if (!HwPresence.powerSupply || !Psu_IsConfigured()) return;
    for (int output = 0; output < OutputCount; ++output) {
        // Only outputs that are on cost a bus read. Nothing here clears Tripped, so one reading is
        // enough to hold the trip.
        if (Psu_IsOutputOn(output) && Psu_ReadOverCurrent(output)) Tripped[output] = true;
        if (!Tripped[output]) continue;
        // Repeated at every poll while the trip lasts, so a tripped output is held off even if
        // something else has set its flag.
        OnFlag(output) = 0;
        Psu_SetOutputEnable(output, false);
        // The box and the badge request come once per trip; Psu_Reconfigure resets Told for the
        // next one.
        if (Told[output]) continue;
        Told[output] = true;
        Msg_Show(Message::PowerSupplyOvercurrent, OutputNames[output]);
        RequestBadge();
    }
}

void Psu_OutputsOff() {
    if (!HwPresence.powerSupply) return;
    // Makes sure that the regulators are set up before they are written to; returns at once if
    // they already are. Both outputs are then written off whatever their flags say, and a trip
    // stays latched.
    Psu_Init();
    for (int output = 0; output < OutputCount; ++output) {
        OnFlag(output) = 0;
        Psu_SetOutputEnable(output, false);
        platform::Sleep(SwitchPause);
    }
    Gui_UpdateBadge(Badge::PowerSupply);
}

// A tripped output counts although it is off, so that the badge stays to show "OCP".
bool Psu_IsAnyOutputOn() { return Psu_IsOutputOn(0) || Psu_IsOutputOn(1) || Tripped[0] || Tripped[1]; }

void Psu_DrawBadge() {
    if (!Panel_IsBadgeRowShown() || !Psu_IsAnyOutputOn() || Disp_IsSplitLayout()) return;
    const auto place = Panel_BadgePlace(Badge::PowerSupply);
    if (!place) return;
    const PanelCanvas canvas = PanelCanvas::framed(place->width, place->height, SeeThroughColour);
    canvas.text(TagX, PanelBaseline, "PWR", Colour::White, TextMode::Left);
    constexpr std::array<int, OutputCount> NameX{50, 170}, ValueX{105, 225};
    for (int output = 0; output < OutputCount; ++output) {
        // A trip takes precedence over the on flag, in the colour and in the text. An output that
        // is off still shows its setting, in grey, while the other keeps the badge up.
        const GrColour colour = Tripped[output] ? Colour::Red : Psu_IsOutputOn(output) ? Colour::White : OffGrey;
        const std::string text = Tripped[output] ? "OCP" : Format("%.1fV", SettingOf(output) / 10.0);
        canvas.text(NameX[output], PanelBaseline, output == 0 ? "P1" : "P2", colour, TextMode::Left);
        canvas.text(ValueX[output], PanelBaseline, text, colour);
    }
    ShowPanelWindow(BadgeWindow, *place);
    canvas.showIn(BadgeWindow);
}

void Psu_DestroyBadge() { Gui_DestroyWindow(BadgeWindow); }

void Psu_RegisterMenus() {
    // The option menu greys the supply's key on a model without it.
    Menu_RegisterKey(BottomMenu::Options, OptionKey::PowerSupply,
                     {.label = N_("Power Supply"),
                      .greyed = [] { return !HwPresence.powerSupply; },
                      .press = [] { Opt_OpenOptionPage(BottomMenu::PowerSupply); }});
    // The key above is registered first so that it appears, greyed, on a model without the supply;
    // the supply's own menus exist only where it is fitted.
    if (!HwPresence.powerSupply) return;
    Menu_Register(OutputMenu(0));
    Menu_Register(OutputMenu(1));
    Menu_Register(BottomMenuDef{.id = BottomMenu::PowerSupply,
                                .keys = {{
                                    {.label = N_("Output1 Setup"), .opens = SideMenu::PowerSupplyOutput1, .knobKey = 2},
                                    {.label = N_("Output2 Setup"), .opens = SideMenu::PowerSupplyOutput2, .knobKey = 2},
                                    {},
                                    {},
                                    {},
                                    {},
                                    {.label = N_("Go Back"), .press = [] { Opt_OpenOptionPage(BottomMenu::Options); }},
                                }}});
    Menu_Register(
        SideMenuDef{.id = SideMenu::PowerSupplyCal,
                    .title = N_("System"),
                    .keys = {{
                        {.label = "PWR\nCalibration", .press = [] { Psu_Calibrate(); }},
                        {.label = "Cal Status", .value = [] { return Psu_CalStatus(0) + "\n" + Psu_CalStatus(1); }},
                        {},
                        {},
                        {.label = N_("Go Back"), .opens = SideMenu::SystemPage5},
                    }}});
    // The way into the calibration menu, from the same system page that its Go Back key opens.
    Menu_RegisterKey(SideMenu::SystemPage5, ServicePageKey::PowerSupplyCal,
                     {.label = "PWR Cal", .opens = SideMenu::PowerSupplyCal});
}
