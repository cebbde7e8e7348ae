// The menus of the arbitrary-waveform editor, and the operations that their keys carry out on the output of the open
// editor menu.
#pragma once

void Awg_RegisterArbMenus();

// The open method's edit (a level over a range, a diagonal, a paste), sent; false when a paste is refused or no such
// method is open.
bool Awg_ArbEditExecute();
// The clear range (whose result becomes the undo copy), or every point.
inline constexpr int AwgClearRange = 3, AwgClearAll = 4;
void Awg_ArbEditClear(int kind);
// With the Scale menu open and its key 1: the waveform rebuilt from the undo copy at the scale, so scales do not pile
// up.
void Awg_ArbEditScale(int key);
