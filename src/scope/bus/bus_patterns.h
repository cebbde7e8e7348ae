// Bus-trigger patterns as text: a binary number, most significant bit first, with X for a bit that is not compared.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scope/storage/setup/bus_conditions.h"

// The fields that a pattern text can fill. Their widths follow from the bus's current settings.
enum class BusPatternKind : std::uint8_t {
    I2cData = 1,
    I2cAddress,
    SpiMosi,
    SpiMiso,
    UartTx,
    UartRx,
    Parallel,
    CanIdentifier,
    CanData,
    LinIdentifier,
    LinData
};

// The trigger's condition records, or the search's.
struct BusConditionRecords {
    BusConditionRecord& common;
    CanConditionRecord& can;
    LinConditionRecord& lin;
};
inline const BusConditionRecords BusTriggerRecords{BusTriggerSettings, BusCanTriggerSettings, BusLinTriggerSettings};
inline const BusConditionRecords BusSearchRecords{BusSearchSettings, BusCanSearchSettings, BusLinSearchSettings};

// The value and mask words of a field of bus `bus`.
struct BusPatternField {
    std::span<std::uint32_t> value;
    std::span<std::uint32_t> mask;
};
BusPatternField Bus_PatternField(const BusConditionRecords& records, BusPatternKind kind, int bus);

// The width of a field in bits, for bus `bus`, by the sizes of the same records.
int Bus_PatternWidth(const BusConditionRecords& records, BusPatternKind kind, int bus);

// Of width characters, "0", "1" or "X".
std::string Bus_PatternToText(const BusConditionRecords& records, BusPatternKind kind, int bus);
// One hexadecimal digit a nibble from the most significant, "X" where a bit inside the width is not compared.
std::string Bus_PatternToHexText(const BusConditionRecords& records, BusPatternKind kind, int bus);
// What a pattern's side key shows: the hexadecimal text, its leading digits and ".." when longer than the key holds.
std::string Bus_PatternKeyText(const BusConditionRecords& records, BusPatternKind kind, int bus);
// Reads the first width characters into the field: 0 and 1 set a bit, any other character marks it not compared and
// keeps its value. False, with the field untouched, when the text is shorter than the width.
bool Bus_TextToPattern(const BusConditionRecords& records, std::string_view text, BusPatternKind kind, int bus);

// The same for the trigger's and for the search's fields.
inline std::string ScpiCmd_BusPatternToText(BusPatternKind kind, int bus) {
    return Bus_PatternToText(BusTriggerRecords, kind, bus);
}
inline bool ScpiCmd_TextToBusPattern(std::string_view text, BusPatternKind kind, int bus) {
    return Bus_TextToPattern(BusTriggerRecords, text, kind, bus);
}
inline std::string ScpiCmd_SearchPatternToText(BusPatternKind kind, int bus) {
    return Bus_PatternToText(BusSearchRecords, kind, bus);
}
inline bool ScpiCmd_TextToSearchPattern(std::string_view text, BusPatternKind kind, int bus) {
    return Bus_TextToPattern(BusSearchRecords, text, kind, bus);
}
