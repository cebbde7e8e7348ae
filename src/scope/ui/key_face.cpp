#include "scope/ui/key_face.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

#include "base/casts.h"
#include "base/text.h"
#include "platform/kit/font.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/label_files.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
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
constexpr int MarkGap = 2;  // between the ring and a text beside it
constexpr int PlacedCellGap = MinChoiceGap + 2;
constexpr int LeastPlacedLineHeight = 13;  // a place is given up rather than filled with smaller text

// The centre of the knob ring, and the room that it takes from the left of the text.
constexpr int MarkCentreRight = 9;  // from the left edge of the mark's pictures
GrXy MarkPlaceOf(GrXy centre) { return {centre.x - MarkCentreRight, centre.y + LineRise}; }
int MarkCentreOf(const KeyFace& face) { return face.markCentre ? face.markCentre : MarginX + 1 + MarkRadius; }
int MarkRoomOf(const KeyFace& face) { return MarkCentreOf(face) + MarkRadius + MarkGap + 1 - MarginX; }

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
    bool isNote = false;
    bool isChoices = false;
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

// The choices in as few rows as will hold them, with the same number in each. A few choices alone on a key stand one
// under the other, unless the key places them on its lines.
Block ChoiceBlock(MenuFont font, const KeyFace& face, int width) {
    const std::vector<std::string_view> choices = Split(face.choices, '|');
    const int count = static_cast<int>(choices.size());
    const bool stacked = face.label.empty() && face.value.empty() && count <= 3 && !face.place;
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
    const int markRoom = MarkRoomOf(face);
    const bool marked = face.mark != KnobMark::None;
    const bool markOnValue = marked && !face.value.empty();
    const bool markOnChoices = marked && !markOnValue && !face.choices.empty();
    const bool markOnLabel = marked && !markOnValue && !markOnChoices;

    std::vector<Block> blocks;
    const auto add = [&](bool hasMark, auto makeBlock) {
        blocks.push_back(makeBlock(hasMark ? width - markRoom : width));
        blocks.back().hasMark = hasMark;
    };
    if (!face.label.empty() && !face.labelImage)
        add(markOnLabel, [&](int room) { return TextBlock(font, face.label, room, face.chosen); });
    if (!face.choices.empty()) {
        add(markOnChoices, [&](int room) { return ChoiceBlock(font, face, room); });
        blocks.back().isChoices = true;
    }
    if (!face.value.empty()) {
        add(markOnValue, [&](int room) { return TextBlock(font, face.value, room, face.valueField); });
        blocks.back().isValue = true;
    }
    if (!face.note.empty()) {
        add(false, [&](int room) { return TextBlock(font, face.note, room, false); });
        blocks.back().isNote = true;
    }
    if (face.place && face.place->valueFirst) {
        const auto choices = std::ranges::find_if(blocks, &Block::isChoices);
        const auto value = std::ranges::find_if(blocks, &Block::isValue);
        if (choices < value && value != blocks.end()) std::iter_swap(choices, value);
    }
    return blocks;
}

GrBox BoxAround(int left, int top, int width, int height) {
    return {left - BoxPadding + 1, top + 1, width + 2 * BoxPadding - 2, height - 2};
}

// The left edge of something centred in the key, moved right if it would touch the knob ring.
int CentredLeft(int width, int keyWidth, int markRoom) { return std::max((keyWidth - width) / 2, MarginX + markRoom); }

// The field behind a boxed block; the value's field is remembered, for a key that paints its value itself.
void AddField(FaceLayout& layout, const Block& block, GrBox box) {
    if (block.isValue) layout.valueField = static_cast<int>(layout.valueBoxes.size());
    layout.valueBoxes.push_back(box);
}

// A text of a row of the block at (x, middle), and its field where it is the boxed choice. Choices count across the
// rows of their block.
void AddCell(const Block& block, const Row& row, std::size_t cell, int x, int middle, int& choice, FaceLayout& layout) {
    const MenuFont font = layout.font;
    const GrBox field =
        BoxAround(x, middle - font.lineHeight / 2, Menu_LineWidth(font, row.cells[cell]), font.lineHeight);
    if (static_cast<int>(cell) == row.boxedCell) {
        if (block.isChoices) layout.choiceField = static_cast<int>(layout.valueBoxes.size());
        layout.valueBoxes.push_back(field);
    }
    FaceLayout::Text text{row.cells[cell], x, middle, block.isValue, block.isNote};
    if (block.isChoices) text.choice = choice++, text.field = field;
    layout.texts.push_back(std::move(text));
}

