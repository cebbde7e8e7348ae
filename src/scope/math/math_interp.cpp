#include "scope/math/math_interp.h"

#include <algorithm>
#include <array>

#include "base/casts.h"
#include "scope/acq/applied.h"
#include "scope/acq/code.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/placement.h"
#include "scope/acq/sinx.h"
#include "scope/hw/ratio.h"
#include "scope/math/fft_engine.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"

namespace {

constexpr int TracePoints = 1000;

// The ratio of the record's display points to its samples.
InterpParams RatioOf(const DisplayRecord& record) {
    const InterpolationGrid grid = Acq_ExpansionGrid(record.expansion);
    // The fixed ratios move one sample at a time; a whole expansion moves as the record's readout did.
    const int step = grid.den > 1 ? 1 : std::max<int>(record.readout.step, 1);
    return {.factor = SaturateCast<std::int16_t>(grid.num),
            .step = SaturateCast<std::int16_t>(step),
            .divisor = SaturateCast<std::int16_t>(grid.den)};
}

const DisplayRecord& RecordIn(TraceSource source, InterpSlot slot) {
    const auto channel = static_cast<std::size_t>(Index(source));
    return slot == InterpSlot::ShownWindow && IsZoomed() ? AcqZoomDisplayRecords[channel] : AcqDisplayRecords[channel];
}

// The code of the math trace's 0: that of the spectrum for an FFT, else that of the time result.
Code TraceZeroCode() {
    const int position = Math_IsFftKind() ? MathSettings.fftPosition : MathSettings.position;
    return static_cast<Code>(std::clamp(GroundCode(position), 0, MaxCode));
}

// The samples that the filter reads from `start` on. A window that reaches past both ends of a short result, as the
// spread bins of a narrow spectrum may, takes the fill on both sides.
std::span<const Code> FilterWindow(std::span<const Code> samples, std::span<Code> scratch, int start, int length) {
    const Code fill = TraceZeroCode();
    const std::span<const Code> window = Acq_PrepareInterpolatedRange(samples, scratch, start, length, fill).window;
    const std::int64_t end = std::int64_t{start} + length;
    if (!window.empty() || samples.empty() || start >= 0 || end <= std::ssize(samples) || length > std::ssize(scratch))
        return window;
    const std::span<Code> padded = scratch.first(static_cast<std::size_t>(length));
    std::ranges::fill(padded, fill);
    std::ranges::copy(samples, padded.begin() - start);
    return padded;
}

}  // namespace

std::optional<InterpParams> Math_InterpParamsOf(const DisplayRecord& record, int recordLength) {
    InterpParams params = RatioOf(record);
    if (params.factor < 1) return std::nullopt;
    const InterpolationStart start = Acq_InterpolationStart({.num = params.factor, .den = params.divisor},
                                                            record.shownShift, record.triggerFraction, recordLength);
    params.phase = static_cast<std::int16_t>(start.phase);
    params.start = SaturateCast<std::int32_t>(start.firstSample - SinxLead);
    return params;
}

std::array<InterpParams, InterpSourceCount> MathInterpParams{};

bool Math_RecordInterpParams(TraceSource source, InterpSlot slot) {
    if (!IsChannel(source)) return false;
    const int length = std::clamp<int>(MathPointCount, 0, static_cast<int>(MathZoomHalf));
    const std::optional<InterpParams> params = Math_InterpParamsOf(RecordIn(source, slot), length);
    if (!params) return false;
    MathInterpParams[static_cast<std::size_t>(Index(source))] = *params;
    return true;
}

bool Math_SourceInterpParams(TraceSource source, InterpSlot slot) {
    if (!IsChannel(source)) return false;
    const int channel = Index(source);
    const bool zoomWindow = slot == InterpSlot::ShownWindow && IsZoomed();
    const HorizontalSettings& window = zoomWindow ? AcqZoomTimebase : Acq_ChannelTimebase(channel);
    const DisplayRecord& record = RecordIn(source, slot);
    const float perPoint = Acq_WindowSamplesPerPoint(window.index, record);
    if (perPoint >= 1) return false;
    const Fraction points = Hw_DecimationFraction(perPoint);
    const InterpolationGrid grid{.num = points.numerator, .den = points.denominator};
    const int length = std::clamp<int>(MathPointCount, 0, static_cast<int>(MathZoomHalf));
    const InterpolationStart start = Acq_InterpolationStart(grid, record.shownShift, record.triggerFraction, length);
    MathInterpParams[static_cast<std::size_t>(channel)] = {
        .factor = SaturateCast<std::int16_t>(grid.num),
        .step = 1,
        .divisor = SaturateCast<std::int16_t>(grid.den),
        .start = SaturateCast<std::int32_t>(start.firstSample - SinxLead),
        .phase = static_cast<std::int16_t>(start.phase)};
    return true;
}

bool Math_InterpolateTrace(std::span<const std::uint16_t> record, std::span<std::uint16_t, 1000> trace,
                           const InterpParams* params) {
    if (params == nullptr || params->factor < 1 || params->divisor < 1) return false;
    const std::span<const Code> samples(reinterpret_cast<const Code*>(record.data()), record.size());
    // The samples that the points lie between, and the filter's taps on either side of them.
    const int length = TracePoints * params->divisor / params->factor + SinxTaps;
    std::array<Code, TracePoints + 2 * SinxTaps> scratch;
    const std::span<const Code> source = FilterWindow(samples, scratch, params->start, length);
    if (source.empty()) return false;

    // As the acquisition interpolates the source itself: by the divisor. The samples of a whole expansion lie one
    // apart in the result, whatever step its readout took through the capture.
    std::array<Code, TracePoints> points{};
    if (params->divisor < 2)
        Acq_InterpolateSinx(source, points, params->phase, params->factor);
    else
        Acq_InterpolateSinxStep(source, points, params->phase, params->factor, params->divisor * params->step);
    std::ranges::transform(points, trace.begin(),
                           [](Code code) { return static_cast<std::uint16_t>(std::clamp<int>(code, 0, MaxCode)); });
    return true;
}

bool Math_FftInterpParams(FftTraceUnit& unit) {
    if (!unit.viewOf) return false;
    unit.view = unit.viewOf();
    if (unit.view.binsPerPoint >= 1) return false;
    const auto [factor, divisor] = Hw_DecimationFraction(unit.view.binsPerPoint);  // points for `divisor` cells
    // The first shown point, in 1/factor of a cell: between cell `near` and the one after it.
    const std::int64_t first = std::int64_t{std::max(unit.view.firstPoint, 0)} * divisor;
    const std::int64_t near = first / factor;
    const auto lag = static_cast<int>(first - near * factor);
    const std::int64_t lead = lag == 0 ? near : near + 1;  // the first cell at or after the first shown point
    unit.mapping = {.phase = lag == 0 ? 0 : factor - lag, .num = factor, .den = divisor};
    unit.params = {.factor = SaturateCast<std::int16_t>(factor),
                   .step = 1,
                   .divisor = SaturateCast<std::int16_t>(divisor),
                   .start = SaturateCast<std::int32_t>(lead - SinxLead),
                   .phase = SaturateCast<std::int16_t>(unit.mapping.phase)};
    return true;
}
