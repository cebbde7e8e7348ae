// The meter's readout, the window of large digits or the strip in the badge stack, and its keys. UI thread.
#pragma once

#include <string>

#include "platform/kit/kit.h"
#include "scope/display/panel_drawing.h"

// The meter and its readout on or off; switching it on switches the voltmeter off.
void Dmm_SwitchDisplay(bool on);

// Once a UI turn: the texts, the function switch that a change of selection waits for, and the repaint.
void Dmm_UiService();
void Dmm_CheckSwitchAndPaint();
// Serves the close request: leaves the calibration screen, or removes the window.
void Dmm_RedrawOnRequest();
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

// Bottom keys 1 (meter on or off), 3 (MIN/MAX) and 4 (HOLD), which the remote commands press too. Greyed keys do
// nothing and answer 1; key 1 answers 4, key 3 answers 3, key 4 answers 4, any other key the menu.
int Dmm_KeyAction(int key);
// Side keys: 1 and 2 open their lists (2 only where the function has one), 3 the temperature unit, 4 closes a list.
void Dmm_SideKeyAction(int key);
void Dmm_RegisterMenus();
