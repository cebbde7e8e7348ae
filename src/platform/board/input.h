// A USB keyboard, as the Linux input layer presents it. Key and LED codes are those of <linux/input-event-codes.h>.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

// A node exists while a keyboard is plugged in. Reading gives one InputEvent; writing one switches a keyboard LED.
inline constexpr std::array<std::string_view, 4> InputDevices{"/dev/input/event0", "/dev/input/event1",
                                                              "/dev/input/event2", "/dev/input/event3"};

enum class KeyMotion : std::int32_t { Release, Press, Repeat };

struct InputEvent {
    std::int32_t seconds = 0;
    std::int32_t microseconds = 0;
    std::uint16_t type = 0;  // EV_KEY or EV_LED
    std::uint16_t code = 0;
    std::int32_t value = 0;  // a KeyMotion, or the LED's state
};
static_assert(sizeof(InputEvent) == 16);

}  // namespace platform
