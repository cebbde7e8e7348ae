// Text: formatting, fixed-size fields of stored records, and strict parsing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Marks a text for translation. It stays English until it is drawn.
[[gnu::format_arg(1)]] constexpr const char* N_(const char* text) { return text; }
// Marks a text whose translation depends on what it names, as "Load" of an output and "Load" of a file: the context
// goes before the text, split off by the byte 4 as the catalogues keep it; Translate drops it when it finds nothing.
#define NC_(context, text) context "\004" text

// printf into a string of the size it needs.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

// The number of characters before the terminator, or the whole field when it has none.
constexpr std::size_t Sys_TextLength(std::span<const char> text) {
    return static_cast<std::size_t>(std::ranges::find(text, '\0') - text.begin());
}

// A text field of N bytes, padded with zeros. What is assigned is cut to N - 1 bytes, and view() stays inside the
// field even when it was read from a file without a terminator.
template <std::size_t N>
struct FixedText {
    std::array<char, N> bytes{};

    constexpr FixedText() = default;
    constexpr FixedText(std::string_view text) {
        std::copy_n(text.begin(), std::min(text.size(), N - 1), bytes.begin());
    }
    constexpr FixedText(const char* text) : FixedText(std::string_view(text)) {}
    constexpr FixedText(const std::string& text) : FixedText(std::string_view(text)) {}

    static constexpr std::size_t capacity() { return N - 1; }
    constexpr std::string_view view() const { return {bytes.data(), Sys_TextLength(bytes)}; }
    constexpr operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    constexpr bool empty() const { return bytes[0] == '\0'; }
    constexpr bool operator==(std::string_view text) const { return view() == text; }
};

// Without the blanks, tabs and line ends at both ends.
std::string_view Trim(std::string_view text);
// The pieces between separators, empty ones too.
std::vector<std::string_view> Split(std::string_view text, char separator);
// The pieces between runs of blanks.
std::vector<std::string_view> SplitWords(std::string_view text);
std::string ToUpper(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool HasControlCharacters(std::string_view text);

// The number that is the whole of `text`, with an optional sign. Reals are finite.
std::optional<std::int64_t> ParseInteger(std::string_view text);
std::optional<double> ParseReal(std::string_view text);
