// The interconnect hooks and the processor clock, as the processor system's registers see them.
#include "scope/hw/ps_tuning.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/board/registers.h"
#include "scope/core/model.h"
#include "scope/horizontal/run_state.h"
#include "sim/board.h"

namespace {

// Keeps the last word written to each register; the PLL reads as locked.
struct PsLog : sim::AddressRange {
    static constexpr std::uint32_t PllStatus = 0x10C;
    std::map<std::uint32_t, std::uint32_t> words;
    std::uint32_t load(std::uint32_t offset, int) override {
        return offset == PllStatus ? 1 : (words.contains(offset) ? words[offset] : 0);
    }
    void store(std::uint32_t offset, int, std::uint32_t value) override { words[offset] = value; }
};

class PsTuning : public testing::Test {
protected:
    PsTuning() {
        board.attach(platform::PsRegs.base, platform::PsRegs.size, registers);
        platform::InstallBoard(board);
        Hw_InitPsTuning();
    }
    ~PsTuning() override { RunState = RunMode::Running; }

    // The regulator's control, then the write priority, burst and rate.
    std::array<std::uint32_t, 4> regulator() {
        return {registers.words[0x94610C], registers.words[0x946118], registers.words[0x94611C],
                registers.words[0x946120]};
    }

    sim::Board board{MaxChannels};
    PsLog registers;
};

TEST_F(PsTuning, HookZeroProgramsTheRecordOfItsModeAndSwitchesByBitSeven) {
    constexpr std::uint32_t On = 0xFF, Off = 0;
    struct Case {
        std::uint8_t mode;
        std::array<std::uint32_t, 4> expected;
    };
    for (const Case& c : {Case{0x81, {On, 16u << 24, 10, 26u << 19}}, Case{0x01, {Off, 16u << 24, 10, 26u << 19}},
                          Case{0x82, {On, 10u << 24, 10, 42u << 19}}, Case{0x00, {Off, 10u << 24, 10, 26u << 19}}}) {
        Hw_RunPsHooks(1, c.mode);
        EXPECT_EQ(regulator(), c.expected) << int{c.mode};
    }
}

TEST_F(PsTuning, AStoppedCaptureRunsHookZeroWithModeZero) {
    RunState = RunMode::Stopped;
    Hw_RunPsHooks(1, 0x81);
    EXPECT_EQ(regulator(), (std::array<std::uint32_t, 4>{0, 10u << 24, 10, 26u << 19}));
}

TEST_F(PsTuning, AMaskWithoutHookZeroLeavesTheRegulatorAlone) {
    Hw_RunPsHooks(0b110, 0x81);
    EXPECT_FALSE(registers.words.contains(0x94610C));
}

TEST_F(PsTuning, AClockIndexBeyondTheTableProgramsTheFirstRecord) {
    for (const int index : {7, -1, 0}) {
        registers.words.clear();
        ASSERT_TRUE(Hw_ProgramPsClock(index));
        EXPECT_EQ(registers.words[0x110], 300u << 12 | 2u << 8 | 2u << 4) << index;
        EXPECT_EQ(registers.words[0x100] >> 12 & 0x7F, 33u) << index;
        EXPECT_EQ(registers.words[0x4], 0x767Bu) << index;
    }
    ASSERT_TRUE(Hw_ProgramPsClock(2));
    EXPECT_EQ(registers.words[0x100] >> 12 & 0x7F, 50u);
}

}  // namespace
