#include "scope/core/key_test.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/casts.h"
#include "base/text.h"
#include "platform/log.h"
#include "scope/core/leds.h"
#include "scope/ui/gui.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr GrColour Background = Colour::DarkGrey;
constexpr GrColour Ink = Colour::Grey;
constexpr GrColour KeyColour = Colour::Bus;
constexpr GrXy PromptPlace{220, 200};
constexpr int PromptFontSize = 20;

struct KeyTestObject {
    GrBox box;
    bool round = false;
    Key key = Key::None;
    Key knob = Key::None;
};

constexpr KeyTestObject Wide(int x, int y, Key key) { return {{x, y, 80, 30}, false, key}; }
constexpr KeyTestObject Button(int x, int y, Key key, int width = 60) { return {{x, y, width, 30}, false, key}; }
constexpr KeyTestObject Round(int x, int y, int radius, Key key, Key knob = Key::None) {
    return {{x, y, 2 * radius, 2 * radius}, true, key, knob};
}

constexpr std::array KeyTestObjects{
    Round(18, 30, 30, Key::None, Key::VariableKnob),
    Button(20, 120, Key::Select),
    Wide(136, 13, Key::Measure),
    Wide(136, 56, Key::Display),
    Wide(252, 13, Key::Cursor),
    Wide(252, 56, Key::Help),
    Wide(368, 13, Key::App),
    Wide(368, 56, Key::SaveRecall),
    Wide(484, 13, Key::Acquire),
    Wide(484, 56, Key::Utility),
    Button(130, 135, Key::SearchPrevious, 40),
    Button(250, 135, Key::SearchNext, 40),
    Button(180, 115, Key::Search),
    Button(180, 155, Key::SetClearMark),
    Round(335, 135, 15, Key::HorizontalPositionPush, Key::HorizontalPositionKnob),
    Button(397, 115, Key::Zoom),
    Button(397, 155, Key::Play),
    Round(504, 120, 30, Key::None, Key::TimebaseKnob),
    Round(60, 220, 15, Key::Ch1PositionPush, Key::Ch1PositionKnob),
    Round(210, 220, 15, Key::Ch2PositionPush, Key::Ch2PositionKnob),
    Round(360, 220, 15, Key::Ch3PositionPush, Key::Ch3PositionKnob),
    Round(510, 220, 15, Key::Ch4PositionPush, Key::Ch4PositionKnob),
    Button(45, 275, Key::Ch1),
    Button(195, 275, Key::Ch2),
    Button(345, 275, Key::Ch3),
    Button(495, 275, Key::Ch4),
    Round(45, 320, 30, Key::None, Key::Ch1ScaleKnob),
    Round(195, 320, 30, Key::None, Key::Ch2ScaleKnob),
    Round(345, 320, 30, Key::None, Key::Ch3ScaleKnob),
    Round(495, 320, 30, Key::None, Key::Ch4ScaleKnob),
    Round(288, 264, 12, Key::Math),
    Round(288, 308, 12, Key::Ref),
    Round(288, 352, 12, Key::Bus1),
    Wide(610, 16, Key::Autoset),
    Wide(610, 62, Key::RunStop),
    Wide(610, 108, Key::Single),
    Wide(610, 154, Key::Default),
    Round(635, 220, 15, Key::LevelPush, Key::LevelKnob),
    Button(620, 275, Key::TriggerMenu),
    Button(620, 315, Key::Level50),
    Button(620, 355, Key::Force),
    Button(35, 425, Key::Bottom1),
    Button(130, 425, Key::Bottom2),
    Button(225, 425, Key::Bottom3),
    Button(320, 425, Key::Bottom4),
    Button(415, 425, Key::Bottom5),
    Button(510, 425, Key::Bottom6),
    Button(605, 425, Key::Bottom7),
    Round(740, 10, 10, Key::Hardcopy),
    Round(730, 50, 20, Key::Side1),
    Round(730, 120, 20, Key::Side2),
    Round(730, 190, 20, Key::Side3),
    Round(730, 260, 20, Key::Side4),
    Round(730, 330, 20, Key::Side5),
    Round(740, 400, 10, Key::MenuOff),
    KeyTestObject{{740, 440, 20, 20}, false, Key::Option},
};

constexpr std::array<GrBox, 7> PanelSections{{
    {0, 0, 800, 480},
    {0, 0, 100, 200},
    {100, 0, 500, 100},
    {100, 100, 500, 100},
    {0, 200, 600, 200},
    {600, 0, 100, 200},
    {600, 200, 100, 200},
}};

enum class Mark { Idle, Pressed, TurnedUp, TurnedDown };

struct ObjectState {
    Mark mark = Mark::Idle;
    int turns = 0;  // each widens the pie of a knob
};

// Each press of the hardcopy key moves on by one.
enum class Stage { Keys, KeysPressedOnce, KeysPrompted, Red, Green, Blue, Dark, Light, LightPrompted, Done };

struct KeyTest {
    DrawableId window = DrawableId::None;
    GcId gc = GcId::None;
    Stage stage = Stage::Keys;
    std::array<ObjectState, KeyTestObjects.size()> objects{};
};
KeyTest Test;
FontId TestFont{};

void Fill(GrColour colour, GrBox box) {
    GrSetGCForeground(Test.gc, colour);
    GrFillRect(Test.window, Test.gc, box.x, box.y, box.width, box.height);
}

void Outline(GrColour colour, GrBox box) {
    GrSetGCForeground(Test.gc, colour);
    GrRect(Test.window, Test.gc, box.x, box.y, box.width, box.height);
}

void Prompt(GrColour colour, const char* text) {
    GrSetGCForeground(Test.gc, colour);
    GrText(Test.window, Test.gc, PromptPlace.x, PromptPlace.y, Translate(text));
}

