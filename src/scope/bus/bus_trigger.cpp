// Programs the FPGA's bus-trigger engine from the bus settings and the trigger conditions of the trigger's bus.
#include "scope/bus/bus_trigger.h"

#include <algorithm>
#include <array>

#include "base/casts.h"
#include "platform/board/la_registers.h"
#include "scope/core/search_request.h"
#include "scope/hw/presence.h"
#include "scope/hw/trigger_registers.h"
#include "scope/hw/windows.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/storage/setup/bus_identifiers.h"
#include "scope/storage/setup/bus_source_store.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu_state.h"

namespace {

using fpga::BusProtocol;

// Turns the settings of one bus into register words for one of two trigger engines: the main
// FPGA's for analog lines, the module's for digital ones. Fpga_ApplyBusTrigger is the entry: it
// clears the old trigger, has the protocol's function write source, control, format, timing and
// pattern, and writes the trigger flags last. EngineOf picks the engine and sets the flag that
// names it; WindowOf only picks it, so that patterns and identifiers can be rewritten alone. In
// the patterns a mask bit of 1 means that the bit is not compared.
constexpr std::uint32_t ModuleOffset = platform::la::BusEngineTwinOffset;
constexpr int FirstDigitalLine = 4;          // in the codes of lines that cannot be off
constexpr int FirstDigitalOptionalLine = 5;  // and of those that can
// One tick is 4 ns; bit times and sample points are given to the engine in these ticks.
constexpr float TicksPerSecond = 250'000'000;
constexpr int PatternBits = 128;
constexpr int WordBits = 32;
constexpr std::uint32_t AllOnes = ~0u;
// Leaves only the low eight bits to be compared, so with nine data bits the ninth may be either.
constexpr std::uint32_t EndCharacterMask = 0xFFFFFF00;
// The top bit is common to all four words, and the low two bits choose the protocol. CAN and LIN
// share a word and are told apart in the frame format.
constexpr std::uint32_t SpiControl = 0x80000000, I2cControl = 0x80000001, UartControl = 0x80000002,
                        CanLinControl = 0x80000003;
// Lies above the line fields, which for UART, CAN and LIN stay in the low bits, so it can be added
// to them without a carry.
constexpr std::uint32_t PolarityBit = 1u << 16;

// The window of the engine that a bus's lines go to.
struct Engine {
    platform::RegisterWindow window;
    // A reference to the global record, so the const write methods below still update it.
    BusTriggerMirror& mirror;
    bool module;

