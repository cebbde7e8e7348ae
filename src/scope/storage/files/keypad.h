// The keypad: the instrument's one text editor, for file names, labels and network texts. It takes the place of the
// current side menu and is worked with the VARIABLE knob, Select, its side keys or a USB keyboard. UI thread only.
//
//     Fm_OpenKeypad({.title = N_("Instrument Name"), .text = name, .longest = 15, .accept = StoreName});
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What can be typed.
namespace KeypadCharacters {
inline constexpr std::string_view Name = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.0123456789-_";
inline constexpr std::string_view Address = "0123456789.";
inline constexpr std::string_view Any =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.0123456789-_/\\@#$%&*+=!?:;,~^()[]{}<>|'\"` ";
// The texts of the network share that its settings file keeps, each between brackets: any but the brackets.
inline constexpr std::string_view ShareText =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.0123456789-_/\\@#$%&*+=!?:;,~^(){}<>|'\"` ";
}  // namespace KeypadCharacters

struct KeypadRequest {
    std::string title{};   // translated when drawn
    std::string text{};    // to start with
    std::string suffix{};  // shown after the text and not edited: ".SET"
    std::size_t longest = 15;
    std::string_view characters = KeypadCharacters::Name;
    bool secret = false;  // shown as stars
    bool mayBeEmpty = false;
    std::string confirmLabel{};        // of the key that accepts; "OK" when empty
    std::vector<std::string> notes{};  // short texts listed under the keys

    // Gets the text, without the suffix. It runs once the keypad is off the screen and its caller's menu is back.
    std::function<void(const std::string& text)> accept{};
};

void Fm_OpenKeypad(KeypadRequest request);
bool Fm_IsKeypadOpen();
// Once a turn: a keypad whose menu is neither shown nor on its way (its request was cancelled or overtaken, as by a
// remote command that put the menus in order in the same turn) is taken down, without its text.
void Fm_DropAbandonedKeypad();

// A character from a USB keyboard; also '\b', '\n' (accept) and '\x1b' (cancel). False when the keypad is not open.
bool Fm_KeypadType(char character);
