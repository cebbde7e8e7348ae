/*
 * Converts a bus pattern field between its stored value and mask words and text, in both
 * directions. A field is reached by record set, kind and bus, and its width is worked out afresh
 * from the current settings on every call, so text made before a size change may no longer fit.
 * Bit n of a pattern sits in word n / 32 at position n % 32, while text runs the other way, with
 * the highest bit first. A set mask bit means not compared and wins over the value bit.
 */
#include "scope/bus/bus_patterns.h"

#include <algorithm>
#include <span>

#include "scope/storage/setup/bus_identifiers.h"

namespace {

constexpr int WordBits = 32;
constexpr int NibbleBits = 4;
constexpr std::string_view HexDigits = "0123456789ABCDEF";
// A side key shows at most this many characters of a pattern in a readable font; a longer pattern shows its leading
// digits and the cut mark.
constexpr int PatternKeyDigits = 8;
// The mark counts towards the key's eight characters, which leaves six digits in front of it.
constexpr std::string_view CutMark = "..";
constexpr int I2cTenBits = 10, I2cSevenBits = 7;
constexpr int LinIdentifierBits = 6, LinIdentifierWithParityBits = 8;

// The result holds spans over the record's own words, not copies, so writing through them changes
// the settings.
template <std::size_t Words>
BusPatternField FieldOf(BusPattern<Words>& pattern, int bus) {
    return {pattern.value[Bus_At(bus)], pattern.mask[Bus_At(bus)]};
}

// Codes 0 to 4 stand for 9 down to 5 bits; code 1 gives 8. The clamp keeps a stored code beyond 4
// at 5 bits.
int UartCharacterBits(int bus) { return 9 - std::clamp<int>(BusUartParams.dataBitsCode[Bus_At(bus)], 0, 4); }

}  // namespace

BusPatternField Bus_PatternField(const BusConditionRecords& records, BusPatternKind kind, int bus) {
    BusConditionRecord& settings = records.common;
    switch (kind) {
    case BusPatternKind::I2cData: return FieldOf(settings.i2cData, bus);
    case BusPatternKind::I2cAddress: return FieldOf(settings.i2cAddress, bus);
    case BusPatternKind::SpiMosi: return FieldOf(settings.spiMosi, bus);
    case BusPatternKind::SpiMiso: return FieldOf(settings.spiMiso, bus);
    case BusPatternKind::UartTx: return FieldOf(settings.uartTx, bus);
    case BusPatternKind::UartRx: return FieldOf(settings.uartRx, bus);
    case BusPatternKind::Parallel: return FieldOf(settings.parallel, bus);
    case BusPatternKind::CanIdentifier: return FieldOf(records.can.identifier, bus);
    case BusPatternKind::CanData: return FieldOf(records.can.data, bus);
    case BusPatternKind::LinIdentifier: return FieldOf(records.lin.identifier, bus);
    case BusPatternKind::LinData: return FieldOf(records.lin.data, bus);
    }
    return {};
}

int Bus_PatternWidth(const BusConditionRecords& records, BusPatternKind kind, int bus) {
    const BusConditionRecord& settings = records.common;
    const std::size_t b = Bus_At(bus);
    // A size of 0 still counts as one byte. The I2C size is stored as bytes - 1, hence the + 1 at
    // its call, while the CAN and LIN sizes are passed as stored.
    const auto bytes = [](int size) { return 8 * std::max(size, 1); };
    int width = 0;
    switch (kind) {
    case BusPatternKind::I2cData: width = bytes(settings.i2cDataSize[b] + 1); break;
    case BusPatternKind::I2cAddress: width = settings.i2cTenBitAddress[b] ? I2cTenBits : I2cSevenBits; break;
    case BusPatternKind::SpiMosi:
    // Both factors are stored less one: size 2 with word size code 7 is 3 words of 8 bits, 24 in
    // all. The word size comes from the bus parameters, not from the records, so trigger and
    // search share it.
    case BusPatternKind::SpiMiso: width = (settings.spiDataSize[b] + 1) * (BusSpiParams.wordSizeCode[b] + 1); break;
    case BusPatternKind::UartTx: width = (settings.uartTxDataSize[b] + 1) * UartCharacterBits(bus); break;
    case BusPatternKind::UartRx: width = (settings.uartRxDataSize[b] + 1) * UartCharacterBits(bus); break;
    case BusPatternKind::Parallel: width = ParallelBusSettings.width[b]; break;
    case BusPatternKind::CanIdentifier:
        width = records.can.extendedIdentifier[b] ? CanExtendedIdBits : CanStandardIdBits;
        break;
    case BusPatternKind::CanData: width = bytes(records.can.dataSize[b]); break;
    case BusPatternKind::LinIdentifier:
        width = BusLinParams.idWithParity[b] ? LinIdentifierWithParityBits : LinIdentifierBits;
        break;
    case BusPatternKind::LinData: width = bytes(records.lin.dataSize[b]); break;
    }
    // A stored size may be beyond the field's words; the text never is.
    return std::clamp(width, 1, static_cast<int>(Bus_PatternField(records, kind, bus).value.size()) * WordBits);
}

