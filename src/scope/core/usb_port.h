// The rear USB port: loads the function that the settings ask for, and swaps it when they change.
#pragma once

#include "base/soft_timer.h"
#include "scope/core/system_settings.h"

// The menus raise these with the setting, and give the host time to see the change by starting UsbSwitchTimer.
inline bool UsbPortModeChanged = false;
inline bool UsbDeviceClassChanged = false;
inline SoftTimer UsbSwitchTimer;

// The state of the device controller, polled once a second.
inline std::atomic<int> UsbDeviceState{0};

void Sys_SetupUsbDevicePort();

// Called in every UI turn: carries out a pending change once UsbSwitchTimer has run out, and polls the printer.
void Sys_ServiceUsbDevicePort();

// Carries out a pending change now.
void Sys_SwitchUsbDevicePort();

// The VARIABLE knob in the I/O and USB port menus.
void Sys_KnobGpibAddress(int steps);
