// Where everything is on the front panel of the two models.
#pragma once

#include <string_view>
#include <vector>

#include "platform/board/panel.h"
#include "platform/kit/kit.h"

namespace sim {

inline constexpr int PanelWidth = 1360, PanelHeight = 670;
inline constexpr GrBox LcdBox{36, 58, ScreenWidth, ScreenHeight};

struct Lamp {
    Led led;
    GrColour colour;
};

struct KeyCap {
    Key key;
    GrBox box;
    std::string_view label = {};
    GrColour tint = 0;             // 0: the usual grey
    std::vector<Lamp> lamps = {};  // the first that is lit shines through the cap
};

struct Knob {
    Key knob;
    Key push;  // Key::None when it cannot be pushed
    GrXy centre;
    int radius;
    std::string_view label;
};

// A titled field around controls that belong together.
struct Section {
    GrBox box;
    std::string_view title;
};

struct Connector {
    GrXy centre;
    std::string_view label;
    GrColour ring;
};

struct PanelLayout {
    int channels;
    std::vector<Section> sections;
    std::vector<KeyCap> keys;
    std::vector<Knob> knobs;
    std::vector<Connector> connectors;

    // Null when there is none at this point.
    const KeyCap* keyAt(GrXy point) const;
    const Knob* knobAt(GrXy point) const;
};

PanelLayout LayOutPanel(int channels);

}  // namespace sim
