// The three-letter English month names of the time stamps in files and replies, which are never translated.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 12> MonthAbbreviations{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Month 0..11, as std::tm counts them; one outside is taken as the nearer end.
constexpr std::string_view MonthAbbreviation(int month) {
    return MonthAbbreviations[static_cast<std::size_t>(
        std::clamp(month, 0, static_cast<int>(MonthAbbreviations.size()) - 1))];
}
