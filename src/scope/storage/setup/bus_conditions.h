// The bus events that the trigger fires on and that the search looks for. Both use the same records, independently.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/storage/setup/bus_identifiers.h"
#include "scope/storage/setup/bus_settings.h"

enum class UartCondition : std::uint8_t {
    TxStart,
    RxStart,
    TxEndOfPacket,
    RxEndOfPacket,
    TxData,
    RxData,
    TxParityError,
    RxParityError
};
enum class I2cCondition : std::uint8_t { Start, RepeatedStart, Stop, MissingAck, Address, Data, AddressAndData };
enum class SpiCondition : std::uint8_t { SelectActive, Mosi, Miso, MosiAndMiso };
enum class CanCondition : std::uint8_t {
    StartOfFrame,
    FrameType,
    Identifier,
    Data,
    IdentifierAndData,
    EndOfFrame,
    MissingAck,
    StuffingError
};
enum class LinCondition : std::uint8_t { Sync, Identifier, Data, IdentifierAndData, WakeUp, Sleep, Error };
enum class DataQualifier : std::uint8_t { Equal, Unequal, Less, Greater, LessOrEqual, GreaterOrEqual };
enum class BusDirection : std::uint8_t { Write, Read, Either };

#pragma pack(push, 4)
// A value of `Words` 32-bit words for each bus. A set mask bit means that the value's bit does not matter.
template <std::size_t Words>
struct BusPattern {
    using Bits = std::array<std::uint32_t, Words>;
    static constexpr Bits AllOnes() {
        Bits bits{};
        bits.fill(~0u);
        return bits;
    }
    PerBus<Bits> value{};
    PerBus<Bits> mask = OnBothBuses(AllOnes());
};

// UART, I2C, SPI and parallel. A size is the count of bytes, words or characters, less one.
struct BusConditionRecord {
    PerBus<UartCondition> uart{};
    PerBus<I2cCondition> i2c{};
    PerBus<SpiCondition> spi{};
    PerBus<BusDirection> i2cDirection{};
    BusBytes i2cTenBitAddress{};
    BusBytes i2cAddressType{};
    BusBytes i2cDataSize{};
    BusBytes spiDataSize{};
    BusBytes uartTxDataSize{};
    BusBytes uartRxDataSize{};
    BusPattern<1> i2cAddress;
    BusPattern<2> i2cData;
    BusPattern<4> spiMosi;
    BusPattern<4> spiMiso;
    BusPattern<3> uartTx;
    BusPattern<3> uartRx;
    std::uint8_t sourceBus = 0;
    std::uint8_t reserved1 = 0;
    BusBytes parallelCondition{};
    BusPattern<1> parallel;
    std::array<std::uint8_t, 8> reserved2{};
};

struct CanConditionRecord {
    PerBus<CanCondition> condition{};
    BusBytes frameType{};  // data, remote, error, overload
    BusBytes extendedIdentifier{};
    PerBus<BusDirection> direction{};
    PerBus<DataQualifier> qualifier{};
    BusBytes dataSize{1, 1};  // bytes
    BusPattern<1> identifier{};
    BusPattern<2> data{};
    std::array<std::uint8_t, 16> reserved{};
};

struct LinConditionRecord {
    PerBus<LinCondition> condition{};
    BusBytes errorType{};  // sync, identifier parity, checksum
    PerBus<DataQualifier> qualifier{};
    BusBytes dataSize{1, 1};  // bytes
    BusPattern<1> identifier{};
    BusPattern<2> data{};
    std::array<std::uint8_t, 16> reserved{};
};
#pragma pack(pop)
static_assert(sizeof(BusConditionRecord) == 320 && offsetof(BusConditionRecord, sourceBus) == 292);
static_assert(sizeof(CanConditionRecord) == 76 && sizeof(LinConditionRecord) == 72);

// Unlike the trigger, the search starts out comparing every bit of the identifier.
inline constexpr CanConditionRecord DefaultCanSearch{.identifier = {.mask = {}}};
inline constexpr LinConditionRecord DefaultLinSearch{.identifier = {.mask = {}}};

inline BusConditionRecord BusTriggerSettings;
inline CanConditionRecord BusCanTriggerSettings;
inline LinConditionRecord BusLinTriggerSettings;
inline BusConditionRecord BusSearchSettings;
inline CanConditionRecord BusCanSearchSettings = DefaultCanSearch;
inline LinConditionRecord BusLinSearchSettings = DefaultLinSearch;

// Cuts the source bus's I2C address mask to the width of its addresses.
inline void Bus_TrimI2cAddressMask(BusConditionRecord& conditions) {
    const std::size_t bus = conditions.sourceBus % BusCount;
    conditions.i2cAddress.mask[bus][0] &=
        conditions.i2cTenBitAddress[bus] ? I2cTenBitAddressMask : I2cSevenBitAddressMask;
}

// Switches the source bus's I2C addresses to 10 bits, or back to 7. The three new high bits of the mask take the state
// of the three lowest; 7 bits drop the three high ones.
inline void Bus_SetI2cAddressMode(BusConditionRecord& conditions, int bus, bool tenBit) {
    constexpr std::uint32_t LowThree = 0x7;
    constexpr int TopShift = I2cSevenBitAddressBits;
    const std::size_t b = static_cast<std::size_t>(bus) % BusCount;
    std::uint32_t& mask = conditions.i2cAddress.mask[b][0];
    mask = tenBit ? (mask | (mask & LowThree) << TopShift) & I2cTenBitAddressMask : mask & I2cSevenBitAddressMask;
    conditions.i2cTenBitAddress[b] = tenBit ? 1 : 0;
}
