// Asks for the repaint of everything that a closed menu, list or window may have covered.
#pragma once

#include <cstdint>

enum class ScreenRedraw : std::uint8_t {
    Everything = 0,
    KeepCursorBars = 1,  // leaves the cursor readouts as they are
    WithoutDialogs = 2,  // leaves out open dialogs and event tables
};

void Gui_RequestScreenRedraw(ScreenRedraw mode = ScreenRedraw::Everything);
void Gui_RequestAllPanelsRedraw(ScreenRedraw mode = ScreenRedraw::Everything);

// Rebuilds every panel whose place follows the badges and the menu bar.
void Gui_RequestLayoutRedraw();
