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

namespace {

// The key icons are white pictures on the keys' grey: the Exit door's frame is ink, the room inside it is not.
TEST(HelpViewer, TheKeyIconsStandInWhiteOnTheirKeys) {
    Instrument scope;
    ASSERT_TRUE(Brings(scope, "help", "HELP SYSTEM"));
    constexpr int ExitX = 705, IconY = 426;
    const Rgb white{255, 255, 255};
    EXPECT_TRUE(Eventually([&] { return scope.screenshot().at(ExitX + 4, IconY + 2) == white; }));
    const Picture screen = scope.screenshot();
    EXPECT_NE(screen.at(ExitX + 12, IconY + 10), white) << "inside the door";
    EXPECT_EQ(screen.at(ExitX + 40, IconY + 25), white) << "the arrow";
    EXPECT_EQ(screen.at(33 + 30, IconY + 5), white) << "the roof of the house";
    EXPECT_NE(screen.at(33 + 2, IconY + 5), white) << "beside the roof";
}

}  // namespace
