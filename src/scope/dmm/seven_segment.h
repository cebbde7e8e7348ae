// The large digits of the meters' readouts, drawn as a bench meter's seven segments.
#pragma once

#include <array>
#include <string_view>

#include "scope/display/glyph.h"

inline constexpr int SegmentDigitWidth = 26, SegmentDigitHeight = 43;
inline constexpr int SegmentThickness = 4;

namespace seven_segment {

constexpr Glyph Bar(int width, int height) {
    Glyph bar(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bar.set(x, y);
    return bar;
}

// Segments a to g, clockwise from the top, then the middle.
constexpr Glyph Digit(std::string_view segments) {
    constexpr int W = SegmentDigitWidth, H = SegmentDigitHeight, T = SegmentThickness;
    // The middle bar's top row: (43 - 4) / 2 = 19, so it covers rows 19 to 22.
    constexpr int Middle = (H - T) / 2;
    // The bars are a little longer than the gaps so that they join: 20 x 4 across, from column 3
    // to 22, shares a column with the uprights on either side, and 4 x 17 down, from row 3 to 19,
    // shares a row with the top and the middle bar.
    const Glyph across = Bar(W - 2 * T + 2, T), down = Bar(T, Middle - T + 2);
    Glyph digit(W, H);
    // A letter outside a to g draws nothing.
    for (const char s : segments) {
        if (s == 'a') digit = digit.with(across, T - 1, 0);
        if (s == 'b') digit = digit.with(down, W - T, T - 1);
        if (s == 'c') digit = digit.with(down, W - T, Middle + T - 1);
        if (s == 'd') digit = digit.with(across, T - 1, H - T);
        if (s == 'e') digit = digit.with(down, 0, Middle + T - 1);
        if (s == 'f') digit = digit.with(down, 0, T - 1);
        if (s == 'g') digit = digit.with(across, T - 1, Middle);
    }
    return digit;
}

}  // namespace seven_segment

// The index is the digit's value. Being constexpr, the glyphs are worked out by the compiler and
// cost no drawing of bars at run time.
inline constexpr std::array<Glyph, 10> SegmentDigits{
    seven_segment::Digit("abcdef"), seven_segment::Digit("bc"),   seven_segment::Digit("abdeg"),
    seven_segment::Digit("abcdg"),  seven_segment::Digit("bcfg"), seven_segment::Digit("acdfg"),
    seven_segment::Digit("acdefg"), seven_segment::Digit("abc"),  seven_segment::Digit("abcdefg"),
    seven_segment::Digit("abcdfg"),
};
inline constexpr Glyph SegmentPoint = seven_segment::Bar(5, 5);
inline constexpr Glyph SegmentDash = seven_segment::Bar(18, 5);
inline constexpr Glyph SegmentO = seven_segment::Digit("abcdef");
inline constexpr Glyph SegmentL = seven_segment::Digit("def");
