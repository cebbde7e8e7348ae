// What the finishing stages hand back to the acquisition thread, when they leave the records to the board, and which
// of the pass's requests they serve.
#include <gtest/gtest.h>

#include <vector>

#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/redisplay.h"
#include "scope/acq/stages.h"
#include "scope/acq/status.h"
#include "scope/acq/wave_windows.h"
#include "scope/calibration/calibration.h"
#include "scope/core/physical_memory.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/readout.h"
#include "scope/hw/wave_window.h"
#include "scope/hw/wfrm_devices.h"
#include "sim/capture/trace_feed.h"
#include "sim/display/display_controller.h"
#include "sim/display/screen.h"
#include "sim/physical_memory.h"

namespace {

struct NoLiveRecord : sim::TraceFeed {
    std::shared_ptr<const sim::RecordView> liveRecord() override { return nullptr; }
    std::int32_t zoomOffset() override { return 0; }
};

// CH1 and CH2 on, each with a record of a thousand samples, the waveform devices open, in the normal layout.
class FinishStages : public testing::Test {
protected:
    static constexpr int Points = 1000;

    FinishStages() {
        board.add<sim::Screen>(board, display);
        sim::AttachPhysicalMemory(board);
        platform::InstallBoard(board);
        Sys_OpenPhysMem();
        Hw_CreateReadoutBuffers();
        AcqMainTimebase.displayMode = DisplayMode::Normal;
        AcqMainTimebase.roll = false;
        AcqRecordPoints = Points;
        for (int channel : {0, 1}) {
            Hw_OpenWfrmSource(ChannelSource(channel));
            AcqChannelState[channel].display = true;
            DisplayRecord& record = AcqDisplayRecords[channel];
            record.samples = samples[channel];
            record.updateCount = 1;
            record.window = {.lastSample = Points - 1, .stepWhole = 1, .lastPixel = 749};
            AcqSourceHorizontal[channel].intRatio = 1;
        }
        Acq_ResetAcquisitionStages();
        AcqMathStage = AcqMathDisplayStage = AcqRefDisplayStage = Acq_NoStage;
        AcqGeometryPending = true;
        AcqChannelRedisplay = RedisplayFor(Redisplay::Main) | RedisplayFor(Redisplay::Vertical);
        AcqNeedsProcessing = true;
        Hw_SetAcqCtrlImageBit(AcqControl::Stepped, true);
        AcqCtrlImages.commandState = CaptureCommandState::Armed;
    }
    // The screen's pages and layers on, and CH1 kept under infinite persistence; its display word.
    unsigned ShowWithInfinitePersistence() {
        using namespace platform::display;
        DispCtrlRegs.write(PagesEnable, 1);
        DispCtrlRegs.write(ChannelEnable, 0xF);
        DispCtrlRegs.write(LayerOrder, DefaultLayerOrder);
        DispCtrlRegs.write(platform::display::WaveStyle, 1);
        Hw_SetWaveIntensity(50);
        const unsigned infinite = DisplayCtrlImages.channels | PersistenceInfinite;
        Hw_SetDisplayCtrlBit(TraceSource::Ch1, DisplayCtrlField::WholeWord, infinite);
        Hw_ApplyDisplayCtrl(TraceSource::Ch1);
        return infinite;
    }

    // The rows of the composed screen lit in its middle column.
    int LitRows() {
        const sim::Frame frame = display.compose();
        int rows = 0;
        for (int y = 0; y < ScreenHeight; ++y) rows += frame[y * ScreenWidth + 400] != 0;
        return rows;
    }

    ~FinishStages() override {
        Acq_EndFreeRun();
        for (int channel : {0, 1}) {
            Hw_CloseWfrmSource(ChannelSource(channel));
            AcqChannelState[channel].display = shown_[channel];
            AcqDisplayRecords[channel] = {};
        }
        Acq_ResetAcquisitionStages();
        AcqMathStage = AcqMathDisplayStage = AcqRefDisplayStage = Acq_NoStage;
        AcqGeometryPending = false;
        AcqChannelRedisplay = 0;
        AcqNeedsProcessing = false;
        AcqLayoutCode = AcqLayout::Normal;
        AcqMainTimebase.displayMode = DisplayMode::Normal;
        AcqMainTimebase.roll = false;
        AcqViewShowsWaveform = false;
    }

