/*
 * Turns decoded packets into event table rows, each cell in two forms: plain text for the
 * comma-separated lines, and a screen text with its x position. Bus_TableRowCells puts the time
 * first and hands the packet to the row function of its bus type, which adds cells through
 * RowCells; Bus_TableRowsText then joins the plain forms. For one type and layout, the heading
 * text, the row cells and the heading positions must agree in number and order of columns.
 * Functions that read the shared BusResults do so under EventTableLock.
 */
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/event_table.h"
#include "scope/storage/setup/bus_identifiers.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view BlankField = "  ";
constexpr int HexDigitBits = 4;
constexpr int TimeDigits = 4;
constexpr int DlcBits = 4, CanCrcBits = 15;
constexpr int LinParityBits = LinProtectedIdBits - LinIdBits;
constexpr int ByteBits = 8;
constexpr int WordBits = 32;
constexpr int DataGroupBytes = 2;

void Bus_TableAppendField(std::string& text, std::string_view field) {
    text += field;
    text += ',';
}

// Between the groups of one field: a blank in place of the comma.
void Bus_TableAppendWord(std::string& text, std::string_view word) {
    text += word;
    text += ' ';
}

void Bus_TableEndLine(std::string& text) { text += LineEnd; }

std::string Hex(int bits, std::uint32_t value) { return Bus_FormatValue(bits, value, BusDisplayFormat::Hex); }

// The data bytes in groups of two, "1234 56".
std::string DataGroups(const BusDecodeResult& result, const BusPacket& packet) {
    std::string text;
    std::string group;
    for (int i = 0; i < packet.dataCount; ++i) {
        if (i > 0 && i % DataGroupBytes == 0) {
            Bus_TableAppendWord(text, group);
            group.clear();
        }
        group += Hex(ByteBits, result.word(packet, i));
    }
    // The last group, full or not, is added without a blank after it. No data bytes give an empty
    // text.
    return text + group;
}

std::string AllBytes(const BusDecodeResult& result, const BusPacket& packet) {
    std::string text;
    for (int i = 0; i < packet.dataCount; ++i) text += Hex(ByteBits, result.word(packet, i));
    return text;
}

// `first` is an index into the result's whole word list, so one function serves both SPI lines.
// The caller must keep first + count within that list. The words run together with no blank
// between them.
std::string Words(const BusDecodeResult& result, int first, int count, int bits, BusDisplayFormat format) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += Bus_FormatValue(bits, result.words[static_cast<std::size_t>(first + i)], format);
    return text;
}

// Where each column starts in the table window, and how many characters its cells take there.
struct Column {
    int x;
    int width;
};
constexpr Column TimeColumn{15, 9};
constexpr int ValueX = 103;
constexpr Column UartColumns[]{{ValueX, 16}, {231, 16}, {359, 15}};
constexpr Column I2cColumns[]{{ValueX, 9}, {239, 9}, {319, 13}, {509, 9}};
constexpr Column SpiColumns[]{{ValueX, 16}, {359, 16}};
constexpr Column ParallelColumn{ValueX, 9};
constexpr Column CanColumns[]{{ValueX, 20}, {253, 9}, {293, 20}, {473, 9}, {523, 9}};
// LIN: identifier, parity, data, checksum, errors; without the parity column the later ones move left.
constexpr Column LinColumns[]{{ValueX, 14}, {193, 5}, {253, 19}, {413, 9}, {493, 14}};
// Moves the data column from 253 to 193, where the parity column would stand; checksum goes to 353
// and errors to 433.
constexpr int LinParityShift = 60;
// A cell whose value is missing on screen: the UART and SPI lines.
constexpr std::string_view ScreenBlankValue = "      ";
// On screen the SPI words are cut to the first ones, the I2C data to its first bytes.
constexpr std::size_t ScreenSpiCharacters = 16;
constexpr int ScreenI2cBytes = 4;

