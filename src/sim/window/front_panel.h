// The front panel as a window of the PC. The mouse presses keys and pushes knobs, its wheel turns them, and the PC's
// keyboard is the instrument's USB keyboard.
#pragma once

#include <optional>
#include <string>

#include "sim/assembly.h"

namespace sim {

// Shows the panel until its window is closed; call it on the main thread. Returns at once, with the reason, when no
// window can be opened.
std::optional<std::string> RunFrontPanel(const Parts& parts, int channels);

}  // namespace sim
