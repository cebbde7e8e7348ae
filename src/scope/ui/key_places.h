// Fixed places of the texts and knob rings of side keys. Most keys are laid out from their texts; the keys in this
// table put a value (or their whole text) on the lines that the instrument has always used for it, so that a number
// stands where the eye expects it and does not move when a label is longer in another language.
#pragma once

#include <array>
#include <optional>

#include "platform/kit/types.h"
#include "scope/core/system_settings.h"
#include "scope/ui/menu_ids.h"

// A line is the row that its glyphs stand on; capitals rise about 13 pixels above it.
inline constexpr int LineRise = 5;  // from the line up to the middle of its text
inline constexpr int SideKeyCentre = 59;
inline constexpr int BottomKeyCentre = 51;

enum class PlacedFrom : std::uint8_t {
    Value,    // the value and what follows it; the label and choices share the room above the first line
    Choices,  // the choices and what follows them; the label has the room above
    Label,    // every text of the key
};

enum class LineAlign : std::uint8_t { Centred, LeftEdge };

struct KeyPlace {
    int x = SideKeyCentre;         // the centre of each line, or its left edge
    std::array<int, 3> lines{};    // the lines of the placed texts, in order; 0 ends the list, and further texts go on
                                   // at the last spacing
    int singleLine = 0;            // not 0: the line of a placed text that has one line only
    int singleX = 0;               // not 0: the centre of that one line, in place of x
    int markLine = 0;              // not 0: the knob ring stands at this line, else beside the first placed line
    std::array<int, 2> columns{};  // not 0: the centres of two texts side by side on one line, in place of x: two
                                   // choices, or a one-line note (the name of the setting in force) left of a
                                   // one-line value
    int signLeft = 0;  // not 0: a condition sign that leads the value stands on its line with its left edge here,
                       // apart from the value and off its field
    PlacedFrom from = PlacedFrom::Value;
    LineAlign align = LineAlign::Centred;
    bool valueFirst = false;  // the value takes the first placed line and the choices the next

    bool operator==(const KeyPlace&) const = default;
};

// The place of key 1..5 of a side menu, in the interface language, under the current bottom menu; none when the key
// is laid out from its texts.
std::optional<KeyPlace> Menu_SideKeyPlace(SideMenu menu, int key);

// The place of the value of key 1..7 of a bottom menu: every value of a bottom key stands on fixed lines.
KeyPlace Menu_BottomKeyPlace(BottomMenu menu, int key);

// A bus's letter in the labels that name it, on a purple box: where the box stands in each interface language, in the
// first key of a bus's bottom menu and in the title of its type menu (column coordinates).
struct LanguageBoxPosition {
    std::int16_t bottomX, bottomY, width, height, sideX, sideY;
};
extern const std::array<LanguageBoxPosition, LanguageCount> LanguageBoxPositions;

enum class BusTagAt : std::uint8_t { BottomKey, SideTitle };

// The bus letter's box in the interface language; none where the key or title names no bus.
std::optional<GrBox> Menu_BusTagBox(BusTagAt where, int menuId);

// The box under the name of a bus ("B1", "B2") on its key of the menu that chooses a trigger's or a search's source
// bus; none on other keys and menus.
std::optional<GrBox> Menu_SourceBusItemBox(SideMenu menu, int key);

// The menus whose choice marks stand further in, clear of the boxes that their keys draw.
bool Menu_HasIndentedMarks(SideMenu menu);

// The centre of the knob ring of a side key: the ring is 18 pixels wide, from 5 pixels in (8 where indented).
int Menu_MarkCentreX(SideMenu menu);
