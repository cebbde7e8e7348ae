/*
 * Turns a range of values into a scale that a plot can show: a step from a table, a trace
 * position, or the two indices of the frequency axis. Fra_PickScaleStep makes the choice for
 * traces and axis alike; the functions around it prepare its range and convert the index it
 * returns. The two Fra_Autoscale functions take their input from the shared FraResults and
 * FraSettings and write the outcome back there. A range that is refused leaves the stored scale as
 * it was.
 */
#include "scope/apps/sweep/bode_scale.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/numeric.h"
#include "scope/acq/resampler.h"
#include "scope/apps/sweep/sweep_results.h"
#include "scope/apps/view/axis_map.h"
#include "scope/storage/setup/sweep_settings.h"

namespace {

constexpr float LowestDecade = 0.1f;  // Hz
constexpr int Decades = 9;
constexpr std::array<int, 2> TraceDivisions{8, 6};
constexpr std::array<int, 2> AxisDivisions{10, 8};
constexpr std::array<int, 2> NarrowAxisDivisions{10, 9};  // a range of one decade or less
constexpr int Hundredths = 100;

// Decades a division, falling: the reciprocals of the divisions a decade.
const std::array<float, DivPerDecadeTable.size()> DecadesPerDivision = [] {
    std::array<float, DivPerDecadeTable.size()> table{};
    std::ranges::transform(DivPerDecadeTable, table.begin(), [](float width) { return 1 / width; });
    return table;
}();

// Writes both indices or neither, so a refused range never leaves a new first decade beside an old
// width.
bool ScaleAxis(float low, float high, std::uint8_t& firstDecade, std::uint8_t& widthIndex) {
    FrequencyAxisScale scale;
    if (!Fra_ScaleFrequencyAxis(low, high, scale)) return false;
    firstDecade = static_cast<std::uint8_t>(scale.firstDecade);
    widthIndex = static_cast<std::uint8_t>(scale.widthIndex);
    return true;
}

template <class Store>
void AxisFromResults(const Store& results, bool running, double start, double stop, std::uint8_t& firstDecade,
                     std::uint8_t& widthIndex) {
    const int count = results.block.count;
    if (count <= 0 || count > SweepCapacity) return;
    if (running) {
        // During a run the axis follows the settings, and only once.
        if (count == 1) ScaleAxis(static_cast<float>(start), static_cast<float>(stop), firstDecade, widthIndex);
        return;
    }
    // Outside a run the first and last points bound the axis; the count check above keeps count -
    // 1 inside the store.
    ScaleAxis(results.at(0, 0), results.at(0, count - 1), firstDecade, widthIndex);
}

}  // namespace

// With rising steps 1, 2, 5, 10, 20, a span of 60 and divisions {8, 6}, need is 7.5 and target 10.
// The halving ends with a on 5 and b on 10, and 10 is chosen because 5 would take 12 divisions.
int Fra_PickScaleStep(std::array<float, 2> range, std::span<const float> steps, std::array<int, 2> divisions) {
    const int n = static_cast<int>(steps.size());
    if (n <= 1 || steps[0] == steps[1] || divisions[0] <= 0 || divisions[1] <= 0) return -1;
    const auto step = [&](int i) { return steps[static_cast<std::size_t>(i)]; };
    const float span = std::fabs(range[0] - range[1]);
    const float need = span / static_cast<float>(divisions[0]);
    const bool rising = step(1) > step(0);
    const int largest = rising ? n - 1 : 0, smallest = rising ? 0 : n - 1;
    if (step(largest) < need) return largest;
    if (step(smallest) > need) return smallest;

    const float target = span / static_cast<float>(divisions[1]);
    const int limit = static_cast<int>(std::ceil(std::log2(static_cast<double>(n))));
    int a = 0, b = n - 1, m = (a + b) / 2, iterations = 0;
    const auto searching = [&] {
        // m reaches a when a and b are neighbours; the limit, 3 halvings for five steps, bounds
        // the loop as well.
        if (iterations >= limit || m <= a) return false;
        return rising ? step(a) < target && step(b) >= target : step(b) <= target && step(a) > target;
    };
    while (searching()) {
        const bool lower = rising ? step(m) >= target : !(step(m) > target);
        (lower ? b : a) = m;
        m = (a + b) / 2;
        ++iterations;
    }
    if (iterations > 0) {
        // In a falling table b is the finer neighbour, in a rising one m is. The neighbour that
        // would need the full divisions or more is passed over for the other.
        if (span / step(b) >= static_cast<float>(divisions[0])) return m;
        if (span / step(m) >= static_cast<float>(divisions[0])) return b;
        return std::fabs(step(b) - target) < std::fabs(step(m) - target) ? b : m;
    }
    // No halving took place: the table has two steps, or the target is not below the largest one.
    if (step(a) == target) return a;
    return largest;
}

