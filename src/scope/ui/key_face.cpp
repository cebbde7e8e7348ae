#include "scope/ui/key_face.h"

#include <algorithm>
#include <numeric>

#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/label_files.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/value_entry.h"

namespace {

constexpr int MarginX = 6;  // inside the bevel
constexpr int MarginY = 4;
constexpr int BoxPadding = 2;  // left and right of a boxed text
constexpr int MinChoiceGap = 2 * BoxPadding + 1;
constexpr int MaxChoiceGap = 14;
constexpr int MaxBlockGap = 5;  // between label, choices, value and note
constexpr int MarkRadius = 5;
constexpr int MarkRoom = 2 * MarkRadius + 4;

// One line of a key: a single text, or choices side by side.
struct Row {
    std::vector<std::string> cells;
    int boxedCell = -1;
};

// Rows that belong together. A boxed block has one value field behind all of its rows.
struct Block {
    std::vector<Row> rows;
    bool boxed = false;
    bool hasMark = false;
    bool isValue = false;
};

int CellsWidth(MenuFont font, const Row& row) {
    return std::accumulate(row.cells.begin(), row.cells.end(), 0,
                           [font](int sum, const std::string& cell) { return sum + Menu_LineWidth(font, cell); });
}

int TightWidth(MenuFont font, const Row& row) {
    return CellsWidth(font, row) + MinChoiceGap * (static_cast<int>(row.cells.size()) - 1);
}

Block TextBlock(MenuFont font, std::string_view text, int width, bool boxed) {
    Block block{.boxed = boxed};
    for (std::string& line : Menu_WrapText(font, text, width)) block.rows.push_back({.cells = {std::move(line)}});
    return block;
}

// The choices in as few rows as will hold them, with the same number in each.
Block ChoiceBlock(MenuFont font, const KeyFace& face, int width) {
    const std::vector<std::string_view> choices = Split(face.choices, '|');
    const int count = static_cast<int>(choices.size());
    const bool stacked = face.label.empty() && face.value.empty() && count <= 3;
    for (int perRow = stacked ? 1 : count;; --perRow) {
        const int rows = (count + perRow - 1) / perRow;
        const int evenPerRow = (count + rows - 1) / rows;
        Block block{.rows = std::vector<Row>(rows)};
        for (int i = 0; i < count; ++i) {
            Row& row = block.rows[i / evenPerRow];
            if (i == face.choice) row.boxedCell = i % evenPerRow;
            row.cells.emplace_back(choices[i]);
        }
        const auto fits = [&](const Row& row) { return TightWidth(font, row) <= width; };
        if (perRow == 1 || std::ranges::all_of(block.rows, fits)) return block;
    }
}

// The knob ring stands beside the value; failing that beside the choices, or the label.
std::vector<Block> BlocksOf(const KeyFace& face, MenuFont font, int width) {
    const bool marked = face.mark != KnobMark::None;
    const bool markOnValue = marked && !face.value.empty();
    const bool markOnChoices = marked && !markOnValue && !face.choices.empty();
    const bool markOnLabel = marked && !markOnValue && !markOnChoices;

    std::vector<Block> blocks;
    const auto add = [&](bool hasMark, auto makeBlock) {
        blocks.push_back(makeBlock(hasMark ? width - MarkRoom : width));
        blocks.back().hasMark = hasMark;
    };
    if (!face.label.empty() && !face.labelImage)
        add(markOnLabel, [&](int room) { return TextBlock(font, face.label, room, face.chosen); });
    if (!face.choices.empty()) add(markOnChoices, [&](int room) { return ChoiceBlock(font, face, room); });
    if (!face.value.empty()) {
        add(markOnValue, [&](int room) { return TextBlock(font, face.value, room, true); });
        blocks.back().isValue = true;
    }
    if (!face.note.empty()) add(false, [&](int room) { return TextBlock(font, face.note, room, false); });
    return blocks;
}

GrBox BoxAround(int left, int top, int width, int height) {
    return {left - BoxPadding + 1, top + 1, width + 2 * BoxPadding - 2, height - 2};
}

// The left edge of something centred in the key, moved right if it would touch the knob ring.
int CentredLeft(int width, int keyWidth, bool besideMark) {
    return std::max((keyWidth - width) / 2, MarginX + (besideMark ? MarkRoom : 0));
}

void PlaceBlock(const Block& block, int top, int keyWidth, FaceLayout& layout) {
    const MenuFont font = layout.font;
    const int room = keyWidth - 2 * MarginX - (block.hasMark ? MarkRoom : 0);
    int widest = 0;
    for (const Row& row : block.rows) widest = std::max(widest, TightWidth(font, row));
    if (widest > room) layout.fits = false;

    const int height = static_cast<int>(block.rows.size()) * font.lineHeight;
    const int blockLeft = CentredLeft(widest, keyWidth, block.hasMark);
    if (block.boxed) layout.valueBoxes.push_back(BoxAround(blockLeft, top, widest, height));
    if (block.hasMark) layout.mark.y = top + height / 2;

    for (const Row& row : block.rows) {
        const int gaps = static_cast<int>(row.cells.size()) - 1;
        const int gap = std::clamp((room - CellsWidth(font, row)) / (gaps + 1), MinChoiceGap, MaxChoiceGap);
        const int width = CellsWidth(font, row) + gaps * gap;
        int x = gaps == 0 ? blockLeft + (widest - width) / 2 : CentredLeft(width, keyWidth, block.hasMark);
        for (int cell = 0; cell <= gaps; ++cell) {
            const int cellWidth = Menu_LineWidth(font, row.cells[cell]);
            if (cell == row.boxedCell) layout.valueBoxes.push_back(BoxAround(x, top, cellWidth, font.lineHeight));
            layout.texts.push_back({row.cells[cell], x, top + font.lineHeight / 2, block.isValue});
            x += cellWidth + gap;
        }
        top += font.lineHeight;
    }
}

FaceLayout LayOutIn(MenuFont font, const KeyFace& face, int keyWidth, int keyHeight) {
    const std::vector<Block> blocks = BlocksOf(face, font, keyWidth - 2 * MarginX);
    const GrBox ink = face.labelImage ? Menu_GetCachedInkBox(*face.labelImage) : GrBox{};
    int height = ink.height;
    for (const Block& block : blocks) height += static_cast<int>(block.rows.size()) * font.lineHeight;

    const int spare = keyHeight - 2 * MarginY - height;
    const int gaps = std::max(0, static_cast<int>(blocks.size()) - (face.labelImage ? 0 : 1));
    const int gap = std::clamp(spare / (gaps + 2), 0, MaxBlockGap);
    int top = std::max(MarginY, (keyHeight - height - gaps * gap) / 2);

    FaceLayout layout{.font = font, .fits = spare >= 0, .mark = {MarginX + 1 + MarkRadius, keyHeight / 2}};
    if (face.labelImage) {
        const int left = (keyWidth - ink.width) / 2;
        layout.image = {left - ink.x, top - ink.y};
        if (face.chosen) layout.valueBoxes.push_back({left, top, ink.width, ink.height});
        top += ink.height + gap;
    }
    for (const Block& block : blocks) {
        PlaceBlock(block, top, keyWidth, layout);
        top += static_cast<int>(block.rows.size()) * font.lineHeight + gap;
    }
    return layout;
}

GrColour TextColour(const KeyFace& face) {
    if (face.selected) return Colour::Black;
    return face.greyed ? GreyedKeyText : Colour::Text;
}

// A key may colour its value, unless it is greyed or highlighted. A greyed value is dimmer than a greyed label, on a
// grey field.
GrColour ValueColour(const KeyFace& face) {
    if (face.greyed) return Colour::GreyedText;
    return face.valueColour && !face.selected ? *face.valueColour : TextColour(face);
}

}  // namespace

