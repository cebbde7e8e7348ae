#include "scope/core/usb_port.h"

#include <atomic>
#include <mutex>

#include "platform/board/board.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/core/system_settings.h"
#include "scope/remote/command_queue.h"
#include "scope/remote/identification.h"
#include "scope/remote/lan_menus.h"
#include "scope/remote/lan_server.h"
#include "scope/remote/lan_settings.h"
#include "scope/remote/usb_interfaces.h"
#include "scope/storage/printing.h"
#include "scope/storage/system_info.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

using platform::UsbFunction;

struct UsbIds {
    std::uint16_t vendor;
    std::uint16_t twoChannelProduct;
    std::uint16_t fourChannelProduct;
};
constexpr std::string_view PartnerBrand = "NERVIK";
constexpr UsbIds OwnIds{0x4F53, 0x0202, 0x0204};
constexpr UsbIds PartnerIds{0x4E56, 0x0100, 0x0100};
constexpr UsbIds OtherBrandIds{OwnIds.vendor, 0x0212, 0x0214};

// What the port does; the device class counts only in the computer mode. Every mode past the printer hosts the adapter.
enum class PortRole { Serial, Tmc, Printer, Host };

PortRole RoleOf(UsbPortMode mode, UsbDeviceClass deviceClass) {
    switch (mode) {
    case UsbPortMode::Computer: return deviceClass == UsbDeviceClass::Tmc ? PortRole::Tmc : PortRole::Serial;
    case UsbPortMode::Printer: return PortRole::Printer;
    default: return PortRole::Host;
    }
}

PortRole WantedRole() { return RoleOf(SystemSettings.usbPortMode, SystemSettings.usbDeviceClass); }
PortRole AppliedRole() { return RoleOf(AppliedUsbMode, AppliedUsbSubMode); }

// The port is set up by the UI thread, and set up again by the main loop after a host let go of the TMC function.
std::mutex UsbPortLock;

platform::UsbIdentity Sys_SelectUsbIds() {
    const std::string brand = SystemInfoRecord.manufacturer.str();
    const UsbIds& ids = brand == OwnBrand ? OwnIds : brand == PartnerBrand ? PartnerIds : OtherBrandIds;
    return {.vendorId = ids.vendor,
            .productId = Sys_IsFourChannelModel() ? ids.fourChannelProduct : ids.twoChannelProduct,
            .serialNumber = SystemInfoRecord.serialNumber.str(),
            .manufacturer = brand,
            .product = std::string(SysUtil_ModelName())};
}

// The function goes, with the modules under it, when it is the one loaded; another function stays.
void Sys_UnloadUsbGadget(UsbFunction kind) {
    platform::System& system = platform::TheSystem();
    if (kind != UsbFunction::None && system.usbFunction() == kind) system.loadUsbFunction(UsbFunction::None, {});
}

// A function comes up alone on the port: the other two go first.
bool Load(UsbFunction function) {
    for (const UsbFunction other : {UsbFunction::GadgetFs, UsbFunction::Serial, UsbFunction::Tmc}) {
        if (other != function) Sys_UnloadUsbGadget(other);
    }
    return platform::TheSystem().loadUsbFunction(function, Sys_SelectUsbIds());
}

// The printer client talks to the host through the gadget file system.
bool Sys_LoadGadgetFs() { return Load(UsbFunction::GadgetFs); }

// At power-on the port is given time after a function is loaded and once it is set up; a switch later waits for
// nothing, since the UI thread serves it.
constexpr platform::Duration StartupSettleTime = 1s;

void SettleAtStart(bool switching) {
    if (!switching) platform::Sleep(StartupSettleTime);
}

// Whether the host took the function and then let go of it, since the function was last started.
struct TmcConnection {
    bool configured = false;
    bool lost = false;
};
TmcConnection TmcLink;
std::atomic<bool> TmcRestartWanted{false};

// The test-and-measurement class, with the trace lines that service staff know from the start-up and from a switch.
// A function that failed to load gets no command thread, and the change is not logged as made: the thread would
// serve a port that is not there while the log said the port had changed.
bool StartTmc(bool switching) {
    if (!Load(UsbFunction::Tmc)) {
        platform::Trace("run %s error=%s", "SetUSB_OTG_Default", "the USB function could not be loaded");
        return false;
    }
    SettleAtStart(switching);
    if (!switching) platform::Trace("usb otg change to USB_IO_TMC");
    const bool started = Rmt_StartUsbTmcThread();
    if (!started) platform::Trace(switching ? "usb tmc task creat error" : "USB tmc task creat error");
    if (switching) platform::Trace("usb otg change to USBTMC");
    return started;
}

bool StartRole(PortRole role, bool switching) {
    switch (role) {
    case PortRole::Serial:
        if (!Load(UsbFunction::Serial)) return false;
        SettleAtStart(switching);
        return Rmt_StartUsbCdcThread();
    case PortRole::Tmc: return StartTmc(switching);
    case PortRole::Host:
        // The adapter answers at the stored address from the start, not only once the address is stepped.
        if (!Rmt_StartUsbAcmThread()) return false;
        Rmt_SetGpibAddress(GpibSettings.address);
        return true;
    case PortRole::Printer:
        if (!Sys_LoadGadgetFs()) return false;
        UsbPrinterMode = PrinterMode::Active;
        Dps_StartPrintThread();
        return true;
    }
    return true;
}

