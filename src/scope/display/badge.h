// Badges: a few letters or digits in a small frame, or cut out of a filled shape.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "scope/display/glyph.h"

// Builds small badge glyphs from a fixed letter set, in constexpr functions, so that a badge can
// be made at compile time. Letters are cropped from two sheets and joined into a strip, which is
// then centred on a box: cut out of it for a solid badge, drawn inside its hollow for a framed
// one.
inline constexpr int BadgeLetterWidth = 5;
inline constexpr int BadgeLetterHeight = 9;

// The letters that badges use, 13 to a sheet.
inline constexpr std::string_view BadgeAlphabet = "0123456789ABCDEFHLMNPRSTZi";
// The letters stand in the order of BadgeAlphabet, and a change to one needs the same change to
// the other. The blanks between letters do not count as columns: letter n of a sheet starts at
// column 5n.
inline constexpr std::array<Glyph, 2> BadgeLetterSheets{Glyph(R"(
    .###. ..#.. .###. .###. ...#. ##### .###. ##### .###. .###. .###. ####. .###.
    #...# .##.. #...# #...# ..##. #.... #...# ....# #...# #...# #...# #...# #...#
    #...# ..#.. ....# ....# ..##. #.... #.... ....# #...# #...# #...# #...# #....
    #...# ..#.. ....# ....# .#.#. ####. #.... ...#. #...# #...# #...# #...# #....
    #...# ..#.. ...#. ..##. .#.#. ....# ####. ...#. .###. .#### ##### ####. #....
    #...# ..#.. ..#.. ....# #..#. ....# #...# ..#.. #...# ....# #...# #...# #....
    #...# ..#.. .#... ....# ##### ....# #...# ..#.. #...# ....# #...# #...# #....
    #...# ..#.. #.... #...# ...#. #...# #...# ..#.. #...# #...# #...# #...# #...#
    .###. .###. ##### .###. ...#. .###. .###. ..#.. .###. .###. #...# ####. .###.)"),
                                                        Glyph(R"(
    ####. ##### ##### #...# #.... #...# #...# ####. ####. .###. ##### ##### ..#..
    #...# #.... #.... #...# #.... ##.## ##..# #...# #...# #...# ..#.. ....# .....
    #...# #.... #.... #...# #.... ##.## ##..# #...# #...# #.... ..#.. ...#. .....
    #...# #.... #.... #...# #.... #.#.# #.#.# #...# #...# #.... ..#.. ...#. .##..
    #...# ####. ####. ##### #.... #.#.# #.#.# ####. ####. .###. ..#.. ..#.. ..#..
    #...# #.... #.... #...# #.... #...# #..## #.... #.#.. ....# ..#.. .#... ..#..
    #...# #.... #.... #...# #.... #...# #..## #.... #..#. ....# ..#.. .#... ..#..
    #...# #.... #.... #...# #.... #...# #...# #.... #...# #...# ..#.. #.... ..#..
    ####. ##### #.... #...# ##### #...# #...# #.... #...# .###. ..#.. ##### .###.)")};

// `text` in the badge letters. Bold letters are one pixel wider.
constexpr Glyph BadgeText(std::string_view text, bool bold) {
    constexpr std::size_t LettersPerSheet = 13;
    const int advance = BadgeLetterWidth + (bold ? 2 : 1);
    // The gap after the last letter is dropped. One bold letter gives 7 - 1 = 6 columns, two plain
    // ones 12 - 1 = 11. The text needs at least one letter, as an empty one would make the width
    // -1.
    Glyph result(static_cast<int>(text.size()) * advance - 1, BadgeLetterHeight);
    int x = 0;
    for (const char c : text) {
        // "F" has index 15, so it is taken from sheet 1 at column 2 * 5 = 10. A character outside
        // the alphabet gives npos, which at() rejects; in a constant expression that stops the
        // build.
        const std::size_t index = BadgeAlphabet.find(c);
        const Glyph letter = BadgeLetterSheets.at(index / LettersPerSheet)
                                 .cropped(static_cast<int>(index % LettersPerSheet) * BadgeLetterWidth, 0,
                                          BadgeLetterWidth, BadgeLetterHeight);
        // Bold is the same letter drawn again one pixel to the right. For plain text the second
        // drawing falls on the first and changes nothing.
        result = result.with(letter, x, 0).with(letter, bold ? x + 1 : x, 0);
        x += advance;
    }
    return result;
}

// A filled rectangle whose corners are cut by `corner` pixels.
constexpr Glyph RoundedBox(int width, int height, int corner) {
    Glyph box(width, height);
    // A pixel stays when its distances to the nearest side and the nearest top or bottom edge add
    // up to `corner` or more. With 2, each corner loses three pixels; with 1, only the corner
    // pixel; with 0, none.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            box.set(x, y, std::min(x, width - 1 - x) + std::min(y, height - 1 - y) >= corner);
    return box;
}

// `text` cut out of a filled shape.
constexpr Glyph SolidBadge(std::string_view text, int width, int height, int corner = 2) {
    // Texts of one or two letters are bold. "F" on 23 by 15 is 6 by 9 and lands at (8, 3); the odd
    // column left over goes to the right.
    const Glyph letters = BadgeText(text, text.size() <= 2);
    return RoundedBox(width, height, corner)
        .with(letters, (width - letters.width()) / 2, (height - letters.height()) / 2, false);
}

// `text` inside a thin frame.
constexpr Glyph FramedBadge(std::string_view text, int width, int height) {
    const Glyph letters = BadgeText(text, false);
    // Clearing the inner box leaves an outline one pixel thick, without its corner pixels. The
    // letters must come after that step, or it would wipe them.
    return RoundedBox(width, height, 1)
        .with(RoundedBox(width - 2, height - 2, 0), 1, 1, false)
        .with(letters, (width - letters.width()) / 2, (height - letters.height()) / 2);
}
