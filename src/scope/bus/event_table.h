// The event table as text: the heading line and one line per packet, as the CSV export writes it and the remote
// listing sends it, and the value texts that the rows and the cursors share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scope/bus/decode_result.h"
#include "scope/seams/bus_hooks.h"

// Whatever decides the table's columns besides the packets.
struct BusTableLayout {
    BusDisplayFormat format = BusDisplayFormat::Hex;
    bool uartTx = true;  // the lines that have a source
    bool uartRx = true;
    bool spiMosi = true;
    bool spiMiso = true;
    bool linParityColumn = false;  // the separate-parity identifier format
    bool i2cExcludeRw = false;
    int uartDataBits = 8;
    int spiWordBits = 8;
};

// `bits` low bits of the value in the format: hexadecimal digits, binary digits, or one or two characters.
// The highest digit a value of bits 0..highestBit takes in a format (hexadecimal digits, bits or characters; -1 for
// none), and the value cut to those bits.
struct BusValueDigits {
    int highest;
    std::uint32_t value;
};
BusValueDigits Bus_ValueDigits(int highestBit, std::uint32_t value, BusDisplayFormat format);
std::string Bus_FormatValue(int bits, std::uint32_t value, BusDisplayFormat format);

// The start of a packet, from the trigger point, as "-1.250ms".
std::string Bus_FormatPacketTime(const BusDecodeResult& result, int sample);

// Every field is followed by a comma; every line ends with CR LF.
std::string Bus_TableHeaderText(BusType type, const BusTableLayout& layout);
void Bus_TableRowsText(const BusDecodeResult& result, const BusTableLayout& layout, std::string& text);

// A cell of a table row: its plain text, as the text lines carry it, and its screen form, padded or cut to its
// column's width, drawn at x in the table window.
struct BusTableCell {
    std::string text;
    std::string screen;
    int x = 0;
};
using BusTableRow = std::vector<BusTableCell>;
BusTableRow Bus_TableRowCells(const BusDecodeResult& result, const BusPacket& packet, const BusTableLayout& layout);
// Where the headings of a bus type stand in the table window, in the order of its heading line.
std::vector<int> Bus_TableHeadingColumns(BusType type, const BusTableLayout& layout);

// A text of `width` characters: cut, or filled with blanks; an empty text stays empty. Gives the length it had.
int Bus_PadField(std::string& text, int width);

// The layout that the settings of a bus give.
BusTableLayout Bus_TableLayoutOf(int bus);

// The whole table of a bus, under the results lock. Empty when the bus has no packets.
std::string Bus_BuildTableText(int bus);

// The bus whose packets the table, the export and the remote listing show.
inline int BusTableBus = 0;

// After each pass of a bus: the table's row count and the request to repaint it.
void Bus_UpdateRowCount(int bus);

enum class ExportResult { Written, Failed, NoFreeName };
// Writes the table of the table bus as Event_TableNNNN.csv in the current save folder, at the first free number; an
// empty table gives the heading line alone. `name` gets the file's name. Failures raise their file-error flags.
ExportResult Bus_WriteEventTableFile(std::string* name = nullptr);
// "Event_Table0007.csv"
std::string Bus_EventTableFileName(int number);
// The soft key's action: writes into the current save folder and says how it went.
void Bus_ExportEventTable();

// The VARIABLE knob on the event table: moves the table bus's cursor by `steps` rows, turning the page at its ends.
void Bus_ScrollEventTable(int steps);
// The page of `rows` packets after a scroll by `steps`: the cursor row in the page and the packet in its top row.
struct TablePage {
    int cursor = 0;
    int top = 0;
};
TablePage Bus_ScrollPage(TablePage page, int rows, int steps);
// The stored page kept within a table of `rows` packets, after a pass that gave fewer or a recalled setup.
TablePage Bus_ClampPage(TablePage page, int rows);
// The event table's and the byte view's on/off keys for the table bus.
void Bus_EventTableKey();
void Bus_ByteViewKey();
// The byte view's cells of a packet: its address, and two hexadecimal digits a data byte, at most 256 bytes.
std::string Bus_PacketAddressHex(const BusPacket& packet);
std::vector<std::string> Bus_PacketBytesHex(const BusDecodeResult& result, const BusPacket& packet);
