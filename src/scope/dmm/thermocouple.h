// Thermocouple tables of the eight letter types and the conversion of an EMF into a temperature: spans in, values out.
#pragma once

#include <span>
#include <vector>

#include "scope/dmm/dmm_state.h"

// EMF in mV at whole degrees Celsius against a 0 degree junction. `positive` holds 0, 1, 2 ... degrees; `negative`
// the magnitudes at 0, -1, -2 ... degrees (empty for type B).
struct ThermocoupleTable {
    std::span<const float> positive, negative;
};

// The reference function itself, in double precision.
double Dmm_ThermocoupleEmf(Thermocouple type, double celsius);
// Its values rounded half away from zero to 0.001 mV, built at the first call.
ThermocoupleTable Dmm_ThermocoupleTableOf(Thermocouple type);

// An EMF's magnitude held to one half of a table, and whether it reached the end.
struct ClampedEmf {
    float magnitude;
    bool limited;
};
ClampedEmf Dmm_ThermoClamp(std::span<const float> half, float magnitude);

// Degrees Celsius for an EMF (mV, the junction's EMF included), by linear interpolation in the table. `segment` is
// the index found last time, -1 for none; it is updated. EMFs beyond the table read its end; a NaN reads 0.
float Dmm_EmfToCelsius(ThermocoupleTable table, float emf, int& segment);
