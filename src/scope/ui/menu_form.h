// The form in which every menu is declared: by the folder that owns it, with everything about a key in one place.
// `ui` dispatches and paints, and knows no particular menu.
//
//     SideMenuDef ProbeMenu(int ch) {                       // twins are one function with an argument
//         auto& channel = Channels[ch];
//         return {.id = SideMenu::Ch1Probe + ch, .title = N_("Probe"), .keys = {{
//             {.choices = N_("Voltage|Current"), .choice = ChoiceOf(channel.probeType),
//              .press = [ch] { ToggleProbeType(ch); }},
//             {.label = N_("Attenuation"), .value = [ch] { return ProbeText(ch); },
//              .knob = [ch](int count) { StepProbe(ch, count); }},
//             {},                                           // an empty key
//             {.label = N_("Units"), .value = [ch] { return UnitName(ch); }, .greyed = IsStopped,
//              .list = FixedList({N_("Volts"), N_("Amps")}, ChoiceOf(channel.unit), [ch](int row) { SetUnit(ch, row);
//              })},
//             {.label = N_("Go Back"), .opens = SideMenu::Ch1Filter + ch},
//         }}};
//     }
//
//     void Chan_RegisterMenus() {                           // one line in scope/menus.cpp calls this
//         for (int ch = 0; ch < 4; ++ch) Menu_Register(ProbeMenu(ch));
//     }
//
// Fields are optional and are written in the order in which MenuItemRecord declares them. Every Dynamic field takes a
// constant or a function, so any label, choice or target can follow the state.
//
// A key is repainted by itself whenever its texts, choice, greying or knob mark change. Handlers ask for a redraw only
// for what a `draw` function paints. They never draw, because remote commands run them with no menu on the screen.
//
// Texts are UTF-8. They are translated when drawn, and wrapped or shrunk to fit; "\n" forces a break. These names in
// braces are drawn as small pictures, in labels, choices, values and list rows alike:
//     {rising} {falling} {either-edge}    {positive-pulse} {negative-pulse} {either-pulse}
//     {positive-runt} {negative-runt} {either-runt}    {slow-rise} {slow-fall} {slow-either}
//     {left} {right} {up} {down} {check} {greater} {less} {equal} {not-equal}
//     {ch1}..{ch4} {math} {ref1}..{ref4} {d0}..{d15}  (tags in the colour of the source)
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/text.h"
#include "platform/kit/types.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_text.h"

struct ValueEntryRecord;

// A constant, or a function that is asked each time the value is needed.
template <class T>
class Dynamic {
public:
    Dynamic() = default;

    template <class Source>
    requires(!std::same_as<Source, Dynamic> && std::invocable<const Source&>) Dynamic(Source source)
        : get_([source = std::move(source)] { return static_cast<T>(source()); }) {}

    template <class Constant>
    requires(!std::invocable<const Constant&> && std::convertible_to<Constant, T>) Dynamic(Constant constant)
        : get_([value = static_cast<T>(constant)] { return value; }) {}

    explicit operator bool() const { return static_cast<bool>(get_); }
    T operator()() const { return valueOr(T{}); }
    T valueOr(T unset) const { return get_ ? get_() : unset; }

private:
    std::function<T()> get_;
};

using MenuText = Dynamic<std::string>;
using MenuAction = std::function<void()>;

// Takes the accelerated count of the VARIABLE knob, -15..15. A positive count lowers a value and moves down a list.
using KnobAction = std::function<void(int count)>;

// Reads a setting (an enum, a bool or a number, which must outlive the menu) as the index of a choice or a row.
template <class Setting>
Dynamic<int> ChoiceOf(const Setting& setting) {
    return [&setting] { return static_cast<int>(setting); };
}
template <class Setting>
void ChoiceOf(const Setting&&) = delete;

// For `chosen`: whether a setting has this value.
template <class Setting>
Dynamic<bool> WhenEquals(const Setting& setting, std::type_identity_t<Setting> value) {
    return [&setting, value] { return setting == value; };
}

