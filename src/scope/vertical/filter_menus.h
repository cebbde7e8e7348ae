// The menus of the channel filters, and the pop-up in which a cut-off is edited digit by digit.
#pragma once

void Chan_RegisterFilterMenus();

// The pop-up of the cut-off being edited, as nine digits grouped by thousands, the one under the knob marked.
void Chan_PaintFreqPopup();

// Once per UI turn: shows the pop-up while a cut-off's menu is open, and keeps it up to date.
void Menu_ServiceFreqEntryPopup();
