// Integer logarithm and square root of the zoom-FFT levels and the math square root, and two setting conversions.
#pragma once

#include <cstdint>

struct SpectrumSettingsRecord;

// About 1024 log10(x); 0 for 0 and 1.
std::int32_t Math_Log10Q10(std::uint64_t x);
// sqrt(x) x 65536, within 6.2e-5 of it and never more than one unit above; 0 for 0.
std::uint32_t Math_SqrtQ16(std::uint32_t x);
// Divisions as position points, 25 a division, limited to -300..300.
int Math_DivToPositionPoints(double divisions);

// Which scale of the spectrum view a value per division is for.
enum class SpectrumScaleKind : std::uint32_t { DbV = 0, VoltsRms = 1, DbM = 2 };
// Stores the index of the table entry nearest to `value` in that scale index of the record: the dB table for dBV
// and dBm, the 1-2-5 volts table for Vrms. Nothing without a record, for another kind, or when the search fails.
void Math_StoreNearestTableIndex(SpectrumSettingsRecord* record, std::uint32_t kind, float value);

// Rounding shift of a 64-bit value: right by n with the half rounded up, or left by -n.
constexpr std::int64_t RoundShift(std::int64_t x, int n) {
    if (n <= 0) return n <= -63 ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << -n);
    if (n >= 64) return x < 0 ? -1 : 0;
    return ((x >> (n - 1)) + 1) >> 1;
}
