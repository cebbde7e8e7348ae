// The I/O menu's LAN pages, and the screen that shows the LAN settings while the Ethernet page is up.
#include "scope/remote/lan_menus.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "platform/kit/font.h"
#include "scope/core/key_state.h"
#include "scope/core/system_settings.h"
#include "scope/core/usb_port.h"
#include "scope/display/redraw.h"
#include "scope/hw/presence.h"
#include "scope/remote/lan_server.h"
#include "scope/remote/lan_settings.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/saved_area.h"

namespace {

constexpr GrBox ScreenBox{120, 120, 400, 190};
constexpr int LineHeight = 20;
constexpr int FirstBaseline = 30;
constexpr int LabelX = 20;
constexpr int ValueX = 170;
constexpr int LowestPort = 1024;
constexpr int HighestPort = 32767;
constexpr int SocketPortKey = 4;  // of the socket server page

BackedWindow SettingsScreen;
SavedArea UnderScreen;
bool RedrawWanted = false;

bool IsEthernetPageUp() { return MenuState.side == SideMenu::Ethernet; }

// The address editor of the Ethernet page: while DHCP is off, the static addresses are edited one number at a time,
// the knob changing the number, Select moving to the next, until Apply takes them.
constexpr std::array<std::string AddressSet::*, 4> EditedAddresses{&AddressSet::address, &AddressSet::mask,
                                                                   &AddressSet::gateway, &AddressSet::dns};
constexpr std::size_t FirstAddressRow = 3;  // of the screen's lines
constexpr int OctetCount = 4;
constexpr int HighestOctet = 255;

struct AddressEditor {
    int address = 0;  // of EditedAddresses
    int octet = 0;    // 0 the leftmost
    bool selectWanted = false;
} Editor;

bool IsEditorOpen() { return SettingsScreen.exists() && !LanSettings.dhcp; }

std::string& EditedText() { return LanEdit.fixed.*EditedAddresses[static_cast<std::size_t>(Editor.address)]; }

// "192.0.2.10" as its four numbers; an empty or malformed address reads 0.0.0.0.
std::array<int, OctetCount> Octets(const std::string& text) {
    std::array<int, OctetCount> octets{};
    if (!Lan_IsValidAddress(text)) return octets;
    std::size_t at = 0;
    for (int& octet : octets) {
        octet = std::atoi(text.c_str() + at);
        at = text.find('.', at) + 1;
    }
    return octets;
}

std::string AddressText(const std::array<int, OctetCount>& octets) {
    return Format("%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
}

// The edited address, with its chosen number drawn over in amber.
void DrawEditedAddress(DrawableId canvas, int y) {
    const std::array<int, OctetCount> octets = Octets(EditedText());
    const std::string text = AddressText(octets);
    Gui_DrawText(canvas, Gui_GcTextWhite, ValueX, y, text, TextMode::Left);
    std::size_t start = 0;
    for (int n = 0; n < Editor.octet; ++n) start = text.find('.', start) + 1;
    const std::string before = text.substr(0, start);
    const std::string chosen = std::to_string(octets[static_cast<std::size_t>(Editor.octet)]);
    Gui_DrawText(canvas, Gui_GcAmber, ValueX + GrTextWidth(Gui_LanguageFont, before), y, chosen, TextMode::Left);
}

void DrawScreen() {
    const DrawableId canvas = SettingsScreen.canvas();
    Gui_DrawStyleBox(canvas, BoxStyle::BlackWhiteEdge, 0, 0, ScreenBox.width, ScreenBox.height);
    const bool editing = IsEditorOpen();
    const AddressSet addresses = editing ? LanEdit.fixed : Lan_AddressesInForce();
    const std::array<std::pair<const char*, std::string>, 8> lines{{
        {N_("Host name"), Lan_HostName()},
        {N_("MAC address"), LanSettings.mac},
        {N_("DHCP"), LanSettings.dhcp ? N_("On") : N_("Off")},
        {N_("IP address"), addresses.address},
        {N_("Subnet mask"), addresses.mask},
        {N_("Gateway"), addresses.gateway},
        {N_("DNS server"), addresses.dns},
        {N_("Socket port"), std::to_string(SystemSettings.socketPort)},
    }};
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const int y = FirstBaseline + static_cast<int>(row) * LineHeight;
        Gui_DrawText(canvas, Gui_GcTextWhite, LabelX, y, Translate(lines[row].first), TextMode::Left);
        if (editing && row == FirstAddressRow + static_cast<std::size_t>(Editor.address)) {
            DrawEditedAddress(canvas, y);
        } else {
            Gui_DrawText(canvas, Gui_GcTextWhite, ValueX, y, lines[row].second, TextMode::Left);
        }
    }
    SettingsScreen.show();
}

void OpenScreen() {
    LanEdit = LanSettings;
    Editor = {};
    UnderScreen.save(ScreenBox);
    SettingsScreen.create(ScreenBox);
    DrawScreen();
}

void CloseScreen() {
    if (!SettingsScreen.exists()) return;
    SettingsScreen.destroy();
    UnderScreen.restore();
    Disp_RequestPanelsRepaint();
}

void ToggleDhcp() {
    Lan_SetDhcp(!LanSettings.dhcp);
    Lan_RequestSettingsRedraw();
}

void NextEditedAddress() {
    Editor.address = (Editor.address + 1) % static_cast<int>(EditedAddresses.size());
    Editor.octet = 0;
    Lan_RequestSettingsRedraw();
}

// An address that is not valid is refused with its text shown, and stays in the editor to be put right.
void ApplyAddresses() {
    LanEdit.dhcp = false;
    if (Lan_CommitEdits() == LanField::None) LanEdit = LanSettings;
    Lan_RequestSettingsRedraw();
}

void ToggleSocketServer() {
    Lan_SetSocketServer(!SystemSettings.socketServerOn);
    Lan_RequestSettingsRedraw();
}

// The chosen port takes effect when the server opens again.
void ApplySocketPort() {
    SystemSettings.socketPort = SystemSettings.socketPortEdit;
    Lan_StoreSocketPort();
    if (SystemSettings.socketServerOn) Lan_SetSocketServer(true);
    Lan_RequestSettingsRedraw();
}

// The roles of the rear USB port that keys 1-4 of its menu choose.
constexpr std::array<UsbPortMode, 4> UsbPortModeOfKey{UsbPortMode::Computer, UsbPortMode::Printer,
                                                      UsbPortMode::UsbPower, UsbPortMode::GpibAdapter};

// A new role is asked of the port, which takes it once the hold-off has run out, so that only the last of a quick
// series of presses is set up; choosing the role in force, or any role before the port is set up, changes nothing.
// Every key of the page shows again, since the chosen role and the adapter's address follow the mode.
void Menu_UsbPortKey(int key) {
    const UsbPortMode mode = UsbPortModeOfKey[static_cast<std::size_t>(key - 1)];
    if (UsbDeviceReady) {
        Sys_HoldOffUsbPoll();
        if (SystemSettings.usbPortMode != mode) {
            Sys_RequestUsbChange(UsbChange::Mode);
            SystemSettings.usbPortMode = mode;
            Awg_CheckCompanionLimits();
        }
    }
    for (int item = 1; item <= SideKeyCount; ++item) Menu_RequestSideItemRedraw(item);
}

// The keys of the power output and of the GPIB adapter mark their role in force with a field over the whole key; the
// four role keys are one piece.
constexpr int FirstWholeFieldKey = 3;
constexpr GrBox WholeKeyField{9, 9, 108, 57};

MenuItemRecord UsbPortKey(const char* label, int key) {
    const UsbPortMode mode = UsbPortModeOfKey[static_cast<std::size_t>(key - 1)];
    if (key >= FirstWholeFieldKey)
        return {.label = label,
                .specialBoxes =
                    [mode](const MenuCanvas& canvas) {
                        if (SystemSettings.usbPortMode != mode) return false;
                        Menu_DrawSpecialValueBox(canvas, WholeKeyField);
                        return true;
                    },
                .joined = true,
                .press = [key] { Menu_UsbPortKey(key); }};
    return {.label = label, .chosen = WhenEquals(SystemSettings.usbPortMode, mode), .press = [key] {
                Menu_UsbPortKey(key);
            }};
}

// This model has no GPIB port of its own: it reaches a GPIB bus through an adapter on its USB device port, so the
// address is set on that port's page, while the port hosts the adapter, and the I/O page shows it greyed. (A model
// with a port of its own would set it on the I/O page and grey the adapter.)
constexpr bool HasOwnGpibPort = false;

bool IsGpibAdapterAddressIdle() { return HasOwnGpibPort || SystemSettings.usbPortMode != UsbPortMode::GpibAdapter; }

// GPIB addresses are shown from 1.
MenuItemRecord GpibAddressKey(Dynamic<bool> greyed) {
    return {.label = N_("GPIB Address"),
            .value = [] { return std::to_string(GpibSettings.address + 1); },
            .greyed = std::move(greyed),
            .knobRows = LastGpibAddress + 1,
            .knob = Sys_KnobGpibAddress};
}

// A model with a GPIB port of its own has no use for the adapter, whose key it shows greyed.
MenuItemRecord GpibAdapterKey() {
    MenuItemRecord key = UsbPortKey(N_("GPIB Adapter"), 4);
    key.greyed = [] { return HasOwnGpibPort; };
    return key;
}

// The adapter's address, on the last key of the USB device port's page, is set with the knob; a press goes back to the
// I/O page, also while the address is greyed.
MenuItemRecord AdapterAddressKey() {
    MenuItemRecord key = GpibAddressKey(IsGpibAdapterAddressIdle);
    key.opens = SideMenu::InputOutput;
    key.refuse = [] {
        if (MenuState.side == SideMenu::UsbDevicePort) Menu_GoToSideMenu(SideMenu::InputOutput);
    };
    return key;
}

// The network keys are live only on a model that has the network port.
bool NoNetworkPort() { return !HwPresence.network; }

SideMenuDef InputOutputMenu() {
    return {.id = SideMenu::InputOutput,
            .title = N_("I/O"),
            .keys = {{
                {.label = N_("USB Device Port"), .opens = SideMenu::UsbDevicePort, .knobKey = 5},
                {.label = N_("Ethernet"), .greyed = NoNetworkPort, .opens = SideMenu::Ethernet},
                {},
                GpibAddressKey([] { return !HasOwnGpibPort; }),
                {.label = N_("Socket Server"),
                 .greyed = NoNetworkPort,
                 .opens = SideMenu::SocketServer,
                 .knobKey = SocketPortKey},
            }}};
}

SideMenuDef UsbDevicePortMenu() {
    return {.id = SideMenu::UsbDevicePort,
            .title = N_("USB Device Port"),
            .keys = {{
                UsbPortKey(N_("Computer"), 1),
                UsbPortKey(N_("Printer"), 2),
                UsbPortKey(N_("Power Out"), 3),
                GpibAdapterKey(),
                AdapterAddressKey(),
            }}};
}

SideMenuDef EthernetMenu() {
    return {.id = SideMenu::Ethernet,
            .title = N_("Ethernet"),
            .keys = {{
                {.label = N_("DHCP"),
                 .choices = N_("Off|On"),
                 .choice = [] { return LanSettings.dhcp ? 1 : 0; },
                 .press = ToggleDhcp},
                {.label = N_("Address"),
                 .choices = N_("IP|Mask|Gateway|DNS"),
                 .choice = [] { return Editor.address; },
                 .greyed = [] { return LanSettings.dhcp; },
                 .press = NextEditedAddress,
                 .marked = true},
                {.label = N_("Apply"), .greyed = [] { return LanSettings.dhcp; }, .press = ApplyAddresses},
                {},
                {.label = N_("Back"), .opens = SideMenu::InputOutput},
            }},
            .knob = Lan_KnobMenu65,
            .select = Lan_SelectKey,
            // The knob edits the static addresses, which DHCP leaves alone.
            .editLed = [] { return !LanSettings.dhcp; }};
}

SideMenuDef SocketServerMenu() {
    return {
        .id = SideMenu::SocketServer,
        .title = N_("Socket Server"),
        .keys = {{
            {.label = N_("Server"),
             .choices = N_("Off|On"),
             .choice = [] { return SystemSettings.socketServerOn; },
             .press = ToggleSocketServer},
            {.label = N_("Apply"), .press = ApplySocketPort},
            // The port the server listens on, for reading only, beside the one being chosen: its caption and
            // number stand in grey on the key itself.
            {.value = [] { return Translate(N_("Current Port")) + "\n" + std::to_string(SystemSettings.socketPort); },
             .valueField = false,
             .valueColour = std::optional(Colour::Grey)},
            {.label = N_("Select Port"),
             .value = [] { return std::to_string(SystemSettings.socketPortEdit); },
             .knob = Lan_KnobPort},
            {.label = N_("Back"), .opens = SideMenu::InputOutput},
        }}};
}

// The serial port's settings: the ones being edited, and the ones the port was last given.
struct Rs232Record {
    int baudIndex = 2;  // of Rs232BaudRates: 9600
    int stopBits = 0;   // 0: one, 1: two
    int parity = 0;     // 0 none, 1 odd, 2 even
    bool operator==(const Rs232Record&) const = default;
};
constexpr std::array<const char*, 7> Rs232BaudRates{"2400", "4800", "9600", "19200", "38400", "57600", "115200"};
constexpr int ParityCount = 3;
Rs232Record Rs232Edit, Rs232Active;

// The keys of the serial port's page: the baud rate takes the knob, which walks its list, the stop bits and the
// parity step, and Apply gives the port the settings being edited.
void Menu_Rs232Key(int key) {
    switch (key) {
    case 1: Menu_SetKnobKey(key); break;
    case 2: Rs232Edit.stopBits ^= 1; break;
    case 3: Rs232Edit.parity = (Rs232Edit.parity + 1) % ParityCount; break;
    case 4:
        Rs232Active = Rs232Edit;
        Msg_Show(Message::Complete);
        break;
    default: break;
    }
    Menu_RequestSideItemRedraw(key);
}

// The knob walks the baud rates, open list or not, clockwise towards the slower ones.
void StepBaudRate(int count) { Menu_StepListValue(-count, Rs232Edit.baudIndex); }

// No key of the I/O page leads here on this model, which has no serial port; its settings are kept all the same.
SideMenuDef Rs232Menu() {
    return {.id = SideMenu::Rs232,
            .title = N_("RS232"),
            .keys = {{
                {.label = N_("Baud Rate"),
                 .value = [] { return std::string(Rs232BaudRates[static_cast<std::size_t>(Rs232Edit.baudIndex)]); },
                 .press = [] { Menu_Rs232Key(1); },
                 .list = FixedList({std::begin(Rs232BaudRates), std::end(Rs232BaudRates)},
                                   [] { return Rs232Edit.baudIndex; }, {}),
                 .knob = StepBaudRate},
                {.label = N_("Stop Bits"),
                 .choices = "1|2",
                 .choice = [] { return Rs232Edit.stopBits; },
                 .press = [] { Menu_Rs232Key(2); }},
                {.label = N_("Parity"),
                 .choices = N_("None|Odd|Even"),
                 .choice = [] { return Rs232Edit.parity; },
                 .press = [] { Menu_Rs232Key(3); }},
                {.label = N_("Apply"), .press = [] { Menu_Rs232Key(4); }},
                {.label = N_("Back"), .opens = SideMenu::InputOutput},
            }}};
}

}  // namespace

