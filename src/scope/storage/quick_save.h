// The hardcopy key: a snapshot of the screen for the printer, or a save of what the hardcopy assignment names, with
// one press and no dialog. UI thread only.
#pragma once

#include <string>

#include "scope/core/system_settings.h"

inline constexpr std::string_view SnapshotBmp = "/home/dso/SNAPSHOT.BMP";
inline constexpr std::string_view SnapshotJpeg = "/home/dso/SNAPSHOT.JPG";

void Save_QuickSave(HardcopyMode mode, unsigned hardcopyFlags);

// The image that the last quick save wrote; empty when it wrote none.
std::string Save_LastQuickSavePath();

// The hot key of a USB keyboard: the waveform save of the menus.
void Save_WaveformFromKeyboard();
