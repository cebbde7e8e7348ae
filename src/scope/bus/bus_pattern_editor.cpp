// Positions: the binary digits from the left, then the hex digits, then on the UART menus the characters. Where the
// sixteen bytes that a data pattern shows are more than its width, the positions wholly above the width lie outside and
// the cursor skips them.
#include "scope/bus/bus_pattern_editor.h"

#include <algorithm>

#include "base/casts.h"
#include "base/text.h"
#include "platform/kit/kit.h"
#include "scope/bus/bus_condition_steps.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_trigger.h"
#include "scope/core/search_request.h"
#include "scope/display/interface_colours.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int WordBits = 32, NibbleBits = 4, ByteBits = 8, BytesShown = 16, BytesARow = 4;
constexpr int NibblesAWord = WordBits / NibbleBits, BytesAWord = WordBits / ByteBits;
// The help lines stand 44 px below the last digit row: one list row is left blank between them.
constexpr int HeadingRows = 1, GapRows = 1, HelpRows = 2;
constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr unsigned FirstPrintable = 0x20, LastPrintable = 0x7E;

struct Editor {
    const BusConditionRecords& records;
    BusPatternEditorState& state;
    bool search;
    BottomMenu uart, spi, parallel;
    std::array<SideMenu, 10>
        menus;  // I2C address and data, SPI, UART Tx and Rx, CAN id and data, LIN id and data, parallel
    std::array<SideMenu, 4> variableData;

    int bus() const { return records.common.sourceBus % BusCount; }
    void apply() const {
        if (search) {
            Sys_RequestSearchUpdate(SearchUpdate::Search);
        } else {
            Fpga_ApplyBusTrigger(BusTriggerSettings.sourceBus);
        }
    }
    void trimValues() const { search ? Bus_SearchTrimPatternValue() : Bus_TrimPatternValue(); }
};

const Editor TriggerEditor{
    BusTriggerRecords,
    BusTriggerPatternEditor,
    false,
    BottomMenu::TriggerUart,
    BottomMenu::TriggerSpi,
    BottomMenu::TriggerParallel,
    {SideMenu::TriggerI2cAddress, SideMenu::TriggerI2cData, SideMenu::TriggerSpiData, SideMenu::TriggerUartTxData,
     SideMenu::TriggerUartRxData, SideMenu::TriggerCanIdentifier, SideMenu::TriggerCanData,
     SideMenu::TriggerLinIdentifier, SideMenu::TriggerLinData, SideMenu::TriggerParallelData},
    {SideMenu::TriggerCanData, SideMenu::TriggerLinData, SideMenu::TriggerUartTxData, SideMenu::TriggerUartRxData}};
const Editor SearchEditor{
    BusSearchRecords,
    BusSearchPatternEditor,
    true,
    BottomMenu::SearchUart,
    BottomMenu::SearchSpi,
    BottomMenu::SearchParallel,
    {SideMenu::SearchI2cAddress, SideMenu::SearchI2cData, SideMenu::SearchSpiData, SideMenu::SearchUartTxData,
     SideMenu::SearchUartRxData, SideMenu::SearchCanIdentifier, SideMenu::SearchCanData, SideMenu::SearchLinIdentifier,
     SideMenu::SearchLinData, SideMenu::SearchParallelData},
    {SideMenu::SearchCanData, SideMenu::SearchLinData, SideMenu::SearchUartTxData, SideMenu::SearchUartRxData}};

// The pattern of the current side menu. On the SPI menu its third key is MISO.
std::optional<BusPatternKind> KindOf(const Editor& editor) {
    using K = BusPatternKind;
    constexpr std::array<K, 10> Kinds{K::I2cAddress,    K::I2cData, K::SpiMosi,       K::UartTx,  K::UartRx,
                                      K::CanIdentifier, K::CanData, K::LinIdentifier, K::LinData, K::Parallel};
    const auto at = std::ranges::find(editor.menus, MenuState.side) - editor.menus.begin();
    if (at >= static_cast<std::ptrdiff_t>(Kinds.size())) return std::nullopt;
    const K kind = Kinds[static_cast<std::size_t>(at)];
    if (kind == K::SpiMosi && Menu_ListKey() == 3) return K::SpiMiso;
    return kind;
}

