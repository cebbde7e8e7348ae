// The status line of the utility screens: one line of progress text at a fixed place, which the unattended factory
// procedures write to instead of message boxes. UI thread only.
#pragma once

#include <string_view>

// Replaces the line; a longer line that was there before is blanked first.
void Fm_ShowStatusText(std::string_view text);
void Fm_ClearStatusText();
