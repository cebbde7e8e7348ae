// The stages chosen for the layouts in which a window shows display points, not samples.
#include <gtest/gtest.h>

#include <span>

#include "scope/acq/engine_state.h"
#include "scope/acq/math_display.h"
#include "scope/acq/overview.h"
#include "scope/acq/ref_stages.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/stages.h"
#include "scope/calibration/calibration.h"
#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_state.h"
#include "scope/search/search_settings.h"
#include "scope/storage/setup/limit_test_settings.h"
#include "unit/sim/capture_rig.h"

namespace {

struct Case {
    const char* name;
    DisplayMode mode;
    bool segmentShown;
    std::int16_t mainRatio, zoomRatio;  // 0 while the window interpolates
    ChannelStage channel;
    ChannelStage zoomChannel;
    FinishStage finish;
};

// Puts back what choosing the stages reads and writes, and starts from a plain record in the normal layout.
class PipelineSelection : public testing::Test {
protected:
    PipelineSelection() {
        AcqMainTimebase.displayMode = DisplayMode::Normal;
        AcqMainTimebase.roll = 0;
        AcqLayoutCode = AcqLayout::Normal;
        AcqSourceHorizontal[0].intRatio = 4;
    }
    ~PipelineSelection() override {
        AcqSegState.viewFlag = false;
        AcqSegState.flags.clear();
        AcqSingleShotMask.clear();
        AcqMainTimebase = savedTimebase_;
        AcqSourceHorizontal[0] = savedMain_;
        AcqZoomHorizontal = savedZoom_;
        AcqLayoutCode = savedLayout_;
        Acq_ResetAcquisitionStages();
        AcqMathStage = AcqMathDisplayStage = AcqRefDisplayStage = Acq_NoStage;
    }

private:
    const HorizontalSettings savedTimebase_ = AcqMainTimebase;
    const HorizontalRecord savedMain_ = AcqSourceHorizontal[0], savedZoom_ = AcqZoomHorizontal;
    const AcqLayout savedLayout_ = AcqLayoutCode;
};

TEST_F(PipelineSelection, AWindowThatInterpolatesGetsAStageThatFillsItsDisplayPoints) {
    const Case Cases[]{
        {"normal", DisplayMode::Normal, false, 0, 0, Acq_InterpolateChannel, Acq_ZoomChannelStage,
         Acq_FinishInterpolatedDisplay},
        {"xy", DisplayMode::Xy, false, 0, 0, Acq_InterpolateChannel, Acq_ZoomChannelStage,
         Acq_FinishInterpolatedDisplay},
        {"xy, not interpolated", DisplayMode::Xy, false, 4, 4, Acq_ChannelStage, Acq_ZoomChannelStage,
         Acq_FinishDisplay},
        // A stored segment is shown as it was taken, so the main window keeps its samples ...
        {"stored segment", DisplayMode::Normal, true, 0, 0, Acq_ChannelStage, Acq_ZoomChannelStage, Acq_FinishDisplay},
        // ... but a zoom window that interpolates has nothing else to show than the points its stage makes.
        {"zoom on a stored segment", DisplayMode::Zoom, true, 4, 0, Acq_ChannelStage, Acq_InterpolateZoomChannel,
         Acq_FinishZoomDisplay},
        {"zoom", DisplayMode::Zoom, false, 4, 0, Acq_ChannelStage, Acq_InterpolateZoomChannel, Acq_FinishZoomDisplay},
        {"zoom, not interpolated", DisplayMode::Zoom, true, 4, 2, Acq_ChannelStage, Acq_ZoomChannelStageAveraged,
         Acq_FinishZoomDisplay},
    };
    for (const Case& test : Cases) {
        SCOPED_TRACE(test.name);
        AcqMainTimebase.displayMode = test.mode;
        AcqLayoutCode = AcqLayout::Normal;
        AcqSegState.viewFlag = test.segmentShown;
        AcqSourceHorizontal[0].intRatio = test.mainRatio;
        AcqZoomHorizontal.intRatio = test.zoomRatio;
        Acq_SelectPipeline();
        EXPECT_EQ(AcqChannelStages[0], test.channel);
        if (test.mode == DisplayMode::Zoom) {
            EXPECT_EQ(AcqZoomChannelStages[0], test.zoomChannel);
        }
        EXPECT_EQ(AcqFinishStage, test.finish);
        // The display hardware cannot interpolate: the records must go through the stages.
        if (test.channel != Acq_ChannelStage || (test.mode == DisplayMode::Zoom && test.zoomRatio < 1)) {
            EXPECT_TRUE(AcqNeedsProcessing);
        }
    }
}

// The spectrum and FFT views show the channels only in the waveform window above them: they interpolate only for it,
// and only the FFT view rolls in stages of its own.
TEST_F(PipelineSelection, TheAnalysisViewsFinishInTheirOwnStages) {
    const struct {
        const char* name;
        DisplayMode mode;
        bool waveform, roll;
        std::int16_t ratio;
        ChannelStage channel;
        FinishStage finish;
    } cases[]{
        {"spectrum with its waveform", DisplayMode::Spectrum, true, false, 0, Acq_InterpolateChannel,
         Acq_FinishAppViewInterpolated},
        {"spectrum alone", DisplayMode::Spectrum, false, false, 0, Acq_ChannelStage, Acq_FinishAppViewDisplay},
        {"fft view", DisplayMode::Fft, true, false, 4, Acq_ChannelStage, Acq_FinishAppViewDisplay},
        {"fft view rolling", DisplayMode::Fft, true, true, 4, Acq_RollChannelStage, Acq_FinishAppViewRoll},
        {"spectrum rolling", DisplayMode::Spectrum, true, true, 4, Acq_RollChannelStage, Acq_FinishRollDisplay},
    };
    // The spectrum state's processing flags say whether the waveform window is above the view.
    Spec_InitLiveState();
    const std::uint32_t savedConfig = SpecLiveState->config;
    // Nor does a channel-turn layout left behind give them the turn's fetch.
    AcqLayoutCode = AcqLayout::Alternate;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        AcqMainTimebase.displayMode = test.mode;
        AcqMainTimebase.roll = test.roll;
        Spec_SetProcessFlags(*SpecLiveState, SpecSplitKind, test.waveform ? std::uint32_t{SpecSplitView} : 0);
        AcqSourceHorizontal[0].intRatio = test.ratio;
        Acq_SelectPipeline();
        EXPECT_EQ(AcqChannelStages[0], test.channel);
        EXPECT_EQ(AcqFinishStage, test.finish);
        EXPECT_EQ(AcqFetchStage, test.roll ? Acq_FetchRoll : Acq_FetchNormal);
    }
    SpecLiveState->config = savedConfig;
}