// The cells of one row, in both forms: the plain text of the table's text, and the padded text at its column.
class RowCells {
public:
    // Keeps a reference, so the row must outlive this object.
    explicit RowCells(BusTableRow& row) : row_(row) {}
    void add(std::string text, Column column) {
        std::string screen = text;
        // Padding leaves an empty text empty, so a row passes " " to get a cell of blanks over the
        // whole column.
        Bus_PadField(screen, column.width);
        addBoth(std::move(text), std::move(screen), column.x);
    }
    // Neither pads nor cuts: the caller gives the screen text in its final form.
    void addBoth(std::string text, std::string screen, int x) {
        row_.push_back({.text = std::move(text), .screen = std::move(screen), .x = x});
    }

private:
    BusTableRow& row_;
};

Column Shifted(Column column, int by) { return {column.x - by, column.width}; }

// A UART row shows the lines that have a source and found frames in the pass; a line without them is a blank field.
void UartRow(const BusDecodeResult& result, const BusPacket& p, const BusTableLayout& layout, RowCells& cells) {
    const auto value = [&](std::size_t line) {
        std::string text =
            p.lineHas[line] ? Bus_FormatValue(layout.uartDataBits, p.lineValue[line], layout.format) : std::string();
        // Also an ASCII value that starts with the byte 0.
        if (text.empty() || text.front() == '\0') text = ScreenBlankValue;
        return text;
    };
    // Asks about the whole pass, not this packet. If Tx had frames in the pass but not in this
    // packet, the cell gets the six blanks of value(); if Tx had none at all, it gets the blank
    // field.
    const auto found = [&](std::size_t line) { return !result.segments[line].empty(); };
    // The Rx line is decode line 1 when both lines have a source, line 0 when it is alone.
    const std::size_t rxLine = layout.uartTx ? 1 : 0;
    const bool tx = layout.uartTx && found(0);
    const bool rx = layout.uartRx && found(rxLine);
    const auto blank = [&](Column column) {
        // The plain text still gets a field, so the later columns keep their place under the
        // headings.
        cells.addBoth(std::string(BlankField), std::string(UartColumns[0].width, ' '), column.x);
    };
    tx ? cells.add(value(0), UartColumns[0]) : blank(UartColumns[0]);
    rx ? cells.add(value(rxLine), UartColumns[1]) : blank(UartColumns[1]);
    // A packet with both flags shows the parity error.
    cells.add(p.flags.test(PacketFlag::ParityError) ? "Parity Error"
              : p.flags.test(PacketFlag::Glitch)    ? "Error Frame"
                                                    : " ",
              UartColumns[2]);
}

// On screen: the first bytes as one value, "...." when there are more.
std::string ScreenI2cData(const BusDecodeResult& result, const BusPacket& p, BusDisplayFormat format) {
    if (!p.flags.test(PacketFlag::Fields)) return " ";
    // Four bytes are as many as the 32-bit value can hold.
    const int shown = std::min(p.dataCount, ScreenI2cBytes);
    std::uint32_t value = 0;
    // The first byte ends up highest: 0x12 then 0x34 give 0x1234, shown over 16 bits as "1234".
    for (int i = 0; i < shown; ++i) value = value << ByteBits | (result.word(p, i) & 0xFF);
    std::string text = Bus_FormatValue(ByteBits * shown, value, format);
    if (p.dataCount > ScreenI2cBytes) text += "....";
    return text;
}

void I2cRow(const BusDecodeResult& result, const BusPacket& p, const BusTableLayout& layout, RowCells& cells) {
    cells.add(p.flags.test(PacketFlag::RepeatedStart) ? "x" : " ", I2cColumns[0]);
    const bool fields = p.flags.test(PacketFlag::Fields);
    const int shift = layout.i2cExcludeRw ? 1 : 0;
    // Leaving out the R/W bit drops the lowest bit and one bit of width: 0xA1 with addressBits 8
    // becomes 0x50 over 7 bits, shown in hexadecimal as "50".
    cells.add(fields ? Bus_FormatValue(p.addressBits - shift, p.address >> shift, layout.format) : " ", I2cColumns[1]);
    std::string screen = ScreenI2cData(result, p, layout.format);
    Bus_PadField(screen, I2cColumns[2].width);
    // The plain text carries all the bytes in hexadecimal whatever the layout's format; the screen
    // text follows the format and is cut to the column.
    cells.addBoth(AllBytes(result, p), std::move(screen), I2cColumns[2].x);
    cells.add(p.flags.test(PacketFlag::MissingAck) ? "x" : " ", I2cColumns[3]);
}

