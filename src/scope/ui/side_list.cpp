#include "scope/ui/side_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "scope/display/redraw.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/label_files.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_painter.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/menu_text.h"

namespace {

constexpr int RowHeight = 20;
constexpr int RowPitch = RowHeight + 2;
constexpr int Border = 5;
constexpr int ListRight = 659;
constexpr int LowestBottom = 405;
constexpr int NarrowWidth = 115;
constexpr int WidestWidth = 610;
constexpr int WideListWidth = 300;  // a list wider than this reaches beyond the panels beside the side menu
constexpr int TextInset = 8;
constexpr int LabelLeft = 8;  // of a row's label variant, in the list window
constexpr int ColumnGap = 16;
constexpr int UnfoldSteps = 10;
constexpr int UnfoldStepMs = 8;

// How the rows are painted: as the list opened and as the knob moves over them, dark with the current row edged in
// cyan; and, once the list has turned to another page, light with the current row edged in white, until the knob
// moves over them.
struct RowLook {
    GrColour box;
    GrColour currentEdge;
};
constexpr RowLook OpenedRows{Colour::DarkGrey, Rgb(0, 255, 255)};
constexpr RowLook TurnedPageRows{Rgb(200, 200, 200), Colour::White};
// In a list of one page, the row that the selection has just left stands light until it is painted again.
constexpr GrColour LeftRowBox = Rgb(200, 200, 200);

// The width of the texts of each list that is wider than the narrow one. The first row that holds the menu and the
// key gives it. The segment measurement keeps the width of its plot sources' list with its own settings.
struct ListWidthRow {
    SideMenu first, last;
    std::uint8_t keys;  // bit k - 1 for key k; none for every key
    int width;
};
constexpr std::uint8_t Key1 = 1, Key2 = 2, Key3 = 4, AnyKey = 0;
constexpr int PatternWidth = 610;  // the bus patterns: binary, hex and ASCII side by side
constexpr ListWidthRow Row(SideMenu menu, std::uint8_t keys, int width) { return {menu, menu, keys, width}; }
constexpr std::array ListWidths{
    Row(SideMenu::TriggerSetupHoldThreshold, AnyKey, 140),
    Row(SideMenu::TriggerSetupHoldSources, AnyKey, 140),
    ListWidthRow{SideMenu::Bus1I2cThreshold, SideMenu::Bus2SpiThreshold, Key1, 140},
    Row(SideMenu::TriggerI2cAddress, Key3, 220),
    Row(SideMenu::TriggerI2cData, Key2, PatternWidth),
    Row(SideMenu::TriggerSpiData, Key2 | Key3, PatternWidth),
    ListWidthRow{SideMenu::TriggerUartTxData, SideMenu::TriggerUartRxData, Key2, PatternWidth},
    Row(SideMenu::TriggerI2cAddress, Key2, PatternWidth),
    ListWidthRow{SideMenu::TriggerParallelData, SideMenu::SearchParallelData, Key1, PatternWidth},
    Row(SideMenu::TriggerCanIdentifier, Key2, PatternWidth),
    Row(SideMenu::SearchCanIdentifier, Key2, PatternWidth),
    Row(SideMenu::TriggerCanData, Key3, PatternWidth),
    Row(SideMenu::SearchCanData, Key3, PatternWidth),
    Row(SideMenu::TriggerLinIdentifier, Key1, PatternWidth),
    Row(SideMenu::SearchLinIdentifier, Key1, PatternWidth),
    Row(SideMenu::TriggerLinData, Key3, PatternWidth),
    Row(SideMenu::SearchLinData, Key3, PatternWidth),
    Row(SideMenu::MeasureRemove, AnyKey, 128),
    Row(SideMenu::DigitalChannels, AnyKey, 160),
    Row(SideMenu::LogicTriggerInputs, AnyKey, 190),
    Row(SideMenu::LogicSearchInputs, AnyKey, 190),
    Row(SideMenu::Bus1ParallelInputs, Key1, 200),
    Row(SideMenu::Bus1ParallelThreshold, Key1, 200),
    Row(SideMenu::SearchI2cAddress, Key3, 220),
    Row(SideMenu::SearchI2cData, Key2, PatternWidth),
    Row(SideMenu::SearchSpiData, Key2 | Key3, PatternWidth),
    Row(SideMenu::SearchI2cAddress, Key2, PatternWidth),
    ListWidthRow{SideMenu::SearchUartTxData, SideMenu::SearchUartRxData, Key2, PatternWidth},
    Row(SideMenu::DigitalThresholds, Key1, 150),
    Row(SideMenu::DigitalThresholds, Key3, 180),
    ListWidthRow{SideMenu::Bus1UartThreshold, SideMenu::Bus2SpiThreshold, Key3, 180},
    ListWidthRow{SideMenu::Bus1ParallelThreshold, SideMenu::Bus2ParallelThreshold, Key3, 180},
    ListWidthRow{SideMenu::Bus1CanThreshold, SideMenu::Bus2CanThreshold, Key3, 180},
    ListWidthRow{SideMenu::Bus1LinThreshold, SideMenu::Bus2LinThreshold, Key3, 180},
    ListWidthRow{SideMenu::TriggerDigitalLevel, SideMenu::TriggerDigitalThreshold, AnyKey, 180},
    Row(SideMenu::DataLogItemSetup, Key1, 210),
    Row(SideMenu::DataLogTrendSetup, Key1, 230),
    Row(SideMenu::DataLogTrendAdjust, Key1, 230),
    Row(SideMenu::DataLogXySetup, Key1 | Key2, 240),
    Row(SideMenu::DataLogXyAxes, Key1 | Key2, 240),
    Row(SideMenu::DataLogHistSetup, Key1, 230),
    Row(SideMenu::DataLogHistInputs, Key1, 230),
};

// Menus and keys, as the tables below name them.
struct ListKeys {
    SideMenu first, last;
    std::uint8_t keys;  // bit k - 1 for key k; none for every key
    bool holds(SideMenu menu, int key) const {
        return menu >= first && menu <= last && (keys == AnyKey || (keys >> (key - 1) & 1));
    }
};
constexpr ListKeys Keys(SideMenu menu, std::uint8_t keys) { return {menu, menu, keys}; }
constexpr std::uint8_t Key4 = 8;
template <std::size_t N>
bool Holds(const std::array<ListKeys, N>& table, SideMenu menu, int key) {
    return std::ranges::any_of(table, [&](const ListKeys& row) { return row.holds(menu, key); });
}

// The lists whose rows are the label variants of their key, as its face would show them: the language's label file
// of the variant where it has one, else the variant's text.
constexpr std::array LabelImageLists{
    Keys(SideMenu::TriggerAnalogSource, Key1),
    Keys(SideMenu::Language, Key1),
    ListKeys{SideMenu::Bus1Type, SideMenu::Bus2Type, Key1},
    ListKeys{SideMenu::Bus1CanSignal, SideMenu::Bus1CanSignal + 1, Key2},
    ListKeys{SideMenu::Bus1LinConfig, SideMenu::Bus1LinConfig + 1, Key2},
    Keys(SideMenu::DigitalAnalogView, Key1),
    ListKeys{SideMenu::VoltmeterSource, SideMenu::MultimeterMode, Key1},
    Keys(SideMenu::MultimeterMode, Key2),
    ListKeys{SideMenu::DmmHandTune, SideMenu::DmmCalibratorRun, Key1},
    ListKeys{SideMenu::DmmHandTune, SideMenu::DmmCalibratorMode, Key2},
    Keys(SideMenu::GeneratorOutputSetup, Key1),
    Keys(SideMenu::GeneratorArbFunctionEdit, Key1),
    Keys(SideMenu::GeneratorArbCreate, Key2),
    Keys(SideMenu::GeneratorDualChannel, Key2 | Key3),
    Keys(SideMenu::GeneratorFrequencyCoupling, Key1),
    ListKeys{SideMenu::GeneratorAm, SideMenu::GeneratorAm + 1, Key3},      // AM and FM
    ListKeys{SideMenu::GeneratorAm + 3, SideMenu::GeneratorAm + 4, Key3},  // PM and sum
    Keys(SideMenu::GeneratorSweep, Key2),
    Keys(SideMenu::DataLogTrendAdjust, Key3),
    ListKeys{SideMenu::DataLogXyAdjust, SideMenu::DataLogHistAdjust, Key3},
    Keys(SideMenu::DataLogHistInputs, Key2),
    Keys(SideMenu::DataLogHistSetup, Key2),
    Keys(SideMenu::DataLogRecordSetup, Key2),
    Keys(SideMenu::DataLogPulse, Key1),
    Keys(SideMenu::DataLogCursors, Key1),
    ListKeys{SideMenu::DataLogBuiltIn, SideMenu::DataLogBuiltInParams, Key1},
    ListKeys{SideMenu::Ch1Filter, SideMenu::Ch1Filter + 3, Key2},
    Keys(SideMenu::FraSweepSetup, Key1 | Key2),
    Keys(SideMenu::FraCursors, Key1),
    Keys(SideMenu::ImpSweepSetup, Key1),
    ListKeys{SideMenu::ImpResistorAxes, SideMenu::ImpCapacitorAxes, Key1 | Key2},
    ListKeys{SideMenu::ImpAnalysisResistorAxes, SideMenu::ImpAnalysisCapacitorAxes, Key1 | Key2},
    Keys(SideMenu::ImpDisplay2, Key2),
    Keys(SideMenu::ImpCursors, Key1),
    Keys(SideMenu::ImpAxes, Key2 | Key3),
    Keys(SideMenu::SpectrumSource, Key1),
};

struct ListRow {
    std::string text;
    int entry = -1;  // -1 for a page arrow or a blank row
    bool current = false;
    bool left = false;   // an entry that the selection has left, in a list of one page
    bool stale = false;  // painted again at the next repaint, whatever it shows
    bool operator==(const ListRow&) const = default;
};

// What decides the size of the window and the place of the texts.
struct ListShape {
    int rows = 0;
    int width = 0;
    int secondColumn = 0;  // from the left of a row; 0 when no row has one
    bool centred = false;  // the texts of a narrow list of one column stand in the middle of their rows
    bool operator==(const ListShape&) const = default;
};

// The pull-up list itself, made anew each time a list opens and taken down when it closes.
BackedWindow ListWindow;

struct {
    int key = 0;
    BackedWindow marker;  // the bridge between the list and its key
    ListShape shape;
    std::vector<std::optional<ListRow>> rows;
    GrColour currentEdge = OpenedRows.currentEdge;  // as the current row was last painted
    int current = -1;                               // the entry that was current when the rows were last painted
    std::vector<int> leftEntries;                   // those that the selection has left since every row was painted
} List;

// A row's text in the language of the screen, column by column.
std::string TranslatedRowText(std::string_view text) {
    const std::size_t tab = text.find('\t');
    std::string translated = Translate(text.substr(0, tab));
    if (tab != text.npos) translated += '\t' + Translate(text.substr(tab + 1));
    return translated;
}

std::vector<std::string> TextsOf(const MenuList& list) {
    std::vector<std::string> texts(std::max(list.count(), 0));
    for (int entry = 0; entry < std::ssize(texts) && list.text; ++entry)
        texts[entry] = TranslatedRowText(list.text(entry));
    return texts;
}

bool IsSingleText(std::string_view text);
bool IsLabelImageList(SideMenu menu, int key);

// The room that a text of the given width needs in its row so that it is not cut: a little at either side of a
// centred one, the row's text inset and a little at the right of one that starts there.
constexpr int EdgeRoom = 2;
int RoomFor(int textWidth, bool centred) {
    return centred ? textWidth + 2 * EdgeRoom : TextInset + textWidth + EdgeRoom;
}

// The list is as wide as its menu and key give it (or its owner, for what it draws), and wider only where a text
// would be cut otherwise.
ListShape ShapeOf(const MenuList& list, const std::vector<std::string>& texts) {
    const int given = std::max(list.width(), Menu_ListWidthOf(MenuState.side, List.key));
    const bool narrow = given <= NarrowWidth;
    const bool labels = IsLabelImageList(MenuState.side, List.key);
    const MenuFont font = MenuFonts().front();
    int needed = 0, first = 0, second = 0;
    for (const std::string& text : texts) {
        const std::vector<std::string_view> columns = Split(text, '\t');
        if (columns.size() > 1) {
            first = std::max(first, Menu_LineWidth(font, columns[0]));
            second = std::max(second, Menu_LineWidth(font, columns[1]));
            continue;
        }
        const int width = Menu_LineWidth(font, columns[0]);
        const bool centred = narrow || (!list.drawText && IsSingleText(text));
        needed = std::max(needed, labels ? LabelLeft + width + EdgeRoom : RoomFor(width, centred));
    }
    if (second > 0) needed = std::max(needed, TextInset + first + ColumnGap + second + EdgeRoom);
    return {.rows = std::min(static_cast<int>(texts.size()), ListPageRows),
            .width = std::clamp(std::max(given, needed), NarrowWidth, WidestWidth),
            .secondColumn = second > 0 ? TextInset + first + ColumnGap : 0,
            .centred = second == 0 && narrow};
}

std::vector<ListRow> RowsOf(const std::vector<std::string>& texts, int index, int rowCount) {
    const ListPage page = Menu_ListPageOf(static_cast<int>(texts.size()), index);
    std::vector<ListRow> rows;
    if (page.moreAbove) rows.push_back({.text = "{up}"});
    for (int entry = page.first; entry < page.first + page.entries; ++entry)
        rows.push_back({texts[entry], entry, entry == index});
    if (page.moreBelow) rows.push_back({.text = "{down}"});
    rows.resize(rowCount);
    return rows;
}

void DrawOutline(DrawableId canvas, GrColour colour, GrBox inside) {
    GrSetGCForeground(Gui_GcDraw, colour);
    for (const int out : {1, 2})
        GrRect(canvas, Gui_GcDraw, inside.x - out, inside.y - out, inside.width + 2 * out, inside.height + 2 * out);
}

// The frame of the open list of side key `key`: `rows` empty rows of the given height, `inset` pixels wide against
// the right edge of the window. Nothing for a key whose list is not the open one.
void Menu_DrawListFrame(int key, int rows, int inset, int rowHeight) {
    if (key != List.key || !ListWindow.exists()) return;
    const DrawableId canvas = ListWindow.canvas();
    const int width = List.shape.width;
    const int left = width - inset;
    const int pitch = rowHeight + RowPitch - RowHeight;
    const int end = rows * pitch;  // of the rows, below the top edge
    Gui_FillBox(canvas, Colour::DarkGrey, {left, 0, width + 2 * Border, end + 8});
    // The dark edges reach a little below the fill, so that the growing frame is closed while it unfolds.
    GrSetGCForeground(Gui_GcDraw, Colour::DarkGrey);
    GrLine(canvas, Gui_GcDraw, left, 0, width + 11, 0);
    GrLine(canvas, Gui_GcDraw, left, end + 6, width + 9, end + 6);
    GrLine(canvas, Gui_GcDraw, left, 1, left, end + 9);
    GrLine(canvas, Gui_GcDraw, width + 9, 1, width + 9, end + 9);
    for (int row = 0; row < rows; ++row)
        DrawOutline(canvas, Colour::FrameOrange, {left + Border, Border + row * pitch, inset, rowHeight});
}

// The text of a row, in white: one column or two, centred in a narrow list and on a page arrow.
void DrawRowText(const MenuCanvas& row, std::string_view text, bool centred) {
    const MenuFont font = MenuFonts().front();
    const int middle = row.y + row.height / 2;
    const std::vector<std::string_view> columns = Split(text, '\t');
    centred = centred || List.shape.centred;
    const int inset = centred ? (row.width - Menu_LineWidth(font, columns[0])) / 2 : TextInset;
    Menu_DrawLine(row.drawable, font, row.x + inset, middle, columns[0], Colour::White);
    if (columns.size() > 1)
        Menu_DrawLine(row.drawable, font, row.x + List.shape.secondColumn, middle, columns[1], Colour::White);
}

GrBox RowBox(int row) { return {Border, Border + row * RowPitch, List.shape.width, RowHeight}; }

// The top that the rows' painters are given lies a pixel inside the row's box.
constexpr int EntryTopInBox = 1;
// Where the rows' own texts stand in the list window.
constexpr int SingleTextBaseline = 14;  // below the entry's top

// A text alone in its row, without pictures, is centred in the list; others keep the columns of the list.
bool IsSingleText(std::string_view text) { return text.find('\t') == text.npos && text.find('{') == text.npos; }

void DrawSingleText(DrawableId window, int y, std::string_view text) {
    GrSetGCForeground(Gui_GcDraw, Colour::White);
    Gui_DrawText(window, Gui_GcDraw, List.shape.width / 2, y + SingleTextBaseline, text, TextMode::Centred);
}

bool IsLabelImageList(SideMenu menu, int key) { return Holds(LabelImageLists, menu, key); }

// Entry `entry` of the open list, in white from `x` at the entry's top `y` in the row `window`: the language's label
// picture of its variant where there is one that fits the row, else its text.
void Menu_DrawListItemLabel(const MenuCanvas& window, int entry, int x, int y) {
    const ListItemLabel label = Menu_GetListItemLabel(entry);
    // A label file is a whole key's picture; its ink alone goes into the row, where it fits.
    const GrBox ink = label.image ? Menu_GetCachedInkBox() : GrBox{};  // of the picture that the look-up noted
    if (label.image && ink.height <= RowHeight) {
        Menu_DrawLabelImage(window.drawable, {x - ink.x, y - ink.y}, *label.image, ColourId::White);
    } else {
        Menu_DrawLine(window.drawable, MenuFonts().front(), x, window.y + window.height / 2,
                      TranslatedRowText(label.text), Colour::White);
    }
}

// The box of a row, its frame, and what it shows: an entry of the list, or a page arrow.
void PaintRow(int place, const ListRow& row, const RowLook& look) {
    const DrawableId canvas = ListWindow.canvas();
    const GrBox box = RowBox(place);
    Gui_FillBox(canvas, row.current ? Colour::ValueBlue : row.left ? LeftRowBox : look.box, box);
    DrawOutline(canvas, Colour::FrameOrange, box);
    if (row.entry >= 0) {
        Menu_DrawListEntry(canvas, List.key, row.entry, box.y + EntryTopInBox);
    } else if (!row.text.empty()) {
        DrawRowText({canvas, box.x, box.y, box.width, box.height, false, false}, row.text, true);
    }
}

// The rows that no longer show what they did.
void PaintRows(const std::vector<ListRow>& rows, const RowLook& look) {
    bool painted = false;
    for (int place = 0; place < std::ssize(rows); ++place) {
        if (std::exchange(List.rows[place], rows[place]) == rows[place]) continue;
        PaintRow(place, rows[place], look);
        if (rows[place].current) List.currentEdge = look.currentEdge;
        painted = true;
    }
    if (!painted) return;
    // Neighbours share their outlines, so that of the current row comes last.
    if (const auto current = std::ranges::find_if(rows, &ListRow::current); current != rows.end())
        DrawOutline(ListWindow.canvas(), List.currentEdge, RowBox(static_cast<int>(current - rows.begin())));
    ListWindow.show();
}

// The bridge between the list and its key.
constexpr GrBox Marker{ListRight - 2, 19, 6, 35};

void CreateWindows(ListShape shape, bool unfold) {
    List.shape = shape;
    if (unfold) List.current = -1;
    List.rows.assign(shape.rows, std::nullopt);
    ListWindow.create(Menu_ListBox(List.key, shape.rows, shape.width));
    // The frame grows leftwards by twentieths of the width, the odd pixels first, and downwards by two rows a step,
    // each step shown for a moment.
    const int twentieth = shape.width / (2 * UnfoldSteps), remainder = shape.width % (2 * UnfoldSteps);
    for (int step = unfold ? 0 : UnfoldSteps; step <= UnfoldSteps; ++step) {
        Menu_DrawListFrame(List.key, shape.rows, 2 * step * twentieth + remainder, RowHeight * step / UnfoldSteps);
        ListWindow.show();
        if (unfold) GrDelay(UnfoldStepMs);
    }

    List.marker.create({Marker.x, SideKeyTop(List.key) + Marker.y, Marker.width, Marker.height});
    MenuRequests.raise(MenuRequest::DrawListMarker);
}

}  // namespace

