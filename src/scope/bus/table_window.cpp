// The event table on the screen: a page of 17 packets of the table bus under its heading line, the same cells as the
// CSV export, each column at its place. It follows the decode results and the stored page.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "scope/bus/bus_decode.h"
#include "scope/bus/event_table.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"

namespace {

constexpr GrBox TableBox{88, 40, 625, 362};
constexpr int PageRows = 17;
constexpr int HeadingBaseline = 25;
constexpr int FirstRowBaseline = 52;
constexpr int RowPitch = 17;
constexpr int FirstColumn = 15;
constexpr int CharacterWidth = 8;
constexpr GrColour Background = Rgb(0x42, 0x42, 0x42);
constexpr GrColour Highlight = Rgb(0x58, 0x58, 0x58);
constexpr GrColour RuleColour = Rgb(255, 255, 255);

std::atomic<bool> TableRedrawWanted{true};
BackedWindow TableWindow;
std::uint32_t DrawnGeneration = ~0u;
int DrawnBus = -1;

std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    for (std::size_t comma; (comma = line.find(',')) != std::string_view::npos; line.remove_prefix(comma + 1))
        fields.emplace_back(line.substr(0, comma));
    return fields;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t end; (end = text.find("\r\n")) != std::string_view::npos; text.remove_prefix(end + 2))
        lines.push_back(text.substr(0, end));
    return lines;
}

// Each column as wide as its widest text on the page, the first at the left edge.
void DrawLine(DrawableId canvas, const std::vector<std::string>& fields, const std::vector<int>& columns, int y) {
    for (std::size_t i = 0; i < fields.size() && i < columns.size(); ++i) {
        Gui_DrawText(canvas, Gui_GcTextWhite, columns[i], y, fields[i], TextMode::Left);
    }
}

void DrawTable(int bus) {
    const auto b = static_cast<std::size_t>(bus);
    const BusTableLayout layout = Bus_TableLayoutOf(bus);
    std::string text;
    {
        const std::scoped_lock lock(BusResultsLock);
        const BusDecodeResult& result = BusResults[b];
        text = Bus_EventTableHeader(result.type, layout);
        // Only the page is formatted.
        const int rows = static_cast<int>(result.packets.size());
        const int top = std::clamp<int>(BusEventTable.topRow[b], 0, std::max(rows - PageRows, 0));
        BusEventTable.topRow[b] = static_cast<std::int16_t>(top);
        BusEventTable.rowCount[b] = static_cast<std::int16_t>(std::min(rows, MaxBusPackets));
        BusDecodeResult page;
        page.type = result.type;
        page.sampleRate = result.sampleRate;
        page.triggerSample = result.triggerSample;
        page.lines = result.lines;
        page.words = result.words;
        page.packets.assign(result.packets.begin() + top, result.packets.begin() + std::min(rows, top + PageRows));
        Bus_EventTableRows(page, layout, text);
        DrawnGeneration = BusResultGeneration[b];
    }
    const std::vector<std::string_view> lines = Lines(text);
    std::vector<std::vector<std::string>> cells;
    for (const std::string_view line : lines) cells.push_back(Fields(line));
    std::vector<int> columns;
    for (const auto& row : cells) {
        for (std::size_t i = columns.size(); i < row.size(); ++i) columns.push_back(0);
    }
    int x = FirstColumn;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        columns[i] = x;
        std::size_t widest = 0;
        for (const auto& row : cells) widest = std::max(widest, i < row.size() ? row[i].size() : 0);
        x += static_cast<int>(widest + 2) * CharacterWidth;
    }
    const DrawableId canvas = TableWindow.canvas();
    Gui_FillBox(canvas, Background, {0, 0, TableBox.width, TableBox.height});
    const int cursor = std::clamp<int>(BusEventTable.cursorRow[b], 0, PageRows - 1);
    Gui_FillBox(canvas, Highlight, {6, FirstRowBaseline - 13 + cursor * RowPitch, TableBox.width - 12, RowPitch});
    GrSetGCForeground(Gui_GcDraw, RuleColour);
    GrLine(canvas, Gui_GcDraw, 6, HeadingBaseline + 10, TableBox.width - 7, HeadingBaseline + 10);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int y = i == 0 ? HeadingBaseline : FirstRowBaseline + static_cast<int>(i - 1) * RowPitch;
        DrawLine(canvas, cells[i], columns, y);
    }
    TableWindow.show();
}

}  // namespace

void Bus_RequestTableRedraw() { TableRedrawWanted = true; }

void Bus_EventTableFollowMenu() {}

void Bus_CloseEventTables() {
    const int bus = BusTableBus % BusCount;
    const bool shown = Bus_IsOn(bus) && BusDecodeSettings.eventTableOn[static_cast<std::size_t>(bus)] != 0;
    if (!shown && TableWindow.exists()) {
        TableWindow.destroy();
        DrawnBus = -1;
    }
}

void Bus_TablePaintService() {
    const int bus = BusTableBus % BusCount;
    const auto b = static_cast<std::size_t>(bus);
    if (!Bus_IsOn(bus) || !BusDecodeSettings.eventTableOn[b]) return;
    const bool wanted = TableRedrawWanted.exchange(false);
    const std::uint32_t generation = [b] {
        const std::scoped_lock lock(BusResultsLock);
        return BusResultGeneration[b];
    }();
    if (TableWindow.exists() && DrawnBus == bus && !wanted && DrawnGeneration == generation) return;
    if (!TableWindow.exists()) TableWindow.create(TableBox);
    DrawnBus = bus;
    DrawTable(bus);
}
