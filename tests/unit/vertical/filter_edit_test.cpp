// The cut-off that the frequency pop-up edits, and the digit the knob turns in each one.
#include <gtest/gtest.h>

#include "scope/storage/setup_image.h"
#include "scope/vertical/filter.h"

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

}  // namespace