bool IsIdentifier(BusPatternKind kind) {
    return kind == BusPatternKind::I2cAddress || kind == BusPatternKind::CanIdentifier ||
           kind == BusPatternKind::LinIdentifier;
}

struct Layout {
    BusPatternKind kind;
    BusPatternField field;
    int width;
    int bytes;      // shown; 0 for an identifier
    int hexDigits;  // of an identifier
    bool ascii;
    int outside;  // binary positions above the width

    bool identifier() const { return bytes == 0; }
    int binaryEnd() const { return identifier() ? width : ByteBits * bytes; }
    int hexEnd() const { return identifier() ? width + hexDigits : binaryEnd() + 2 * bytes; }
    int end() const { return ascii ? hexEnd() + bytes : hexEnd(); }
    PatternColumn columnOf(int p) const {
        if (p < binaryEnd()) return PatternColumn::Binary;
        return p < hexEnd() ? PatternColumn::Hex : PatternColumn::Ascii;
    }
    // The digit of a position, counted from the least significant end of its column.
    int digitOf(int p) const {
        switch (columnOf(p)) {
        case PatternColumn::Binary: return binaryEnd() - 1 - p;
        case PatternColumn::Hex: return hexEnd() - 1 - p;
        case PatternColumn::Ascii: return end() - 1 - p;
        }
        return 0;
    }
    bool isOutside(int p) const {
        switch (columnOf(p)) {
        case PatternColumn::Binary: return p < outside;
        case PatternColumn::Hex: return p - binaryEnd() < outside / NibbleBits;
        case PatternColumn::Ascii: return p - hexEnd() < outside / ByteBits;
        }
        return false;
    }
};

std::optional<Layout> LayoutOf(const Editor& editor) {
    const std::optional<BusPatternKind> kind = KindOf(editor);
    if (!kind) return std::nullopt;
    Layout layout{.kind = *kind,
                  .field = Bus_PatternField(editor.records, *kind, editor.bus()),
                  .width = Bus_PatternWidth(editor.records, *kind, editor.bus()),
                  .bytes = BytesShown,
                  .hexDigits = 0,
                  .ascii = MenuState.bottom == editor.uart,
                  .outside = 0};
    if (IsIdentifier(*kind)) {
        layout.bytes = 0;
        layout.hexDigits = (layout.width + NibbleBits - 1) / NibbleBits;
        layout.ascii = false;
    } else if (*kind == BusPatternKind::I2cData) {
        layout.bytes = editor.records.common.i2cDataSize[static_cast<std::size_t>(editor.bus())] % MostFrameBytes + 1;
    }
    const bool variable = MenuState.bottom == editor.spi || MenuState.bottom == editor.parallel ||
                          std::ranges::count(editor.variableData, MenuState.side) > 0;
    if (variable && !layout.identifier()) layout.outside = std::max(0, ByteBits * BytesShown - layout.width);
    return layout;
}

// The bits of one digit inside the width: a nibble or a byte that holds the width's top bits has fewer.
std::uint32_t InsideBits(const Layout& layout, PatternColumn column, int digit) {
    const int bits = column == PatternColumn::Binary ? 1 : column == PatternColumn::Hex ? NibbleBits : ByteBits;
    const int low = digit * bits;
    if (layout.identifier() || layout.outside == 0 || low + bits <= layout.width) return (1u << bits) - 1;
    return layout.width > low ? (1u << (layout.width - low)) - 1 : 0;
}

struct DigitPlace {
    std::size_t word;
    int shift;
    int bits;
};
DigitPlace PlaceOf(PatternColumn column, int digit) {
    switch (column) {
    case PatternColumn::Binary: return {static_cast<std::size_t>(digit / WordBits), digit % WordBits, 1};
    case PatternColumn::Hex:
        return {static_cast<std::size_t>(digit / NibblesAWord), digit % NibblesAWord * NibbleBits, NibbleBits};
    case PatternColumn::Ascii:
        return {static_cast<std::size_t>(digit / BytesAWord), digit % BytesAWord * ByteBits, ByteBits};
    }
    return {};
}

std::uint32_t Read(std::span<const std::uint32_t> words, DigitPlace place) {
    if (place.word >= words.size()) return 0;
    return words[place.word] >> place.shift & ((1u << place.bits) - 1);
}
void Write(std::span<std::uint32_t> words, DigitPlace place, std::uint32_t bits, std::uint32_t which) {
    if (place.word >= words.size()) return;
    const std::uint32_t mask = which << place.shift;
    words[place.word] = (words[place.word] & ~mask) | (bits << place.shift & mask);
}

