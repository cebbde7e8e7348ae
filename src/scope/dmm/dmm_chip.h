// The meter chip through the bridge of the FPGA: transfers, results, and the set-up of each function and range.
// Only DmmThread drives it while the meter runs; the calibration drives it once the thread has stopped.
#pragma once

#include <cstdint>

#include "scope/dmm/dmm_state.h"

// True while a transfer runs.
bool Dmm_ChipBusy();
// False, and DmmState.chipFault set, when the bridge stayed busy past its limit.
bool Dmm_ChipWaitIdle();
std::uint64_t Dmm_ChipRead(std::uint8_t reg, int length);
// A length above 5 writes nothing.
void Dmm_ChipWrite(std::uint64_t bytes, std::uint8_t reg, int length);
void Dmm_ChipSetSelectBit(bool on);
void Dmm_SetBeeper(bool on);
bool Dmm_BeeperOn();
// 0 silences the beeper, 1 sounds it, and a larger n sounds it for n x 100 microseconds.
void Dmm_Beeper(int n);

// The 24-bit main and filtered codes as read, and the RMS value: the square root of the 40-bit accumulator.
std::int64_t Dmm_ReadMain();
std::uint32_t Dmm_ReadFiltered();
std::int64_t Dmm_ReadRms();

// Restarts the chip and clears the reading.
void Dmm_RestartMeter();
// Makes the chip take the image written last.
void Dmm_CommitConfig();
// Writes the image of the function for the range (or the selector of the calibration), commits it, sets the select
// line, and discards the next readings. The ranged functions also publish the range in force.
void Dmm_ConfigFunction(DmmFunction function, int range);