// Math runs in the states that show its waveform; the references follow the live state, except that the XY figure
// keeps the stage that was chosen before it. The split windows draw them as the single window does, whatever came
// before.
TEST_F(PipelineSelection, MathAndReferenceStagesFollowTheWindowState) {
    const struct {
        DisplayMode mode;
        void (*math)();
        void (*mathDisplay)();
        void (*refDisplay)();
    } cases[]{
        {DisplayMode::Normal, Math_Stage, Acq_MathDisplayNormal, Acq_RefDisplayNormal},
        {DisplayMode::Zoom, Math_Stage, Acq_MathDisplayZoom, Acq_RefDisplayZoom},
        {DisplayMode::Spectrum, Math_FftStage, Acq_MathDisplayAppView, Acq_NoStage},
        {DisplayMode::Fft, Math_Stage, Acq_MathDisplayAppView, Acq_RefDisplayAppView},
        {DisplayMode::Xy, Acq_NoStage, Acq_NoStage, Acq_NoStage},
    };
    const DisplayMode savedLive = DisplayModeState;
    const DisplaySettingsRecord savedDisplay = DisplaySettings;
    for (const auto& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.mode));
        AcqMainTimebase.displayMode = DisplayModeState = test.mode;
        Acq_SelectPipeline();
        EXPECT_EQ(AcqMathStage, test.math);
        EXPECT_EQ(AcqMathDisplayStage, test.mathDisplay);
        EXPECT_EQ(AcqRefDisplayStage, test.refDisplay);
    }
    AcqMainTimebase.displayMode = DisplayModeState = DisplayMode::Zoom;
    Acq_SelectPipeline();
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    AcqMainTimebase.displayMode = DisplayModeState = DisplayMode::Normal;
    Acq_SelectPipeline();
    EXPECT_EQ(AcqRefDisplayStage, Acq_RefDisplayNormal) << "split windows after the zoom";
    AcqMainTimebase.displayMode = DisplayModeState = DisplayMode::Split;
    Acq_SelectPipeline();
    EXPECT_EQ(AcqRefDisplayStage, Acq_RefDisplayNormal) << "split windows";
    DisplaySettings.displayLayout = DisplayLayout::Single;
    AcqMainTimebase.displayMode = DisplayModeState = DisplayMode::Zoom;
    Acq_SelectPipeline();
    DisplaySettings.xyActiveFlag = true;
    AcqMainTimebase.displayMode = DisplayModeState = DisplayMode::Normal;
    Acq_SelectPipeline();
    EXPECT_EQ(AcqRefDisplayStage, Acq_RefDisplayZoom) << "xy figure";
    DisplaySettings = savedDisplay;
    DisplayModeState = savedLive;
}

