// Stored segments on their way from capture memory to the screen.
#include <gmock/gmock.h>

#include <set>
#include <vector>

#include "base/text.h"
#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/physical_memory.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/readout.h"
#include "scope/hw/wave_window.h"
#include "scope/hw/wfrm_devices.h"
#include "sim/display/display_controller.h"
#include "unit/sim/capture_rig.h"

namespace {

using testing::ElementsAre;
namespace display = platform::display;

// Three segments of CH1, at -1, +1 and +2 divisions.
class SegmentWindow : public testing::Test, public CaptureRig {
protected:
    static constexpr int Column = 15, Segments = 3, SegmentSize = 10 * 1024;

    SegmentWindow() {
        board.add<sim::CopyEngine>(board, *capture);
        platform::InstallBoard(board);
        DispCtrlRegs.write(display::PagesEnable, 1);
        DispCtrlRegs.write(display::ChannelEnable, 1);
        Hw_SetWaveIntensity(50);
        Sys_OpenPhysMem();
        Hw_CreateReadoutBuffers();
        Hw_CreateStreamObjects();
        Hw_OpenWfrmSource(TraceSource::Ch1);
        AcqDisplayRecords[0].scaleIndex = 7;
        Hw_SetChannelDisplayGain(0, 7, 0);

        write(fpga::TrigFlags, fpga::TrigFlag::AutoSweep);
        Fpga_WriteLastSegmentBase(Segments, SegmentSize);
        write(fpga::SegmentSelect, (Segments - 1) * SegmentSize / 1024);  // the next is segment 0
        for (const double volts : {-0.1, 0.1, 0.2}) {
            bench(Format("signal CH1 dc offset=%g", volts));
            EXPECT_TRUE(captures());
        }
        Hw_GetStreamObject(Column).recordLength = SegmentSize;
        Hw_GetStreamObject(Column).records[0] = {.step = 1, .length = Length};
        Hw_SetStreamSegmentRange(Column, Segments - 1, Segments);
        AcqSegState.viewFlag = true;
        AcqSegState.segmentCount = Segments;
    }
    ~SegmentWindow() override {
        Hw_CloseWfrmSource(TraceSource::Ch1);
        AcqSegState.viewFlag = false;
        AcqSegState.flags.clear();
    }

    // The divisions above the centre at which something is drawn.
    std::set<long> shownLevels(int segment, Flags<WaveWindowControl> control = WaveWindowControl::ThroughReadout) {
        AcqSegState.currentSegment = segment;
        const WindowGeometry geometry;
        const AcqWindowRecord window{.channelMask = 1, .control = control, .stream = &AcqMainStream};
        Hw_ProgramSegmentWindow(window, Hw_GetStreamObject(Column), &geometry, {}, &geometry, Length);
        const sim::Frame frame = controller.compose();
        std::set<long> levels;
        for (int y = 0; y < ScreenHeight; ++y)
            if (frame[y * ScreenWidth + 400]) levels.insert(std::lround((218 - y) / 50.0));
        return levels;
    }

    sim::DisplayController& controller =
        board.add<sim::DisplayController>(board, board.add<sim::LiveFeed>(board, *capture));
};

TEST_F(SegmentWindow, ShowsTheCurrentSegmentOverAllTheOthersOrAloneWhenItIsTheOnlyOne) {
    const std::uint16_t persistence = DisplayCtrlImages.channels;
    EXPECT_THAT(shownLevels(1), ElementsAre(-1, 1, 2));
    EXPECT_EQ(DispCtrlRegs.read(display::Persistence), persistence);
    // Without the readout buffer the others are only pointed at, for a board that draws from capture memory itself;
    // the current one always goes through it.
    EXPECT_THAT(shownLevels(1, {}), ElementsAre(1));
    EXPECT_EQ(SegmentReadMode, DigitalReadMode::Place);

    Hw_SetStreamSegmentRange(Column, 0, 1);
    EXPECT_THAT(shownLevels(0), ElementsAre(-1));
}

// The segments are read with the memory layout they were taken with; the live one comes back, and so does a size that
// the planner has set for the next pass meanwhile.
TEST_F(SegmentWindow, LendsTheSegmentsTheirMemoryLayoutAndGivesTheLiveOneBack) {
    constexpr int LiveBlocks = 20, PlannedBlocks = 40;
    Hw_SetMemBlockSizeImage(LiveBlocks);
    Fpga_WriteMemBlockSize();
    Hw_SetMemBlockSizeImage(PlannedBlocks);

    EXPECT_THAT(shownLevels(1), ElementsAre(-1, 1, 2));
    EXPECT_EQ(AcqCtrlImages.appliedBlocks, LiveBlocks);
    EXPECT_EQ(AcqCtrlImages.plannedBlocks, PlannedBlocks);
    EXPECT_EQ(read(fpga::RingBlocks), LiveBlocks - 1u);
}

// The window's buffer is sized for the shown records; the first open channel's goes back to the live readout's size,
// and the live readout lands in it.
TEST_F(SegmentWindow, GivesTheFirstOpenChannelItsBufferForTheLiveReadoutBack) {
    constexpr int LiveLength = 2 * Length;
    Hw_SetImageSlot16(LiveLength);
    EXPECT_THAT(shownLevels(1), ElementsAre(-1, 1, 2));
    const std::span<std::uint8_t> buffer = Hw_GetSegBuffer(TraceSource::Ch1);
    EXPECT_EQ(buffer.size(), (SegmentCountFor(LiveLength) + 1) * 1024u);
    EXPECT_EQ(AcqMainStream.destination[0].data(), buffer.data());
    Hw_SetImageSlot16(Length);
}

// The segments were taken at 100 mV/div; the two finest scales are magnified in the readout's gain.
TEST_F(SegmentWindow, TakesTheRecordedGainOnlyWhereAMagnifiedScaleOrTheFineScaleIsInvolved) {
    struct Row {
        int recorded, current, currentFine;
        std::vector<long> levels;
    };
    const std::vector<Row> rows{
        {7, 7, 0, {-1, 1, 2}},
        {1, 3, 0, {-2, 2, 4}},
        {3, 1, 0, {-1, 1, 2}},  // shown at 500 uV/div, the segment still needs its own gain
    };
    for (const Row& row : rows) {
        AcqDisplayRecords[0].scaleIndex = row.recorded;
        AcqChannelState[0].scaleIndex = static_cast<std::int8_t>(row.current);
        AcqChannelState[0].finePercent = static_cast<std::int8_t>(row.currentFine);
        Hw_SetChannelDisplayGain(0, row.current, row.currentFine);
        const std::uint32_t gain = DispCtrlRegs.read(platform::readout::Gain[0]);
        const std::set<long> levels = shownLevels(1);
        EXPECT_EQ(std::vector(levels.begin(), levels.end()), row.levels) << row.recorded << " on " << row.current;
        EXPECT_EQ(DispCtrlRegs.read(platform::readout::Gain[0]), gain);
    }
    AcqChannelState[0] = {};
}

}  // namespace
