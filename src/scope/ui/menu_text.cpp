/*
 * Measures, wraps and paints menu texts in which a name in braces stands for a picture. Measuring
 * and painting both cut a line into the same runs of text and pictures, so a width worked out
 * beforehand matches what is painted. To fill a box, the text is translated, wrapped in one font
 * after another from the largest down, and painted in the first that fits. One graphics context
 * serves all lines, so its font and colour are set again before each line.
 */
#include "scope/ui/menu_text.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_pictures.h"

namespace {

// A stretch of plain text, or one picture.
struct Run {
    std::string_view text;
    const MenuPicture* picture = nullptr;
};

// The runs are views into `line`, which has to outlive them. "Slope {rising}" gives the text
// "Slope " and one picture.
std::vector<Run> SplitRuns(std::string_view line) {
    std::vector<Run> runs;
    std::size_t start = 0;
    for (std::size_t open = line.find('{'); open != line.npos; open = line.find('{', open + 1)) {
        const std::size_t close = line.find('}', open);
        if (close == line.npos) break;
        const MenuPicture* picture = Menu_FindPicture(line.substr(open + 1, close - open - 1));
        // An unknown name leaves `start` where it was, so its braces are shown as plain text. The
        // search goes on just behind the brace: "{a {up}" gives the text "{a " and the picture
        // "up".
        if (!picture) continue;
        if (open > start) runs.push_back({.text = line.substr(start, open - start)});
        runs.push_back({.picture = picture});
        start = close + 1;
    }
    if (start < line.size()) runs.push_back({.text = line.substr(start)});
    return runs;
}

int RunWidth(MenuFont font, const Run& run) {
    return run.picture ? run.picture->glyph.width() : GrTextWidth(font.id, run.text);
}

// A blank beside "=" holds the two sides together, so that "(High = 1)" never leaves "1)" alone on a line.
bool HoldsTogether(std::string_view text, std::size_t blank) {
    return (blank > 0 && text[blank - 1] == '=') || (blank + 1 < text.size() && text[blank + 1] == '=');
}

// The length of the start of `text` up to the next place where a line may break, blanks included.
std::size_t UnbreakableLength(std::string_view text) {
    // Leading blanks count towards the word after them, so "ab cd" is taken as "ab" and " cd".
    // Text of nothing but blanks is taken whole.
    std::size_t length = std::min(text.find_first_not_of(' '), text.size());
    while (length < text.size() && (text[length] != ' ' || HoldsTogether(text, length))) {
        // Goes forward by whole characters, so a break cannot fall inside one of several bytes.
        const std::string_view character = GrFirstCharacter(text.substr(length));
        length += character.size();
        if (GrMayBreakAfter(character)) break;
    }
    return length;
}

void WrapParagraph(MenuFont font, std::string_view text, int width, std::vector<std::string>& lines) {
    std::string line;
    while (!text.empty()) {
        const std::string_view word = text.substr(0, UnbreakableLength(text));
        text.remove_prefix(word.size());
        // A word too wide for an empty line is still put there, so a returned line can be wider
        // than `width`; Menu_DrawText checks for that.
        if (!line.empty() && Menu_LineWidth(font, line + std::string(word)) > width) {
            // Trimming drops the blanks at the break, so the new line does not start indented. An
            // empty paragraph adds no line.
            lines.push_back(std::exchange(line, std::string(Trim(word))));
        } else {
            line += word;
        }
    }
    if (!line.empty()) lines.push_back(line);
}

GcId TextContext() {
    static const GcId gc = [] {
        const GcId created = GrNewGC();
        GrSetGCUseBackground(created, false);
        return created;
    }();
    return gc;
}

}  // namespace

// The order matters: Menu_DrawText takes the first font that fits and falls back on the last one.
std::span<const MenuFont> MenuFonts() {
    static const std::array<MenuFont, 7> fonts{{
        {GrBuiltinFont(GrFace::SansBold, 14), 17},
        {GrBuiltinFont(GrFace::SansBold, 13), 16},
        {GrBuiltinFont(GrFace::SansBold, 12), 15},
        {GrBuiltinFont(GrFace::SansNarrowBold, 13), 15},
        {GrBuiltinFont(GrFace::SansNarrowBold, 12), 13},
        {GrBuiltinFont(GrFace::SansNarrowBold, 11), 12},
        {GrBuiltinFont(GrFace::SansNarrow, 10), 10},
    }};
    return fonts;
}

