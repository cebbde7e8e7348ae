/*
 * Works out products and quotients of scale steps as a small integer mantissa with a decimal
 * exponent, and keeps a fixed-point table of volts per division for each scale and probe. The
 * decimal functions compute from the indices alone, which must not be negative; the table is built
 * once and then only read.
 */
#include "scope/vertical/scale_arithmetic.h"

#include <mutex>

#include "scope/vertical/scale_tables.h"

namespace {

struct SeriesValue {
    int mantissa;
    int exponent;
};

// Index 4 gives mantissa 2 and exponent 4 / 3 - 3 = -2, so 0.02.
constexpr SeriesValue ProbeValue(int index) { return {std::array{1, 2, 5}[index % 3], index / 3 - 3}; }

// The math engine expects the scales' mantissas as 2, 5 and 10.
constexpr SeriesValue ScaleValue(int index) { return {std::array{5, 10, 2}[index % 3], (index + 1) / 3 - 4}; }

constexpr DecimalValue Decimal(int mantissa, int exponent) {
    return {static_cast<std::int16_t>(mantissa), static_cast<std::int16_t>(exponent)};
}

constexpr DecimalValue Product(SeriesValue a, SeriesValue b) {
    return Decimal(a.mantissa * b.mantissa, a.exponent + b.exponent);
}

constexpr DecimalValue Quotient(SeriesValue a, SeriesValue b) {
    // 5 / 2 gives 25 tenths, kept as 25 with the exponent lowered by one; 5 / 1 gives 50, reduced
    // to 5.
    const int tenths = 10 * a.mantissa / b.mantissa;  // exact for 1-2-5 values
    const int exponent = a.exponent - b.exponent;
    return tenths % 10 == 0 ? Decimal(tenths / 10, exponent) : Decimal(tenths, exponent - 1);
}

// As many fraction bits as leave the value within 15 bits. Equal sums of indices give nearly equal products.
constexpr int FractionBits(int indexSum) {
    if (indexSum <= 1) return 21 - indexSum;
    if (indexSum <= 9) return 19;
    return indexSum <= 19 ? 15 : 0;
}

}  // namespace

DecimalValue Chan_ScaleProduct(int first, int second) { return Product(ProbeValue(first), ProbeValue(second)); }

DecimalValue Chan_ScaleQuotient(int dividend, int divisor) {
    return Quotient(ProbeValue(dividend), ProbeValue(divisor));
}

DecimalValue Chan_ScaleProductFine(int first, int second) { return Product(ScaleValue(first), ScaleValue(second)); }

DecimalValue Chan_ScaleQuotientFine(int dividend, int divisor) {
    return Quotient(ScaleValue(dividend), ScaleValue(divisor));
}

namespace {

VertInputParamTable VertInputParams{};
std::once_flag VertInputParamsBuilt;

void BuildVertInputParams() {
    for (int scale = 0; scale < ScaleIndexCount; ++scale) {
        for (int probe = 0; probe < ProbeIndexCount; ++probe) {
            const int shift = FractionBits(scale + probe);
            const float volts = NominalVoltsPerDiv[scale] * ProbeFactor[probe];
            // Shift 0 needs its own case, as the factor (1 << 0) - 1 would be zero. The cast below
            // truncates: 0.01 V at shift 15 is 327.67, stored as 327.
            const float value = shift == 0 ? volts : static_cast<float>((1 << shift) - 1) * volts;
            VertInputParams[scale][probe] = {static_cast<std::uint16_t>(value), static_cast<std::int16_t>(shift)};
        }
    }
}

}  // namespace

// Repeated or simultaneous calls are harmless: one builds the table and the others wait for it.
void Tbl_VertInputParam_Init() { std::call_once(VertInputParamsBuilt, BuildVertInputParams); }

std::optional<VertInputParam> Chan_LookupVertInputParam(int scaleIndex, int probeIndex) {
    Tbl_VertInputParam_Init();  // built at start-up; a lookup before it builds it
    if (scaleIndex < 0 || scaleIndex >= ScaleIndexCount || probeIndex < 0 || probeIndex >= ProbeIndexCount) return {};
    return VertInputParams[scaleIndex][probeIndex];
}
