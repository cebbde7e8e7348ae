#include "scope/math/fixed_point.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "base/numeric.h"
#include "scope/math/fft_levels.h"
#include "scope/math/spectrum_settings.h"

namespace {

// Tn[k] = log2(1 + k / 2^n) x 32768 for n = 0..8, one after the other.
constexpr int LogTableDepth = 8;
const std::array<std::int16_t, 511> LogTables = [] {
    std::array<std::int16_t, 511> tables{};
    std::size_t next = 0;
    for (int depth = 0; depth <= LogTableDepth; ++depth)
        for (int k = 0; k < (1 << depth); ++k)
            tables[next++] = static_cast<std::int16_t>(std::lround(std::log2(1.0 + k / double(1 << depth)) * 32768));
    return tables;
}();

// S[k] = 32768 sqrt(32 / (k + 32)): the reciprocal root of 1 + k/32 in Q15, for k = 0..95.
constexpr int SeedOffset = 32;
const std::array<std::int32_t, 96> RootSeeds = [] {
    std::array<std::int32_t, 96> seeds{};
    for (int k = 0; k < std::ssize(seeds); ++k)
        seeds[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(std::lround(32768 * std::sqrt(32.0 / (k + 32))));
    return seeds;
}();

std::int32_t LogFraction(int depth, std::uint64_t k) {
    return LogTables[static_cast<std::size_t>((1 << depth) - 1) + k];
}

}  // namespace

std::int32_t Math_Log10Q10(std::uint64_t x) {
    constexpr std::int64_t Log10Of2Q15 = 9864;
    if (x == 0) return 0;
    const int e = 63 - std::countl_zero(x);
    const std::int32_t fraction = e < LogTableDepth ? LogFraction(e, x - (std::uint64_t{1} << e))
                                                    : LogFraction(LogTableDepth, (x >> (e - LogTableDepth)) & 255);
    const std::int64_t log2 = std::int64_t{e} * 32768 + fraction;
    return static_cast<std::int32_t>((((log2 * Log10Of2Q15) >> 19) + 1) >> 1);
}

std::uint32_t Math_SqrtQ16(std::uint32_t x) {
    if (x == 0) return 0;
    // x is shifted by an even count into n = [2^30, 2^32), whose reciprocal root the seed gives to about 1/64 and two
    // Newton steps refine; the root of x is then x times that reciprocal root, shifted back by half the count.
    const int top = 31 - std::countl_zero(x);
    const int shift = 30 - top + (top % 2);
    const std::int64_t n = std::int64_t{x} << shift;                               // Q30: n / 2^30 lies in [1, 4)
    std::int64_t y = RootSeeds[static_cast<std::size_t>((n >> 25) - SeedOffset)];  // Q15
    int fraction = 15;
    for (int step = 0; step < 2; ++step) {
        const std::int64_t square = RoundShift(y * y, 2 * fraction - 30);            // Q30
        const std::int64_t scaled = RoundShift(n * square, 30);                      // n y^2, Q30
        const std::int64_t correction = (3 * (std::int64_t{1} << 30) - scaled) / 2;  // Q30
        y = RoundShift(y * correction, fraction + 30 - 31);                          // Q31
        fraction = 31;
    }
    const std::int64_t reciprocal = y >> ((32 - shift) / 2);  // of x, Q30
    return static_cast<std::uint32_t>(RoundShift(reciprocal * std::int64_t{x}, 14));
}

int Math_DivToPositionPoints(double divisions) {
    constexpr int Limit = 300;
    return std::clamp(static_cast<int>(std::clamp(divisions * 25, -1e6, 1e6)), -Limit, Limit);
}

void Math_StoreNearestTableIndex(SpectrumSettingsRecord* record, std::uint32_t kind, float value) {
    if (!record) return;
    std::uint8_t* index = nullptr;
    int found = -1;
    switch (static_cast<SpectrumScaleKind>(kind)) {
    case SpectrumScaleKind::DbV:
    case SpectrumScaleKind::DbM:
        index = static_cast<SpectrumScaleKind>(kind) == SpectrumScaleKind::DbV ? &record->scaleIndexDbv
                                                                               : &record->scaleIndexDbm;
        found = Sys_FindTableIndex(value, FftDbPerDivision);
        break;
    case SpectrumScaleKind::VoltsRms:
        index = &record->scaleIndexVrms;
        found = Sys_FindTableIndex(value, FftVoltsPerDivision);
        break;
    default: return;
    }
    if (found >= 0) *index = static_cast<std::uint8_t>(found);
}
