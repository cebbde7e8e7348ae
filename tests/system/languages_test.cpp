// The interface languages, worked from the front panel: each translates the screen, and English comes back whole.
#include <gmock/gmock.h>

#include "system/instrument.h"

namespace {

// A negative count moves down a list.
constexpr int Down = -1;
constexpr int Up = 1;

// The screen without its top row, which holds the clock.
Picture BelowTopRow(Instrument& scope) { return scope.screenshot().crop(0, 17, 800, 463); }

// The screen once the trigger-level line of the power-on has gone.
Picture SettledBelowTopRow(Instrument& scope) {
    Picture picture;
    EXPECT_TRUE(Eventually([&] {
        picture = BelowTopRow(scope);
        return !ShowsTriggerLevelLine(picture.crop(0, 0, 800, 360)) && picture == BelowTopRow(scope);
    }));
    return picture;
}

// Picks the language at a number of rows below English in the list of side key 1 of the language menu.
void ChooseLanguage(Instrument& scope, int rowsDown) {
    scope.press("rmenu1");
    for (int row = 0; row < std::abs(rowsDown); ++row) scope.turn("variable", rowsDown > 0 ? Down : Up);
    scope.texts();
    scope.press("select");
}

TEST(Languages, EachTranslatesTheMenusAndEnglishComesBackExactly) {
    struct Case {
        int row;               // in the language list
        const char* language;  // its word for "Language", which the side menu shows
        const char* key;       // and for "System" or "Date & Time", on a bottom key
    };
    const Case cases[]{
        {1, "語言", "系統"},           {2, "语言", "系统"},          {3, "언어", "시스템"},
        {4, "言語", "システム"},       {5, "Język", "Data i czas"},  {6, "Langue", "Système"},
        {7, "Idioma", "Fecha y hora"}, {8, "Язык", "Система"},       {9, "Sprache", "Datum & Zeit"},
        {10, "Idioma", "Data e hora"}, {11, "Lingua", "Data e ora"},
    };

    // Fast enough that the level line of the power-on is soon gone.
    Instrument scope({.speed = 16});
    scope.press("runstop utility bmenu1");
    ASSERT_TRUE(scope.shows("English"));
    const Picture english = SettledBelowTopRow(scope);

    for (const auto& [row, language, key] : cases) {
        ChooseLanguage(scope, row);
        EXPECT_TRUE(scope.shows(language)) << language;
        EXPECT_TRUE(scope.shows(key)) << language;
        EXPECT_NE(BelowTopRow(scope), english) << language;
        // Only what changes is drawn again, and every language has its own word for "Language".
        ChooseLanguage(scope, -row);
        EXPECT_TRUE(scope.shows("Language")) << language;
        EXPECT_TRUE(Eventually([&] { return BelowTopRow(scope) == english; })) << "after " << language;
    }
}

// The clock keeps its English month in every language, in its box of 165 pixels, and the segment counter its English
// words, as every readout.
TEST(Languages, TheHelpFooterIsTranslatedAndTheClockAndTheSegmentCounterKeepTheirWords) {
    constexpr int JapaneseRow = 4;
    Instrument scope;
    scope.press("utility bmenu1");
    ChooseLanguage(scope, JapaneseRow);
    const testing::Matcher<const std::vector<std::string>&> clock =
        testing::Contains(testing::MatchesRegex("[0-9]{2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) 20[0-9]{2} "
                                                "[0-9]{2}:[0-9]{2}:[0-9]{2}"));
    EXPECT_TRUE(Eventually([&] { return clock.Matches(scope.texts()); }));  // "28 Dec 2026 10:15:00"
    scope.press("acquire bmenu6 bmenu1");
    EXPECT_TRUE(scope.shows("Segments: 1/"));
    scope.press("help");
    EXPECT_TRUE(scope.shows("ヘルプメニューの項目は二つだけです"));
}

}  // namespace
