// The help viewer on the running program: each menu's own topic, the way back, and the other languages.
#include <gmock/gmock.h>

#include "system/instrument.h"

namespace {

// A negative count moves down a list.
constexpr int Down = -1;

bool Brings(Instrument& scope, std::string_view keys, std::string_view text) {
    scope.texts();
    scope.press(keys);
    return scope.shows(text);
}

TEST(HelpViewer, TheMeasureMenuOpensItsTopicAndBackGoesHome) {
    Instrument scope;
    ASSERT_TRUE(Brings(scope, "measurement help", "measures the selected items"));
    ASSERT_TRUE(Brings(scope, "select", "Choose the source first"));
    EXPECT_TRUE(Brings(scope, "bmenu2", "measures the selected items"));
    EXPECT_TRUE(Brings(scope, "bmenu2", "HELP SYSTEM"));
    EXPECT_TRUE(Brings(scope, "help cursor help", "Each press of the"));
}

TEST(HelpViewer, AnotherLanguageShowsTheEnglishTopics) {
    Instrument scope;
    ASSERT_TRUE(Brings(scope, "utility bmenu1 rmenu1", "Français"));
    for (int row = 0; row < 6; ++row) scope.turn("variable", Down);
    scope.press("select");
    // With the list closed, the language key names the language in force.
    ASSERT_TRUE(Brings(scope, "clearmenu clearmenu clearmenu utility", "Français"));
    EXPECT_TRUE(Brings(scope, "saverecall help", "the next free name, such as DS0001.PNG"));
}

}  // namespace
