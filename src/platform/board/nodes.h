// The board's small devices: settings memory, calendar clock and watchdog.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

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
