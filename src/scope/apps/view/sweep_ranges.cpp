/*
 * Answers which value bounds a sweep plot shows, from the settings and result blocks that the
 * sweeps share. A stored range mode picks between the run's running extremes, the stored plot
 * limits and zero, and for the frequency response the plot form decides first whose mode counts.
 * The freeze functions copy the extremes into the plot limits, which later queries in plot-limit
 * mode then read. The gain-over-phase autoranging feeds those limits or the caller's extremes to
 * the axis scaling and stores the resulting axes in the results block.
 */
#include "scope/apps/view/sweep_ranges.h"

#include <algorithm>

#include "scope/apps/sweep/sweep_results.h"
#include "scope/storage/setup/sweep_settings.h"

namespace {

// The range modes of a plot.
enum class RangeMode : std::uint8_t { Extremes = 0, PlotLimits = 1, Empty = 2 };
enum class PlotForm : std::uint8_t { Bode = 0, Complex = 1, GainPhase = 2 };
constexpr std::uint8_t ImpedancePlotShown = 0;  // the impedance view's plot form that has a plot

// Stored bytes pass through here rather than a bare cast, so that an out-of-range one still lands
// on a handled mode: 7 gives PlotLimits.
RangeMode ModeOf(std::uint8_t mode) {
    if (mode == static_cast<std::uint8_t>(RangeMode::Extremes)) return RangeMode::Extremes;
    if (mode == static_cast<std::uint8_t>(RangeMode::Empty)) return RangeMode::Empty;
    return RangeMode::PlotLimits;  // every other value
}

// A stored form other than 1 or 2 counts as Bode, so the switches on the result need no default
// case.
PlotForm FraForm() {
    if (FraSettings.plotForm == static_cast<std::uint8_t>(PlotForm::Complex)) return PlotForm::Complex;
    if (FraSettings.plotForm == static_cast<std::uint8_t>(PlotForm::GainPhase)) return PlotForm::GainPhase;
    return PlotForm::Bode;
}

// The three forms keep separate scale modes, so changing the plot form can change the range mode
// as well.
RangeMode FraMode() {
    switch (FraForm()) {
    case PlotForm::Complex: return ModeOf(FraSettings.complexPlane.scaleMode);
    case PlotForm::GainPhase: return ModeOf(FraSettings.gainOverPhase.scaleMode);
    case PlotForm::Bode: break;
    }
    return ModeOf(FraSettings.scaleMode);
}

float End(const SweepValueRange& range, int which) { return which == RangeUpper ? range.high : range.low; }

SweepValueRange FraExtremes(int trace) {
    const FraResultsBlock& block = FraResults.block;
    return trace == 0 ? SweepValueRange{block.highestGain, block.lowestGain}
                      : SweepValueRange{block.highestPhase, block.lowestPhase};
}

// The complex plane's four limits, in the order the plot asks for them.
float ComplexLimit(int which) { return FraResults.block.rangeWork[static_cast<std::size_t>(std::clamp(which, 0, 3))]; }

// The gain-over-phase limits in their order: phase upper, phase lower, gain upper, gain lower.
float GainPhaseLimit(int which) {
    const FraResultsBlock& block = FraResults.block;
    // For example, 3 is not below 2 and so takes the vertical (gain) range, and being odd it gives
    // the low end.
    const SweepValueRange& range = which < 2 ? block.gainPhaseHorizontalRange : block.gainPhaseVerticalRange;
    return which % 2 == 0 ? range.high : range.low;
}

// Clamping before the cast matters: a negative quantity would otherwise become a huge index. Here
// -1 reads quantity 0.
std::size_t QuantityAt(int quantity) { return static_cast<std::size_t>(std::clamp(quantity, 0, ImpQuantityCount - 1)); }

bool ImpedancePlotIsShown() { return ImpSettings.plotForm == ImpedancePlotShown; }

}  // namespace