std::string Bus_PatternToText(const BusConditionRecords& records, BusPatternKind kind, int bus) {
    const BusPatternField field = Bus_PatternField(records, kind, bus);
    const int width = Bus_PatternWidth(records, kind, bus);
    std::string text(static_cast<std::size_t>(width), '0');
    for (int bit = 0; bit < width; ++bit) {
        const std::size_t word = Bus_At(bit / WordBits);
        const int at = bit % WordBits;
        // Bit 0 belongs to the last character: at width 8, bit 0 goes to text[7] and bit 7 to
        // text[0].
        char& character = text[static_cast<std::size_t>(width - 1 - bit)];
        // The mask is tested first because a bit that is not compared may still hold an old value,
        // which must not show.
        if (field.mask[word] >> at & 1) {
            character = 'X';
        } else if (field.value[word] >> at & 1) {
            character = '1';
        }
    }
    return text;
}

std::string Bus_PatternToHexText(const BusConditionRecords& records, BusPatternKind kind, int bus) {
    const BusPatternField field = Bus_PatternField(records, kind, bus);
    const int width = Bus_PatternWidth(records, kind, bus);
    // Rounds up so that a partial top nibble gets its own digit: 7 bits make 2 digits.
    const int digits = (width + NibbleBits - 1) / NibbleBits;
    std::string text;
    text.reserve(static_cast<std::size_t>(digits));
    for (int digit = digits - 1; digit >= 0; --digit) {
        const int low = digit * NibbleBits;
        // The top digit may cover fewer than four bits. At width 7, digit 1 starts at bit 4 and
        // has 3 bits, so inside is 7 and stored bits above the width stay out of the text.
        const int bits = std::min(NibbleBits, width - low);
        // One word is enough for a digit, as 4 divides 32 and a nibble never straddles two words.
        const std::size_t word = Bus_At(low / WordBits);
        const std::uint32_t inside = (1u << bits) - 1;
        const int at = low % WordBits;
        // A single masked bit turns the whole digit into X: mask 0001 over value 0101 shows X, not
        // 5.
        if (field.mask[word] >> at & inside) {
            text += 'X';
        } else {
            text += HexDigits[field.value[word] >> at & inside];
        }
    }
    return text;
}

std::string Bus_PatternKeyText(const BusConditionRecords& records, BusPatternKind kind, int bus) {
    std::string text = Bus_PatternToHexText(records, kind, bus);
    // Exactly eight digits still fit uncut; nine or more become six digits and the mark, so
    // 123456789A reads 123456..
    if (std::ssize(text) <= PatternKeyDigits) return text;
    text.resize(PatternKeyDigits - CutMark.size());
    return text += CutMark;
}

bool Bus_TextToPattern(const BusConditionRecords& records, std::string_view text, BusPatternKind kind, int bus) {
    const BusPatternField field = Bus_PatternField(records, kind, bus);
    const int width = Bus_PatternWidth(records, kind, bus);
    // The length is checked before the first write, which is what leaves the field untouched on
    // failure. Characters after the first width ones are ignored.
    if (std::ssize(text) < width) return false;
    for (int bit = 0; bit < width; ++bit) {
        const std::size_t word = Bus_At(bit / WordBits);
        const std::uint32_t one = 1u << (bit % WordBits);
        const char character = text[static_cast<std::size_t>(width - 1 - bit)];
        if (character == '0' || character == '1') {
            // A compared bit needs both words written: clearing the mask alone would bring back
            // whatever value was kept under the X.
            field.mask[word] &= ~one;
            field.value[word] = character == '1' ? field.value[word] | one : field.value[word] & ~one;
        } else {
            field.mask[word] |= one;
        }
    }
    return true;
}