void Menu_DrawListMarker() {
    if (!List.marker.exists()) return;
    Gui_FillBox(List.marker.canvas(), Colour::Black, {0, 0, Marker.width, Marker.height});
    Gui_FillBox(List.marker.canvas(), Colour::White, {3, 3, 1, Marker.height - 7});
    List.marker.show();
}

void Menu_DrawListRowText(const MenuCanvas& row, std::string_view text) {
    DrawRowText(row, TranslatedRowText(text), false);
}

void Menu_DrawListTextAt(const MenuCanvas& row, int x, std::string_view text) {
    Menu_DrawLine(row.drawable, MenuFonts().front(), x, row.y + row.height / 2, Translate(text), Colour::White);
}

ListItemLabel Menu_GetListItemLabel(int entry) {
    if (List.key == 0 || !IsLabelImageList(MenuState.side, List.key)) return {};
    const MenuList list = Menu_ListOf(Menu_KeyOf(MenuState.side, List.key));
    if (!list.text || entry < 0 || entry >= list.count()) return {};
    std::string variant = list.text(entry);
    const MWIMAGEHDR* image = Menu_FindMenuBitmap(variant);
    return {std::move(variant), image};
}

void Menu_DrawListEntry(DrawableId window, int key, int row, int y) {
    Menu_LightEditLed();
    const MenuList list = Menu_ListOf(Menu_KeyOf(MenuState.side, key));
    if (row < 0 || row >= list.count()) return;
    const GrBox box{Border, y - EntryTopInBox, List.shape.width, RowHeight};
    const MenuCanvas entry{window, box.x, box.y, box.width, box.height, false, row == list.index.valueOr(-1)};
    if (list.drawText) {
        list.drawText(entry, row);
    } else if (IsLabelImageList(MenuState.side, key)) {
        Menu_DrawListItemLabel(entry, row, LabelLeft, y);
    } else if (list.text) {
        const std::string text = TranslatedRowText(list.text(row));
        IsSingleText(text) ? DrawSingleText(window, y, text) : DrawRowText(entry, text, false);
    }
    if (list.draw) list.draw(entry, row);
}

