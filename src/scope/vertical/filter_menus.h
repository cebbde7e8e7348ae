// The menus of the channel filters, and the pop-up in which a cut-off is edited digit by digit.
#pragma once

void Chan_RegisterFilterMenus();

// Once per UI turn: shows the pop-up while a cut-off's menu is open, and keeps it up to date.
void Menu_ServiceFreqEntryPopup();