void Key_TestDrawKnob(GrBox box, const ObjectState& state) {
    constexpr double RadiansPerTurn = 15 / 360.0;
    const int radius = box.width / 2;
    const double angle = state.turns * RadiansPerTurn;
    const GrXy end{static_cast<int>(radius * std::cos(angle)), static_cast<int>(std::floor(-radius * std::sin(angle)))};
    GrSetGCForeground(Test.gc, state.mark == Mark::TurnedUp     ? Colour::Channel1
                               : state.mark == Mark::TurnedDown ? Colour::Channel2
                                                                : Colour::Channel3);
    GrArc(Test.window, Test.gc, box.x + radius, box.y + radius, radius, radius, {radius, 0}, end,
          state.mark == Mark::Idle ? GrArcStyle::Arc : GrArcStyle::Pie);
}

void Key_TestDrawKey(GrBox box, const ObjectState& state) {
    (state.mark == Mark::Idle ? Outline : Fill)(KeyColour, box);
}

void DrawObject(std::size_t index) {
    const KeyTestObject& object = KeyTestObjects[index];
    const ObjectState& state = Test.objects[index];
    (object.round ? Key_TestDrawKnob : Key_TestDrawKey)(object.box, state);
}

void Key_TestResetObject(std::size_t index) { Test.objects[index] = {}; }

void Key_TestDrawPanel() {
    Fill(Background, PanelSections.front());
    for (const GrBox& section : PanelSections) Outline(Ink, section);
    for (std::size_t index = 0; index < KeyTestObjects.size(); ++index) {
        Key_TestResetObject(index);
        DrawObject(index);
    }
}

void Key_TestKey(Key key) {
    // Two keys name themselves on the trace, for the service bench.
    if (key == Key::Measure) platform::Trace("key_measure");
    if (key == Key::Ch1PositionPush) platform::Trace("KEY_CH1_POS_PUSH");
    for (std::size_t index = 0; index < KeyTestObjects.size(); ++index) {
        if (KeyTestObjects[index].key != key) continue;
        Test.objects[index].mark = Mark::Pressed;
        DrawObject(index);
    }
}

// A turn is drawn in the colour of the turn before it, so the first one only sets the direction.
void Key_TestKnob(Key knob, int count) {
    for (std::size_t index = 0; index < KeyTestObjects.size(); ++index) {
        if (KeyTestObjects[index].knob != knob) continue;
        ObjectState& state = Test.objects[index];
        if (state.mark == Mark::TurnedUp || state.mark == Mark::TurnedDown) {
            ++state.turns;
            DrawObject(index);
        }
        state.mark = count > 0 ? Mark::TurnedUp : Mark::TurnedDown;
    }
}

GrColour BarColour(std::uint8_t ramp) {
    constexpr std::uint8_t Low = 5, High = 250;
    switch (Test.stage) {
    case Stage::Red: return Rgb(ramp, Low, Low);
    case Stage::Green: return Rgb(Low, ramp, Low);
    case Stage::Blue: return Rgb(Low, Low, ramp);
    case Stage::Dark: return Rgb(Low, Low, Low);
    default: return Rgb(High, High, High);
    }
}

// One bar for each level that the LCD has of the colour: green has twice as many.
void DrawBars() {
    const int bars = Test.stage == Stage::Green ? 64 : 32;
    for (int bar = 0; bar < bars; ++bar) {
        const int x = bar * (ScreenWidth / bars);
        const auto ramp = static_cast<std::uint8_t>(bar == 0 ? 5 : bar * (256 / bars) - 1);
        platform::Trace("j=%d", x);
        Fill(BarColour(ramp), {x, 0, ScreenWidth - x, ScreenHeight});
    }
}

void Key_TestFinish() {
    KeyTestMode = false;
    Fill(Colour::Black, PanelSections.front());
    Prompt(Ink, N_("Keyboard Test Passed!"));
    GrDestroyGC(Test.gc);
    Gui_DestroyWindow(Test.window);
    Key_RestoreLeds();
    Menu_GoBack();
    Gui_RequestScreenRedraw();
}

void Key_TestDisplayStep(Key key) {
    DrawBars();
    if (key != Key::Hardcopy) {
        if (Test.stage == Stage::LightPrompted) Prompt(Background, N_("Press HARDCORY to EXIT text mode!"));
        return;
    }
    Test.stage = Nth(Test.stage, 1);
    if (Test.stage == Stage::LightPrompted) {
        Prompt(Background, N_("Press again to EXIT text mode!"));
        Key_WriteLeds(AllLeds);
    }
    if (Test.stage == Stage::Done) Key_TestFinish();
}

}  // namespace

void Key_TestInit() {
    KeyTestMode = false;
    Test = {};
    TestFont = GrBuiltinFont(GrFace::Sans, PromptFontSize);
}

void Key_TestEnter() {
    Test = {.window = GrNewWindowEx(DrawableId::Root, PanelSections.front(), SeeThroughColour), .gc = GrNewGC()};
    GrMapWindow(Test.window);
    GrSetGCBackground(Test.gc, Rgb(128, 0, 0));
    GrSetGCFont(Test.gc, TestFont);
    Key_WriteLeds(0);
    Key_TestDrawPanel();
    KeyTestMode = true;
}

void Key_TestEvent(Key key, int count) {
    if (Test.stage < Stage::Red && key == Key::Hardcopy) Test.stage = Nth(Test.stage, 1);
    if (Test.stage >= Stage::Red) return Key_TestDisplayStep(key);
    if (Test.stage == Stage::KeysPrompted) Prompt(Ink, N_("Press again to enter the test display mode!"));
    Key_TestKey(key);
    Key_TestKnob(key, count);
}
