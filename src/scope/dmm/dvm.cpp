/*
 * Shows one measurement of one channel, taken as text from Meas_VoltmeterText, either in a window
 * with large digits or as a line in the badge row. The setters change DvmSettings and raise a
 * paint or erase flag instead of drawing. Dvm_PaintReadout does the drawing: it destroys the form
 * not in use and sets the time of the next refresh, and Dvm_Service raises the paint flag again
 * when that time has come. The menus and the remote commands go through the same setters.
 */
#include "scope/dmm/dvm.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "base/number_format.h"
#include "base/text.h"
#include "platform/clock.h"
#include "scope/core/model.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/dmm/dmm_display.h"
#include "scope/dmm/dmm_engine.h"
#include "scope/dmm/dmm_state.h"
#include "scope/dmm/segment_text.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/measure/measure.h"
#include "scope/remote/commands/families.h"
#include "scope/seams/option_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/ui/badges.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr GrBox WindowBox{51, 31, 232, 84};
constexpr int LowWindowY = 110;
constexpr GrColour InactiveGrey = Colour::Grey;
constexpr platform::Duration RefreshPeriod = 200ms;
constexpr int RangeDecimals = 3;
// In the order of DvmMode, whose value is the index. LitLabels, ModeShift, the rows of the mode
// list and the numbers of DVM:MODe follow the same order, so a new mode needs an entry in each of
// them.
constexpr std::array<const char*, DvmModeCount> ModeNames{"AC RMS", "DC", "DC RMS", "DUTY", "FREQ"};

// Dvm_PaintReadout destroys one before it draws the other, so the window and the badge do not
// stand together.
DrawableId Window, BadgeWindow;
platform::Duration NextRefresh{0};

bool CursorsOn() { return CursorSets.main.mode != CursorMode::Off; }

// Where the window cannot go, the reading is a badge.
bool ShowsBadge() { return CursorsOn() || DisplayModeState == DisplayMode::Xy; }

// Counted from 0, as an index into Channels; the texts for the operator add 1.
int Source() { return DvmSettings.source; }

bool SourceOff() { return !Channels[static_cast<std::size_t>(Source())].display; }

std::string Reading() { return Meas_VoltmeterText(Source(), DvmSettings.mode); }

// No value, or a text that is not a number.
bool NoReading(const std::string& text) { return text.empty() || text[0] == '?' || text.starts_with("Ch"); }

struct Label {
    const char* text;
    int x, y;
};
// The order matters: label n is lit by bit n of LitLabels. DC RMS has 0b00110, which lights labels
// 1 and 2, DC and RMS.
constexpr std::array<Label, 5> ModeLabels{
    {{"AC", 190, 30}, {"DC", 213, 30}, {"RMS", 190, 45}, {"DUTY", 190, 60}, {"FREQ", 190, 75}}};

// The labels that spell each mode, as bits of ModeLabels.
constexpr std::array<unsigned, DvmModeCount> LitLabels{0b00101, 0b00010, 0b00110, 0b01000, 0b10000};

// The reading in large digits and its unit; three dashes without one.
void Dvm_DrawValue(const PanelCanvas& canvas, GrColour colour) {
    // Read once, so that the test and the digits use the same text. The unit drawn below is a view
    // into this string, which has to outlive it.
    const std::string text = Reading();
    if (NoReading(text) || SourceOff()) {
        Dmm_DrawSegmentDashes(canvas, {45, 80, 115}, 44, colour);
    } else {
        const bool frequency = DvmSettings.mode == DvmMode::Frequency;
        // Frequency packs its digits closer to fit five of them: at pitch 30 and shift 20 they
        // stand at 10, 40, 70, 100 and 130, and the last, 26 wide, ends before the unit at 160. At
        // pitch 35 three digits stand at 35, 70 and 105, before the unit at 150.
        const SegmentLayout layout{.pitch = frequency ? 30 : 35, .shift = frequency ? 20 : 0, .minusRoom = 30};
        const std::string_view unit = Dmm_DrawSegmentNumber(canvas, text, layout, colour);
        canvas.text(frequency ? 160 : 150, 70, unit, colour, TextMode::Left);
    }
}

void Dvm_DrawContents(const PanelCanvas& canvas) {
    const GrColour colour = ChannelColour(Source());
    canvas.text(10, 18, "DVM", Colour::White, TextMode::Left);
    const unsigned lit = LitLabels[static_cast<std::size_t>(DvmSettings.mode)];
    for (std::size_t n = 0; n < ModeLabels.size(); ++n)
        canvas.text(ModeLabels[n].x, ModeLabels[n].y, ModeLabels[n].text, lit & (1u << n) ? colour : InactiveGrey,
                    TextMode::Left);
    Dvm_DrawValue(canvas, colour);
}

