// The supply's two outputs: settings to regulator codes, switching, the over-current protection and its badge.
#pragma once

// Output 0 or 1; settings in tenths of a volt.
int Psu_CodeFor(int output, int setting);
void Psu_SetVoltage(int output, int setting);
void Psu_SetSetting(int output, int setting);
// False, with message 257, when the output has tripped.
bool Psu_SwitchOutput(int output, bool on);
void Psu_Reconfigure(int output);
// One setting down for a positive count, one up for a negative one, whatever its size.
void Psu_KnobVoltage(int output, int count);
bool Psu_OcpTripped(int output);
bool Psu_IsOutputOn(int output);
int Psu_Setting(int output);

// The voltage of output 1 or 2, "%.1f V", on the value field of its menu's Volt key.
struct MenuCanvas;
struct MenuValueSpot;
void Psu_DrawVoltageItem(int output, const MenuCanvas& key, const MenuValueSpot& at);

void Psu_RegisterMenus();