    // Registers are named by their main-window address. The module has the same engine at a fixed
    // distance below, so one register name serves both windows.
    template <class T>
    void write(platform::Register<T> main, std::uint32_t value) const {
        window.write(platform::Register<T>{module ? main.offset - ModuleOffset : main.offset}, value);
    }
    // The role names the mirror's field, which takes the value before the register does. Writes
    // without a role, such as those of patterns and identifiers, leave no copy.
    void write(platform::Register<std::uint32_t> main, std::uint32_t BusTriggerMirror::*role,
               std::uint32_t value) const {
        mirror.*role = value;
        write(main, value);
    }
    // The same for 16-bit registers; the mirror's field still takes the whole 32-bit value.
    void write(platform::Register<std::uint16_t> main, std::uint32_t BusTriggerMirror::*role,
               std::uint32_t value) const {
        mirror.*role = value;
        write(main, value);
    }
};

bool OnDigitalLines(int bus) { return BusDecodeSettings.sourceKind[Bus_At(bus)] == BusSourceKind::Digital; }

// The engine of the window that a bus's lines go to, as it stands.
Engine WindowOf(int bus) {
    // Leaves the trigger flags alone, so that rewriting a pattern does not change which engine the
    // trigger listens to.
    const bool module = OnDigitalLines(bus);
    return {module ? PeriphRegs : FpgaRegs, module ? BusTriggerModule : BusTriggerMain, module};
}

// Points the engine at the bus's window and says so in the trigger flags.
Engine EngineOf(int bus) {
    const bool module = OnDigitalLines(bus);
    // Only the flag word in memory changes here; Fpga_ApplyBusTrigger writes it to the register
    // once the engine is programmed.
    TrigFlagWord.set(fpga::TrigFlag::BusFromModule, module);
    if (module) return {PeriphRegs, BusTriggerModule, true};
    return {FpgaRegs, BusTriggerMain, false};
}

// The analog engine's comparators take their levels from the channels' thresholds.
void WriteThresholds(const Engine& engine) {
    if (engine.module) return;
    // All channels are written, not only those that the bus uses.
    for (int channel = 0; channel < static_cast<int>(BusThresholdCodes.size()); ++channel) {
        Trig_WriteBusThreshold(channel);
    }
}

// Lines that may be off count from 1; the engine counts from 0 and takes an off line as 0.
std::uint32_t OptionalLine(OptionalBusLine line, bool module) {
    const int code = Index(line);
    if (code == 0) return 0;
    return static_cast<std::uint32_t>(code - (module ? FirstDigitalOptionalLine : 1));
}
std::uint32_t Line(BusLine line, bool module) {
    return static_cast<std::uint32_t>(Index(line) - (module ? FirstDigitalLine : 0));
}

void WriteSource(const Engine& engine, BusProtocol protocol, std::uint32_t word) {
    if (engine.module) {
        // The callers build the word in the main engine's layout, and the module needs its own
        // marks added. The mirror holds the word as the module gets it.
        engine.mirror.source = Bus_ModuleSourceWord(protocol, word);
        engine.write(fpga::TrigSelect, engine.mirror.source);
        return;
    }
    engine.mirror.source = word;
    // TrigSelectWord follows the main window's register; the module's path returns before it.
    TrigSelectWord = word;
    engine.write(fpga::TrigSelect, word);
}

void WritePattern(const Engine& engine, const PackedPattern& pattern, bool second) {
    // All the words are written, also those that the pattern does not fill, so nothing of an
    // earlier, longer pattern stays in the engine.
    for (int i = 0; i < fpga::BusPatternWords; ++i) {
        engine.write((second ? fpga::BusSecondPatternWord : fpga::BusPatternWord)[i], pattern.value[Bus_At(i)]);
        engine.write((second ? fpga::BusSecondMaskWord : fpga::BusMaskWord)[i], pattern.mask[Bus_At(i)]);
    }
}

// Relies on the order of the enumeration: Tx and Rx conditions alternate, with Rx on the odd
// values. A condition inserted singly would swap the lines of those after it.
bool IsRxCondition(UartCondition condition) { return Index(condition) % 2 == 1; }
// The code counts down from nine bits: code 0 is 9 bits, code 1 is 8 and code 4 is 5. Codes
// outside 0 to 4 are taken as the nearer end.
int UartDataBits(int bus) { return 9 - std::clamp<int>(BusUartParams.dataBitsCode[Bus_At(bus)], 0, 4); }
// SPI words whose bits fit the 128 of the pattern.
int SpiPatternWords(int bus) {
    // The word size is stored less one: code 7 means 8 bits, and 128 / 8 = 16 words fit; code 31
    // means 32 bits, and 4 fit.
    return PatternBits / (std::clamp<int>(BusSpiParams.wordSizeCode[Bus_At(bus)], 0, 31) + 1);
}

// ---- Data patterns of UART, I2C and SPI

template <std::size_t Words>
PackedPattern PackFrom(const BusPattern<Words>& pattern, int bus, int width, int units, bool reverse) {
    return Bus_PackPattern(pattern.value[Bus_At(bus)], pattern.mask[Bus_At(bus)], width, units, reverse);
}

// The values go into the low two bits of the UART format register, so their order is part of the
// register's layout and there is no room for a fifth.
enum class UartClass : std::uint32_t { Start, EndOfPacket, Data, Other };

// Drops the Tx or Rx side of a condition, which the engine learns from the selected line instead.
UartClass ClassOf(UartCondition condition) {
    switch (condition) {
    case UartCondition::TxStart:
    case UartCondition::RxStart: return UartClass::Start;
    case UartCondition::TxEndOfPacket:
    case UartCondition::RxEndOfPacket: return UartClass::EndOfPacket;
    case UartCondition::TxData:
    case UartCondition::RxData: return UartClass::Data;
    default: return UartClass::Other;
    }
}

// The size is stored less one: 0 means one word. The format register takes it in this form, while
// the pattern needs one added.
int UartDataSize(int bus) {
    const BusConditionRecord& settings = BusTriggerSettings;
    return IsRxCondition(settings.uart[Bus_At(bus)]) ? settings.uartRxDataSize[Bus_At(bus)]
                                                     : settings.uartTxDataSize[Bus_At(bus)];
}

}  // namespace

// SPI fills the whole word and passes unchanged. I2C keeps the byte that holds its two lines.
// UART, CAN and LIN keep 24 bits, which include the polarity at bit 16.
std::uint32_t Bus_ModuleSourceWord(BusProtocol protocol, std::uint32_t lines) {
    constexpr std::uint32_t LowByte = 0xFF, LowThreeBytes = 0xFFFFFF;
    switch (protocol) {
    case BusProtocol::Spi: return lines;
    case BusProtocol::I2c: return (lines & LowByte) | platform::la::BusI2cMark;
    case BusProtocol::Uart:
    case BusProtocol::CanOrLin: break;
    }
    return platform::la::BusLineMark + (lines & LowThreeBytes);
}