void Dvm_DrawWindow() {
    GrBox box = WindowBox;
    if (Dmm_WindowsStandLow()) box.y = LowWindowY;
    const PanelCanvas canvas = PanelCanvas::framed(box.width, box.height, SeeThroughColour);
    Dvm_DrawContents(canvas);
    ShowPanelWindow(Window, box);
    canvas.showIn(Window);
}

void Dvm_DrawBadge() {
    // Without a place in the row nothing is drawn, and a badge drawn earlier is left as it was.
    const auto place = Panel_BadgePlace(Badge::Voltmeter);
    if (!place) return;
    const GrColour colour = ChannelColour(Source());
    const PanelCanvas canvas = PanelCanvas::framed(place->width, place->height, SeeThroughColour);
    canvas.text(6, PanelBaseline, "DVM", Colour::White, TextMode::Left);
    const std::string text = Reading();
    // Unlike the window, the badge prints a text that starts with "Ch" as it is, since plain text
    // can show letters that the segment digits cannot.
    const bool none = text.empty() || text[0] == '?' || SourceOff();
    canvas.text(100, PanelBaseline, none ? "---" : text, colour);
    // Sets shorter names in the middle of the room of a six-character one, at 8 pixels a
    // character: DC moves by 16 and starts at 196, DUTY and FREQ move by 8 and start at 188.
    constexpr std::array<int, DvmModeCount> ModeShift{0, 16, 0, 8, 8};
    canvas.text(180 + ModeShift[static_cast<std::size_t>(DvmSettings.mode)], PanelBaseline,
                ModeNames[static_cast<std::size_t>(DvmSettings.mode)], colour);
    ShowPanelWindow(BadgeWindow, *place);
    canvas.showIn(BadgeWindow);
}

// Both badges, because switching the voltmeter on also switches the meter's display off.
void UpdateBadges() {
    Gui_UpdateBadge(Badge::Voltmeter);
    Gui_UpdateBadge(Badge::Multimeter);
}

MenuItemRecord ListKey(const char* label, std::vector<std::string> rows, Dynamic<int> index,
                       std::function<void(int)> choose) {
    return {.label = label, .list = FixedList(std::move(rows), std::move(index), std::move(choose))};
}

// Row n is channel n, so the list's row goes to Dvm_SetSource unchanged.
std::vector<std::string> SourceRows() {
    std::vector<std::string> rows;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) rows.push_back(Format("CH%d", channel + 1));
    return rows;
}

}  // namespace

bool Dvm_IsShown() { return DvmSettings.on != 0; }

bool Dvm_IsBadgeListed() { return Dvm_IsShown() && ShowsBadge(); }

void Dvm_SetOn(bool on) {
    // A repeated on or off stops here, so it neither touches the meter's display nor raises a
    // flag.
    if (on == Dvm_IsShown()) return;
    // Set before the badges are updated, as Dvm_IsBadgeListed reads it.
    DvmSettings.on = on;
    if (on) {
        Dmm_SwitchDisplay(false);
        PanelPaintFlags.raise(Panel::Voltmeter);
    } else {
        PanelEraseFlags.raise(Panel::Voltmeter);
    }
    UpdateBadges();
}

void Dvm_KeyOnOff() { Dvm_SetOn(!Dvm_IsShown()); }

void Dvm_Off() { Dvm_SetOn(false); }

void Dvm_SetSource(int channel) {
    // Holds the channel to the model's range before it is stored, because SourceOff uses it as an
    // index: with four channels, 7 becomes 3 and -1 becomes 0.
    DvmSettings.source = static_cast<std::uint8_t>(std::clamp(channel, 0, Sys_AnalogChannelCount - 1));
    Dvm_Refresh();
}

// The mode is not checked here, and the drawing uses it as an index into arrays of DvmModeCount
// entries, so a caller must pass a mode within them.
void Dvm_SetMode(DvmMode mode) {
    DvmSettings.mode = mode;
    Dvm_Refresh();
}

void Dvm_Refresh() {
    // While the voltmeter is off, a new source or mode is stored and nothing is painted.
    if (Dvm_IsShown()) PanelPaintFlags.raise(Panel::Voltmeter);
}

