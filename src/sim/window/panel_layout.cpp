/*
 * Places the controls of the front panel at fixed pixels and finds the one under a point.
 * LayOutPanel sets the number of channels and then runs the Add functions, each of which appends
 * its group to the lists of the layout. That number decides the channel columns, the lamp of the
 * zoom key and the EXT connector. keyAt and knobAt search the finished lists and return pointers
 * into them, which hold only as long as the layout stays in place and its lists do not change.
 */
#include "sim/window/panel_layout.h"

#include <array>
#include <cmath>

#include "base/casts.h"

namespace sim {
namespace {

constexpr int ControlsLeft = 916;  // the controls to the right of the screen are placed from here
constexpr int SideKeyColumn = 872;
constexpr int BottomKeyRow = 568;
constexpr int ConnectorRow = 622;
constexpr int SmallKnob = 17, LargeKnob = 27;

constexpr GrColour Green = Rgb(70, 235, 90), Red = Rgb(255, 70, 55), Amber = Rgb(255, 190, 60);

// Boxes are kept by their top left corner, but placed by their centre: Centred(872, 68, 46, 30)
// starts at (849, 53).
GrBox Centred(int x, int y, int width, int height) { return {x - width / 2, y - height / 2, width, height}; }
// Only x counts from ControlsLeft; y counts from the top of the panel. KeyBox(134, 46) is centred
// on (1050, 46) and starts at (1022, 32).
GrBox KeyBox(int x, int y, int width = 56) { return Centred(ControlsLeft + x, y, width, 28); }
GrXy Place(int x, int y) { return {ControlsLeft + x, y}; }

// Each is in line with its box of the menu on the screen.
void AddSoftKeys(PanelLayout& layout) {
    // The centres run from x = 36 + 71 = 107 in steps of 112 to 779.
    for (int n = 0; n < 7; ++n)
        layout.keys.push_back({Nth(Key::Bottom1, n), Centred(LcdBox.x + 71 + 112 * n, BottomKeyRow, 72, 26)});
    // The offset is negative because the codes run down from Side1 as the keys go down the screen,
    // from y = 133 to 437.
    for (int n = 0; n < 5; ++n)
        layout.keys.push_back({Nth(Key::Side1, -n), Centred(SideKeyColumn, LcdBox.y + 75 + 76 * n, 40, 44)});
    layout.keys.push_back({Key::Hardcopy, Centred(SideKeyColumn, LcdBox.y + 10, 46, 30), "Hard\ncopy"});
    layout.keys.push_back({Key::MenuOff, Centred(SideKeyColumn, LcdBox.y + 452, 46, 32), "Menu\nOff"});
    layout.keys.push_back({Key::Option, Centred(SideKeyColumn, BottomKeyRow, 46, 26), "Option"});
}

void AddFunctionKeys(PanelLayout& layout) {
    // Pushing this knob sends the same key as the Select cap below it.
    layout.knobs.push_back({Key::VariableKnob, Key::Select, Place(50, 76), LargeKnob + 2, "VARIABLE"});
    // After the label come the tint, where 0 keeps the usual grey, and the lamps in order of
    // precedence: with both of its LEDs lit, Run/Stop shows the red of Stop.
    layout.keys.insert(layout.keys.end(),
                       {
                           {Key::Select, KeyBox(50, 130), "Select", 0, {{Led::Variable, Amber}}},
                           {Key::Measure, KeyBox(134, 46), "Measure"},
                           {Key::Cursor, KeyBox(196, 46), "Cursor"},
                           {Key::App, KeyBox(258, 46), "App"},
                           {Key::Acquire, KeyBox(320, 46), "Acquire"},
                           {Key::Display, KeyBox(134, 88), "Display"},
                           {Key::Help, KeyBox(196, 88), "Help"},
                           {Key::SaveRecall, KeyBox(258, 88), "Save\nRecall"},
                           {Key::Utility, KeyBox(320, 88), "Utility"},
                           {Key::Default, KeyBox(320, 130), "Default"},
                           {Key::Autoset, KeyBox(392, 46, 62), "Autoset", Rgb(110, 165, 235)},
                           {Key::RunStop, KeyBox(392, 88, 62), "Run/Stop", 0, {{Led::Stop, Red}, {Led::Run, Green}}},
                           {Key::Single, KeyBox(392, 130, 62), "Single", 0, {{Led::Single, Amber}}},
                       });
}

void AddHorizontal(PanelLayout& layout) {
    layout.sections.push_back({{ControlsLeft + 4, 160, 284, 166}, "HORIZONTAL"});
    layout.knobs.push_back(
        {Key::HorizontalPositionKnob, Key::HorizontalPositionPush, Place(44, 226), SmallKnob, "POSITION"});
    // With Key::None a click on this knob presses nothing; it can only be turned.
    layout.knobs.push_back({Key::TimebaseKnob, Key::None, Place(112, 236), LargeKnob, "SCALE"});
    // Only the two-channel panel has a lamp to spare for the zoom key.
    const auto zoomLamp = layout.channels == 2 ? std::vector<Lamp>{{Led::Ch3, Amber}} : std::vector<Lamp>{};
    layout.keys.insert(layout.keys.end(), {
                                              {Key::Zoom, KeyBox(46, 298), "Zoom", 0, zoomLamp},
                                              {Key::Play, KeyBox(112, 298), "Play\nPause"},
                                              {Key::Search, KeyBox(220, 210, 70), "Search"},
                                              {Key::SearchPrevious, KeyBox(194, 254, 44), "◄"},
                                              {Key::SearchNext, KeyBox(246, 254, 44), "►"},
                                              {Key::SetClearMark, KeyBox(220, 298, 70), "Set/Clear"},
                                          });
}

void AddTrigger(PanelLayout& layout) {
    // The horizontal section ends at 920 + 284 = 1204, so this one starts 8 pixels further on. Its
    // right edge, 1344, is also that of the vertical section.
    layout.sections.push_back({{ControlsLeft + 296, 160, 132, 166}, "TRIGGER"});
    layout.knobs.push_back({Key::LevelKnob, Key::LevelPush, Place(328, 236), SmallKnob + 2, "LEVEL"});
    layout.keys.insert(layout.keys.end(), {
                                              {Key::TriggerMenu, KeyBox(392, 210), "Menu"},
                                              {Key::Level50, KeyBox(392, 254), "50 %"},
                                              {Key::Force, KeyBox(392, 298), "Force"},
                                          });
}

void AddVertical(PanelLayout& layout) {
    // The keys and pushes are listed by name, while the knobs and LEDs are reached by counting
    // from those of the first channel with Nth, which needs their codes to be consecutive.
    struct Channel {
        std::string_view name;
        Key key, positionPush;
        GrColour colour;
    };
    constexpr std::array<Channel, 4> Channels{{
        {"CH1", Key::Ch1, Key::Ch1PositionPush, Rgb(255, 207, 0)},
        {"CH2", Key::Ch2, Key::Ch2PositionPush, Rgb(0, 225, 240)},
        {"CH3", Key::Ch3, Key::Ch3PositionPush, Rgb(255, 90, 255)},
        {"CH4", Key::Ch4, Key::Ch4PositionPush, Rgb(50, 240, 70)},
    }};
    layout.sections.push_back({{ControlsLeft + 4, 334, 424, 240}, "VERTICAL"});
    // Channels has four entries, so the layout must not ask for more.
    for (int n = 0; n < layout.channels; ++n) {
        const Channel& channel = Channels[n];
        // Four channels stand at 50, 136, 222 and 308, two at 100 and 250. Either way the column
        // at 392 stays free for Math, Ref and the buses.
        const int x = layout.channels == 4 ? 50 + 86 * n : 100 + 150 * n;
        layout.knobs.push_back(
            {Nth(Key::Ch1PositionKnob, n), channel.positionPush, Place(x, 398), SmallKnob, "POSITION"});
        // The colour of the channel is both the tint of the cap and the light of its lamp.
        layout.keys.push_back(
            {channel.key, KeyBox(x, 450), channel.name, channel.colour, {{Nth(Led::Ch1, n), channel.colour}}});
        layout.knobs.push_back({Nth(Key::Ch1ScaleKnob, n), Key::None, Place(x, 528), LargeKnob, "SCALE"});
        layout.connectors.push_back({Place(x, ConnectorRow), channel.name, channel.colour});
    }
    // The connector row has room at 392 on both models, but only the two-channel one gets this
    // input.
    if (layout.channels == 2) layout.connectors.push_back({Place(392, ConnectorRow), "EXT", Rgb(150, 154, 160)});
    layout.keys.insert(layout.keys.end(), {
                                              {Key::Math, KeyBox(392, 396), "Math", Rgb(255, 90, 80)},
                                              {Key::Ref, KeyBox(392, 444), "Ref", Rgb(255, 255, 255)},
                                              {Key::Bus1, KeyBox(392, 492), "Bus 1", Rgb(190, 120, 220)},
                                              {Key::Bus2, KeyBox(392, 540), "Bus 2", Rgb(190, 120, 220)},
                                          });
}

}  // namespace

const KeyCap* PanelLayout::keyAt(GrXy point) const {
    for (const KeyCap& key : keys) {
        const int x = point.x - key.box.x, y = point.y - key.box.y;
        // The right and bottom edges are outside, so keys that touch would not share a pixel: a
        // cap 56 wide that starts at 1022 ends with 1077.
        if (x >= 0 && y >= 0 && x < key.box.width && y < key.box.height) return &key;
    }
    return nullptr;
}

const Knob* PanelLayout::knobAt(GrXy point) const {
    constexpr int Reach = 5;  // beyond its rim
    // The margin makes the knobs easier to hit: one with a radius of 17 answers up to 22 pixels
    // from its centre. If two were in reach, the first in the list would win, not the nearer.
    for (const Knob& knob : knobs)
        if (std::hypot(point.x - knob.centre.x, point.y - knob.centre.y) <= knob.radius + Reach) return &knob;
    return nullptr;
}

PanelLayout LayOutPanel(int channels) {
    // The number of channels must be set first, because AddHorizontal and AddVertical read it. The
    // Add functions only append, so their order decides no more than the order of the lists.
    PanelLayout layout{.channels = channels};
    AddSoftKeys(layout);
    AddFunctionKeys(layout);
    AddHorizontal(layout);
    AddTrigger(layout);
    AddVertical(layout);
    return layout;
}

}  // namespace sim
