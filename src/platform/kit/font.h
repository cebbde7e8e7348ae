// Fonts and text metrics. All text is UTF-8; a byte that is not valid UTF-8 is taken as Latin-1.
// None of this needs GrOpen.
#pragma once

#include <string_view>

#include "platform/kit/types.h"

// Cell fonts lay text out on a grid: most characters take one cell, the East Asian ones two.
inline constexpr int CellWidth = 8;

enum class GrFace { Cell, Sans, SansBold, SansNarrow, SansNarrowBold };

struct GrFontInfo {
    int height = 0;    // of a line
    int baseline = 0;  // rows from the top of the line
    int maxWidth = 0;
    bool fixed = false;
};

struct GrFontAttributes {
    bool kerning = false;
    bool antialias = false;
};

// A shared font that lives for ever; asking again gives the same id. `pixels` is the em size (capitals are about
// 0.72 of it) and means nothing to the cell font, whose line is 15 rows. Missing glyphs come from a scalable
// fallback of the same size (Chinese and Japanese), and failing that from the cell font (Korean among others).
FontId GrBuiltinFont(GrFace face, int pixels = 0);

// A name that ends in ".ttf" is a TrueType file in the instrument's storage; Liberation Sans stands in when it cannot
// be loaded. Any other name is a cell font: "SystemFixed" has 15 rows, the others 16. Height 0 is the font's own.
FontId GrCreateFont(std::string_view name, int height = 0);
void GrDestroyFont(FontId font);

// These three have no effect on cell fonts.
void GrSetFontSize(FontId font, int pixels);
void GrSetFontAttr(FontId font, GrFontAttributes attributes);
void GrSetFontRotation(FontId font, int tenthsOfDegreeClockwise);

// FontId::None and dead ids stand for the cell font, here and in a graphics context.
GrFontInfo GrGetFontInfo(FontId font);
int GrTextWidth(FontId font, std::string_view text);

// The number of cells that a text takes in a cell font: use this, and not its length in bytes, for layout.
int GrTextCells(std::string_view text);
// The longest start of a text that fits into a number of cells; never splits a character.
std::string_view GrFirstCells(std::string_view text, int cells);
// Whether a line may break after this character where there is no blank: after any Chinese or Japanese one, but
// Korean puts blanks between its words as Latin does.
bool GrMayBreakAfter(std::string_view character);
// The bytes of the first character of a text; empty for an empty text.
std::string_view GrFirstCharacter(std::string_view text);
