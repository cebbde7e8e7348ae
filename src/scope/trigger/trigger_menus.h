// The trigger menus: a bottom menu for each type, and the side menus that they share.
#pragma once

#include <string>

#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu_form.h"

void Trig_RegisterMenus();

// The bottom menu of a trigger type; for the bus type, that of the triggering bus.
BottomMenu Trig_MenuOfType(TriggerType type);
bool Trig_IsTriggerMenu(BottomMenu menu);
// The menus of the types that each split window has of its own, with the window's channel on their tab.
bool Trig_IsWindowTriggerMenu(BottomMenu menu);

// Whether the menu has a key that shows the level, which then needs no pop-up.
bool Trig_MenuShowsLevel(BottomMenu menu);

// Points the list of other types at the type in force where that list offers it by itself (runt, rise/fall, bus),
// or at its top for edge, pulse width and video; the other types leave it as it was.
void Menu_SyncTypeListSelection();

// The keys that the menus of the bus and logic triggers also have.
MenuItemRecord Trig_TypeKey();
MenuItemRecord Trig_ModeKey();
MenuItemRecord Trig_ModeHoldoffKey();

// After run/stop or single changed the sweep: repaints the mode items of the side menu and the trigger menu.
void Trig_RefreshModeItems();

// Repaints the choice on side key 1 and, while a list is open, its chosen row: for a list row that draws more
// than its text, such as a source box.
void Trig_RefreshSoftKey1();

// Texts of the menu form.
const char* Trig_TypeName(TriggerType type);
std::string Trig_SourceName(TriggerSource source);
