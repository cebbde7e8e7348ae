// The event table on the screen: a page of 17 packets of the table bus under its heading line, the same cells as the
// CSV export, each column at its place. It follows the decode results and the stored page.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/text.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/event_table.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/storage/setup/bus_identifiers.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_state.h"

namespace {

// Over the waveform area, left of the side menu, which stays readable beside it.
constexpr GrBox TableBox{35, 25, 625, 362};
constexpr int PageRows = 17;
constexpr int HeadingBaseline = 25;
constexpr int FirstRowBaseline = 56;
constexpr int RowPitch = 17;
constexpr int RuleInset = 6, RuleDrop = 10;  // the rule under the heading
constexpr int FooterRuleY = 333;             // the rule under the page's last row
// The cursor row's band: from above its text's baseline, between the table's margin and the scroll bar.
constexpr int HighlightRise = 13, HighlightX = 13, HighlightWidth = 591, HighlightHeight = 16;
constexpr GrColour Background = Colour::DarkGrey;
constexpr GrColour Highlight = Colour::Grey;
constexpr GrColour RuleColour = Colour::White;
constexpr GrColour KnobColour = Colour::FrameOrange;  // also the byte view's address and bytes
// The scroll bar at the right of the table: its track, and a knob as long as the page's share of the rows.
constexpr GrBox ScrollTrack{TableBox.width - 17, 39, 13, 291};
constexpr int ShortestKnob = 22;
// The byte view beside the table: 16 rows of 16 bytes of the selected packet under its address.
constexpr GrBox ByteViewBox{123, TableBox.y, 517, 362};
constexpr int ByteViewColumns = 16, ByteViewRows = 16;
constexpr int AddressX = 95, LabelX = 15, RowLabelX = 55, FirstCellX = 85, CellPitch = 24;
constexpr int AddressBaseline = 25, DataBaseline = 58, FirstCellBaseline = 80;
constexpr std::string_view ByteColumnsText = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";

std::atomic<bool> TableRedrawWanted{true};
BackedWindow TableWindow;
BackedWindow ByteWindow;
std::uint32_t DrawnGeneration = ~0u;
int DrawnBus = -1;

bool TableMenuShown(int bus) { return MenuState.side == SideMenu::Bus1EventTable + bus; }

std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    for (std::size_t comma; (comma = line.find(',')) != std::string_view::npos; line.remove_prefix(comma + 1))
        fields.emplace_back(line.substr(0, comma));
    return fields;
}

// The knob's length and place: the page's share of the rows, at least ShortestKnob long, within the track.
void Bus_DrawTableScrollBar(DrawableId canvas, int rows, int top) {
    Gui_FillBox(canvas, Background, ScrollTrack);
    GrSetGCForeground(Gui_GcDraw, RuleColour);
    GrRect(canvas, Gui_GcDraw, ScrollTrack.x, ScrollTrack.y, ScrollTrack.width, ScrollTrack.height);
    const int track = ScrollTrack.height - 2;
    int length = track, y = 0;
    if (rows > PageRows) {
        const int share = PageRows * track / rows + 1;
        length = std::max(share, ShortestKnob);
        y = static_cast<int>(static_cast<float>(top) * static_cast<float>(track - share) /
                             static_cast<float>(rows - PageRows));
        y = std::min(y, track - length);
    }
    Gui_FillBox(canvas, KnobColour, {ScrollTrack.x + 1, ScrollTrack.y + 1 + y, ScrollTrack.width - 2, length});
}

// Texts at their columns, on one baseline.
void DrawAt(DrawableId canvas, const BusTableRow& cells, int y) {
    for (const BusTableCell& cell : cells)
        Gui_DrawText(canvas, Gui_GcTextWhite, cell.x, y, cell.screen, TextMode::Left);
}

// The heading line over the rule, on a cleared window.
void Bus_DrawTableHeader(DrawableId canvas, const BusTableRow& headings) {
    Gui_FillBox(canvas, Background, {0, 0, TableBox.width, TableBox.height});
    GrSetGCForeground(Gui_GcDraw, RuleColour);
    const int ruleEnd = TableBox.width - RuleInset - 1;
    GrLine(canvas, Gui_GcDraw, RuleInset, HeadingBaseline + RuleDrop, ruleEnd, HeadingBaseline + RuleDrop);
    GrLine(canvas, Gui_GcDraw, RuleInset, FooterRuleY, ruleEnd, FooterRuleY);
    DrawAt(canvas, headings, HeadingBaseline);
}

// The page's rows under the heading, the cursor's row highlighted. An empty table has no cursor.
void Bus_DrawTableRows(DrawableId canvas, const std::vector<BusTableRow>& rows, int cursor) {
    if (rows.empty()) return;
    Gui_FillBox(canvas, Highlight,
                {HighlightX, FirstRowBaseline - HighlightRise + cursor * RowPitch, HighlightWidth, HighlightHeight});
    for (std::size_t i = 0; i < rows.size(); ++i)
        DrawAt(canvas, rows[i], FirstRowBaseline + static_cast<int>(i) * RowPitch);
}

