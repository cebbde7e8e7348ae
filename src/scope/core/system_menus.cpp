/*
 * Builds the side menu pages as records of labels, state readers and press actions, and hands them
 * to the menu code at registration. From then on the work is done by the stored functions: they
 * read the settings, the service level and the bandwidth class when called, so a page follows
 * changes made after it was registered. Erasing takes two steps, a key press that arms it and
 * Select that carries it out. The user pages send their presses, except the USB class, through one
 * handler that is told the page and the key, while the other pages keep the action in the key's
 * own record.
 */
#include "scope/core/system_menus.h"

#include "base/casts.h"
#include "scope/acq/requests.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/calibration/vertical_cal.h"
#include "scope/core/confirmation.h"
#include "scope/core/key_test.h"
#include "scope/core/model.h"
#include "scope/core/system_settings.h"
#include "scope/core/usb_port.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/remote/command_set.h"
#include "scope/remote/lan_settings.h"
#include "scope/storage/files/system_window.h"
#include "scope/storage/system_info.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel.h"

// Select erases what the first press of its key armed; an erase that was not armed does nothing.
void SysUtil_EraseMemoryConfirm() {
    // Key_TakeConfirmation decides alone whether anything is erased, so this may be called at each
    // Select, whichever key was pressed before.
    if (Key_TakeConfirmation(Confirmation::EraseMemory)) SysUtil_EraseMemory();
}

void SysUtil_EraseDiskConfirm() {
    if (Key_TakeConfirmation(Confirmation::EraseDisk)) SysUtil_EraseDisk();
}

