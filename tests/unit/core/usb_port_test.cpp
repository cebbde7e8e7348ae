// The functions that the rear USB port presents to a host, and the identity that they carry.
#include "scope/core/usb_port.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/casts.h"
#include "scope/core/model.h"
#include "scope/core/startup.h"
#include "scope/core/system_settings.h"
#include "scope/storage/printing.h"
#include "scope/storage/system_info.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "sim/board.h"
#include "sim/operating_system.h"
#include "unit/temporary_root.h"

namespace {

using platform::UsbFunction;

struct Load {
    UsbFunction function;
    platform::UsbIdentity identity;
};

// Keeps every function that the port is given; no command stream is opened on it.
class RecordingSystem : public sim::OperatingSystem {
public:
    using OperatingSystem::OperatingSystem;
    bool loadUsbFunction(UsbFunction function, const platform::UsbIdentity& identity) override {
        loads.push_back({function, identity});
        if (refuseLoads && function != UsbFunction::None) return false;
        return OperatingSystem::loadUsbFunction(function, identity);
    }
    std::optional<platform::Stream> openRemotePort(platform::RemotePort port) override {
        opened.push_back(port);
        return std::nullopt;
    }

    std::vector<Load> loads;
    std::vector<platform::RemotePort> opened;            // the ports that a command thread asked for
    bool refuseLoads = false;                            // a function the kernel would not load
    std::optional<platform::UsbDeviceState> stateShown;  // what the controller says, when not the simulation's own
    platform::UsbDeviceState usbDeviceState() override {
        return stateShown ? *stateShown : OperatingSystem::usbDeviceState();
    }
};

class UsbPort : public testing::Test {
protected:
    void SetUp() override {
        platform::InstallBoard(board_);
        SystemInfoRecord.serialNumber = "SN0042";
        testing::internal::CaptureStderr();  // the command threads cannot start here, and say so
    }
    void TearDown() override {
        testing::internal::GetCapturedStderr();
        Sys_AnalogChannelCount = 4;
    }

    // As the menus do it: each setting that changes asks for its change.
    void Choose(UsbPortMode mode, UsbDeviceClass deviceClass = UsbDeviceClass::Serial) {
        if (SystemSettings.usbPortMode != mode) Sys_RequestUsbChange(UsbChange::Mode);
        if (SystemSettings.usbDeviceClass != deviceClass) Sys_RequestUsbChange(UsbChange::DeviceClass);
        SystemSettings.usbPortMode = mode;
        SystemSettings.usbDeviceClass = deviceClass;
    }
    std::vector<UsbFunction> Functions() const {
        std::vector<UsbFunction> functions;
        for (const Load& load : system_.loads) functions.push_back(load.function);
        return functions;
    }