void PlaceBlock(const Block& block, int top, int keyWidth, int markRoom, FaceLayout& layout) {
    const MenuFont font = layout.font;
    if (!block.hasMark) markRoom = 0;
    const int room = keyWidth - 2 * MarginX - markRoom;
    int widest = 0;
    for (const Row& row : block.rows) widest = std::max(widest, TightWidth(font, row));
    if (widest > room) layout.fits = false;

    const int height = static_cast<int>(block.rows.size()) * font.lineHeight;
    const int blockLeft = CentredLeft(widest, keyWidth, markRoom);
    if (block.boxed) AddField(layout, block, BoxAround(blockLeft, top, widest, height));
    if (block.hasMark) layout.mark.y = top + height / 2;

    int choice = 0;
    for (const Row& row : block.rows) {
        const int gaps = static_cast<int>(row.cells.size()) - 1;
        const int gap = std::clamp((room - CellsWidth(font, row)) / (gaps + 1), MinChoiceGap, MaxChoiceGap);
        const int width = CellsWidth(font, row) + gaps * gap;
        int x = gaps == 0 ? blockLeft + (widest - width) / 2 : CentredLeft(width, keyWidth, markRoom);
        for (std::size_t cell = 0; cell < row.cells.size(); ++cell) {
            AddCell(block, row, cell, x, top + font.lineHeight / 2, choice, layout);
            x += Menu_LineWidth(font, row.cells[cell]) + gap;
        }
        top += font.lineHeight;
    }
}

// The faces of a column are built before any is laid out, so the face's picture is noted again for its box.
GrBox LabelInkOf(const KeyFace& face) {
    if (!face.labelImage) return {};
    Menu_NoteMenuBitmap(face.labelImage->caption);
    return Menu_GetCachedInkBox();
}

FaceLayout LayOutIn(MenuFont font, const KeyFace& face, int keyWidth, int keyHeight) {
    const std::vector<Block> blocks = BlocksOf(face, font, keyWidth - 2 * MarginX);
    const GrBox ink = LabelInkOf(face);
    int height = ink.height;
    for (const Block& block : blocks) height += static_cast<int>(block.rows.size()) * font.lineHeight;

    const int spare = keyHeight - 2 * MarginY - height;
    const int gaps = std::max(0, static_cast<int>(blocks.size()) - (face.labelImage ? 0 : 1));
    const int gap = std::clamp(spare / (gaps + 2), 0, MaxBlockGap);
    int top = std::max(MarginY, (keyHeight - height - gaps * gap) / 2);

    FaceLayout layout{.font = font, .fits = spare >= 0, .mark = {MarkCentreOf(face), keyHeight / 2}};
    if (face.labelImage) {
        const int left = (keyWidth - ink.width) / 2;
        layout.image = {left - ink.x, top - ink.y};
        if (face.chosen) layout.valueBoxes.push_back({left, top, ink.width, ink.height});
        top += ink.height + gap;
    }
    for (const Block& block : blocks) {
        PlaceBlock(block, top, keyWidth, MarkRoomOf(face), layout);
        top += static_cast<int>(block.rows.size()) * font.lineHeight + gap;
    }
    return layout;
}

// The middle of a text that stands on a line of a key.
constexpr int MiddleOf(int line) { return line - LineRise; }

// The lines for `count` placed rows: the place's own, then on at the spacing of its last two. Fewer rows than lines
// keep to the middle of them.
std::vector<int> LinesFor(const KeyPlace& place, int count, int lineHeight) {
    if (count == 1 && place.singleLine) return {place.singleLine};
    std::vector<int> lines;
    for (const int line : place.lines)
        if (line) lines.push_back(line);
    if (lines.empty() || count == 0) return {};
    const int pitch = lines.size() > 1 ? lines.back() - lines[lines.size() - 2] : lineHeight;
    while (static_cast<int>(lines.size()) < count) lines.push_back(lines.back() + pitch);
    const int shift = (lines.back() - lines[count - 1]) / 2;
    lines.resize(count);
    for (int& line : lines) line += shift;
    return lines;
}

// The part of a face that a place puts on its lines, and the part that shares the room above them.
std::pair<KeyFace, KeyFace> SplitAtPlace(const KeyFace& face) {
    KeyFace above = face, placed = face;
    above.mark = placed.mark = KnobMark::None;
    above.place.reset();
    const PlacedFrom from = face.place->from;
    if (from == PlacedFrom::Label) return {KeyFace{}, placed};
    if (from == PlacedFrom::Choices) above.choices.clear();
    above.value.clear();
    above.note.clear();
    placed.label.clear();
    placed.labelImage = nullptr;
    if (from == PlacedFrom::Value) placed.choices.clear();
    return {above, placed};
}

// A centred line's x is the point at which the instrument has always drawn its texts, half a character cell left of
// their middle: a value at the key's centre column stands in the middle of the key.
constexpr int MiddleOfLineAt(int x) { return x + CellWidth / 2; }

// Where the texts of a placed row start: two side by side on the place's columns, else one after the other about
// its x.
std::vector<int> CellLefts(MenuFont font, const Row& row, const KeyPlace& place) {
    std::vector<int> lefts;
    const bool onColumns = row.cells.size() == place.columns.size() && place.columns[0] != 0;
    if (onColumns) {
        for (std::size_t cell = 0; cell < row.cells.size(); ++cell)
            lefts.push_back(MiddleOfLineAt(place.columns[cell]) - Menu_LineWidth(font, row.cells[cell]) / 2);
        return lefts;
    }
    const int width = CellsWidth(font, row) + PlacedCellGap * (static_cast<int>(row.cells.size()) - 1);
    int x = place.align == LineAlign::Centred ? MiddleOfLineAt(place.x) - width / 2 : place.x;
    for (const std::string& cell : row.cells) {
        lefts.push_back(x);
        x += Menu_LineWidth(font, cell) + PlacedCellGap;
    }
    return lefts;
}

