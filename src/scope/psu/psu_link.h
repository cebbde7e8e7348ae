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

// The bus master's steps, on the regulator that the last operation selected.
void Psu_BusStart();
void Psu_BusWriteByte(std::uint8_t byte);
void Psu_BusWriteByteStop(std::uint8_t byte);
void Psu_BusRestartRead();
std::uint8_t Psu_BusReadByte();
std::uint8_t Psu_BusReadLastByte();
// The regulator's enable input; its start-up registers; its first six registers from `first` into the log.
void Psu_EnableChip(int output);
void Psu_WriteInitRegisters(int output);
void Psu_DumpRegisters(int output, std::uint8_t first);
