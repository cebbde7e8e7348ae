// The data log's built-in setups: whole instrument setups, one a measuring task, that the user picks from a list
// beside a picture of how to connect the device and loads in one step. They are setup files of the instrument's own
// format in "CHAR Analysis" of the home folder, which a new instrument's storage starts with.
#pragma once

#include <string>

#include "scope/seams/dlog_hooks.h"
#include "scope/storage/setup_image.h"

inline constexpr int DlogBuiltInSetupCount = 3;

// "/home/dso/CHAR Analysis/CA_BuiltIn_001.SET" for setup 0.
std::string Dlog_BuiltInSetupPath(int setup);
std::string Dlog_BuiltInSetupFileName(int setup);

// The setup image of a built-in setup, packed by the setup writer from the default setup and the task's settings.
// It replaces the settings in force: for the tool that writes the files, not for the running instrument.
SetupImage Dlog_MakeBuiltInSetupImage(int setup);

// Loads the chosen setup, keeping which references and setup slots hold data. False when the file is missing or
// refused; nothing then changes.
bool Dlog_LoadBuiltInSetup();
// The menu's load key: loads, then opens the setup menu again.
void Dlog_BuiltInSetupKey();

// The connection picture of the chosen setup, opened while its list is shown and closed with it.
enum class DlogPicture : unsigned char { Open = 4, Close = 8 };
void Dlog_RequestSetupPicture(DlogPicture request);
void Dlog_DrawSetupPicture();
