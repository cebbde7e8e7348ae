// The automatic choice of the math scale when a source, a source's scale or the operation changes: from the volts a
// division of the sources for dual math and the edit function, and from the value a division of the source over time
// for the derivative, the integral and the square root of advanced math.
#include "scope/math/math_rescale.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "scope/acq/status.h"
#include "scope/cursor/cursor.h"
#include "scope/display/redraw.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_converters.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/vertical/scale.h"

namespace {

// The smallest row whose value reaches `volts`.
int RowReaching(double volts, bool multiplyDivide) {
    const int rows = multiplyDivide ? MultiplyDivideRows : VoltsScaleRows;
    for (int row = 0; row < rows; ++row) {
        const double value = multiplyDivide ? Math_ScaleValue(row) : Math_VoltsScale(row);
        if (value >= volts * (1 - 1e-6)) return row;
    }
    return rows - 1;
}

struct ScaleInputs {
    TraceSource a, b;
    float va, vb;
    bool operator==(const ScaleInputs&) const = default;
};
std::array<ScaleInputs, 4> LastInputs{};

bool Multiplicative(MathOperation op) { return op == MathOperation::Multiply || op == MathOperation::Divide; }

// The scale of two sources combined by `op` into `target`; the remembered sources of each operator spare a rescale
// while they stay the same. Whether the scale was changed.
bool RescaleSources(MathOperation op, std::uint8_t& target, bool remembered) {
    const TraceSource a = Math_GetPrimarySource(), b = Math_GetSecondarySource();
    if (Math_IsSpectrumReference(a) || Math_IsSpectrumReference(b)) return false;
    const float va = Math_SourceVoltsPerDiv(a), vb = Math_SourceVoltsPerDiv(b);
    if (remembered) {
        const ScaleInputs inputs{a, b, va, vb};
        if (ClampedAt(LastInputs, Index(op)) == inputs) return false;
        ClampedAt(LastInputs, Index(op)) = inputs;
    }
    int row = 0;
    switch (op) {
    case MathOperation::Multiply: row = RowReaching(double{va} * vb, true); break;
    case MathOperation::Divide: row = RowReaching(vb > 0 ? double{va} / vb : 1, true); break;
    default: {
        const bool aUsable = Math_SourceAvailable(a), bUsable = Math_SourceAvailable(b);
        if (!aUsable && !bUsable) return false;
        const float v = aUsable && bUsable ? std::max(va, vb) : aUsable ? va : vb;
        row = RowReaching(2.0 * v, false);
    }
    }
    if (row == target) return false;
    target = static_cast<std::uint8_t>(row);
    return true;
}

bool RescaleDual() { return RescaleSources(MathSettings.dualOperator, MathSettings.dualScaleIndex, true); }

// The FFT of the edit function scales the edit function.
bool RescaleEditFunction() {
    if (MathSettings.fftSource != EditFunctionSource) return false;
    RescaleSources(std::min(MathSettings.funcOperator, MathOperation::Divide), MathSettings.funcScaleIndex, false);
    return false;
}

// The value a division of the formula's source, by what the formula does with it over time.
std::optional<double> AdvancedValuePerDiv(MathOperation kind) {
    const TraceSource source = MathSettings.advSource;
    if (!IsChannel(source) && !IsReference(source)) return std::nullopt;
    const double volts =
        IsChannel(source) && !AcqReplayFlag ? Chan_GetVoltsPerDiv(source) : Math_SourceVoltsPerDiv(source);
    const double rate = Cursor_GetSampleRate(source);
    switch (kind) {
    case MathOperation::Differentiate: return volts * rate;
    case MathOperation::Integrate: return rate > 0 ? volts / rate * MathRecordLength : std::optional<double>{};
    default: return volts;
    }
}

// The last values the three handlers chose from; a value that has not changed keeps the scale the user set.
std::array<double, 3> LastAdvancedValues{NAN, NAN, NAN};

bool RescaleAdvanced(MathOperation kind) {
    const std::optional<double> value = AdvancedValuePerDiv(kind);
    if (!value) return false;
    const std::size_t handler = kind == MathOperation::Differentiate ? 0 : kind == MathOperation::Integrate ? 1 : 2;
    if (LastAdvancedValues[handler] == *value) return false;
    LastAdvancedValues[handler] = *value;
    const std::optional<int> row = Math_AdvancedScaleRow(kind, *value);
    if (!row || *row == MathSettings.advScaleIndex) return false;
    MathSettings.advScaleIndex = static_cast<std::uint8_t>(*row);
    return true;
}

// The operation of advanced math whose scale follows its source, if the formula is one of them.
std::optional<MathOperation> AdvancedKind() {
    switch (static_cast<std::uint8_t>(MathSettings.advOperator)) {
    case FormulaKind::Differentiate: return MathOperation::Differentiate;
    case FormulaKind::Integrate: return MathOperation::Integrate;
    case FormulaKind::SquareRoot: return MathOperation::SquareRoot;
    default: return std::nullopt;
    }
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

void Math_RescaleByMode() {
    bool changed = false;
    switch (MathSettings.type) {
    case MathType::Dual: {
        const int op = Index(MathSettings.dualOperator);
        changed = RescaleDual();
        if (changed) {
            ClampedAt(MathDualScaleMemory, op) = static_cast<std::int8_t>(MathSettings.dualScaleIndex);
        } else if (ClampedAt(MathDualScaleMemory, op) >= 0) {
            const int rows = Multiplicative(MathSettings.dualOperator) ? MultiplyDivideRows : VoltsScaleRows;
            MathSettings.dualScaleIndex =
                static_cast<std::uint8_t>(std::min<int>(ClampedAt(MathDualScaleMemory, op), rows - 1));
        }
        Math_UpdateScaleText();
        PanelPaintFlags.raise(Panel::Math);
        return;
    }
    case MathType::Fft: changed = RescaleEditFunction(); break;
    case MathType::Advanced:
        if (const std::optional<MathOperation> kind = AdvancedKind()) changed = RescaleAdvanced(*kind);
        break;
    }
    if (!changed) return;
    Math_UpdateScaleText();
    PanelPaintFlags.raise(Panel::Math);
}
