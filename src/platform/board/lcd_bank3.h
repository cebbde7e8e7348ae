// The LCD's bank-3 registers. This panel has none: each call only says so on standard output, and a read gives 0.
// The display code still writes what a panel with them would be given.
#pragma once

#include <array>
#include <cstdint>

namespace platform::display {

inline constexpr std::uint32_t Bank3GraticuleColour = 0xF2058;  // RGB565
// The drawing orders of the trace groups, of the channels and of the references, as packed orders.
inline constexpr std::array<std::uint32_t, 3> Bank3TraceOrders{0xF0008, 0xF000A, 0xF000C};

void wWriteLCD_BANK3(std::uint32_t reg, std::uint16_t value);
std::uint16_t wReadLCD_BANK3(std::uint32_t reg);

}  // namespace platform::display
