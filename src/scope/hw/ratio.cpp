/*
 * Converts a ratio held as a float into a small fraction or into whole and sixteenths.
 */
#include "scope/hw/ratio.h"

#include "base/casts.h"

namespace {

constexpr std::uint32_t LargestWhole = 0x3FFFFFF;

}  // namespace

Fraction Hw_DecimationFraction(float ratio) {
    if (ratio >= 1 || ratio <= 0) return {};
    // The 1-2-5 series brings only three ratios that are not whole.
    switch (const auto thirtySeconds = SaturateCast<std::uint32_t>(32 * (1 / ratio))) {
    // 40 thirty-seconds are 1.25, which is 5/4.
    case 40: return {5, 4};
    case 80: return {5, 2};
    case 400: return {25, 2};
    default:
        // Rounds to the nearest whole: 112 (3.5) gives 7, then 8 / 2 = 4.
        const std::uint32_t rounded = (thirtySeconds / 16 + 1) / 2;
        return rounded > LargestWhole ? Fraction{} : Fraction{static_cast<int>(rounded), 1};
    }
}

Q4 Hw_RatioToQ4(float ratio) {
    const auto sixteenths = SaturateCast<std::uint32_t>(ratio * 16);
    return {sixteenths / 16 & LargestWhole, sixteenths % 16};
}
