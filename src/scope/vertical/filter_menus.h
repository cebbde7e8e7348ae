// The menus of the channel filters, and the pop-up in which a cut-off is edited digit by digit.
#pragma once

#include "scope/ui/digit_popup.h"
#include "scope/vertical/filter.h"

void Chan_RegisterFilterMenus();

// The VARIABLE knob on a cut-off's own menu: the chosen digit of that cut-off moves by one unit, within the limits.
void Menu_FilterFreqKnob(int count);
// Moves the cut-off of edit slot `index` by one unit of its chosen digit, in whole hertz, and stores it as it comes; a
// positive count lowers it. False, with nothing changed, when the slot names no cut-off or is not the one edited.
bool Menu_StepFreqDigit(int count, int index);
// Holds the cut-off of slot `index`, just moved from `old`, to its limits: too high becomes the highest, too low goes
// back to `old`, either saying so; one that reached zero or changed its sign quietly goes back to `old`. Returns what
// it keeps.
double Menu_LimitFilterFreq(double old, int index);

// The rows of the cut-off pop-up in `window`: its name, the hint and, when `show`, the edited cut-off as nine digits
// grouped by thousands with the one under the knob marked. The digits' strip stands at (x, y).
void Chan_PaintFreqPopup(DigitPopup& window, bool show, int x, int y);

// The steps of the pop-up's service: the window made; a step that changes nothing and hands back the steps it is given;
// the rows drawn for the slot being edited.
void Chan_CreateFreqPopup();
PopupRequest Chan_FreqPopupNoStep(PopupRequest steps);
void Chan_UpdateFreqPopup();

// Edits `target` in the pop-up, which the next UI turn creates and paints.
void Chan_OpenFreqEntryPopup(FilterEditTarget target);

// Whether the pop-up is to close: asked for, or open while no cut-off's page is shown. The close pass then uncovers
// what lay under it.
bool Menu_FreqEntryPopupMustClose();
// Once per UI turn: serves FreqPopupRequest, and closes the pop-up once no cut-off's page is shown.
void Menu_ServiceFreqEntryPopup();