bool Fra_ScaleTrace(float highest, float lowest, std::span<const float> steps, TraceScale& out) {
    const int index = Fra_PickScaleStep({highest, lowest}, steps, TraceDivisions);
    if (index < 0) return false;
    const float stepValue = steps[static_cast<std::size_t>(index)];
    const int s = static_cast<int>(stepValue);
    const int centre = static_cast<int>((highest + lowest) * 0.5f);
    // A step below 1 truncates to s = 0; the position is then 0, which avoids a division by zero.
    int q = s != 0 ? centre * Hundredths / s : 0;
    if (q != 0 && s != 0) {
        // Rounded to a multiple of d, halves away from zero: the centre then lies on whole values.
        const int d = Hundredths / Acq_Gcd(s, Hundredths);
        // With a step of 45 and a centre of 30, q is 66 and d is 20; q becomes 60 and the centre
        // 27 instead of 29.7.
        q = (q + Sys_Sign(q) * (d / 2)) / d * d;
    }
    out = {
        .stepIndex = index, .position = q, .centre = static_cast<float>(q) * stepValue / Hundredths, .step = stepValue};
    return true;
}

bool Fra_ScaleFrequencyAxis(float low, float high, FrequencyAxisScale& out) {
    const float lo = std::min(low, high), hi = std::max(low, high);
    if (!(lo > 0)) return false;
    // The cast drops the fraction, so the axis starts at or below the range: 20 Hz gives
    // log10(200) = 2.3, index 2, the decade from 10 Hz.
    const int e0 = static_cast<int>(std::log10(lo / LowestDecade));
    if (e0 >= Decades) return false;
    const float e1 = std::log10(hi / LowestDecade);
    const auto& divisions = e1 - static_cast<float>(e0) <= 1 ? NarrowAxisDivisions : AxisDivisions;
    const int k = Fra_PickScaleStep({static_cast<float>(e0), e1}, DecadesPerDivision, divisions);
    // A low end under 0.01 Hz makes e0 negative and a failed pick returns -1; both become 0
    // because the indices are stored unsigned.
    out = {.firstDecade = std::max(e0, 0), .widthIndex = std::max(k, 0)};
    return true;
}

// The traces are scaled independently: if one range is refused, that trace keeps its old scale and
// the other is still updated.
void Fra_AutoscaleTraces() {
    FraResultsBlock& block = FraResults.block;
    if (block.count == 0) return;
    TraceScale scale;
    if (Fra_ScaleTrace(block.highestGain, block.lowestGain, BodeGainPerDivision, scale)) {
        FraSettings.traceStepIndex[0] = static_cast<std::uint8_t>(scale.stepIndex);
        FraSettings.tracePosition[0] = static_cast<std::int16_t>(scale.position);
        block.trace[0] = {scale.centre, scale.step};
    }
    if (Fra_ScaleTrace(block.highestPhase, block.lowestPhase, BodePhasePerDivision, scale)) {
        FraSettings.traceStepIndex[1] = static_cast<std::uint8_t>(scale.stepIndex);
        FraSettings.tracePosition[1] = static_cast<std::int16_t>(scale.position);
        block.trace[1] = {scale.centre, scale.step};
    }
}

void Fra_AutoscaleFrequencyAxis(bool fromSettings) {
    if (fromSettings) {
        ScaleAxis(static_cast<float>(FraSettings.startFrequency), static_cast<float>(FraSettings.stopFrequency),
                  FraSettings.firstDecade, FraSettings.decadeWidthIndex);
        return;
    }
    AxisFromResults(FraResults, FraSettings.running != 0, FraSettings.startFrequency, FraSettings.stopFrequency,
                    FraSettings.firstDecade, FraSettings.decadeWidthIndex);
}
