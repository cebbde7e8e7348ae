#include "platform/board/display_registers.h"

namespace platform::display {

std::span<std::uint16_t> ScreenMemory() {
    const std::span<std::uint8_t> bytes = TheBoard().map(ScreenMemoryBase, ScreenMemoryBytes);
    return {reinterpret_cast<std::uint16_t*>(bytes.data()), bytes.size() / sizeof(std::uint16_t)};
}

}  // namespace platform::display
