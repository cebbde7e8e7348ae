// The two regulators of the power supply, on the two-wire bus master of the FPGA. UI thread only.
#pragma once

#include <cstdint>

// Output 0 or 1.
void Psu_SetVoltageCode(int output, int code);  // in 10 mV
void Psu_SetOutputEnable(int output, bool on);
bool Psu_ReadOverCurrent(int output);
void Psu_ClearInterrupts(int output);

// Once: both regulators get their start-up registers. Nothing without the option.
void Psu_Init();
bool Psu_IsConfigured();