    NoLiveRecord feed;
    sim::Board board{4};
    sim::DisplayController& display = board.add<sim::DisplayController>(board, feed);
    std::vector<Code> samples[2] = {std::vector<Code>(Points, 100), std::vector<Code>(Points, 150)};

private:
    std::uint8_t shown_[2] = {AcqChannelState[0].display, AcqChannelState[1].display};
};

constexpr StageWord Fetched = 2;

// The first record since a pass: with nobody needing the samples the board draws the following ones by itself, and
// the stage gives its slot up until the next selection; otherwise the stage says that it wrote the record.
TEST_F(FinishStages, TheFirstRecordSinceAPassHandsTheFollowingOnesToTheBoardUnlessTheyAreProcessed) {
    const struct {
        const char* name;
        DisplayMode mode;
        FinishStage stage;
    } stages[] = {{"normal", DisplayMode::Normal, Acq_FinishDisplay},
                  {"zoom", DisplayMode::Zoom, Acq_FinishZoomDisplay},
                  {"view", DisplayMode::Fft, Acq_FinishAppViewDisplay}};
    AcqViewShowsWaveform = true;
    for (const auto& test : stages) {
        for (const bool processed : {true, false}) {
            SCOPED_TRACE(std::string(test.name) + (processed ? " processed" : " drawn by the board"));
            AcqMainTimebase.displayMode = test.mode;
            AcqFinishStage = test.stage;
            AcqNeedsProcessing = processed;
            AcqGeometryPending = true;
            AcqChannelRedisplay = RedisplayFor(Redisplay::Main);

            const StageWord status = AcqFinishStage(Fetched);
            EXPECT_FALSE(AcqGeometryPending);
            EXPECT_EQ(AcqChannelRedisplay, 0u);
            if (processed) {
                EXPECT_EQ(status, RecordWritten);
                EXPECT_EQ(AcqFinishStage, test.stage);
                EXPECT_FALSE(AcqFreeRunning);
                continue;
            }
            EXPECT_EQ(status, FreeRunStarted);
            EXPECT_TRUE(AcqFreeRunning);
            EXPECT_EQ(AcqCtrlImages.commandState, CaptureCommandState::FreeRunning);
            ASSERT_EQ(AcqFinishStage, Acq_MakeWord64);
            EXPECT_EQ(AcqFinishStage(Fetched), Fetched);
            EXPECT_EQ(AcqCtrlImages.commandState, CaptureCommandState::FreeRunning);

            Acq_EndFreeRun();
            EXPECT_FALSE(AcqFreeRunning);
            EXPECT_EQ(AcqFinishStage, test.stage);
            Hw_SetAcqCtrlImageBit(AcqControl::Stepped, true);
        }
    }
}

// A later record leaves the board alone, and one that puts nothing into the devices does not say it did.
TEST_F(FinishStages, OnlyARecordThatReachesTheDevicesIsReportedWritten) {
    AcqNeedsProcessing = false;
    AcqGeometryPending = false;
    EXPECT_EQ(Acq_FinishDisplay(Fetched), RecordWritten);
    EXPECT_FALSE(AcqFreeRunning);

    AcqChannelState[0].display = AcqChannelState[1].display = false;
    EXPECT_EQ(Acq_FinishDisplay(Fetched), Fetched);
    EXPECT_EQ(Acq_FinishInterpolatedDisplay(Fetched), Fetched);
}

// Without the waveform area a view's stage has nothing to draw: it serves the requests and steps aside, while the
// board goes on taking the records that the view is computed from.
TEST_F(FinishStages, AViewWithoutItsWaveformAreaStepsAside) {
    AcqMainTimebase.displayMode = DisplayMode::Fft;
    for (const FinishStage stage : {Acq_FinishAppViewDisplay, Acq_FinishAppViewInterpolated}) {
        AcqFinishStage = stage;
        AcqGeometryPending = true;
        AcqChannelRedisplay = RedisplayFor(Redisplay::Main);
        EXPECT_EQ(AcqFinishStage(Fetched), Fetched);
        EXPECT_FALSE(AcqGeometryPending);
        EXPECT_EQ(AcqChannelRedisplay, 0u);
        EXPECT_EQ(AcqFinishStage, Acq_MakeWord64);
        EXPECT_FALSE(AcqFreeRunning);
        EXPECT_EQ(AcqCtrlImages.commandState, CaptureCommandState::Armed);
    }
}

// Under infinite persistence a later record is drawn over the earlier ones, but the first since a pass replaces them:
// the stage draws it with persistence off and puts persistence back afterwards.
TEST_F(FinishStages, TheFirstRecordSinceAPassReplacesWhatPersistenceKept) {
    AcqChannelState[1].display = false;
    const unsigned infinite = ShowWithInfinitePersistence();

    AcqGeometryPending = false;
    Acq_FinishDisplay(Fetched);
    std::ranges::fill(samples[0], 150);
    Acq_FinishDisplay(Fetched);
    const int kept = LitRows();
    std::ranges::fill(samples[0], 200);
    AcqGeometryPending = true;
    Acq_FinishDisplay(Fetched);
    EXPECT_LT(LitRows(), kept);
    EXPECT_EQ(DisplayCtrlImages.channels, infinite);
}

// Channels that complete one at a time each replace what persistence kept of their old settings with their own first
// record, not only the lowest channel: CH2's first record under new settings is drawn with persistence off too.
TEST_F(FinishStages, EachChannelsFirstTurnReplacesWhatPersistenceKept) {
    const unsigned infinite = ShowWithInfinitePersistence();
    AcqLayoutCode = AcqLayout::Alternate;
    AcqChannelTurnWords = 1;
    AcqDisplayRecords[1].updateCount = 2;
    Acq_FinishChannelTurnDisplay(Fetched);
    std::ranges::fill(samples[1], 200);
    Acq_FinishChannelTurnDisplay(Fetched);
    const int kept = LitRows();
    std::ranges::fill(samples[1], 60);
    AcqDisplayRecords[1].updateCount = 1;
    Acq_FinishChannelTurnDisplay(Fetched);
    EXPECT_LT(LitRows(), kept);
    EXPECT_EQ(DisplayCtrlImages.channels, infinite);
}

// A roll trace grows from the right edge: 300 points of a screen of 1000 start at column 525 of the 750 and at the
// 300th sample before the end, and a whole screenful fills the window from its first sample and column. The requests
// are served either way, and nothing is drawn while the rings are empty or the readout brought no channel.
TEST_F(FinishStages, ARollTraceGrowsFromTheRightEdgeUntilItFillsTheWindow) {
    AcqMainTimebase.roll = true;
    std::vector<Code> ring(Points, 120);
    AcqChannelWorkBuffers[0] = ring;
    AcqChannelState[1].display = false;
    HorizontalRecord& plan = AcqSourceHorizontal[0];
    plan.lastSample = Points - 1;
    plan.lastPixel = 749;
    const struct {
        int held;
        unsigned read;  // the channels of the last readout
        int firstSample, firstPixel;
        StageWord status;
    } cases[] = {{300, 0b01, Points - 300, 525, RecordWritten},
                 {Points, 0b01, 0, 0, RecordWritten},
                 {0, 0b01, 0, 0, Fetched},
                 {300, 0, 0, 0, Fetched}};
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.held << " held, read " << test.read);
        AcqRollCount = test.held;
        AcqMainStream.listChannels(test.read);
        AcqDisplayRecords[0].window = {};
        AcqGeometryPending = true;
        AcqChannelRedisplay = RedisplayFor(Redisplay::Main);
        EXPECT_EQ(Acq_FinishRollDisplay(Fetched), test.status);
        EXPECT_FALSE(AcqGeometryPending);
        EXPECT_EQ(AcqChannelRedisplay, 0u);
        if (test.status != RecordWritten) continue;
        EXPECT_EQ(AcqDisplayRecords[0].window.firstSample, test.firstSample);
        EXPECT_EQ(AcqDisplayRecords[0].window.firstPixel, test.firstPixel);
    }
    AcqChannelWorkBuffers[0] = {};
    AcqRollCount = 0;
    plan = {};
}

