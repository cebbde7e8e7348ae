// The face of a soft key: what it shows just now, how that is fitted into the key, and its painting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scope/ui/key_places.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_text.h"

struct MWIMAGEHDR;

enum class KnobMark { None, Ring, Filled };

// Two equal faces look the same, but for what a `draw` function adds. The texts are translated.
struct KeyFace {
    bool empty = true;
    std::string label{};
    std::optional<GrColour> labelColour{};
    const MWIMAGEHDR* labelImage = nullptr;  // a label file of the language, shown in place of the text
    std::string choices{};
    int choice = -1;
    std::uint8_t greyedChoices = 0;  // bit n for choice n
    std::optional<GrColour> choiceFieldColour{};
    bool chosen = false;
    std::string value{};
    bool valueField = true;  // the value stands on its box
    std::optional<GrColour> valueColour{};
    int valueCursor = -1;  // the character of the value's first line that stands on a field of its own
    std::string note{};
    std::optional<GrColour> noteColour{};
    bool greyed = false;
    bool selected = false;
    bool side = false;  // a side item's face, else a bottom key's
    KnobMark mark = KnobMark::None;
    int markCentre = 0;             // x of the knob ring's centre; 0 puts it at the left edge of the text room
    std::optional<GrBox> busTag{};  // the label ends in a bus's letter, which stands on a purple box here
    bool busTagHoldsLabel = false;  // the whole label (a bus's name) stands on that box, not only its last letter
    std::optional<KeyPlace>
        place{};  // fixed lines for the texts; the layout falls back to its own where they do not fit

    bool operator==(const KeyFace&) const = default;
};

KeyFace Menu_FaceOf(const MenuItemRecord& key, bool selected, bool hasKnob);

// Key 1..5 of the current side menu whose choice waits to take effect: its face boxes none.
bool Menu_IsSideItemPending(int key);

// The face of key 1..5 of a side menu, with its place and the ring where the menu wants it.
KeyFace Menu_SideFaceOf(const SideMenuDef& menu, int key, bool hasKnob);

// The face of key 1..7 of a bottom menu, with its value on the key's value lines.
KeyFace Menu_BottomFaceOf(const BottomMenuDef& menu, int key, bool selected, bool hasKnob);

struct FaceLayout {
    struct Text {
        std::string text;
        int x, middle;
        bool isValue = false;
        bool isNote = false;
        int choice = -1;  // of a choice: which one, counted from 0
        GrBox field{};    // of a choice: the field it stands on while it is the boxed one
    };

    MenuFont font{};
    bool fits = true;     // false when even the smallest font runs over
    bool placed = false;  // the texts stand on the lines of the face's place
    std::vector<Text> texts{};
    std::vector<GrBox> valueBoxes{};
    int valueField = -1;           // which of the boxes is the value's field; -1: none
    int choiceField = -1;          // which of the boxes is the boxed choice's field; -1: none
    std::optional<Text> cursor{};  // the character of the value under the edit cursor, on `cursorBox`
    GrBox cursorBox{};
    GrXy image{};  // top left of the label file's picture
    GrXy mark{};   // centre of the knob ring
    std::optional<GrBox> busTag{};
};

FaceLayout Menu_LayOutFace(const KeyFace& face, int keyWidth, int keyHeight);

// The value field behind a text that stands at a value's spot, as the face draws it behind its own values.
GrBox Menu_ValueFieldAt(const MenuValueSpot& at, std::string_view text);

// Paints the body and the face at the top left of a pixmap, then lets the key draw what it wants.
void Menu_PaintFace(DrawableId pixmap, int keyWidth, int keyHeight, const KeyFace& face, const MenuItemRecord& key);

// The value texts of a laid-out face, drawn after its label: the value on its field, in the colours of the key's state
// (Menu_SetBottomValueColours, Menu_SetSideValueColours), or by the key's menu where it paints its value; then the
// edit cursor and the knob ring, which a greyed key never has filled.
void Menu_DrawBottomKeyTexts(const MenuCanvas& canvas, const KeyFace& face, const FaceLayout& layout,
                             const MenuItemRecord& key);
void Menu_DrawSideItemTexts(const MenuCanvas& canvas, const KeyFace& face, const FaceLayout& layout,
                            const MenuItemRecord& key);

// Hands a key whose menu paints its value to that menu's painter (MenuItemRecord::drawValue), at the spot where the
// face puts the value.
void Menu_DrawBottomKeyValue(const MenuCanvas& canvas, const MenuValueSpot& at, const MenuItemRecord& key);
void Menu_DrawSideItemValue(const MenuCanvas& canvas, const MenuValueSpot& at, const MenuItemRecord& key);
