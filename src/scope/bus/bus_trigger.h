// The bus trigger: from the bus and bus-trigger settings to the FPGA's protocol engine, and the trigger-side answers
// that the rest of the instrument asks of the buses.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/board/registers.h"
#include "scope/seams/bus_hooks.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/menu_ids.h"

// What the engine was last given, as the FPGA cannot be read back. One record for the main engine and one for the
// logic-analyzer module's twin.
struct BusTriggerMirror {
    std::uint32_t control = 0;
    std::uint32_t source = 0;
    std::uint32_t spiFormat = 0;
    std::uint32_t i2cFormat = 0;
    std::uint32_t i2cAddress = 0;
    std::uint32_t i2cAddressMask = 0;
    std::uint32_t uartFormat = 0;
    std::uint32_t uartBitTime = 0;
    std::uint32_t frameFormat = 0;
    std::uint32_t frameDataSize = 0;
    std::uint32_t canDirection = 0;
    std::uint32_t frameBitTime = 0;
    std::uint32_t frameSamplePoint = 0;
    std::uint32_t frameQualifier = 0;
    std::uint32_t linStandard = 0;
};
inline BusTriggerMirror BusTriggerMain;
inline BusTriggerMirror BusTriggerModule;
// The threshold code of each channel as last written for the bus trigger.
inline std::array<int, 4> BusThresholdCodes{128, 128, 128, 128};
// The channel whose threshold the trigger-level knob edits while the trigger type is bus.
inline std::uint8_t BusEditedThreshold = 0;

// A packed pattern: four value words and four mask words (a set mask bit is not compared).
struct PackedPattern {
    std::array<std::uint32_t, 4> value{};
    std::array<std::uint32_t, 4> mask{~0u, ~0u, ~0u, ~0u};
};
// Units of `width` bits from `value` and `mask`: copied bit for bit, or each unit reversed and every source word
// starting a new target word. At most 128 bits.
PackedPattern Bus_PackPattern(std::span<const std::uint32_t> value, std::span<const std::uint32_t> mask, int width,
                              int units, bool reverseUnits);

// The count of a bit time in the FPGA's 4 ns units, worked in single precision as the FPGA's own tools do.
std::uint32_t Bus_BitTimeCount(std::int32_t bitRate);

// The source word of the logic-analyzer module's engine, from the lines of a bus on the probe (D0 = 0 in each field,
// polarity bits as in the main engine's word).
std::uint32_t Bus_ModuleSourceWord(platform::fpga::BusProtocol protocol, std::uint32_t lines);

void Fpga_ProgramUartTrigger(int bus);
void Fpga_ProgramI2cTrigger(int bus);
void Fpga_ProgramSpiTrigger(int bus);
void Fpga_ProgramParallelTrigger(int bus);
void Fpga_ProgramCanTrigger(int bus);
void Fpga_ProgramLinTrigger(int bus);
// The trigger engine's registers for the protocol of the bus, by one of the above.
void Fpga_ProgramBusTrigger(int bus);
// The identifier's pattern and mask, and the data field's, of a CAN or LIN trigger, to the bus's window.
void Fpga_WriteCanIdentifier(int bus);
void Fpga_WriteCanData(int bus);
void Fpga_WriteLinIdentifier(int bus);
void Fpga_WriteLinData(int bus);
void Fpga_WriteBusPattern(int bus);
