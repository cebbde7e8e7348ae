// Bus-trigger patterns as text: a binary number, most significant bit first, with X for a bit that is not compared.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scope/bus/bus_conditions.h"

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

// The width of a field in bits, for bus `bus` of the trigger records.
int Bus_PatternWidth(BusPatternKind kind, int bus);

// Of width characters, "0", "1" or "X".
std::string ScpiCmd_BusPatternToText(BusPatternKind kind, int bus);
// Reads the first width characters into the field: 0 and 1 set a bit, any other character marks it not compared and
// keeps its value. False, with the field untouched, when the text is shorter than the width.
bool ScpiCmd_TextToBusPattern(std::string_view text, BusPatternKind kind, int bus);
