// Integers in files and on the wire. Each function uses the first sizeof(T) bytes of its span.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

template <std::integral T>
constexpr T LoadLittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) value = value << 8 | bytes[i];
    return static_cast<T>(value);
}

template <std::integral T>
constexpr T LoadBigEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value = value << 8 | bytes[i];
    return static_cast<T>(value);
}

template <std::integral T>
constexpr void StoreLittleEndian(std::span<std::uint8_t> bytes, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <std::integral T>
constexpr void StoreBigEndian(std::span<std::uint8_t> bytes, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[sizeof(T) - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 16-bit word whose bytes lie high first in memory, to be stored whole: a loop of these packs a vector a step.
constexpr std::uint16_t HighByteFirst(std::uint16_t value) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::uint16_t>(value << 8 | value >> 8);
    return value;
}