// Packs units of width bits into the engine's 128-bit pattern. Without reversal the bits keep
// their places; with it each unit is mirrored within its own field, for lines that send the lowest
// bit first. Width is held to 1 to 32 and the units to what fits: 20 units of 8 bits become 16. No
// units at all give a value of 0.
PackedPattern Bus_PackPattern(std::span<const std::uint32_t> value, std::span<const std::uint32_t> mask, int width,
                              int units, bool reverseUnits) {
    PackedPattern packed;
    width = std::clamp(width, 1, WordBits);
    units = std::clamp(units, 0, PatternBits / width);
    const int bits = units * width;
    // A bit past the end of the source reads as 0, so a short source such as the single end
    // character needs no padding.
    const auto source = [](std::span<const std::uint32_t> words, int bit) {
        const auto word = static_cast<std::size_t>(bit / WordBits);
        return word < words.size() ? (words[word] >> (bit % WordBits) & 1) : 0u;
    };
    packed.value.fill(0);
    if (!reverseUnits) {
        for (int bit = 0; bit < bits; ++bit)
            packed.value[Bus_At(bit / WordBits)] |= source(value, bit) << (bit % WordBits);
        // The mask is copied by whole words, so its bits above the last unit stay as the caller
        // gave them. 40 bits touch words 0 and 1; a word that the source lacks is wholly ignored.
        for (int word = 0; word * WordBits < bits; ++word) {
            packed.mask[Bus_At(word)] = Bus_At(word) < mask.size() ? mask[Bus_At(word)] : AllOnes;
        }
        return packed;
    }
    // Each source word gives the units that begin in it, to the same place of its own target word.
    int placed = 0, word = 0;
    for (; placed < units && word < fpga::BusPatternWords; ++word) {
        for (int offset = 0; offset < WordBits && placed < units; offset += width, ++placed) {
            std::uint32_t unitValue = 0, unitMask = 0;
            // Bit 0 of the unit goes to the top of its field and the top bit to the bottom: with 8
            // bits, 0x41 becomes 0x82.
            for (int bit = 0; bit < width; ++bit) {
                const int from = word * WordBits + offset + bit;
                const bool inWord = offset + bit < WordBits;
                unitValue |= (inWord ? source(value, from) : 0u) << (width - 1 - bit);
                unitMask |= (inWord ? source(mask, from) : 1u) << (width - 1 - bit);
            }
            // Shifting a 32-bit value by 32 is undefined in C++, so the full width needs its own
            // case.
            const std::uint32_t field = width == WordBits ? AllOnes : (1u << width) - 1;
            packed.value[Bus_At(word)] |= unitValue << offset;
            // Clears mask bits only within this unit's field; the bits of the other units pass
            // through the AND unchanged.
            packed.mask[Bus_At(word)] &= ~(field << offset) | (unitMask << offset);
        }
    }
    if (bits % WordBits != 0 && word > 0) packed.mask[Bus_At(word - 1)] |= AllOnes << (bits % WordBits);
    return packed;
}

// Counts the ticks in one bit and drops the fraction: 9600 bit/s gives 26041.67, so 26041. A rate
// of 0 or below gives 0 instead of a division by zero.
std::uint32_t Bus_BitTimeCount(std::int32_t bitRate) {
    if (bitRate <= 0) return 0;
    return static_cast<std::uint32_t>(1.0f / static_cast<float>(bitRate) * TicksPerSecond);
}