KeyFace Menu_FaceOf(const MenuKey& key, bool selected, bool hasKnob) {
    if (key.hidden()) return {};
    const std::string label = key.label();
    const ValueEntryRecord* entry = key.value || key.choices ? nullptr : key.entry();
    KeyFace face{.label = Translate(label),
                 .labelImage = Menu_FindMenuBitmap(label),
                 .choices = Translate(key.choices()),
                 .choice = key.choice.valueOr(-1),
                 .chosen = key.chosen(),
                 .value = entry ? Menu_EntryValueText(*entry, entry->get()) : Translate(key.value()),
                 .valueColour = key.valueColour(),
                 .note = Translate(key.note()),
                 .greyed = key.greyed(),
                 .selected = selected};
    face.empty = face.label.empty() && face.choices.empty() && face.value.empty() && face.note.empty() && !key.draw;
    if (Menu_TakesKnob(key) && !face.empty) face.mark = hasKnob && !face.greyed ? KnobMark::Filled : KnobMark::Ring;
    return face;
}

FaceLayout Menu_LayOutFace(const KeyFace& face, int keyWidth, int keyHeight) {
    FaceLayout layout;
    for (const MenuFont& font : MenuFonts()) {
        layout = LayOutIn(font, face, keyWidth, keyHeight);
        if (layout.fits) break;
    }
    return layout;
}

void Menu_PaintFace(DrawableId pixmap, int keyWidth, int keyHeight, const KeyFace& face, const MenuKey& key) {
    Gui_DrawBevelBox(pixmap, face.selected ? Colour::SelectedKey : Colour::DarkGrey, 0, 0, keyWidth, keyHeight);
    if (face.empty) return;

    const MenuCanvas canvas{pixmap, 0, 0, keyWidth, keyHeight, face.greyed, face.selected};
    const FaceLayout layout = Menu_LayOutFace(face, keyWidth, keyHeight);
    for (const GrBox& box : layout.valueBoxes) Menu_DrawValueBox(canvas, box);
    if (face.labelImage) Menu_DrawLabelImage(pixmap, layout.image, *face.labelImage, TextColour(face));
    for (const auto& [text, x, middle, isValue] : layout.texts)
        Menu_DrawLine(pixmap, layout.font, x, middle, text, isValue ? ValueColour(face) : TextColour(face));
    if (face.mark != KnobMark::None) Menu_DrawChoiceMark(canvas, layout.mark, face.mark == KnobMark::Filled);
    if (key.draw) key.draw(canvas);
}

void Menu_DrawValueBox(const MenuCanvas& key, GrBox box) { Menu_DrawValueBoxColour(key, box, Colour::ValueBlue); }

void Menu_DrawValueBoxColour(const MenuCanvas& key, GrBox box, GrColour normal) {
    const GrColour colour = key.greyed ? Colour::Grey : key.selected ? Colour::SelectedValueBlue : normal;
    Gui_DrawValueField(key.drawable, colour, box.x, box.y, box.width, box.height);
}

void Menu_DrawChoiceMark(const MenuCanvas& key, GrXy centre, bool filled) {
    const auto disc = [&](GrColour colour, int radius) {
        GrSetGCForeground(Gui_GcDraw, colour);
        GrFillEllipse(key.drawable, Gui_GcDraw, centre.x, centre.y, radius, radius);
    };
    const GrColour body = key.selected ? Colour::SelectedKey : Colour::DarkGrey;
    disc(key.greyed ? Colour::Grey : Colour::Black, MarkRadius);
    disc(filled && !key.greyed ? Disp_InterfaceColour(ColourId::PaleCyan) : body, MarkRadius - 2);
}
