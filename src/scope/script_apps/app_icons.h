// The icons of the default applications, drawn from shapes: 80 x 60 PNG files.
#pragma once

#include <cstdint>
#include <vector>

#include "scope/script_apps/app_list.h"

inline constexpr int AppIconWidth = 80;
inline constexpr int AppIconHeight = 60;

// Empty for an application without a built-in icon.
std::vector<std::uint8_t> App_DefaultIcon(AppId app);
