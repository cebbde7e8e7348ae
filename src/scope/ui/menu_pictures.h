// The small pictures that menu texts name in braces.
#pragma once

#include <optional>
#include <string_view>

#include "platform/kit/types.h"
#include "scope/display/glyph.h"

struct MenuPicture {
    Glyph glyph;
    std::optional<GrColour> ownColour{};  // of a source tag; the others take the colour of their text
    // A tag laid on the key in the colour of the key's text, its letters in this colour: the reference keys' labels.
    std::optional<GrColour> letterColour{};
};

// Null for a name that is no picture.
const MenuPicture* Menu_FindPicture(std::string_view name);

// From x, centred on the row `middle`.
void Menu_DrawPicture(DrawableId drawable, const MenuPicture& picture, int x, int middle, GrColour textColour);
