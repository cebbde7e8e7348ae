// The hardcopy key: a snapshot of the screen for the printer, or a save of what the hardcopy assignment names, with
// one press and no dialog. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "scope/core/system_settings.h"

inline constexpr std::string_view SnapshotBmp = "/home/dso/SNAPSHOT.BMP";
inline constexpr std::string_view SnapshotJpeg = "/home/dso/SNAPSHOT.JPG";

void Save_QuickSave(HardcopyMode mode, unsigned hardcopyFlags);

// While the mask test runs, its quick saves go into folders of their own ("MSK0001"), 2000 to a folder.
inline constexpr std::uint32_t QuickSavesPerMaskFolder = 2000;
// The mask test's switch: puts the save folder back from a mask folder, and starts a new series.
void Save_ResetMaskFolder(bool starting);

// The image that the last quick save wrote; empty when it wrote none.
std::string Save_LastQuickSavePath();
