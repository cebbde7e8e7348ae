/*
 * Pins the edge cases of the text, number-parsing, saturating-cast and CSV helpers, each through
 * plain calls with literal inputs.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/casts.h"
#include "base/csv_text.h"

TEST(Text, FixedFieldCutsAndSurvivesAMissingTerminator) {
    FixedText<4> field = "abcdef";
    EXPECT_EQ(field.view(), "abc");
    // This overwrites the terminator in the last of the four bytes, so view() has to stop at the
    // array's end.
    field.bytes[3] = 'd';
    EXPECT_EQ(field.view(), "abcd");
    constexpr char Stored[] = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(Sys_TextLength(Stored), 2u);
    EXPECT_EQ(Sys_TextLength(std::span(Stored).last(1)), 1u);
}

// The width pads 7 with 299 spaces, which puts the digit at index 299.
TEST(Text, FormatGrowsBeyondItsUsualBuffer) { EXPECT_EQ(Format("%300d", 7).find('7'), 299u); }

TEST(Text, NumbersAreParsedWholeOrNotAtAll) {
    EXPECT_EQ(ParseInteger("+12"), 12);
    EXPECT_EQ(ParseReal("-1.5e3"), -1500.0);
    // "1e999" fails as an integer at the 'e' and as a real because it exceeds a double's range.
    for (const char* bad : {"", "+", "+-1", "12x", " 1", "nan", "inf", "1e999"}) {
        EXPECT_FALSE(ParseInteger(bad)) << bad;
        EXPECT_FALSE(ParseReal(bad)) << bad;
    }
}

TEST(Casts, Saturate) {
    EXPECT_EQ(SaturateCast<std::int32_t>(3e9f), INT32_MAX);
    EXPECT_EQ(SaturateCast<std::int32_t>(-2.9), -2);
    EXPECT_EQ(SaturateCast<std::int32_t>(NAN), 0);
    EXPECT_EQ(SaturateCast<std::uint8_t>(300), 255);
    EXPECT_EQ(SaturateCast<std::uint8_t>(-1), 0);
}

TEST(Text, CsvFieldsEndInACommaAndLinesInCrLf) {
    std::string text = "x,";
    const CsvTextBuffer csv{text};
    // The returned count leaves out the comma, so an empty field returns 0 yet still appends one.
    EXPECT_EQ(Fmt_CsvAddField(csv, "abc"), 3u);
    EXPECT_EQ(Fmt_CsvAddField(csv, ""), 0u);
    Fmt_CsvEndLine(csv);
    EXPECT_EQ(text, "x,abc,,\r\n");
}
