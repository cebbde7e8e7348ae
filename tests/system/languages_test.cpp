// The interface languages, worked from the front panel: each translates the screen, and English comes back whole.
#include <gmock/gmock.h>

#include "system/instrument.h"

namespace {

// A negative count moves down a list.
constexpr int Down = -1;
constexpr int Up = 1;

// The screen without its top row, which holds the clock.
Picture BelowTopRow(Instrument& scope) { return scope.screenshot().crop(0, 17, 800, 463); }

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
        const char* system;    // and for "System", on a bottom key
    };
    const Case cases[]{
        {1, "語言", "系統"},     {2, "语言", "系统"},    {3, "언어", "시스템"},
        {4, "言語", "システム"}, {8, "Язык", "Система"},
    };

    Instrument scope;
    scope.press("runstop utility bmenu1");
    ASSERT_TRUE(scope.shows("English"));
    ASSERT_TRUE(Eventually([&] { return BelowTopRow(scope) == BelowTopRow(scope); }));
    const Picture english = BelowTopRow(scope);

    for (const auto& [row, language, system] : cases) {
        ChooseLanguage(scope, row);
        EXPECT_TRUE(scope.shows(language)) << language;
        EXPECT_TRUE(scope.shows(system)) << language;
        EXPECT_NE(BelowTopRow(scope), english) << language;
        ChooseLanguage(scope, -row);
        EXPECT_TRUE(scope.shows("System")) << language;
        EXPECT_TRUE(Eventually([&] { return BelowTopRow(scope) == english; })) << "after " << language;
    }
}

}  // namespace
