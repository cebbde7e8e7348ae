#include <algorithm>
#include <cstdio>
#include <mutex>

#include "base/number_format.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/event_table.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view BlankField = "  ";
constexpr int HexDigitBits = 4;
constexpr int TimeDigits = 4;
constexpr int CanStandardBits = 11, CanExtendedBits = 29;
constexpr int DlcBits = 4, CanCrcBits = 15;
constexpr int LinIdBits = 6, LinPidBits = 8, LinParityBits = 2;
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
    return text + group;
}

std::string AllBytes(const BusDecodeResult& result, const BusPacket& packet) {
    std::string text;
    for (int i = 0; i < packet.dataCount; ++i) text += Hex(ByteBits, result.word(packet, i));
    return text;
}

std::string Words(const BusDecodeResult& result, int first, int count, int bits, BusDisplayFormat format) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += Bus_FormatValue(bits, result.words[static_cast<std::size_t>(first + i)], format);
    return text;
}

void UartRow(const BusPacket& p, const BusTableLayout& layout, std::string& text) {
    const auto value = [&](std::size_t line) {
        return p.lineHas[line] ? Bus_FormatValue(layout.uartDataBits, p.lineValue[line], layout.format) : std::string();
    };
    // The Rx line is decode line 1 when both lines are decoded, line 0 when it is alone.
    const std::size_t rxLine = layout.uartTx ? 1 : 0;
    Bus_TableAppendField(text, layout.uartTx ? value(0) : std::string(BlankField));
    Bus_TableAppendField(text, layout.uartRx ? value(rxLine) : std::string(BlankField));
    Bus_TableAppendField(text, p.flags.test(PacketFlag::ParityError) ? "Parity Error"
                               : p.flags.test(PacketFlag::Glitch)    ? "Error Frame"
                                                                     : " ");
}

void I2cRow(const BusDecodeResult& result, const BusPacket& p, const BusTableLayout& layout, std::string& text) {
    Bus_TableAppendField(text, p.flags.test(PacketFlag::RepeatedStart) ? "x" : " ");
    const bool fields = p.flags.test(PacketFlag::Fields);
    const int shift = layout.i2cExcludeRw ? 1 : 0;
    Bus_TableAppendField(text,
                         fields ? Bus_FormatValue(p.addressBits - shift, p.address >> shift, layout.format) : " ");
    Bus_TableAppendField(text, AllBytes(result, p));
    Bus_TableAppendField(text, p.flags.test(PacketFlag::MissingAck) ? "x" : " ");
}

void SpiRow(const BusDecodeResult& result, const BusPacket& p, const BusTableLayout& layout, std::string& text) {
    Bus_TableAppendField(text, layout.spiMosi ? Words(result, p.data, p.dataCount, layout.spiWordBits, layout.format)
                                              : std::string(BlankField));
    Bus_TableAppendField(text, layout.spiMiso ? Words(result, p.miso, p.misoCount, layout.spiWordBits, layout.format)
                                              : std::string(BlankField));
}

std::string CanIdentifier(const BusPacket& p) {
    if (p.flags.test(PacketFlag::Fields)) return Hex(p.extended ? CanExtendedBits : CanStandardBits, p.identifier);
    if (p.flags.test(PacketFlag::Overload)) return "Overload Frame";
    if (p.flags.test(PacketFlag::StuffError)) return "Bit Stuffing Error";
    if (p.flags.test(CanErrorFrame)) return "Error Frame";
    return " ";
}

void CanRow(const BusDecodeResult& result, const BusPacket& p, std::string& text) {
    const bool fields = p.flags.test(PacketFlag::Fields);
    Bus_TableAppendField(text, CanIdentifier(p));
    Bus_TableAppendField(text, fields ? Hex(DlcBits, p.dlc) : " ");
    if (p.flags.test(PacketFlag::RemoteFrame)) {
        Bus_TableAppendField(text, "Remote Frame");
    } else {
        Bus_TableAppendField(text, p.dataCount > 0 ? DataGroups(result, p) : std::string(BlankField));
    }
    // A frame cut by an error has no CRC of its own.
    const bool whole = fields && !p.flags.test(PacketFlag::StuffError | CanErrorFrame);
    Bus_TableAppendField(text, whole ? Hex(CanCrcBits, p.crc) : " ");
    Bus_TableAppendField(text, p.flags.test(PacketFlag::MissingAck) ? "x" : " ");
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
        if (!text.empty()) text += ',';
        text += name;
    }
    return text.empty() ? " " : text;
}

void LinRow(const BusDecodeResult& result, const BusPacket& p, const BusTableLayout& layout, std::string& text) {
    const bool wakeUp = p.flags.test(PacketFlag::LinWakeUp);
    const bool fields = p.flags.test(PacketFlag::Fields);
    const int idBits = layout.linParityColumn ? LinIdBits : LinPidBits;
    const std::uint32_t id = layout.linParityColumn ? p.identifier & 0x3F : p.identifier;
    Bus_TableAppendField(text, wakeUp ? "Wakeup" : fields ? Hex(idBits, id) : " ");
    if (layout.linParityColumn) Bus_TableAppendField(text, fields && !wakeUp ? Hex(LinParityBits, p.parityBits) : " ");
    Bus_TableAppendField(text, p.dataCount > 0 ? DataGroups(result, p) : std::string(BlankField));
    const bool hasChecksum = fields && (p.dataCount > 0 || p.checksum != 0);
    Bus_TableAppendField(text, hasChecksum ? Hex(ByteBits, p.checksum) : " ");
    Bus_TableAppendField(text, LinErrors(p));
}

}  // namespace

