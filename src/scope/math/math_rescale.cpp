// The automatic choice of the math scale when a source, a source's scale or the operation changes: from the volts a
// division of the sources for dual math and the edit function, and from the value a division of the source over time
// for the derivative, the integral and the square root of advanced math.
#include "scope/math/math_rescale.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "base/casts.h"
#include "scope/acq/display_record.h"
#include "scope/acq/status.h"
#include "scope/cursor/cursor.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_converters.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_settings.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale.h"
#include "scope/vertical/scale_arithmetic.h"

namespace {

// ---- Rows from the sources' volts-a-division entries (mantissa x, exponent e: V = x / (2^e - 1), or x when e is 0)

// A ladder: its first row plus the breakpoints that x reaches, no further than its last row.
struct Ladder {
    int first, last;
    std::span<const std::int64_t> breakpoints;
    int operator()(std::int64_t x) const {
        const auto reached = std::ranges::count_if(breakpoints, [x](std::int64_t b) { return x >= b; });
        return std::min(first + static_cast<int>(reached), last);
    }
};

// `count` breakpoints of the 1-2-5 series from `base` (a 1, 2 or 5 times a power of ten) upward.
template <std::size_t Count>
constexpr std::array<std::int64_t, Count> Series125(std::int64_t base) {
    std::array<std::int64_t, Count> values{};
    for (std::size_t i = 0; i < Count; ++i) {
        values[i] = base;
        std::int64_t decade = 1;
        while (decade * 10 <= base) decade *= 10;
        base = base / decade == 2 ? 5 * decade : 2 * base;
    }
    return values;
}

constexpr std::int64_t Mi = 1'048'576, Ki32 = 32'768;
constexpr auto Steps1 = Series125<22>(5);
constexpr auto Steps4 = Series125<20>(2);
constexpr auto Steps7 = Series125<23>(200);
constexpr auto Steps8 = Series125<16>(5);
constexpr auto Steps9 = Series125<21>(100);
constexpr auto Steps10 = Series125<12>(100);
constexpr auto Steps11 = Series125<20>(2);
constexpr auto Steps12 = Series125<13>(5000);
constexpr auto Steps13 = Series125<9>(5'000'000);
constexpr std::array<std::int64_t, 18> Steps3{2048,    5120,    10240,    20480,    51200,    102400,
                                              204800,  512000,  1024000,  2 * Mi,   5 * Mi,   10 * Mi,
                                              20 * Mi, 50 * Mi, 100 * Mi, 200 * Mi, 500 * Mi, 1000 * Mi};
constexpr std::array<std::int64_t, 15> Steps5{160,       320,       640,       1600,       3200,
                                              6400,      16000,     32000,     2 * Ki32,   5 * Ki32,
                                              10 * Ki32, 20 * Ki32, 50 * Ki32, 100 * Ki32, 200 * Ki32};
constexpr std::array<std::int64_t, 25> Steps6{
    2,     5,      10,     20,     50,      100,    200,    500,     1000,    2048,    5120,     10240,   20480,
    51200, 102400, 204800, 512000, 1024000, 2 * Mi, 5 * Mi, 10 * Mi, 20 * Mi, 50 * Mi, 100 * Mi, 200 * Mi};
constexpr int LastMultiplyDivideRow = MultiplyDivideRows - 1;
const Ladder L1{37, 59, Steps1}, L3{18, 36, Steps3}, L4{18, 38, Steps4}, L5{10, 25, Steps5}, L6{0, 25, Steps6},
    L7{24, 47, Steps7}, L8{19, 35, Steps8}, L9{14, 35, Steps9}, L10{5, 17, Steps10}, L11{36, 56, Steps11},
    L12{46, 59, Steps12}, L13{55, LastMultiplyDivideRow, Steps13};
int L2(std::int64_t x) { return Ladder{28, 48, Steps1}(x / 32); }

// The entry of a source: a channel's own settings while the acquisition is live, else those of its record.
std::optional<VertInputParam> EntryOf(TraceSource source) {
    if (IsChannel(source) && !AcqReplayFlag) {
        const ChannelSettings& channel = Channels[static_cast<std::size_t>(Index(source))];
        return Chan_LookupVertInputParam(channel.scaleIndex, channel.probeIndex);
    }
    return Chan_GetVertInputParam(source);
}

std::optional<int> PlusMinusRow(VertInputParam entry) {
    const int m = entry.value;
    constexpr std::array<int, 8> Whole{250, 100, 50, 25, 10, 5, 2, 1};                      // rows 17 .. 10, else 9
    constexpr std::array<int, 9> Fraction{16383, 8191, 3276, 1638, 819, 327, 163, 81, 32};  // rows 9 .. 1, else 0
    const auto rowOf = [m](std::span<const int> limits, int top) {
        for (std::size_t i = 0; i < limits.size(); ++i)
            if (m > limits[i]) return top - static_cast<int>(i);
        return top - static_cast<int>(limits.size());
    };
    if (entry.shift == 0) return rowOf(Whole, 17);
    if (entry.shift == 15) return rowOf(Fraction, 9);
    return 0;
}

std::optional<int> MultiplyRow(VertInputParam a, VertInputParam b) {
    const std::int64_t p = std::int64_t{a.value} * b.value;
    switch (a.shift + b.shift) {
    case 0: return L1(p);
    case 15: return L2(p);
    case 19: return L4(2 * p);
    case 20: return L4(p);
    case 21: return L4(p / 2);
    case 30: return L3(p);
    case 34: return L5(p);
    case 35: return p <= 32 ? 9 : L5(p);
    case 36: return p <= 32 ? 8 : p <= 64 ? 9 : L5(p);
    case 38: return L6(4 * p);
    case 39: return L6(2 * p);
    case 41:
    case 42: return 0;
    default: return std::nullopt;
    }
}

std::optional<int> DivideRow(VertInputParam primary, VertInputParam secondary) {
    const std::int64_t a = primary.value, b = secondary.value;
    if (b == 0) return std::nullopt;
    const std::int64_t q = a / b;
    switch (primary.shift - secondary.shift) {
    case 0: return L7(a * 8192 / b * 200);
    case 4: return L8(a * 32768 / b * 5);
    case 15: return L9(a * 512 / b * 100);
    case 19: return L10(a * 16384 / b * 200);
    case 20: return L10(a * 16384 / b * 100);
    case 21: return L10(a * 16384 / b * 50);
    case -21: return L13(2 * q);
    case -20: return L13(q);
    case -19: return L12(4 * (a * 256 / b));
    case -15: return L11(2 * (a * 16384 / b));
    case -6: return L11(q * 62 + q / 2);
    case -5: return L11(q * 31 + q / 4);
    case -4: return L11(2 * (a * 16 / b));
    default: return std::nullopt;
    }
}

// One math source as its scale was last chosen from it: its index and the probe and scale indices of its display.
struct MathSourceTriple {
    std::uint8_t source = 0;
    std::uint8_t probe = 0;
    std::uint8_t scale = 0;
};
// The two sources of an operator.
using MathSourceEntry = std::array<MathSourceTriple, 2>;
// No source has this index: an entry that holds it reports a change at its first comparison.
constexpr std::uint8_t NoSourceIndex = 0xFF;
constexpr MathSourceEntry UnseenSources{{{.source = NoSourceIndex}, {.source = NoSourceIndex}}};
// The sources that each operator's scale was last chosen from.
std::array<MathSourceEntry, 4> MathSourceCache{UnseenSources, UnseenSources, UnseenSources, UnseenSources};

using MathTripleComparer = bool (*)(const MathSourceTriple& entry, const MathSourceTriple& triple);

bool Math_TripleEqual(const MathSourceTriple& entry, const MathSourceTriple& triple) {
    return entry.source == triple.source && entry.probe == triple.probe && entry.scale == triple.scale;
}

// Whether either source differs from the entry, by `comparer` (which answers true for equal), or by the three bytes.
bool Math_SourcesChanged(const MathSourceEntry& entry, const MathSourceEntry& triples,
                         MathTripleComparer comparer = nullptr) {
    if (!comparer) comparer = Math_TripleEqual;
    return !comparer(entry[0], triples[0]) || !comparer(entry[1], triples[1]);
}
void Math_StoreSources(MathSourceEntry& entry, const MathSourceEntry& triples) { entry = triples; }

MathSourceEntry InputsOf(TraceSource a, TraceSource b) {
    const auto triple = [](TraceSource source) {
        const auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
        if (IsChannel(source) && !AcqReplayFlag) {
            const ChannelSettings& channel = Channels[static_cast<std::size_t>(Index(source))];
            return MathSourceTriple{byte(Index(source)), byte(channel.probeIndex), byte(channel.scaleIndex)};
        }
        const DisplayRecord& record = ClampedAt(AcqDisplayRecords, Index(source));
        return MathSourceTriple{byte(Index(source)), byte(record.probeIndex), byte(record.scaleIndex)};
    };
    return {triple(a), triple(b)};
}

bool Multiplicative(MathOperation op) { return op == MathOperation::Multiply || op == MathOperation::Divide; }

// The scale of two sources combined by `op` into `target`; the remembered sources of each operator spare a rescale
// while they stay the same. Whether the scale was changed.
bool RescaleSources(MathOperation op, std::uint8_t& target, bool remembered) {
    const TraceSource a = Math_GetPrimarySource(), b = Math_GetSecondarySource();
    if (Math_IsSpectrumReference(a) || Math_IsSpectrumReference(b)) return false;
    if (remembered) {
        const MathSourceEntry inputs = InputsOf(a, b);
        MathSourceEntry& entry = ClampedAt(MathSourceCache, Index(op));
        if (!Math_SourcesChanged(entry, inputs)) return false;
        Math_StoreSources(entry, inputs);
    }
    const std::optional<VertInputParam> ea = EntryOf(a), eb = EntryOf(b);
    if (!ea || !eb) return false;
    std::optional<int> row;
    switch (op) {
    case MathOperation::Multiply: row = MultiplyRow(*ea, *eb); break;
    case MathOperation::Divide: row = DivideRow(*ea, *eb); break;
    default: {
        const bool aUsable = Math_SourceAvailable(a), bUsable = Math_SourceAvailable(b);
        if (!aUsable && !bUsable) return false;
        // The coarser of the two: the smaller exponent, or at equal exponents the larger mantissa.
        const bool takeA =
            !bUsable || (aUsable && (ea->shift < eb->shift || (ea->shift == eb->shift && ea->value >= eb->value)));
        row = PlusMinusRow(takeA ? *ea : *eb);
    }
    }
    if (!row || *row == target) return false;
    target = static_cast<std::uint8_t>(std::min(*row, LastMultiplyDivideRow));
    return true;
}

// The source of the FFT: in the spectrum view the view's own channel, else the FFT source of the math settings.
TraceSource FftSourceInForce() {
    if (DisplayModeState == DisplayMode::Spectrum) return ChannelSource(SpectrumSettings.source);
    return MathSettings.fftSource;
}

// The edit function is the math source: of a formula on it, or of its FFT.
bool EditFunctionIsSource() {
    const TraceSource source = MathSettings.type == MathType::Advanced ? MathSettings.advSource
                               : MathSettings.type == MathType::Fft    ? FftSourceInForce()
                                                                       : TraceSource::Ch1;
    return source == EditFunctionSource;
}

// The scale of the two sources combined by `op`: the edit function's when it is the math source, else the scale of
// dual math, which remembers the sources it was chosen from.
bool RescaleOperator(MathOperation op) {
    if (EditFunctionIsSource()) return RescaleSources(op, MathSettings.funcScaleIndex, false);
    return RescaleSources(op, MathSettings.dualScaleIndex, true);
}

// The value a division of the formula's source, by what the formula does with it over time. Of the edit function, the
// value is that of its own scale, which is chosen first, and its time base is its first channel's.
std::optional<double> AdvancedValuePerDiv(MathOperation kind) {
    TraceSource source = MathSettings.advSource;
    double volts = 0;
    if (source == EditFunctionSource) {
        const MathOperation op = std::min(MathSettings.funcOperator, MathOperation::Divide);
        ClampedAt(MathRescaleHandlers, Index(op))();
        volts = Multiplicative(op) ? Math_ScaleValue(MathSettings.funcScaleIndex)
                                   : Math_VoltsScale(MathSettings.funcScaleIndex);
        source = MathSettings.funcSource1;
    } else if (IsChannel(source) || IsReference(source)) {
        volts = IsChannel(source) && !AcqReplayFlag ? Chan_GetVoltsPerDiv(source) : Math_SourceVoltsPerDiv(source);
    } else {
        return std::nullopt;
    }
    const double rate = Cursor_GetSampleRate(source);
    switch (kind) {
    case MathOperation::Differentiate: return volts * rate;
    case MathOperation::Integrate: return rate > 0 ? volts / rate * MathRecordLength : std::optional<double>{};
    default: return volts;
    }
}

// The last values the three handlers chose from; a value that has not changed keeps the scale the user set. 0 until a
// handler's first rescale, which therefore counts as a change for every value that has a scale row.
std::array<float, 3> MathScaleCache{};

bool Math_ScaleChanged(const float& entry, const float& value) { return entry != value; }
void Math_StoreScale(float& entry, const float& value) { entry = value; }

bool RescaleAdvanced(MathOperation kind) {
    const std::optional<double> value = AdvancedValuePerDiv(kind);
    if (!value) return false;
    const std::size_t handler = kind == MathOperation::Differentiate ? 0 : kind == MathOperation::Integrate ? 1 : 2;
    const auto cached = static_cast<float>(*value);
    if (!Math_ScaleChanged(MathScaleCache[handler], cached)) return false;
    Math_StoreScale(MathScaleCache[handler], cached);
    const std::optional<int> row = Math_AdvancedScaleRow(kind, *value);
    if (!row || *row == MathSettings.advScaleIndex) return false;
    MathSettings.advScaleIndex = static_cast<std::uint8_t>(*row);
    return true;
}

// The entry of MathRescaleHandlers for the math: its function index. A formula counts its functions by codes of its
// own, among which only the square root has an entry.
std::optional<std::size_t> RescaleHandlerIndex() {
    const int index = Index(Math_GetFunctionIndex());
    if (MathSettings.type == MathType::Advanced && index >= FormulaKind::FirstFunction) {
        if (index != FormulaKind::SquareRoot) return std::nullopt;
        return Index(MathOperation::SquareRoot);
    }
    if (index >= static_cast<int>(MathRescaleHandlers.size())) return std::nullopt;
    return static_cast<std::size_t>(index);
}

// Base rows of the 80-row scale for the decades 10^-12, 10^-9 ... 10^12.
constexpr std::array<int, 9> ThousandsRows{0, 8, 17, 26, 35, 44, 53, 62, 71};
constexpr int SmallestDecade = -12, LargestDecade = 12;
// Base rows of the square root for the halved decades -6 .. 6.
constexpr int SmallestHalfDecade = -6, LargestHalfDecade = 6;
constexpr int UnitRow = 35;

int RowOverTime(double mantissa, int exponent) {
    int r = static_cast<int>(mantissa + 0.51);
    exponent = std::clamp(exponent, SmallestDecade, LargestDecade);
    while (exponent % 3 != 0) {
        --exponent;
        r *= 10;
    }
    int row = ThousandsRows[static_cast<std::size_t>((exponent - SmallestDecade) / 3)];
    for (int step : {2, 5, 10, 20, 50, 100, 200, 500})
        if (r > step) ++row;
    return row;
}

int RowOfRoot(double mantissa, int exponent) {
    int half = exponent / 2;
    if (exponent % 2 != 0) {
        if (half < 0) {
            --half;
            mantissa *= 10;
        } else if (half == 0) {
            half = exponent;
            mantissa = exponent >= 0 ? mantissa / 10 : mantissa * 10;
        } else {
            ++half;
            mantissa /= 10;
        }
    }
    half = std::clamp(half, SmallestHalfDecade, LargestHalfDecade);
    int row = UnitRow + 3 * half;
    const double r = mantissa + 0.51;
    const int whole = static_cast<int>(r);
    if (whole > 0) {
        if (whole > 2) ++row;
        if (r > 5) ++row;
        if (r > 50) ++row;
    } else if (mantissa < 0.5) {
        --row;
    }
    return std::clamp(row, 0, AdvScaleCount - 1);
}

}  // namespace