// With the state word's bit for it, the stage selection keeps the formula's request bit to the math type; without it
// the bit stays as it was.
TEST_F(PipelineSelection, TheStageSelectionFollowsTheMathTypeByTheStateWord) {
    const MathType savedType = MathSettings.type;
    const struct {
        bool follows;
        MathType type;
        bool before, after;
    } cases[]{
        {true, MathType::Advanced, false, true},
        {true, MathType::Dual, true, false},
        {false, MathType::Advanced, false, false},
        {false, MathType::Dual, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.follows);
        c.follows ? AcqStateWord.raise(AcqStateBit::StageFollowsMathType)
                  : AcqStateWord.clear(AcqStateBit::StageFollowsMathType);
        MathSettings.type = c.type;
        c.before ? MathRequestWord.raise(MathReqAdvanced) : MathRequestWord.clear(MathReqAdvanced);
        Acq_SelectPipeline();
        EXPECT_EQ(MathRequestWord.test(MathReqAdvanced), c.after);
    }
    AcqStateWord.raise(AcqStateBit::StageFollowsMathType);
    MathRequestWord.clear(MathReqAdvanced);
    MathSettings.type = savedType;
}

// A plain record is drawn by the display hardware, unless a single shot has to see the record that ends the run.
TEST_F(PipelineSelection, ASingleShotSendsThePlainRecordThroughTheStages) {
    for (const Flags<SingleShot> mask : {Flags<SingleShot>{}, Flags<SingleShot>{SingleShot::Sweep}}) {
        AcqSingleShotMask = mask;
        Acq_SelectPipeline();
        ASSERT_EQ(AcqChannelStages[0], Acq_ChannelStage);
        EXPECT_FALSE(AcqNeedsProcessing) << "the sweep alone arms nothing";
    }
    AcqSingleShotMask = SingleShot::Armed;
    Acq_SelectPipeline();
    EXPECT_TRUE(AcqNeedsProcessing);
}

// The service setting sends even the plain record through the stages, and leaves the stages chosen as they are.
TEST_F(PipelineSelection, TheForceProcessingServiceSettingSendsThePlainRecordThroughTheStages) {
    for (const bool forced : {false, true}) {
        Cal_ForceProcessing = forced;
        Acq_SelectPipeline();
        EXPECT_EQ(AcqChannelStages[0], Acq_ChannelStage);
        EXPECT_EQ(AcqNeedsProcessing, forced);
    }
    Cal_ForceProcessing = false;
}