// A new XY set-up gives the display controller's second register set the figure's columns of the window, and
// no zoom offset; a later record leaves them alone.
TEST_F(FinishStages, TheFirstXyRecordSetsTheSecondRegistersToTheFiguresColumns) {
    using platform::display::ZoomWindowRegs;
    AcqMainTimebase.displayMode = DisplayMode::Xy;
    AcqCtrlImages.zoomOffset = 40;
    Acq_FinishDisplay(Fetched);
    EXPECT_EQ(DispCtrlRegs.read(ZoomWindowRegs.firstColumn), 0u);
    EXPECT_EQ(DispCtrlRegs.read(ZoomWindowRegs.lastColumn), platform::display::XyLastColumn);
    EXPECT_EQ(DispCtrlRegs.read(ZoomWindowRegs.span), Points - 1u);
    EXPECT_EQ(AcqCtrlImages.zoomOffset, 0);

    DispCtrlRegs.write(ZoomWindowRegs.lastColumn, 7);
    Acq_FinishDisplay(Fetched);
    EXPECT_EQ(DispCtrlRegs.read(ZoomWindowRegs.lastColumn), 7u);
}

// The self calibration hides the records; the temperature calibration shows them. While the display is suspended
// every finishing stage leaves the pass's requests for the first record after it.
TEST_F(FinishStages, ASuspendedDisplayShowsNothingUnlessTheTemperatureCalibrationRuns) {
    AcqDisplaySuspended = true;
    const unsigned requests = AcqChannelRedisplay;
    for (const FinishStage stage :
         {Acq_FinishDisplay, Acq_FinishInterpolatedDisplay, Acq_FinishZoomDisplay, Acq_FinishChannelTurnDisplay,
          Acq_FinishRollDisplay, Acq_FinishAppViewDisplay, Acq_FinishAppViewInterpolated, Acq_FinishAppViewRoll}) {
        EXPECT_EQ(stage(Fetched), Fetched);
        EXPECT_TRUE(AcqGeometryPending);
        EXPECT_EQ(AcqChannelRedisplay, requests);
        EXPECT_NE(AcqFinishStage, &Acq_MakeWord64) << "the stage keeps its slot";
    }
    Acq_RefreshChannelDisplays();
    EXPECT_EQ(AcqChannelRedisplay, requests);
    AcqGeometryPending = false;
    TempCalRunning = true;
    EXPECT_EQ(Acq_FinishDisplay(Fetched), RecordWritten);
    TempCalRunning = false;
    AcqDisplaySuspended = false;
}