// Rewrites only the data pattern and can be called without programming the rest of the trigger.
// CAN and LIN have their own writers, so those types write nothing here.
void Fpga_WriteBusPattern(int bus) {
    const Engine engine = WindowOf(bus);
    const BusConditionRecord& settings = BusTriggerSettings;
    const std::size_t b = Bus_At(bus);
    switch (BusDecodeSettings.protocol[b].type) {
    case BusType::I2c:
        // The size is stored less one, so 0 gives one byte. The bytes are packed without reversal.
        WritePattern(engine, PackFrom(settings.i2cData, bus, 8, settings.i2cDataSize[b] + 1, false), false);
        break;
    case BusType::Spi: {
        const int width = BusSpiParams.wordSizeCode[b] + 1;
        // Long words leave room for fewer units: with 16-bit words at most 128 / 16 = 8 are taken,
        // whatever the stored size asks for.
        const int units = std::min(settings.spiDataSize[b] + 1, SpiPatternWords(bus));
        const bool reverse = BusSpiParams.lsbFirst[b] != 0;
        const SpiCondition condition = settings.spi[b];
        // The first pattern bank serves whichever line is watched: MISO when it is watched alone,
        // MOSI otherwise.
        const auto& first = condition == SpiCondition::Miso ? settings.spiMiso : settings.spiMosi;
        WritePattern(engine, PackFrom(first, bus, width, units, reverse), false);
        // Only the condition on both lines uses the second bank. For the others it keeps its
        // contents.
        if (condition == SpiCondition::MosiAndMiso) {
            WritePattern(engine, PackFrom(settings.spiMiso, bus, width, units, reverse), true);
        }
        break;
    }
    case BusType::Uart: {
        const int width = UartDataBits(bus);
        const UartCondition condition = settings.uart[b];
        // Start and the remaining conditions compare no data, so for them the pattern registers
        // stay as they were.
        if (ClassOf(condition) == UartClass::Data) {
            const auto& pattern = IsRxCondition(condition) ? settings.uartRx : settings.uartTx;
            // UART sends the lowest bit first, so its units are always reversed.
            WritePattern(engine, PackFrom(pattern, bus, width, UartDataSize(bus) + 1, true), false);
        } else if (ClassOf(condition) == UartClass::EndOfPacket) {
            const std::uint32_t character = Bus_UartEndCharacter(BusUartParams.endCharacterChoice[b]);
            const std::array<std::uint32_t, 1> value{character}, mask{EndCharacterMask};
            WritePattern(engine, Bus_PackPattern(value, mask, width, 1, true), false);
        }
        break;
    }
    default: break;
    }
}

void Fpga_ProgramUartTrigger(int bus) {
    const Engine engine = EngineOf(bus);
    const std::size_t b = Bus_At(bus);
    const UartCondition condition = BusTriggerSettings.uart[b];
    // The condition decides which of the two lines is watched; the engine is given one line only.
    const OptionalBusLine line = IsRxCondition(condition) ? BusUartParams.rx[b] : BusUartParams.tx[b];
    const std::uint32_t polarity = BusUartParams.inverted[b] != 0 ? PolarityBit : 0;
    // The module keeps the polarity of a line that is off; the main engine takes a whole 0.
    const bool off = Index(line) == 0 && !engine.module;
    WriteSource(engine, BusProtocol::Uart, off ? 0 : polarity + OptionalLine(line, engine.module));
    engine.write(fpga::TrigBusControl, &BusTriggerMirror::control, UartControl);

    // Setting 1 becomes 2 and setting 2 becomes 3; anything else is sent as 0, no parity.
    const std::uint32_t parity = BusUartParams.parity[b] == 1 ? 2 : BusUartParams.parity[b] == 2 ? 3 : 0;
    const UartClass kind = ClassOf(condition);
    // The size has a meaning only for a data condition; the others send 0.
    const std::uint32_t size = kind == UartClass::Data ? static_cast<std::uint32_t>(UartDataSize(bus)) : 0;
    const auto dataBitsLessOne = static_cast<std::uint32_t>(UartDataBits(bus) - 1);
    // The fields from the top are parity at bit 11, data bits less one at bit 7, size at bit 2 and
    // the condition class. One 8-bit word of data without parity gives 7 * 128 + 0 + 2 = 898.
    engine.write(fpga::BusUartFormat, &BusTriggerMirror::uartFormat,
                 parity << 11 | dataBitsLessOne << 7 | size << 2 | Index(kind));
    engine.write(fpga::BusUartBitTime, &BusTriggerMirror::uartBitTime, Bus_BitTimeCount(BusUartParams.bitRate[b]));
    WriteThresholds(engine);
    Fpga_WriteBusPattern(bus);
}

void Fpga_ProgramI2cTrigger(int bus) {
    const Engine engine = EngineOf(bus);
    const std::size_t b = Bus_At(bus);
    const std::uint32_t scl = Line(BusI2cParams.scl[b], engine.module), sda = Line(BusI2cParams.sda[b], engine.module);
    WriteSource(engine, BusProtocol::I2c, (16 * sda + scl) & 0xFF);
    engine.write(fpga::TrigBusControl, &BusTriggerMirror::control, I2cControl);

    const BusConditionRecord& settings = BusTriggerSettings;
    // The size starts at bit 4, the ten-bit flag is bit 3 and the condition has the three bits
    // below. Two bytes, stored as 1, with a ten-bit address and condition 3 give 16 + 8 + 3 = 27.
    const std::uint32_t format = static_cast<std::uint32_t>(settings.i2cDataSize[b]) * 16 +
                                 (settings.i2cTenBitAddress[b] != 0 ? 8u : 0u) + Index(settings.i2c[b]);
    engine.write(fpga::BusI2cFormat, &BusTriggerMirror::i2cFormat, format);
    const BusDirection direction = settings.i2cDirection[b];
    const std::uint32_t read = direction == BusDirection::Read ? 1 : 0;
    const std::uint32_t either = direction == BusDirection::Either ? 1 : 0;
    // The address moves up one bit to leave bit 0 for the direction, as on the wire: address 0x50
    // with a read becomes 0xA1.
    engine.write(fpga::BusI2cAddress, &BusTriggerMirror::i2cAddress,
                 read | ((settings.i2cAddress.value[b][0] * 2) & 0xFFFF));
    // The mask is shifted with the address. When either direction will do, bit 0 is set so that
    // the direction is not compared.
    engine.write(fpga::BusI2cAddressMask, &BusTriggerMirror::i2cAddressMask,
                 ((settings.i2cAddress.mask[b][0] * 2) & 0xFFFF) | either);
    WriteThresholds(engine);
    Fpga_WriteBusPattern(bus);
}

