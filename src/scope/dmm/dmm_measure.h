// The meter's readings: raw codes through the calibration constants into values, and the automatic ranging.
#pragma once

#include <cstdint>

#include "scope/dmm/dmm_state.h"

// The zero offsets and gains of one DC range, by the sign of the code.
struct DcConstants {
    int zeroPositive, zeroNegative, gainPositive, gainNegative;  // slots
};
DcConstants Dmm_DcConstants(DmmFunction function, int range);

// A 24-bit code above 8,388,606 is negative.
bool Dmm_IsNegativeCode(std::int64_t code);
std::int64_t Dmm_CodeMagnitude(std::int64_t code);

// In the range's base unit.
float Dmm_ScaleDc(DcConstants constants, std::int64_t code);
float Dmm_ScaleAc(int zeroSlot, int gainSlot, std::int64_t rms);
// Ohms of the reading = counts x gain x this.
double Dmm_OhmScale(int range);
// reading = value x this.
double Dmm_RangeMultiplier(DmmFunction function, int range);

// The range that the reading asks for; `negative` is the sign of the code, `recording` says the data log runs.
int Dmm_NextRange(DmmFunction function, int range, double reading, bool negative, bool recording);

// One reading of the active function: false while the settle count discards it.
bool Dmm_TakeReading();
// Degrees Celsius of the thermocouple for an EMF against a 0 degree junction (mV).
float Dmm_ThermocoupleCelsius(float emf);
// The type's limits and the junction's EMF at the reference temperature.
void Dmm_SetupThermocouple();