struct Span {
    int low, high;
    bool meets(Span other) const { return low < other.high && other.low < high; }
};

// What the knob ring takes of a key: a text on its rows must start right of it.
struct MarkArea {
    Span rows{};
    int clearX = 0;

    bool inTheWay(int left, int middle, int half) const {
        return left < clearX && rows.meets({middle - half, middle + half});
    }
};

MarkArea MarkAreaAt(const KeyFace& face, int middle) {
    return {{middle - MarkRadius, middle + MarkRadius + 1}, MarkCentreOf(face) + MarkRadius + MarkGap + 1};
}

// The rectangle round the rows of a placed block, for its value field.
struct Extent {
    int left = 1 << 16, top = 1 << 16, right = 0, bottom = 0;

    void add(int x0, int y0, int x1, int y1) {
        left = std::min(left, x0), top = std::min(top, y0), right = std::max(right, x1), bottom = std::max(bottom, y1);
    }
};

// A value that starts with a condition sign loses it: "{greater} 1.00ms" keeps "1.00ms" and gives "{greater}".
std::optional<std::string> TakeLeadingSign(Row& row) {
    std::string& text = row.cells.front();
    const std::size_t end = text.find('}');
    if (row.cells.size() != 1 || !text.starts_with('{') || end == std::string::npos || end + 1 == text.size())
        return std::nullopt;
    std::string sign = text.substr(0, end + 1);
    text.erase(0, text.find_first_not_of(' ', end + 1));
    return sign;
}

// A value of one line and a note of one line on a place with two columns share one line, the note on the left.
bool NoteBesideValue(const KeyPlace& place, const std::vector<Block>& blocks) {
    return place.columns[0] != 0 && blocks.size() == 2 && blocks[0].isValue && blocks[1].isNote &&
           blocks[0].rows.size() == 1 && blocks[1].rows.size() == 1;
}

// The place of one block: a block beside another stands on its own column.
KeyPlace BlockPlace(const KeyPlace& place, const Block& block, bool besideEachOther) {
    if (!besideEachOther) return place;
    KeyPlace column = place;
    column.x = place.columns[block.isNote ? 0 : 1];
    column.columns = {};
    column.align = LineAlign::Centred;
    return column;
}

// A line that starts at its left edge holds as many characters as an eighth of the key's width; a longer one keeps two
// characters fewer than that, so that it never runs into the key's edge.
constexpr int PixelsPerLeftEdgeCharacter = 8;
constexpr int LeftEdgeCutMargin = 2;

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

std::string CutLineAtLeftEdge(std::string_view line, int keyWidth) {
    const auto longest = static_cast<std::size_t>(keyWidth / PixelsPerLeftEdgeCharacter);
    if (static_cast<std::size_t>(std::ranges::count_if(line, StartsCharacter)) <= longest) return std::string(line);
    const std::size_t kept = longest > LeftEdgeCutMargin ? longest - LeftEdgeCutMargin : 0;
    std::size_t characters = 0, end = 0;
    for (; end < line.size(); ++end)
        if (StartsCharacter(line[end]) && characters++ == kept) break;
    return std::string(line.substr(0, end));
}

std::string CutAtLeftEdge(std::string_view text, int keyWidth) {
    const std::vector<std::string_view> lines = Split(text, '\n');
    std::string cut;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (line > 0) cut += '\n';
        cut += CutLineAtLeftEdge(lines[line], keyWidth);
    }
    return cut;
}

