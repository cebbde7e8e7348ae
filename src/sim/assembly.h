// Puts the simulated board together.
#pragma once

#include "sim/board.h"
#include "sim/display/display_controller.h"
#include "sim/keyboard.h"
#include "sim/panel.h"

namespace sim {

// The parts that the front-panel window shows and works.
struct Parts {
    Panel& panel;
    Keyboard& keyboard;
    DisplayController& display;
};

// The platform's root folder must be set: the board keeps its non-volatile state there.
Parts Assemble(Board& board);

}  // namespace sim
