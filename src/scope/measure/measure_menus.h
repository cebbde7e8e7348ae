// The measurement menu: adding and removing measurements, gating, the summary source, the top and base method, the
// reference levels and the statistics.
#pragma once

#include "scope/measure/measure_settings.h"
#include "scope/ui/menu_form.h"

void Meas_RegisterMenus();

// Adds an item of the single window's list at its lowest free slot. False, with a message, when the list is full.
bool Meas_AddSelected(MeasItemGroup group, int index, MeasSource first, MeasSource second);
// Removes the measurements of the digital channels from the single window's list, as when the probe is pulled.
void Menu_DropDigitalMeasurements();

// The keys of the add, remove, display-all, high-low and reference-level menus, by number (1 to 5); each handler acts
// only for its own menu.
void Menu_MeasAddKey(SideMenu menu, int key);
void Menu_MeasRemoveKey(SideMenu menu, int key);
void Menu_MeasDisplayAllKey(SideMenu menu, int key);
void Menu_MeasHighLowKey(SideMenu menu, int key);
void Menu_MeasRefLevelsKey(SideMenu menu, int key);

// The keys of the statistics menu that act when pressed; remote commands press them too. Switch turns the
// statistics on or off (on needs a measurement to be selected); Reset starts them again.
// The side keys of the statistics menu that act when pressed.
namespace StatisticsKey {
inline constexpr int Switch = 1, Reset = 3;
}
void Menu_MeasStatisticsKey(SideMenu menu, int key);

// Sets a reference level, kept within 0 .. 1000 tenths of a percent. Absolute: `which` counts the levels (0 high,
// 1 mid of source 1, 2 mid of source 2, 3 low) and `value` is the level. Otherwise `which` is the side key that has
// the knob (2 high, 3 the mid level that the key's selector names, 4 low) and the level moves down by `value`.
void Menu_SetMeasRefLevel(int value, int which, bool absolute);

// The knob on the open source list of the Add menu (side key `key` 4 or 5) and of the Display All menu (key 1): one
// entry a call. The source and its list position follow; the second source's list holds the analog sources only.
// Elsewhere it does nothing. Returns -1 when the Display All selection stayed, else 0.
int Menu_StepSourceChoiceKnob(int step, int key, MeasSource& source, std::uint8_t& position);

// After the summary's source has changed: shows the panel of the new source at once, or lets it close when the
// source is off, and stores the choice.
void Menu_MeasAllValuesSourceKnob();

// The rows of bars that the split layouts' lists take. Two lists or more take both rows. A single list takes the
// upper row, or the lower one when a channel before its own is shown.
void Menu_UpdateSplitReadoutRows();

// Adds or replaces (on) or removes the single window's entry of display slot `displaySlot`; nothing in a split
// layout. Only the pairs of the delay group measure a second source; removing needs the slot alone.
void Menu_SetMeasurementItem(bool on, MeasItemId item, int displaySlot, MeasItemGroup group, MeasSource source1,
                             MeasSource source2);

// The painters of a row of the measurement lists. The sources give the x after their tags.
int Menu_DrawMeasSources(const MenuCanvas& row, MeasSource first, MeasSource second);
// Item `item` of a group's list, as its row and the remove list name it; `source` is the row's first source.
void Menu_DrawMeasItemLabel(const MenuCanvas& row, int item, MeasSource source, MeasItemGroup group, int x);
void Menu_DrawSelectedMeasName(const MenuCanvas& row, const MeasListEntry& entry, int x);
// A row of a list of selected measurements: the entry's sources, then its name.
void Menu_DrawMeasEntryRow(const MenuCanvas& row, const MeasListEntry& entry);