// The heading line of a type, each heading at its column in the language of the interface.
BusTableRow Headings(BusType type, const BusTableLayout& layout) {
    const std::vector<std::string> names = Fields(Bus_TableHeaderText(type, layout));
    const std::vector<int> columns = Bus_TableHeadingColumns(type, layout);
    BusTableRow headings;
    for (std::size_t i = 0; i < names.size() && i < columns.size(); ++i)
        headings.push_back({.text = names[i], .screen = Translate(names[i]), .x = columns[i]});
    return headings;
}

// Creates the table bus's window when it has none, and draws its heading, its page of rows and its scroll bar.
void Bus_OpenEventTable(int bus) {
    if (!TableWindow.exists()) TableWindow.create(TableBox);
    const auto b = static_cast<std::size_t>(bus);
    const BusTableLayout layout = Bus_TableLayoutOf(bus);
    BusTableRow headings;
    std::vector<BusTableRow> rows;
    {
        const std::scoped_lock lock(EventTableLock);
        const BusDecodeResult& result = BusResults[b];
        headings = Headings(result.type, layout);
        // Only the page is formatted.
        const int count = std::min(static_cast<int>(result.packets.size()), MaxBusPackets);
        const TablePage page = Bus_ClampPage({BusEventTable.cursorRow[b], BusEventTable.topRow[b]}, count);
        BusEventTable.cursorRow[b] = static_cast<std::int8_t>(page.cursor);
        BusEventTable.topRow[b] = static_cast<std::int16_t>(page.top);
        BusEventTable.rowCount[b] = static_cast<std::int16_t>(count);
        for (int i = page.top; i < std::min(count, page.top + PageRows); ++i)
            rows.push_back(Bus_TableRowCells(result, result.packets[static_cast<std::size_t>(i)], layout));
        DrawnGeneration = BusResultGeneration[b];
    }
    const DrawableId canvas = TableWindow.canvas();
    Bus_DrawTableHeader(canvas, headings);
    Bus_DrawTableRows(canvas, rows, BusEventTable.cursorRow[b]);
    Bus_DrawTableScrollBar(canvas, BusEventTable.rowCount[b], BusEventTable.topRow[b]);
    TableWindow.show();
}

// The headings, the column numbers and the rule under the address.
void Bus_DrawByteViewFrame(DrawableId canvas) {
    Gui_DrawText(canvas, Gui_GcTextWhite, LabelX, AddressBaseline, "Address", TextMode::Left);
    Gui_DrawText(canvas, Gui_GcTextWhite, LabelX, DataBaseline, "Data", TextMode::Left);
    Gui_DrawText(canvas, Gui_GcTextWhite, FirstCellX, DataBaseline, ByteColumnsText, TextMode::Left);
    GrSetGCForeground(Gui_GcDraw, RuleColour);
    GrLine(canvas, Gui_GcDraw, 6, AddressBaseline + 10, ByteViewBox.width - 7, AddressBaseline + 10);
}

// The packet's address and its bytes, sixteen a row under the row's first index.
void Bus_DrawByteViewData(DrawableId canvas, const std::string& address, const std::vector<std::string>& bytes) {
    GrSetGCForeground(Gui_GcDraw, KnobColour);
    Gui_DrawText(canvas, Gui_GcDraw, AddressX, AddressBaseline, address, TextMode::Left);
    for (int r = 0; r < ByteViewRows; ++r) {
        const int y = FirstCellBaseline + r * RowPitch;
        Gui_DrawText(canvas, Gui_GcTextWhite, RowLabelX, y, Format("%X0", r), TextMode::Left);
        for (int j = 0; j < ByteViewColumns; ++j) {
            const auto index = static_cast<std::size_t>(r * ByteViewColumns + j);
            if (index < bytes.size())
                Gui_DrawText(canvas, Gui_GcDraw, FirstCellX + j * CellPitch, y, bytes[index], TextMode::Left);
        }
    }
}

void Bus_OpenByteView(int bus) {
    const auto b = static_cast<std::size_t>(bus);
    std::string address;
    std::vector<std::string> bytes;
    {
        const std::scoped_lock lock(EventTableLock);
        const BusDecodeResult& result = BusResults[b];
        const int selected = BusEventTable.topRow[b] + BusEventTable.cursorRow[b];
        if (selected >= 0 && selected < static_cast<int>(result.packets.size())) {
            const BusPacket& packet = result.packets[static_cast<std::size_t>(selected)];
            address = Bus_PacketAddressHex(packet);
            bytes = Bus_PacketBytesHex(result, packet);
        }
    }
    if (!ByteWindow.exists()) ByteWindow.create(ByteViewBox);
    const DrawableId canvas = ByteWindow.canvas();
    Gui_FillBox(canvas, Background, {0, 0, ByteViewBox.width, ByteViewBox.height});
    Bus_DrawByteViewFrame(canvas);
    Bus_DrawByteViewData(canvas, address, bytes);
    ByteWindow.show();
}

}  // namespace

