// The groups of side menus behind the trigger menus, and the texts that their bottom keys show too.
#pragma once

#include <string>

#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu_form.h"

void Trig_RegisterSetupMenus();  // type, source, coupling, level and mode
void Trig_RegisterTimeMenus();   // when, delay, holdoff and timeout
void Trig_RegisterVideoMenus();
void Trig_RegisterInputMenus();  // the inputs of the setup/hold and the analog logic trigger

MenuItemRecord Trig_PresetKey(LevelPreset preset);
MenuItemRecord Trig_SweepKey(Sweep sweep);

// The painter of the rows of the source list: the source at list position `entry`, in its row of the open list.
void Trig_DrawSourceEntry(const MenuCanvas& row, int entry);
// That of the list of the other trigger types: the type at list position `entry`, whose row Menu_DrawListImage20
// draws from the type's code.
void Menu_DrawSourceListImage20(const MenuCanvas& row, int entry);
void Menu_DrawListImage20(const MenuCanvas& row, int code);
// Those of the input lists of the logic trigger, the setup/hold trigger and the thresholds of the rise-and-fall
// trigger: an input's name, and what the input does or its level.
void Trig_DrawLogicEntry(const MenuCanvas& row, int entry);
void Trig_DrawHoldEntry(const MenuCanvas& row, int entry);
void Trig_DrawLevelEntry(const MenuCanvas& row, int entry);

// The level of the source, or the threshold of a digital one.
std::string Trig_SourceLevelText();

const char* Trig_CouplingName();
const char* Trig_TimeoutWhenName();
std::string Trig_PulseConditionText();
// The bottom keys of the video trigger: the standard in force (NTSC ... or the EDTV or HDTV family) and, for a
// family, its sub-standard ("480P"); the field in force and, for the odd and even fields, its line number.
std::string Trig_VideoStandardName();
std::string Trig_VideoSubStandardText();
std::string Trig_VideoFieldName();
std::string Trig_VideoLineText();

// Keys 1-5 of the standard menu: NTSC, PAL, SECAM, and the EDTV and HDTV keys with their lists.
void Trig_VideoStandardKey(int key);
void Trig_VideoStandardKnob(int steps);

// Moves the selected row of the logic inputs, and the clock and state choices with it.
void Trig_LogicInputKnob(int steps);
// The same for the setup/hold inputs, with their clock edge and role.
void Trig_HoldInputKnob(int steps);

// Points the choices of the setup/hold input menu at the selected row.
void Trig_SyncHoldChoices();

// The key that shows the attenuation of the external probe.
inline constexpr int ExtAttenuationKey = 4;