// Where a `draw` function paints: a key (110 x 58 at the bottom, 126 x 75 at the side) or a row of a list.
struct MenuCanvas {
    DrawableId drawable;
    int x, y, width, height;
    bool greyed;
    bool selected;  // the highlighted bottom key, or the current row of a list
};

// Where a key's face puts its value: the left end and the middle of the value's first line, in the face's font, and
// the field that the face gives the value's room (empty where it gives none).
struct MenuValueSpot {
    int x, middle;
    MenuFont font;
    GrBox field{};
    int lineStep = 0;  // from the middle of one line of the text to the next; 0: the font's line height
};

// The pull-up list of a side key. Rows count from 0; a list of more than 18 is paged by the painter, so counts and
// indexes never include the two page-turn rows.
struct MenuList {
    Dynamic<int> count{};                                    // 0: the list does not open just now
    Dynamic<int> index{};                                    // the highlighted row
    std::function<std::string(int row)> text{};              // "\t" starts a second column
    std::function<void(int row)> choose{};                   // the knob has moved to this row: store it and apply it
    std::function<void(const MenuCanvas&, int row)> draw{};  // for what text cannot show
    Dynamic<int> width{};                                    // pixels, at least; 0 fits the texts
    // Paints the row's text itself, in place of `text`, which then gives only the room that the rows take.
    std::function<void(const MenuCanvas&, int row)> drawText{};
};

// Draws the text of an entry in its row of the open list as the list draws its texts: one column, or two split by
// "\t", translated, centred in a narrow list. The owners' row painters draw their texts with it.
void Menu_DrawListRowText(const MenuCanvas& row, std::string_view text);

// Where the list tells the painters of the trigger lists that a row's text starts, in the list window: their
// pictures and second columns stand at offsets from it.
inline constexpr int ListTextLeft = 57;
// `text`, translated, in white from column `x` of the list window, on the row's middle line.
void Menu_DrawListTextAt(const MenuCanvas& row, int x, std::string_view text);

// A list of fixed texts.
MenuList FixedList(std::vector<std::string> rows, Dynamic<int> index, std::function<void(int row)> choose);

// One soft key, of either kind of menu.
//
// A press does nothing on a hidden key, and only runs `refuse` on a greyed one. Otherwise:
//  - a bottom key runs `press`; then, if it `opens` a side menu, that menu opens (or closes, when it is open already)
//    and the knob goes to `knobKey`. A bottom key that has `choices` becomes the highlighted key.
//  - a side key runs `press`; then it goes to the side menu that it `opens`, and the knob to `knobKey`. Without
//    `press` and `opens` it does the obvious: opens or closes its `list` or the presets of its `entry`, or takes the
//    knob.
struct MenuItemRecord {
    // What it shows, from top to bottom.
    MenuText label{};
    Dynamic<std::optional<GrColour>> labelColour{};  // of the label's text, greyed or not; empty: the key's text colour
    MenuText choices{};                              // "DC|AC|GND": all are shown and `choice` is boxed
    Dynamic<int> choice{};                           // counts from 0; any other value boxes none
    Dynamic<std::uint8_t> greyedChoices{};  // bit n: choice n cannot be taken just now, and stands on a grey field
    Dynamic<std::optional<GrColour>> choiceFieldColour{};  // of the boxed choice's field; empty: value blue
    Dynamic<bool> pending{};     // a side key whose choice waits to take effect: none is boxed while this holds
    Dynamic<bool> chosen{};      // one of several keys that share a setting: the label is boxed while this holds
    MenuText value{};            // shown in a value box
    Dynamic<bool> valueField{};  // the value stands on its box only while this holds; unset: always
    Dynamic<std::optional<GrColour>> valueColour{};  // of the value's text; empty: the key's text colour
    Dynamic<int> valueCursor{};  // the character of the value (counted from 0) drawn again on a field of its own, as
                                 // the cursor of a digit editor; unset or out of the value: none
    MenuText note{};             // shown plain: "points", "1 of 3"
    Dynamic<std::optional<GrColour>> noteColour{};  // of the note's text, greyed or not; empty: the key's text colour
    std::function<void(const MenuCanvas&)> draw{};  // paints over the finished key
    // Paint the value, field and all, or the note, where the face puts it; `value` and `note` then only give the room
    // that they take.
    std::function<void(const MenuCanvas&, const MenuValueSpot&)> drawValue{};
    std::function<void(const MenuCanvas&, const MenuValueSpot&)> drawNote{};
    // Paints one of the choices, counted from 0, where the face puts it, its field being the spot's: for a key whose
    // choices are values (a scale and a position), of which the boxed one is the knob's target. `choices` then only
    // gives the room that they take.
    std::function<void(const MenuCanvas&, const MenuValueSpot&, int choice)> drawChoice{};
    // Paints the fields of a side key at fixed places of its own, by a setting of its owner (one of more choices than
    // a label shows as boxes), in place of the fields of its choice or of `chosen`; true when it painted them.
    std::function<bool(const MenuCanvas&)> specialBoxes{};
    bool joined = false;    // one piece with the side key above; keys with `chosen` are anyway
    bool verbatim = false;  // its texts are drawn as they stand in every language (the service pages' keys)

