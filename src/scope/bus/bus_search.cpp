/*
 * Turns the decoded packets of a bus into a sorted list of sample positions where the search
 * condition holds. Bus_UpdateSearchMarks takes the current settings, has Bus_MatchEvents run a
 * Matcher over each packet, and publishes the marks. The Matcher picks a test by the protocol of
 * the result; a test answers with a sample position, or -1 for no match. Patterns are compared bit
 * by bit, and a set mask bit frees its value bit. Results are read under EventTableLock and marks
 * are written under BusSearchLock, one after the other and not nested.
 */
#include "scope/bus/bus_search.h"

#include <algorithm>

#include "scope/bus/bus_decode.h"
#include "scope/search/search_settings.h"
#include "scope/storage/setup/bus_identifiers.h"

namespace {

constexpr int ByteBits = 8;
constexpr int NineDataBits = 9;

// Bit `i` of a pattern's words.
template <std::size_t Words>
bool Bit(const std::array<std::uint32_t, Words>& words, int i) {
    const auto word = static_cast<std::size_t>(i / 32);
    // A bit past the pattern's last word reads as 0 instead of running off the array. Bit 40 is
    // bit 8 of word 1.
    return word < Words && ((words[word] >> (i % 32)) & 1u) != 0;
}

// Compares the lowest `bits` bits of `value` with the bus's pattern, bit 0 with bit 0. `bits` must
// not exceed 64, the width of `value`; with 0 bits everything matches.
template <std::size_t Words>
bool Matches(const BusPattern<Words>& pattern, std::size_t bus, std::uint64_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
        if (Bit(pattern.mask[bus], i)) continue;
        if (Bit(pattern.value[bus], i) != (((value >> i) & 1u) != 0)) return false;
    }
    return true;
}

// A pattern's value as a number, its free bits as 0.
template <std::size_t Words>
std::uint64_t PatternValue(const BusPattern<Words>& pattern, std::size_t bus, int bits) {
    std::uint64_t value = 0;
    for (int i = 0; i < bits && i < 64; ++i) {
        if (!Bit(pattern.mask[bus], i) && Bit(pattern.value[bus], i)) value |= std::uint64_t{1} << i;
    }
    return value;
}

// `equal` comes from the masked comparison, so Equal and Unequal respect free bits. The ordering
// cases compare plain numbers in which the pattern's free bits count as 0: with the low four bits
// of 0x1X free, Greater accepts 0x11 but not 0x10.
bool Qualifies(DataQualifier qualifier, std::uint64_t value, std::uint64_t pattern, bool equal) {
    switch (qualifier) {
    case DataQualifier::Equal: return equal;
    case DataQualifier::Unequal: return !equal;
    case DataQualifier::Less: return value < pattern;
    case DataQualifier::Greater: return value > pattern;
    case DataQualifier::LessOrEqual: return value <= pattern;
    case DataQualifier::GreaterOrEqual: return value >= pattern;
    }
    return false;
}

// Copies the words without a range check, so callers first make sure that the packet holds at
// least `count` of them.
std::vector<std::uint32_t> DataOf(const BusDecodeResult& result, int first, int count) {
    const auto begin = result.words.begin() + first;
    return {begin, begin + count};
}

// Either accepts both directions. Otherwise the two sides must agree: for Write the comparison
// with Read is false, which equals `read` only in a write packet.
bool DirectionMatches(BusDirection direction, bool read) {
    return direction == BusDirection::Either || (direction == BusDirection::Read) == read;
}

// The first `count` data bytes of a packet against a data pattern with a qualifier.
bool DataQualifies(const BusPattern<2>& pattern, std::size_t b, DataQualifier qualifier, int count,
                   const BusDecodeResult& result, const BusPacket& p) {
    // A packet shorter than the pattern fails under every qualifier, Unequal included. Longer
    // packets are judged by their first `count` bytes alone.
    if (count < 1 || p.dataCount < count) return false;
    std::uint64_t value = 0;
    // The first byte ends up most significant: 0x12 then 0x34 gives 0x1234, so pattern bit 0
    // belongs to the last byte compared.
    for (int i = 0; i < count; ++i) value = value << ByteBits | result.word(p, i);
    const int bits = count * ByteBits;
    return Qualifies(qualifier, value, PatternValue(pattern, b, bits), Matches(pattern, b, value, bits));
}

// What a packet shows the search, and where: one test per protocol, one loop for all.
struct Matcher {
    const BusDecodeResult& result;
    // Index of the bus in every per-bus array, already reduced to a valid one by Bus_MatchEvents.
    std::size_t b;
    const BusSearchConditions& c;