    TemporaryRoot root_;
    sim::Board board_{4};
    RecordingSystem system_{board_};
};

// The partner brand has ids of its own whatever the model; the maker's brand and any other take the maker's vendor id
// and a product id of the model's channel count.
TEST_F(UsbPort, TheFunctionCarriesTheIdsOfTheBrandAndTheModel) {
    const struct {
        const char* brand;
        int channels;
        std::uint16_t vendor, product;
    } cases[] = {
        {"Ostrivel", 4, 0x4F53, 0x0204}, {"Ostrivel", 2, 0x4F53, 0x0202},  {"NERVIK", 4, 0x4E56, 0x0100},
        {"NERVIK", 2, 0x4E56, 0x0100},   {"Brandless", 4, 0x4F53, 0x0214}, {"Brandless", 2, 0x4F53, 0x0212},
    };
    for (const auto& [brand, channels, vendor, product] : cases) {
        Sys_AnalogChannelCount = channels;
        SystemInfoRecord.manufacturer = brand;
        Choose(UsbPortMode::Computer, UsbDeviceClass::Tmc);
        system_.loads.clear();
        Sys_SetupUsbDevicePort();
        ASSERT_FALSE(system_.loads.empty()) << brand;
        const auto& [function, identity] = system_.loads.back();
        EXPECT_EQ(function, UsbFunction::Tmc) << brand;
        EXPECT_EQ(identity.vendorId, vendor) << brand << channels;
        EXPECT_EQ(identity.productId, product) << brand << channels;
        EXPECT_EQ(identity.serialNumber, "SN0042");
        EXPECT_EQ(identity.manufacturer, brand);
        EXPECT_EQ(identity.product, SysUtil_ModelName());
    }
}

// A switch takes the function in force away before the next one comes up, and one that is not loaded is left alone.
TEST_F(UsbPort, ASwitchTakesTheOldFunctionAwayFirst) {
    SystemInfoRecord.manufacturer = "Ostrivel";
    Choose(UsbPortMode::Computer, UsbDeviceClass::Serial);
    Sys_SetupUsbDevicePort();
    system_.loads.clear();

    Choose(UsbPortMode::Computer, UsbDeviceClass::Tmc);
    Sys_SwitchUsbDevicePort();
    EXPECT_EQ(Functions(), (std::vector{UsbFunction::None, UsbFunction::Tmc}));

    // Without a request the switch leaves the port as it is.
    system_.loads.clear();
    SystemSettings.usbDeviceClass = UsbDeviceClass::Serial;
    Sys_SwitchUsbDevicePort();
    EXPECT_TRUE(system_.loads.empty());
    SystemSettings.usbDeviceClass = UsbDeviceClass::Tmc;

    // A device class changed and changed back before the switch releases nothing.
    system_.loads.clear();
    Choose(UsbPortMode::Computer, UsbDeviceClass::Serial);
    Choose(UsbPortMode::Computer, UsbDeviceClass::Tmc);
    Sys_SwitchUsbDevicePort();
    EXPECT_TRUE(system_.loads.empty());

    Choose(UsbPortMode::GpibAdapter);
    system_.opened.clear();
    Sys_SwitchUsbDevicePort();
    EXPECT_EQ(Functions(), (std::vector{UsbFunction::None}));
    EXPECT_EQ(system_.usbFunction(), UsbFunction::None);
    EXPECT_EQ(system_.opened, (std::vector{platform::RemotePort::Gpib}));

    // The adapter's host role loads nothing, so nothing goes before the serial function comes back.
    system_.loads.clear();
    Choose(UsbPortMode::Computer, UsbDeviceClass::Serial);
    Sys_SwitchUsbDevicePort();
    EXPECT_EQ(Functions(), (std::vector{UsbFunction::Serial}));

    // A firmware update takes the function away, and the port then hosts the adapter, as for any mode past the printer.
    system_.loads.clear();
    system_.opened.clear();
    Choose(UsbPortMode::FirmwareUpdate);
    Sys_SwitchUsbDevicePort();
    EXPECT_EQ(Functions(), (std::vector{UsbFunction::None}));
    EXPECT_EQ(system_.opened, (std::vector{platform::RemotePort::Gpib}));
    Choose(UsbPortMode::Computer, UsbDeviceClass::Serial);
    Sys_SwitchUsbDevicePort();
}

// A new port mode sets the port up again, another mode of the same role too; a new device class counts only in the
// computer mode, and while the port hosts the adapter it starts no second thread for it.
TEST_F(UsbPort, AModeChangeSetsThePortUpAgainAndAClassChangeOnlyInTheComputerMode) {
    Choose(UsbPortMode::UsbPower);
    Sys_SetupUsbDevicePort();
    system_.opened.clear();
    Choose(UsbPortMode::GpibAdapter);
    Sys_SwitchUsbDevicePort();
    EXPECT_EQ(system_.opened, (std::vector{platform::RemotePort::Gpib})) << "the adapter's thread starts anew";

    system_.opened.clear();
    system_.loads.clear();
    Choose(UsbPortMode::GpibAdapter, UsbDeviceClass::Tmc);
    Sys_SwitchUsbDevicePort();
    EXPECT_TRUE(system_.opened.empty());
    EXPECT_TRUE(system_.loads.empty());

    Choose(UsbPortMode::Computer, UsbDeviceClass::Tmc);
    Sys_SwitchUsbDevicePort();
    EXPECT_EQ(Functions(), (std::vector{UsbFunction::Tmc}));
    Choose(UsbPortMode::Computer, UsbDeviceClass::Serial);
    Sys_SwitchUsbDevicePort();
}

// While the port hosts the adapter the switch stays pending, but only a change that the menus asked for releases the
// function; settings that changed without a request leave the port as it is.
TEST_F(UsbPort, TheAdaptersHostRoleKeepsTheSwitchPending) {
    Choose(UsbPortMode::GpibAdapter);
    Sys_SetupUsbDevicePort();
    EXPECT_TRUE(UsbSwitchPending);
    system_.loads.clear();
    Sys_SwitchUsbDevicePort();
    EXPECT_TRUE(system_.loads.empty()) << "the settings still ask for the adapter";
    EXPECT_TRUE(UsbSwitchPending);

    SystemSettings.usbPortMode = UsbPortMode::Computer;
    SystemSettings.usbDeviceClass = UsbDeviceClass::Serial;
    Sys_SwitchUsbDevicePort();
    EXPECT_TRUE(system_.loads.empty()) << "no menu asked for the change";
    EXPECT_TRUE(UsbSwitchPending);

    SystemSettings.usbPortMode = UsbPortMode::GpibAdapter;
    Choose(UsbPortMode::Computer, UsbDeviceClass::Serial);
    Sys_SwitchUsbDevicePort();
    EXPECT_EQ(Functions(), (std::vector{UsbFunction::Serial}));
    EXPECT_FALSE(UsbSwitchPending);

    system_.loads.clear();
    SystemSettings.usbDeviceClass = UsbDeviceClass::Tmc;
    Sys_SwitchUsbDevicePort();
    EXPECT_TRUE(system_.loads.empty());
    SystemSettings.usbDeviceClass = UsbDeviceClass::Serial;
}

// A function that does not load gets no command thread: the port it would serve is not there.
TEST_F(UsbPort, AFunctionThatFailsToLoadGetsNoCommandThread) {
    Choose(UsbPortMode::Computer, UsbDeviceClass::Tmc);
    system_.refuseLoads = true;
    Sys_SetupUsbDevicePort();
    EXPECT_EQ(Functions(), (std::vector{UsbFunction::Tmc}));
    EXPECT_TRUE(system_.opened.empty());
    system_.refuseLoads = false;
    Sys_SwitchUsbDevicePort();
    Choose(UsbPortMode::Computer, UsbDeviceClass::Serial);
    Sys_SwitchUsbDevicePort();
}

// The print client is asked every turn while it serves the port; once the port has switched away it is asked no more
// until the printer mode is set up again.
TEST_F(UsbPort, ThePrintClientIsPolledOnlyWhileItServesThePort) {
    Choose(UsbPortMode::Printer);
    Sys_SetupUsbDevicePort();
    EXPECT_EQ(Functions().back(), UsbFunction::GadgetFs);
    EXPECT_EQ(UsbPrinterMode, PrinterMode::Active);
    Sys_ServicePrintStatus();
    EXPECT_EQ(UsbPrintStatus, PrintState::Waiting);

    Choose(UsbPortMode::Computer, UsbDeviceClass::Tmc);
    Sys_SwitchUsbDevicePort();
    EXPECT_EQ(UsbPrinterMode, PrinterMode::Switched);
    EXPECT_EQ(AppliedUsbMode, UsbPortMode::Computer);
    EXPECT_EQ(AppliedUsbSubMode, UsbDeviceClass::Tmc);
    PictBridgeState = PrintState::Ready;  // what a client left behind would say
    Sys_ServicePrintStatus();
    EXPECT_EQ(UsbPrintStatus, PrintState::Waiting);

    Choose(UsbPortMode::Printer);
    Sys_SwitchUsbDevicePort();
    EXPECT_EQ(UsbPrinterMode, PrinterMode::Active);
    Sys_ServicePrintStatus();
    EXPECT_EQ(UsbPrintStatus, PrintState::Waiting);
    Choose(UsbPortMode::Computer);
    Sys_SwitchUsbDevicePort();
}

// The keys change the port only once it is set up, and the port takes a change once the hold-off that they start has
// run out, so that a quick series of presses loads only its last choice.
TEST_F(UsbPort, TheMenusChangeThePortOnceItIsReadyAndAfterTheHoldOff) {
    Menu_RegisterAll();
    const auto press = [](SideMenu menu, int key) { Menu_DispatchKey(MenuKind::Side, Index(menu), key); };
    // What the UI turn does with the port.
    const auto turn = [] {
        if (!Sys_UsbPollHeldOff()) Sys_SwitchUsbDevicePort();
        Sys_ServicePrintStatus();
    };
    const auto holdOffEnds = [&] {
        turn();
        UsbSwitchTimer.count = 0;
        turn();
    };
    constexpr int ClassKey = 3, PrinterKey = 2;
    UsbDeviceReady = false;
    Choose(UsbPortMode::Computer, UsbDeviceClass::Serial);
    press(SideMenu::UserPage1, ClassKey);
    press(SideMenu::UsbDevicePort, PrinterKey);
    EXPECT_EQ(SystemSettings.usbDeviceClass, UsbDeviceClass::Serial);
    EXPECT_EQ(SystemSettings.usbPortMode, UsbPortMode::Computer);
    EXPECT_FALSE(Sys_UsbPollHeldOff());

    Sys_SetupUsbDevicePort();
    ASSERT_TRUE(UsbDeviceReady);
    system_.loads.clear();
    for (int presses = 0; presses < 3; ++presses) press(SideMenu::UserPage1, ClassKey);
    EXPECT_EQ(SystemSettings.usbDeviceClass, UsbDeviceClass::Tmc);
    EXPECT_TRUE(Sys_UsbPollHeldOff());
    turn();
    EXPECT_TRUE(system_.loads.empty()) << "not while the hold-off runs";
    holdOffEnds();
    EXPECT_EQ(Functions(), (std::vector{UsbFunction::None, UsbFunction::Tmc}));

    // The role in force asks for nothing; another role is set up once, after the hold-off.
    system_.loads.clear();
    press(SideMenu::UserPage1, ClassKey);
    press(SideMenu::UserPage1, ClassKey);
    holdOffEnds();
    EXPECT_TRUE(system_.loads.empty()) << "a class changed and changed back";
    press(SideMenu::UsbDevicePort, PrinterKey);
    EXPECT_EQ(SystemSettings.usbPortMode, UsbPortMode::Printer);
    EXPECT_TRUE(Sys_UsbPollHeldOff());
    EXPECT_TRUE(system_.loads.empty());
    holdOffEnds();
    EXPECT_EQ(Functions(), (std::vector{UsbFunction::None, UsbFunction::GadgetFs}));
    system_.loads.clear();
    holdOffEnds();
    EXPECT_TRUE(system_.loads.empty()) << "a request is carried out once";

    Choose(UsbPortMode::Computer);
    Sys_SwitchUsbDevicePort();
}

}  // namespace

namespace {

// The state of the port is read every second, also while the hold-off of a switch runs.
TEST_F(UsbPort, TheOnceASecondPollReadsThePortStateDuringTheHoldOff) {
    Sys_SetupUsbDevicePort();
    Sys_HoldOffUsbPoll();
    ASSERT_TRUE(Sys_UsbPollHeldOff());
    for (const auto state : {platform::UsbDeviceState::Configured, platform::UsbDeviceState::Powered}) {
        system_.stateShown = state;
        PollOncePerSecond();
        EXPECT_EQ(UsbDeviceStateWord.load(), state);
    }
}

}  // namespace
