// The settings records that make up a setup. Their order and sizes are the format of every setup file.
#pragma once

#include <cstdint>
#include <span>

struct SetupBlock {
    std::span<std::uint8_t> live;
    std::span<const std::uint8_t> defaults;  // of the same size
};

inline constexpr std::size_t SetupBlockCount = 107;
inline constexpr std::size_t SetupBlockBytes = 13'216;  // of all blocks together

// In the order of the setup image.
std::span<const SetupBlock> Setup_Blocks();