// The texts of a face on the lines of its place, in one font; nothing when the place does not apply to the face.
std::optional<FaceLayout> LayOutPlaced(MenuFont font, const KeyFace& face, int keyWidth, int keyHeight) {
    const KeyPlace& place = *face.place;
    if (place.from == PlacedFrom::Label && face.labelImage) return std::nullopt;
    auto [above, placed] = SplitAtPlace(face);
    if (place.align == LineAlign::LeftEdge) placed.value = CutAtLeftEdge(placed.value, keyWidth);
    const std::vector<Block> blocks = BlocksOf(placed, font, keyWidth - 2 * MarginX);
    const bool besideEachOther = NoteBesideValue(place, blocks);
    int rowCount = besideEachOther ? 1 : 0;
    if (!besideEachOther)
        for (const Block& block : blocks) rowCount += static_cast<int>(block.rows.size());
    const std::vector<int> lines = LinesFor(place, rowCount, font.lineHeight);
    if (rowCount == 0 || lines.empty()) return std::nullopt;

    const int half = font.lineHeight / 2;
    const int firstTop = MiddleOf(lines.front()) - half;
    const bool hasAbove = !above.label.empty() || !above.choices.empty() || above.labelImage;
    FaceLayout layout = hasAbove ? LayOutIn(font, above, keyWidth, firstTop) : FaceLayout{.font = font};
    layout.placed = true;
    layout.fits = layout.fits && firstTop >= 0;

    layout.mark = {MarkCentreOf(face), MiddleOf(place.markLine ? place.markLine : lines.front())};
    // No ring takes no room.
    const MarkArea mark = face.mark != KnobMark::None ? MarkAreaAt(face, layout.mark.y) : MarkArea{};
    for (const FaceLayout::Text& text : layout.texts)
        if (mark.inTheWay(text.x, text.middle, half)) layout.fits = false;

    std::size_t line = 0;
    for (Block block : blocks) {
        Extent extent;
        int choice = 0;
        KeyPlace blockPlace = BlockPlace(place, block, besideEachOther);
        if (rowCount == 1 && place.singleX) blockPlace.x = place.singleX;
        if (besideEachOther) line = 0;
        for (Row& row : block.rows) {
            const int middle = MiddleOf(lines[line++]);
            int clearOfSign = 0;  // the text starts right of the sign and its field's edge
            if (place.signLeft && block.isValue)
                if (auto sign = TakeLeadingSign(row)) {
                    if (mark.inTheWay(place.signLeft, middle, half)) layout.fits = false;
                    clearOfSign = place.signLeft + Menu_LineWidth(font, *sign) + BoxPadding + 1;
                    layout.texts.push_back({std::move(*sign), place.signLeft, middle, true});
                }
            std::vector<int> lefts = CellLefts(font, row, blockPlace);
            if (const int shift = clearOfSign - lefts.front(); shift > 0)
                for (int& left : lefts) left += shift;
            const int right = lefts.back() + Menu_LineWidth(font, row.cells.back());
            const bool besideMark = mark.inTheWay(lefts.front(), middle, half);
            if (besideMark || lefts.front() < MarginX || right > keyWidth - MarginX || middle + half > keyHeight)
                layout.fits = false;
            extent.add(lefts.front(), middle - half, right, middle + half);
            for (std::size_t cell = 0; cell < row.cells.size(); ++cell)
                AddCell(block, row, cell, lefts[cell], middle, choice, layout);
        }
        if (block.boxed)
            AddField(layout, block,
                     BoxAround(extent.left, extent.top, extent.right - extent.left, extent.bottom - extent.top));
    }
    return layout;
}

// The ring goes to its line unless a text stands beside it there.
void MoveMarkTo(FaceLayout& layout, const KeyFace& face, int middle) {
    const MarkArea mark = MarkAreaAt(face, middle);
    const int half = layout.font.lineHeight / 2;
    const auto inTheWay = [&](const FaceLayout::Text& text) { return mark.inTheWay(text.x, text.middle, half); };
    if (std::ranges::none_of(layout.texts, inTheWay)) layout.mark.y = middle;
}

// A label's colour among the interface's: black on the selected key, dark grey on a greyed one, else light grey.
ColourId LabelColourId(const KeyFace& face) {
    if (face.selected) return ColourId::SelectedKeyText;
    return face.greyed ? ColourId::Greyed : ColourId::Text;
}

GrColour TextColour(const KeyFace& face) { return Disp_InterfaceColour(LabelColourId(face)); }

// A key may colour its value, unless it is greyed or highlighted. A greyed value stands on the key's body, with no
// field under it.
GrColour ValueColour(const KeyFace& face, const ValueColours& colours) {
    const bool ownColour = face.valueColour && !face.selected && !face.greyed;
    return ownColour ? *face.valueColour : colours.foreground;
}

// A note is plain text in the key's colours, unless the key gives it a colour of its own.
GrColour NoteColour(const KeyFace& face) { return face.noteColour.value_or(TextColour(face)); }

// A key may colour its label, greyed or not, but not while it is highlighted.
GrColour LabelColour(const KeyFace& face) {
    return face.labelColour && !face.selected ? *face.labelColour : TextColour(face);
}

// The colour of a text before the value: the note's or the label's.
GrColour LineColour(const KeyFace& face, const FaceLayout::Text& text) {
    return text.isNote ? NoteColour(face) : LabelColour(face);
}

FaceLayout LayOutTexts(const KeyFace& face, int keyWidth, int keyHeight) {
    if (face.place)
        for (const MenuFont& font : MenuFonts()) {
            if (font.lineHeight < LeastPlacedLineHeight) break;
            const std::optional<FaceLayout> placed = LayOutPlaced(font, face, keyWidth, keyHeight);
            if (!placed) break;
            if (placed->fits) return *placed;
        }
    FaceLayout layout;
    for (const MenuFont& font : MenuFonts()) {
        layout = LayOutIn(font, face, keyWidth, keyHeight);
        if (layout.fits) break;
    }
    if (face.place && face.place->markLine) MoveMarkTo(layout, face, MiddleOf(face.place->markLine));
    return layout;
}

// The edit cursor stands on the character of the value's first line, where that character is drawn.
void PlaceValueCursor(const KeyFace& face, FaceLayout& layout) {
    const auto value = std::ranges::find_if(layout.texts, &FaceLayout::Text::isValue);
    if (face.valueCursor < 0 || value == layout.texts.end()) return;
    const auto at = static_cast<std::size_t>(face.valueCursor);
    if (at >= value->text.size()) return;
    const MenuFont font = layout.font;
    const int left = value->x + Menu_LineWidth(font, std::string_view(value->text).substr(0, at));
    const std::string character = value->text.substr(at, 1);
    layout.cursor = FaceLayout::Text{character, left, value->middle, true};
    layout.cursorBox =
        BoxAround(left, value->middle - font.lineHeight / 2, Menu_LineWidth(font, character), font.lineHeight);
}

