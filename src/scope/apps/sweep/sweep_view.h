// The plots of the two sweeps in the analysis-app view engine: the Bode plot of gain and phase over a logarithmic
// frequency axis, and the impedance plot of two quantities; their data are prepared from the result stores.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/kit/types.h"
#include "scope/apps/sweep/sweep_results.h"
#include "scope/apps/view/axis_map.h"
#include "scope/apps/view/plot_cursor.h"
#include "scope/apps/view/plot_cursor_marks.h"
#include "scope/core/view_code.h"
#include "scope/seams/sweep_hooks.h"

// Points of one trace on the 751 x 321 plot; a point whose value is not valid has no pixel.
struct PlotTrace {
    std::vector<float> x, y;
    std::vector<bool> valid;
};

// The frequency axis of a first decade (0 = 0.1 Hz) and a decade-width index.
LogAxis Sweep_AxisOf(int firstDecade, int widthIndex, bool angular);
// The impedance plot's axis: its width index is one less than the divisions a decade.
LogAxis Imp_AxisOf(int firstDecade, int widthIndex, bool angular);

// Gain (trace 0) or phase (trace 1) of the Bode plot.
PlotTrace AppView_PrepFraBodeData(const FraResultStore& results, int trace, const LogAxis& axis, AxisScale scale);
// One value over another for the complex-plane form (imaginary over real part) and the gain-over-phase form.
struct PlanePoints {
    std::vector<float> x, y;
    std::vector<bool> valid;
};
PlanePoints AppView_PrepFraComplexData(const FraResultStore& results);
PlanePoints AppView_PrepFraGainPhaseData(const FraResultStore& results);
// A quantity of the impedance plot on its eight divisions from `scale.lowest` up.
PlotTrace AppView_PrepImpedanceData(const ImpResultStore& results, int quantity, const LogAxis& axis, AxisScale scale);

// The last measured point: frequency, gain, phase, real and imaginary part, with the units of the first three; none
// before the first point.
struct PointValues {
    std::array<float, 5> values{};
    std::array<const char*, 3> units{"Hz", "dB", "\u00B0"};
};
std::optional<PointValues> Fra_LastPointValues();
// The texts of the last point that the plot shows beside the traces: "Frequency 1.000kHz", "Gain -3.01dB", ...
std::vector<std::string> Fra_InfoStripTexts();
std::vector<std::string> Imp_ReadoutTexts();
// The symbol of an impedance quantity for a device type: "R", "L", "C", "ESR", "Q", "D", "|Z|", "Theta".
std::string Imp_QuantitySymbol(int quantity, int deviceType);
// A value with `decimals` decimals and its unit straight after it: "1.50V".
std::string Sweep_FixedText(float value, int decimals, const char* unit);

// The quantity (0..4) of impedance axis 1 (argument 0) or axis 2 (any other value), and of the active axis, from the
// set-up that the plot shows.
int Imp_AxisQuantity(int axis);
int Imp_ActiveAxisQuantity();
// The plot forms of the frequency response, as its visible ranges are kept: Bode, complex plane, gain over phase.
inline constexpr std::size_t FraBodeForm = 0, FraComplexForm = 1, FraGainPhaseForm = 2;
// Set at every repaint of a full-screen view's plot: its cursors are to be brought back onto a shown sample.
inline std::array<bool, 3> FraReanchorRequest{};
inline bool ImpReanchorRequest = false;
// The points that a full-screen view's cursors walk, as last drawn: the Bode plot's and the impedance plot's in the
// sweep's order, the plane forms' sorted along their horizontal axis.
inline std::array<CursorPath, 3> FraCursorPaths;
inline CursorPath ImpCursorPath;
// The knob on the cursors of the full-screen plots: the selected one moves along the points the plot shows. Nothing
// in the strip views, with the cursors off or under the plot-limit menus. True when a cursor moved.
bool Sweep_StepPlotCursor(int count);
// The view of the menu that is open, or the scope view when neither application's is.
View Sweep_ViewForMenus(bool fullScreen);
// The plots of the four forms, drawn into a view's plot window: the Bode plot, the complex plane, gain over phase and
// the impedance plot. Each also keeps the samples its full-screen view shows to the cursors.
void AppView_DrawFraBode(DrawableId window, PlotPass pass = PlotPass::Whole);
void AppView_DrawFraComplex(DrawableId window, PlotPass pass = PlotPass::Whole);
void AppView_DrawFraGainPhase(DrawableId window, PlotPass pass = PlotPass::Whole);
void AppView_DrawImpedancePlot(DrawableId window, PlotPass pass = PlotPass::Whole);
// Draws the application plot of the current view into its window, with its cursors and readouts.
void Sweep_Replot(PlotPass pass = PlotPass::Whole);
// How the current full-screen view marks its plot cursors, over the background that an erase puts back.
PlotCursorMarks Sweep_ViewMarks(DrawableId window);
void Sweep_RequestPlotRedraw();
// The cursors moved: their marks are taken away and drawn anew.
void Sweep_RequestCursorRedraw();
// Prepare the plot data of the application's views from the result store, behind a box that shows the progress.
void Fra_PrepareView();
void Imp_PrepareView();
// Scales the traces and the frequency axis to the result, in the Bode views only; false elsewhere.
bool Fra_AutoscaleBode();
// Every turn: an application view without its menus gives way to the scope view, and the reverse.
void Fra_CheckView();
// Entering a frequency-response view shows only its two sources, the input on top; leaving it leaves the XY view.
void Fra_LayoutSwitch(bool entering);
// The impedance views come and go: the analysis page's panels are drawn again; an entry menu is not remembered.
void Imp_LayoutSwitch(bool entering);
// A cursor of a full-screen plot: where it is on the plot, and the values of its point on the vertical and the
// horizontal axis.
struct PlotCursorMark {
    float x = 0, y = 0;
    float vertical = 0, horizontal = 0;
    bool valid = false;
    bool selected = false;
};
// The two impedance cursors on the active quantity, the one not selected first, with the frequency (in rad/s when the
// axis is) across. None unless the full-screen view shows the cursors.
std::vector<PlotCursorMark> Imp_CursorMarks();
// The same for the full-screen complex-plane and gain-over-phase views.
std::vector<PlotCursorMark> Fra_PlaneCursorMarks();
// After Start/Stop: the menus show the new state.
void Fra_RequestMenuUpdate();
void Imp_RequestMenuUpdate();
