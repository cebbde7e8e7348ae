// The menus of the mask test.
#pragma once

void Mask_RegisterMenus();

// The values of the keys (`key` 1..5) of the tolerance menu (units and the two tolerances), the area menu (area and
// units) and the vertex menu (vertex, x and y), each on its key's value field.
struct MenuCanvas;
struct MenuValueSpot;
void Mask_DrawEditValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Mask_DrawAreaEditValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Mask_DrawPointEditValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);

// The painters of the rows of the mask lists, each drawing entry `entry` in its row of the open list: the compared
// channel, the channel of the automatic mask, and the units of the tolerances and of the areas.
void Mask_DrawCompareSourceEntry(const MenuCanvas& row, int entry);
void Mask_DrawReferenceSourceEntry(const MenuCanvas& row, int entry);
void Mask_DrawUnitEntry(const MenuCanvas& row, int entry);
void Mask_DrawAreaUnitEntry(const MenuCanvas& row, int entry);

// The mask menu's bottom key that turns the test on and off, redrawn whenever the test starts or stops.
inline constexpr int MaskTestKey = 1;

// The side keys, by the key pressed where one handler serves a menu: the two source keys open or close their list;
// the violation's radio keys (1 stop, 2 go on) and the save on violation; the tolerance menu's units list (1) and its
// tolerances (2, 3), the area menu's area (1) and units list (2), and the vertex menu's vertex (1), its state (2) and
// its x and y (3, 4), each of which but the state takes the knob.
void Mask_OnSourceKey();
void Mask_OnToleranceSourceKey();
void Mask_OnViolationKey(int key);
void Mask_OnSaveOnViolationKey();
void Mask_OnToleranceKey(int key);
void Mask_OnAreaKey(int key);
void Mask_OnPointKey(int key);

// The VARIABLE knob on the tolerance menu's tolerances (keys 2, 3), the area menu's area, and the vertex menu's vertex
// (1) and its x and y (3, 4). The source and units lists step through the framework's list.
void Mask_KnobTolerance(int key, int count);
void Mask_KnobArea(int count);
void Mask_KnobPoint(int key, int count);
