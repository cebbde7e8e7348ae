// The cell font (Unifont, read from its hex file) and the counting of characters and cells in UTF-8 text.
#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/kit/font.h"
#include "platform/kit/text_mask.h"

namespace platform::kit {
namespace {

constexpr const char* UnifontPath = "/usr/share/unifont/unifont.hex";
constexpr char32_t ReplacementCharacter = 0xFFFD;

// As initialised, a blank glyph one cell wide, which is what a code without a usable line in the
// file keeps.
struct CellBitmap {
    std::array<uint16_t, CellHeight> rows{};  // the leftmost pixel in the highest bit of the glyph's width
    uint8_t cells = 1;
};

// Stops at the first character that is no hex digit and gives 0 when there is none at the start,
// so a line with an unreadable code counts as control character 0 and is skipped.
unsigned ParseHex(std::string_view digits) {
    unsigned value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return value;
}

bool IsControl(size_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

// A line of the file is "CODE:ROWS", with two hex digits a row for each cell. Control characters stay blank.
std::vector<CellBitmap> LoadUnifont() {
    std::vector<CellBitmap> glyphs(0x10000);
    std::ifstream file(UnifontPath);
    if (!file) std::fprintf(stderr, "dso: cannot read %s; texts will be blank\n", UnifontPath);
    for (std::string line; std::getline(file, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const size_t code = ParseHex(std::string_view(line).substr(0, colon));
        const std::string_view rows = std::string_view(line).substr(colon + 1);
        // Two digits a row make one cell, four make two. The division rounds down, so a few stray
        // characters at the line's end are ignored.
        const size_t digits = rows.size() / CellHeight;
        if (code >= glyphs.size() || IsControl(code) || (digits != 2 && digits != 4)) continue;
        glyphs[code].cells = static_cast<uint8_t>(digits / 2);
        for (size_t row = 0; row < CellHeight; ++row)
            glyphs[code].rows[row] = static_cast<uint16_t>(ParseHex(rows.substr(row * digits, digits)));
    }
    return glyphs;
}

const CellBitmap& BitmapOf(char32_t character) {
    // Loaded once, on first use, and never freed, so the references handed out stay valid.
    static const auto& glyphs = *new std::vector(LoadUnifont());
    // Characters above U+FFFF have no entry and take the glyph of U+FFFD.
    return glyphs[character < glyphs.size() ? character : ReplacementCharacter];
}

}  // namespace

// The text must not be empty. At least one byte is removed each time, so loops over a text end.
char32_t TakeCharacter(std::string_view& text) {
    const auto lead = static_cast<uint8_t>(text.front());
    const size_t length = lead >= 0xF5 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    // Keeps the payload bits of the lead byte. E4 B8 AD has length 3: 4, then 0x138, then 0x4E2D.
    char32_t character = lead & (0x7Fu >> length);
    size_t taken = 1;
    for (; taken < length && taken < text.size() && (text[taken] & 0xC0) == 0x80; ++taken)
        character = character << 6 | (static_cast<uint8_t>(text[taken]) & 0x3Fu);
    // A sequence cut short loses only its lead byte, which stands for itself: E9 before a space
    // reads as U+00E9, and the space is taken next.
    const bool isSequence = length > 1 && taken == length;
    text.remove_prefix(isSequence ? length : 1);
    return isSequence ? character : lead;
}

bool IsHangul(char32_t character) {
    return (character >= 0x1100 && character <= 0x11FF) || (character >= 0x3130 && character <= 0x318F) ||
           (character >= 0xA960 && character <= 0xA97F) || (character >= 0xAC00 && character <= 0xD7FF);
}

TextMask CellGlyph(char32_t character, int baseline) {
    const CellBitmap& bitmap = BitmapOf(character);
    // Aligns the cell's baseline with the font's. A font whose baseline is CellBaseline - 1 gets
    // top -1, so the cell's first row lies above the line.
    const int width = bitmap.cells * CellWidth, top = baseline - CellBaseline;
    TextMask mask = BlankMask({0, top, width, CellHeight}, width);
    int y = top;
    for (const uint16_t row : bitmap.rows) {
        // At width 8, x 0 tests bit 7 and x 7 tests bit 0.
        for (int x = 0; x < width; ++x) mask.at(x, y) = (row >> (width - 1 - x) & 1) ? 255 : 0;
        ++y;
    }
    return mask;
}

}  // namespace platform::kit

using namespace platform::kit;

int GrTextCells(std::string_view text) {
    int cells = 0;
    while (!text.empty()) cells += BitmapOf(TakeCharacter(text)).cells;
    return cells;
}

std::string_view GrFirstCells(std::string_view text, int cells) {
    size_t length = 0;
    // The length grows only after a character has fitted, as the break skips this step. With 3
    // cells and two characters of two cells each, the first leaves 1, the second -1, and only the
    // first is returned.
    for (std::string_view rest = text; !rest.empty(); length = text.size() - rest.size()) {
        cells -= BitmapOf(TakeCharacter(rest)).cells;
        if (cells < 0) break;
    }
    return text.substr(0, length);
}

bool GrMayBreakAfter(std::string_view character) {
    if (character.empty()) return false;
    const char32_t code = TakeCharacter(character);
    // Wide characters other than Hangul allow a break after them. Only the first character of the
    // argument is looked at.
    return BitmapOf(code).cells > 1 && !IsHangul(code);
}

// Gives a malformed byte as a piece of its own, and an empty view for empty text.
std::string_view GrFirstCharacter(std::string_view text) {
    std::string_view rest = text;
    if (!rest.empty()) TakeCharacter(rest);
    return text.substr(0, text.size() - rest.size());
}
