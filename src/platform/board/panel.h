// The front panel: key and knob codes, the register that reports them, and the LEDs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum class Key : std::uint8_t {
    None = 0,
    Bottom1 = 66,
    Bottom2,
    Bottom3,
    Bottom4,
    Bottom5,
    Bottom6,
    Bottom7,
    Option = 73,
    MenuOff = 74,  // the return key
    Side5 = 75,    // the side keys are numbered from the top, their codes from the bottom
    Side4,
    Side3,
    Side2,
    Side1,
    Hardcopy = 80,
    Select = 81,
    Measure = 82,
    Cursor = 83,
    App = 84,
    Acquire = 85,
    Autoset = 86,
    RunStop = 87,
    Single = 88,
    Default = 89,
    Display = 98,
    Help = 99,
    SaveRecall = 100,
    Utility = 101,
    Zoom = 102,
    Play = 103,
    TriggerMenu = 104,
    Level50 = 105,
    SearchPrevious = 106,
    Search = 107,
    SetClearMark = 108,
    SearchNext = 109,
    Ch1 = 110,
    Math = 111,
    Ref = 112,
    Bus1 = 113,
    Ch1PositionPush = 115,
    Ch2PositionPush = 117,
    Ch2 = 118,
    Ch3 = 119,  // the zoom key of the two-channel panel
    Ch4 = 120,
    Force = 121,
    HorizontalPositionPush = 133,
    Ch3PositionPush = 135,
    LevelPush = 136,
    Ch4PositionPush = 137,
    VariableKnob = 146,
    HorizontalPositionKnob = 147,
    TimebaseKnob = 148,
    LevelKnob = 149,
    Ch1PositionKnob = 150,
    Ch2PositionKnob,
    Ch3PositionKnob,  // the horizontal position knob of the two-channel panel
    Ch4PositionKnob,
    Ch1ScaleKnob = 154,
    Ch2ScaleKnob,
    Ch3ScaleKnob,  // the timebase knob of the two-channel panel
    Ch4ScaleKnob,
    Bus2 = 162,
};

constexpr bool IsKnob(Key key) { return key >= Key::VariableKnob && key <= Key::Ch4ScaleKnob; }
constexpr bool IsBottomKey(Key key) { return key >= Key::Bottom1 && key <= Key::Bottom7; }
constexpr bool IsSideKey(Key key) { return key >= Key::Side5 && key <= Key::Side1; }

// Bit numbers in the LED word. Only the first eight are wired to the LED device.
enum class Led : std::uint8_t {
    Ch1 = 0,
    Ch2,
    Ch3,  // the zoom key of the two-channel panel
    Ch4,
    Variable = 4,
    Single = 5,
    Run = 6,
    Stop = 7,
    Autoset = 8,
    HardcopyPrint = 9,
    HardcopySave = 10,
    AutosetUndo = 11,
    Zoom = 28,
};

namespace platform {

struct KeyName {
    Key key;
    std::string_view name;
};

// The names by which scripts press keys and turn knobs.
std::span<const KeyName> KeyNames();
std::optional<Key> FindKey(std::string_view name);

inline constexpr std::uint32_t ReadPanelRequest = 0x80044903;  // of IoFpgaDevice; fills a PanelWord

// The panel register. A read gives each press, and each run of knob detents, once.
struct PanelWord {
    std::uint32_t keyNumber : 7 = 0;  // 0: none
    std::uint32_t : 1;
    std::uint32_t knobPositive : 1 = 0;
    std::uint32_t knobId : 4 = 0;  // 0: none
    std::uint32_t : 3;
    std::uint32_t knobDetents : 8 = 0;
    std::uint32_t : 8;
};
static_assert(sizeof(PanelWord) == 4);

// The touch of the LCD: a read gives each touch once, in screen pixels.
inline constexpr std::uint32_t ReadTouchRequest = 0x80084904;  // of IoFpgaDevice; fills a TouchWord
struct TouchWord {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t touched = 0;  // 0: no touch is waiting
    std::uint8_t reserved[3] = {};
};
static_assert(sizeof(TouchWord) == 8);

inline constexpr int KeyCodeBase = 65;    // key code = key number + this
inline constexpr int KnobCodeBase = 145;  // key code = knob id + this

inline constexpr std::string_view LedDevice = "/dev/led";
inline constexpr std::uint32_t WriteLedsRequest = 0x40024C01;  // takes one byte: LEDs 0-7
// Takes the whole LED word, four bytes little-endian, so that the LEDs from 8 up reach the panel too.
inline constexpr std::uint32_t WriteLedWordRequest = 0x40044C02;

}  // namespace platform