    Dynamic<bool> greyed{};
    Dynamic<bool> hidden{};
    bool keepsSide = false;  // a bottom key with `choices` that leaves the highlighted key and its side menu shown

    // What it does.
    MenuAction press{};
    MenuAction refuse{};
    Dynamic<SideMenu> opens{};  // asked after `press`; None, or a menu that is not registered, opens nothing
    Dynamic<int> knobKey{};     // asked with `opens`: the key of that menu that gets the knob; 0 leaves it
    MenuList list{};
    // A choice that the knob steps with no list drawn: the number of its rows, which bounds the knob's list step as a
    // list's count would. A press does not pull a list up.
    Dynamic<int> knobRows{};
    // Not 0: while this key's list is open no key has the knob, so that the knob steps the list alone; when the list
    // closes the knob goes to this key, or with RememberedKnobKey to the key that the menu remembers (knobMemory).
    int knobAfterList = 0;
    bool keepsKnobWithList = false;  // with knobAfterList: this key itself has the knob while its list is open
    // Runs while this key has the knob; it then shows a filled ring. The only such key of a menu always has it. While
    // this key's list is open the knob goes to `list.choose`, or here if there is none.
    KnobAction knob{};
    bool marked = false;  // shows the ring although the menu's own `knob` does the work
    // Shows the ring, filled only while it has the knob, but does not take the knob: a list or preset key whose
    // choice the knob moves once its list is open.
    Dynamic<bool> ringed{};
    bool knobOverList = false;           // takes the knob without closing another key's open list, which shows it
    Dynamic<ValueEntryRecord*> entry{};  // presets, knob steps and digit entry of a number: see value_entry.h
    MenuAction select{};                 // the Select key while this key's list is open
};

struct BottomMenuDef {
    BottomMenu id = BottomMenu::None;
    std::array<MenuItemRecord, BottomKeyCount> keys{};
    MenuText tab{};  // two or three characters on a narrow tab left of the first key
    Dynamic<GrColour> tabColour{};
    KnobAction knob{};                // gets every count, before the side menu does
    MenuAction select{};              // takes the Select key, whatever side menu is open
    bool selectGoesOn = false;        // after `select`, the side menu's own Select action runs as well
    MenuAction enter{};               // at once, in every Menu_Open of this menu (also the one that closes it)
    MenuAction opened{};              // when it becomes the current menu
    MenuAction closed{};              // when it stops being the current menu
    Dynamic<bool> editLed{};          // the LED of the VARIABLE knob is lit while the menu is shown
    const char* helpTopic = nullptr;  // code of the topic that the Help key opens here; none is the home page
};

// The key that a list key's knobAfterList names to give the knob back to the key that its menu remembers.
inline constexpr int RememberedKnobKey = -1;

