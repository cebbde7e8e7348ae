// The menus of the channel filters, and the pop-up in which a cut-off is edited digit by digit.
#pragma once

#include "scope/vertical/filter.h"

void Chan_RegisterFilterMenus();

// The pop-up of the cut-off being edited, as nine digits grouped by thousands, the one under the knob marked.
void Chan_PaintFreqPopup();

// The steps of the pop-up's service: the window made, and the value drawn.
void Chan_CreateFreqPopup();
void Chan_UpdateFreqPopup();

// Edits `target` in the pop-up, which the next UI turn creates and paints.
void Chan_OpenFreqEntryPopup(FilterEditTarget target);

// Once per UI turn: serves FreqPopupRequest, and closes the pop-up once no cut-off's page is shown.
void Menu_ServiceFreqEntryPopup();