namespace {

// Either condition is enough: with CalExtendedService set, the service pages show even at level 0.
bool HasServicePages() { return CalServiceLevel >= 2 || CalExtendedService; }
// Passed to MoreKey as a function and not as a number, so that the count is not fixed at
// registration, before the service level may change.
int SystemPageCount() { return HasServicePages() ? 5 : 3; }

// The press erases nothing: it puts the question on screen, where it stays until closed, and arms
// the action for Select. The action and the question are captured by value, because the record
// outlives this call.
MenuItemRecord EraseKey(const char* label, Confirmation action, Message question) {
    return {.label = label, .press = [action, question] {
                Msg_Show(question, MessageTime::UntilClosed);
                Key_ArmConfirmation(action);
            }};
}

// Pages name each other by id, so page 1 can lead to page 2 before that one is registered. Without
// the service pages the ring is 1, 2, 3 and back to 1; with them it goes on through 4 and 5.
void RegisterSystemRing() {
    // The SPC key passes its own page and its own place, Side2, to the calibration. Moving the key
    // to another slot means changing that argument too.
    Menu_Register(SideMenuDef{.id = SideMenu::SystemPage1,
                              .title = N_("System"),
                              .keys = {{
                                  {.label = N_("System Info."), .press = SysUtil_ShowSysInfo},
                                  {.label = N_("SPC"),
                                   .note = Cal_SpcStatusText,
                                   .press = [] { Cal_SpcCalibration(SideMenu::SystemPage1, Key::Side2); }},
                                  EraseKey(N_("Erase Memory"), Confirmation::EraseMemory, Message::ConfirmEraseMemory),
                                  EraseKey(N_("Erase Disk"), Confirmation::EraseDisk, Message::ConfirmEraseDisk),
                                  MoreKey(1, SystemPageCount, SideMenu::SystemPage2),
                              }},
                              .select = [] {
                                  // Select does not say which erase was asked for, so both are
                                  // tried; the one that was not armed does nothing.
                                  SysUtil_EraseMemoryConfirm();
                                  SysUtil_EraseDiskConfirm();
                              }});

    // These keys need level 3, one more than the service pages. At level 2, or with
    // CalExtendedService alone, pages 4 and 5 are in the ring but the two factory keys stay
    // hidden.
    const auto factoryKey = [](const char* label, SideMenu page) {
        return MenuItemRecord{.label = label, .hidden = [] { return CalServiceLevel < 3; }, .opens = page};
    };
    // The empty record keeps the fourth slot free, so that the More key stays in the fifth place,
    // as on the other pages of the ring.
    Menu_Register(SideMenuDef{
        .id = SideMenu::SystemPage2,
        .title = N_("System"),
        .keys = {{
            {.label = N_("Self Cal"), .greyed = UnlessRegistered(SideMenu::SelfCal), .opens = SideMenu::SelfCal},
            factoryKey("FACTORY", SideMenu::FactoryBandwidth),
            factoryKey("Factory Cal", SideMenu::SelfCalFactory),
            {},
            MoreKey(2, SystemPageCount, SideMenu::SystemPage3),
        }}});

    // The target of the More key is worked out by the same test as the page count, so "3 of 3"
    // leads to page 1 and "3 of 5" to page 4. Changing one without the other would break the ring.
    Menu_Register(SideMenuDef{
        .id = SideMenu::SystemPage3,
        .title = N_("System"),
        .keys = {{
            {},
            {.label = N_("QR Code"), .greyed = UnlessRegistered(SideMenu::QrCode), .opens = SideMenu::QrCode},
            {.label = N_("Key Test"), .press = Key_TestEnter},
            {},
            MoreKey(3, SystemPageCount,
                    [] { return HasServicePages() ? SideMenu::SystemPage4 : SideMenu::SystemPage1; }),
        }}});

    // The fourth page also names the colour-bar check and the self-controlled calibration, which have no action on
    // this instrument.
    Menu_Register(SideMenuDef{
        .id = SideMenu::SystemPage4,
        .title = N_("System"),
        .keys = {{{}, {.label = "Color Bar"}, {}, {.label = "Self Ctrl Cal"}, MoreKey(4, 5, SideMenu::SystemPage5)}}});
    // The four empty slots are the places that ServicePageKey numbers 1 to 4 for the options. The
    // count is a plain 5 here and on page 4, since the ring leads to them only when the service
    // pages exist.
    Menu_Register(SideMenuDef{.id = SideMenu::SystemPage5,
                              .title = N_("System"),
                              .keys = {{{}, {}, {}, {}, MoreKey(5, 5, SideMenu::SystemPage1)}}});
}

// ---- The factory page: the bandwidth class of the model, which the channels' full bandwidth follows

constexpr std::array<const char*, BandwidthClassCount> BandwidthClassTexts{"  70MHz ", " 100MHz ", " 200MHz ",
                                                                           " 300MHz "};

// Steps to the next class and wraps after the last: index 3, 300 MHz, gives (3 + 1) % 4 = 0, 70
// MHz. The new class takes effect at once but is not written to its file until Save Now is
// pressed.
void Menu_FactoryBandwidthKey() {
    BandwidthClass = static_cast<Bandwidth>((Index(BandwidthClass) + 1) % BandwidthClassCount);
    // The channels are sampled again for the new class; a limit chosen for the old class may not exist in the new
    // one, so every channel starts again at full bandwidth.
    Hor_PlanSampling(DisplayMode::Normal);
    // The zoom window has a sampling plan of its own, which must follow the new class as well
    // while zoom is on.
    if (DisplayModeState == DisplayMode::Zoom) Hor_PlanSampling(DisplayMode::Zoom);
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) Chan_SetBandwidthLimit(channel, 0);
    Acq_RestartAndWait();
    // Item 2 is this key itself, whose value text names the class.
    Menu_RequestSideItemRedraw(2);
}

// Stores the bandwidth class, and leaves the network as a new instrument has it.
void SaveBandwidthClass() {
    // A failed write is reported but does not end the function: the network settings are reset
    // either way.
    if (!Cal_ReadWriteFile(CalFileId::Bandwidth, CalFileAccess::Write)) Msg_Show(Message::WriteFileError);
    Lan_ResetSettings();
}

