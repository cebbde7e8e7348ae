#include "scope/core/key_test.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/casts.h"
#include "base/text.h"
#include "platform/kit/font.h"
#include "platform/log.h"
#include "scope/core/leds.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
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

// What an object of the picture shows: a key pressed, or the direction of a knob's last turn.
enum class KeyTestState : std::int16_t {
    Idle = -1,
    Pressed = 0x07E0,
    TurnedUp = 0x07FF,
    TurnedDown = static_cast<std::int16_t>(0xFFE0),
};

struct ObjectState {
    KeyTestState state = KeyTestState::Idle;
    bool filled = false;
    int angle = 0;  // of a knob's pie, 15 a turn
};
constexpr int DegreesPerTurn = 15;

// The phases of the test, and the hardcopy presses that lead through them.
enum KeyTestPhaseId { KeysPhase = 1, DisplayPhase = 2 };
constexpr int PromptStep = 2;    // the prompt to go on to the display test
constexpr int FirstBarStep = 3;  // red, then green, blue, dark and light
constexpr int GreenStep = 4;     // has twice as many levels
constexpr int BlueStep = 5;
constexpr int DarkStep = 6;
constexpr int ExitPromptStep = 8;  // the last press ends the test

int KeyTestPhase = KeysPhase;
int KeyTestStep = 0;

struct KeyTest {
    DrawableId window = DrawableId::None;
    GcId gc = GcId::None;
    std::array<ObjectState, KeyTestObjects.size()> objects{};
};
KeyTest Test;
FontId TestFont{};
constexpr std::string_view TestFontFile = "/home/dso/ttf/arial.ttf";

void Fill(GrColour colour, GrBox box) {
    GrSetGCForeground(Test.gc, colour);
    GrFillRect(Test.window, Test.gc, box.x, box.y, box.width, box.height);
}

void Outline(GrColour colour, GrBox box) {
    GrSetGCForeground(Test.gc, colour);
    GrRect(Test.window, Test.gc, box.x, box.y, box.width, box.height);
}

// The test speaks English in every interface language, in the test font.
void Prompt(GrColour colour, const char* text) {
    GrSetGCForeground(Test.gc, colour);
    GrText(Test.window, Test.gc, PromptPlace.x, PromptPlace.y, text);
}

void Key_TestDrawKnob(GrBox box, const ObjectState& state) {
    const int radius = box.width / 2;
    // The angle is in radians although it grows by degrees: a turn moves the end point by a small step. The end point
    // is on the screen, y downward, and is taken to whole pixels as the window's own coordinates are.
    const double angle = state.angle / 360.0;
    const GrXy end{static_cast<int>(std::floor(radius * std::cos(angle))),
                   static_cast<int>(std::floor(radius * std::sin(angle)))};
    GrSetGCForeground(Test.gc, state.state == KeyTestState::TurnedUp     ? Colour::Channel1
                               : state.state == KeyTestState::TurnedDown ? Colour::Channel2
                                                                         : Colour::Channel3);
    GrArc(Test.window, Test.gc, box.x + radius, box.y + radius, radius, radius, {radius, 0}, end,
          state.filled ? GrArcStyle::Pie : GrArcStyle::Arc);
    GrSetGCForeground(Test.gc, Ink);
}