void Spec_InitCaches() {
    MathSourceCache.fill(UnseenSources);
    MathScaleCache.fill(0.0f);
}

std::optional<DecimalParts> Math_NormaliseDecimal(double x) {
    // Zero, infinity and not-a-number have no decimal exponent: the search for one would never end.
    if (!std::isfinite(x) || x == 0) return std::nullopt;
    DecimalParts parts{x, 0};
    while (std::fabs(parts.mantissa) < 1) {
        parts.mantissa *= 10;
        --parts.exponent;
    }
    while (std::fabs(parts.mantissa) >= 10) {
        parts.mantissa /= 10;
        ++parts.exponent;
    }
    return parts;
}

std::optional<int> Math_AdvancedScaleRow(MathOperation kind, double valuePerDiv) {
    const std::optional<DecimalParts> parts = Math_NormaliseDecimal(valuePerDiv);
    if (!parts) return std::nullopt;
    if (kind == MathOperation::SquareRoot) return RowOfRoot(parts->mantissa, parts->exponent);
    return RowOverTime(parts->mantissa, parts->exponent);
}

bool Math_RescalePlusMinus() {
    return RescaleOperator(Math_GetFunctionIndex() == MathOperation::Minus ? MathOperation::Minus
                                                                           : MathOperation::Plus);
}
bool Math_RescaleMultiply() { return RescaleOperator(MathOperation::Multiply); }
bool Math_RescaleDivide() { return RescaleOperator(MathOperation::Divide); }