void Dvm_PaintReadout() {
    // These returns leave NextRefresh as it was. Once it is past, Dvm_Service raises the paint
    // flag at each call, so the readout can come back soon after the badge row does or the split
    // layout ends.
    if (!Dvm_IsShown() || !Panel_IsBadgeRowShown() || Disp_IsSplitLayout()) return;
    // Counted from this paint, not from the last due time, so a late paint does not bring a burst
    // of others.
    NextRefresh = platform::Now() + RefreshPeriod;
    if (ShowsBadge()) {
        Gui_DestroyWindow(Window);
        Dvm_DrawBadge();
    } else {
        Dvm_DestroyBadge();
        Dvm_DrawWindow();
    }
}

void Dvm_DestroyBadge() { Gui_DestroyWindow(BadgeWindow); }

// Takes both forms off the screen but leaves DvmSettings.on, so a later paint can bring the
// readout back.
void Dvm_CloseService() {
    Gui_DestroyWindow(Window);
    Dvm_DestroyBadge();
}

void Dvm_RequestRecreate() {
    Gui_DestroyWindow(Window);
    Dvm_Refresh();
}

bool BadgeShown = false;

void Dvm_Service() {
    if (!Dvm_IsShown()) return;
    if (std::exchange(BadgeShown, ShowsBadge()) != BadgeShown) {
        Gui_UpdateBadge(Badge::Voltmeter);
        Dvm_Refresh();
    }
    if (platform::Now() >= NextRefresh) Dvm_Refresh();
}

void Dvm_RegisterMenus() {
    Menu_Register(SideMenuDef{.id = SideMenu::VoltmeterSource,
                              .title = N_("Source"),
                              .keys = {{ListKey(N_("Source"), SourceRows(), ChoiceOf(DvmSettings.source),
                                                [](int row) { Dvm_SetSource(row); })}}});
    Menu_Register(SideMenuDef{
        .id = SideMenu::VoltmeterMode,
        .title = N_("Mode"),
        .keys = {{ListKey(N_("Mode"), {"AC RMS", "DC", "DC RMS", "DUTY", "FREQ"}, ChoiceOf(DvmSettings.mode),
                          [](int row) { Dvm_SetMode(static_cast<DvmMode>(row)); })}}});
    Menu_Register(BottomMenuDef{
        .id = BottomMenu::Voltmeter,
        .keys = {{
            {.label = N_("DVM"), .choices = N_("OFF|ON"), .choice = ChoiceOf(DvmSettings.on), .press = Dvm_KeyOnOff},
            {.label = N_("Source"),
             .value = [] { return Format("CH%d", Source() + 1); },
             .opens = SideMenu::VoltmeterSource,
             .knobKey = 1},
            {.label = N_("Mode"),
             .value = [] { return std::string(ModeNames[static_cast<std::size_t>(DvmSettings.mode)]); },
             .opens = SideMenu::VoltmeterMode,
             .knobKey = 1},
            {},
            {},
            {},
            {.label = N_("Go Back"),
             .press =
                 [] {
                     MenuState.applicationKeyMenu = BottomMenu::Applications;
                     App_ReturnToLauncher();
                 }},
        }}});
}

ScpiCommands ScpiCmd_VoltmeterCommands() {
    return {
        SwitchCommand({.path = "DVM:STATe", .id = 437, .summary = "Voltmeter on or off"}, Dvm_IsShown, Dvm_SetOn),
        ChoiceCommand(
            {.path = "DVM:SOURce", .id = 438, .summary = "The channel that the voltmeter measures"},
            {{"CH1", 0}, {"CH2", 1}, {"CH3", 2}, {"CH4", 3}}, [] { return Source(); },
            [](int channel) {
                // Refused here, since Dvm_SetSource would clamp instead: on a two-channel model
                // CH3 would quietly select CH2.
                if (channel >= Sys_AnalogChannelCount) return ScpiError::DeviceSpecific;
                Dvm_SetSource(channel);
                return ScpiError::None;
            }),
        ChoiceCommand(
            {.path = "DVM:MODe", .id = 439, .summary = "What the voltmeter measures"},
            {{"ACRMS", 0}, {"DC", 1}, {"DCRMS", 2}, {"DUTY", 3}, {"FREQuency", 4}},
            [] { return static_cast<int>(DvmSettings.mode); },
            [](int mode) { Dvm_SetMode(static_cast<DvmMode>(mode)); }),
        {.path = "DVM:VALue",
         .id = 528,
         .summary = "The voltmeter's reading",
         .query =
             [](RemoteInterface& remote) {
                 // With the voltmeter off the query gives an error and no reading, though the
                 // source and the mode can still be set.
                 if (!Dvm_IsShown()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
                 Scpi_Reply(remote, Fmt_SiTextToExponent(Reading(), RangeDecimals));
             }},
    };
}
