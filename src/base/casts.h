// Conversions between numbers, enumerators and bytes that are defined for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

// Converts to an integer type, cutting toward zero and stopping at the type's limits. NaN gives 0.
template <class To, class From>
constexpr To SaturateCast(From value) {
    using Limits = std::numeric_limits<To>;
    if constexpr (std::is_floating_point_v<From>) {
        if (value != value) return 0;
        if (value <= static_cast<From>(Limits::min())) return Limits::min();
        if (value >= static_cast<From>(Limits::max())) return Limits::max();
    } else {
        if (std::cmp_less(value, Limits::min())) return Limits::min();
        if (std::cmp_greater(value, Limits::max())) return Limits::max();
    }
    return static_cast<To>(value);
}

// The number of an enumerator, for indexing a table or for arithmetic.
template <class E>
requires std::is_enum_v<E>
constexpr int Index(E value) { return static_cast<int>(value); }

// The enumerator `n` places after `first`, for runs such as Ch1, Ch2, Ch3, Ch4.
template <class E>
requires std::is_enum_v<E>
constexpr E Nth(E first, int n) { return static_cast<E>(Index(first) + n); }

// The entry of a table at an index that may come from a file or a peer; beyond an end, the entry at that end.
template <class Table>
constexpr auto& ClampedAt(Table& table, std::ptrdiff_t index) {
    const auto last = static_cast<std::ptrdiff_t>(std::size(table)) - 1;
    return table[static_cast<std::size_t>(index < 0 ? 0 : index > last ? last : index)];
}

// The bytes of a stored record.
template <class T>
requires std::is_trivially_copyable_v<T>
auto BytesOf(T& record) {
    using Byte = std::conditional_t<std::is_const_v<T>, const std::uint8_t, std::uint8_t>;
    return std::span<Byte>(reinterpret_cast<Byte*>(&record), sizeof record);
}

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