ListPage Menu_ListPageOf(int count, int index) {
    ListPage page;
    while (true) {
        const int room = ListPageRows - (page.moreAbove ? 1 : 0);
        page.moreBelow = count - page.first > room;
        page.entries = page.moreBelow ? room - 1 : count - page.first;
        if (!page.moreBelow || index < page.first + page.entries) return page;
        page.first += page.entries;
        page.moreAbove = true;
    }
}

int Menu_ListPositionOf(int count, int index) {
    int pagesBefore = 0;
    for (ListPage page = Menu_ListPageOf(count, 0); page.moreBelow && index >= page.first + page.entries;
         page = Menu_ListPageOf(count, page.first + page.entries))
        ++pagesBefore;
    return index + 2 * pagesBefore;
}

int Menu_ListWidthOf(SideMenu menu, int key) {
    const auto row = std::ranges::find_if(ListWidths, [&](const ListWidthRow& row) {
        return menu >= row.first && menu <= row.last && (row.keys == AnyKey || (row.keys >> (key - 1) & 1));
    });
    return row == ListWidths.end() ? NarrowWidth : row->width;
}

GrBox Menu_ListBox(int key, int rows, int textWidth) {
    const int width = textWidth + 2 * Border;
    const int height = rows * RowPitch + 8;
    const int shortListDrop = rows == 1 ? 21 : rows == 2 ? 11 : 0;
    const int top = SideKeyTop(key) + height <= LowestBottom ? SideKeyTop(key) + shortListDrop : LowestBottom - height;
    return {ListRight - width, top, width, height};
}