void Fpga_ProgramSpiTrigger(int bus) {
    const Engine engine = EngineOf(bus);
    const std::size_t b = Bus_At(bus);
    const BusSpiRecord& spi = BusSpiParams;
    const std::uint32_t polarity = 2u * (spi.risingClock[b] != 0) + (spi.ssActiveHigh[b] != 0);
    // From the top: clock edge at bit 17, select polarity at bit 16, then four bits each for MISO,
    // MOSI, SCLK and SS. On the main engine a rising clock, MISO off, MOSI code 3, SCLK code 0 and
    // SS code 1 give 0x20201.
    const std::uint32_t word = polarity << 16 | OptionalLine(spi.miso[b], engine.module) << 12 |
                               OptionalLine(spi.mosi[b], engine.module) << 8 | Line(spi.sclk[b], engine.module) << 4 |
                               Line(spi.ss[b], engine.module);
    WriteSource(engine, BusProtocol::Spi, word);
    engine.write(fpga::TrigBusControl, &BusTriggerMirror::control, SpiControl);

    const BusConditionRecord& settings = BusTriggerSettings;
    // Held to the same limit as the pattern, but less one: 15 for 8-bit words. Adding 0 turns the
    // stored size into an int, since std::min needs both arguments of one type.
    const auto size = static_cast<std::uint32_t>(std::min(settings.spiDataSize[b] + 0, SpiPatternWords(bus) - 1));
    std::uint32_t format = static_cast<std::uint32_t>(std::clamp<int>(spi.wordSizeCode[b], 0, 31)) * 128 + size * 4 +
                           Index(settings.spi[b]);
    // Only the main engine gets the bit order, at bit 12. The word size reaches at most 31 * 128 =
    // 3968, which stays below it.
    if (!engine.module) format += (spi.lsbFirst[b] != 0 ? 1u : 0u) * 4096;
    engine.write(fpga::BusSpiFormat, &BusTriggerMirror::spiFormat, format);
    WriteThresholds(engine);
    Fpga_WriteBusPattern(bus);
}

void Fpga_ProgramParallelTrigger(int bus) {
    // The main window has no parallel trigger; the bus is always on the probe's lines, and the module's pattern
    // trigger fires on it.
    BusTriggerMain.control = 0;
    FpgaRegs.write(fpga::TrigBusControl, 0);
    // With the module present its own function takes over, and this one returns before the flag is
    // cleared.
    if (HwPresence.laModule) return Fpga_ProgramModuleParallel(bus);
    // Without the module the flag must not stay set from a bus that was programmed on digital
    // lines before.
    TrigFlagWord.clear(fpga::TrigFlag::BusFromModule);
}

namespace {

// The byte masks of a data size: the low k bytes, and those above them.
std::uint32_t LowBytes(int k) { return k >= 4 ? AllOnes : (1u << (8 * k)) - 1; }
// Ored into a mask, this makes the bytes beyond the data size ignored: 3 gives 0xFF000000, and 4
// or more gives 0.
std::uint32_t HighBytes(int k) { return ~LowBytes(k); }

// The sample point is sent in ticks from the start of the bit, not as a percentage: at 9600 bit/s
// a bit has 26041 ticks, and 75 percent of it is 19530 with the fraction dropped.
void WriteFrameTiming(const Engine& engine, std::int32_t bitRate, std::uint8_t samplePercent) {
    const std::uint32_t count = Bus_BitTimeCount(bitRate);
    engine.write(fpga::BusFrameBitTime, &BusTriggerMirror::frameBitTime, count);
    constexpr float Percent = 100;
    engine.write(fpga::BusFrameSamplePoint, &BusTriggerMirror::frameSamplePoint,
                 static_cast<std::uint32_t>(static_cast<float>(count * samplePercent) / Percent));
}

std::uint32_t FrameSource(bool flag, BusLine line, bool module) {
    const std::uint32_t high = flag ? PolarityBit : 0;
    // The mask keeps the line within its byte. A code below the first digital line would go
    // negative and otherwise spill ones into the polarity bit; code 3 gives 0xFF.
    if (module) return high | ((static_cast<std::uint32_t>(Index(line) - FirstDigitalLine)) & 0xFF);
    return high + static_cast<std::uint32_t>(Index(line));
}

void WriteFramePattern(const Engine& engine, const PackedPattern& pattern) { WritePattern(engine, pattern, false); }

}  // namespace

