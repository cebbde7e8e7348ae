// The menus of the arbitrary-waveform editor, and the operations that their keys carry out on the output of the open
// editor menu.
#pragma once

#include <string>

#include "scope/ui/menu_form.h"

void Awg_RegisterArbMenus();

// The tab of an output's pages, its setup and its arbitrary editor alike: the output's name, on an amber field while
// the outputs are the companion instrument's.
std::string Awg_OutputTab(int output);
GrColour Awg_OutputTabColour();

// The painters of the rows of the load and save lists, each drawing entry `entry` in its row of the open list: the
// slots and traces a waveform is loaded from, the kinds of file it is loaded from, and the slots it is saved to.
void Awg_DrawArbLoadEntry(const MenuCanvas& row, int entry);
void Awg_DrawArbFileEntry(const MenuCanvas& row, int entry);
void Awg_DrawArbSaveEntry(const MenuCanvas& row, int entry);

// The keys of the editor's value menus, from the top.
namespace ArbKey {
inline constexpr int Start = 1, Length = 2, PasteTo = 3;  // copy and clear; the level line's point and length
inline constexpr int FirstEnd = 1, SecondEnd = 2;         // the diagonal line's ends
inline constexpr int Index = 1, Level = 2;                // the point menu
inline constexpr int Value = 1;                           // the scale, the new point count
inline constexpr int FromList = 1, FromFile = 2;          // load and save: a slot or source, or a file
}  // namespace ArbKey

// The knob on range key `key` of the open editor menu: positions and lengths by the fine table (the coarse one where
// the method is set to coarse adjustment), levels by a millivolt a table unit, the scale by a tenth a turn; every
// range kept inside the points.
void Awg_ArbEditRangeAction(int count, int key);
// The knob on the editor's menus, on the key that has it: a range key through its action, the point editor's point
// or level, the new waveform's point count; the keys it changed and the editor's view are drawn again.
void Awg_ArbEditValueStep(int count);
// The open method's edit (a level over a range, a diagonal, a paste), sent; false when a paste is refused or no such
// method is open.
bool Awg_ArbEditExecute();
// The clear range (whose result becomes the undo copy), or every point.
inline constexpr int AwgClearRange = 3, AwgClearAll = 4;
void Awg_ArbEditClear(int kind);
// With the Scale menu open and its value key: the waveform rebuilt from the undo copy at the scale, so scales do not
// pile up.
void Awg_ArbEditScale(int key);