namespace {

enum class Rows { Changed, All };

// Has the rows of the two entries painted again at the next repaint.
void ForgetRowsOf(int newEntry, int previousEntry) {
    for (std::optional<ListRow>& row : List.rows)
        if (row && row->entry >= 0 && (row->entry == newEntry || row->entry == previousEntry)) row->stale = true;
}

bool RepaintList(Rows rows, const RowLook& look) {
    const MenuList list = Menu_ListOf(Menu_KeyOf(MenuState.side, List.key));
    const std::vector<std::string> texts = TextsOf(list);
    if (texts.empty()) return false;

    const ListShape shape = ShapeOf(list, texts);
    if (!ListWindow.exists() || shape != List.shape) CreateWindows(shape, !ListWindow.exists());
    if (rows == Rows::All) {
        List.rows.assign(shape.rows, std::nullopt);
        List.leftEntries.clear();  // every row is painted as the list opened
    }
    const int current = list.index.valueOr(-1);
    if (const int left = std::exchange(List.current, current); left != current && left >= 0 && rows != Rows::All)
        List.leftEntries.push_back(left);
    std::vector<ListRow> shown = RowsOf(texts, current, shape.rows);
    if (std::ssize(texts) <= ListPageRows)
        for (ListRow& row : shown) row.left = !row.current && std::ranges::count(List.leftEntries, row.entry) > 0;
    PaintRows(shown, look);
    return true;
}

// Every row of a list that has turned to another page.
bool Menu_DrawListEntries() { return RepaintList(Rows::All, TurnedPageRows); }

}  // namespace