// The bus letter of a one-line label on its box; a label that wraps, or that names no bus, keeps its place and shows
// no box. A bus's name on the key that chooses it stands whole on
// its box.
void PlaceBusTag(const KeyFace& face, int keyWidth, FaceLayout& layout) {
    constexpr char BusLetter = 'B';
    if (!face.busTag || (!face.busTagHoldsLabel && !face.label.ends_with(BusLetter))) return;
    const auto label = std::ranges::find_if(layout.texts, [&](const FaceLayout::Text& text) {
        return !text.isValue && !text.isNote && text.text == face.label;
    });
    if (label == layout.texts.end()) return;
    if (face.busTagHoldsLabel) {
        // A bus's name stands in the middle of its box; the field of a chosen bus frames the box, so that the choice
        // still shows around it.
        constexpr int ChosenFrame = 3;
        const GrBox& box = *face.busTag;
        const auto field = std::ranges::find_if(layout.valueBoxes, [&](const GrBox& b) {
            return label->x >= b.x && label->x < b.x + b.width && label->middle >= b.y &&
                   label->middle < b.y + b.height;
        });
        if (face.chosen && field != layout.valueBoxes.end())
            *field = {box.x - ChosenFrame, box.y - ChosenFrame, box.width + 2 * ChosenFrame,
                      box.height + 2 * ChosenFrame};
        label->x = box.x + (box.width - Menu_LineWidth(layout.font, label->text)) / 2;
        label->middle = box.y + box.height / 2;
        layout.busTag = box;
        return;
    }
    const TaggedLine placed = Menu_PlaceTaggedLine(layout.font, label->text, *face.busTag, label->x, label->middle,
                                                   MarginX, keyWidth - MarginX);
    label->x = placed.x, label->middle = placed.middle;
    layout.busTag = placed.box;
}

}  // namespace

KeyFace Menu_FaceOf(const MenuItemRecord& key, bool selected, bool hasKnob) {
    if (key.hidden()) return {};
    const std::string label = key.label();
    const ValueEntryRecord* entry = key.value || key.choices ? nullptr : key.entry();
    const auto text = [&key](const std::string& shown) { return key.verbatim ? shown : Translate(shown); };
    KeyFace face{.label = text(label),
                 .labelColour = key.labelColour(),
                 .labelImage = Menu_FindMenuBitmap(label),
                 .choices = text(key.choices()),
                 .choice = key.choice.valueOr(-1),
                 .greyedChoices = key.greyedChoices.valueOr(0),
                 .choiceFieldColour = key.choiceFieldColour(),
                 .chosen = key.chosen(),
                 .value = entry ? Menu_EntryValueText(*entry, entry->get()) : text(key.value()),
                 .valueField = key.valueField.valueOr(true),
                 .valueColour = key.valueColour(),
                 .valueCursor = key.valueCursor.valueOr(-1),
                 .note = text(key.note()),
                 .noteColour = key.noteColour(),
                 .greyed = key.greyed(),
                 .selected = selected};
    face.empty = face.label.empty() && face.choices.empty() && face.value.empty() && face.note.empty() && !key.draw;
    if ((Menu_TakesKnob(key) || key.ringed()) && !face.empty)
        face.mark = hasKnob && !face.greyed ? KnobMark::Filled : KnobMark::Ring;
    return face;
}

bool Menu_IsSideItemPending(int key) { return Menu_KeyOf(MenuState.side, key).pending(); }

KeyFace Menu_SideFaceOf(const SideMenuDef& menu, int key, bool hasKnob) {
    KeyFace face = Menu_FaceOf(menu.keys[key - 1], false, hasKnob);
    if (face.empty) return face;
    if (menu.id == MenuState.side && Menu_IsSideItemPending(key)) face.choice = -1;
    face.side = true;
    face.markCentre = Menu_MarkCentreX(menu.id);
    face.place = Menu_SideKeyPlace(menu.id, key);
    face.busTag = Menu_SourceBusItemBox(menu.id, key);
    face.busTagHoldsLabel = face.busTag.has_value();
    return face;
}

KeyFace Menu_BottomFaceOf(const BottomMenuDef& menu, int key, bool selected, bool hasKnob) {
    KeyFace face = Menu_FaceOf(menu.keys[key - 1], selected, hasKnob);
    if (face.empty) return face;
    face.place = Menu_BottomKeyPlace(menu.id, key);
    if (key == 1) face.busTag = Menu_BusTagBox(BusTagAt::BottomKey, Index(menu.id));
    return face;
}

// On the lines of the face's place where it has one and they hold its texts in some font; else spread over the key.
FaceLayout Menu_LayOutFace(const KeyFace& face, int keyWidth, int keyHeight) {
    FaceLayout layout = LayOutTexts(face, keyWidth, keyHeight);
    PlaceValueCursor(face, layout);
    PlaceBusTag(face, keyWidth, layout);
    return layout;
}

GrBox Menu_ValueFieldAt(const MenuValueSpot& at, std::string_view text) {
    const int height = at.font.lineHeight;
    return BoxAround(at.x, at.middle - height / 2, Menu_LineWidth(at.font, text), height);
}

