// The measurements: idle answers until they are built.
#pragma once

#include <optional>

inline std::optional<int> Meas_ChannelMaxPixels(int /*channel*/) { return {}; }
inline std::optional<int> Meas_ChannelMinPixels(int /*channel*/) { return {}; }
