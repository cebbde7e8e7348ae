// The setters of the bus trigger's and the bus search's conditions, frame types, identifier modes, directions, data
// qualifiers and sizes, as the soft keys, the VARIABLE knob and the remote commands use them. A trigger setter
// reprograms the bus trigger; a search setter asks for the bus search to run again. Each acts on the source bus of its
// own records. UI thread only.
#pragma once

#include "scope/storage/setup/bus_conditions.h"
#include "scope/ui/menu_ids.h"

// The keys of the condition menus, from the top: of the identifier menus and of the data menus.
namespace ConditionKey {
inline constexpr int IdFormat = 1, IdPattern = 2;  // CAN: standard or extended, and the pattern
inline constexpr int LinIdPattern = 1;
inline constexpr int DataQualifier = 1, DataSize = 2, DataPattern = 3;  // the knob steps the size
}  // namespace ConditionKey

// Puts changed conditions into force: the search runs again, or the bus trigger is reprogrammed and its panel
// redrawn.
void Bus_ApplyConditions(bool search);

// A knob count: positive moves down a list, one entry an event, and stops at its ends.
void Bus_CanConditionStep(int count);
void Bus_SearchCanConditionStep(int count);
void Bus_LinConditionStep(int count);
void Bus_SearchLinConditionStep(int count);
void Bus_I2cConditionStep(int count);
void Bus_SpiConditionStep(int count);
void Bus_UartConditionStep(int count);
void Bus_SearchI2cConditionStep(int count);
void Bus_SearchSpiConditionStep(int count);
void Bus_SearchUartConditionStep(int count);

// The side keys of the CAN menus, numbered from 1.
void Bus_CanFrameTypeSelect(int key);
void Bus_SearchCanFrameTypeSelect(int key);
void Bus_CanIdModeKey(int key);  // ConditionKey::IdFormat or IdPattern
void Bus_SearchCanIdModeKey(int key);
void Bus_CanDataKey(int key);  // 1 the qualifier, 2 the size, 3 the data pattern
void Bus_SearchCanDataKey(int key);
void Bus_CanIdDirectionSelect(int key);
void Bus_SearchCanIdDirectionSelect(int key);

// The data size takes the knob only with kind DataSizeKind; a positive count lowers it, within 1..8 bytes.
inline constexpr int DataSizeKind = 2;
void Bus_CanDataSizeStep(int count, int kind);
void Bus_SearchCanDataSizeStep(int count, int kind);
void Bus_LinDataSizeStep(int count, int kind);
void Bus_SearchLinDataSizeStep(int count, int kind);

// The LIN identifier, data and error-type menus of the trigger and the search: a side key, or an error type + 1.
void Bus_LinQualifierAndErrorKey(SideMenu menu, int n);

// Cuts the source bus's UART, I2C data and SPI patterns to their widths: clears the value bits above them, and sets
// the mask bits above them (not compared).
void Bus_TrimPatternValue();
void Bus_TrimPatternMask();
void Bus_SearchTrimPatternValue();
void Bus_SearchTrimPatternMask();

// The I2C address type, one list entry a knob event, and the counts of units compared, lowered by one a positive
// count.
void Bus_I2cAddressTypeStep(int count);
void Bus_SearchI2cAddressTypeStep(int count);
void Bus_I2cDataSizeStep(int count);
void Bus_SpiDataSizeStep(int count);
void Bus_UartDataSizeStep(int count);
void Bus_SearchI2cDataSizeStep(int count);
void Bus_SearchSpiDataSizeStep(int count);
void Bus_SearchUartDataSizeStep(int count);

// The largest counts of units that a pattern compares.
inline constexpr int MostI2cDataBytes = 5, MostUartCharacters = 10, MostFrameBytes = 8;
// The I2C address types whose reserved address the preset list offers; the sixth type, the user's own address, is
// only set remotely and has no preset.
inline constexpr int I2cAddressPresetCount = 5;
int Bus_MostSpiWords(int bus);

// Writes the preset address of an address type into the bus's address and direction: a reserved address of the bus,
// or one kind of device. False for the user's own address, which stays as it is.
bool Bus_ApplyI2cAddressPreset(BusConditionRecord& conditions, int bus, int type);
