// The cut-off that the frequency pop-up edits, and the digit the knob turns in each one.
#include <gtest/gtest.h>

#include "scope/storage/setup_image.h"
#include "scope/vertical/filter.h"

namespace {

// Upper cut-offs take the first slots, lower ones the next; a channel that does not exist has no slot, and then
// there is neither a value nor a digit to edit.
TEST(FilterEdit, EachCutOffOfEachChannelHasItsOwnSlot) {
    struct Case {
        FilterEditTarget target;
        std::optional<int> slot;
    };
    for (const auto& [target, slot] :
         {Case{{0, CutOff::Upper}, 0}, Case{{3, CutOff::Upper}, 3}, Case{{0, CutOff::Lower}, 4},
          Case{{3, CutOff::Lower}, 7}, Case{{4, CutOff::Upper}, std::nullopt},
          Case{{-1, CutOff::Lower}, std::nullopt}}) {
        SCOPED_TRACE(target.channel);
        EXPECT_EQ(Chan_FilterEditSlotIndex(target), slot);
        FilterEditSlot = target;
        EXPECT_EQ(Chan_GetEditedFilterValue().has_value(), slot.has_value());
        EXPECT_EQ(Chan_GetFilterCursorDigit() != nullptr, slot.has_value());
    }
    FilterEditSlot = {};
}

// Moving the digit of one cut-off leaves the digits of every other slot where they were, the megahertz digit at first.
TEST(FilterEdit, TheCursorDigitIsKeptPerSlot) {
    Setup_UnpackDefaults();
    constexpr int MegahertzDigit = 2;
    FilterEditSlot = {1, CutOff::Lower};
    *Chan_GetFilterCursorDigit() = 7;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        for (const CutOff cutOff : {CutOff::Upper, CutOff::Lower}) {
            FilterEditSlot = {channel, cutOff};
            const bool moved = channel == 1 && cutOff == CutOff::Lower;
            EXPECT_EQ(*Chan_GetFilterCursorDigit(), moved ? 7 : MegahertzDigit) << channel;
        }
    }
    FilterEditSlot = {1, CutOff::Lower};
    *Chan_GetFilterCursorDigit() = MegahertzDigit;
    FilterEditSlot = {};
    EXPECT_EQ(*Chan_GetEditedFilterValue(), Chan_GetFilterFreq(0, CutOff::Upper));
}

}  // namespace
