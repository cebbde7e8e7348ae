// The logic pattern's menus: the time limit's decades and the inputs of the channels.
#include <gtest/gtest.h>

#include "scope/hw/presence.h"
#include "scope/la/la_pattern_menus.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_tables.h"

namespace {

// The step is a unit of the limit's decade: 1 below 10'000, 10 from there to 100'000, 100 above
// that, and 1'000'000 from 1'000'000'000 up. A step down from a decade's first value uses the
// smaller unit of the decade below, so 100'000 goes to 99'990 and one step up leads back. Results
// are held to 1 .. 2'000'000'000, even for a count of 0.
TEST(PatternTime, StepsGrowWithTheDecadeAndStayWithinTheLimits) {
    struct Case {
        std::int64_t limit;
        int count;
        std::int64_t expected;
    };
    for (const Case& c :
         {Case{9'999, 1, 10'000}, Case{10'000, -1, 9'999}, Case{10'000, 1, 10'010}, Case{99'990, 1, 100'000},
          Case{100'000, -1, 99'990}, Case{999'900, 1, 1'000'000}, Case{2'000'000'000, 3, 2'000'000'000},
          Case{2'000'000'000, -1, 1'999'000'000}, Case{1'999'000'000, 1, 2'000'000'000}, Case{5, -10, 1}, Case{0, 0, 1},
          Case{3'000'000'000, 0, 2'000'000'000}})
        EXPECT_EQ(La_StepPatternTime(c.limit, c.count), c.expected) << c.limit << " " << c.count;
}

// The pattern and the channel count are globals, so each test starts from a default pattern with
// 16 channels and leaves nothing set for the next.
class PatternInputs : public testing::Test {
protected:
    void SetUp() override {
        LaSearchPattern = {};
        LaChannelCount = 16;
    }
    void TearDown() override {
        LaSearchPattern = {};
        LaChannelCount = 0;
    }
};

TEST_F(PatternInputs, OneClockAtATimeAndTheSelectionMovesOn) {
    constexpr int Clock = 2, High = 3, Low = 4;
    LaSearchPattern.selectedChannel = 7;
    // The Clock key writes whichever edge is held here, so the edge is set before the key is
    // pressed.
    LaSearchPattern.clockEdge = DigitalInput::ClockFalling;
    La_SearchInputKey(Clock);
    EXPECT_EQ(LaSearchPattern.inputs[7], DigitalInput::ClockFalling);
    EXPECT_TRUE(La_SearchPatternHasClock());
    LaSearchPattern.selectedChannel = 3;
    LaSearchPattern.clockEdge = DigitalInput::ClockRising;
    La_SearchInputKey(Clock);
    // Setting a clock on channel 3 clears the one on channel 7, which keeps a single clock in the
    // pattern.
    EXPECT_EQ(LaSearchPattern.inputs[7], DigitalInput::DontCare);
    EXPECT_EQ(LaSearchPattern.inputs[3], DigitalInput::ClockRising);
    EXPECT_EQ(LaSearchPattern.clockChannel, 3);
    // The selection moved from 3 to 4 after the key, so the High key below lands on channel 4
    // without a new selection.
    EXPECT_EQ(LaSearchPattern.selectedChannel, 4);
    La_SearchInputKey(High);
    EXPECT_EQ(LaSearchPattern.inputs[4], DigitalInput::High);
    // The last channel of an eight-channel probe stays selected.
    LaChannelCount = 8;
    LaSearchPattern.selectedChannel = 7;
    La_SearchInputKey(Low);
    EXPECT_EQ(LaSearchPattern.inputs[7], DigitalInput::Low);
    EXPECT_EQ(LaSearchPattern.selectedChannel, 7);
    EXPECT_EQ(LaSearchPattern.inputChoice, 2);
}

TEST_F(PatternInputs, WhenKeysChooseTheConditionAndTheKnobStepsOnlyATimedOne) {
    La_SearchWhenKey(1);
    EXPECT_EQ(LaSearchPattern.condition, LogicCondition::GoesFalse);
    // The same key pressed again flips between the two untimed conditions.
    La_SearchWhenKey(1);
    EXPECT_EQ(LaSearchPattern.condition, LogicCondition::GoesTrue);
    LaSearchPattern.timeLimit = 10'000;
    La_PatternKnobStep(LaSearchPattern, -2);
    EXPECT_EQ(LaSearchPattern.timeLimit, 10'000);
    La_SearchWhenKey(4);
    EXPECT_EQ(LaSearchPattern.condition, LogicCondition::TrueEqual);
    EXPECT_EQ(LaSearchPattern.trueFalseKey, -1);
    // Keys 2 to 5 are the timed ones, so key 4 has index 2.
    EXPECT_EQ(LaSearchPattern.timedKeys[2], 0);
    // A count of -2 is a step of 3 tens in this decade; a positive count lowers.
    La_PatternKnobStep(LaSearchPattern, -2);
    EXPECT_EQ(LaSearchPattern.timeLimit, 10'030);
    La_PatternKnobStep(LaSearchPattern, 1);
    EXPECT_EQ(LaSearchPattern.timeLimit, 10'020);
}

// Every time key of a When page shows the limit, brought within its range; only the chosen condition's key shows it
// on its field.
TEST_F(PatternInputs, TheTimeKeysShowTheLimitOnAFieldOnlyOnTheChosenKey) {
    Menu_RegisterAll();
    La_SearchWhenKey(3);
    // A limit of 0 lies below the range, so the reads in the loop must bring it up.
    LaSearchPattern.timeLimit = 0;
    for (int key = 2; key <= 5; ++key) {
        const MenuItemRecord& time = Menu_KeyOf(SideMenu::LogicSearchWhenAnd, key);
        EXPECT_EQ(time.value(), La_SearchPatternTimeStep(0)) << key;
        EXPECT_EQ(time.valueField(), key == 3) << key;
    }
    EXPECT_GT(LaSearchPattern.timeLimit, 0) << "a limit of none is brought within the range";
}

// A clock in the trigger's pattern greys every key of its condition pages; the search's pages stay live.
TEST_F(PatternInputs, AClockGreysTheTriggerConditionPagesWhole) {
    Menu_RegisterAll();
    // The fixture resets only the search pattern, so this test saves the trigger's pattern and
    // puts it back itself.
    const LogicPatternSettings trigger = LogicTriggerPattern;
    LogicTriggerPattern = {};
    LogicTriggerPattern.inputs[2] = DigitalInput::ClockRising;
    // The search pattern keeps its clock in both passes, which shows that its own pages stay live
    // even then.
    LaSearchPattern.inputs[2] = DigitalInput::ClockRising;
    for (const bool clock : {true, false}) {
        if (!clock) LogicTriggerPattern.inputs[2] = DigitalInput::High;
        for (const SideMenu page : {SideMenu::LogicTriggerWhenAnd, SideMenu::LogicTriggerWhenNor})
            for (int key = 1; key <= 5; ++key) EXPECT_EQ(Menu_KeyOf(page, key).greyed(), clock) << key;
        for (int key = 1; key <= 5; ++key) EXPECT_FALSE(Menu_KeyOf(SideMenu::LogicSearchWhenOr, key).greyed()) << key;
    }
    LogicTriggerPattern = trigger;
}

}  // namespace
