// The settings records that make up a setup. Their order and sizes are the format of every setup file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct SetupBlock {
    std::size_t offset = 0;  // in the setup image
    std::span<std::uint8_t> live;
    std::span<const std::uint8_t> defaults;  // of the same size
};

inline constexpr std::size_t SetupHeaderSize = 12;  // the first block follows the header
inline constexpr std::size_t SetupBlockCount = 107;
inline constexpr std::size_t SetupBlockBytes = 13'216;  // of all blocks together

inline constexpr std::size_t SetupBlockCapacity = 108;     // entries the registry has room for
inline constexpr std::size_t SetupImageCapacity = 15'000;  // bytes the registry may lay out

struct SetupRegistry {
    std::vector<SetupBlock> blocks;
    // The bytes of the image that a setup file holds and the checksum covers. It runs one block behind the offsets,
    // growing by the block before the one registered, so that the first block counts twice; Setup_RegisterAllBlocks
    // adds the last block and one word. Setup files thus end in zero bytes, as many as the first block and a word.
    std::size_t usedLength = 0;
};

// Appends a block behind the last one. A block beyond the capacity, of a size that is not a whole number of words, or
// whose default differs in size is dropped, and so is every block once the used length has reached the capacity.
void Setup_RegisterBlock(SetupRegistry& registry, std::span<std::uint8_t> live, std::span<const std::uint8_t> defaults);

// Registers every block, in the order of the image, and completes the used length. Start-up calls it before the
// factory defaults are loaded; later calls, and the first use of Setup_Blocks before it, find the registry made.
void Setup_RegisterAllBlocks();

// In the order of the setup image.
std::span<const SetupBlock> Setup_Blocks();
std::size_t Setup_UsedLength();

// Clears the one word of the retired block that an apply of a setup resets.
void Setup_ClearRetiredWord();
