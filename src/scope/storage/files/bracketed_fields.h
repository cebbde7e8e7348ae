// Text files of fields in square brackets, such as "[2][1A2B][3C4D]": what lies outside the brackets is skipped.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The next field from `position` on, which moves past it. Nothing when no whole field is left.
std::optional<std::string_view> Fm_NextBracketedField(std::string_view text, std::size_t& position);