// The mask test looks at every record for as long as it runs, not only in the pass that started it: a later pass, for
// any other setting, must not hand the plain records back to the display hardware alone.
TEST_F(PipelineSelection, ARunningMaskTestKeepsTheRecordsGoingThroughTheStages) {
    MaskSettings.running = true;
    AcqRequest.raise(AcqJob::MaskTest);
    Acq_SelectPipeline();
    EXPECT_TRUE(AcqNeedsProcessing);
    EXPECT_FALSE(AcqRequest.test(AcqJob::MaskTest)) << "the selection takes the request";
    Acq_SelectPipeline();
    EXPECT_TRUE(AcqNeedsProcessing) << "a pass without the mask test's request";
    MaskSettings.running = false;
    AcqRequest.raise(AcqJob::MaskTest);
    Acq_SelectPipeline();
    EXPECT_FALSE(AcqNeedsProcessing);
    EXPECT_FALSE(AcqRequest.test(AcqJob::MaskTest)) << "also when the test has stopped";
}

// Stored segments are shown through the stages, except those of a capture that overwrites its ring until it is stopped.
// The FFT view keeps that rule with the plain stage, since a segment capture re-arms only while its records go through
// the stages.
TEST_F(PipelineSelection, StoredSegmentsGoThroughTheStagesUnlessTheRingIsOverwritten) {
    const struct {
        DisplayMode mode;
        bool shown;
        Flags<SegmentFlag> flags;
        bool processed;
    } cases[]{
        {DisplayMode::Normal, false, SegmentFlag::Processed, false},
        {DisplayMode::Normal, true, SegmentFlag::Processed | SegmentFlag::HardwareCounts, true},
        {DisplayMode::Normal, true, SegmentFlag::Continuous, false},
        {DisplayMode::Normal, true, {}, true},
        {DisplayMode::Fft, false, SegmentFlag::Processed, false},
        {DisplayMode::Fft, true, SegmentFlag::Processed, true},
        {DisplayMode::Fft, true, SegmentFlag::Continuous, false},
    };
    for (const auto& c : cases) {
        AcqMainTimebase.displayMode = c.mode;
        AcqSegState.viewFlag = c.shown;
        AcqSegState.flags.store(c.flags);
        Acq_SelectPipeline();
        ASSERT_EQ(AcqChannelStages[0], Acq_ChannelStage);
        EXPECT_EQ(AcqNeedsProcessing, c.processed)
            << static_cast<int>(c.mode) << " " << c.shown << " " << c.flags.bits();
    }
}

// The channel-turn layout captures one channel at a time whatever each channel's stage, so its records always go
// through the stages, and its own fetch and finishing stages follow them in turn.
TEST_F(PipelineSelection, TheChannelTurnLayoutTakesItsOwnFetchAndFinishWhateverTheChannelStage) {
    const AcquireMode savedMode = AcqChannelAcqSettings[0].mode;
    const struct {
        const char* name;
        AcquireMode mode;
        std::int16_t ratio;
        ChannelStage channel;
    } cases[]{
        {"plain", AcquireMode::Sample, 4, Acq_ChannelStage},
        {"averaged", AcquireMode::Average, 4, Acq_ChannelStageAveraged},
        {"interpolated", AcquireMode::Sample, 0, Acq_InterpolateChannel},
    };
    AcqLayoutCode = AcqLayout::Alternate;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AcqChannelAcqSettings[0].mode = c.mode;
        AcqSourceHorizontal[0].intRatio = c.ratio;
        Acq_SelectPipeline();
        EXPECT_EQ(AcqChannelStages[0], c.channel);
        EXPECT_EQ(AcqFetchStage, Acq_FetchSegmented);
        EXPECT_EQ(AcqFinishStage, Acq_FinishChannelTurnDisplay);
        EXPECT_TRUE(AcqNeedsProcessing);
    }
    AcqChannelAcqSettings[0].mode = savedMode;
}

