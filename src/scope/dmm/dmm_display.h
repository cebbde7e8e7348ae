// The meter's readout, the window of large digits or the strip in the badge stack, and its keys. UI thread.
#pragma once

#include <string>

#include "platform/kit/kit.h"
#include "scope/display/panel_drawing.h"
#include "scope/ui/menu_form.h"

// The number of ranges of the chosen function, the rows of its range list; 0 for a function without ranges.
int Dmm_RangeCount();
// The painter of the rows of the range list: range `entry` of the chosen function, in its row of the open list.
void Dmm_DrawRangeListEntry(const MenuCanvas& row, int entry);

// The meter and its readout on or off; switching it on switches the voltmeter off.
void Dmm_SwitchDisplay(bool on);

// Once a UI turn: the texts, the function switch that a change of selection waits for, and the repaint.
void Dmm_UiService();
void Dmm_CheckSwitchAndPaint();
// The layout changed: the readout is drawn anew where it now goes.
void Dmm_RequestWindowRebuild();
// Whether the meter's and the voltmeter's windows stand lower, below the overview of the zoom, of the XY display and
// of the split spectrum and FFT views.
bool Dmm_WindowsStandLow();
void Dmm_DestroyStrip();

// The function marks of diode and continuity, also on the calibration screen.
// The reading in the large digits, or the dashes of no reading, or the overload mark.
void Dmm_DrawBigDigits(const PanelCanvas& canvas, const std::string& text);
void Dmm_DrawDiodeIcon(DrawableId drawable, GrColour colour, int x, int y);
void Dmm_DrawBeepIcon(DrawableId drawable, GrColour colour, int x, int y);

// The meter's bottom keys, from the left, and the side keys of its set-up, from the top.
namespace DmmKey {
inline constexpr int Display = 1, Setup = 2, MinMax = 3, Hold = 4;
}
namespace DmmSideKey {
inline constexpr int Function = 1, Range = 2, TemperatureUnit = 3, ReferenceTemp = 4;
}

// The bottom keys Display (meter on or off), MinMax and Hold, which the remote commands press too. A greyed key does
// nothing; so does any other key.
void Dmm_KeyAction(int key);
// The side keys: Function and Range open their lists (Range only where the function has one), TemperatureUnit
// switches between Celsius and Fahrenheit, ReferenceTemp closes a list.
void Dmm_SideKeyAction(int key);
void Dmm_RegisterMenus();
