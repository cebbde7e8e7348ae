// The reference menus: REF1 to REF4 on bottom menu 29, a side menu for each, and the small information window of
// side key 4.
#pragma once

#include "platform/board/panel.h"

void Ref_RegisterMenus();

// The text under REF key `reference` + 1 of the reference bottom menu: "----" for an empty slot, the reference's
// label where it shows one, else the date and time it was stored.
struct MenuCanvas;
struct MenuValueSpot;
void Ref_DrawBottomKeyText(const MenuCanvas& key, const MenuValueSpot& at, int reference);

// The values of the reference side menus, of the reference shown: on key 1 the vertical scale and position, on key 2
// the timebase and the horizontal position (a spectrum's centre frequency); `value` 0 is the scale, 1 the position.
// The one that the knob changes stands on its field.
void Ref_DrawSideKeyText(const MenuCanvas& canvas, const MenuValueSpot& at, int key, int value);

// Any key closes the information window; the Info key that would open it again is taken.
bool Ref_InfoKeyHook(Key key);
void Ref_CloseInfoWindow();
// Redraw services.
void Ref_ServeInfoOpen();
void Ref_ServeInfoClose();
bool Ref_IsInfoWindowOpen();
