// The generator's value texts: the value boxes of its menus and the digits of its numeric entry.
#pragma once

#include <string>
#include <string_view>

#include "scope/awg/awg_model.h"

// A parameter of an output as a menu shows it: "100.000000kHz", "500.0mVpp", "-1.250V".
std::string Awg_ParamText(int output, AwgParam param);

// The digits of the numeric entry: `whole` digits before the point, with leading zeros, in groups of three, and
// `decimals` after it; then the unit: "01,234,567.9 Hz".
std::string Awg_GroupedDigits(double value, int whole, int decimals, std::string_view unit);
