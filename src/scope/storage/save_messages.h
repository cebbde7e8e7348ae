// The boxes a save shows on its way: the progress of a long write and the line that says where the file went.
// Timed saving keeps them off the screen that it saves; a refusal or a failure is shown all the same. UI thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "scope/ui/message_ids.h"

// True while timed saving (the DATALOG commands) runs: its saves show neither their progress nor their result.
extern bool DlogRunning;

// Whether a progress box gives way to timed saving, or is shown whatever runs.
enum class ProgressShown : std::uint8_t { UnlessTimedSaving, Always };

// A progress box for the file `shownPath`, under message `id`; nothing while timed saving runs, unless it is always
// shown.
void Save_BeginProgress(Message id, std::string_view shownPath, ProgressShown shown = ProgressShown::UnlessTimedSaving);
void Save_EndProgress(ProgressShown shown = ProgressShown::UnlessTimedSaving);
// The save went through: message `id` with what was written; nothing while timed saving runs.
void Save_ShowSaved(Message id, std::string_view shown);
