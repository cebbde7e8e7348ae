// The meter's engine: switching it on and off, the thread that reads the chip, and the selections of the user, which
// reach the thread through the switch hand-shake.
#pragma once

#include "scope/dmm/dmm_state.h"
#include "scope/seams/option_hooks.h"

void Dmm_Open();
void Dmm_ResetMeter();
bool Dmm_StartThread();

// True while a voltage reading above 5 V would be cut off by a change of function.
bool Dmm_FunctionChangeBlocked();
// The functions that the list offers: temperature only with the thermocouple input.
int Dmm_FunctionListCount();
// False, with nothing changed, when the change is blocked or the function is not offered.
bool Dmm_SelectFunction(DmmFunction function);
void Dmm_SelectRange(int range);
void Dmm_SelectThermocouple(Thermocouple type);
void Dmm_SetReferenceTemp(float celsius);
void Dmm_SetMinMax(bool on);
void Dmm_SetHold(bool on);

// The number of ranges of the selected function's list, Auto included; 0 without one.
int Dmm_RangeListCount();