void Lan_RegisterMenus() {
    Menu_Register(InputOutputMenu());
    Menu_Register(UsbDevicePortMenu());
    Menu_Register(EthernetMenu());
    Menu_Register(SocketServerMenu());
    Menu_Register(Rs232Menu());
}

void Lan_KnobPort(int count) {
    // A port number is long: a fast turn moves it by up to a hundred.
    const int step = Key_CurveStep(KnobCurve::Steady100, count);
    const int port = std::clamp(SystemSettings.socketPortEdit - step, LowestPort, HighestPort);
    SystemSettings.socketPortEdit = static_cast<std::uint16_t>(port);
}

void Lan_KnobMenu65(int count) {
    if (!IsEditorOpen() || count == 0) return;
    std::array<int, OctetCount> octets = Octets(EditedText());
    int& octet = octets[static_cast<std::size_t>(Editor.octet)];
    octet = std::clamp(octet - count, 0, HighestOctet);
    EditedText() = AddressText(octets);
    Lan_RequestSettingsRedraw();
}

void Lan_SelectKey() {
    if (IsEditorOpen()) Editor.selectWanted = true;
}

void Lan_TrackSettingsScreen() {
    if (IsEthernetPageUp() && !SettingsScreen.exists()) OpenScreen();
    if (!IsEthernetPageUp()) CloseScreen();
}

void Lan_CloseSettingsScreen() {
    if (!IsEthernetPageUp()) CloseScreen();
}

void Lan_RequestSettingsRedraw() { RedrawWanted = true; }

void Lan_PollLinkState() {
    if (std::exchange(Editor.selectWanted, false) && IsEditorOpen()) {
        Editor.octet = (Editor.octet + 1) % OctetCount;
        RedrawWanted = true;
    }
    if (SettingsScreen.exists() && std::exchange(RedrawWanted, false)) DrawScreen();
}