// The thread goes first, since it holds the function's device open.
void ReleaseFunction() {
    if (UsbPrinterMode == PrinterMode::Active) {
        Dps_StopPrintThread();
    } else {
        Rmt_StopUsbThreads();
    }
    UsbPrinterMode = PrinterMode::Switched;
    Sys_UnloadUsbGadget(platform::TheSystem().usbFunction());
}

// Lets go of the function in use for the change that the menus asked for: a new port mode always, a new device class
// only when it is not the one in force. The device class names the function only in the computer mode: while the
// port serves the printer or hosts the adapter a new class leaves them alone, since setting the port up again would
// start their thread a second time. Without a request nothing is released. False when nothing was released.
bool Sys_ReleaseUsbDeviceFunction(UsbPortMode newMode) {
    bool release = false;
    if (UsbModeChanged.exchange(false)) {
        release = true;
    } else if (UsbClassChanged.exchange(false)) {
        release = SystemSettings.usbDeviceClass != AppliedUsbSubMode && AppliedUsbMode == UsbPortMode::Computer &&
                  newMode == UsbPortMode::Computer;
    }
    if (release) ReleaseFunction();
    return release;
}

void SetUpPort(bool switching) {
    UsbModeChanged = false;
    UsbClassChanged = false;
    UsbDeviceReady = false;
    AppliedUsbMode = SystemSettings.usbPortMode;
    AppliedUsbSubMode = SystemSettings.usbDeviceClass;
    TmcRestartWanted = false;
    if (!StartRole(AppliedRole(), switching)) platform::Trace("the USB device port could not be set up");
    if (AppliedRole() == PortRole::Host) UsbSwitchPending = true;
    SettleAtStart(switching);
    UsbDeviceReady = true;
}

}  // namespace

void Sys_SetupUsbDevicePort() {
    const std::scoped_lock lock(UsbPortLock);
    SetUpPort(false);
}

void Sys_SwitchUsbDevicePort() {
    if (!UsbSwitchPending) return;
    const std::scoped_lock lock(UsbPortLock);
    if (!Sys_ReleaseUsbDeviceFunction(SystemSettings.usbPortMode)) return;
    UsbSwitchPending = false;
    SetUpPort(true);
}

void Sys_HoldOffUsbPoll() {
    const std::scoped_lock lock(UsbPortLock);
    UsbSwitchTimer.count = UsbSwitchDelayTicks;
}

bool Sys_UsbPollHeldOff() { return !Timer_Expired(UsbSwitchTimer); }

void Sys_RequestUsbChange(UsbChange change) {
    (change == UsbChange::Mode ? UsbModeChanged : UsbClassChanged) = true;
    UsbSwitchPending = true;
}

// The print client is asked every turn while it serves the port.
void Sys_ServicePrintStatus() {
    if (UsbPrinterMode == PrinterMode::Active) UsbPrintStatus = Dps_PollStatus();
}

platform::UsbDeviceState Read_USB_devstate() { return platform::TheSystem().usbDeviceState(); }

bool Sys_UsbTmcSelected() { return WantedRole() == PortRole::Tmc; }

void Tmc_CheckConnection() {
    const bool configured = UsbDeviceStateWord == platform::UsbDeviceState::Configured;
    if (!configured && TmcLink.configured) TmcLink.lost = true;
    if (configured && TmcLink.lost) {
        TmcLink.lost = false;
        TmcRestartWanted = true;
    }
    TmcLink.configured = configured;
}

// The function goes and comes back, with a new command thread, as a switch of the port would do it.
void Tmc_RestartOnChange() {
    if (!TmcRestartWanted.exchange(false)) return;
    const std::scoped_lock lock(UsbPortLock);
    if (AppliedRole() != PortRole::Tmc) return;
    ReleaseFunction();
    SetUpPort(true);
}

// The address is a list of the menus, stepped as any list is (the key's item is redrawn when it moved), and only
// through the key that holds the knob while it is not greyed. The adapter is told the address in force.
void Sys_StepGpibAddress(int steps, int key) {
    if (Menu_KnobKey() != key || Menu_IsSideItemGreyed(key)) return;
    if (int address = GpibSettings.address; Menu_StepListValue(-steps, address)) {
        GpibSettings.address = static_cast<std::uint8_t>(address);
    }
    if (AppliedRole() == PortRole::Host) Rmt_SetGpibAddress(GpibSettings.address);
}

// On the USB device port's page the address needs the adapter's module; without the companion link's power output
// the page has one key less above it.
void Sys_KnobGpibAddress(int steps) {
    if (MenuState.side == SideMenu::UsbDevicePort) {
        if (!InstalledModules[FunctionModule::GpibAdapter]) return;
        const bool withPowerOut = InstalledModules[FunctionModule::CompanionLink];
        return Sys_StepGpibAddress(steps, withPowerOut ? UsbPortAddressKey : UsbPortAddressKey - 1);
    }
    if (MenuState.side == SideMenu::InputOutput) Sys_StepGpibAddress(steps, InputOutputAddressKey);
}
