// The value ranges of the sweep plots: by the range mode of the view, a trace's or a quantity's running extremes, its
// plot limits, or the empty range; and the freezing of the extremes into the plot limits. Reads the sweeps' settings
// and result blocks.
#pragma once

#include "scope/apps/view/axis_map.h"

// A range end: 0 the upper one, any other value the lower one.
inline constexpr int RangeUpper = 0;
inline constexpr int RangeLower = 1;
// What a range-value query asks for.
enum class RangeKind : int { Upper = 0, Lower = 1, Centre = 2, Span = 3 };

// Trace 0 is the gain, trace 1 the phase; the range mode is that of the frequency response's plot form.
float AppView_FraRange(int trace, int which);
float AppView_FraRangeValue(int trace, RangeKind kind);
// The extremes of the run become the Bode plot's and the gain-over-phase plot's limits.
void AppView_FreezeFraRanges();

// Quantity 0..4 of the impedance plot; every query gives 0 while the impedance view shows no plot.
float AppView_ItemPlotLimit(int quantity, int which);
float AppView_ImpedanceRangeValue(int quantity, RangeKind kind);
void AppView_FreezeImpedanceRanges();

// The gain-over-phase plot's axes, phase across and gain up, written to its axis records: from the points' extremes,
// or from the plot limits in the plot-limit range mode.
XyAxes AppView_AutoRangeFraGainPhase(const XyExtremes& extremes);
