// What the filter step of the settings pass asks of the record on screen when a channel's filter changes.
#include <gtest/gtest.h>

#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/vertical/filter_settings.h"

namespace {

// The record on screen is filtered anew, running or stopped, when a shown channel's filter is on or has just been
// switched off; a channel whose filter stays off is not read again.
TEST(FilterStep, TheRecordOnScreenTakesTheNewFilterRunningOrStopped) {
    const auto savedChannels = AcqChannelState;
    const FilterSettings savedFilters = Filters;
    const struct {
        const char* name;
        RunMode run;
        bool liveOn, appliedOn;
        bool reread;
    } cases[]{
        {"switched on, running", RunMode::Running, true, false, true},
        {"switched on, stopped", RunMode::Stopped, true, false, true},
        {"switched off, stopped", RunMode::Stopped, false, true, true},
        {"stays off", RunMode::Stopped, false, false, false},
    };
    for (auto& channel : AcqChannelState) channel.display = 0;
    AcqChannelState[1].display = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunState = c.run;
        Filters.channels[1].enabled = c.liveOn;
        AcqDisplayFilter[1].enabled = c.appliedOn;
        AcqRereadRequest = {};
        AcqChannelRedisplay = 0;
        AcqChannelRescale = 0;
        Acq_ApplyChannelFilters();
        EXPECT_EQ(AcqRereadRequest.test(RereadOf(Reread::Filter, 1)), c.reread);
        EXPECT_EQ(AcqChannelRedisplay & RedisplayFor(Redisplay::Main), RedisplayFor(Redisplay::Main));
        EXPECT_EQ(AcqChannelRescale, AllChannelsMask);
        EXPECT_EQ(AcqDisplayFilter[1].enabled, c.liveOn) << "the live filter is in force";
    }
    RunState = RunMode::Running;
    AcqRereadRequest = {};
    AcqChannelRedisplay = 0;
    AcqChannelRescale = 0;
    Filters = savedFilters;
    AcqDisplayFilter = Filters.channels;
    AcqChannelState = savedChannels;
}

}  // namespace