// The digits of a column that the pattern holds, least significant first.
BusPatternDigits DigitsOf(const Layout& layout, PatternColumn column) {
    int count = 0;
    switch (column) {
    case PatternColumn::Binary: count = layout.binaryEnd(); break;
    case PatternColumn::Hex: count = layout.identifier() ? layout.hexDigits : 2 * layout.bytes; break;
    case PatternColumn::Ascii: count = layout.ascii ? layout.bytes : 0; break;
    }
    BusPatternDigits digits;
    for (int d = 0; d < count; ++d) {
        const DigitPlace place = PlaceOf(column, d);
        const std::uint32_t value = Read(layout.field.value, place);
        const bool cared = (Read(layout.field.mask, place) & InsideBits(layout, column, d)) == 0;
        digits.mask.push_back(cared ? '0' : '1');
        switch (column) {
        case PatternColumn::Binary: digits.value.push_back(static_cast<char>('0' + value)); break;
        case PatternColumn::Hex: digits.value.push_back(HexDigits[value]); break;
        case PatternColumn::Ascii: digits.value.push_back(static_cast<char>(value)); break;
        }
    }
    return digits;
}

// A binary digit runs 0, 1, X upward; a larger digit 0 .. its highest value, X.
void StepDigit(const Layout& layout, PatternColumn column, int digit, int step) {
    const DigitPlace place = PlaceOf(column, digit);
    const std::uint32_t inside = layout.identifier() ? (1u << place.bits) - 1 : InsideBits(layout, column, digit);
    if (inside == 0) return;
    const std::uint32_t value = Read(layout.field.value, place) & inside;
    const bool cared = (Read(layout.field.mask, place) & inside) == 0;
    const bool up = step > 0;
    const std::uint32_t all = (1u << place.bits) - 1;
    if (!cared) {
        Write(layout.field.value, place, up ? 0 : inside, inside);
        // A character is compared whole: its bits above the width are cared for too.
        Write(layout.field.mask, place, 0, column == PatternColumn::Ascii ? all : inside);
    } else if (up ? value < inside : value > 0) {
        Write(layout.field.value, place, up ? value + 1 : value - 1, inside);
    } else {
        Write(layout.field.mask, place, all, all);
    }
}

// Keeps the cursor on a position inside the pattern, skipping outside positions in the direction it moved.
void KeepCursorInside(const Layout& layout, BusPatternEditorState& state) {
    int& cursor = state.cursor;
    if (layout.identifier()) {
        cursor = std::clamp(cursor, 0, layout.end() - 1);
        return;
    }
    if (cursor > layout.end() - 1) {
        cursor = layout.end() - 1;
    } else if (cursor < layout.outside) {
        cursor = layout.outside;
    }
    if (!layout.isOutside(cursor)) return;
    const bool right = cursor > state.previousCursor;
    if (layout.columnOf(cursor) == PatternColumn::Hex) {
        cursor = right ? layout.binaryEnd() + layout.outside / NibbleBits : layout.binaryEnd() - 1;
    } else {
        cursor = right ? layout.hexEnd() + layout.outside / ByteBits : layout.hexEnd() - 1;
    }
}

BusPatternDigits ToDigits(const Editor& editor, PatternColumn column) {
    const std::optional<Layout> layout = LayoutOf(editor);
    return layout ? DigitsOf(*layout, column) : BusPatternDigits{};
}

void StepPatternDigit(const Editor& editor, PatternColumn column, int step) {
    const std::optional<Layout> layout = LayoutOf(editor);
    if (!layout) return;
    KeepCursorInside(*layout, editor.state);
    const int cursor = editor.state.cursor;
    if (layout->columnOf(cursor) != column || layout->isOutside(cursor)) return;
    StepDigit(*layout, column, layout->digitOf(cursor), step);
    if (layout->identifier()) {
        layout->field.mask[0] &= layout->width >= WordBits ? ~0u : (1u << layout->width) - 1;
    } else {
        editor.trimValues();
    }
}

