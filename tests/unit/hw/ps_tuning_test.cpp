// The interconnect hooks and the processor clock, as the processor system's registers see them.
#include "scope/hw/ps_tuning.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/board/registers.h"
#include "scope/acq/applied.h"
#include "scope/core/model.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/acq_images.h"
#include "scope/math/math_settings.h"
#include "sim/board.h"

namespace {

// Keeps the last word written to each register, and every word written to the PLL's control; the PLL reads as
// locked.
struct PsLog : sim::AddressRange {
    static constexpr std::uint32_t PllControl = 0x100, PllStatus = 0x10C;
    std::map<std::uint32_t, std::uint32_t> words;
    std::vector<std::uint32_t> pllControlWrites;
    std::uint32_t load(std::uint32_t offset, int) override {
        return offset == PllStatus ? 1 : (words.contains(offset) ? words[offset] : 0);
    }
    void store(std::uint32_t offset, int, std::uint32_t value) override {
        words[offset] = value;
        if (offset == PllControl) pllControlWrites.push_back(value);
    }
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

// The PLL's control word as it is written: the divider, then from the forced bypass (bit 2) straight to the bypass
// that the lock qualifies (bit 3), the reset (bit 0) on and off, and once locked no bypass at all.
TEST_F(PsTuning, TheClockLeavesTheForcedBypassInTheWriteThatQualifiesIt) {
    constexpr std::uint32_t Reset = 1u << 0, ForcedBypass = 1u << 2, QualifiedBypass = 1u << 3;
    constexpr std::uint32_t Kept = 1u << 20;  // a bit outside the fields, which every write keeps
    registers.words[PsLog::PllControl] = ForcedBypass | Kept;
    ASSERT_TRUE(Hw_ProgramPsClock(1));
    constexpr std::uint32_t Divider = 44u << 12 | Kept;
    EXPECT_EQ(registers.pllControlWrites,
              (std::vector<std::uint32_t>{Divider | ForcedBypass, Divider | QualifiedBypass,
                                          Divider | QualifiedBypass | Reset, Divider | QualifiedBypass, Divider}));
}

}  // namespace

// The mode code follows the channels that are on, the record, the math trace and the layout in force: the zoom layout
// that the settings pass applied gives the zoom load, whatever the menus ask for next.
TEST(PsModeCode, TakesTheLoadFromTheRecordTheMathAndTheAppliedLayout) {
    struct Case {
        int channels;
        int points;
        bool math;
        DisplayMode applied;
        std::uint8_t mode;
    };
    const auto code = [](BusLoad load) {
        return static_cast<std::uint8_t>(PsRegulateFlag | static_cast<std::uint8_t>(load));
    };
    const Case cases[] = {
        {4, 100'000, false, DisplayMode::Normal, code(BusLoad::Plain)},
        {4, 1'000'000, false, DisplayMode::Normal, code(BusLoad::LongRecord)},
        {4, 1'000'000, true, DisplayMode::Normal, code(BusLoad::Math)},
        {4, 1'000'000, true, DisplayMode::Zoom, code(BusLoad::Zoom)},
        {2, 100'000, false, DisplayMode::Zoom, 0},  // not eligible: the sticky flag of four channels is not set
        {0, 100'000, false, DisplayMode::Zoom, 0},
    };
    RunState = RunMode::Running;
    AcqCtrlImages.plannedRateIndex = 1;
    for (const Case& c : cases) {
        AcqCtrlImages.plannedPoints = c.points;
        MathSettings.shown = c.math;
        AcqMainTimebase.displayMode = c.applied;
        Hw_LowRateFlag = false;
        Hw_SetAcqModeCode(c.channels);
        EXPECT_EQ(PsHooks.mode, c.mode) << c.channels << " " << c.points << " " << c.math;
    }
    MathSettings.shown = false;
    AcqMainTimebase.displayMode = DisplayMode::Normal;
    AcqCtrlImages.plannedRateIndex = 0;
    AcqCtrlImages.plannedPoints = 0;
}
