// How the readout bar lays out the readout texts: padded to a fixed width, and volt-ampere-seconds shown as joules.
#include <gtest/gtest.h>

#include <string>

#include "scope/cursor/cursor.h"

namespace {

struct CursorBarTexts : testing::Test {
    void TearDown() override { ActiveCursorSet->source = CursorSource::Ch1; }
};

TEST_F(CursorBarTexts, ReadoutsArePaddedToTheirColumnWithinTheirField) {
    struct Case {
        CursorSource source;
        std::string text;
        std::size_t capacity;
        std::size_t width;
    };
    const Case cases[] = {
        {CursorSource::Ch1, "1.2us", 14, 13},           // a channel's column is 13 wide
        {CursorSource::Ch1, "", 14, 0},                 // an empty readout stays empty
        {CursorSource::Ch1, "12345678901234", 14, 14},  // a full one is left as it is
        {CursorSource::Bus1, "0x41", 21, 21},           // a bus's one-line readout is 21 wide ...
        {CursorSource::Bus1, "0x41", 14, 14},           // ... as far as the short texts hold
    };
    for (const Case& c : cases) {
        ActiveCursorSet->source = c.source;
        std::string text = c.text;
        EXPECT_EQ(Panel_PadCursorText(text, c.capacity), c.text.size());
        EXPECT_EQ(text.size(), c.width) << '"' << c.text << '"';
        EXPECT_EQ(text.substr(0, c.text.size()), c.text);
    }
}

TEST_F(CursorBarTexts, TheFirstVoltAmpereSecondBecomesAJoule) {
    std::string text = "12.5VAs";
    Panel_ShowJoulesForVAs(text);
    EXPECT_EQ(text, "12.5J");
    text = "1VAs 2VAs";
    Panel_ShowJoulesForVAs(text);
    EXPECT_EQ(text, "1J 2VAs");
    text = "3.00VA";
    Panel_ShowJoulesForVAs(text);
    EXPECT_EQ(text, "3.00VA");
}

}  // namespace
