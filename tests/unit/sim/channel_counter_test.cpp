// The channel counters of the simulated board, read as the instrument reads them: a count needs two periods in the
// record, and a signal faster than half the sample rate overflows.
#include <gtest/gtest.h>

#include "capture_rig.h"
#include "scope/hw/channel_counters.h"

namespace {

class ChannelCounters : public testing::Test {
protected:
    ChannelCounters() { platform::InstallBoard(rig.board); }

    CounterStatus count(int channel, CounterResult& result) {
        Hw_CounterSetFlags(CounterFlag::Start);
        return Hw_CounterReadChannel(channel, result);
    }

    CaptureRig rig;  // 10,000 samples at 100 MSa/s: a record of 100 us
};

TEST_F(ChannelCounters, CountOnlyWhatTheRecordHoldsTwoPeriodsOf) {
    rig.bench("signal CH1 sine freq=1000 vpp=0.4");
    rig.bench("signal CH2 sine freq=100000 vpp=0.4");
    Hw_CounterSetEnable(0b0011);
    CounterResult result;
    EXPECT_EQ(count(0, result), CounterStatus::Counting) << "a tenth of a period";
    ASSERT_EQ(count(1, result), CounterStatus::Counted);
    EXPECT_NEAR(result.hertz, 100'000, 1);
    EXPECT_EQ(result.edges, 10u);

    rig.write(fpga::ClockDivider, 2000);  // 100 kSa/s: 100 ms
    ASSERT_EQ(count(0, result), CounterStatus::Counted);
    EXPECT_NEAR(result.hertz, 1000, 0.1);
    EXPECT_EQ(count(2, result), CounterStatus::NotCounted) << "not enabled";
    EXPECT_EQ(count(1, result), CounterStatus::Overflow) << "100 kHz at 100 kSa/s";
}

TEST_F(ChannelCounters, CountNothingUntilStarted) {
    rig.bench("signal CH2 sine freq=100000 vpp=0.4");
    Hw_CounterSetEnable(0b0010);
    CounterResult result;
    EXPECT_EQ(Hw_CounterReadChannel(1, result), CounterStatus::NotCounted);
    EXPECT_EQ(count(1, result), CounterStatus::Counted);
}

}  // namespace