// The channel-turn layout programs the window with every channel that holds a record, names the channel whose turn it
// is as the window's source, and serves only that channel's requests, also when that channel brought no record; with
// no record at all nothing is programmed. The split windows, each at a timebase of its own, show only the channel of
// the turn.
TEST_F(FinishStages, AChannelsTurnNamesItAsSourceAndServesOnlyItsOwnRequests) {
    AcqLayoutCode = AcqLayout::Alternate;
    AcqChannelTurnWords = 1;
    const unsigned others = RedisplayFor(Redisplay::Main, 0b1101) | RedisplayFor(Redisplay::Vertical, 0b1101) |
                            RedisplayFor(Redisplay::Zoom);
    EXPECT_EQ(Acq_FinishChannelTurnDisplay(Fetched), RecordWritten);
    EXPECT_EQ(Acq_GetWindowRecord(WaveWindow::Full)->source, TraceSource::Ch2);
    EXPECT_EQ(Acq_GetWindowRecord(WaveWindow::Full)->channelMask, 0b11u);
    EXPECT_EQ(AcqChannelRedisplay, others & (RedisplayFor(Redisplay::Main) | RedisplayFor(Redisplay::Vertical)));

    AcqMainTimebase.displayMode = DisplayMode::Split;
    EXPECT_EQ(Acq_FinishChannelTurnDisplay(Fetched), RecordWritten);
    EXPECT_EQ(Acq_GetWindowRecord(WaveWindow::Full)->channelMask, ChannelBit(1));
    AcqMainTimebase.displayMode = DisplayMode::Normal;

    AcqChannelTurnWords = 2;  // switched off
    const HorizontalRecord savedPlan = AcqSourceHorizontal[2];
    AcqSourceHorizontal[2].intRatio = 1;  // the channels share one timebase
    const unsigned ownRequests =
        RedisplayFor(Redisplay::Main, ChannelBit(2)) | RedisplayFor(Redisplay::Vertical, ChannelBit(2));
    AcqChannelRedisplay = others;
    EXPECT_EQ(Acq_FinishChannelTurnDisplay(Fetched), RecordWritten);
    EXPECT_EQ(Acq_GetWindowRecord(WaveWindow::Full)->source, TraceSource::Ch3);
    EXPECT_EQ(Acq_GetWindowRecord(WaveWindow::Full)->channelMask, 0b11u);
    EXPECT_EQ(AcqChannelRedisplay, others & ~ownRequests);

    AcqMainTimebase.displayMode = DisplayMode::Split;
    AcqChannelRedisplay = others;
    EXPECT_EQ(Acq_FinishChannelTurnDisplay(Fetched), Fetched);
    EXPECT_EQ(AcqChannelRedisplay, others);
    AcqMainTimebase.displayMode = DisplayMode::Normal;

    AcqHeaderRefreshPending = 0b11;  // neither record is of the settings in force
    EXPECT_EQ(Acq_FinishChannelTurnDisplay(Fetched), Fetched);
    EXPECT_EQ(AcqChannelRedisplay, others);
    AcqHeaderRefreshPending = 0;
    AcqSourceHorizontal[2] = savedPlan;
}

}  // namespace

