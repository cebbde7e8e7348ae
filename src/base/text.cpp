/*
 * Formatting, splitting and strict parsing on top of the standard library. The trimming and
 * splitting functions return views into the caller's characters, which must outlive the result.
 * Both parsers go through one template that accepts a text only when the number fills it.
 */
#include "base/text.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::string_view Blanks = " \t\r\n";

// ASCII letters only, whatever the locale; bytes of UTF-8 sequences pass unchanged.
char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

template <class T>
std::optional<T> ParseWhole(std::string_view text) {
    // from_chars takes no plus sign, so one is dropped here. "+-5" keeps its plus and is thereby
    // refused.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, surrounding blanks, trailing characters and numbers out of range all end here.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string Format(const char* format, ...) {
    std::array<char, 128> usual;
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(usual.data(), usual.size(), format, arguments);
    va_end(arguments);
    if (length < 0) return {};
    // The length excludes the terminator, so 127 characters still fit the buffer and 128 take the
    // second pass.
    if (length < std::ssize(usual)) return std::string(usual.data(), length);

    std::string text(length, '\0');
    // The first pass used up the argument list, so it must be started again.
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(Blanks);
    if (first == text.npos) return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    // "a,,b" gives three pieces, and empty text gives one empty piece.
    for (std::size_t end; (end = text.find(separator)) != text.npos; text.remove_prefix(end + 1)) {
        pieces.push_back(text.substr(0, end));
    }
    pieces.push_back(text);
    return pieces;
}

std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    // Trimming on each turn puts a word at the front, so every turn removes at least one character
    // and the loop ends.
    while (!(text = Trim(text)).empty()) {
        words.push_back(text.substr(0, text.find_first_of(Blanks)));
        text.remove_prefix(words.back().size());
    }
    return words;
}

std::string ToUpper(std::string_view text) {
    std::string upper(text);
    std::ranges::transform(upper, upper.begin(), UpperCase);
    return upper;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, UpperCase, UpperCase);
}

bool HasControlCharacters(std::string_view text) {
    // As a signed char, a UTF-8 byte from 0x80 up would be negative and count as a control
    // character.
    return std::ranges::any_of(text, [](unsigned char c) { return c < ' ' || c == '\x7f'; });
}

std::optional<std::int64_t> ParseInteger(std::string_view text) { return ParseWhole<std::int64_t>(text); }

std::optional<double> ParseReal(std::string_view text) {
    const auto value = ParseWhole<double>(text);
    // from_chars also reads "inf" and "nan", which are refused here.
    return value && std::isfinite(*value) ? value : std::nullopt;
}
