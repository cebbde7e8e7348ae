// The instrument's side of the module's seam: the range-checked digital-display block and the read-out in blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/board/la_registers.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/hw/readout.h"
#include "scope/la/la_record.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "sim/logic/logic_module.h"
#include "unit/sim/capture_rig.h"

namespace {

namespace la = platform::la;
using platform::DispCtrlRegs;

TEST(LaReadout, OnlyTheDigitalDisplayBlockIsReached) {
    sim::Board board{4};
    board.attach(DispCtrlRegs.base, DispCtrlRegs.size, board.add<sim::Memory>(DispCtrlRegs.size));
    board.attach(platform::PeriphRegs.base, platform::PeriphRegs.size,
                 board.add<sim::Memory>(platform::PeriphRegs.size));
    platform::InstallBoard(board);
    struct Case {
        platform::PhysicalAddress address;
        bool written;
    };
    const platform::PhysicalAddress base = DispCtrlRegs.base;
    for (const Case c : {Case{base + la::DisplayBlockFirst, true}, Case{base + la::DisplayBlockLast, true},
                         Case{base + la::DisplayBlockLast + 4, false}, Case{base + la::DisplayBlockFirst - 4, false},
                         Case{platform::PeriphRegs.base + la::DisplayBlockFirst, false}}) {
        EXPECT_EQ(La_WriteReg(c.address, 0x12345678), c.written) << std::hex << c.address;
        EXPECT_EQ(board.load(c.address, 4), c.written ? 0x12345678u : 0u) << std::hex << c.address;
        // A read gives the low half of the word, and 0 outside the block whatever is there.
        board.store(c.address, 4, 0x9ABCDEF0);
        EXPECT_EQ(La_ReadReg(c.address), c.written ? 0xDEF0 : 0) << std::hex << c.address;
    }
}

// A rig with the logic module in, a sixteen-channel probe on it, every line high, and a capture taken.
void StartCapturingModule(CaptureRig& rig) {
    auto& module = rig.board.add<sim::LogicModule>(rig.board, *rig.capture);
    sim::AddLogicCommands(rig.board, module);
    platform::InstallBoard(rig.board);
    HwPresence.laModule = true;
    rig.bench("probe insert 16");
    rig.bench("signal D0-D15 dc offset=3");
    rig.write(la::ProbeBusControl, la::ProbeEnable, platform::PeriphRegs);
    rig.write(platform::periph::ModuleChannelEnable, la::DigitalCaptureOn, platform::PeriphRegs);
}

// A block longer than a burst, from near the end of the segment's ring: every sample, and the place moved on round it.
TEST(LaReadout, ABlockIsReadInBurstsRoundTheRing) {
    CaptureRig rig;
    StartCapturingModule(rig);
    ASSERT_TRUE(rig.captures());
    constexpr std::int64_t Ring = CaptureRig::Length / 1000 * 1024;
    ModuleReadout from{.base = std::int64_t{rig.read(fpga::NewestSegmentBase)} * fpga::BlockSize,
                       .ring = Ring,
                       .offset = Ring - 100,
                       .step = 1};
    std::vector<std::uint16_t> samples(2 * la::MostWordsPerBurst + 101, 0);
    La_ReadDataBlock(from, samples);
    EXPECT_EQ(std::ranges::count(samples, 0xFFFF), std::ssize(samples));
    EXPECT_EQ(from.offset, (Ring - 100 + std::ssize(samples)) % Ring);
    HwPresence.laModule = false;
}

// The overview readout of a long record places the whole digital record apart from the windows' records, and reads it
// no further than the readout reaches.
TEST(LaReadout, TheOverviewReadoutReadsTheWholeRecordApart) {
    CaptureRig rig;
    StartCapturingModule(rig);
    ASSERT_TRUE(rig.captures());
    const std::uint32_t mainSequence = LaMainRecord.sequence, auxSequence = LaAuxRecord.sequence;
    const SegmentRecord record{.length = 3000,
                               .base = static_cast<std::int32_t>(rig.read(fpga::NewestSegmentBase)),
                               .triggerAddress = 1600,
                               .readoutStart = 100};
    La_PlaceReadout(record, AcqOverviewStream);
    La_ReadAuxDigitalRecord();
    {
        const std::scoped_lock lock(LaRecordLock);
        EXPECT_EQ(LaAuxRecord.length, 3000);
        EXPECT_EQ(std::count(LaAuxRecord.samples.begin(), LaAuxRecord.samples.begin() + 3000, 0xFFFF), 3000);
        EXPECT_NE(LaAuxRecord.sequence, auxSequence);
        EXPECT_EQ(LaMainRecord.sequence, mainSequence);
    }
    HwPresence.laModule = false;
}

// Under the cursors the record is read by the assignment it was taken with while the acquisition runs, and by the one
// in force, which the traces follow, once it is stopped.
TEST(LaCursorStates, TheAssignmentFollowsTheRunState) {
    const LaSettingsRecord settings = LaSettingsBlock;
    LaChannelCount = 8;
    LaSettingsBlock.channels[0].on = LaSettingsBlock.channels[1].on = true;
    std::iota(LaModuleState.parallelBitChannels.begin(), LaModuleState.parallelBitChannels.end(), 0u);
    LaMainRecord.length = 10000;
    LaMainRecord.samples.assign(10000, 0x0001);  // bit 0 high, bit 1 low
    LaMainRecord.sequence = 1;
    std::swap(LaMainRecord.bitChannels[0], LaMainRecord.bitChannels[1]);  // D1 was on bit 0 when it was read
    struct Case {
        RunMode run;
        const char* states;
    };
    for (const Case c :
         {Case{RunMode::Running, "---- ---- ---- --10"}, Case{RunMode::Stopped, "---- ---- ---- --01"}}) {
        RunState = c.run;
        EXPECT_EQ(La_CursorStateTexts(false, {500, 500})[0], c.states) << static_cast<int>(c.run);
    }
    RunState = RunMode::Running;
    LaMainRecord = {};
    LaSettingsBlock = settings;
    LaChannelCount = 0;
}

}  // namespace
