// The side-key sequences that open the service levels, pressed one after the other as the key handler offers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/calibration/calibration.h"
#include "scope/horizontal/run_state.h"
#include "scope/ui/menu_state.h"

namespace {

using enum Key;

struct SequenceCase {
    std::string name;
    BottomMenu menu;
    std::vector<Key> keys;  // Key::Select stands for a key that is no sequence key
    int level;
    bool extended;
};

// A key press as the key handler makes it: every key first, the side keys then to the sequences.
void Press(Key key) {
    Cal_ServiceKeyPressed();
    if (key != Select) Cal_ServiceKeySequence(key);
}

class ServiceSequence : public testing::TestWithParam<SequenceCase> {
protected:
    void SetUp() override {
        RunState = RunMode::Stopped;  // the factory sequences stop only a running acquisition
        CalServiceLevel = NormalLevel;
        CalExtendedService = false;
        Press(Select);
        Press(Select);  // whatever an earlier case left in progress
    }
    void TearDown() override {
        RunState = RunMode::Running;
        CalServiceLevel = NormalLevel;
        CalExtendedService = false;
        MenuState.bottom = BottomMenu::None;
    }
};

TEST_P(ServiceSequence, OpensTheLevelOnlyWhenItsKeysFollowEachOther) {
    const SequenceCase& c = GetParam();
    MenuState.bottom = c.menu;
    for (const Key key : c.keys) Press(key);
    EXPECT_EQ(CalServiceLevel, c.level);
    EXPECT_EQ(CalExtendedService, c.extended);
}

const std::vector<Key> UserKeys{Side1, Side1, Side5, Side5, Side1, Side1, Side5};
const std::vector<Key> FactoryKeys{Side5, Side5, Side4, Side4, Side3, Side3, Side2, Side2, Side1, Side1, Side5, Side1};
const std::vector<Key> ExtendedKeys{Side5, Side5, Side4, Side4, Side3, Side3, Side2,
                                    Side2, Side1, Side1, Side5, Side5, Side1};

std::vector<Key> Joined(std::vector<Key> first, const std::vector<Key>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ServiceSequence,
    testing::Values(SequenceCase{"UserLevelInTheCh1Menu", BottomMenu::Ch1, UserKeys, UserServiceLevel, false},
                    SequenceCase{"UserLevelNotInAnotherMenu", BottomMenu::Ch2, UserKeys, NormalLevel, false},
                    SequenceCase{"Factory", BottomMenu::Ch2, FactoryKeys, FactoryLevel, false},
                    SequenceCase{"FactoryExtended", BottomMenu::Ch1, ExtendedKeys, FactoryLevel, true},
                    // The fifth key breaks the user sequence and is the first of the factory one.
                    SequenceCase{"ABreakingKeyStartsAnotherSequence", BottomMenu::Ch1,
                                 Joined({Side1, Side1, Side5, Side5}, FactoryKeys), FactoryLevel, false},
                    SequenceCase{"AnotherSideKeyBreaksIt", BottomMenu::Ch1,
                                 Joined({Side1, Side1, Side5, Side3}, {Side5, Side1}), NormalLevel, false},
                    SequenceCase{"AKeyInBetweenBreaksIt",
                                 BottomMenu::Ch1,
                                 {Side1, Side1, Side5, Side5, Side1, Side1, Select, Side5},
                                 NormalLevel,
                                 false},
                    SequenceCase{"ABrokenSequenceCanBeMadeAgain", BottomMenu::Ch1,
                                 Joined({Side1, Side1, Side5, Side5, Select}, UserKeys), UserServiceLevel, false}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

}  // namespace
