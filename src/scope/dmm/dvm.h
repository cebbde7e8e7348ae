// The voltmeter readout: one measurement of one channel in large digits, or a badge where the window cannot go.
#pragma once

#include "scope/seams/option_hooks.h"
#include "scope/storage/setup/option_settings.h"

void Dvm_SetOn(bool on);  // switching it on switches the meter's display off
// The on/off key of the voltmeter's menu, and the switch-off of the option menus and of a default setup.
void Dvm_KeyOnOff();
void Dvm_SetSource(int channel);
void Dvm_SetMode(DvmMode mode);
// Asks for the readout to be drawn again; every 200 ms while it is on.
void Dvm_Refresh();
// The layout changed: the window is made anew at its next draw.
void Dvm_RequestRecreate();
void Dvm_DestroyBadge();
void Dvm_RegisterMenus();
