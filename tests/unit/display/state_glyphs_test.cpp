/*
 * Compares the state glyphs pixel by pixel with pictures rebuilt from straight lines. Lines draws
 * the expected picture, and Difference lists the coordinates where the two part, so an empty
 * string means they are equal and a failure shows where to look.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scope/display/glyphs.h"

namespace {

// A picture drawn as the panels describe it, with vertical and horizontal lines from one end to the other.
struct Lines {
    Glyph picture;
    void vertical(int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y) picture.set(x, y);
    }
    void horizontal(int left, int right, int y) {
        for (int x = left; x <= right; ++x) picture.set(x, y);
    }
};

std::string Difference(const Glyph& drawn, const Glyph& expected) {
    // Sizes must match first, because the loops read both pictures within the drawn one's bounds.
    if (drawn.width() != expected.width() || drawn.height() != expected.height()) return "size";
    std::string rows;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.at(x, y) != expected.at(x, y)) rows += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return rows;
}

TEST(StateGlyphs, AreTheLinesTheyAreMadeOf) {
    Lines run{Glyph(12, 12)};
    for (int i = 0; i <= 5; ++i) {
        run.vertical(2 * i, i, 11 - i);
        run.vertical(2 * i + 1, i, 11 - i);
    }
    EXPECT_EQ(Difference(Glyphs::RunTriangle, run.picture), "");

    Lines low{Glyph(12, 11)};
    for (int i = 0; i <= 5; ++i) {
        // Eleven rows taper to one: at i = 5, columns 10 and 11 hold row 5 alone.
        low.vertical(2 * i, i, 10 - i);
        low.vertical(2 * i + 1, i, 10 - i);
    }
    EXPECT_EQ(Difference(Glyphs::LowTriangle, low.picture), "");

    Lines pause{Glyph(33, 11)};
    for (int i = 0; i <= 3; ++i) {
        pause.vertical(2 * i, i, 9 - i);
        pause.vertical(2 * i + 1, i, 9 - i);
    }
    pause.vertical(8, 4, 5);
    // The slash steps one column left every two rows, from columns 16-18 in rows 0-1 to 12-14 in
    // rows 8-9.
    for (int i = 0; i <= 4; ++i) {
        pause.horizontal(16 - i, 18 - i, 2 * i);
        pause.horizontal(16 - i, 18 - i, 2 * i + 1);
    }
    pause.horizontal(11, 13, 10);
    for (const int x : {24, 25, 26, 30, 31, 32}) pause.vertical(x, 0, 9);
    EXPECT_EQ(Difference(Glyphs::RunThenPause, pause.picture), "");
}

}  // namespace