void Knob(const Editor& editor, int count) {
    const std::optional<Layout> layout = LayoutOf(editor);
    if (!layout) return;
    BusPatternEditorState& state = editor.state;
    if (state.mode == CursorMode) {
        state.previousCursor = state.cursor;
        state.cursor -= count;  // turned up, it moves right
        KeepCursorInside(*layout, state);
    } else if (count != 0) {
        KeepCursorInside(*layout, state);
        StepPatternDigit(editor, layout->columnOf(state.cursor), -count);  // turned up, the digit rises
    }
    editor.apply();
}

void ToggleMode(const Editor& editor) { editor.state.mode = editor.state.mode == CursorMode ? DigitMode : CursorMode; }

int ByteCount(const Editor& editor) {
    const std::optional<Layout> layout = LayoutOf(editor);
    return layout ? layout->bytes : 0;
}

int DigitRows(const Layout& layout) { return layout.identifier() ? 1 : (layout.bytes + BytesARow - 1) / BytesARow; }

// A data pattern's list is sized for three bytes a row, though its rows show four: the rows after the help lines stay
// empty. An identifier's list holds the headings, its digits, a blank row and both help lines.
int ListRows(const Editor& editor) {
    constexpr int BytesASizedRow = 3, RowsBesideBytes = 4;
    const std::optional<Layout> layout = LayoutOf(editor);
    if (!layout) return 0;
    if (layout->identifier()) return HeadingRows + DigitRows(*layout) + GapRows + HelpRows;
    return (layout->bytes + BytesASizedRow - 1) / BytesASizedRow + RowsBesideBytes;
}

// The row of the list that holds the cursor.
int CursorRow(const Editor& editor) {
    const std::optional<Layout> layout = LayoutOf(editor);
    if (!layout || layout->identifier()) return HeadingRows;
    const int p = std::clamp(editor.state.cursor, 0, layout->end() - 1);
    int byte = 0;
    switch (layout->columnOf(p)) {
    case PatternColumn::Binary: byte = p / ByteBits; break;
    case PatternColumn::Hex: byte = (p - layout->binaryEnd()) / 2; break;
    case PatternColumn::Ascii: byte = p - layout->hexEnd(); break;
    }
    return HeadingRows + byte / BytesARow;
}

// One character of a digit row and how it is coloured.
struct PatternCell {
    char shown = ' ';
    PatternDigitState state = PatternDigitState::Plain;
};
using PatternCells = std::vector<PatternCell>;
constexpr PatternCell Blank{};

// The cursor is marked in the row's text: in brackets while it moves, in angle brackets while it changes its digit.
std::string MarkedText(const PatternCells& cells) {
    std::string text;
    for (const PatternCell& cell : cells) {
        switch (cell.state) {
        case PatternDigitState::Cursor: text += std::string{'[', cell.shown, ']'}; break;
        case PatternDigitState::Changing: text += std::string{'<', cell.shown, '>'}; break;
        default: text += cell.shown;
        }
    }
    return text;
}

PatternCell CellOf(const Editor& editor, const Layout& layout, int p) {
    const PatternColumn column = layout.columnOf(p);
    char shown = '-';
    if (!layout.isOutside(p)) {
        const BusPatternDigits digits = DigitsOf(layout, column);
        const auto d = static_cast<std::size_t>(layout.digitOf(p));
        shown = d < digits.mask.size() && digits.mask[d] != '0' ? 'X' : d < digits.value.size() ? digits.value[d] : ' ';
        if (column == PatternColumn::Ascii && shown != 'X') {
            const auto c = static_cast<unsigned char>(shown);
            shown = c >= FirstPrintable && c <= LastPrintable ? shown : ' ';
        }
    }
    PatternDigitState state = layout.isOutside(p) ? PatternDigitState::Outside : PatternDigitState::Plain;
    if (p == editor.state.cursor)
        state = editor.state.mode == CursorMode ? PatternDigitState::Cursor : PatternDigitState::Changing;
    return {shown, state};
}

