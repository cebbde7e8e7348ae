// The menus of the mask test.
#pragma once

void Mask_RegisterMenus();

// The side keys that do more than open a list or take the knob: the violation's radio keys (1 stop, 2 go on), the
// save on violation, and the vertex state (key 2 of the vertex menu).
void Mask_OnViolationKey(int key);
void Mask_OnSaveOnViolationKey();
void Mask_OnPointKey(int key);
