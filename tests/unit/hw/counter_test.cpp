// The counter's arithmetic on register values that the simulated counter never gives, and the ends of a record in
// the trigger-point search.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scope/hw/frequency_counter.h"
#include "scope/hw/trigger_point.h"
#include "scope/hw/windows.h"
#include "scope/trigger/trigger_settings.h"
#include "sim/board.h"

namespace {

namespace fpga = platform::fpga;

struct CounterRegisters : testing::Test {
    CounterRegisters() {
        board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, board.add<sim::Memory>(platform::FpgaRegs.size));
        platform::InstallBoard(board);
        Trigger = {};
    }
    void counts(std::uint32_t edges, std::uint32_t gate, std::uint32_t period) {
        FpgaRegs.write(fpga::CounterEdges, edges);
        FpgaRegs.write(fpga::CounterGate, gate);
        FpgaRegs.write(fpga::CounterPeriod, period);
    }
    sim::Board board{4};
};

// Counting needs about 30 edges in a second's gate; below that, and with a gate of 0, the period decides. A period
// of 0 is no signal rather than an infinite frequency.
TEST_F(CounterRegisters, TheGateCountsEnoughEdgesAndThePeriodTheRest) {
    struct Case {
        std::uint32_t edges, gate, period;
        float frequency;
    };
    for (const Case c : {Case{31, 1'000'000'000, 40'000'000, 31}, Case{30, 1'000'000'000, 40'000'000, 25},
                         Case{5, 0, 200'000'000, 5}, Case{5, 0, 0, 0}, Case{0, 1'000'000'000, 0, 0}}) {
        counts(c.edges, c.gate, c.period);
        EXPECT_FLOAT_EQ(Hw_ReadFreqByGate(), c.frequency) << c.edges << " edges in " << c.gate << " ns";
        EXPECT_TRUE(std::isfinite(Hw_ReadFreqByPeriod()));
    }
}

// A window that reaches past the last sample ends with it: a sample beyond the record makes no crossing.
TEST(CrossingSearch, StopsAtTheLastSampleOfTheRecord) {
    std::vector<std::int16_t> buffer(40, 90);
    buffer.back() = 110;  // beyond the record
    const std::span<const std::int16_t> record(buffer.data(), buffer.size() - 1);
    EXPECT_EQ(Hw_FindCrossingFrom(record, 100, 1, 20, 32), -1);
    buffer[38] = 110;
    EXPECT_EQ(Hw_FindCrossingFrom(record, 100, 1, 20, 32), 37);
}

}  // namespace