// A word list on screen: its first characters, "..." when it goes on.
std::string ScreenWords(const std::string& words) {
    std::string text = words;
    // A text of 20 characters becomes 16 and three dots, 19 in all; one of exactly 16 stays whole.
    if (text.size() > ScreenSpiCharacters) {
        text.resize(ScreenSpiCharacters);
        text.append(3, '.');
    }
    return text;
}

void SpiRow(const BusDecodeResult& result, const BusPacket& p, const BusTableLayout& layout, RowCells& cells) {
    const auto line = [&](bool on, int first, int count, Column column) {
        // A line that is switched off still adds its cell, so MISO stays the second value column
        // when MOSI is off.
        if (!on) return cells.addBoth(std::string(BlankField), std::string(ScreenBlankValue), column.x);
        std::string words = Words(result, first, count, layout.spiWordBits, layout.format);
        std::string screen = ScreenWords(words);
        // The screen text goes in unpadded, so its length varies with the number of words.
        cells.addBoth(std::move(words), std::move(screen), column.x);
    };
    // The words of both lines lie in the same list; p.data and p.miso are their start indices.
    line(layout.spiMosi, p.data, p.dataCount, SpiColumns[0]);
    line(layout.spiMiso, p.miso, p.misoCount, SpiColumns[1]);
}

std::string CanIdentifier(const BusPacket& p) {
    // The first match wins: a frame whose fields were read shows its identifier even if an error
    // flag is also set. Without fields, overload and bit stuffing are named before the general
    // error frame.
    if (p.flags.test(PacketFlag::Fields)) return Hex(p.extended ? CanExtendedIdBits : CanStandardIdBits, p.identifier);
    if (p.flags.test(PacketFlag::Overload)) return "Overload Frame";
    if (p.flags.test(PacketFlag::StuffError)) return "Bit Stuffing Error";
    if (p.flags.test(CanErrorFrame)) return "Error Frame";
    return " ";
}

void CanRow(const BusDecodeResult& result, const BusPacket& p, RowCells& cells) {
    const bool fields = p.flags.test(PacketFlag::Fields);
    cells.add(CanIdentifier(p), CanColumns[0]);
    cells.add(fields ? Hex(DlcBits, p.dlc) : " ", CanColumns[1]);
    // A remote frame shows this text in place of data, whatever its data count; its DLC still has
    // its own cell.
    if (p.flags.test(PacketFlag::RemoteFrame)) {
        cells.add("Remote Frame", CanColumns[2]);
    } else {
        cells.add(p.dataCount > 0 ? DataGroups(result, p) : std::string(BlankField), CanColumns[2]);
    }
    // A frame cut by an error has no CRC of its own.
    const bool whole = fields && !p.flags.test(PacketFlag::StuffError | CanErrorFrame);
    cells.add(whole ? Hex(CanCrcBits, p.crc) : " ", CanColumns[3]);
    cells.add(p.flags.test(PacketFlag::MissingAck) ? "x" : " ", CanColumns[4]);
}

std::string LinErrors(const BusPacket& p) {
    constexpr std::pair<PacketFlag, std::string_view> Names[]{
        {PacketFlag::LinSyncError, "Sync Error"},
        {PacketFlag::LinParityError, "Parity Error"},
        {PacketFlag::LinChecksumError, "Checksum Error"},
        {PacketFlag::LinHeaderTimeError, "Header Time Error"},
        {PacketFlag::LinFrameTimeError, "Frame Time Error"},
    };
    std::string text;
    for (const auto& [flag, name] : Names) {
        if (!p.flags.test(flag)) continue;
        // The names are joined by the same comma that separates fields. The errors column is the
        // last one, so a second name moves no other column.
        if (!text.empty()) text += ',';
        text += name;
    }
    return text.empty() ? " " : text;
}