// When the board takes over, a readout of the whole memory stays where the first record placed it; a decimated
// readout is placed again about the middle of the memory, at its own number of samples a point.
TEST_F(FinishStages, TheFreeRunPlacesAgainOnlyADecimatedReadout) {
    using platform::display::MainWindowRegs;
    const int memoryLength = AcqMemoryLength;
    const Decimation decimation = AcqReadoutDecimation;
    const HorizontalRecord horizontal = AcqSourceHorizontal[0];
    AcqNeedsProcessing = false;
    AcqSourceHorizontal[0].ratio = 1.0f;
    AcqReadoutDecimation.factor = 2;
    for (const bool decimated : {false, true}) {
        SCOPED_TRACE(decimated ? "decimated" : "whole memory");
        AcqMemoryLength = decimated ? 4 * Points : Points;
        AcqGeometryPending = true;
        AcqFinishStage = Acq_FinishDisplay;
        ASSERT_EQ(AcqFinishStage(Fetched), FreeRunStarted);
        // The record's one sample a point, or the decimated readout's two.
        EXPECT_EQ(DispCtrlRegs.read(MainWindowRegs.stepWhole), decimated ? 2u : 1u);
        Acq_EndFreeRun();
        Hw_SetAcqCtrlImageBit(AcqControl::Stepped, true);
    }
    AcqMemoryLength = memoryLength;
    AcqReadoutDecimation = decimation;
    AcqSourceHorizontal[0] = horizontal;
}