namespace {

// The value texts of a face: the value on its field, or what the key's menu paints in its place, then the edit cursor
// and the knob ring.
void DrawKeyTexts(const MenuCanvas& canvas, const KeyFace& face, const FaceLayout& layout, const MenuItemRecord& key,
                  const ValueColours& colours) {
    const bool ownValue = static_cast<bool>(key.drawValue);
    if (layout.valueField >= 0 && !ownValue)
        Menu_DrawValueField(canvas, layout.valueBoxes[static_cast<std::size_t>(layout.valueField)], colours);
    const auto value = std::ranges::find_if(layout.texts, &FaceLayout::Text::isValue);
    if (ownValue && value != layout.texts.end()) {
        const GrBox field =
            layout.valueField >= 0 ? layout.valueBoxes[static_cast<std::size_t>(layout.valueField)] : GrBox{};
        const MenuValueSpot at{value->x, value->middle, layout.font, field};
        if (face.side)
            Menu_DrawSideItemValue(canvas, at, key);
        else
            Menu_DrawBottomKeyValue(canvas, at, key);
    }
    for (const FaceLayout::Text& text : layout.texts)
        if (text.isValue && !ownValue)
            Menu_DrawLine(canvas.drawable, layout.font, text.x, text.middle, text.text, ValueColour(face, colours));
    if (layout.cursor) {
        Menu_DrawValueField(canvas, layout.cursorBox, colours);
        Menu_DrawLine(canvas.drawable, layout.font, layout.cursor->x, layout.cursor->middle, layout.cursor->text,
                      ValueColour(face, colours));
    }
    if (face.mark != KnobMark::None)
        Menu_DrawChoiceMark(canvas, MarkPlaceOf(layout.mark), true, face.mark == KnobMark::Filled);
}

// The body, and what stands on the key before its value: the fields of a chosen label or choice, the bus letter's
// box, the label and the note.
void PaintLabel(const MenuCanvas& canvas, const KeyFace& face, const FaceLayout& layout, const MenuItemRecord& key) {
    const bool special = face.side && Menu_DrawSpecialValueBoxes(canvas, key);
    const bool ownChoices = static_cast<bool>(key.drawChoice);
    for (std::size_t box = 0; box < layout.valueBoxes.size() && !special; ++box) {
        const int index = static_cast<int>(box);
        if (index == layout.valueField || (ownChoices && index == layout.choiceField)) continue;
        if (index == layout.choiceField && face.choiceFieldColour)
            Menu_DrawValueBoxColour(canvas, layout.valueBoxes[box], *face.choiceFieldColour);
        else
            Menu_DrawValueBox(canvas, layout.valueBoxes[box]);
    }
    // The choices that cannot be taken stand on grey fields, the boxed one too.
    for (const FaceLayout::Text& text : layout.texts)
        if (text.choice >= 0 && (face.greyedChoices >> text.choice & 1) != 0)
            Menu_DrawSpecialGreyBox(canvas, text.field);
    if (layout.busTag)
        Gui_DrawStyleBox(canvas.drawable, BoxStyle::Purple, layout.busTag->x, layout.busTag->y, layout.busTag->width,
                         layout.busTag->height);
    if (face.labelImage) Menu_DrawLabelImage(canvas.drawable, layout.image, *face.labelImage, LabelColourId(face));
    const bool ownNote = static_cast<bool>(key.drawNote);
    for (const FaceLayout::Text& text : layout.texts) {
        if (ownChoices && text.choice >= 0)
            key.drawChoice(canvas, {text.x, text.middle, layout.font, text.field}, text.choice);
        else if (!text.isValue && !(ownNote && text.isNote))
            Menu_DrawLine(canvas.drawable, layout.font, text.x, text.middle, text.text, LineColour(face, text));
    }
    const auto note = std::ranges::find_if(layout.texts, &FaceLayout::Text::isNote);
    if (!ownNote || note == layout.texts.end()) return;
    const auto next = std::find_if(std::next(note), layout.texts.end(), [](const auto& text) { return text.isNote; });
    const int lineStep = next == layout.texts.end() ? 0 : next->middle - note->middle;
    key.drawNote(canvas, {note->x, note->middle, layout.font, {}, lineStep});
}

}  // namespace

void Menu_DrawBottomKeyTexts(const MenuCanvas& canvas, const KeyFace& face, const FaceLayout& layout,
                             const MenuItemRecord& key) {
    DrawKeyTexts(canvas, face, layout, key, Menu_SetBottomValueColours(face.greyed, face.selected));
}

void Menu_DrawSideItemTexts(const MenuCanvas& canvas, const KeyFace& face, const FaceLayout& layout,
                            const MenuItemRecord& key) {
    DrawKeyTexts(canvas, face, layout, key, Menu_SetSideValueColours(face.greyed));
}

void Menu_DrawBottomKeyValue(const MenuCanvas& canvas, const MenuValueSpot& at, const MenuItemRecord& key) {
    if (key.drawValue) key.drawValue(canvas, at);
}

void Menu_DrawSideItemValue(const MenuCanvas& canvas, const MenuValueSpot& at, const MenuItemRecord& key) {
    if (key.drawValue) key.drawValue(canvas, at);
}

