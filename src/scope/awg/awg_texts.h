// The generator's value texts: the value boxes of its menus and the digits of its numeric entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scope/awg/awg_model.h"

// A parameter of an output as a menu shows it: "100.000000kHz", "500.0mVpp", "-1.250V".
std::string Awg_ParamText(int output, AwgParam param);

// Digits that a frequency is shown with below 1 MHz: 2 from 1 Hz, one more a decade, 3 below 1 Hz.
int Awg_FrequencyDigits(double hertz);
// "12.3456789MHz" from 1 MHz, "1.2345kHz" below; the value alone, which may be negative; and cut to `digits`
// significant digits ("1.234M").
std::string Awg_FormatFrequency(double hertz);
std::string Awg_FormatFreqValue(double value);
std::string Awg_FormatFreqDigits(double value, int digits);
// Blanks up to `width`, unless the text is empty or as long; the length it had.
std::size_t Awg_PadText(std::string& text, std::size_t width);
// In the fixed 8-pixel interface font.
int Awg_TextPixelWidth(std::string_view text);
// An engineering text with 1 to 3 decimals ("1.50k", "-20.0m"); the range named is shown in whole numbers.
enum class AwgWholeRange : std::uint8_t { None = 0, Mega = 2, Kilo = 3, Units = 4, Milli = 5, Micro = 6 };
std::string Awg_FormatEngValue(double value, int precision, AwgWholeRange whole = AwgWholeRange::None);
