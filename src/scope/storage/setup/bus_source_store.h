// Each protocol remembers its lines once for analog and once for digital sources, so that switching between the two
// kinds loses neither assignment.
#pragma once

#include <array>
#include <cstdint>

#include "scope/storage/setup/bus_settings.h"

#pragma pack(push, 4)
// The tx and rx lines have no default here, so each initializer must name them; left out of a
// braced one, they become Off.
struct UartLineStore {
    PerBus<OptionalBusLine> tx;
    PerBus<OptionalBusLine> rx;
    BusBytes thresholdLine{};
    // A position counts within the list of its own source kind, so 1 and 2 fit both stores: Ch1
    // and Ch2 in the analog one, D0 and D1 in the digital one, though D0's code is 5.
    BusBytes txListPosition{1, 1};
    BusBytes rxListPosition{2, 2};
    BusBytes thresholdListPosition{};
    std::array<std::uint8_t, 4> reserved{};
};

struct I2cLineStore {
    PerBus<BusLine> scl;
    PerBus<BusLine> sda;
    BusBytes thresholdLine{};
    // These lines cannot be Off, so positions start at 0 for Ch1 or D0.
    BusBytes sclListPosition{};
    BusBytes sdaListPosition{1, 1};
    BusBytes thresholdListPosition{};
    std::array<std::uint8_t, 4> reserved{};
};

struct SpiLineStore {
    PerBus<BusLine> sclk;
    PerBus<BusLine> ss;
    PerBus<OptionalBusLine> mosi;
    PerBus<OptionalBusLine> miso;
    BusBytes thresholdLine{};
    BusBytes sclkListPosition{};
    BusBytes ssListPosition{1, 1};
    BusBytes mosiListPosition{3, 3};
    BusBytes misoListPosition{4, 4};
    BusBytes thresholdListPosition{};
    std::array<std::uint8_t, 4> reserved{};
};

// For CAN and LIN.
struct SingleLineStore {
    PerBus<BusLine> source{};
    BusBytes sourceListPosition{};
    PerBus<BusLine> thresholdSource{};
    std::array<std::uint8_t, 6> reserved{};
};
#pragma pack(pop)
// Six two-byte pairs and four reserved bytes make 16. A new pair has to come out of the reserved
// bytes to keep the size.
static_assert(sizeof(UartLineStore) == 16 && sizeof(I2cLineStore) == 16);
static_assert(sizeof(SpiLineStore) == 24 && sizeof(SingleLineStore) == 12);

template <typename Store>
struct BySourceKind {
    Store analog;
    Store digital;
};

struct BusSourceStores {
    BySourceKind<I2cLineStore> i2c{
        .analog = {.scl = OnBothBuses(BusLine::Ch1), .sda = OnBothBuses(BusLine::Ch2)},
        .digital = {.scl = OnBothBuses(BusLine::D0), .sda = OnBothBuses(BusLine::D1)},
    };
    BySourceKind<SpiLineStore> spi{
        .analog = {.sclk = OnBothBuses(BusLine::Ch1),
                   .ss = OnBothBuses(BusLine::Ch2),
                   .mosi = OnBothBuses(OptionalBusLine::Ch3),
                   .miso = OnBothBuses(OptionalBusLine::Ch4)},
        .digital = {.sclk = OnBothBuses(BusLine::D0),
                    .ss = OnBothBuses(BusLine::D1),
                    .mosi = OnBothBuses(OptionalBusLine::D2),
                    .miso = OnBothBuses(OptionalBusLine::D3)},
    };
    BySourceKind<UartLineStore> uart{
        .analog = {.tx = OnBothBuses(OptionalBusLine::Ch1), .rx = OnBothBuses(OptionalBusLine::Ch2)},
        .digital = {.tx = OnBothBuses(OptionalBusLine::D0), .rx = OnBothBuses(OptionalBusLine::D1)},
    };
    // Here the whole record is kept for each kind, so width, format and clock settings are held
    // twice as well. Analog starts with two bits, Ch1 and Ch2, at list position 1 (width less
    // one); digital takes the record's own defaults, eight bits from D0.
    BySourceKind<ParallelBusRecord> parallel{
        .analog = {.selectedLine = OnBothBuses(BusLine::Ch1),
                   .lines = OnBothBuses(ParallelLinesFromCh1),
                   .widthListPosition = {1, 1},
                   .width = {2, 2}},
        .digital = {},
    };
    BySourceKind<SingleLineStore> can{
        .analog = {},
        .digital = {.source = OnBothBuses(BusLine::D0), .thresholdSource = OnBothBuses(BusLine::D0)},
    };
    // Copies the initial value of `can`, which must therefore stay declared above it; afterwards
    // the two are independent.
    BySourceKind<SingleLineStore> lin = can;
};
inline BusSourceStores BusSourceStore;