void Menu_PaintFace(DrawableId pixmap, int keyWidth, int keyHeight, const KeyFace& face, const MenuItemRecord& key) {
    Gui_DrawBevelBox(pixmap, face.selected ? Colour::SelectedKey : Colour::DarkGrey, 0, 0, keyWidth, keyHeight);
    if (face.empty) return;

    const MenuCanvas canvas{pixmap, 0, 0, keyWidth, keyHeight, face.greyed, face.selected};
    const FaceLayout layout = Menu_LayOutFace(face, keyWidth, keyHeight);
    PaintLabel(canvas, face, layout, key);
    if (face.side)
        Menu_DrawSideItemTexts(canvas, face, layout, key);
    else
        Menu_DrawBottomKeyTexts(canvas, face, layout, key);
    if (key.draw) key.draw(canvas);
}

ValueColours Menu_SetSideValueColours(bool greyed) { return Menu_SetBottomValueColours(greyed, false); }

ValueColours Menu_SetBottomValueColours(bool greyed, bool selected) {
    if (greyed) return {Colour::GreyedText, Colour::DarkGrey, false};
    if (selected) return {Colour::Black, Colour::SelectedValueBlue, true};
    return {Colour::Text, Colour::ValueBlue, true};
}

ValueColours Menu_SetValueHighlight(ValueColours colours, int selected, int item) {
    colours.painted = colours.painted && selected == item;
    return colours;
}

void Menu_DrawValueBox(const MenuCanvas& key, GrBox box) { Menu_DrawValueBoxColour(key, box, Colour::ValueBlue); }

// A greyed key's field is grey whether or not it is the selected one.
void Menu_DrawValueBoxColour(const MenuCanvas& key, GrBox box, GrColour normal) {
    if (key.greyed) return Gui_DrawGreyValueBox(key.drawable, box.x, box.y, box.width, box.height);
    ValueColours colours = Menu_SetBottomValueColours(false, key.selected);
    if (!key.selected) colours.background = normal;
    Menu_DrawValueField(key, box, colours);
}

bool Menu_DrawSpecialValueBoxes(const MenuCanvas& key, const MenuItemRecord& definition) {
    return definition.specialBoxes && definition.specialBoxes(key);
}

void Menu_DrawSpecialValueBox(const MenuCanvas& key, GrBox box) {
    Gui_DrawValueField(key.drawable, Colour::ValueBlue, key.x + box.x, key.y + box.y, box.width, box.height);
}

void Menu_DrawSpecialGreyBox(const MenuCanvas& key, GrBox box) {
    Gui_DrawGreyValueBox(key.drawable, key.x + box.x, key.y + box.y, box.width, box.height);
}

void Menu_DrawValueField(const MenuCanvas& key, GrBox box, const ValueColours& colours) {
    if (colours.painted) Gui_DrawValueField(key.drawable, colours.background, box.x, box.y, box.width, box.height);
}

void Menu_DrawValueText(const MenuCanvas& key, const MenuValueSpot& at, std::string_view text,
                        std::optional<GrColour> colour) {
    if (text.empty()) return;
    const ValueColours colours = Menu_SetBottomValueColours(key.greyed, key.selected);
    const GrColour ink = colour && !key.greyed && !key.selected ? *colour : colours.foreground;
    // The lines stand centred on the first one, which stands at the spot, as the face centres a value's lines.
    const std::vector<std::string_view> lines = Split(text, '\n');
    const int firstWidth = Menu_LineWidth(at.font, lines.front());
    int widest = 0;
    for (std::string_view line : lines) widest = std::max(widest, Menu_LineWidth(at.font, line));
    const int left = at.x - (widest - firstWidth) / 2;
    const int height = at.font.lineHeight;
    GrBox field = at.field.width > 0
                      ? at.field
                      : BoxAround(left, at.middle - height / 2, widest, height * static_cast<int>(lines.size()));
    field.x += key.x, field.y += key.y;
    Menu_DrawValueField(key, field, colours);
    int middle = at.middle;
    for (std::string_view line : lines) {
        const int x = left + (widest - Menu_LineWidth(at.font, line)) / 2;
        Menu_DrawLine(key.drawable, at.font, key.x + x, key.y + middle, line, ink);
        middle += height;
    }
}

void Menu_DrawValueTextInFont(const MenuCanvas& key, const MenuValueSpot& at, std::string_view text, MenuFont font) {
    if (text.empty()) return;
    const std::string_view first = Split(text, '\n').front();
    const int centre = at.x + Menu_LineWidth(at.font, first) / 2;
    MenuValueSpot spot = at;
    spot.x = centre - Menu_LineWidth(font, first) / 2;
    spot.font = font;
    Menu_DrawValueText(key, spot, text);
}

void Menu_DrawValueText(const MenuCanvas& key, const MenuValueSpot& at, std::string_view text,
                        const ValueColours& colours) {
    if (text.empty() && at.field.width <= 0) return;
    GrBox field = at.field.width > 0 ? at.field : Menu_ValueFieldAt(at, text);
    field.x += key.x, field.y += key.y;
    Menu_DrawValueField(key, field, colours);
    Menu_DrawLine(key.drawable, at.font, key.x + at.x, key.y + at.middle, text, colours.foreground);
}