MenuFont Menu_SystemFont() {
    const FontId font = Gui_SystemFont();
    return {font, GrGetFontInfo(font).height};
}

int Menu_LineWidth(MenuFont font, std::string_view line) {
    int width = 0;
    for (const Run& run : SplitRuns(line)) width += RunWidth(font, run);
    return width;
}

std::vector<std::string> Menu_WrapText(MenuFont font, std::string_view text, int width) {
    std::vector<std::string> lines;
    for (const std::string_view paragraph : Split(text, '\n')) WrapParagraph(font, paragraph, width, lines);
    return lines;
}

void Menu_DrawLine(DrawableId drawable, MenuFont font, int x, int middle, std::string_view line, GrColour colour) {
    // Capitals are what the eye centres; they rise about 0.6 of a line above the baseline.
    const GrFontInfo metrics = GrGetFontInfo(font.id);
    // Half of those 0.6 is 0.3 of the height, rounded. With height 15 and baseline 12 the baseline
    // comes 5 below `middle`, and the top 7 above it.
    const int top = middle + (metrics.height * 3 + 5) / 10 - metrics.baseline;
    GrSetGCFont(TextContext(), font.id);
    GrSetGCForeground(TextContext(), colour);
    for (const Run& run : SplitRuns(line)) {
        if (run.picture) {
            Menu_DrawPicture(drawable, *run.picture, x, middle, colour);
        } else {
            GrText(drawable, TextContext(), x, top, run.text);
        }
        x += RunWidth(font, run);
    }
}

void Menu_DrawText(DrawableId drawable, GrBox box, std::string_view text, GrColour colour) {
    const std::string translated = Translate(text);
    for (const MenuFont& font : MenuFonts()) {
        const std::vector<std::string> lines = Menu_WrapText(font, translated, box.width);
        const int height = static_cast<int>(lines.size()) * font.lineHeight;
        // A single line may be taller than the box, but several must fit its height. The widths
        // are checked because wrapping lets an overlong word through.
        const bool fits = (lines.size() == 1 || height <= box.height) && std::ranges::all_of(lines, [&](auto& line) {
                              return Menu_LineWidth(font, line) <= box.width;
                          });
        // The addresses can be compared because MenuFonts returns the same static array at each
        // call. The last font is used even if the text sticks out.
        if (!fits && &font != &MenuFonts().back()) continue;

        // The middle of the first line: in a box 40 high from y = 0, two lines of 17 get the
        // middles 11 and 28.
        int middle = box.y + (box.height - height + font.lineHeight) / 2;
        for (const std::string& line : lines) {
            Menu_DrawLine(drawable, font, box.x + (box.width - Menu_LineWidth(font, line)) / 2, middle, line, colour);
            middle += font.lineHeight;
        }
        return;
    }
}

// Brings the line's last character to the centre of `box`. The text moves to the box if it then
// stays within `left` and `right`; otherwise the text keeps `x` and `middle`, and the box moves to
// the character.
TaggedLine Menu_PlaceTaggedLine(MenuFont font, std::string_view line, GrBox box, int x, int middle, int left,
                                int right) {
    std::size_t last = line.size();
    // Steps back over UTF-8 continuation bytes (binary 10xxxxxx) to the first byte of the last
    // character; an empty line leaves `last` at 0.
    while (last > 0 && (static_cast<unsigned char>(line[--last]) & 0xC0) == 0x80) {
    }
    const int before = Menu_LineWidth(font, line.substr(0, last));
    const int letter = Menu_LineWidth(font, line.substr(last));
    const int width = before + letter;
    // With the box at 100, 20 wide, 50 pixels of text before a character 10 wide, the line starts
    // at 55 and the character covers 105 to 114.
    const int movedX = box.x + (box.width - letter) / 2 - before;
    if (movedX >= left && movedX + width <= right) return {movedX, box.y + box.height / 2, box};
    box.x = x + before - (box.width - letter) / 2;
    box.y = middle - box.height / 2;
    return {x, middle, box};
}