// Only a plain record, which the display hardware draws by itself, stays out of the CPU stages; each layout says so of
// the stages it chooses.
TEST_F(PipelineSelection, EachLayoutSendsAllButThePlainRecordThroughTheStages) {
    const AcquireMode savedMode = AcqChannelAcqSettings[0].mode;
    const bool savedWaveform = AcqViewShowsWaveform;
    const struct {
        const char* name;
        DisplayMode display;
        AcquireMode mode;
        std::int16_t mainRatio, zoomRatio;
        bool roll, processed;
    } cases[]{
        {"normal, plain", DisplayMode::Normal, AcquireMode::Sample, 4, 4, false, false},
        {"normal, averaged", DisplayMode::Normal, AcquireMode::Average, 4, 4, false, true},
        {"normal, interpolated", DisplayMode::Normal, AcquireMode::Sample, 0, 4, false, true},
        {"normal, rolling", DisplayMode::Normal, AcquireMode::Sample, 4, 4, true, true},
        {"zoom, plain", DisplayMode::Zoom, AcquireMode::Sample, 4, 4, false, false},
        {"zoom, averaged", DisplayMode::Zoom, AcquireMode::Average, 4, 4, false, true},
        {"zoom window interpolated", DisplayMode::Zoom, AcquireMode::Sample, 4, 0, false, true},
        {"fft view, plain", DisplayMode::Fft, AcquireMode::Sample, 4, 4, false, false},
        {"fft view, averaged", DisplayMode::Fft, AcquireMode::Average, 4, 4, false, true},
        {"fft view, rolling", DisplayMode::Fft, AcquireMode::Sample, 4, 4, true, true},
    };
    AcqViewShowsWaveform = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AcqMainTimebase.displayMode = c.display;
        AcqMainTimebase.roll = c.roll;
        AcqChannelAcqSettings[0].mode = c.mode;
        AcqSourceHorizontal[0].intRatio = c.mainRatio;
        AcqZoomHorizontal.intRatio = c.zoomRatio;
        Acq_SelectPipeline();
        EXPECT_EQ(AcqNeedsProcessing, c.processed);
    }
    AcqChannelAcqSettings[0].mode = savedMode;
    AcqViewShowsWaveform = savedWaveform;
}

// While a calibration routine owns the acquisition its capture stages stay in their slots, whatever the settings ask.
TEST_F(PipelineSelection, ACalibrationRunLeavesEverySlotAsItIs) {
    AcqFetchStage = Acq_FetchRoll;
    AcqFinishStage = Acq_FinishRollDisplay;
    AcqRefDisplayStage = Acq_RefDisplayZoom;
    {
        const CalibrationRun run;
        Acq_SelectPipeline();
    }
    EXPECT_EQ(AcqFetchStage, Acq_FetchRoll);
    EXPECT_EQ(AcqFinishStage, Acq_FinishRollDisplay);
    EXPECT_EQ(AcqRefDisplayStage, Acq_RefDisplayZoom);
    EXPECT_EQ(AcqMathStage, Acq_NoStage);
    EXPECT_FALSE(AcqNeedsProcessing);
    Acq_SelectPipeline();
    EXPECT_EQ(AcqFetchStage, Acq_FetchNormal) << "the next selection after the run chooses again";
}

