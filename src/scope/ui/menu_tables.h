// Looking up the registered menus. For the framework's own files.
#pragma once

#include <span>

#include "scope/ui/menu_form.h"

// A menu that is not registered reads as one with nothing in it, and a key out of range as an empty key.
const BottomMenuDef& Menu_Definition(BottomMenu menu);
const SideMenuDef& Menu_Definition(SideMenu menu);
const MenuItemRecord& Menu_KeyOf(BottomMenu menu, int key);
const MenuItemRecord& Menu_KeyOf(SideMenu menu, int key);

// Before a menu is drawn: a menu with more than one page (Menu_RegisterPageVariants) takes the page that its setting
// picks as the live one, of the current bottom or side menu. The side one is true when it changed the page.
void Menu_SelectBottomPageVariants();
bool Menu_SelectSidePageVariants();

// The list of a side key: its own, or the presets of its number.
MenuList Menu_ListOf(const MenuItemRecord& key);

// Whether the key can have the VARIABLE knob.
bool Menu_TakesKnob(const MenuItemRecord& key);

// The key of a menu that has the knob now, or 0.
int Menu_KeyWithKnob(std::span<const MenuItemRecord> keys);
// The key that the knob acts on while key `listKey`'s list is open (0: none is): the list's, unless the key that has
// the knob keeps it over the list.
int Menu_KeyTurnedOverList(std::span<const MenuItemRecord> keys, int listKey);
