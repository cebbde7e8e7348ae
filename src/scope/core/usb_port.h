// The rear USB port: loads the function that the settings ask for, and swaps it when they change. UI thread only.
#pragma once

#include "base/soft_timer.h"

// The menus start this with every change of the port mode or the device class, so that only the last choice of a quick
// series is loaded.
inline SoftTimer UsbSwitchTimer;
inline constexpr int UsbSwitchDelayTicks = 30;

void Sys_SetupUsbDevicePort();

// Called in every UI turn: carries out a change once UsbSwitchTimer has run out, and polls the printer.
void Sys_ServiceUsbDevicePort();

void Sys_ServicePrintStatus();

// Carries out a change now.
void Sys_SwitchUsbDevicePort();

// The VARIABLE knob on the GPIB address.
void Sys_KnobGpibAddress(int count);