void Menu_DrawNoteText(const MenuCanvas& key, const MenuValueSpot& at, std::string_view text) {
    if (text.empty()) return;
    const GrColour ink = key.selected ? Colour::Black : key.greyed ? GreyedKeyText : Colour::Text;
    const std::vector<std::string_view> lines = Split(text, '\n');
    int widest = 0;
    for (std::string_view line : lines) widest = std::max(widest, Menu_LineWidth(at.font, line));
    const int left = at.x - (widest - Menu_LineWidth(at.font, lines.front())) / 2;
    int middle = at.middle;
    for (std::string_view line : lines) {
        const int x = left + (widest - Menu_LineWidth(at.font, line)) / 2;
        Menu_DrawLine(key.drawable, at.font, key.x + x, key.y + middle, line, ink);
        middle += at.lineStep != 0 ? at.lineStep : at.font.lineHeight;
    }
}

namespace {

// The knob's marks are pictures: their ink takes the colour of the key's state, their paper lets the key show
// through. Both are centred 9 pixels right of their left edge and 5 rows above the line they stand on.
const MWIMAGEHDR& MarkRingImage() {
    static const MWIMAGEHDR ring = GrImageFromRows({
        "..................",
        ".......#####......",
        "......#######.....",
        ".....###...###....",
        "....###.....###...",
        "....##.......##...",
        "....##.......##...",
        "....##.......##...",
        "....###.....###...",
        ".....###...###....",
        "......#######.....",
        ".......#####......",
        "..................",
    });
    return ring;
}

const MWIMAGEHDR& MarkDotImage() {
    // clang-format off
    static const MWIMAGEHDR dot = GrImageFromRows({
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "........###.........",
        ".......#####........",
        "......#######.......",
        "......#######.......",
        "......#######.......",
        ".......#####........",
        "........###.........",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
    });
    // clang-format on
    return dot;
}

constexpr int RingRise = 11, DotRise = 15;  // from the mark's line to the top of its picture

}  // namespace

void Menu_DrawMarkRing(const MenuCanvas& key, GrXy at) {
    Menu_DrawLabelImage(key.drawable, {at.x, at.y - RingRise}, MarkRingImage(), ColourId::SelectedKeyText);
}

void Menu_DrawMarkRingGrey(const MenuCanvas& key, GrXy at) {
    Menu_DrawLabelImage(key.drawable, {at.x, at.y - RingRise}, MarkRingImage(), ColourId::Greyed);
}

void Menu_DrawMarkDot(const MenuCanvas& key, GrXy at) {
    Menu_DrawLabelImage(key.drawable, {at.x, at.y - DotRise}, MarkDotImage(), ColourId::PaleCyan);
}

namespace {

constexpr GrBox SideItemMarkPlace{61, 10, 5, 55};

}  // namespace

void Menu_DrawSideItemMark(const MenuCanvas& key) {
    const GrBox& place = SideItemMarkPlace;
    const GrBox line{key.x + place.x + place.width / 2, key.y + place.y, 1, place.height};
    Gui_FillBox(key.drawable, key.greyed ? GreyedKeyText : Colour::Text, line);
}

void Menu_DrawChoiceBesideMark(const MenuCanvas& key, int choice, std::string_view text, bool boxed) {
    const GrBox& mark = SideItemMarkPlace;
    const int left = choice == 0 ? 0 : mark.x + mark.width;
    const int right = choice == 0 ? mark.x : key.width;
    const int room = right - left - 2 * (BoxPadding + 1);
    // The largest font in which the words go on at most two lines of the half.
    MenuFont font = MenuFonts().back();
    std::vector<std::string> lines;
    for (const MenuFont candidate : MenuFonts()) {
        lines = Menu_WrapText(candidate, text, room);
        font = candidate;
        const auto fits = [&](const std::string& line) { return Menu_LineWidth(candidate, line) <= room; };
        if (lines.size() <= 2 && std::ranges::all_of(lines, fits)) break;
    }
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, Menu_LineWidth(font, line));
    const int centre = key.x + (left + right) / 2;
    const int height = static_cast<int>(lines.size()) * font.lineHeight;
    const int top = key.y + mark.y + (mark.height - height) / 2;
    const ValueColours colours = Menu_SetSideValueColours(key.greyed);
    if (boxed) Menu_DrawValueField(key, BoxAround(centre - widest / 2, top, widest, height), colours);
    const GrColour ink = boxed ? colours.foreground : key.greyed ? GreyedKeyText : Colour::Text;
    int middle = top + font.lineHeight / 2;
    for (const std::string& line : lines) {
        Menu_DrawLine(key.drawable, font, centre - Menu_LineWidth(font, line) / 2, middle, line, ink);
        middle += font.lineHeight;
    }
}

void Menu_DrawChoiceMark(const MenuCanvas& key, GrXy at, bool knobOnly, bool knobKey) {
    if (!key.greyed && (!knobOnly || knobKey)) Menu_DrawMarkDot(key, at);
    if (key.greyed)
        Menu_DrawMarkRingGrey(key, at);
    else
        Menu_DrawMarkRing(key, at);
}