    // UART: the sample of the frame that meets the condition on `line`, or -1.
    int uart(std::size_t index, const BusPacket& p) const {
        const UartCondition condition = c.serial.uart[b];
        // Relies on the numbering of UartCondition: the Rx conditions must have odd values and the
        // Tx ones even. A new condition has to keep this alternation.
        const bool rx = static_cast<int>(condition) % 2 == 1;
        // The second slot is used only when the result has two lines; with a single line, its
        // items are in slot 0 even for an Rx condition.
        const std::size_t line = rx && result.lines == 2 ? 1 : 0;
        if (!p.lineHas[line]) return -1;
        switch (condition) {
        case UartCondition::TxStart:
        case UartCondition::RxStart: return p.start;
        case UartCondition::TxEndOfPacket:
        case UartCondition::RxEndOfPacket: return p.end;
        case UartCondition::TxParityError:
        case UartCondition::RxParityError: return p.flags.test(PacketFlag::ParityError) ? p.start : -1;
        case UartCondition::TxData:
        case UartCondition::RxData: {
            // The setting stores the number of items less one, so 0 means one item.
            const int count = (rx ? c.serial.uartRxDataSize[b] : c.serial.uartTxDataSize[b]) + 1;
            // The run must end within the result. With 10 packets and 3 items, index 7 is the last
            // that can match, as 8 + 3 exceeds 10.
            if (index + static_cast<std::size_t>(count) > result.packets.size()) return -1;
            std::vector<std::uint32_t> items;
            for (int i = 0; i < count; ++i) {
                const BusPacket& q = result.packets[index + static_cast<std::size_t>(i)];
                // The items must come from consecutive packets; one packet without an item on this
                // line breaks the run. Every packet may begin a run, so matches can overlap.
                if (!q.lineHas[line]) return -1;
                items.push_back(q.lineValue[line]);
            }
            // The code counts down from nine bits: 0 is 9 bits, 3 is 6, and 4 or more is 5.
            const int bits = NineDataBits - std::min<int>(BusUartParams.dataBitsCode[b], 4);
            const auto& pattern = rx ? c.serial.uartRx : c.serial.uartTx;
            return Bus_PatternMatches(pattern, static_cast<int>(b), items, bits) ? p.start : -1;
        }
        }
        return -1;
    }

    // Address and data are tested apart so that AddressAndData can ask for both in the same
    // packet. The address must also have the chosen length: a seven-bit address does not match a
    // ten-bit pattern of equal value.
    int i2c(const BusPacket& p) const {
        const bool tenBit = c.serial.i2cTenBitAddress[b] != 0;
        // The pattern holds the address without its R/W bit.
        const std::uint32_t address = p.address >> 1;
        const bool addressFits =
            (p.addressBits == I2cTenBitAddressWithRw) == tenBit &&
            Matches(c.serial.i2cAddress, b, address, tenBit ? I2cTenBitAddressBits : I2cSevenBitAddressBits) &&
            DirectionMatches(c.serial.i2cDirection[b], p.read);
        const int count = c.serial.i2cDataSize[b] + 1;
        const auto data = [&] {
            // Must come before DataOf, which would otherwise read words beyond this packet's own.
            if (p.dataCount < count) return false;
            return Bus_PatternMatches(c.serial.i2cData, static_cast<int>(b), DataOf(result, p.data, count), ByteBits);
        };
        switch (c.serial.i2c[b]) {
        case I2cCondition::Start: return p.flags.test(PacketFlag::RepeatedStart) ? -1 : p.start;
        case I2cCondition::RepeatedStart: return p.flags.test(PacketFlag::RepeatedStart) ? p.start : -1;
        case I2cCondition::Stop: return p.flags.test(PacketFlag::RepeatedStart) ? -1 : p.end;
        case I2cCondition::MissingAck: return p.flags.test(PacketFlag::MissingAck) ? p.start : -1;
        case I2cCondition::Address: return addressFits ? p.start : -1;
        case I2cCondition::Data: return data() ? p.start : -1;
        case I2cCondition::AddressAndData: return addressFits && data() ? p.start : -1;
        }
        return -1;
    }

    int spi(const BusPacket& p) const {
        const int bits = std::clamp(BusSpiParams.wordSizeCode[b] + 1, 1, 32);
        // Limits the pattern to 128 bits whatever the word size: at most 16 words of 8 bits, 10 of
        // 12 bits or 4 of 32 bits.
        const int count = std::clamp(c.serial.spiDataSize[b] + 1, 1, std::max(1, 128 / bits));
        const auto mosi = [&] {
            return p.dataCount >= count &&
                   Bus_PatternMatches(c.serial.spiMosi, static_cast<int>(b), DataOf(result, p.data, count), bits);
        };
        const auto miso = [&] {
            return p.misoCount >= count &&
                   Bus_PatternMatches(c.serial.spiMiso, static_cast<int>(b), DataOf(result, p.miso, count), bits);
        };
        switch (c.serial.spi[b]) {
        case SpiCondition::SelectActive: return p.start;
        case SpiCondition::Mosi: return mosi() ? p.start : -1;
        case SpiCondition::Miso: return miso() ? p.start : -1;
        // Both lines are compared from the first word of the same packet.
        case SpiCondition::MosiAndMiso: return mosi() && miso() ? p.start : -1;
        }
        return -1;
    }