// Writes the identifier and its mask alone, to the window of the bus's source kind, without
// touching the trigger flags.
void Fpga_WriteCanIdentifier(int bus) {
    const Engine engine = WindowOf(bus);
    const std::size_t b = Bus_At(bus);
    const CanConditionRecord& settings = BusCanTriggerSettings;
    constexpr std::uint32_t AboveStandard = CanExtendedIdMask & ~CanStandardIdMask;
    std::uint32_t id = settings.identifier.value[b][0], idMask = settings.identifier.mask[b][0];
    if (settings.extendedIdentifier[b] != 0) {
        id &= CanExtendedIdMask;
    } else {
        id &= CanStandardIdMask;
        // A standard identifier has 11 bits, so the 18 above them are marked as not compared.
        idMask |= AboveStandard;
    }
    // A remote frame is told by its type alone.
    if (settings.condition[b] == CanCondition::FrameType && settings.frameType[b] == 1) idMask = CanExtendedIdMask;
    engine.write(fpga::BusFrameId, id);
    engine.write(fpga::BusFrameIdMask, idMask);
}

// The low n bytes of the data field, in words 0 and 1.
void Fpga_WriteCanData(int bus) {
    const std::size_t b = Bus_At(bus);
    const CanConditionRecord& settings = BusCanTriggerSettings;
    // The size is held to 1 to 8 bytes for the pattern only; the size register gets the setting as
    // it is stored.
    const int n = std::clamp<int>(settings.dataSize[b], 1, 8);
    const auto& data = settings.data.value[b];
    const auto& masks = settings.data.mask[b];
    PackedPattern pattern;
    pattern.value.fill(0);
    // With 3 bytes the top byte of word 0 is ignored. With 6, word 0 is compared whole, and word 1
    // gives its low two bytes and ignores 0xFFFF0000.
    if (n <= 4) {
        pattern.value[0] = data[0] & LowBytes(n);
        pattern.mask[0] = masks[0] | HighBytes(n);
    } else {
        pattern.value[0] = data[0];
        pattern.value[1] = data[1] & LowBytes(n - 4);
        pattern.mask[0] = masks[0];
        pattern.mask[1] = masks[1] | HighBytes(n - 4);
    }
    WriteFramePattern(WindowOf(bus), pattern);
}

void Fpga_ProgramCanTrigger(int bus) {
    const Engine engine = EngineOf(bus);
    const std::size_t b = Bus_At(bus);
    const CanConditionRecord& settings = BusCanTriggerSettings;
    // Every probe but CAN_H sees the dominant level low.
    WriteSource(engine, BusProtocol::CanOrLin,
                FrameSource(BusCanParams.probeType[b] != 0, BusCanParams.source[b], engine.module));
    engine.write(fpga::TrigBusControl, &BusTriggerMirror::control, CanLinControl);
    const std::uint32_t extended = settings.extendedIdentifier[b] != 0 ? 1 : 0;
    // Extended is bit 6, the frame type bits 3 and 4, the condition the low three: an extended
    // frame of type 1 with condition 2 gives 64 + 8 + 2 = 74.
    engine.write(
        fpga::BusFrameFormat, &BusTriggerMirror::frameFormat,
        extended * 64 + static_cast<std::uint32_t>(settings.frameType[b] & 3) * 8 + Index(settings.condition[b]));
    // The two casts keep a negative size within one byte: -1 is sent as 0xFF and not as
    // 0xFFFFFFFF.
    engine.write(fpga::BusFrameDataSize, &BusTriggerMirror::frameDataSize,
                 static_cast<std::uint8_t>(static_cast<std::int8_t>(settings.dataSize[b])));
    const BusDirection direction = settings.direction[b];
    // The engine has its own codes for the direction: 0 for read, 1 for write and 2 for either.
    const std::uint32_t code = direction == BusDirection::Write ? 1 : direction == BusDirection::Read ? 0 : 2;
    engine.write(fpga::BusCanDirection, &BusTriggerMirror::canDirection, code);
    engine.write(fpga::BusFrameQualifier, &BusTriggerMirror::frameQualifier, Index(settings.qualifier[b]));
    WriteFrameTiming(engine, BusCanParams.bitRate[b], BusCanParams.samplePoint[b]);
    WriteThresholds(engine);

    // These two find their window again from the same source kind that chose the engine above, so
    // they reach the same registers.
    Fpga_WriteCanIdentifier(bus);
    Fpga_WriteCanData(bus);
}

