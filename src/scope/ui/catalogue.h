// A compiled gettext catalogue: the translations of one language, by their English text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

using Catalogue = std::map<std::string, std::string, std::less<>>;

// The bytes of a little-endian .mo file; empty when they are damaged.
std::optional<Catalogue> ParseCatalogue(std::span<const std::uint8_t> file);
