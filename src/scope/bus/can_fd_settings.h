// The CAN FD parameters of the two buses, which the external CAN FD decoder works with. They are not part of the
// stored setup: every start begins with the defaults.
#pragma once

#include <cstdint>

#include "scope/storage/setup/bus_settings.h"

// The line of a CAN FD bus: 0..3 CH1..CH4, 4..19 D0..D15.
inline constexpr std::uint8_t CanFdFirstDigitalSource = 4;
enum class CanProbe : std::uint8_t { CanH, CanL, Tx, Rx };

struct BusCanFdRecord {
    BusBytes source{};
    BusBytes sourceListPosition{};
    PerBus<CanProbe> probe{};
    PerBus<std::int8_t> samplePoint{50, 50};  // percent of the bit time
    BusBytes nominalRateChoice{4, 4};         // 0 custom
    BusBytes dataRateChoice{4, 4};            // 0 custom; the fast rate after the bit-rate switch
    PerBus<BusDisplayFormat> format{};
    PerBus<std::int32_t> nominalRate{125'000, 125'000};  // bit/s
    PerBus<std::int32_t> dataRate{125'000, 125'000};     // bit/s
};

inline BusCanFdRecord BusCanFdParams;

// The bus that the external decoder decodes.
inline constexpr std::size_t ScriptDecoderBus = 1;

// Bounds of the two rates, bit/s, inclusive.
inline constexpr std::int32_t CanFdLeastRate = 800, CanFdMostNominalRate = 1'000'000, CanFdMostDataRate = 10'000'000;

// The copy of a bus's CAN parameters that the CAN and CAN FD menus show and edit: the CAN record's fields, for a CAN
// FD bus filled from its own record (the data rate is edited there directly). UI thread only.
inline BusCanRecord BusCanMenuParams;
// Fills the working copy from the record of the bus's type, CAN or CAN FD; any other type leaves it.
void Bus_LoadCanMenuParams(int bus);
// Puts the working copy back into the record of the bus's type. Not while the bus-type list is open, whose steps
// change the type under it.
void Bus_SaveCanMenuParams(int bus);
