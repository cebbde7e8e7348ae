// The pieces that soft keys are made of, for `draw` functions and for panels that match the keys.
#pragma once

#include <optional>
#include <string_view>

#include "scope/display/interface_colours.h"
#include "scope/ui/menu_form.h"

// The label of a greyed key, in the interface's dark grey, as its value and its ring.
inline constexpr GrColour GreyedKeyText = Colour::GreyedText;

// The colours of a key's value: its text, and the field behind it where that is painted.
struct ValueColours {
    GrColour foreground;
    GrColour background;
    bool painted;  // false: the value stands on the key's body

    bool operator==(const ValueColours&) const = default;
};

// A side item's value: dim on the key's body while the item is greyed, else light on a value-blue field.
ValueColours Menu_SetSideValueColours(bool greyed);

// A bottom key's value: as a side item's, but black on a light blue field on the selected key.
ValueColours Menu_SetBottomValueColours(bool greyed, bool selected);

// Of the several values of one key, only the knob's current target (`selected` equal to `item`) stands on its
// field; the others keep their colour and lose the field.
ValueColours Menu_SetValueHighlight(ValueColours colours, int selected, int item);

// A value field in the colour that suits the state of the key: grey while it is greyed, light blue while it is the
// selected bottom key, else value blue (or the caller's colour).
void Menu_DrawValueBox(const MenuCanvas& key, GrBox box);
void Menu_DrawValueBoxColour(const MenuCanvas& key, GrBox box, GrColour normal);

// A value field in the given colours, where they paint one.
void Menu_DrawValueField(const MenuCanvas& key, GrBox box, const ValueColours& colours);

// The fields that a side key places itself (MenuItemRecord::specialBoxes), before its label: true when the key painted
// them, and the fields of its choice are then left out. Such a field is value blue in every state of the key, and a
// position that cannot be chosen just now is a grey one.
bool Menu_DrawSpecialValueBoxes(const MenuCanvas& key, const MenuItemRecord& definition);
void Menu_DrawSpecialValueBox(const MenuCanvas& key, GrBox box);
void Menu_DrawSpecialGreyBox(const MenuCanvas& key, GrBox box);

// A value text at a value's spot of the key, on its field (the face's, where the spot has one), in the colours of the
// key's state. The lines of a text with "\n" stand one under the other, centred, on one field. `colour`, where given,
// is the value's own colour, kept unless the key is greyed or highlighted.
void Menu_DrawValueText(const MenuCanvas& key, const MenuValueSpot& at, std::string_view text,
                        std::optional<GrColour> colour = {});

// The same in another font than the face's, each line centred where the face centres it.
void Menu_DrawValueTextInFont(const MenuCanvas& key, const MenuValueSpot& at, std::string_view text, MenuFont font);

// A one-line value text at a value's spot in the given colours: on its field (the spot's, where it has one) only where
// they paint one, as one of several values of a key of which Menu_SetValueHighlight picks the knob's target.
void Menu_DrawValueText(const MenuCanvas& key, const MenuValueSpot& at, std::string_view text,
                        const ValueColours& colours);

// A plain text, a note, at its spot in the key's text colour and with no field: its lines one under the other, each
// centred under the first.
void Menu_DrawNoteText(const MenuCanvas& key, const MenuValueSpot& at, std::string_view text);

// A value painter of a key of a menu whose values one painter draws by key: `paint(canvas, spot, key)`.
using MenuItemValuePainter = void (*)(const MenuCanvas&, const MenuValueSpot&, int key);
inline auto Menu_ItemValuePainter(MenuItemValuePainter paint, int key) {
    return [paint, key](const MenuCanvas& canvas, const MenuValueSpot& at) { paint(canvas, at, key); };
}

// A text of the menu form, pictures in braces included, translated, fitted to the box and centred in it.
void Menu_DrawText(DrawableId drawable, GrBox box, std::string_view text, GrColour colour);

// The ring that shows a key can have the knob, at `at`: its left edge and the line of the text it goes with. The pale
// dot inside it shows unless the key is greyed or, `knobOnly`, is not the key that has the knob (`knobKey`); the
// ring is black, dim grey on a greyed key.
void Menu_DrawChoiceMark(const MenuCanvas& key, GrXy at, bool knobOnly, bool knobKey);

// A key that shows its two choices side by side, one in each half, with a thin upright divider down the middle of
// its 5 x 55 place at (61, 10) of the side item. The divider, in the ink of the key's state:
void Menu_DrawSideItemMark(const MenuCanvas& key);
// Choice `choice` (0 left, 1 right) of such a key: its words in its half, on two lines where they need them and in
// the largest font that holds them there, on a value field while it is the boxed one.
void Menu_DrawChoiceBesideMark(const MenuCanvas& key, int choice, std::string_view text, bool boxed);

// Its pieces: the ring (18 x 13, from 11 rows above the line), black or dim grey, and the dot (20 x 20, from 15 rows
// above the line).
void Menu_DrawMarkRing(const MenuCanvas& key, GrXy at);
void Menu_DrawMarkRingGrey(const MenuCanvas& key, GrXy at);
void Menu_DrawMarkDot(const MenuCanvas& key, GrXy at);
