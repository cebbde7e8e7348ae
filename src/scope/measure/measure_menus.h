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

// The keys of the statistics menu that act when pressed; remote commands press them too. Switch turns the
// statistics on or off (on needs a measurement to be selected); Reset starts them again.
enum class StatisticsKey { Switch, Reset };
void Menu_MeasStatisticsKey(StatisticsKey key);

// Adds or replaces (on) or removes the single window's entry of the entry's slot.
void Menu_SetMeasurementItem(bool on, const MeasListEntry& entry);

// The painters of a row of the measurement lists. The sources give the x after their tags.
int Menu_DrawMeasSources(const MenuCanvas& row, MeasSource first, MeasSource second);
void Menu_DrawMeasItemLabel(const MenuCanvas& row, MeasItemId item, int x);
void Menu_DrawSelectedMeasName(const MenuCanvas& row, const MeasListEntry& entry, int x);