// The bandwidth key has a value and no label; its text is read from BandwidthClass at each call.
// Save Now has both a press and a page to open, so it stores the class and leads back to page 2.
void RegisterFactoryPage() {
    Menu_Register(
        SideMenuDef{.id = SideMenu::FactoryBandwidth,
                    .title = "FACTORY",
                    .keys = {{
                        {.label = "Backup CAL"},
                        {.value = [] { return std::string(ClampedAt(BandwidthClassTexts, Index(BandwidthClass))); },
                         .press = Menu_FactoryBandwidthKey},
                        {},
                        {.label = "Save Now", .press = SaveBandwidthClass, .opens = SideMenu::SystemPage2},
                        {.label = N_("Back"), .opens = SideMenu::SystemPage2},
                    }}});
}

// The record keeps a reference to the switch, so the switch must live as long as the menu, as the
// global EducationLocks does. The choice is 0 or 1, matching the order of the texts in `choices`.
template <class Switch>
MenuItemRecord SwitchKey(const char* label, Switch& on, const char* choices = N_("Off|On")) {
    return {.label = label, .choices = choices, .choice = [&on] { return on != 0; }, .press = [&on] { on = !on; }};
}

// A press before the port is set up, or while it is set up anew, changes nothing.
void Menu_UsbClassKey() {
    if (!UsbDeviceReady) return;
    Sys_HoldOffUsbPoll();
    Sys_RequestUsbChange(UsbChange::DeviceClass);
    SystemSettings.usbDeviceClass = Menu_NextKeyValue(SystemSettings.usbDeviceClass, UsbDeviceClass::Tmc);
}

// Any value other than the two alternatives shows the own brand, so a stored byte outside the enum
// still gets a name.
std::string CommandSetName() {
    if (SystemSettings.commandSetMode == CommandSet::Alternative1) return N_("Alternative 1");
    return SystemSettings.commandSetMode == CommandSet::Alternative2 ? N_("Alternative 2") : std::string(OwnBrand);
}

// The keys of the two user pages; their More keys lead from one page to the other.
namespace UserKey {
// Key places count from 1, from the top. Both pages use 1 and 2 for different things, so a key
// number means something only together with its page.
constexpr int Autoset = 1, TransparentReadouts = 2;  // page 1
constexpr int CommandSet = 1, Header = 2;            // page 2
constexpr int More = 5;                              // both pages
}  // namespace UserKey

// The active set must be selected first, because the toggle goes through ActiveCursorSet. The new
// value is written to the set and copied to CursorRecord, which keeps the two equal; the bars are
// not redrawn here, only requested.
void ToggleTransparentReadouts() {
    Cursor_SelectActiveSet();
    CursorRecord.background = ActiveCursorSet->background = !ActiveCursorSet->background;
    WaveAreaRequestFlags.raise(RebuildAllCursorBars);
}

// Goes from Native to Alternative1, Alternative2 and back to Native; a value outside these three
// also ends at Native. The change goes through Rmt_SelectCommandSet instead of being written to
// the setting here.
void CycleCommandSet() {
    const CommandSet set = SystemSettings.commandSetMode;
    Rmt_SelectCommandSet(set == CommandSet::Native         ? CommandSet::Alternative1
                         : set == CommandSet::Alternative1 ? CommandSet::Alternative2
                                                           : CommandSet::Native);
}

// Used both to grey the Header key and to refuse its press, so that the look and the effect of the
// key agree.
bool IsHeaderFixed() { return SystemSettings.commandSetMode == CommandSet::Native; }

// Handles the presses of both user pages. A page and key pair without a meaning here falls through
// and changes nothing.
void Menu_UserMenuKey(SideMenu menu, int key) {
    if (key == UserKey::More) {
        // The page changes only while the pressed key's page is still the one shown; otherwise the
        // press would pull the user away from another menu.
        if (MenuState.side == menu)
            Menu_GoToSideMenu(menu == SideMenu::UserPage1 ? SideMenu::UserPage2 : SideMenu::UserPage1);
        return;
    }
    if (menu == SideMenu::UserPage1) {
        if (key == UserKey::Autoset) SystemSettings.autosetDisabled = !SystemSettings.autosetDisabled;
        if (key == UserKey::TransparentReadouts) ToggleTransparentReadouts();
    } else if (menu == SideMenu::UserPage2) {
        if (key == UserKey::CommandSet) CycleCommandSet();
        // The greyed look alone is not relied on: with the native command set the press leaves the
        // flag as it is.
        if (key == UserKey::Header && !IsHeaderFixed())
            SystemSettings.altReplyHeaderFlag = !SystemSettings.altReplyHeaderFlag;
    }
}

