// The pieces that soft keys are made of, for `draw` functions and for panels that match the keys.
#pragma once

#include <string_view>

#include "scope/ui/menu_form.h"

// The label of a greyed key: dim, but still to be read on the key. Its value is dimmer still (Colour::GreyedText).
inline constexpr GrColour GreyedKeyText = Rgb(125, 125, 125);

// A value field in the colour that suits the state of the key: none while it is greyed (the value stands on the
// key's body), light blue while it is the selected bottom key.
void Menu_DrawValueBox(const MenuCanvas& key, GrBox box);
void Menu_DrawValueBoxColour(const MenuCanvas& key, GrBox box, GrColour normal);

// A text of the menu form, pictures in braces included, translated, fitted to the box and centred in it.
void Menu_DrawText(DrawableId drawable, GrBox box, std::string_view text, GrColour colour);

// The ring that shows a key can have the knob: black, dim grey on a greyed key, and filled while the key has it.
void Menu_DrawChoiceMark(const MenuCanvas& key, GrXy centre, bool filled);