// The FFT of the edit function scales the edit function; the FFT's own scale stays as the user set it.
bool Math_RescaleFft() {
    if (FftSourceInForce() == EditFunctionSource)
        ClampedAt(MathRescaleHandlers, Index(std::min(MathSettings.funcOperator, MathOperation::Divide)))();
    return false;
}

bool Math_RescaleDerivative() { return RescaleAdvanced(MathOperation::Differentiate); }
bool Math_RescaleIntegral() { return RescaleAdvanced(MathOperation::Integrate); }
bool Math_RescaleSquareRoot() { return RescaleAdvanced(MathOperation::SquareRoot); }

int Math_RescaleByMode(int value) {
    const std::optional<std::size_t> handler = RescaleHandlerIndex();
    const bool changed = handler && MathRescaleHandlers[*handler]();
    if (MathSettings.type == MathType::Dual) {
        // Each operator keeps the scale it last had, so that switching back and forth restores it.
        const int op = Index(MathSettings.dualOperator);
        if (changed) {
            ClampedAt(MathDualScaleMemory, op) = static_cast<std::int8_t>(MathSettings.dualScaleIndex);
        } else if (ClampedAt(MathDualScaleMemory, op) >= 0) {
            const int rows = Multiplicative(MathSettings.dualOperator) ? MultiplyDivideRows : VoltsScaleRows;
            MathSettings.dualScaleIndex =
                static_cast<std::uint8_t>(std::min<int>(ClampedAt(MathDualScaleMemory, op), rows - 1));
        }
    } else if (!changed) {
        return value;
    }
    Math_UpdateScaleText();
    PanelPaintFlags.raise(Panel::Math);
    return value;
}
