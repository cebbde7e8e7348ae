// Measuring, wrapping and drawing the texts of the menu form, with their pictures in braces.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/types.h"

struct MenuFont {
    FontId id;
    int lineHeight;
};

// From the size that is preferred down to the smallest that can be read. A painter takes the first that fits.
std::span<const MenuFont> MenuFonts();

// The system's fixed cell font, in which a few values stand alike in every language.
MenuFont Menu_SystemFont();

int Menu_LineWidth(MenuFont font, std::string_view line);

// Breaks at "\n", and at blanks where a line would be wider than `width`. A word is never broken, but Chinese and
// Japanese text may break after any character.
std::vector<std::string> Menu_WrapText(MenuFont font, std::string_view text, int width);

// One line from x, centred on the row `middle`. Source tags keep their own colour unless the line is greyed.
void Menu_DrawLine(DrawableId drawable, MenuFont font, int x, int middle, std::string_view line, GrColour colour);

// A one-line text that ends in a letter on a box of its own, as a bus's letter stands on its purple box. The line,
// now at `x`, moves so that its last letter stands in the middle of `box`, if it then stays between `left` and `right`;
// otherwise the line stays and the box moves under its last letter.
struct TaggedLine {
    int x, middle;
    GrBox box;
};
TaggedLine Menu_PlaceTaggedLine(MenuFont font, std::string_view line, GrBox box, int x, int middle, int left,
                                int right);
