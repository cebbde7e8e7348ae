// The menus of the arbitrary-waveform editor, and the operations that their keys carry out on the output of the open
// editor menu.
#pragma once

void Awg_RegisterArbMenus();

// The knob on range key `key` of the open editor menu: positions and lengths by the fine table (the coarse one where
// the method is set to coarse adjustment), levels by a millivolt a table unit, the scale by a tenth a turn; every
// range kept inside the points.
void Awg_ArbEditRangeAction(int count, int key);
// The open method's edit (a level over a range, a diagonal, a paste), sent; false when a paste is refused or no such
// method is open.
bool Awg_ArbEditExecute();
// The clear range (whose result becomes the undo copy), or every point.
inline constexpr int AwgClearRange = 3, AwgClearAll = 4;
void Awg_ArbEditClear(int kind);
// With the Scale menu open and its key 1: the waveform rebuilt from the undo copy at the scale, so scales do not pile
// up.
void Awg_ArbEditScale(int key);
