// The board's small devices: contiguous memory, settings memory, calendar clock and watchdog.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Contiguous memory that the FPGA can fill by DMA. The allocator hands out blocks by their physical address, the
// memory device maps physical memory (Board::map), and the translation device finds the physical address of a byte.
inline constexpr std::string_view PhysMemDevice = "/dev/physmem";
inline constexpr std::uint32_t PhysAllocRequest = 0x40045001;  // a 32-bit word: the size in, the physical address out
inline constexpr std::uint32_t PhysFreeRequest = 0x40045002;   // a 32-bit word: the physical address of the block
inline constexpr std::string_view MemDevice = "/dev/mem";
inline constexpr std::string_view VirtToPhysDevice = "/dev/virt2phys";
inline constexpr std::uint32_t VirtToPhysRequest = 1;  // a word as wide as an address: the address in, the physical out

// Seekable; keeps its bytes without power.
inline constexpr std::string_view FramDevice = "/dev/fram";
inline constexpr std::uint32_t FramSize = 8192;

inline constexpr std::string_view RtcDevice = "/dev/rtc";
inline constexpr std::uint32_t RtcReadRequest = 0x80247009;
inline constexpr std::uint32_t RtcSetRequest = 0x4024700a;

// Local time, counted as in std::tm.
struct RtcTime {
    std::int32_t second, minute, hour, day, month, year, weekday, yearDay, isDst;
};
static_assert(sizeof(RtcTime) == 36);

inline constexpr std::string_view WatchdogDevice = "/dev/watchdog";
inline constexpr std::uint32_t WatchdogRequest = 4;

}  // namespace platform