BusValueDigits Bus_ValueDigits(int highestBit, std::uint32_t value, BusDisplayFormat format) {
    const int bits = std::clamp(highestBit + 1, 0, WordBits);
    if (bits < WordBits) value &= (1u << bits) - 1u;
    switch (format) {
    case BusDisplayFormat::Hex: return {std::max(1, (bits + HexDigitBits - 1) / HexDigitBits) - 1, value};
    case BusDisplayFormat::Binary: return {bits - 1, value};
    case BusDisplayFormat::Ascii: return {bits == 0 ? -1 : bits > ByteBits ? 1 : 0, value};
    }
    return {-1, value};
}

std::string Bus_FormatValue(int bits, std::uint32_t value, BusDisplayFormat format) {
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
        for (int d = digits.highest; d >= 0; --d) text += static_cast<char>((value >> (d * ByteBits)) & 0xFF);
        break;
    }
    return text;
}

std::string Bus_FormatPacketTime(const BusDecodeResult& result, int sample) {
    if (result.sampleRate <= 0) return " ";
    return Fmt_SiValueUnchecked((sample - result.triggerSample) / result.sampleRate, "s", TimeDigits);
}

std::string Bus_TableHeaderText(BusType type, const BusTableLayout& layout) {
    std::string text;
    Bus_TableAppendField(text, "Time");
    switch (type) {
    case BusType::Uart:
        for (const char* name : {"Tx", "Rx", "Errors"}) Bus_TableAppendField(text, name);
        break;
    case BusType::I2c:
        for (const char* name : {"Repeat Start", "Address", "Data", "Missing Ack"}) Bus_TableAppendField(text, name);
        break;
    case BusType::Spi:
        for (const char* name : {"MOSI", "MISO"}) Bus_TableAppendField(text, name);
        break;
    case BusType::Parallel: Bus_TableAppendField(text, "Data"); break;
    case BusType::Can:
    case BusType::CanFd:
        for (const char* name : {"Identifier", "DLC", "Data", "CRC", "Missing Ack"}) Bus_TableAppendField(text, name);
        break;
    case BusType::Lin:
        Bus_TableAppendField(text, "Identifier");
        if (layout.linParityColumn) Bus_TableAppendField(text, "Parity");
        for (const char* name : {"Data", "Checksum", "Errors"}) Bus_TableAppendField(text, name);
        break;
    }
    Bus_TableEndLine(text);
    return text;
}

void Bus_TableRowsText(const BusDecodeResult& result, const BusTableLayout& layout, std::string& text) {
    for (const BusPacket& p : result.packets) {
        Bus_TableAppendField(text, Bus_FormatPacketTime(result, p.start));
        switch (result.type) {
        case BusType::Uart: UartRow(p, layout, text); break;
        case BusType::I2c: I2cRow(result, p, layout, text); break;
        case BusType::Spi: SpiRow(result, p, layout, text); break;
        case BusType::Can:
        case BusType::CanFd: CanRow(result, p, text); break;
        case BusType::Lin: LinRow(result, p, layout, text); break;
        case BusType::Parallel:
            Bus_TableAppendField(text, Bus_FormatValue(p.valueBits, p.lineValue[0], layout.format));
            break;
        }
        Bus_TableEndLine(text);
    }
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
    default: break;
    }
    // ASCII is a UART format; elsewhere a stored ASCII choice reads as hexadecimal.
    if (layout.format == BusDisplayFormat::Ascii && BusDecodeSettings.protocol[b].type != BusType::Uart) {
        layout.format = BusDisplayFormat::Hex;
    }
    if (layout.format > BusDisplayFormat::Ascii) layout.format = BusDisplayFormat::Hex;
    layout.uartTx = BusUartParams.tx[b] != OptionalBusLine::Off;
    layout.uartRx = BusUartParams.rx[b] != OptionalBusLine::Off;
    layout.uartDataBits = BusUartParams.dataBitsCode[b] == 0 ? 9 : 8;
    layout.spiMosi = BusSpiParams.mosi[b] != OptionalBusLine::Off;
    layout.spiMiso = BusSpiParams.miso[b] != OptionalBusLine::Off;
    layout.spiWordBits = std::clamp(BusSpiParams.wordSizeCode[b] + 1, 1, 32);
    layout.linParityColumn = BusLinParams.idWithParity[b] == 0;
    layout.i2cExcludeRw = BusI2cParams.addressExcludesRw[b] != 0;
    return layout;
}

std::string Bus_BuildTableText(int bus) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    const BusTableLayout layout = Bus_TableLayoutOf(bus);
    const std::scoped_lock lock(BusResultsLock);
    const BusDecodeResult& result = BusResults[b];
    if (result.packets.empty()) return {};
    std::string text = Bus_TableHeaderText(result.type, layout);
    Bus_TableRowsText(result, layout, text);
    return text;
}

void Bus_UpdateRowCount(int bus) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    {
        const std::scoped_lock lock(BusResultsLock);
        BusTableRows[b] = static_cast<int>(BusResults[b].packets.size());
    }
    Bus_RequestTableRedraw();
}
