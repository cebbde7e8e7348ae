// The units of a math result. The published math record names its unit by an index of this table.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

inline constexpr std::array<std::string_view, 20> MathUnitTexts{"V",   "A",   "?",   "VV", "VA",  "AA", "V/V",
                                                                "V/A", "A/V", "A/A", "dB", "s",   "Hz", "°",
                                                                "%",   "W",   "WV",  "WA", "W/V", "W/A"};
inline constexpr std::uint8_t UnknownMathUnit = 2;

// The unit of the math result, an index of the table, as the last scale text was built: of the sources under the
// operator, of the FFT, or of the formula; "?" where the table has none. The acquisition thread names the unit of the
// math record by it.
inline std::atomic<std::uint8_t> MathResultUnit{UnknownMathUnit};
