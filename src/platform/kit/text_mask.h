// Inside the kit: glyphs and whole texts as maps of how much each pixel is covered.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/kit/types.h"

namespace platform::kit {

struct TextMask {
    GrBox box;                           // relative to the top left of the line
    std::vector<uint8_t> coverage = {};  // 0..255, row after row
    int advance = 0;                     // to where the next text starts

    uint8_t& at(int x, int y) { return coverage[offset(x, y)]; }
    uint8_t at(int x, int y) const { return coverage[offset(x, y)]; }
    size_t offset(int x, int y) const { return static_cast<size_t>((y - box.y) * box.width + x - box.x); }

    // Calls visit(x, y, coverage) for every pixel that is covered at all.
    template <typename Visit>
    void forEach(Visit visit) const {
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                if (const uint8_t covered = at(x, y)) visit(x, y, covered);
    }
};

inline TextMask BlankMask(GrBox box, int advance) {
    return {box, std::vector<uint8_t>(static_cast<size_t>(box.width * box.height)), advance};
}

// A text in a font, turned by the font's rotation.
TextMask RenderText(FontId font, std::string_view text);
bool IsRotated(FontId font);

// Takes the first character off a text that is not empty.
char32_t TakeCharacter(std::string_view& text);

// Korean letters, which the cell font draws and which break lines only where their words do.
bool IsHangul(char32_t character);

// The glyph of the cell font, on a line whose baseline is `baseline` rows from its top.
TextMask CellGlyph(char32_t character, int baseline);
inline constexpr int CellHeight = 16;
inline constexpr int CellBaseline = 14;

}  // namespace platform::kit
