// Small numeric routines that several subsystems share.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <ranges>
#include <span>
#include <type_traits>

// Which of the two entries around a value a table search returns.
enum class TableChoice { Nearest, Larger, Smaller };

// Search a rising or falling table, entries compared as floats. A value beyond an end gives that end; a table that is
// too short or starts with two equal entries gives -1.
int Sys_FindFloatTableIndex(float value, std::span<const float> table, TableChoice choice = TableChoice::Nearest);
int Sys_FindU16TableIndex(float value, std::span<const std::uint16_t> table, TableChoice choice = TableChoice::Nearest);

// The search for the table's entry type.
template <typename Table>
int Sys_FindTableIndex(float value, const Table& table, TableChoice choice = TableChoice::Nearest) {
    using Entry = std::remove_cv_t<std::ranges::range_value_t<Table>>;
    static_assert(std::is_same_v<Entry, float> || std::is_same_v<Entry, std::uint16_t>,
                  "tables hold floats or 16-bit words");
    if constexpr (std::is_same_v<Entry, float>) {
        return Sys_FindFloatTableIndex(value, std::span<const float>(table), choice);
    } else {
        return Sys_FindU16TableIndex(value, std::span<const std::uint16_t>(table), choice);
    }
}

// The magnitude, and the smaller and the larger of two values: on a tie the second, which tells only for 0 and -0.
inline double Sys_AbsDouble(double x) { return std::fabs(x); }
constexpr double Sys_MinDouble(double a, double b) { return a < b ? a : b; }
constexpr double Sys_MaxDouble(double a, double b) { return a > b ? a : b; }

// -1, 0 or 1, as the value is negative, zero or positive.
constexpr int Sys_Sign(int value) { return (value > 0) - (value < 0); }

// floor(log10 |x|); 0 for magnitudes up to 1e-10.
int Sys_DecimalExponent(double x);

double Sys_PowerOfTen(int count);

enum class Rounding { Nearest, Up, Down };

// Rounds to a whole number; everything below 1 gives 0.
double Sys_RoundByMode(double x, Rounding mode);

// Sine of a phase in 4096ths of a turn, with amplitude 65535.
int Sys_SineLookup(unsigned phase);

// The integer part as 16-bit words, least significant first.
std::array<std::uint16_t, 4> Sys_SplitToWords16(double x);

// Writes R, G, B for each pixel. The high bits are repeated, so white stays 255.
void Sys_Rgb565ToRgb888(std::span<std::uint8_t> out, std::span<const std::uint16_t> pixels);
// The quick form for whole screens: eight pixels a step, only whole groups of eight, and the low bits left 0 (white
// is 248, 252, 248).
void Sys_Rgb565ToRgb888Neon(std::span<std::uint8_t> out, std::span<const std::uint16_t> pixels);

// Replaces `previous` by the bytes of `next` that differ from it, and by 0 where they are equal.
void Sys_ByteDelta(std::span<std::uint8_t> previous, std::span<const std::uint8_t> next);

// Samples as floats that a logarithm can take: zero and negative samples become the smallest normal float.
void Sys_Int16ToFloatClamped(std::span<float> out, std::span<const std::int16_t> samples);

constexpr std::uint32_t Sys_FoldHighBytes(std::uint32_t value) { return (value & 0xFF) | value >> 8; }

// `month` counts from 0.
int Sys_DaysInMonth(int year, int month);
