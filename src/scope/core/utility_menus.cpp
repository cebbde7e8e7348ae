#include "scope/core/utility_menus.h"

#include <algorithm>

#include "scope/acq/raisers.h"
#include "scope/core/date_time_menu.h"
#include "scope/core/key_state.h"
#include "scope/core/system_menus.h"
#include "scope/core/system_settings.h"
#include "scope/horizontal/run_control.h"
#include "scope/seams/option_hooks.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"

namespace {

constexpr int LanguageListKey = 1;

// The row of the language list. It takes effect only with the Select key.
int LanguageRow = 0;

// The row of the language in use in the list of the offered languages; one that is not offered starts the list at
// its first row.
int Menu_LanguageToListPos() { return std::max(Menu_GetLanguagePosition(), 0); }

void Menu_LanguageListKey() {
    LanguageRow = Menu_LanguageToListPos();
    Menu_ToggleSideList(LanguageListKey);
}

void ApplyChosenLanguage() {
    Menu_RequestListClose();
    Menu_ChangeLanguage(Menu_GetEnabledLanguage(LanguageRow));
}

SideMenuDef LanguageMenu() {
    return {.id = SideMenu::Language,
            .title = N_("Language"),
            .keys = {{
                {.label = N_("Language"),
                 .value = [] { return LanguageName(UiLanguage); },
                 .press = Menu_LanguageListKey,
                 .list = {.count = Menu_CountEnabledLanguages,
                          .index = ChoiceOf(LanguageRow),
                          .text = [](int row) { return LanguageName(Menu_GetEnabledLanguage(row)); },
                          .choose = [](int row) { LanguageRow = row; }}},
                {.note = N_("Press Select to apply"), .hidden = [] { return Menu_ListKey() == 0; }},
            }},
            // The chosen row is applied whether its list is open or not; until it is chosen it is the language in use.
            .select = ApplyChosenLanguage,
            .opened = [] { LanguageRow = Menu_LanguageToListPos(); }};
}

// ---- The probe-compensation terminal: its square wave's frequency and duty cycle

constexpr int MinProbeCompKhz = 1, MaxProbeCompKhz = 200, DefaultProbeCompKhz = 1;
constexpr int MinProbeCompDuty = 5, MaxProbeCompDuty = 95, DefaultProbeCompDuty = 50, ProbeCompDutyStep = 5;
constexpr int ProbeCompFrequencyKey = 1, ProbeCompDutyKey = 2, ProbeCompDefaultKey = 3;
constexpr int ProbeCompBottomKey = 7;  // of the utility menu, which shows the frequency too

std::string ProbeCompText() { return Format("%dkHz", ProbeCompSettings.frequencyKhz); }
std::string ProbeCompDutyText() { return Format("%d%%", ProbeCompSettings.dutyPercent); }

void ProbeCompChanged(int sideItem) {
    Menu_RequestSideItemRedraw(sideItem);
    if (sideItem == ProbeCompFrequencyKey) Menu_RequestBottomItemRedraw(ProbeCompBottomKey);
    Hw_RequestRateDivider();
}

void StepProbeCompFrequency(int count) {
    const int khz = ProbeCompSettings.frequencyKhz - Key_CurveStep(KnobCurve::Steady100, count);
    ProbeCompSettings.frequencyKhz = static_cast<std::uint16_t>(std::clamp(khz, MinProbeCompKhz, MaxProbeCompKhz));
    ProbeCompChanged(ProbeCompFrequencyKey);
}

void StepProbeCompDuty(int count) {
    const int duty = ProbeCompSettings.dutyPercent - ProbeCompDutyStep * count;
    ProbeCompSettings.dutyPercent = static_cast<std::uint16_t>(std::clamp(duty, MinProbeCompDuty, MaxProbeCompDuty));
    ProbeCompChanged(ProbeCompDutyKey);
}

// The frequency choice of the demo output is its own and stays.
void ResetProbeComp() {
    ProbeCompSettings.outputKind = 0;
    ProbeCompSettings.frequencyKhz = DefaultProbeCompKhz;
    ProbeCompSettings.dutyPercent = DefaultProbeCompDuty;
    Menu_RequestSideItemRedraw(ProbeCompFrequencyKey);
    Menu_RequestSideItemRedraw(ProbeCompDutyKey);
    Menu_RequestBottomItemRedraw(ProbeCompBottomKey);
    Hw_RequestRateDivider();
}

// The frequency key takes the knob; Default puts the output back to its defaults.
void Menu_ProbeCompKey(int key) {
    if (key == ProbeCompDefaultKey) return ResetProbeComp();
    Menu_SetKnobKey(key);
    Menu_RequestSideItemRedraw(key);
}

SideMenuDef ProbeCompMenu() {
    return {.id = SideMenu::ProbeCompensation,
            .title = N_("Probe Comp."),
            .keys = {{
                {.label = N_("Frequency"),
                 .value = ProbeCompText,
                 .press = [] { Menu_ProbeCompKey(ProbeCompFrequencyKey); },
                 .knob = StepProbeCompFrequency},
                {.label = N_("Duty"), .value = ProbeCompDutyText, .knob = StepProbeCompDuty},
                {.label = N_("Default"), .note = "1kHz", .press = [] { Menu_ProbeCompKey(ProbeCompDefaultKey); }},
            }}};
}

SideMenu HardcopyPage() {
    return HardcopySettings.mode == HardcopyMode::Save ? SideMenu::HardcopySave : SideMenu::HardcopyPrint;
}

// ---- The hardcopy menus: what the hardcopy key does, printing the screen or saving with one press

constexpr int HardcopyFunctionKey = 1, HardcopyInkSaverKey = 2, HardcopyFormatKey = 3;

MenuItemRecord HardcopyFunctionKeyDef(SideMenu menu) {
    return {.label = N_("Function"),
            .choices = N_("Print|Save"),
            .choice = [] { return HardcopySettings.mode == HardcopyMode::Save ? 1 : 0; },
            .press = [menu] { Menu_HardcopyMenuKey(menu, HardcopyFunctionKey); }};
}

// A quick save of waveforms or of the setup alone takes no picture of the screen, so its image keys are greyed.
bool SavesNoImage() {
    const HardcopyAssignment assignment = SaveRecallSettings.hardcopyAssignment;
    return HardcopySettings.mode == HardcopyMode::Save &&
           (assignment == HardcopyAssignment::Waveform || assignment == HardcopyAssignment::Setup);
}

MenuItemRecord HardcopyInkSaverKeyDef(SideMenu menu, std::uint8_t& inkSaver) {
    return {.label = N_("Ink Saver"),
            .choices = N_("Off|On"),
            .choice = [&inkSaver] { return inkSaver != 0 ? 1 : 0; },
            .greyed = SavesNoImage,
            .press = [menu] { Menu_HardcopyMenuKey(menu, HardcopyInkSaverKey); }};
}

SideMenuDef HardcopySaveMenu() {
    const SideMenu menu = SideMenu::HardcopySave;
    return {.id = menu,
            .title = N_("Hardcopy"),
            .keys = {{HardcopyFunctionKeyDef(menu),
                      HardcopyInkSaverKeyDef(menu, SaveRecallSettings.imageInkSaver),
                      {.label = N_("File Format"),
                       .value = [] { return SaveRecallSettings.imageFormat == ImageFormat::Bmp ? "BMP" : "PNG"; },
                       .greyed = SavesNoImage,
                       .press = [menu] { Menu_HardcopyMenuKey(menu, HardcopyFormatKey); },
                       .list = Save_ImageFormatList(ChoiceOf(SaveRecallSettings.imageFormat), {})}}},
            .knob = Save_HardcopyKnob};
}

SideMenuDef HardcopyPrintMenu() {
    const SideMenu menu = SideMenu::HardcopyPrint;
    return {.id = menu,
            .title = N_("Hardcopy"),
            .keys = {{HardcopyFunctionKeyDef(menu), HardcopyInkSaverKeyDef(menu, HardcopySettings.printInkSaver)}}};
}

// The meter's calibration pages have their screen beside them whenever the menu opens on one of them.
void ReshowMeterCalibration() {
    if (IsBetween(MenuKeyState[BottomMenu::Utility].side, SideMenu::DmmCal, SideMenu::DmmCalibratorRun))
        Dmm_ReshowCalScreen();
}

BottomMenuDef UtilityMenu() {
    BottomMenuDef menu{
        .id = BottomMenu::Utility,
        .keys = {{
            {.label = N_("Language"), .value = [] { return LanguageName(UiLanguage); }, .opens = SideMenu::Language},
            {.label = N_("System"), .opens = SideMenu::SystemPage1},
            {.label = N_("Date & Time"), .opens = SideMenu::DateTime, .knobKey = 1},
            {.label = N_("Hardcopy"), .opens = HardcopyPage},
            {.label = N_("File Utilities"), .press = Fm_PrepareFileUtilities, .opens = SideMenu::FileUtilities},
            {.label = N_("I/O"), .opens = SideMenu::InputOutput, .knobKey = 4},
            {.label = N_("Probe Comp."), .value = ProbeCompText, .opens = SideMenu::ProbeCompensation, .knobKey = 1},
        }},
        .enter = ReshowMeterCalibration,
        .helpTopic = "UTIL"};
    for (MenuItemRecord& key : menu.keys)
        key.greyed = [page = key.opens] { return Dmm_IsCalibrating() || !Menu_IsRegistered(page()); };
    return menu;
}

}  // namespace

