// The calibration window and its hand-adjustment page: DAC codes, calibration table entries and debug values, each
// stepped by the VARIABLE knob at the factory level.
#pragma once

#include <cstdint>

#include "scope/ui/menu_ids.h"

// 0 x1, 1 x10, 2 x100, 3 x1000: the multiplier of a page step.
inline int CalStepSize = 0;
// False: the knob moves the selection; true: it changes the selected value.
inline bool CalEditMode = false;

// The items of the page: those of the first column count from 0, those of the second from DebugItemBase.
inline constexpr int DebugItemBase = 256;
inline constexpr int LastServiceItem = 12;
inline constexpr int LastDebugItem = DebugItemBase + 20;
inline constexpr int NoItem = -1;
inline int CalAdjustSelection = NoItem;
inline int CalPhaseSelection = NoItem;  // 0 "Phase 5G", 1 "Phase 2G", 2 "Phase 1G"

// The sign of `step` times the step size.
int Cal_ApplyStepMultiplier(int step);
// These step a value by the sign of `direction` times the step size, clamp it to its range, apply it and return it;
// a direction of 0 only applies it.
int Cal_StepServiceValue(int item, int direction);
int Cal_StepDebugValue(int index, int direction);

enum class ItemNav { Row = 0, Next = 1, Previous = -1, Visible = 2 };
// Visible: 1 when the item shows at this level, else 0. Next and Previous: the nearest visible item that way, or
// `item` when there is none. Row: the row of the item among the visible items of its column.
int Cal_DebugItemNav(ItemNav kind, int item);

// The phase of a page item, 0..200, stepped like the values above; it takes effect with the next calibration.
int Cal_StepPhaseValue(int item, int direction);

// The VARIABLE knob while the adjustment or the phase page is shown.
void Cal_AdjustKnob(int steps);
void Cal_PhaseKnob(int steps);

// The side keys of the two pages: 1 knob mode, 2 step size; the adjustments: 3 CAL level, 4 save, 5 exit; the
// phases: 3 the phase calibration, 4 save, 5 exit. Each acts only for the menu of its own page.
void Cal_AdjustMenuKey(SideMenu menu, int key);
void Cal_PhaseMenuKey(SideMenu menu, int key);

enum class CalWindowMode { Create = 0, Close = 1, Show = 2, Draw = 3 };
// The menu update calls it: to create and close the window with its side menu, and for the requests to show or draw
// the page (ShowCalWindow, DrawCalWindow) and to close the window (the close request CalWindow).
void Cal_ShowCalWindow(CalWindowMode mode);

void Cal_RegisterAdjustMenu();
void Cal_RegisterPhaseMenu();