void LinRow(const BusDecodeResult& result, const BusPacket& p, const BusTableLayout& layout, RowCells& cells) {
    const bool wakeUp = p.flags.test(PacketFlag::LinWakeUp);
    const bool fields = p.flags.test(PacketFlag::Fields);
    // Without a parity column the identifier is shown at its protected width, parity bits
    // included. With the column, the identifier is masked to its own bits and the parity gets a
    // cell of its own.
    const int idBits = layout.linParityColumn ? LinIdBits : LinProtectedIdBits;
    const std::uint32_t id = layout.linParityColumn ? p.identifier & LinIdMask : p.identifier;
    const int shift = layout.linParityColumn ? 0 : LinParityShift;
    // A wake-up takes precedence over fields, and the parity cell then stays blank as well.
    cells.add(wakeUp ? "Wakeup" : fields ? Hex(idBits, id) : " ", LinColumns[0]);
    // The cell is left out entirely, not blanked, when the layout has no parity column; the
    // heading text does the same.
    if (layout.linParityColumn) cells.add(fields && !wakeUp ? Hex(LinParityBits, p.parityBits) : " ", LinColumns[1]);
    cells.add(p.dataCount > 0 ? DataGroups(result, p) : std::string(BlankField), Shifted(LinColumns[2], shift));
    // A header without data and with checksum 0 shows a blank rather than "00"; with data, a
    // checksum of 0 is shown.
    const bool hasChecksum = fields && (p.dataCount > 0 || p.checksum != 0);
    cells.add(hasChecksum ? Hex(ByteBits, p.checksum) : " ", Shifted(LinColumns[3], shift));
    cells.add(LinErrors(p), Shifted(LinColumns[4], shift));
}

}  // namespace

BusValueDigits Bus_ValueDigits(int highestBit, std::uint32_t value, BusDisplayFormat format) {
    // A highest bit of -1 means no bits, and the value becomes 0. More than 32 bits count as 32.
    const int bits = std::clamp(highestBit + 1, 0, WordBits);
    // Shifting a 32-bit one by 32 is undefined, so a full-width value skips the mask.
    if (bits < WordBits) value &= (1u << bits) - 1u;
    switch (format) {
    // Rounds up to whole digits: 9 bits give (9 + 3) / 4 = 3 digits, so the highest is 2. Zero
    // bits still give one digit.
    case BusDisplayFormat::Hex: return {std::max(1, (bits + HexDigitBits - 1) / HexDigitBits) - 1, value};
    case BusDisplayFormat::Binary: return {bits - 1, value};
    // More than 8 bits take two characters, so a 9-bit UART value is shown as two, the high one
    // first.
    case BusDisplayFormat::Ascii: return {bits == 0 ? -1 : bits > ByteBits ? 1 : 0, value};
    }
    // Reached for a format outside the enumeration; Bus_FormatValue then returns an empty text.
    return {-1, value};
}

std::string Bus_FormatValue(int bits, std::uint32_t value, BusDisplayFormat format) {
    // The value is cut to its bits before the digits are taken: 0x3A5 over 9 bits becomes 0x1A5
    // and prints as "1A5".
    const BusValueDigits digits = Bus_ValueDigits(bits - 1, value, format);
    value = digits.value;
    std::string text;
    switch (format) {
    case BusDisplayFormat::Hex: {
        for (int d = digits.highest; d >= 0; --d) text += "0123456789ABCDEF"[(value >> (d * HexDigitBits)) & 0xF];
        break;
    }
    case BusDisplayFormat::Binary:
        for (int d = digits.highest; d >= 0; --d) text += ((value >> d) & 1) ? '1' : '0';
        break;
    case BusDisplayFormat::Ascii:
        // A character may be the zero byte, so the text can hold zeros and must be handled by its
        // length. UartRow tests for one at the front.
        for (int d = digits.highest; d >= 0; --d) text += static_cast<char>((value >> (d * ByteBits)) & 0xFF);
        break;
    }
    return text;
}

std::string Bus_FormatPacketTime(const BusDecodeResult& result, int sample) {
    // Without a sample rate there is no time to give, and the division below must not run.
    if (result.sampleRate <= 0) return " ";
    // The trigger is time zero, so an earlier packet has a negative time: sample 3750 with the
    // trigger at 5000 is 1250 samples before it.
    return Fmt_SiValueUnchecked((sample - result.triggerSample) / result.sampleRate, "s", TimeDigits);
}