void Menu_HardcopyMenuKey(SideMenu menu, int key) {
    if (!IsBetween(menu, SideMenu::HardcopySave, SideMenu::HardcopyPrinter)) return;
    const bool saving = HardcopySettings.mode == HardcopyMode::Save;
    switch (key) {
    case HardcopyFunctionKey:
        Menu_CycleKeyValue(true, HardcopySettings.mode, HardcopyMode::Save, HardcopyFunctionKey);
        Hor_SetHardcopyLeds();
        Menu_GoToSideMenu(HardcopyPage());
        break;
    case HardcopyInkSaverKey:
        if (SavesNoImage()) break;
        (saving ? SaveRecallSettings.imageInkSaver : HardcopySettings.printInkSaver) ^= 1;
        Menu_RequestSideItemRedraw(HardcopyInkSaverKey);
        break;
    case HardcopyFormatKey:
        if (saving && !SavesNoImage()) Menu_ToggleSideList(HardcopyFormatKey);
        break;
    default: break;
    }
}

void Sys_RegisterUtilityMenus() {
    Menu_Register(HardcopySaveMenu());
    Menu_Register(HardcopyPrintMenu());
    // Pages that keep their ids and titles though no key leads to them: the hardcopy variant, whose source keys do
    // nothing there, and the demonstration output.
    Menu_Register(SideMenuDef{.id = SideMenu::HardcopyPrinter, .title = N_("Hardcopy")});
    Menu_Register(SideMenuDef{.id = SideMenu::DemoOutput, .title = N_("Demo Output")});
    Menu_Register(UtilityMenu());
    Menu_Register(LanguageMenu());
    Menu_Register(ProbeCompMenu());
    Menu_Register(Sys_DateTimeMenu());
    Sys_RegisterSystemPages();
}
