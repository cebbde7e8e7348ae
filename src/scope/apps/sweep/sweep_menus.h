// The menus of the two sweep applications: the setup and analysis pages, the sweep and generator setups, the record
// files, and the limit checks of their numbers.
#pragma once

#include <string_view>

void Sweep_RegisterMenus();
// Between 50 ohm and high impedance; the amplitudes double or halve, so the voltage at the device stays the same.
void Fra_ApplyLoadChange();

// The limit checks of the numbers: a frequency, an amplitude or an offset that leaves its limits is clipped or keeps
// its previous value, with the message that says which. Return the value to store.
double Fra_CheckFrequency(double value, double previous, double lower, double upper);
float Fra_CheckAmplitude(float value, float previous, float offset);
float Imp_CheckOffset(float value, float previous, float amplitude);