    // Identifier and data tests need the Fields flag, as does EndOfFrame, which marks the packet's
    // end instead of its start. Unlike the UART, I2C and SPI sizes, dataSize is the byte count
    // itself, and 0 matches nothing.
    int can(const BusPacket& p) const {
        const CanConditionRecord& can = c.can;
        const bool fields = p.flags.test(PacketFlag::Fields);
        const bool extended = can.extendedIdentifier[b] != 0;
        // The direction is the trigger's: the search sees the frames on the wire.
        const auto idFits = [&] {
            return fields && p.extended == extended &&
                   Matches(can.identifier, b, p.identifier, extended ? CanExtendedIdBits : CanStandardIdBits);
        };
        // A remote frame is ruled out before its data is looked at.
        const auto dataFits = [&] {
            return fields && !p.flags.test(PacketFlag::RemoteFrame) &&
                   DataQualifies(can.data, b, can.qualifier[b], can.dataSize[b], result, p);
        };
        switch (can.condition[b]) {
        case CanCondition::StartOfFrame: return p.flags.test(PacketFlag::Overload) ? -1 : p.start;
        case CanCondition::FrameType: {
            constexpr std::array<PacketFlag, 4> Types{PacketFlag::Fields, PacketFlag::RemoteFrame, CanErrorFrame,
                                                      PacketFlag::Overload};
            // Keeps the index within Types; a stored value above 3 is taken as the overload frame.
            const std::uint8_t type = std::min<std::uint8_t>(can.frameType[b], 3);
            // Fields alone does not tell a data frame from a remote or faulty one, so type 0 has
            // its own test and never reaches the table lookup below.
            if (type == 0) {
                return fields && !p.flags.test(PacketFlag::RemoteFrame | CanErrorFrame | PacketFlag::StuffError)
                           ? p.start
                           : -1;
            }
            return p.flags.test(Types[type]) ? p.start : -1;
        }
        case CanCondition::Identifier: return idFits() ? p.start : -1;
        case CanCondition::Data: return dataFits() ? p.start : -1;
        case CanCondition::IdentifierAndData: return idFits() && dataFits() ? p.start : -1;
        case CanCondition::EndOfFrame:
            return fields && !p.flags.test(CanErrorFrame | PacketFlag::StuffError) ? p.end : -1;
        case CanCondition::MissingAck: return p.flags.test(PacketFlag::MissingAck) ? p.start : -1;
        case CanCondition::StuffingError: return p.flags.test(PacketFlag::StuffError) ? p.start : -1;
        }
        return -1;
    }

    // Without parity the identifier is cut to its six bits, with parity all eight are compared:
    // the protected identifier 0x42 is identifier 0x02 with its parity bits. The pattern must be
    // of the same form.
    int lin(const BusPacket& p) const {
        const LinConditionRecord& lin = c.lin;
        const bool fields = p.flags.test(PacketFlag::Fields);
        const bool withParity = BusLinParams.idWithParity[b] != 0;
        const auto idFits = [&] {
            return fields && Matches(lin.identifier, b, withParity ? p.identifier : p.identifier & LinIdMask,
                                     withParity ? LinProtectedIdBits : LinIdBits);
        };
        const auto dataFits = [&] {
            return fields && DataQualifies(lin.data, b, lin.qualifier[b], lin.dataSize[b], result, p);
        };
        constexpr std::array<PacketFlag, 3> Errors{PacketFlag::LinSyncError, PacketFlag::LinParityError,
                                                   PacketFlag::LinChecksumError};
        switch (lin.condition[b]) {
        case LinCondition::Sync: return p.flags.test(PacketFlag::LinWakeUp) ? -1 : p.start;
        case LinCondition::Identifier: return idFits() ? p.start : -1;
        case LinCondition::Data: return dataFits() ? p.start : -1;
        case LinCondition::IdentifierAndData: return idFits() && dataFits() ? p.start : -1;
        case LinCondition::WakeUp: return p.flags.test(PacketFlag::LinWakeUp) ? p.start : -1;
        // The identifier is masked here whatever idWithParity says, and dataCount is tested before
        // the first data word is read.
        case LinCondition::Sleep: {
            // The go-to-sleep command: a master request whose first data byte is 0.
            const bool sleep = fields && (p.identifier & LinIdMask) == LinDiagnosticRequest && p.dataCount > 0 &&
                               result.words[p.data] == LinSleepCommand;
            return sleep ? p.start : -1;
        }
        case LinCondition::Error:
            // An error type beyond the table is taken as its last entry, the checksum error.
            return p.flags.test(Errors[std::min<std::size_t>(lin.errorType[b], Errors.size() - 1)]) ? p.start : -1;
        }
        return -1;
    }