TablePage Bus_ClampPage(TablePage page, int rows) {
    // A cursor past the last row goes to it, on the first page; the last page is full, and a short table is shown
    // from its first packet; the cursor is on the page.
    if (page.cursor >= rows) {
        page.cursor = rows - 1;
        page.top = 0;
    }
    page.top = std::clamp(page.top, 0, std::max(rows - PageRows, 0));
    page.cursor = std::clamp(page.cursor, 0, PageRows - 1);
    return page;
}

TablePage Bus_ScrollPage(TablePage page, int rows, int steps) {
    if (steps == 0 || rows <= 0) return page;
    const int selected = std::clamp(page.top + page.cursor + steps, 0, rows - 1);
    page.top = std::clamp(page.top, 0, std::max(rows - PageRows, 0));
    // The cursor moves within the page; past its ends the page turns so that the selected packet stays in it.
    if (selected < page.top) page.top = selected;
    if (selected >= page.top + PageRows) page.top = selected - (PageRows - 1);
    page.cursor = selected - page.top;
    return page;
}

void Bus_ScrollEventTable(int steps) {
    const auto b = static_cast<std::size_t>(BusTableBus % BusCount);
    const TablePage page = Bus_ScrollPage({BusEventTable.cursorRow[b], BusEventTable.topRow[b]},
                                          BusEventTable.rowCount[b], static_cast<std::int8_t>(steps));
    BusEventTable.previousCursorRow[b] = static_cast<std::uint8_t>(BusEventTable.cursorRow[b]);
    BusEventTable.cursorRow[b] = static_cast<std::int8_t>(page.cursor);
    BusEventTable.topRow[b] = static_cast<std::int16_t>(page.top);
    TableRedrawWanted = true;
}

void Bus_EventTableKey() {
    const auto b = static_cast<std::size_t>(BusTableBus % BusCount);
    BusDecodeSettings.eventTableOn[b] = static_cast<std::uint8_t>((BusDecodeSettings.eventTableOn[b] + 1) & 1);
    TableRedrawWanted = true;
}

void Bus_ByteViewKey() {
    const auto b = static_cast<std::size_t>(BusTableBus % BusCount);
    BusDecodeSettings.byteViewOn[b] = static_cast<std::uint8_t>((BusDecodeSettings.byteViewOn[b] + 1) & 1);
    TableRedrawWanted = true;
}

std::string Bus_PacketAddressHex(const BusPacket& packet) {
    if (!packet.flags.test(PacketFlag::Fields)) return {};
    return Bus_FormatValue(packet.addressBits > I2cSevenBitAddressWithRw ? 12 : 8, packet.address,
                           BusDisplayFormat::Hex);
}

std::vector<std::string> Bus_PacketBytesHex(const BusDecodeResult& result, const BusPacket& packet) {
    std::vector<std::string> bytes;
    const int count = std::clamp(packet.dataCount, 0, MaxI2cBytes);
    for (int i = 0; i < count && packet.data + i < static_cast<int>(result.words.size()); ++i)
        bytes.push_back(Format("%02X", result.word(packet, i) & 0xFF));
    return bytes;
}

void Bus_RequestTableRedraw() { TableRedrawWanted = true; }

// The table is a companion of its side menu: it goes with the menu and comes back with it while it is switched on.
void Bus_EventTableFollowMenu() {
    if (!TableWindow.exists() || TableMenuShown(BusTableBus % BusCount)) return;
    TableWindow.destroy();
    if (ByteWindow.exists()) ByteWindow.destroy();
    DrawnBus = -1;
    Disp_RequestPopupsHide();
}

void Bus_CloseEventTable() {
    const int bus = BusTableBus % BusCount;
    const bool shown = Bus_IsOn(bus) && BusDecodeSettings.eventTableOn[static_cast<std::size_t>(bus)] != 0;
    if (!shown && TableWindow.exists()) {
        TableWindow.destroy();
        DrawnBus = -1;
    }
    const bool bytesShown = shown && BusDecodeSettings.byteViewOn[static_cast<std::size_t>(bus)] != 0;
    if (!bytesShown && ByteWindow.exists()) ByteWindow.destroy();
}

void Bus_TablePaintService() {
    const int bus = BusTableBus % BusCount;
    const auto b = static_cast<std::size_t>(bus);
    if (!Bus_IsOn(bus) || !BusDecodeSettings.eventTableOn[b] || !TableMenuShown(bus)) return;
    const bool wanted = TableRedrawWanted.exchange(false);
    const std::uint32_t generation = [b] {
        const std::scoped_lock lock(EventTableLock);
        return BusResultGeneration[b];
    }();
    const bool bytesWanted = BusDecodeSettings.byteViewOn[b] != 0 && !ByteWindow.exists();
    if (TableWindow.exists() && DrawnBus == bus && !wanted && !bytesWanted && DrawnGeneration == generation) return;
    DrawnBus = bus;
    Bus_OpenEventTable(bus);
    if (BusDecodeSettings.byteViewOn[b]) Bus_OpenByteView(bus);
}