void Key_TestDrawKey(GrBox box, const ObjectState& state) {
    (state.filled ? Fill : Outline)(KeyColour, box);
    GrSetGCForeground(Test.gc, Ink);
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

void Mark(std::size_t index) {
    Test.objects[index].state = KeyTestState::Pressed;
    Test.objects[index].filled = true;
    DrawObject(index);
}

std::optional<std::size_t> ObjectOfKey(Key key) {
    for (std::size_t index = 0; index < KeyTestObjects.size(); ++index)
        if (KeyTestObjects[index].key == key) return index;
    return std::nullopt;
}

void Key_TestDisplayStep(Key key);

// The hardcopy key marks itself twice, with the prompt at the second press, and the third starts the display test.
void Key_TestKey(Key key) {
    if (key == Key::Hardcopy) {
        ++KeyTestStep;
        if (KeyTestStep == PromptStep) Prompt(Ink, "Press again to enter the test display mode!");
        if (KeyTestStep <= PromptStep) return Mark(*ObjectOfKey(key));
        KeyTestPhase = DisplayPhase;
        return Key_TestDisplayStep(key);
    }
    // Two keys name themselves on standard output, for the service bench.
    if (key == Key::Measure) platform::Print("key_measure");
    if (key == Key::Ch1PositionPush) platform::Print("KEY_CH1_POS_PUSH");
    if (const auto index = ObjectOfKey(key)) Mark(*index);
}

// A turn is drawn in the colour of the turn before it, so the first one only sets the direction. A pressed knob is
// not advanced by its next turn.
void Key_TestKnob(Key knob, int count) {
    for (std::size_t index = 0; index < KeyTestObjects.size(); ++index) {
        if (KeyTestObjects[index].knob != knob) continue;
        ObjectState& state = Test.objects[index];
        if (state.state == KeyTestState::Idle) {
            state = {.state = KeyTestState::TurnedUp, .filled = true, .angle = 0};
        } else if (state.state == KeyTestState::TurnedUp || state.state == KeyTestState::TurnedDown) {
            state.angle += DegreesPerTurn;
            DrawObject(index);
        }
        state.state = count > 0 ? KeyTestState::TurnedUp : KeyTestState::TurnedDown;
    }
}

GrColour BarColour(std::uint8_t ramp) {
    constexpr std::uint8_t Low = 5, High = 250;
    switch (KeyTestStep) {
    case FirstBarStep: return Rgb(ramp, Low, Low);
    case GreenStep: return Rgb(Low, ramp, Low);
    case BlueStep: return Rgb(Low, Low, ramp);
    case DarkStep: return Rgb(Low, Low, Low);
    default: return Rgb(High, High, High);
    }
}

// One bar for each level that the LCD has of the colour: green has twice as many.
void DrawBars() {
    const int bars = KeyTestStep == GreenStep ? 64 : 32;
    for (int bar = 0; bar < bars; ++bar) {
        const int x = bar * (ScreenWidth / bars);
        const auto ramp = static_cast<std::uint8_t>(bar == 0 ? 5 : bar * (256 / bars) - 1);
        platform::Print("j=%d", x);
        Fill(BarColour(ramp), {x, 0, ScreenWidth - x, ScreenHeight});
    }
}

// The lights of the test are put back to those of the instrument's state.
void Key_TestFinish() {
    Fill(Colour::Black, PanelSections.front());
    Prompt(Ink, "Keyboard Test Passed!");
    GrUnmapWindow(Test.window);
    Gui_SetLanguageFont();
    Menu_GoBack();
    GrDestroyGC(Test.gc);
    Gui_DestroyWindow(Test.window);
    Key_RestoreLeds();
    Gui_RequestScreenRedraw();
}

// Draws the bars of the current step; the hardcopy key then moves on to the next, and past the last ends the test.
void Key_TestDisplayStep(Key key) {
    DrawBars();
    if (key != Key::Hardcopy) {
        if (KeyTestStep == ExitPromptStep) Prompt(Background, "Press HARDCORY to EXIT text mode!");
        return GrSetGCForeground(Test.gc, Ink);
    }
    ++KeyTestStep;
    if (KeyTestStep == ExitPromptStep) {
        Prompt(Background, "Press again to EXIT text mode!");
        Key_WriteLeds(AllLeds);
    } else if (KeyTestStep > ExitPromptStep) {
        KeyTestMode = false;
        Key_TestFinish();
        KeyTestStep = 0;
    }
    GrSetGCForeground(Test.gc, Ink);
}

}  // namespace

void Key_TestInit() {
    KeyTestMode = false;
    KeyTestStep = 0;
    KeyTestCode = Key::None;
    KeyTestValue = 0;
    KeyTestPhase = KeysPhase;
    Test = {};
    TestFont = GrCreateFont(TestFontFile);
    GrSetFontSize(TestFont, PromptFontSize);
    GrSetFontAttr(TestFont, {.kerning = true, .antialias = false});
}

void Key_TestEnter() {
    KeyTestMode = false;
    KeyTestStep = 0;
    KeyTestCode = Key::None;
    KeyTestValue = 0;
    KeyTestPhase = KeysPhase;
    Test = {.window = GrNewWindowEx(DrawableId::Root, PanelSections.front(), SeeThroughColour), .gc = GrNewGC()};
    GrMapWindow(Test.window);
    GrSetGCForeground(Test.gc, Ink);
    GrSetGCUseBackground(Test.gc, true);
    GrSetGCBackground(Test.gc, Rgb(128, 0, 0));
    GrSetGCFont(Test.gc, TestFont);
    Key_WriteLeds(0);
    Key_TestDrawPanel();
    KeyTestMode = true;
}

void Key_TestEvent() {
    if (KeyTestPhase == DisplayPhase) return Key_TestDisplayStep(KeyTestCode);
    Key_TestKey(KeyTestCode);
    Key_TestKnob(KeyTestCode, KeyTestValue);
}
