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
    const std::uint64_t value = std::uint64_t{x} << 32;
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(value)));
    while (root * root > value) --root;
    while (root < UINT32_MAX && (root + 1) * (root + 1) <= value) ++root;
    if (root < UINT32_MAX && value - root * root > root) ++root;  // (r + 1/2)^2 = r^2 + r + 1/4
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(root, UINT32_MAX));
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
