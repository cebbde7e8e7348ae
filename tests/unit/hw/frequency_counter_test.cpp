// The frequency counter's arithmetic on its three registers.
#include "scope/hw/frequency_counter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scope/hw/windows.h"
#include "scope/trigger/trigger_settings.h"
#include "sim/board.h"

namespace {

namespace fpga = platform::fpga;

// The three counter registers, as the test sets them.
struct Counter : sim::AddressRange {
    std::uint32_t edges = 0, gate = 0, period = 0;
    std::uint32_t load(std::uint32_t offset, int) override {
        if (offset == fpga::CounterEdges.offset) return edges;
        if (offset == fpga::CounterGate.offset) return gate;
        return offset == fpga::CounterPeriod.offset ? period : 0;
    }
    void store(std::uint32_t, int, std::uint32_t) override {}
};

class FrequencyCounter : public testing::Test {
protected:
    FrequencyCounter() {
        board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, counter);
        board.attach(platform::PeriphRegs.base, platform::PeriphRegs.size, moduleCounter);
        platform::InstallBoard(board);
        Trigger = {};
    }

    sim::Board board{4};
    Counter counter;
    Counter moduleCounter;  // the logic-analyzer module's twins
};

// Few edges in a gate of a second take the period; 129 / 2^32 edges a nanosecond is the limit.
TEST_F(FrequencyCounter, CountsEdgesAboveTheLimitAndTakesThePeriodBelowIt) {
    counter.gate = 1'000'000'000;
    counter.period = 40'000'000;  // 25 Hz
    counter.edges = 31;
    EXPECT_FLOAT_EQ(Hw_ReadFrequency(), 31);
    counter.edges = 30;
    EXPECT_FLOAT_EQ(Hw_ReadFrequency(), 25);
    EXPECT_FLOAT_EQ(Hw_ReadFrequency(CounterMethod::Period), 25);
}

// A register of 0 would give an infinite frequency: there is no reading, which is 0.
TEST_F(FrequencyCounter, AZeroGateOrPeriodGivesNoReadingRatherThanInfinity) {
    counter.edges = 5;
    counter.gate = 0;
    counter.period = 200;  // 5 MHz
    EXPECT_FLOAT_EQ(Hw_ReadFrequency(), 5e6f);
    counter.period = 0;
    EXPECT_EQ(Hw_ReadFrequency(), 0);
    EXPECT_EQ(Hw_ReadFrequency(CounterMethod::Period), 0);
}

// A digital channel is counted by the module: its registers are read, and the capture's are not.
TEST_F(FrequencyCounter, ADigitalSourceIsCountedByTheModule) {
    counter.period = 200;         // 5 MHz
    moduleCounter.period = 1000;  // 1 MHz
    EXPECT_FLOAT_EQ(Hw_ReadFrequency(CounterMethod::Period), 5e6f);
    Trigger.source = TriggerSource::D0;
    EXPECT_FLOAT_EQ(Hw_ReadFrequency(CounterMethod::Period), 1e6f);
    moduleCounter.gate = 1'000'000'000;
    moduleCounter.edges = 1'000'000;
    EXPECT_FLOAT_EQ(Hw_ReadFrequency(), 1e6f);
}

}  // namespace
