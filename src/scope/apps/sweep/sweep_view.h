// The plots of the two sweeps in the analysis-app view engine: the Bode plot of gain and phase over a logarithmic
// frequency axis, and the impedance plot of two quantities; their data are prepared from the result stores.
#pragma once

#include <span>
#include <vector>

#include "scope/apps/sweep/sweep_results.h"
#include "scope/apps/view/axis_map.h"
#include "scope/core/view_code.h"

// Points of one trace on the 751 x 321 plot; a point whose value is not valid has no pixel.
struct PlotTrace {
    std::vector<float> x, y;
    std::vector<bool> valid;
};

// The frequency axis that holds a sweep from `low` to `high` Hz: whole decades over ten divisions.
LogAxis Sweep_FrequencyAxis(double low, double high, bool angular);
// The step per division that puts a range on the eight divisions with the centre value on the centre line.
AxisScale Sweep_TraceScale(float high, float low, std::span<const float> steps);

// Gain (trace 0) or phase (trace 1) of the Bode plot.
PlotTrace AppView_PrepFraBodeData(const FraResultStore& results, int trace, const LogAxis& axis, AxisScale scale);
// A quantity of the impedance plot over the linear range [low, high] of its eight divisions.
PlotTrace AppView_PrepImpedanceData(const ImpResultStore& results, int quantity, const LogAxis& axis, float high,
                                    float low);

// The view of the menu that is open, or the scope view when neither application's is.
View Sweep_ViewForMenus(bool fullScreen);
// Draws the application plot of the current view into its window.
void Sweep_Replot();
void Sweep_RequestPlotRedraw();
void Fra_AutoscaleBode();
void Fra_DrawBodeBackground();
void Imp_DrawPlotBackground();
// Every turn: an application view without its menus gives way to the scope view, and the reverse.
void Fra_CheckView();
// After Start/Stop: the menus show the new state.
void Fra_RequestMenuUpdate();
void Imp_RequestMenuUpdate();