// When a side menu takes note of the key that has the knob, for its list keys that give the knob back to it.
enum class KnobMemoryRule : std::uint8_t {
    OnKnobKeyPress,      // the key that a press gave the knob to (a key with a press of its own notes it itself)
    OnListOpen,          // the key that had the knob when a list key's list opened
    OnListOpenWithKnob,  // the same, unless no key had it: the key noted before stays
};
struct KnobMemory {
    int initial = 0;  // the key remembered until one is noted
    KnobMemoryRule rule = KnobMemoryRule::OnKnobKeyPress;
};

// What the return key closes in a side menu.
enum class GoBackStep : std::uint8_t {
    OneLevel,              // the message box, else the list, else the side menu, else the bottom menu
    SideMenuThenOneLevel,  // the side menu, and one level as well
    SideMenuOnly,          // the side menu, even under a message box
};

struct SideMenuDef {
    SideMenu id = SideMenu::None;
    MenuText title{};
    std::array<MenuItemRecord, SideKeyCount> keys{};
    KnobAction knob{};                 // gets every count that no key takes
    Dynamic<int> knobKey{};            // not 0: the key that has the knob each time the menu is shown, by a setting
    KnobMemory knobMemory{};           // the knob key that its list keys give the knob back to (RememberedKnobKey)
    bool greyedKeyPassesKnob = false;  // a greyed knob key hands its counts to `knob` instead of refusing them
    MenuAction select{};               // the Select key when no key takes it; without one, Select closes the open list
    MenuAction opened{};               // when it becomes the current side menu, before it is drawn
    MenuAction closed{};               // when it stops being the current side menu
    MenuAction back{};                 // the return key was pressed here, before it closes anything
    GoBackStep goBack = GoBackStep::OneLevel;  // what the return key closes here
    Dynamic<bool> editLed{};                   // the LED of the VARIABLE knob is lit while the menu is shown
};

void Menu_Register(BottomMenuDef menu);
void Menu_Register(SideMenuDef menu);

// A menu with more than one page, of which a setting picks the one shown: `pick` gives the row of `rows`, or a row
// out of range to keep the page shown as it is. Every row has the menu's id. The first row is shown until the menu
// is first drawn.
void Menu_RegisterPageVariants(BottomMenu menu, std::vector<BottomMenuDef> rows, std::function<int()> pick);
void Menu_RegisterPageVariants(SideMenu menu, std::vector<SideMenuDef> rows, std::function<int()> pick);

// Puts one key into a menu that another folder declares. The order of registration does not matter.
void Menu_RegisterKey(BottomMenu menu, int key, MenuItemRecord definition);
void Menu_RegisterKey(SideMenu menu, int key, MenuItemRecord definition);

// A key that leads to a menu of an option is greyed while nobody has declared that menu.
bool Menu_IsRegistered(BottomMenu menu);
bool Menu_IsRegistered(SideMenu menu);
inline Dynamic<bool> UnlessRegistered(SideMenu menu) {
    return [menu] { return !Menu_IsRegistered(menu); };
}

// The "More" key of a ring of pages: "More / 1 of 3".
MenuItemRecord MoreKey(int page, Dynamic<int> pages, Dynamic<SideMenu> next);

// The "Go Back" key of a sub-page.
MenuItemRecord GoBackKey(Dynamic<SideMenu> parent, int knobKey = 0);

// The keys of a menu that sets a number digit by digit, from the top: the highlighted digit one place left and one
// place right, a key of the menu's own, and the number's default or preset.
namespace DigitEntryKey {
inline constexpr int CursorLeft = 1, CursorRight = 2, Own = 3, Default = 4;
}
// Its two cursor keys, "Cursor <-" and "Cursor ->", each pressing `press` with its key.
MenuItemRecord DigitCursorKey(int key, std::function<void(int key)> press);
// The highlighted digit's move for a key of such a menu: -1 left, 1 right, 0 for the other keys.
constexpr int DigitEntryCursorMove(int key) {
    return key == DigitEntryKey::CursorLeft ? -1 : key == DigitEntryKey::CursorRight ? 1 : 0;
}
