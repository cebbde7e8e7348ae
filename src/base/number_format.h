// Physical values as short texts with SI prefixes. Remote replies, saved files and the screen layout depend on every
// character, so the places where digits are cut instead of rounded, and where floats are used, are deliberate.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A number scaled by powers of 1000, and where that leaves it in the caller's row of units (see UnitText).
struct SiMantissa {
    std::string text;
    int prefix = 0;
};

// `digits` significant digits (cut, not rounded), prefix and unit: "1.23kV". Empty for NaN and infinity.
std::string Fmt_SiValue(double value, std::string_view unit, int digits);

// The same without the tera range: empty from 1e13 up. The unit is one character ("s", "%" or the degree sign, which
// takes two bytes in UTF-8), written in the blank prefix's place.
std::string Fmt_SiValueUnchecked(double value, std::string_view unit, int digits);

enum class SiRange { Mega = 2, Kilo, Units, Milli, Micro, Nano, Pico };

// A fixed number of decimals and a prefix from n to M: "-2.50k". `whole` and the nano range print no decimals.
std::string Fmt_SiNumber(double value, int decimals, SiRange whole = SiRange::Micro);

// The same with decimals in the nano range, and with a pico range.
std::string Fmt_SiNumberExt(double value, int decimals, SiRange whole = SiRange::Micro);

// Three decimals, moving the prefix index from `start` within 0..lastPrefix. Zero gives `zeroPrefix`.
SiMantissa Fmt_SiMantissa(float value, int start, int lastPrefix = 3, int zeroPrefix = 2);

// `width` significant digits, moving the prefix index from `start` within 0..5. Zero gives index 1.
SiMantissa Fmt_SignificantDigits(float value, int width, int start);

// The units of a frequency by prefix index, for Fmt_SignificantDigits: index 1 is hertz.
inline constexpr std::array<std::string_view, 5> Fmt_FrequencyUnits{"mHz", "Hz", "kHz", "MHz", "GHz"};

// The frequency counter's readout: "12.5000kHz", or "<2Hz".
std::string Fmt_CounterFrequency(float hertz);

// How often the value must be multiplied by 1000 to lie in 1..1000; negative when it must be divided.
int Fmt_SiStepCount(float value);

enum class SiTextStyle {
    Shortest,        // "2.50", but "500"
    TwoDecimals,     // "500.00"
    FiveCharacters,  // "1.234", "-1.23", "-123"
    OneDecimal,      // "500.0"
};

// Rewrites a plain number ("1.5E+03") with a prefix ("1.50K") and returns its value. Zero takes the lowest prefix.
float Fmt_TextToSiText(SiTextStyle style, std::string& text);

// A readout ("2.00mV") in the form of a remote reply ("2.000E-03"). Words such as "Off" pass through.
// Replies use 3, 5, 6 or 9 decimals.
std::string Fmt_SiTextToExponent(std::string_view text, int decimals = 3);

// "1.500" gives "1.5" and "2.00" gives "2". Meant for texts with a point: "100" gives "1".
std::string Fmt_StripTrailingZeros(std::string_view text);

// Whole nanoseconds on the trigger's 4 ns grid, in groups of three: "1,234,564ns".
std::string Fmt_GroupedNanoseconds(double seconds, std::string_view unit = "ns");

constexpr std::int64_t Fmt_TruncToMultipleOf4(std::int64_t value) { return value - value % 4; }

// `digits` significant digits (cut) as a line of a text file: "+1.234E-03\r\n".
std::string Fmt_FixedDigitsText(double value, int digits);
