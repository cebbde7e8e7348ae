// Paints the front panel, all but the picture on the LCD.
#pragma once

#include <bitset>
#include <map>

#include "sim/window/panel_layout.h"
#include "sim/window/surface.h"

namespace sim {

// What can change about the look of the controls.
struct ControlState {
    Key held = Key::None;
    std::bitset<8> leds;
    std::map<Key, int> knobDetents;  // clockwise from where each knob started

    bool operator==(const ControlState&) const = default;
};

// The case, its printing and the connectors.
Surface PaintCase(const PanelLayout& layout);

void PaintControls(Surface& surface, const PanelLayout& layout, const ControlState& state);

}  // namespace sim