int Bus_PadField(std::string& text, int width) {
    const int length = static_cast<int>(text.size());
    // The resize both fills and cuts: "1A5" at width 9 gains six blanks and the call returns 3. A
    // negative width counts as 0 and empties the text.
    if (length > 0) text.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return length;
}

std::string Bus_TableHeaderText(BusType type, const BusTableLayout& layout) {
    std::string text;
    // The text lines carry the headings in English; the table window shows them translated.
    Bus_TableAppendField(text, N_("Time"));
    // Each case must name its columns in the order in which the row function of that type adds its
    // cells, or the values slip under the wrong headings. The UART and SPI headings stay even when
    // a line is off, because the rows keep a blank field for it.
    switch (type) {
    case BusType::Uart:
        for (const char* name : {"Tx", "Rx", N_("Errors")}) Bus_TableAppendField(text, name);
        break;
    case BusType::I2c:
        for (const char* name : {N_("Repeat Start"), N_("Address"), N_("Data"), N_("Missing Ack")})
            Bus_TableAppendField(text, name);
        break;
    case BusType::Spi:
        for (const char* name : {"MOSI", "MISO"}) Bus_TableAppendField(text, name);
        break;
    case BusType::Parallel: Bus_TableAppendField(text, N_("Data")); break;
    case BusType::Can:
    case BusType::CanFd:
        for (const char* name : {N_("Identifier"), "DLC", N_("Data"), "CRC", N_("Missing Ack")})
            Bus_TableAppendField(text, name);
        break;
    case BusType::Lin:
        Bus_TableAppendField(text, N_("Identifier"));
        // Depends on the same layout flag as the cell in LinRow; the two must change together.
        if (layout.linParityColumn) Bus_TableAppendField(text, N_("Parity"));
        for (const char* name : {N_("Data"), N_("Checksum"), N_("Errors")}) Bus_TableAppendField(text, name);
        break;
    }
    Bus_TableEndLine(text);
    return text;
}

BusTableRow Bus_TableRowCells(const BusDecodeResult& result, const BusPacket& p, const BusTableLayout& layout) {
    BusTableRow row;
    RowCells cells(row);
    cells.add(Bus_FormatPacketTime(result, p.start), TimeColumn);
    switch (result.type) {
    case BusType::Uart: UartRow(result, p, layout, cells); break;
    case BusType::I2c: I2cRow(result, p, layout, cells); break;
    case BusType::Spi: SpiRow(result, p, layout, cells); break;
    case BusType::Can:
    case BusType::CanFd: CanRow(result, p, cells); break;
    case BusType::Lin: LinRow(result, p, layout, cells); break;
    case BusType::Parallel:
        // The width comes from the packet itself, not from the layout as it does for UART and SPI.
        cells.add(Bus_FormatValue(p.valueBits, p.lineValue[0], layout.format), ParallelColumn);
        break;
    }
    return row;
}

void Bus_TableRowsText(const BusDecodeResult& result, const BusTableLayout& layout, std::string& text) {
    // Appends to what `text` already holds, so a caller can put the heading line there first.
    for (const BusPacket& p : result.packets) {
        for (const BusTableCell& cell : Bus_TableRowCells(result, p, layout)) Bus_TableAppendField(text, cell.text);
        Bus_TableEndLine(text);
    }
}