bool Menu_OpenSideList(int key) {
    if (Menu_IsListShown()) return true;  // a list is never opened twice; another key's is taken down first
    const MenuItemRecord& definition = Menu_KeyOf(MenuState.side, key);
    if (definition.greyed() || definition.hidden() || Menu_ListOf(definition).count() <= 0) return false;
    List.key = key;
    // The key stands out towards its list, then the list unfolds beside it with its rows.
    Menu_MoveListKey(key);
    if (RepaintList(Rows::All, OpenedRows)) {
        MenuRequests.clear(MenuRequest::RebuildList);  // every row has just been painted
        return true;
    }
    Menu_CloseSideList(key);
    return false;
}

// The panels that the list covered are painted again; the measurement bar, which a list may reach over, is filled
// again as when the side menu closes.
void Menu_DestroyListWindows() {
    List.marker.destroy();
    ListWindow.destroy();
    MeasBarRefillFlag = true;
    Disp_RequestShownPanelsRepaint(false);
}

void Menu_CloseSideList(int key) {
    if (key == 0 || key != List.key) return;
    List.key = 0;
    Menu_DestroyListWindows();
    Menu_MoveListKey(0);
    Menu_DrawSideItem(key);
}

void Menu_NoteWideList() {
    if (List.shape.width > WideListWidth) Disp_WidePanelRedraw.raise(WidePanel::UnderWideList);
}

int Menu_ShownListKey() { return List.key; }
bool Menu_IsListShown() { return List.key != 0; }

bool Menu_RebuildSideList() {
    if (MenuRequests.test(MenuRequest::RedrawListPage)) return Menu_DrawListEntries();
    return RepaintList(Rows::All, OpenedRows);
}
bool Menu_RedrawListSelection(int key, int newEntry, int previousEntry) {
    if (key != 0 && key == List.key) ForgetRowsOf(newEntry, previousEntry);
    return RepaintList(Rows::Changed, OpenedRows);
}
