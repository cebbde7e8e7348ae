// The table of cursor readings to the right of the XY plot.
#pragma once

#include <array>
#include <string>

#include "platform/kit/types.h"

inline DrawableId XyPanelWindow;

// Written by the cursors, at most 9 characters each. Rows: t, x, y, r, theta, x * y, y / x; index = 3 * row + column,
// the columns being cursor 1, cursor 2 and their difference.
inline std::array<std::string, 21> XyValueTexts;

void Panel_DrawXyPanel();
void Panel_DrawXyValues();
void Panel_DrawXySourceTags();
