// The analysis pages of the two sweeps: the Bode trace scales and positions, the impedance display, cursors and
// axes, and the zoom box with which the user picks the range of the impedance plot.
#pragma once

#include <string>

#include "scope/apps/sweep/sweep_results.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"

// ---- Frequency response

enum class BodeKnob : int { Scale = 0, Position = 1 };
// One knob step on a Bode trace (0 gain, 1 phase) in the full-screen Bode view: its step per division or its
// position in hundredths of a division. True when something changed.
bool Fra_BodeTraceKnob(int count, int trace, BodeKnob mode);
// The range of a Bode trace position for a step: [low, high] in hundredths of a division.
struct PositionLimits {
    int low = 0, high = 0;
};
PositionLimits Fra_BodePositionLimits(int trace, float step);
// The step and centre that the Bode plot draws a trace (0 gain, 1 phase) with, from its step index and position.
AxisScale Fra_TraceAxis(int trace);
// The analysis side menu: items 1..4 the knob targets of the current plot form, item 5 the autoscale.
void Fra_AnalysisKnobStep(int item, int steps);
std::string Fra_AnalysisItemText(int item);
// Paints that value on key `item` of the analysis page's scale menu, where the key's face puts it.
void Fra_DrawScaleValue(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int item);
void Fra_AnalysisSideAction(int item);
// The knob on the selected cursor of a full-screen frequency-response plot: it moves along the points the plot shows.
void Fra_StepCursor(int count);

// ---- Impedance

// The setup that the plot shows: the analysis page's copy of the run, else the setup page's.
ImpAxisSetup& Imp_PageSetup();
// The value range that the plot shows for a quantity, {lowest, step per division}, with its zoom and offset.
AxisScale Imp_QuantityAxis(int quantity);
// One knob step on the zoom factor (target 0) or the offset (target 1) of a quantity in the full-screen view.
bool Imp_AxisZoomKnob(int count, int quantity, int target);
// The side keys of the impedance analysis menus, from the top.
namespace ImpDisplayKey {
inline constexpr int Impedance = 1, Lines = 4;
}
namespace ImpCursorKey {
inline constexpr int On = 1, Select = 2;
}
namespace ImpAxesKey {
inline constexpr int Quantity = 1, Active = 2, Scale = 3, Vertical = 4, Horizontal = 5;
}
void Imp_DisplayKeyAction(int key);
void Imp_CursorKeyAction(int key);
void Imp_AxisKeyAction(int key);
// The knob on the selected cursor of the full-screen impedance plot: it moves along the points the plot shows.
void Imp_StepCursor(int count);

// The range between two lines of the zoom box, at pixels of the 321-row plot, of a quantity drawn with the range
// {high, low}: the box's values with an eighth of its height taken off each side.
SweepValueRange Imp_ZoomedRange(SweepValueRange range, int line1, int line2);
// Key 3 of the analysis page opens the box; its last key closes it.
inline constexpr int ImpZoomKey = 3;
void Imp_OpenZoomBox();
void Imp_ZoomLineKeyAction();
void Imp_ZoomKnob(int steps);
void Imp_ZoomReset();
void Imp_ZoomToggleBothAxes();
void Imp_ZoomUndo();
void Imp_ZoomApply();

void Sweep_RegisterAnalysisMenus();
