// The menus of the two sweep applications: the setup and analysis pages, the sweep and generator setups, the record
// files, and the limit checks of their numbers.
#pragma once

#include <string>
#include <string_view>

#include "scope/ui/menu_ids.h"

void Sweep_RegisterMenus();
// The value text of a side item of either application: points per decade, frequencies, levels, the reference.
std::string Fra_PaintSideItem(SideMenu menu, int key);
std::string Imp_PaintSideItem(SideMenu menu, int key);
// Between 50 ohm and high impedance; the amplitudes double or halve, so the voltage at the device stays the same.
void Fra_ApplyLoadChange();
// An amplitude held to the limits of the present load.
float Fra_ClampAmplitude(float volts);

// The numbers of the generator pages.
enum class EntryKind : int { Start, Stop, Amplitude, Offset, Reference };

// The limit checks of a knob step or a typed value: a frequency above its range is clipped to it, one below keeps
// its previous value; an amplitude or an offset outside keeps its previous value; each with the message that says
// which limit. The reference resistance is clamped without a message. Return the value to store.
double Fra_CheckEntryValue(EntryKind kind, double value, double previous);
double Imp_CheckEntryValue(EntryKind kind, double value, double previous);
