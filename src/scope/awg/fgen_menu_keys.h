// Soft keys of the module's menus that show two values one over the other.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scope/ui/menu_form.h"

// Which of a key's two values the knob edits; it is drawn on a dark field.
enum class FgenLine : std::uint8_t { First, Second };

// Where the two values of such a key stand: each centred on `x`, on its line (the row its glyphs stand on). A key
// without a place spreads them over the room under its title.
struct FgenTwoLineSpots {
    int x = 0;
    int first = 0, second = 0;
};

// Side key `key`: a title and two values. A press takes the knob, and a second one moves it to the other value
// (`chosen` is then told which); the knob edits the value of `line`. A key with `spots` has its title placed by the
// fixed places of its menu's keys.
MenuItemRecord Fgen_TwoLineKey(int key, const char* title, FgenLine& line, std::function<std::string(FgenLine)> text,
                               std::function<void(FgenLine, int count)> knob, std::function<void(FgenLine)> chosen = {},
                               std::optional<FgenTwoLineSpots> spots = {});
// The press of such a key, for a menu whose handler takes its keys' presses.
void Fgen_PressTwoLineKey(int key, FgenLine& line, const std::function<void(FgenLine)>& chosen = {});

// The units of a level by prefix index, and where the module's values start in their rows of units: hertz, volts and
// millivolts.
inline constexpr std::array<std::string_view, 4> FgenVoltUnits{"uV", "mV", "V", "kV"};
inline constexpr int FgenHertzPrefix = 1, FgenVoltPrefix = 2, FgenMillivoltPrefix = 1;

// A value of the module with `digits` significant digits and the prefixed unit of its row, `start` the prefix of the
// unscaled value: "1.0000kHz", "150mV".
std::string Fgen_EngineeringText(double value, int digits, int start, std::span<const std::string_view> units);

// The painter of the rows of the frequency list: the typed-in value's row, then the presets, entry `entry` in its row
// of the open list.
void Awg_DrawFgenFreqEntry(const MenuCanvas& row, int entry);

// The keys of the module's calibration page, from the top.
namespace FgenCalKey {
inline constexpr int AutoCal = 1, Offset = 2, References = 3, Save = 4;
}
void Fgen_RegisterCalibrationMenu();