// The binary, hex and ASCII cells of a digit row (list row 1 and up).
std::array<PatternCells, 3> RowCells(const Editor& editor, const Layout& layout, int row) {
    std::array<PatternCells, 3> cells;
    auto& [binary, hex, ascii] = cells;
    const auto add = [&](PatternCells& to, int p) { to.push_back(CellOf(editor, layout, p)); };
    if (layout.identifier()) {
        for (int p = 0; p < layout.width; ++p) {
            if (p > 0 && (layout.width - p) % NibbleBits == 0) binary.push_back(Blank);
            add(binary, p);
        }
        // The search's editor leaves two more blanks after a 10-bit address.
        constexpr int LongAddressBits = 10;
        if (editor.search && layout.kind == BusPatternKind::I2cAddress && layout.width == LongAddressBits)
            binary.insert(binary.end(), 2, Blank);
        for (int p = layout.width; p < layout.end(); ++p) {
            if (p > layout.width) hex.push_back(Blank);
            add(hex, p);
        }
        return cells;
    }
    const int first = (row - HeadingRows) * BytesARow;
    for (int byte = first; byte < std::min(first + BytesARow, layout.bytes); ++byte) {
        if (byte > first) binary.insert(binary.end(), 2, Blank), hex.insert(hex.end(), 2, Blank);
        for (int bit = 0; bit < ByteBits; ++bit) {
            if (bit == NibbleBits) binary.push_back(Blank);
            add(binary, ByteBits * byte + bit);
        }
        add(hex, layout.binaryEnd() + 2 * byte);
        hex.push_back(Blank);
        add(hex, layout.binaryEnd() + 2 * byte + 1);
        if (layout.ascii) add(ascii, layout.hexEnd() + byte), ascii.push_back(Blank);
    }
    return cells;
}

bool IsDigitRow(const Layout& layout, int row) { return row >= HeadingRows && row < HeadingRows + DigitRows(layout); }

std::string DrawRow(const Editor& editor, int row) {
    std::optional<Layout> layout = LayoutOf(editor);
    if (!layout) return {};
    KeepCursorInside(*layout, editor.state);
    const int digitRows = DigitRows(*layout);
    if (row == 0)
        return layout->ascii
                   ? std::string(N_("Binary")) + "\t" + std::string(N_("Hex")) + "  " + std::string(N_("ASCII"))
                   : std::string(N_("Binary")) + "\t" + std::string(N_("Hex"));
    if (row == HeadingRows + digitRows + GapRows)
        return std::string(N_("Press 'Select' when the hex or binary digit picked up by 'VARIABLE'."));
    if (row == HeadingRows + digitRows + GapRows + 1)
        return std::string(N_("Press 'Select' again when the specific digit's value assigned."));
    if (!IsDigitRow(*layout, row)) return {};
    const auto [binary, hex, ascii] = RowCells(editor, *layout, row);
    return layout->ascii ? MarkedText(binary) + "\t" + MarkedText(hex) + "  " + MarkedText(ascii)
                         : MarkedText(binary) + "\t" + MarkedText(hex);
}

// The digits stand at fixed places of the list window, one character every 8 px: the binary column from x 13, the
// hex column from x 378, the ASCII column from x 548. The rows of the list start 5 px into it.
constexpr int RowLeft = 5, CharPitch = 8, DigitBaseline = 15;
constexpr std::array<int, 3> ColumnLeft{13, 378, 548};
// Wide enough for the ASCII column, or for the hex column.
constexpr int AsciiListWidth = 610, ListWidth = 540;

// The column headings stand 5 px left of their columns' digits, on the line of the row's text, which starts a pixel
// below the row's top as the digits' rows do.
void PaintHeadings(const Layout& layout, const MenuCanvas& canvas) {
    constexpr int HeadingShift = 5, HeadingBaseline = DigitBaseline;
    constexpr std::array<const char*, 3> Headings{N_("Binary"), N_("Hex"), N_("ASCII")};
    Gui_FillBox(canvas.drawable, Colour::DarkGrey, {canvas.x, canvas.y, canvas.width, canvas.height});
    for (std::size_t column = 0; column < (layout.ascii ? 3u : 2u); ++column)
        Gui_DrawText(canvas.drawable, Gui_GcTextWhite, canvas.x + ColumnLeft[column] - RowLeft - HeadingShift,
                     canvas.y + HeadingBaseline, Headings[column], TextMode::Left);
}