float AppView_FraRange(int trace, int which) {
    // Any nonzero trace becomes 1, which keeps the index into traceRange below within its two
    // entries.
    trace = trace == 0 ? 0 : 1;
    which = which == RangeUpper ? RangeUpper : RangeLower;
    switch (FraMode()) {
    case RangeMode::Extremes: return End(FraExtremes(trace), which);
    case RangeMode::Empty: return 0;
    case RangeMode::PlotLimits: break;
    }
    switch (FraForm()) {
    case PlotForm::Complex: return ComplexLimit(which);
    case PlotForm::GainPhase: return GainPhaseLimit(which);
    case PlotForm::Bode: break;
    }
    return End(FraResults.block.traceRange[static_cast<std::size_t>(trace)], which);
}

// Ignores the range mode and reports the run's extremes even while the plot shows its limits. No
// midpoint or difference is computed: in the gain-over-phase form Centre gives the same end as
// Upper and Span the same as Lower, while in the Bode form both give 0.
float AppView_FraRangeValue(int trace, RangeKind kind) {
    const SweepValueRange extremes = FraExtremes(trace == 0 ? 0 : 1);
    switch (FraForm()) {
    case PlotForm::Complex: return 0;
    case PlotForm::GainPhase:
        if (kind == RangeKind::Upper || kind == RangeKind::Centre) return extremes.high;
        if (kind == RangeKind::Lower || kind == RangeKind::Span) return extremes.low;
        return 0;
    case PlotForm::Bode: break;
    }
    if (kind == RangeKind::Upper) return extremes.high;
    if (kind == RangeKind::Lower) return extremes.low;
    return 0;
}

void AppView_FreezeFraRanges() {
    FraResultsBlock& block = FraResults.block;
    block.traceRange = {FraExtremes(0), FraExtremes(1)};
    // Phase runs across and gain up, so the trace numbers are swapped against traceRange.
    block.gainPhaseHorizontalRange = FraExtremes(1);
    block.gainPhaseVerticalRange = FraExtremes(0);
}

float AppView_ItemPlotLimit(int quantity, int which) {
    if (!ImpedancePlotIsShown()) return 0;
    const std::size_t q = QuantityAt(quantity);
    const ImpResultsBlock& block = ImpResults.block;
    switch (ModeOf(ImpSettings.scaleMode)) {
    case RangeMode::Extremes: return which == RangeUpper ? block.highest[q] : block.lowest[q];
    case RangeMode::Empty: return 0;
    case RangeMode::PlotLimits: break;
    }
    return End(block.range[q], which);
}

float AppView_ImpedanceRangeValue(int quantity, RangeKind kind) {
    if (!ImpedancePlotIsShown()) return 0;
    const std::size_t q = QuantityAt(quantity);
    if (kind == RangeKind::Upper) return ImpResults.block.highest[q];
    if (kind == RangeKind::Lower) return ImpResults.block.lowest[q];
    return 0;
}

// Freezes whether or not the impedance plot is shown, and overwrites the previous limits of every
// quantity.
void AppView_FreezeImpedanceRanges() {
    ImpResultsBlock& block = ImpResults.block;
    for (std::size_t q = 0; q < block.range.size(); ++q) block.range[q] = {block.highest[q], block.lowest[q]};
}

XyAxes AppView_AutoRangeFraGainPhase(const XyExtremes& extremes) {
    XyExtremes e = extremes;
    if (FraSettings.gainOverPhase.scaleMode == static_cast<std::uint8_t>(RangeMode::PlotLimits)) {
        const FraResultsBlock& block = FraResults.block;
        // All four ends are replaced together, so the passed extremes have no influence in this
        // mode.
        e = {.xMax = block.gainPhaseHorizontalRange.high,
             .xMin = block.gainPhaseHorizontalRange.low,
             .yMax = block.gainPhaseVerticalRange.high,
             .yMin = block.gainPhaseVerticalRange.low};
    }
    const XyAxes axes = AppView_AutoRangeXy(e, XyPlotShape::Plain);
    // The records keep just the bottom and the step per division; the caller gets the complete
    // axes.
    FraResults.block.gainPhaseHorizontal = {axes.x.bottom, axes.x.perDivision};
    FraResults.block.gainPhaseVertical = {axes.y.bottom, axes.y.perDivision};
    return axes;
}
