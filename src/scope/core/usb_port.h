// The rear USB port: loads the function that the settings ask for, and swaps it when they change. UI thread only.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/soft_timer.h"
#include "platform/board/system.h"
#include "scope/core/system_settings.h"
#include "scope/core/ui_timers.h"
#include "scope/storage/printing.h"

// The menus start UsbSwitchTimer with every change of the port mode or the device class. While it runs a requested
// change of the device class waits, so that only the last choice of a quick series is loaded.
inline constexpr int UsbSwitchDelayTicks = 30;

// Set once the port has been set up, and clear while it is set up anew: the menus change the port only while it holds.
inline std::atomic<bool> UsbDeviceReady{false};

// A new configuration of the port may be due: set by a change that the menus stored in the settings, and kept while
// the port serves the GPIB adapter, so that every run of the switch timer looks again whether the settings ask for
// another function.
inline std::atomic<bool> UsbSwitchPending{false};

// Starts UsbSwitchTimer, under the port's lock: the switch waits for it.
void Sys_HoldOffUsbPoll();

// Whether UsbSwitchTimer holds off the switch of the port just now.
bool Sys_UsbPollHeldOff();

// The port mode or the device class is being changed in the settings: the port takes the change once the hold-off
// has run out. The two flags say which of them the menus changed since the port was last set up.
enum class UsbChange : std::uint8_t { Mode, DeviceClass };
inline std::atomic<bool> UsbModeChanged{false};
inline std::atomic<bool> UsbClassChanged{false};
void Sys_RequestUsbChange(UsbChange change);

// What the port was last set up for: copies of the port mode and the device class, taken when it was; the settings'
// defaults until then.
inline std::atomic<UsbPortMode> AppliedUsbMode{UsbPortMode::Computer};
inline std::atomic<UsbDeviceClass> AppliedUsbSubMode{UsbDeviceClass::Serial};

// The print client: serving the port, or switched away from it since.
enum class PrinterMode : std::uint8_t { Off, Active, Switched };
inline std::atomic<PrinterMode> UsbPrinterMode{PrinterMode::Off};
// What the print client said when it was last asked.
inline std::atomic<PrintState> UsbPrintStatus{PrintState::Off};

void Sys_SetupUsbDevicePort();

// Called in every UI turn.
void Sys_ServicePrintStatus();

// Called by the UI turn whenever UsbSwitchTimer has run out: carries out a requested change, and nothing without one.
void Sys_SwitchUsbDevicePort();

// The state of the port's controller, asked for once a second by the main loop.
platform::UsbDeviceState Read_USB_devstate();
inline std::atomic<platform::UsbDeviceState> UsbDeviceStateWord{platform::UsbDeviceState::NotAttached};

// Whether the settings give the port to the test-and-measurement class.
bool Sys_UsbTmcSelected();

// From the state word (main loop): a host that lets go of the port and configures it again has enumerated the function
// anew, and its USB-TMC driver then expects a fresh one, which the restart gives it at once.
void Tmc_CheckConnection();
void Tmc_RestartOnChange();

// The VARIABLE knob on the GPIB address, which side key `key` shows.
void Sys_StepGpibAddress(int steps, int key);
// The VARIABLE knob on the I/O page or the USB device port's page: steps the address on the key that shows it there.
void Sys_KnobGpibAddress(int steps);