void PaintRow(const Editor& editor, const MenuCanvas& canvas, int row) {
    std::optional<Layout> layout = LayoutOf(editor);
    if (layout && row == 0) return PaintHeadings(*layout, canvas);
    if (!layout || !IsDigitRow(*layout, row)) return;
    KeepCursorInside(*layout, editor.state);
    Gui_FillBox(canvas.drawable, Bus_PatternDigitColoursOf(PatternDigitState::Plain).background,
                {canvas.x, canvas.y, canvas.width, canvas.height});
    const std::array<PatternCells, 3> cells = RowCells(editor, *layout, row);
    for (std::size_t column = 0; column < cells.size(); ++column) {
        int x = canvas.x + ColumnLeft[column] - RowLeft;
        for (const PatternCell& cell : cells[column]) {
            Bus_SetPatternDigitColors(Gui_GcDraw2, cell.state);
            Gui_DrawText(canvas.drawable, Gui_GcDraw2, x, canvas.y + DigitBaseline, std::string(1, cell.shown),
                         TextMode::Uncut);
            x += CharPitch;
        }
    }
    GrSetGCUseBackground(Gui_GcDraw2, false);
}

// A row's text, with the digits of a pattern row over it.
void DrawDataRow(const Editor& editor, const MenuCanvas& canvas, int row) {
    Menu_DrawListRowText(canvas, DrawRow(editor, row));
    PaintRow(editor, canvas, row);
}

MenuList ListOf(const Editor& editor, int (*rows)(), void (*painter)(const MenuCanvas&, int row)) {
    return {.count = rows,
            .index = [&editor] { return CursorRow(editor); },
            .text = [&editor](int row) { return DrawRow(editor, row); },
            .width =
                [&editor] {
                    const std::optional<Layout> layout = LayoutOf(editor);
                    return layout && layout->ascii ? AsciiListWidth : ListWidth;
                },
            .drawText = painter};
}

}  // namespace

void Bus_DrawTrigDataDigit(const MenuCanvas& row, int entry) { DrawDataRow(TriggerEditor, row, entry); }
void Bus_DrawSearchDataDigit(const MenuCanvas& row, int entry) { DrawDataRow(SearchEditor, row, entry); }

BusPatternDigits Bus_PatternToDigits(PatternColumn column) { return ToDigits(TriggerEditor, column); }
BusPatternDigits Bus_SearchPatternToDigits(PatternColumn column) { return ToDigits(SearchEditor, column); }
void Bus_StepPatternDigit(PatternColumn column, int step) { StepPatternDigit(TriggerEditor, column, step); }
void Bus_StepSearchPatternDigit(PatternColumn column, int step) { StepPatternDigit(SearchEditor, column, step); }
void Bus_PatternEditorKnob(int count) { Knob(TriggerEditor, count); }
void Bus_SearchPatternEditorKnob(int count) { Knob(SearchEditor, count); }
void Bus_TogglePatternEditMode() { ToggleMode(TriggerEditor); }
void Bus_ToggleSearchPatternEditMode() { ToggleMode(SearchEditor); }
int Bus_PatternByteCount() { return ByteCount(TriggerEditor); }
int Bus_SearchPatternByteCount() { return ByteCount(SearchEditor); }
int Bus_PatternListRows() { return ListRows(TriggerEditor); }
int Bus_SearchPatternListRows() { return ListRows(SearchEditor); }
std::string Bus_DrawPatternEditor(int row) { return DrawRow(TriggerEditor, row); }
std::string Bus_DrawSearchPatternEditor(int row) { return DrawRow(SearchEditor, row); }

PatternDigitColours Bus_PatternDigitColoursOf(PatternDigitState state) {
    // The cursor in the orange of the list frames: as a box while it moves, as the digit while it changes it.
    constexpr GrColour White = Rgb(0xFF, 0xFF, 0xFF), Grey = Rgb(0x42, 0x42, 0x42), Orange = Colour::FrameOrange,
                       Dim = Rgb(0x58, 0x58, 0x58);
    switch (state) {
    case PatternDigitState::Cursor: return {White, Orange};
    case PatternDigitState::Changing: return {Orange, Grey};
    case PatternDigitState::Outside: return {Dim, Grey};
    default: return {White, Grey};
    }
}

void Bus_SetPatternDigitColors(GcId gc, PatternDigitState state) {
    const PatternDigitColours colours = Bus_PatternDigitColoursOf(state);
    GrSetGCForeground(gc, colours.text);
    GrSetGCBackground(gc, colours.background);
    GrSetGCUseBackground(gc, true);
}

MenuList Bus_PatternEditorList(bool search) {
    return search ? ListOf(SearchEditor, Bus_SearchPatternListRows, Bus_DrawSearchDataDigit)
                  : ListOf(TriggerEditor, Bus_PatternListRows, Bus_DrawTrigDataDigit);
}
