// The readout of the horizontal position.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "scope/horizontal/horizontal_settings.h"

// Slot 0 belongs to the single-window views, slots 1..4 to the channels' windows of the split layouts.
inline std::array<std::string, 1 + MaxChannels> HorPositionTexts{"0.000s", "0.000s", "0.000s", "0.000s", "0.000s"};

// The position as a time. `zoomed` asks for the zoom window's, which only the normal and the zoom view have.
std::optional<std::string> Hor_FormatPositionTime(bool zoomed, const HorizontalSettings& settings);

// Refreshes the readout of a block; `channel` picks the slot in the split layouts.
void HPositionDisp(const HorizontalSettings& settings, int channel);