void Fpga_WriteLinIdentifier(int bus) {
    const Engine engine = WindowOf(bus);
    const LinConditionRecord& settings = BusLinTriggerSettings;
    engine.write(fpga::BusFrameId, settings.identifier.value[Bus_At(bus)][0] & LinIdMask);
    // The bits above the identifier are marked as not compared, and the value's own bits there are
    // cut off.
    engine.write(fpga::BusFrameIdMask, settings.identifier.mask[Bus_At(bus)][0] | ~LinIdMask);
}

// The bytes are left-aligned: the last four (or all) in word 1, the ones before them in word 0.
void Fpga_WriteLinData(int bus) {
    const std::size_t b = Bus_At(bus);
    const LinConditionRecord& settings = BusLinTriggerSettings;
    const int n = std::clamp<int>(settings.dataSize[b], 1, 8);
    // own counts the bytes in the word that is only partly filled, and shift moves them to its
    // top. With 6 bytes own is 2 and shift 16; with 3 bytes they are 3 and 8.
    const int own = n <= 4 ? n : n - 4, shift = 8 * (4 - own);
    // Marks the bits freed by the shift as ignored: 0xFFFF for a shift of 16, and none when the
    // word is full.
    const std::uint32_t fill = shift == 0 ? 0 : (1u << shift) - 1;
    const auto& data = settings.data.value[b];
    const auto& masks = settings.data.mask[b];
    PackedPattern pattern;
    pattern.value.fill(0);
    if (n <= 4) {
        pattern.value[1] = (data[0] & LowBytes(n)) << shift;
        pattern.mask[1] = ((masks[0] & LowBytes(n)) << shift) | fill;
    } else {
        // Beyond four bytes the first source word fills word 1 whole, and the rest goes to the top
        // of word 0. The order of the words is the reverse of CAN's.
        pattern.value[1] = data[0];
        pattern.mask[1] = masks[0];
        pattern.value[0] = (data[1] & LowBytes(own)) << shift;
        pattern.mask[0] = ((masks[1] & LowBytes(own)) << shift) | fill;
    }
    WriteFramePattern(WindowOf(bus), pattern);
}

void Fpga_ProgramLinTrigger(int bus) {
    const Engine engine = EngineOf(bus);
    const std::size_t b = Bus_At(bus);
    const LinConditionRecord& settings = BusLinTriggerSettings;
    // The polarity bit is set for a line that is not inverted, the opposite of the UART source
    // word.
    WriteSource(engine, BusProtocol::CanOrLin,
                FrameSource(BusLinParams.inverted[b] == 0, BusLinParams.source[b], engine.module));
    engine.write(fpga::TrigBusControl, &BusTriggerMirror::control, CanLinControl);
    // Tells the engine that the frame is LIN, since the control word is the same as for CAN. Error
    // type 2 with condition 3 gives 16 + 3 + 32 = 51.
    constexpr std::uint32_t LinFlag = 32;
    engine.write(fpga::BusFrameFormat, &BusTriggerMirror::frameFormat,
                 static_cast<std::uint32_t>(settings.errorType[b] & 3) * 8 + Index(settings.condition[b]) + LinFlag);
    engine.write(fpga::BusFrameDataSize, &BusTriggerMirror::frameDataSize, settings.dataSize[b]);
    engine.write(fpga::BusFrameQualifier, &BusTriggerMirror::frameQualifier, Index(settings.qualifier[b]));
    engine.write(fpga::BusLinStandard, &BusTriggerMirror::linStandard, BusLinParams.standard[b]);
    WriteFrameTiming(engine, BusLinParams.bitRate[b], BusLinParams.samplePoint[b]);
    WriteThresholds(engine);

    Fpga_WriteLinIdentifier(bus);
    Fpga_WriteLinData(bus);
}

// Expects a valid bus number, which Fpga_ApplyBusTrigger has checked. CAN FD is programmed as CAN.
void Fpga_ProgramBusTrigger(int bus) {
    switch (BusDecodeSettings.protocol[Bus_At(bus)].type) {
    case BusType::Uart: Fpga_ProgramUartTrigger(bus); break;
    case BusType::I2c: Fpga_ProgramI2cTrigger(bus); break;
    case BusType::Spi: Fpga_ProgramSpiTrigger(bus); break;
    case BusType::Parallel: Fpga_ProgramParallelTrigger(bus); break;
    case BusType::Can:
    case BusType::CanFd: Fpga_ProgramCanTrigger(bus); break;
    case BusType::Lin: Fpga_ProgramLinTrigger(bus); break;
    }
}

