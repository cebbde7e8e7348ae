// The settings records that make up a setup. Their order and sizes are the format of every setup file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct SetupBlock {
    std::span<std::uint8_t> live;
    std::span<const std::uint8_t> defaults;  // of the same size
};

inline constexpr std::size_t SetupBlockCount = 107;
inline constexpr std::size_t SetupBlockBytes = 13'216;  // of all blocks together

inline constexpr std::size_t SetupBlockCapacity = 108;  // entries the registry has room for

// Appends a block. A block beyond the capacity, of a size that is not a whole number of words, or whose default
// differs in size is dropped.
void Setup_RegisterBlock(std::vector<SetupBlock>& blocks, std::span<std::uint8_t> live,
                         std::span<const std::uint8_t> defaults);

// Every block, in the order of the image. Called once, by Setup_Blocks.
std::vector<SetupBlock> Setup_RegisterAllBlocks();

// In the order of the setup image.
std::span<const SetupBlock> Setup_Blocks();

// Clears the one word of the retired block that an apply of a setup resets.
void Setup_ClearRetiredWord();
