// The menus of the two sweep applications: the setup and analysis pages, the sweep and generator setups, the record
// files, and the limit checks of their numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scope/apps/sweep/sweep_entry.h"
#include "scope/ui/menu_ids.h"

void Sweep_RegisterMenus();
// The record file of the current folder under the current file name, as picked in the file list or named by a
// command, replaces the result and opens its analysis page.
// True when it was read.
bool Recall_FraResult();
bool Recall_ImpedanceRecord();
// The rows of the lists that choose the quantity of an impedance axis, for a device type.
std::vector<std::string> Imp_QuantityRows(int device);
// Between 50 ohm and high impedance; the amplitudes double or halve, so the voltage at the device stays the same.
void Fra_ApplyLoadChange();
// An amplitude held to the limits of the present load.
float Fra_ClampAmplitude(float volts);