// Returns 0 when the engine was programmed and -1 when this bus is not what the instrument
// triggers on. The old bus trigger is cleared in both cases.
int Fpga_ApplyBusTrigger(int bus) {
    FpgaRegs.write(fpga::TrigVideoReset, 0);
    Fpga_ClearBusTrigger();
    BusTriggerMain.control = 0;
    const bool searchingBus = SearchSettings.on != 0 && SearchSettings.type == SearchType::Bus;
    // Decoding is renewed in any case; the search only when it is on and looks at a bus.
    const SearchUpdate update = searchingBus ? SearchUpdate::Both : SearchUpdate::Decode;
    if (Trigger.type != TriggerType::Bus || bus < 0 || bus >= BusCount || bus != BusTriggerSettings.sourceBus) {
        Sys_RequestSearchUpdate(update);
        return -1;
    }
    TrigFlagWord.set(fpga::TrigFlag::AutoSweep, Trigger.sweep == Sweep::Auto);
    Fpga_ProgramBusTrigger(bus);
    Sys_RequestSearchUpdate(update);
    // Comes last because programming the protocol settles whether the module's engine is the
    // source, and the flags must carry that.
    FpgaRegs.write(fpga::TrigFlags, TrigFlagWord.load().bits());
    return 0;
}

// ---- What the base asks of the bus trigger

bool Bus_TriggerAvailable() { return true; }

void Bus_PrepareTrigger() {
    // A recalled or remote source bus may be out of range, and a bus that is off cannot be watched when the other is
    // on.
    std::uint8_t& source = BusTriggerSettings.sourceBus;
    // The range is put right first, because the next line uses the number to ask whether the bus
    // is on.
    if (source >= BusCount) source = 0;
    // The switch to the other bus relies on there being two. When both are off the source stays as
    // it is.
    if (!Bus_IsOn(source) && Bus_IsOn(1 - source)) source = static_cast<std::uint8_t>(1 - source);
}

// Held to the last channel, so the result can index the threshold codes even if the stored number
// is too high.
int Bus_ThresholdChannel() { return std::min<int>(BusEditedThreshold, static_cast<int>(BusThresholdCodes.size()) - 1); }

bool Bus_IsThresholdMenuShown() {
    constexpr std::array ThresholdMenus{SideMenu::Bus1UartThreshold, SideMenu::Bus2UartThreshold,
                                        SideMenu::Bus1I2cThreshold,  SideMenu::Bus2I2cThreshold,
                                        SideMenu::Bus1SpiThreshold,  SideMenu::Bus2SpiThreshold,
                                        SideMenu::Bus1CanThreshold,  SideMenu::Bus2CanThreshold,
                                        SideMenu::Bus1LinThreshold,  SideMenu::Bus2LinThreshold};
    // The parallel bus has no menu in this list, so it never counts as a threshold menu.
    return std::ranges::find(ThresholdMenus, MenuState.side) != ThresholdMenus.end();
}

void Bus_ThresholdStep(int steps, int channel) {
    if (channel < 0 || channel >= static_cast<int>(BusThresholdCodes.size())) return;
    // The channel becomes the edited one even when steps is 0; such a call only selects it and
    // writes its present level again.
    BusEditedThreshold = static_cast<std::uint8_t>(channel);
    // The level must be stepped before it is written, or the comparator would lag one step behind.
    if (steps != 0) Trig_StepLevel(steps, TriggerSourceOf(channel));
    Trig_WriteBusThreshold(channel);
    // The lines are compared with the new level: a stopped record is decoded and searched again.
    Sys_RequestSearchUpdate(SearchUpdate::Both);
}

// Only records the code. No register is written and no new decode is asked for; a channel out of
// range is ignored.
void Bus_NoteThresholdCode(int channel, int code) {
    if (channel >= 0 && channel < static_cast<int>(BusThresholdCodes.size())) BusThresholdCodes[Bus_At(channel)] = code;
}

// Copies the whole condition records, the source bus among them. Only the settings change here;
// the engine keeps its old trigger until it is programmed again.
void Bus_CopySearchToTrigger() {
    BusTriggerSettings = BusSearchSettings;
    BusCanTriggerSettings = BusCanSearchSettings;
    BusLinTriggerSettings = BusLinSearchSettings;
}

// The reverse copy, over the same three records; a record added to one of these functions belongs
// in the other too.
void Bus_CopyTriggerToSearch() {
    BusSearchSettings = BusTriggerSettings;
    BusCanSearchSettings = BusCanTriggerSettings;
    BusLinSearchSettings = BusLinTriggerSettings;
}
