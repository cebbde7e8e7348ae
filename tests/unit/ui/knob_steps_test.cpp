// How far a knob event moves a value of a side menu: one step an event, or a step that grows with the turning speed.
#include <gtest/gtest.h>

#include "scope/acq/handshake.h"
#include "scope/measure/measure_settings.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_tables.h"
#include "sim/board.h"

namespace {

class KnobSteps : public testing::Test {
protected:
    KnobSteps() {
        platform::InstallBoard(board);
        Acq_BecomeServer();  // no acquisition thread serves the passes that a step asks for
        Menu_RegisterAll();
    }
    ~KnobSteps() override {
        MeasOptions = {};
        SegmentSettings = {};
        SearchSettings = {};
    }

    // Each count turns the key's knob once; the value after each is expected.
    template <class Value>
    static void Turn(SideMenu menu, int key, const Value& value, std::initializer_list<std::pair<int, int>> turns) {
        const MenuKey& definition = Menu_KeyOf(menu, key);
        ASSERT_TRUE(definition.knob);
        for (const auto& [count, expected] : turns) {
            definition.knob(count);
            EXPECT_EQ(value, expected) << "after a count of " << count;
        }
    }

    // It outlives the test, since the board stays installed.
    static inline sim::Board board{4};
};

TEST_F(KnobSteps, StatisticsSamplesMoveOneAnEventWithin2To1000) {
    MeasOptions.statisticsWeighting = 10;
    Turn(SideMenu::MeasureStatistics, 2, MeasOptions.statisticsWeighting, {{-15, 11}, {1, 10}, {9, 9}});
    MeasOptions.statisticsWeighting = 2;
    Turn(SideMenu::MeasureStatistics, 2, MeasOptions.statisticsWeighting, {{15, 2}});
}

TEST_F(KnobSteps, ReferenceLevelsMoveByTheirCurveWithin0To1000) {
    MeasRefLevels.high = 900;
    Turn(SideMenu::MeasureRefLevels, 2, MeasRefLevels.high, {{1, 899}, {4, 849}, {-3, 859}, {6, 559}, {15, 0}});
    Turn(SideMenu::MeasureRefLevels, 2, MeasRefLevels.high, {{-15, 900}, {-15, 1000}});
    MeasRefLevels = {};
}

TEST_F(KnobSteps, TheNumberOfPeaksMovesOneAnEventWithin1To10) {
    for (const SideMenu menu : {SideMenu::SearchPeakMethod, SideMenu::SpectrumPeakMethod}) {
        SearchSettings.peakCount = 5;
        Turn(menu, 1, SearchSettings.peakCount, {{-15, 6}, {9, 5}, {-1, 6}});
        SearchSettings.peakCount = 10;
        Turn(menu, 1, SearchSettings.peakCount, {{-15, 10}});
    }
}

TEST_F(KnobSteps, SegmentsMoveByTheirCurve) {
    SegmentSettings.captured = 500;
    SegmentSettings.current = 250;
    Turn(SideMenu::SelectSegments, 1, SegmentSettings.current, {{1, 249}, {5, 229}, {-15, 329}, {15, 229}});
    SegmentSettings.current = 50;
    Turn(SideMenu::SelectSegments, 1, SegmentSettings.current, {{15, 1}});
}

}  // namespace
