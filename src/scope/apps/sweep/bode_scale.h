// The autoscale of the sweep plots: a scale step from a table for a range, the Bode traces' steps and positions, and
// the decades of the frequency axis.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// The index of the step of a monotonic table for the span of `range` on `divisions` = {full, target} divisions: the
// largest step when even it is too small, the smallest when it is large enough, else the one nearest span / target.
// -1 for a table of fewer than two steps or whose first two are equal.
int Fra_PickScaleStep(std::array<float, 2> range, std::span<const float> steps, std::array<int, 2> divisions);

// A trace's step index, its position in hundredths of a division, and its centre value.
struct TraceScale {
    int stepIndex = 0;
    int position = 0;
    float centre = 0;
    float step = 0;
};
// None when the range cannot be scaled.
bool Fra_ScaleTrace(float highest, float lowest, std::span<const float> steps, TraceScale& out);

// The frequency axis for a range of Hz: its first decade (0 = 0.1 Hz .. 8 = 10 MHz) and decade-width index. False
// when the range starts at 100 MHz or above.
struct FrequencyAxisScale {
    int firstDecade = 0;
    int widthIndex = 0;
};
bool Fra_ScaleFrequencyAxis(float low, float high, FrequencyAxisScale& out);

// Writes the scales of the frequency-response result into its settings and result store: the traces after each point,
// the frequency axis at a run's start (from the settings) and after it (from the measured points).
void Fra_AutoscaleTraces();
void Fra_AutoscaleFrequencyAxis(bool fromSettings);