    // Parallel: every value that the pattern of the bus's width matches; data is the only condition.
    int parallel(const BusPacket& p) const {
        const std::array<std::uint32_t, 1> value{p.lineValue[0]};
        return p.lineHas[0] && Bus_PatternMatches(c.serial.parallel, static_cast<int>(b), value, p.valueBits) ? p.start
                                                                                                              : -1;
    }

    // Goes by the type stored in the result, which describes the packets at hand. Only UART needs
    // the index, because its data may span several packets.
    int at(std::size_t index) const {
        const BusPacket& p = result.packets[index];
        switch (result.type) {
        case BusType::Uart: return uart(index, p);
        case BusType::I2c: return i2c(p);
        case BusType::Spi: return spi(p);
        case BusType::Can:
        case BusType::CanFd: return can(p);
        case BusType::Lin: return lin(p);
        case BusType::Parallel: return parallel(p);
        }
        return -1;
    }
};

}  // namespace

template <std::size_t Words>
bool Bus_PatternMatches(const BusPattern<Words>& pattern, int bus, std::span<const std::uint32_t> items, int bits) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    const int count = static_cast<int>(items.size());
    // Items that need more bits than the pattern has never match. An empty span with a valid
    // `bits` matches any pattern.
    if (bits < 1 || count * bits > static_cast<int>(Words) * 32) return false;
    // Full-width items need their own case, as shifting a 32-bit value by 32 is undefined.
    const std::uint32_t itemMask = bits >= 32 ? ~0u : (1u << bits) - 1u;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t item = items[static_cast<std::size_t>(i)] & itemMask;
        // The last item sits at bit 0 and the first one highest: three bytes start at bits 16, 8
        // and 0. Items may straddle two pattern words, as the first of four nine-bit items does at
        // bits 27 to 35.
        const int base = (count - 1 - i) * bits;
        for (int k = 0; k < bits; ++k) {
            if (Bit(pattern.mask[b], base + k)) continue;
            if (Bit(pattern.value[b], base + k) != (((item >> k) & 1u) != 0)) return false;
        }
    }
    return true;
}
// The header only declares the template, so each pattern size used elsewhere must be instantiated
// here, or the program does not link.
template bool Bus_PatternMatches(const BusPattern<1>&, int, std::span<const std::uint32_t>, int);
template bool Bus_PatternMatches(const BusPattern<2>&, int, std::span<const std::uint32_t>, int);
template bool Bus_PatternMatches(const BusPattern<3>&, int, std::span<const std::uint32_t>, int);
template bool Bus_PatternMatches(const BusPattern<4>&, int, std::span<const std::uint32_t>, int);

std::vector<int> Bus_MatchEvents(const BusDecodeResult& result, int bus, const BusSearchConditions& conditions) {
    const Matcher matcher{result, static_cast<std::size_t>(bus % BusCount), conditions};
    std::vector<int> marks;
    for (std::size_t i = 0; i < result.packets.size(); ++i) {
        // Sample 0 is a valid mark; only negative answers are dropped.
        if (const int at = matcher.at(i); at >= 0) marks.push_back(at);
    }
    std::sort(marks.begin(), marks.end());
    return marks;
}

void Bus_UpdateSearchMarks() {
    // Stays empty when the search or its bus is off, and is stored all the same, which clears the
    // earlier marks.
    BusSearchMarkList marks;
    if (SearchSettings.on && SearchSettings.type == SearchType::Bus) {
        const int bus = BusSearchSettings.sourceBus % BusCount;
        const std::scoped_lock lock(EventTableLock);
        // A reference, not a copy: the lock has to be held until the matching and the copies below
        // are done.
        const BusDecodeResult& result = BusResults[static_cast<std::size_t>(bus)];
        if (Bus_IsOn(bus)) {
            marks.samples =
                Bus_MatchEvents(result, bus, {BusSearchSettings, BusCanSearchSettings, BusLinSearchSettings});
            // Taken from the same result under the same lock, so that the positions and their time
            // base belong together.
            marks.length = result.length;
            marks.sampleRate = result.sampleRate;
            marks.triggerSample = result.triggerSample;
        }
    }
    const std::scoped_lock lock(BusSearchLock);
    BusSearchMarks = std::move(marks);
}

int Bus_SearchMarkCount() {
    const std::scoped_lock lock(BusSearchLock);
    return static_cast<int>(BusSearchMarks.samples.size());
}
