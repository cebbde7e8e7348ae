// The readout of the horizontal position.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "scope/horizontal/horizontal_settings.h"

// Slot 0 belongs to the single-window views, slots 1..4 to the channels' windows of the split layouts.
inline std::array<std::string, 1 + MaxChannels> HorPositionTexts{"0.000s", "0.000s", "0.000s", "0.000s", "0.000s"};

// `points` display points at a timebase as a time text, "26.2000ns". The time is worked out exactly and rounded to a
// float once, since the text cuts its digits: a product of floats a hair below 26.2 ns would read 26.1999ns.
std::string Hor_PointsTimeText(std::int64_t points, int timebaseIndex);

// The position as a time. `zoomed` asks for the zoom window's, which only the normal and the zoom view have.
std::optional<std::string> Hor_FormatPositionTime(bool zoomed, const HorizontalSettings& settings);

// Refreshes the readout of a block; `channel` picks the slot in the split layouts.
void HPositionDisp(const HorizontalSettings& settings, int channel);
