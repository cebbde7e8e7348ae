#include "scope/math/math_interp.h"

#include <algorithm>
#include <array>

#include "base/casts.h"
#include "scope/acq/code.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/sinx.h"
#include "scope/math/fft_engine.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"

namespace {

constexpr int TracePoints = 1000;
constexpr std::int64_t FractionUnit = 4096;  // the trigger fraction's unit, of a sample
constexpr std::int64_t LastPointOfHalf = TracePoints / 2 - 1;

// The expansions of the 1-2-5 series that are not whole: display points for every `divisor` samples.
struct FractionalExpansion {
    float expansion;
    std::int16_t factor;
    std::int16_t divisor;
};
constexpr std::array<FractionalExpansion, 3> FractionalExpansions{{{1.25f, 5, 4}, {2.5f, 5, 2}, {12.5f, 25, 2}}};

// The ratio of the record's display points to its samples.
InterpParams RatioOf(const DisplayRecord& record) {
    for (const FractionalExpansion& row : FractionalExpansions)
        if (record.expansion == row.expansion) return {.factor = row.factor, .step = 1, .divisor = row.divisor};
    return {.factor = SaturateCast<std::int16_t>(record.expansion),
            .step = SaturateCast<std::int16_t>(std::max<int>(record.readout.step, 1)),
            .divisor = 1};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

const DisplayRecord& RecordIn(TraceSource source, InterpSlot slot) {
    const auto channel = static_cast<std::size_t>(Index(source));
    return slot == InterpSlot::ShownWindow && IsZoomed() ? AcqZoomDisplayRecords[channel] : AcqDisplayRecords[channel];
}

// The code of the math trace's 0: that of the spectrum for an FFT, else that of the time result.
Code TraceZeroCode() {
    const int position = Math_IsFftKind() ? MathSettings.fftPosition : MathSettings.position;
    return static_cast<Code>(std::clamp(GroundCode(position), 0, MaxCode));
}

}  // namespace

std::optional<InterpParams> Math_InterpParamsOf(const DisplayRecord& record, int recordLength) {
    InterpParams params = RatioOf(record);
    if (params.factor < 1) return std::nullopt;
    const std::int64_t factor = params.factor;
    const std::int64_t divisor = params.divisor;
    // The display point of the middle sample, counted from the window's first point: the trigger's fraction of a
    // sample rounded to points, less the record's shift of the window.
    const std::int64_t fractionPoints =
        (divisor * FractionUnit / 2 + factor * record.triggerFraction) / (FractionUnit * divisor);
    const std::int64_t position = fractionPoints - record.shownShift + LastPointOfHalf;
    // The samples from the first point to the middle sample, and the first point's phase between two samples.
    const std::int64_t whole = FloorDiv(position * divisor, factor);
    params.phase = static_cast<std::int16_t>(position * divisor - whole * factor);
    const std::int64_t first = recordLength / 2 - whole - 1;
    params.start = SaturateCast<std::int32_t>(first - SinxLead);
    return params;
}

std::optional<InterpParams> Math_RecordInterpParams(TraceSource source, InterpSlot slot) {
    if (!IsChannel(source)) return std::nullopt;
    const int length = std::clamp<int>(MathPointCount, 0, static_cast<int>(MathZoomHalf));
    return Math_InterpParamsOf(RecordIn(source, slot), length);
}

bool Math_InterpolateTrace(std::span<const std::uint16_t> record, std::span<std::uint16_t, 1000> trace,
                           const InterpParams* params) {
    if (params == nullptr || params->factor < 1 || params->divisor < 1) return false;
    const std::span<const Code> samples(reinterpret_cast<const Code*>(record.data()), record.size());
    // The samples that the points lie between, and the filter's taps on either side of them.
    const int length = TracePoints * params->divisor / params->factor + SinxTaps;
    std::array<Code, TracePoints + 2 * SinxTaps> scratch;
    const auto source = Acq_PrepareInterpolatedRange(samples, scratch, params->start, length, TraceZeroCode());
    if (source.empty()) return false;

    std::array<Code, TracePoints> points{};
    const int phaseStep = params->divisor * params->step;
    if (phaseStep < 2)
        Acq_InterpolateSinx(source, points, params->phase, params->factor);
    else
        Acq_InterpolateSinxStep(source, points, params->phase, params->factor, phaseStep);
    std::ranges::transform(points, trace.begin(),
                           [](Code code) { return static_cast<std::uint16_t>(std::clamp<int>(code, 0, MaxCode)); });
    return true;
}
