// The cut-off that the frequency pop-up edits, and the digit the knob turns in each one.
#include <gtest/gtest.h>

#include "platform/board/display_registers.h"
#include "scope/storage/setup_image.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/filter.h"
#include "scope/vertical/filter_menus.h"
#include "sim/board.h"

namespace {

// Slots 0..3 are the upper cut-offs of the channels and 4..7 their lower ones; any other slot names no cut-off, and
// then there is neither a value nor a digit to edit.
TEST(FilterEdit, EachCutOffOfEachChannelHasItsOwnSlot) {
    struct Case {
        int slot;
        std::optional<FilterEditTarget> target;
    };
    for (const auto& [slot, target] :
         {Case{0, FilterEditTarget{0, CutOff::Upper}}, Case{3, FilterEditTarget{3, CutOff::Upper}},
          Case{4, FilterEditTarget{0, CutOff::Lower}}, Case{7, FilterEditTarget{3, CutOff::Lower}},
          Case{8, std::nullopt}, Case{-1, std::nullopt}}) {
        SCOPED_TRACE(slot);
        const std::optional<FilterEditTarget> found = Chan_FilterEditTargetOf(slot);
        ASSERT_EQ(found.has_value(), target.has_value());
        if (target) {
            EXPECT_EQ(found->channel, target->channel);
            EXPECT_EQ(found->cutOff, target->cutOff);
            EXPECT_EQ(Chan_FilterEditSlotOf(*target), slot);
        }
        FilterEditSlot = slot;
        EXPECT_EQ(Chan_GetEditedFilterValue().has_value(), target.has_value());
        EXPECT_EQ(Chan_GetFilterCursorDigit() != nullptr, target.has_value());
    }
    FilterEditSlot = 0;
}

// Moving the digit of one cut-off leaves the digits of every other slot where they were, the megahertz digit at first;
// the edited value is that of the slot's cut-off.
TEST(FilterEdit, TheCursorDigitIsKeptPerSlot) {
    Setup_UnpackDefaults();
    constexpr int MegahertzDigit = 2;
    constexpr int Moved = Chan_FilterEditSlotOf({1, CutOff::Lower});
    FilterEditSlot = Moved;
    *Chan_GetFilterCursorDigit() = 7;
    for (int slot = 0; slot < FilterEditSlotCount; ++slot) {
        FilterEditSlot = slot;
        EXPECT_EQ(*Chan_GetFilterCursorDigit(), slot == Moved ? 7 : MegahertzDigit) << slot;
        const FilterEditTarget target = *Chan_FilterEditTargetOf(slot);
        EXPECT_EQ(*Chan_GetEditedFilterValue(), Chan_GetFilterFreq(target.channel, target.cutOff)) << slot;
    }
    FilterEditSlot = Moved;
    *Chan_GetFilterCursorDigit() = MegahertzDigit;
    FilterEditSlot = 0;
}

// The knob moves the chosen digit of the edited cut-off by one unit, a positive count downwards, and the limits then
// hold it: the highest frequency stands in for one above it, and a step below the lowest (for a band, the other
// cut-off), through zero or of a cut-off that is not the one edited changes nothing.
TEST(FilterEdit, TheDigitStepIsHeldToTheCutOffsLimits) {
    Setup_UnpackDefaults();
    constexpr int HertzDigit = 8, KilohertzDigit = 5;
    struct Case {
        const char* name;
        FilterEditTarget target;
        double from;
        int digit;
        int count;
        double kept;
        FilterType type = FilterType::LowPass;
    };
    const double highest = Chan_GetFilterFreqMax(0, CutOff::Upper);
    for (const Case& c : {
             Case{"one hertz down", {0, CutOff::Upper}, 1000, HertzDigit, 1, 999},
             Case{"a count of many is one unit", {0, CutOff::Upper}, 1000, HertzDigit, -5, 1001},
             Case{"rounded to whole hertz first", {0, CutOff::Upper}, 1000.4, HertzDigit, 1, 999},
             Case{"above the highest", {0, CutOff::Upper}, highest - 500, KilohertzDigit, -1, highest},
             Case{
                 "below the band's lower cut-off", {2, CutOff::Upper}, 1000, HertzDigit, 1, 1000, FilterType::BandPass},
             Case{"through zero", {1, CutOff::Upper}, 1, HertzDigit, 1, 1},
         }) {
        SCOPED_TRACE(c.name);
        Filters.channels[c.target.channel].type = c.type;
        Filters.channels[c.target.channel].lowerFreq = 1000;
        FilterEditSlot = Chan_FilterEditSlotOf(c.target);
        *Chan_GetFilterCursorDigit() = c.digit;
        Chan_StoreFilterFreq(c.target.channel, c.target.cutOff, c.from);
        ASSERT_TRUE(Menu_StepFreqDigit(c.count, FilterEditSlot));
        EXPECT_EQ(Menu_LimitFilterFreq(c.from, FilterEditSlot), c.kept);
        EXPECT_EQ(Chan_GetFilterFreq(c.target.channel, c.target.cutOff), c.kept);
        *Chan_GetFilterCursorDigit() = 2;
    }
    // Only the cut-off being edited has a digit to step.
    FilterEditSlot = Chan_FilterEditSlotOf({0, CutOff::Upper});
    Chan_StoreFilterFreq(1, CutOff::Upper, 1000);
    EXPECT_FALSE(Menu_StepFreqDigit(1, Chan_FilterEditSlotOf({1, CutOff::Upper})));
    EXPECT_EQ(Chan_GetFilterFreq(1, CutOff::Upper), 1000);
    Setup_UnpackDefaults();
    FilterEditSlot = 0;
}

class FreqPopupService : public testing::Test {
protected:
    FreqPopupService() {
        board.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
        platform::InstallBoard(board);
        GrOpen();
        Gui_CreateGraphicsContexts();
        Gui_CreateWindows();
    }
    ~FreqPopupService() override {
        MenuState = {};
        Menu_ServiceFreqEntryPopup();  // no cut-off page is shown: the pop-up goes
        FreqPopupRequest.clear();
        FilterEditSlot = 0;
    }

    // It outlives the test, since the kit stays open on it.
    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    sim::Board board{4};
};

// The pop-up is made only while the filters' bottom menu is the one shown, which is the one about to be shown while
// a switch is pending: a request raised as another menu is being opened waits for the filters' menu to come back.
TEST_F(FreqPopupService, WaitsWhileAnotherBottomMenuIsAboutToBeShown) {
    Setup_UnpackDefaults();
    FilterEditSlot = Chan_FilterEditSlotOf({0, CutOff::Upper});
    MenuState.bottom = BottomMenu::ChannelFilters;
    MenuState.side = MenuState.pendingSide = SideMenu::Ch1FilterUpperLimit;
    MenuState.pendingBottom = BottomMenu::TriggerEdge;
    FreqPopupRequest.raise(PopupStep::Create | PopupStep::Draw);
    Menu_ServiceFreqEntryPopup();
    EXPECT_TRUE(FreqPopupRequest.test(PopupStep::Create | PopupStep::Draw));

    MenuState.pendingBottom = BottomMenu::ChannelFilters;
    Menu_ServiceFreqEntryPopup();
    EXPECT_FALSE(FreqPopupRequest.any());
}

}  // namespace