// Search and decoding read the digital channels of a stored segment once; a live record, or another segment, is read
// again. The first channel that is on stands for the others.
TEST(DigitalReread, IsAskedForOnceForEachSegmentShown) {
    const auto savedChannels = AcqChannelState;
    const int savedCount = AcqDisplayRecords[1].updateCount, savedNext = AcqDisplayRecords[2].updateCount;
    const auto savedSearch = SearchSettings.on;
    std::vector<SegmentRecord> records(4);
    StreamObject stream;
    stream.records = records;
    stream.newest = 3;
    stream.count = 4;
    SearchSettings.on = 1;
    for (auto& channel : AcqChannelState) channel.display = 0;
    EXPECT_FALSE(Acq_CheckDigitalReread()) << "no channel on";
    AcqChannelState[1].display = 1;
    AcqChannelState[2].display = 1;
    AcqDisplayRecords[1].updateCount = 0;
    EXPECT_FALSE(Acq_CheckDigitalReread()) << "nothing acquired";

    AcqDisplayRecords[1].updateCount = 5;
    AcqSegState.stream = &stream;
    AcqSegState.segmentCount = 4;
    AcqSegState.viewFlag = true;
    const auto asked = [](int segment) {
        AcqSegState.currentSegment = segment;
        return Acq_CheckDigitalReread();
    };
    EXPECT_TRUE(asked(1));
    EXPECT_FALSE(asked(1)) << "the same segment";
    EXPECT_TRUE(asked(2));
    AcqSegState.viewFlag = false;
    EXPECT_TRUE(Acq_CheckDigitalReread()) << "a live record";
    EXPECT_TRUE(Acq_CheckDigitalReread()) << "every time";
    AcqSegState.viewFlag = true;
    EXPECT_TRUE(asked(2)) << "the live record has taken the segment's place";
    AcqChannelState[1].display = 0;
    AcqDisplayRecords[2].updateCount = 5;
    EXPECT_TRUE(asked(2)) << "another channel leads, which has not asked for this segment";
    EXPECT_EQ(DigitalUpdateChannel(AcqDigitalUpdateWord), 2);
    EXPECT_TRUE(AcqDigitalUpdateWord & DigitalRereadDue);
    EXPECT_FALSE(asked(2));

    Acq_RereadDigitalSegment();
    EXPECT_FALSE(AcqDigitalUpdateWord & DigitalRereadDue) << "the reread takes it";
    AcqSegState.viewFlag = false;
    AcqSegState.stream = nullptr;
    AcqSegState.segmentCount = 0;
    AcqSegState.currentSegment = 0;
    SearchSettings.on = savedSearch;
    AcqDisplayRecords[1].updateCount = savedCount;
    AcqDisplayRecords[2].updateCount = savedNext;
    AcqChannelState = savedChannels;
}

}  // namespace

// The split windows take the stage of their record, each one's interpolation by its own timebase; a filter outranks
// the average, and the sweeps' views have even a plain record go through the stages.
TEST_F(PipelineSelection, TheSplitWindowsTakeTheStageOfTheirRecord) {
    const AcquireMode savedMode = AcqChannelAcqSettings[0].mode;
    const auto savedFilters = AcqDisplayFilter;
    const auto savedChannels = AcqChannelState;
    const auto savedPlans = AcqSourceHorizontal;
    const View savedView = ViewCode;
    const struct {
        const char* name;
        AcquireMode mode;
        bool filter;
        View view;
        std::int16_t secondRatio;  // 0: the second window interpolates
        ChannelStage first, second;
        bool processed;
    } cases[]{
        {"plain", AcquireMode::Sample, false, View::Scope, 4, Acq_ChannelStage, Acq_ChannelStage, false},
        {"averaged", AcquireMode::Average, false, View::Scope, 4, Acq_ChannelStageAveraged, Acq_ChannelStageAveraged,
         true},
        {"filtered", AcquireMode::Average, true, View::Scope, 4, Acq_ChannelStageFiltered, Acq_ChannelStageFiltered,
         true},
        {"second window interpolated", AcquireMode::Sample, true, View::Scope, 0, Acq_ChannelStageFiltered,
         Acq_InterpolateChannel, true},
        {"frequency response", AcquireMode::Sample, false, View::BodeStrip, 4, Acq_ChannelStage, Acq_ChannelStage,
         true},
        {"impedance", AcquireMode::Sample, false, View::ImpedanceStrip, 4, Acq_ChannelStage, Acq_ChannelStage, true},
    };
    AcqMainTimebase.displayMode = DisplayMode::Split;
    for (HorizontalRecord& plan : AcqSourceHorizontal) plan.intRatio = 4;
    AcqChannelState[0].display = AcqChannelState[1].display = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AcqChannelAcqSettings[0].mode = c.mode;
        AcqDisplayFilter[0].enabled = c.filter;
        ViewCode = c.view;
        AcqSourceHorizontal[1].intRatio = c.secondRatio;
        Acq_SelectPipeline();
        EXPECT_EQ(AcqChannelStages[0], c.first);
        EXPECT_EQ(AcqChannelStages[1], c.second);
        EXPECT_EQ(AcqFetchStage, Acq_FetchNormal);
        EXPECT_EQ(AcqFinishStage, Acq_FinishDisplay);
        EXPECT_EQ(AcqNeedsProcessing, c.processed);
    }
    // Where the windows take turns, each by its own timebase and trigger, every turn goes through the stages.
    AcqLayoutCode = AcqLayout::Alternate;
    ViewCode = View::Scope;
    for (const AcquireMode mode : {AcquireMode::Sample, AcquireMode::Average}) {
        AcqChannelAcqSettings[0].mode = mode;
        Acq_SelectPipeline();
        EXPECT_EQ(AcqFetchStage, Acq_FetchSegmented);
        EXPECT_EQ(AcqFinishStage, Acq_FinishChannelTurnDisplay);
        EXPECT_TRUE(AcqNeedsProcessing);
    }
    ViewCode = savedView;
    AcqSourceHorizontal = savedPlans;
    AcqChannelState = savedChannels;
    AcqDisplayFilter = savedFilters;
    AcqChannelAcqSettings[0].mode = savedMode;
}

