// Which sources the measurement lists offer, by model and logic module.
#include "scope/vertical/source_availability.h"

#include <gtest/gtest.h>

#include "scope/acq/source.h"
#include "scope/core/model.h"
#include "scope/hw/presence.h"

namespace {

TEST(SourceAvailability, ListsOfferWhatTheModelAndTheModuleHave) {
    const struct {
        int channels;
        bool module;
        int digital;
        int code;
        bool analogOrMath, any;
    } cases[] = {
        {2, false, 0, 1, true, true},    {2, false, 0, 2, false, false},  // CH3 on a two-channel model
        {4, false, 0, 3, true, true},    {4, false, 0, 8, true, true},    // math always
        {4, true, 16, 4, false, false},  {4, true, 16, 7, false, false},  // never the references
        {4, false, 0, 9, false, false},  {4, true, 8, 16, false, true},
        {4, true, 8, 17, false, false},  {4, true, 16, 24, false, true},  // D8 only with 16 channels
        {4, true, 16, 25, false, false}, {4, true, 16, -1, false, false},
    };
    for (const auto& c : cases) {
        Sys_AnalogChannelCount = c.channels;
        HwPresence.laModule = c.module;
        LaChannelCount = c.digital;
        EXPECT_EQ(Chan_IsAnalogOrMathSource(c.code), c.analogOrMath) << c.code;
        EXPECT_EQ(Chan_IsAnySource(c.code), c.any) << c.code << " with " << c.digital;
    }
    Sys_AnalogChannelCount = MaxChannels;
    HwPresence.laModule = false;
    LaChannelCount = 0;
}

}  // namespace
