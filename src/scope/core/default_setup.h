// The factory defaults.
#pragma once

// The DEFAULT key and *RST: writes the defaults, applies them, closes the menus and lets the acquisition run.
void Sys_LoadDefaultSetup();

// Puts every settings record into its default, except the language and the interface settings. Touches no hardware.
void Sys_WriteFactoryDefaults();

// Brings the applications' state into line with the settings that start-up restored.
void Sys_AfterSettingsRestore();