// Only a record column that stores segments has one on view: past the last one the average goes on.
TEST_F(PipelineSelection, ASegmentIsOnViewOnlyInAColumnThatStoresSegments) {
    const AcquireMode savedMode = AcqChannelAcqSettings[0].mode;
    const int savedColumn = AcqCtrlImages.appliedColumn;
    AcqChannelAcqSettings[0].mode = AcquireMode::Average;
    AcqSegState.viewFlag = true;
    const struct {
        int column;
        ChannelStage stage;
    } cases[]{{0, Acq_ChannelStage},
              {RecordColumnCount - 1, Acq_ChannelStage},
              {RecordColumnCount, Acq_ChannelStageAveraged}};
    for (const auto& [column, stage] : cases) {
        AcqCtrlImages.appliedColumn = column;
        Acq_SelectPipeline();
        EXPECT_EQ(AcqChannelStages[0], stage) << column;
    }
    AcqCtrlImages.appliedColumn = savedColumn;
    AcqChannelAcqSettings[0].mode = savedMode;
}

// The default pipeline is installed on a board, whose clock it sets up.
class DefaultPipeline : public PipelineSelection, public CaptureRig {
protected:
    DefaultPipeline() { platform::InstallBoard(board); }
};

// Before the first pass every channel of the model starts without a record, and a plain record's stages are in place.
TEST_F(DefaultPipeline, StartsEveryChannelWithoutARecord) {
    const auto savedRecords = AcqDisplayRecords;
    const unsigned savedPending = AcqHeaderRefreshPending;
    for (DisplayRecord& record : std::span(AcqDisplayRecords).first(MaxChannels)) {
        record.updateCount = 7;
        record.flags.raise(RecordFlag::HoldsData);
    }
    AcqAverageStarted = StageBitsOf(AllChannelsMask);
    AcqFetchStage = Acq_FetchRoll;
    Acq_InstallDefaultPipeline();
    for (int channel : ChannelsIn(Acq_FittedChannels())) {
        EXPECT_EQ(AcqDisplayRecords[channel].updateCount, 0) << channel;
        EXPECT_FALSE(AcqDisplayRecords[channel].flags.any()) << channel;
    }
    EXPECT_EQ(AcqAverageStarted, 0u);
    EXPECT_EQ(AcqFetchStage, Acq_FetchNormal);
    EXPECT_EQ(AcqFinishStage, Acq_FinishDisplay);
    EXPECT_EQ(AcqChannelStages, AllChannels(Acq_ChannelStage));
    EXPECT_EQ(AcqRefDisplayStage, Acq_RefDisplayNormal);
    AcqHeaderRefreshPending = savedPending;
    AcqDisplayRecords = savedRecords;
}
