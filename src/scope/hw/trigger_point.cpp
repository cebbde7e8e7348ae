/*
 * Locates a record's trigger crossing in two passes and turns it into the sample index and display
 * offsets that place the trace. Hw_FindCrossingFrom finds the pair of samples near the expected
 * place; FineCrossing then interpolates from there and searches the curve with Hw_FindCrossing. A
 * new fit in Hw_InterpolateTriggerPoint stores its phase, from which later refinements measure.
 */
#include "scope/hw/trigger_point.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "scope/acq/sinx.h"

namespace {

constexpr int SearchReach = 16;  // samples either side of the expected one
constexpr int FinestGrid = 200;  // points to a sample, unless the display has more
constexpr int FractionUnits = 4096;

enum class AtLevel { BeginsPair, EndsPair };

int FindCrossing(std::span<const Code> samples, int level, int direction, AtLevel atLevel) {
    const auto crossing = std::ranges::adjacent_find(samples, [&](int first, int second) {
        const bool between = std::min(first, second) < level && level < std::max(first, second);
        const bool touches = (atLevel == AtLevel::BeginsPair ? first : second) == level;
        // A flat pair that touches the level passes for both directions, as its difference is 0.
        return (between || touches) && (second - first) * direction >= 0;
    });
    return crossing == samples.end() ? -1 : static_cast<int>(crossing - samples.begin());
}

// Where the interpolated curve crosses the level, in `grid` points to a sample from the record's start.
std::optional<int> FineCrossing(const TriggerPoint& fit, int grid) {
    const int centre = fit.expected - fit.shift * fit.step / fit.points;
    const int before =
        Hw_FindCrossingFrom(fit.samples, fit.level, fit.direction, centre - SearchReach, 2 * SearchReach);
    if (before < 0) return std::nullopt;

    // A sample at the level ends its pair in the coarse search, so the curve has to go on past
    // that sample to show a crossing that begins there.
    constexpr int Intervals = 2;
    std::array<Code, SinxTaps + Intervals + 1> scratch;
    const auto source =
        Acq_PrepareInterpolatedRange(fit.samples, scratch, before - SinxLead, scratch.size(), fit.fill).window;
    if (source.empty()) return std::nullopt;
    std::vector<Code> curve(Intervals * grid + 1);
    Acq_InterpolateSinx(source, curve, 0, grid);

    const int point = Hw_FindCrossing(fit.level, fit.direction, curve);
    return point < 0 ? std::nullopt : std::optional(before * grid + point);
}

}  // namespace

int Hw_FindCrossing(int level, int direction, std::span<const Code> samples) {
    return FindCrossing(samples, level, direction, AtLevel::BeginsPair);
}

int Hw_FindCrossingFrom(std::span<const Code> samples, int level, int direction, int start, int count) {
    // `count` pairs need count + 1 samples, and those outside the record are cut off: start -3
    // with count 32 leaves samples 0 to 29.
    const int first = std::max(start, 0), end = std::min<int>(start + count + 1, samples.size());
    if (first >= end) return -1;
    const int found = FindCrossing(samples.subspan(first, end - first), level, direction, AtLevel::EndsPair);
    return found < 0 ? -1 : first + found;
}

void Hw_InterpolateTriggerPoint(TriggerPoint& point) {
    using enum TriggerPointState;
    if (!point.state.test(Enabled)) return;
    const bool newFit = point.state.test(NewFitWanted);
    if (!newFit && !point.found()) return;
    if (newFit) {
        // Until a crossing is found the record is taken as it lies; the fit is over whatever it finds.
        point.state = point.state.without(Ready) | NoValidFit;
        point.fraction = point.gridOffset = point.index = point.firstPhase = 0;
        point.position = -point.shift;
        point.state.raise(Ready);
        point.state.clear(NewFitWanted);
        if (point.state.test(SkipSearch)) return;
    }

    const int grid = point.step > 1 ? FinestGrid : std::max(point.points, FinestGrid);
    const auto crossing = FineCrossing(point, grid);
    if (!crossing) return;

    // Half the divisor is added to round: 150 points of a grid of 200, at 10 display points to a
    // sample, are 7.5 and give 8.
    const auto displayPoints = [&](int gridPoints) {
        return (gridPoints * point.points + grid * point.step / 2) / (grid * point.step);
    };
    const int phase = *crossing % grid;
    if (newFit) {
        point.state.clear(NoValidFit);
        point.firstPhase = phase;
        point.gridOffset = displayPoints(grid - phase);
        // Taken from the rounded offset, not from the phase, so that both fields name the same
        // distance: 8 of 10 display points give 3277, or 0.8 sample.
        point.fraction = (point.gridOffset * point.step * FractionUnits + point.points / 2) / point.points;
    }
    point.index = *crossing / grid + 1 - point.expected;
    // In a new fit the phase difference is 0 and only whole samples count; a refinement adds the
    // movement since that fit.
    point.position = point.index * point.points / point.step + displayPoints(phase - point.firstPhase);
}