// Binds page and key into the press by value, so the labels, values and choices can be added by
// the caller while the action stays in Menu_UserMenuKey.
MenuItemRecord UserKeyOf(SideMenu menu, int key, const char* label) {
    return {.label = label, .press = [menu, key] { Menu_UserMenuKey(menu, key); }};
}

// The More key of a user page: "1 of 2" under it, and a press shows the other page.
MenuItemRecord UserMoreKey(SideMenu menu, int page) {
    // MoreKey is given no target page, since the press set below does the switching.
    MenuItemRecord more = MoreKey(page, 2, {});
    more.press = [menu] { Menu_UserMenuKey(menu, UserKey::More); };
    return more;
}

void RegisterUserPages() {
    using enum SideMenu;
    MenuItemRecord autoset = UserKeyOf(UserPage1, UserKey::Autoset, N_("Autoset"));
    // The texts are in reverse order because the setting says "disabled": 0 picks the first, On,
    // and 1 picks Off.
    autoset.choices = N_("On|Off");
    autoset.choice = [] { return SystemSettings.autosetDisabled != 0; };
    MenuItemRecord readouts = UserKeyOf(UserPage1, UserKey::TransparentReadouts, N_("Transparent Readouts"));
    readouts.choices = N_("Off|On");
    // ActiveCursorSet is read at each call, so the key shows the state of whichever set is active
    // then.
    readouts.choice = [] { return ActiveCursorSet->background != 0; };
    Menu_Register(SideMenuDef{.id = UserPage1,
                              .title = N_("User"),
                              .keys = {{
                                  autoset,
                                  readouts,
                                  {.label = N_("USB Class"),
                                   .choices = "CDC|TMC",
                                   .choice = ChoiceOf(SystemSettings.usbDeviceClass),
                                   .greyed = [] { return SystemSettings.usbPortMode != UsbPortMode::Computer; },
                                   .press = Menu_UsbClassKey},
                                  {},
                                  UserMoreKey(UserPage1, 1),
                              }},
                              .goBack = GoBackStep::SideMenuThenOneLevel});

    MenuItemRecord commandSet = UserKeyOf(UserPage2, UserKey::CommandSet, N_("Command Set"));
    commandSet.value = CommandSetName;
    MenuItemRecord header = UserKeyOf(UserPage2, UserKey::Header, N_("Header"));
    header.choices = N_("Off|On");
    // Comparing with 0 turns any stored byte into choice 0 or 1, so a recalled value such as 7
    // still shows On.
    header.choice = [] { return SystemSettings.altReplyHeaderFlag != 0; };
    header.greyed = IsHeaderFixed;
    Menu_Register(SideMenuDef{.id = UserPage2,
                              .title = N_("User"),
                              .keys = {{commandSet, header, {}, {}, UserMoreKey(UserPage2, 2)}},
                              .goBack = GoBackStep::SideMenuThenOneLevel});
}

void RegisterEducationPage() {
    MenuItemRecord fixedMeasurements = SwitchKey(N_("Default Measurements"), EducationLocks.fixedMeasurements);
    // The default measurements cannot be chosen while measurements are locked; the key's own
    // switch keeps its value meanwhile.
    fixedMeasurements.greyed = WhenEquals(EducationLocks.measurement, true);
    Menu_Register(SideMenuDef{.id = SideMenu::Education,
                              .title = "EDU",
                              .keys = {SwitchKey(N_("Lock Autoset"), EducationLocks.autoset),
                                       SwitchKey(N_("Lock Cursor"), EducationLocks.cursor),
                                       SwitchKey(N_("Lock Measure"), EducationLocks.measurement), fixedMeasurements},
                              .goBack = GoBackStep::SideMenuOnly});
}

}  // namespace

void Sys_RegisterSystemPages() {
    RegisterSystemRing();
    RegisterFactoryPage();
    RegisterUserPages();
    RegisterEducationPage();
}