std::vector<int> Bus_TableHeadingColumns(BusType type, const BusTableLayout& layout) {
    const auto xs = [](std::initializer_list<Column> columns) {
        // The time column comes first for every type, as in the heading text and the rows.
        std::vector<int> out{TimeColumn.x};
        for (const Column c : columns) out.push_back(c.x);
        return out;
    };
    switch (type) {
    case BusType::Uart: return xs({UartColumns[0], UartColumns[1], UartColumns[2]});
    case BusType::I2c: return xs({I2cColumns[0], I2cColumns[1], I2cColumns[2], I2cColumns[3]});
    case BusType::Spi: return xs({SpiColumns[0], SpiColumns[1]});
    case BusType::Parallel: return xs({ParallelColumn});
    case BusType::Can:
    case BusType::CanFd: return xs({CanColumns[0], CanColumns[1], CanColumns[2], CanColumns[3], CanColumns[4]});
    case BusType::Lin:
        if (layout.linParityColumn)
            return xs({LinColumns[0], LinColumns[1], LinColumns[2], LinColumns[3], LinColumns[4]});
        // Uses the shift that LinRow applies to its cells, so headings and cells stay aligned.
        return xs({LinColumns[0], Shifted(LinColumns[2], LinParityShift), Shifted(LinColumns[3], LinParityShift),
                   Shifted(LinColumns[4], LinParityShift)});
    }
    // A type outside the enumeration gets the time column alone.
    return xs({});
}

BusTableLayout Bus_TableLayoutOf(int bus) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    BusTableLayout layout;
    switch (BusDecodeSettings.protocol[b].type) {
    case BusType::Uart: layout.format = BusUartParams.format[b]; break;
    case BusType::I2c: layout.format = BusI2cParams.format[b]; break;
    case BusType::Spi: layout.format = BusSpiParams.format[b]; break;
    case BusType::Can: layout.format = BusCanParams.format[b]; break;
    case BusType::Lin: layout.format = BusLinParams.format[b]; break;
    case BusType::Parallel: layout.format = ParallelBusSettings.format[b]; break;
    // Types without a case keep the layout's default, hexadecimal.
    default: break;
    }
    // ASCII is a UART format; elsewhere a stored ASCII choice reads as hexadecimal.
    if (layout.format == BusDisplayFormat::Ascii && BusDecodeSettings.protocol[b].type != BusType::Uart) {
        layout.format = BusDisplayFormat::Hex;
    }
    // A stored number beyond the last format also falls back to hexadecimal.
    if (layout.format > BusDisplayFormat::Ascii) layout.format = BusDisplayFormat::Hex;
    // From here on the settings of all protocols are read whatever the bus type; a row function
    // uses just the ones it needs.
    layout.uartTx = BusUartParams.tx[b] != OptionalBusLine::Off;
    layout.uartRx = BusUartParams.rx[b] != OptionalBusLine::Off;
    // Code 0 stands for 9 data bits, any other code for 8.
    layout.uartDataBits = BusUartParams.dataBitsCode[b] == 0 ? 9 : 8;
    layout.spiMosi = BusSpiParams.mosi[b] != OptionalBusLine::Off;
    layout.spiMiso = BusSpiParams.miso[b] != OptionalBusLine::Off;
    // The code is one less than the word size: 7 gives 8 bits. The clamp keeps a stray code within
    // the 32 bits that a value can hold.
    layout.spiWordBits = std::clamp(BusSpiParams.wordSizeCode[b] + 1, 1, 32);
    // The parity gets its own column when the identifier is set not to include it.
    layout.linParityColumn = BusLinParams.idWithParity[b] == 0;
    layout.i2cExcludeRw = BusI2cParams.addressExcludesRw[b] != 0;
    return layout;
}

std::string Bus_BuildTableText(int bus) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    const BusTableLayout layout = Bus_TableLayoutOf(bus);
    // Held until the return, because `result` refers to the shared entry and both calls below read
    // it.
    const std::scoped_lock lock(EventTableLock);
    const BusDecodeResult& result = BusResults[b];
    if (result.packets.empty()) return {};
    // The columns follow the type of the stored result, while the layout comes from the current
    // settings.
    std::string text = Bus_TableHeaderText(result.type, layout);
    Bus_TableRowsText(result, layout, text);
    return text;
}

void Bus_UpdateRowCount(int bus) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    {
        const std::scoped_lock lock(EventTableLock);
        // The count is capped before it is narrowed to 16 bits.
        BusEventTable.rowCount[b] =
            static_cast<std::int16_t>(std::min<std::size_t>(BusResults[b].packets.size(), MaxBusPackets));
    }
    // Called after the inner block has released the lock.
    Bus_RequestTableRedraw();
}
