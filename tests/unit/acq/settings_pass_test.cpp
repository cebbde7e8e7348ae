// The settings pass: requests that leave the capture running are all served in one pass, and the pass clears them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <thread>
#include <vector>

#include "base/casts.h"
#include "platform/board/display_registers.h"
#include "platform/board/registers.h"
#include "scope/acq/cal_capture.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/held_run.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/publish.h"
#include "scope/acq/raisers.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/requests.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/stages.h"
#include "scope/core/model.h"
#include "scope/core/physical_memory.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/presence.h"
#include "scope/hw/ps_tuning.h"
#include "scope/hw/readout.h"
#include "scope/hw/streams.h"
#include "scope/hw/windows.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/setup_image.h"
#include "sim/board.h"
#include "unit/sim/capture_rig.h"

namespace {

namespace display = platform::display;
namespace readout = platform::readout;

// The display controller, idle at once: keeps the last word written to each register.
struct DisplayLog : sim::AddressRange {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stores;
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t offset, int, std::uint32_t value) override { stores.emplace_back(offset, value); }
    bool wrote(platform::Register<std::uint32_t> reg, std::uint32_t value) const {
        return std::ranges::find(stores, std::pair{reg.offset, value}) != stores.end();
    }
};

class SettingsPass : public testing::Test {
protected:
    SettingsPass() {
        Setup_UnpackDefaults();
        board.attach(DispCtrlRegs.base, DispCtrlRegs.size, display);
        platform::InstallBoard(board);
    }
    ~SettingsPass() override { Setup_UnpackDefaults(); }

    sim::Board board{MaxChannels};
    DisplayLog display;
};

// A new wave style and moved cursors, asked for together: both are served, although neither halts the capture.
TEST_F(SettingsPass, ServesEveryRequestThatLeavesTheCaptureRunning) {
    Acquire.waveStyle = WaveStyle::Vectors;
    AcqRepublishRequest = false;
    Acq_RequestDisplay(DisplayChange::WaveStyle);
    AcqRequest.raise(AcqJob::MeasReference);

    Acq_SettingsPass();
    EXPECT_TRUE(display.wrote(display::WaveStyle, 1)) << "the wave style";
    EXPECT_TRUE(AcqRepublishRequest) << "the measurements of the moved cursors";
    EXPECT_FALSE(AcqRequest.any());
    EXPECT_FALSE(AcqDisplayRequest.any());
}

// A pass that leaves the capture running takes the horizontal plans too: the main plan, with each channel's own
// position.
TEST_F(SettingsPass, EveryPassTakesTheHorizontalPlans) {
    const auto saved = HorizontalRecords;
    MainHorizontal.ratio = 12.5f;
    HorizontalRecords[2].trigWindowA = -4321;
    Acq_RequestDisplay(DisplayChange::Intensity);
    Acq_SettingsPass();
    EXPECT_EQ(AcqSourceHorizontal[2].ratio, 12.5f);
    EXPECT_EQ(AcqSourceHorizontal[2].trigWindowA, -4321);
    HorizontalRecords = saved;
}

// A change of the segments asks the spectrum to start its average again from the records that follow.
TEST_F(SettingsPass, ASegmentChangeStartsTheSpectrumAverageAgain) {
    MathRequestWord.store({});
    Hw_RequestSegmentUpdate();
    Acq_SettingsPass();
    EXPECT_TRUE(MathRequestWord.test(MathReqFftRestart));
}

// Each layout tells the display controller how to lay its windows out. The XY figure keeps the mode it found, and has
// the controller draw it from its pair of channels.
// Each layout is entered under its own code, the split windows' too, though their channels take turns as the
// alternate trigger's do.
TEST_F(SettingsPass, EachLayoutSetsTheDisplayModeThatTheControllerLaysItsWindowsOutBy) {
    const struct {
        AcqLayout request;
        DisplayCtrlMode mode;
        std::uint32_t code;
    } cases[]{
        {AcqLayout::Zoom, DisplayCtrlMode::TwoWindows, display::ZoomLayout},
        {AcqLayout::Xy, DisplayCtrlMode::TwoWindows, display::XyLayout},
        {AcqLayout::SplitWindows, DisplayCtrlMode::Split, display::SplitLayout},
        {AcqLayout::Alternate, DisplayCtrlMode::OneWindow, display::FullLayout},
        {AcqLayout::Xy, DisplayCtrlMode::OneWindow, display::XyLayout},
        {AcqLayout::Normal, DisplayCtrlMode::OneWindow, display::FullLayout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.request));
        display.stores.clear();
        AcqWindowModeRequest = c.request;
        AcqRequest.raise(AcqJob::WindowMode);
        Acq_SettingsPass();
        EXPECT_EQ(AcqDisplayCtrlMode, c.mode);
        EXPECT_TRUE(display.wrote(display::Layout, c.code));
        EXPECT_EQ(AcqLayoutCode, c.request);
        EXPECT_EQ(IsAlternating(), TakesTurns(c.request));
    }
    AcqLayoutCode = AcqLayout::Normal;
}

// The XY figure pairs two channels of one capture. Entered from the layout whose channels take turns it leaves that
// layout, or X and Y would come from different captures; entered from the zoom it leaves the zoom, which the reference
// stage and saved waveforms would otherwise read.
TEST_F(SettingsPass, TheXyFigureLeavesTheLayoutItIsEnteredFrom) {
    for (AcqLayout from : {AcqLayout::Alternate, AcqLayout::Zoom, AcqLayout::Normal}) {
        SCOPED_TRACE(static_cast<int>(from));
        AcqLayoutCode = from;
        AcqWindowModeRequest = AcqLayout::Xy;
        AcqRequest.raise(AcqJob::WindowMode);
        Acq_SettingsPass();
        EXPECT_EQ(AcqLayoutCode, AcqLayout::Xy);
        EXPECT_FALSE(IsAlternating());
    }
    AcqLayoutCode = AcqLayout::Normal;
}

// The spectrum state learns which view it serves and whether a waveform window stays above it; the controller lays out
// two windows only then.
TEST_F(SettingsPass, EnteringAnAnalysisViewTellsTheSpectrumStateWhatItServes) {
    const bool hadState = SpecLiveState != nullptr;
    if (!hadState) Spec_InitLiveState();
    const struct {
        AcqLayout request;
        FftViewLayout fftLayout;
        std::uint8_t spectrumSplit;
        bool fft, waveform;
    } cases[]{
        {AcqLayout::Fft, FftViewLayout::Split, 0, true, true},
        {AcqLayout::Fft, FftViewLayout::FullScreen, 1, true, false},
        {AcqLayout::Spectrum, FftViewLayout::Split, 1, false, true},
        {AcqLayout::Spectrum, FftViewLayout::Split, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.request));
        MathSettings.fftViewLayout = c.fftLayout;
        SpectrumSettings.splitView = c.spectrumSplit;
        AcqWindowModeRequest = c.request;
        AcqRequest.raise(AcqJob::WindowMode);
        Acq_SettingsPass();
        const std::uint32_t config = SpecLiveState->config;
        EXPECT_EQ((config & 1u << SpecFftDisplay) != 0, c.fft);
        EXPECT_EQ((config & 1u << SpecFftDisplayMark) != 0, c.fft);
        EXPECT_EQ((config & SpecSplitView) != 0, c.waveform);
        EXPECT_EQ(AcqDisplayCtrlMode, c.waveform ? DisplayCtrlMode::TwoWindows : DisplayCtrlMode::OneWindow);
    }
    AcqLayoutCode = AcqLayout::Normal;
    if (!hadState) SpecLiveState.reset();
}

// Entered while stopped, the zoom window would show the unfilled part of a roll record's buffer as a trace: such a
// record is emptied, while one that had filled the screen stays.
TEST_F(SettingsPass, EnteringTheZoomWhileStoppedEmptiesARollRecordThatHadNotFilled) {
    AcqIndependentMask = 0;
    RunState = RunMode::Stopped;
    const DisplayRecord keptUnfilled = AcqDisplayRecords[0], keptFilled = AcqDisplayRecords[1];
    for (const int channel : {0, 1}) {
        DisplayRecord& record = AcqDisplayRecords[channel];
        record.layoutCode = AcqLayout::Roll;
        record.flags.set(RecordFlag::HoldsData, channel == 1);
        record.updateCount = 3;
        std::ranges::fill(Acq_SamplesOf(record), Code{90});
    }
    AcqRereadRequest.clear();

    AcqWindowModeRequest = AcqLayout::Zoom;
    AcqRequest.raise(AcqJob::WindowMode);
    Acq_SettingsPass();
    const DisplayRecord& unfilled = AcqDisplayRecords[0];
    EXPECT_EQ(unfilled.updateCount, 0);
    EXPECT_FALSE(unfilled.flags.any());
    EXPECT_EQ(std::ranges::count(Acq_SamplesOf(unfilled), Code{0}), std::ssize(Acq_SamplesOf(unfilled)));
    const DisplayRecord& filled = AcqDisplayRecords[1];
    EXPECT_EQ(std::ranges::count(Acq_SamplesOf(filled), Code{90}), std::ssize(Acq_SamplesOf(filled)));
    EXPECT_TRUE(AcqRereadRequest.test(Reread::ZoomEntered));

    RunState = RunMode::Running;
    AcqIndependentMask = AcqRunning;
    AcqLayoutCode = AcqLayout::Normal;
    for (const int channel : {0, 1}) std::ranges::fill(Acq_SamplesOf(AcqDisplayRecords[channel]), Code{0});
    AcqDisplayRecords[0] = keptUnfilled;
    AcqDisplayRecords[1] = keptFilled;
    AcqRereadRequest.clear();
}

// A board whose capture never reports that it has stopped (here nothing runs it) holds a halting pass only for the
// wait's limit: the pass goes on, serves its requests and releases its requester.
TEST_F(SettingsPass, AHaltingPassEndsAlthoughTheCaptureNeverStops) {
    ASSERT_TRUE(Hw_ReadAcqStatus().test(fpga::StatusBit::Busy));
    Acq_RequestTrigger(0);
    const auto start = std::chrono::steady_clock::now();
    Acq_SettingsPass();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(AcqRequest.any());
    EXPECT_FALSE(AcqTriggerRequest.any());
}

// The module's request waits in its word while no module is found; the pass that finds it serves it, and the digital
// channels are captured with the analog ones.
TEST_F(SettingsPass, WritesTheCaptureChannelsThatTheLogicAnalyzerAsksFor) {
    Hw_SetChannelEnableImageBit(DigitalChannelsBit, true);
    La_RequestWord.raise(LaRequest::AcqMode);
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present);
        HwPresence.laModule = present;
        AcqRequest.raise(AcqJob::LogicAnalyzer);
        Acq_SettingsPass();
        EXPECT_EQ(La_RequestWord.test(LaRequest::AcqMode), !present);
    }
    EXPECT_TRUE(FpgaRegs.read(fpga::ChannelEnable) & ChannelBit(DigitalChannelsBit));
    HwPresence.laModule = false;
    Hw_SetChannelEnableImageBit(DigitalChannelsBit, false);
}

// The memory interconnect's regulator: the values written to its control register, in order.
struct RegulatorLog : sim::AddressRange {
    static constexpr std::uint32_t Control = 0x94610C;
    std::vector<std::uint32_t> controls;
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t offset, int, std::uint32_t value) override {
        if (offset == Control) controls.push_back(value);
    }
};

// The board variant whose interconnect has the regulator, its control writes logged, planned for a load; the plain
// board and acquisition mode come back afterwards.
struct VariantBoard {
    RegulatorLog regulator;
    explicit VariantBoard(sim::Board& board) {
        board.attach(platform::PsRegs.base, platform::PsRegs.size, regulator);
        Hw_InitPsTuning();
        Sys_BoardVariantFlag = true;
        AcqCtrlImages.plannedRateIndex = 1;
        Hw_SetAcqModeCode(4);
    }
    ~VariantBoard() {
        Sys_BoardVariantFlag = false;
        Hw_SetAcqModeCode(0);
    }
    VariantBoard(const VariantBoard&) = delete;
    VariantBoard& operator=(const VariantBoard&) = delete;
};

// A pass switches the regulator off while it reprograms the hardware, and back on for the load planned, even when it
// leaves the capture running.
TEST_F(SettingsPass, SwitchesTheBusRegulatorOffUntilItsEnd) {
    VariantBoard variant(board);

    AcqRequest.raise(AcqJob::MeasReference);
    Acq_SettingsPass();
    constexpr std::uint32_t Off = 0, AllRegulators = 0xFF;
    EXPECT_EQ(variant.regulator.controls, (std::vector{Off, AllRegulators}));
}

// The last pass: it releases its requester and leaves the end of the thread asked for, and it does not switch the
// regulator back on for a capture that will not come.
TEST_F(SettingsPass, TheLastPassLeavesTheThreadToEnd) {
    VariantBoard variant(board);

    AcqRequest.raise(AcqJob::Exit | AcqJob::MeasReference);
    Acq_SettingsPass();
    EXPECT_TRUE(Acq_ThreadEnding());
    constexpr std::uint32_t Off = 0;
    EXPECT_EQ(variant.regulator.controls, (std::vector{Off}));
    AcqRequest.clear(AcqJob::Exit);
    EXPECT_FALSE(Acq_ThreadEnding());
}

// The words written to one 16-bit register.
struct HalfWordLog : sim::AddressRange {
    std::vector<std::uint32_t> values;
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t, int, std::uint32_t value) override { values.push_back(value); }
};

// Each channel that asks for its trigger to be forced gets a pulse of its own, and the trigger control word ends
// with the force bit clear.
TEST_F(SettingsPass, ForcesTheTriggerOnceForEachChannelThatAsks) {
    HalfWordLog control;
    board.attach(FpgaRegs.base + fpga::TrigFlags.offset, sizeof(std::uint16_t), control);
    for (const unsigned channels : {0b1u, 0b101u}) {
        SCOPED_TRACE(channels);
        control.values.clear();
        for (int channel : ChannelsIn(channels)) Hw_RequestChannelSync(channel);
        Acq_SettingsPass();
        const auto force = [](std::uint32_t word) { return (word & Index(fpga::TrigFlag::Force)) != 0; };
        EXPECT_EQ(std::ranges::count_if(control.values, force), std::popcount(channels));
        ASSERT_FALSE(control.values.empty());
        EXPECT_FALSE(force(control.values.back()));
        EXPECT_EQ(AcqChannelPulseMask, 0u);
    }
}

// The request word as the calibration routines and the range search build it.
TEST(CalMeasureWord, PacksTheCaptureAsTheCalibrationAsksForIt) {
    EXPECT_EQ(CalMeasureWord({.kind = CalCapture::Level, .channel = 1, .range = 1, .show = true}), 0x1111u);
    EXPECT_EQ(CalMeasureWord({.kind = CalCapture::Window, .channel = 3, .range = 4, .index = 20}), 0x140423u);
    EXPECT_EQ(CalMeasureWord({.kind = CalCapture::Peak, .channel = 2, .index = 7, .column = 15, .show = true}),
              0x0f071052u);
    EXPECT_EQ(CalMeasureKind(0x0f071052u), CalCapture::Peak);
}

// A capture that cannot be made (a channel, range or kind that the instrument has not) or the end of the captures is
// answered "not measured" by the pass itself, so that its requester does not wait out its limit.
TEST_F(SettingsPass, AnswersACalibrationCaptureThatItCannotMakeAtOnce) {
    Sys_AnalogChannelCount = 2;
    const std::uint32_t unmade[] = {
        CalMeasureWord({.kind = CalCapture::Level, .channel = 2, .range = 1}),
        CalMeasureWord({.kind = CalCapture::Window, .channel = 0, .range = 5}),
        CalMeasureWord({.kind = CalCapture::Level, .channel = 0, .range = 0}),
        CalMeasureWord({.kind = static_cast<CalCapture>(3), .channel = 0, .range = 1}),
        0,
    };
    for (const std::uint32_t request : unmade) {
        Acq_RequestCalMeasure(request);
        Acq_SettingsPass();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Acq_WaitCalMeasure(20s));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << std::hex << request;
        EXPECT_FALSE(Acq_CalMeasureActive());
    }
    Sys_AnalogChannelCount = MaxChannels;
}

// What each change asks the stored records to be drawn again for: a channel's scale brings back the main window of
// all the channels that share it, a new timebase asks them to follow it, and in the zoom layout every change brings
// back the zoom window too. The zoom window's own changes ask nothing of the other layouts. A new scale or timebase
// has the records published again under it.
class RedisplayRequests : public testing::Test, public CaptureRig {
protected:
    RedisplayRequests() {
        Setup_UnpackDefaults();
        platform::InstallBoard(board);
    }
    ~RedisplayRequests() override {
        Setup_UnpackDefaults();
        AcqChannelRedisplay = 0;
        AcqLayoutCode = AcqLayout::Normal;
        AcqMainTimebase.displayMode = DisplayMode::Normal;
    }
};

TEST_F(RedisplayRequests, EachChangeAsksForTheWindowsThatItMoves) {
    constexpr unsigned Main = 0x00f, Vertical = 0x0f0, Zoom = 0xf00;
    const struct {
        DisplayMode mode;
        AcqLayout layout;
        void (*change)();
        unsigned requests;
        unsigned republished;
    } cases[]{
        {DisplayMode::Normal, AcqLayout::Normal, [] { Acq_RequestFrontEnd(1, FrontEndChange::Gain); }, Main,
         AllChannelsMask},
        {DisplayMode::Normal, AcqLayout::Normal, [] { Acq_RequestTimebase(TimebaseChange::Scale); }, Vertical,
         AllChannelsMask},
        {DisplayMode::Normal, AcqLayout::Normal, [] { Acq_RequestTimebase(TimebaseChange::Position); }, Vertical,
         AllChannelsMask},
        {DisplayMode::Normal, AcqLayout::Normal, [] { Acq_RequestTimebase(TimebaseChange::ZoomPosition); }, 0, 0},
        {DisplayMode::Zoom, AcqLayout::Zoom, [] { Acq_RequestFrontEnd(1, FrontEndChange::Offset); },
         Main | Vertical | Zoom, AllChannelsMask},
        {DisplayMode::Zoom, AcqLayout::Zoom, [] { Acq_RequestTimebase(TimebaseChange::ZoomPosition); }, Vertical | Zoom,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        MainTimebase.displayMode = c.mode;
        AcqMainTimebase.displayMode = c.mode;
        AcqLayoutCode = c.layout;
        AcqChannelRedisplay = AcqChannelRescale = 0;
        c.change();
        Acq_SettingsPass();
        EXPECT_EQ(AcqChannelRedisplay, c.requests);
        EXPECT_EQ(AcqChannelRescale, c.republished);
    }
    AcqChannelRescale = 0;
}

// A stopped roll record is drawn again at a new timebase, as any record that stands; a rolling trace starts afresh
// instead, and asks for nothing to be drawn again.
TEST_F(RedisplayRequests, AStoppedRollRecordIsDrawnAgainAtANewTimebase) {
    constexpr unsigned Vertical = 0x0f0;
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running);
        MainTimebase.roll = AcqMainTimebase.roll = true;
        AcqLayoutCode = AcqLayout::Roll;
        RunState = running ? RunMode::Running : RunMode::Stopped;
        AcqIndependentMask = running ? AcqRunning : 0;
        AcqChannelRedisplay = 0;
        Acq_RequestTimebase(TimebaseChange::Scale);
        Acq_SettingsPass();
        EXPECT_EQ(AcqChannelRedisplay, running ? 0u : Vertical);
    }
    AcqMainTimebase.roll = false;
    RunState = RunMode::Running;
    AcqIndependentMask = AcqRunning;
    AcqChannelRescale = 0;
}

// The records are placed at the channels' positions as they stand when the timebase is taken: where the channels
// take turns those of the channels that are on, at any new timebase; elsewhere every channel's, when the timebase
// moves, and none when only its scale changes.
TEST_F(RedisplayRequests, ANewTimebaseTakesTheChannelsPositions) {
    constexpr unsigned On = 0b0101;
    const struct {
        AcqLayout layout;
        TimebaseChange change;
        unsigned taken;
    } cases[]{
        {AcqLayout::Normal, TimebaseChange::Position, AllChannelsMask},
        {AcqLayout::Normal, TimebaseChange::Scale, 0},
        {AcqLayout::Alternate, TimebaseChange::Scale, On},
    };
    const auto applied = AcqChannelState;
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        AcqLayoutCode = c.layout;
        for (int channel = 0; channel < MaxChannels; ++channel) {
            Channels[channel].display = (On >> channel) & 1;
            Channels[channel].position = 10 + channel;
            AcqChannelState[channel].position = -1;
        }
        Acq_RequestTimebase(c.change);
        Acq_SettingsPass();
        for (int channel = 0; channel < MaxChannels; ++channel) {
            const bool taken = (c.taken >> channel) & 1;
            EXPECT_EQ(AcqChannelState[channel].position, taken ? 10 + channel : -1) << "channel " << channel;
        }
    }
    AcqChannelState = applied;
    AcqLayoutCode = AcqLayout::Normal;
    AcqChannelRedisplay = AcqChannelRescale = 0;
}

// A pass that halts the capture to reprogram it arms it again, whether or not a re-arm was asked for: a halted capture
// would leave the trace frozen. A pass of requests that leave the capture running does not touch it.
using HaltingPass = RedisplayRequests;
TEST_F(HaltingPass, ArmsTheCaptureItHalted) {
    constexpr unsigned Untouched = 0x5;
    const struct {
        AcqJob job;
        bool armed;
    } cases[]{{AcqJob::FullPass, true}, {AcqJob::Display, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.job));
        AcqFetchSelect = Untouched;
        AcqRequest.raise(c.job);
        Acq_SettingsPass();
        EXPECT_EQ(AcqFetchSelect != Untouched, c.armed);
    }
}

// A new record alone, with the timebase as it was, moves the trigger within the record: the re-plan puts the
// planner's trigger position into force.
TEST_F(HaltingPass, ANewRecordTakesTheTriggerPositionPlannedForIt) {
    const std::int32_t before = AcqCtrlImages.trigOffsetA, after = AcqCtrlImages.trigOffsetB;
    Hw_SetTrigOffsetImageA(-1234);
    Hw_SetTrigOffsetImageB(-5678);
    AcqRequest.raise(AcqJob::Replan);
    Acq_SettingsPass();
    EXPECT_EQ(static_cast<std::int32_t>(FpgaRegs.read(fpga::PreTrigger)), -1234);
    EXPECT_EQ(static_cast<std::int32_t>(FpgaRegs.read(fpga::PostTrigger)), -5678);
    Hw_SetTrigOffsetImageA(before);
    Hw_SetTrigOffsetImageB(after);
}

// A script's single acquisition sends its record through the stages, which hand it to the script, also where the
// pipeline that the pass has just chosen would let the capture run free.
TEST_F(HaltingPass, ServesAScriptsSingleAcquisitionThroughTheStages) {
    using namespace std::chrono_literals;
    // A record of a sample a point or more, which the display controller draws by itself.
    const HorizontalRecord savedPlan = MainHorizontal;
    const bool savedLowRate = Hw_LowRateFlag;
    MainHorizontal.intRatio = 1;
    Hw_LowRateFlag = false;
    AcqRequest.raise(AcqJob::FullPass);
    Acq_SettingsPass();
    ASSERT_FALSE(AcqNeedsProcessing);
    bool published = false;
    std::jthread script([&] { published = Acq_AcquireSingleAndWait(0, 0); });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!Sys_AcqPassPending() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(Acq_RunControlPending());
    Acq_SettingsPass();
    EXPECT_TRUE(AcqNeedsProcessing);
    EXPECT_TRUE(AcqHoldFlags.test(HoldFlag::SinglePending));

    // The record comes in, and the script has it.
    AcqNewDisplayData = 1;
    AcqSnapshotRequest.store({});
    Acq_PublishSequenceRecords();
    script.join();
    EXPECT_TRUE(published);
    AcqSnapshotRequest.store({});
    AcqHoldFlags.store({});
    MainHorizontal = savedPlan;
    Hw_LowRateFlag = savedLowRate;
}

// A level capture of CH1 lands in the slot of its converter core, slot 1. At the interleaved range the partner core
// samples CH1 too and is measured into slot 0; at another range slot 0 is left "not measured".
// The user's record is the 10k record of the default setup, planned as at power-on.
class LevelCapture : public RedisplayRequests {
protected:
    static constexpr int UsersColumn = 15;
    LevelCapture() { Hw_SetupSampleClock(UsersColumn); }
};
TEST_F(LevelCapture, MeasuresThePartnerCoreOnlyAtTheInterleavedRange) {
    Hw_CreateStreamObjects();
    Sys_OpenPhysMem();
    Hw_CreateReadoutBuffers();
    bench("signal CH1 square freq=1000 vpp=0.4");
    for (const auto& [range, partnerMeasured] : {std::pair{1, true}, std::pair{2, false}}) {
        SCOPED_TRACE(range);
        Acq_RequestCalMeasure(CalMeasureWord({.kind = CalCapture::Level, .channel = 0, .range = range}));
        Acq_SettingsPass();
        now += 1;
        EXPECT_NE(AcqFetchStage(), NothingFetched);
        ASSERT_TRUE(Acq_WaitCalMeasure(0s));
        EXPECT_GT(CalChannelSpan[1], 20) << "CH1's square wave";
        EXPECT_EQ(CalChannelMean[0] != -1, partnerMeasured);
    }
    Acq_RequestCalMeasure(0);
    Acq_SettingsPass();
}

// At the interleaved range the partner core samples CH1's input, so it is read out with CH1's display gain, whatever
// CH2's own scale magnifies; CH2 keeps its gain for its own records.
TEST_F(LevelCapture, ReadsThePartnerCoreWithTheChannelsGain) {
    Hw_CreateStreamObjects();
    Sys_OpenPhysMem();
    Hw_CreateReadoutBuffers();
    bench("signal CH1 square freq=1000 vpp=0.4");
    Hw_WriteChannelGain(0, readout::UnityGain);
    std::vector<int> partnerSpans;
    for (const std::uint32_t partnersGain : {readout::UnityGain, 2 * readout::UnityGain}) {
        Hw_WriteChannelGain(1, partnersGain);
        Acq_RequestCalMeasure(CalMeasureWord({.kind = CalCapture::Level, .channel = 0, .range = 1}));
        Acq_SettingsPass();
        now += 1;
        EXPECT_NE(AcqFetchStage(), NothingFetched);
        ASSERT_TRUE(Acq_WaitCalMeasure(0s));
        partnerSpans.push_back(CalChannelSpan[0]);
        EXPECT_EQ(ChannelScalingImages[1].gain, partnersGain);
    }
    EXPECT_GT(partnerSpans[0], 20) << "the partner core's square wave";
    EXPECT_NEAR(partnerSpans[1], partnerSpans[0], 2);
    Hw_WriteChannelGain(1, readout::UnityGain);
    Acq_RequestCalMeasure(0);
    Acq_SettingsPass();
}

// A level capture at clock presets 1 to 3 sets the sample clock up for the 10k column of that clock; at preset 0 (the
// interleaved range) it sets none up and captures at the user's record column.
TEST_F(LevelCapture, TakesTheColumnOfItsClockPresetOrKeepsTheUsers) {
    Hw_CreateStreamObjects();
    Sys_OpenPhysMem();
    Hw_CreateReadoutBuffers();
    bench("signal CH1 square freq=1000 vpp=0.4");
    const int savedColumn = AcqCtrlImages.plannedColumn;
    for (const auto& [users, range, captured] : {std::tuple{9, 1, 9}, {22, 1, 22}, {9, 2, 15}, {22, 4, 17}}) {
        SCOPED_TRACE(testing::Message() << users << " " << range);
        Hw_SetupSampleClock(users);
        Acq_RequestCalMeasure(CalMeasureWord({.kind = CalCapture::Level, .channel = 0, .range = range}));
        Acq_SettingsPass();
        EXPECT_EQ(AcqCtrlImages.appliedColumn, captured);
        EXPECT_EQ(AcqRecordPoints, Acq_ColumnReadoutLength(captured));
        now += 1;
        EXPECT_NE(AcqFetchStage(), NothingFetched);
        ASSERT_TRUE(Acq_WaitCalMeasure(0s));
        EXPECT_GT(CalChannelSpan[1], 20) << "CH1's square wave";
        Acq_RequestCalMeasure(0);
        Acq_SettingsPass();
    }
    Hw_SetupSampleClock(savedColumn);
    Acq_ReplanRecord();
}

// A capture samples at the decimation of its own record, whatever decimation the images were left with; the user's
// plan writes its own back afterwards.
TEST_F(LevelCapture, SamplesAtItsOwnDecimationNotTheOneLeftInTheImages) {
    Hw_CreateStreamObjects();
    Sys_OpenPhysMem();
    Hw_CreateReadoutBuffers();
    const auto decimation = [] {
        return std::pair{AcqCtrlImages.appliedDecimationMode, AcqCtrlImages.appliedDecimationFactor};
    };
    constexpr std::pair Undecimated{0, 1};
    Acq_ReplanRecord();
    const auto users = decimation();
    Hw_SetDecimationModeImage(3);
    Hw_SetDecimationFactorImage(100);
    Hw_ApplyDecimationMode();
    Hw_ApplyDecimationFactor();

    Acq_RequestCalMeasure(CalMeasureWord({.kind = CalCapture::Level, .channel = 0, .range = 2}));
    Acq_SettingsPass();
    EXPECT_EQ(decimation(), Undecimated);
    Acq_RequestCalMeasure(0);
    Acq_SettingsPass();
    EXPECT_EQ(decimation(), users);
}

// A peak capture sets the sample clock up by the length of the user's record and takes the column of that set-up:
// 10M records at the first 10M column, 1M at the first 1M column, 100k and 10k at the 10k column, 1k at the last 1k
// group.
using PeakCapture = RedisplayRequests;
TEST_F(PeakCapture, TakesTheColumnOfItsClockSetUpByTheUsersRecordLength) {
    Hw_CreateStreamObjects();
    Sys_OpenPhysMem();
    Hw_CreateReadoutBuffers();
    const int savedColumn = AcqCtrlImages.plannedColumn;
    for (const auto& [users, captured] : {std::pair{1, 0}, {9, 6}, {12, 15}, {16, 15}, {18, 21}, {22, 21}}) {
        SCOPED_TRACE(users);
        AcqCtrlImages.plannedColumn = users;
        Acq_RequestCalMeasure(CalMeasureWord({.kind = CalCapture::Peak, .channel = 0, .index = 10, .column = users}));
        Acq_SettingsPass();
        EXPECT_EQ(AcqCtrlImages.appliedColumn, captured);
        Acq_RequestCalMeasure(0);
        Acq_SettingsPass();
    }
    AcqCtrlImages.plannedColumn = savedColumn;
    Acq_ReplanRecord();
}

// Every pass takes the channels' plans: outside the split layouts each channel keeps only its own position fields of
// the main plan, except that the XY figure takes each channel's plan whole, as long as segments are off.
TEST(SamplingPlans, TheXyFigureTakesEachChannelsPlanWholeUnlessSegmentsAreOn) {
    const auto savedRecords = HorizontalRecords;
    const auto savedPlans = AcqSourceHorizontal;
    const auto savedDisplay = DisplaySettings;
    const auto savedSegments = SegmentStatSettings;
    DisplaySettings.displayLayout = DisplayLayout::Single;
    MainHorizontal.ratio = 10;
    HorizontalRecords[1].ratio = 20;
    HorizontalRecords[1].skew = 7;
    const struct {
        bool xy, segments;
        float ratio;
    } cases[]{{false, false, 10}, {true, false, 20}, {true, true, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "xy " << c.xy << ", segments " << c.segments);
        DisplaySettings.xyActiveFlag = c.xy;
        SegmentStatSettings.on = c.segments;
        Acq_TakeSamplingPlans();
        EXPECT_EQ(AcqSourceHorizontal[1].ratio, c.ratio);
        EXPECT_EQ(AcqSourceHorizontal[1].skew, 7);
        EXPECT_EQ(AcqSourceHorizontal[0].ratio, 10);
    }
    HorizontalRecords = savedRecords;
    AcqSourceHorizontal = savedPlans;
    DisplaySettings = savedDisplay;
    SegmentStatSettings = savedSegments;
}

}  // namespace

// In the zoom layout a moved zoom window has every channel's record drawn again, even when its timebase word waits
// without its request bit; a pass that only re-measures leaves the redisplay word as it stands.
TEST_F(SettingsPass, OnlyAPassThatReconfiguresRedrawsTheZoomedChannels) {
    AcqLayoutCode = AcqLayout::Zoom;
    const unsigned zoomed = RedisplayFor(Redisplay::Vertical) | RedisplayFor(Redisplay::Zoom);

    AcqChannelRedisplay = RedisplayFor(Redisplay::Main, 0b0001);
    AcqRequest.raise(AcqJob::MeasReference);
    Acq_SettingsPass();
    EXPECT_EQ(AcqChannelRedisplay, RedisplayFor(Redisplay::Main, 0b0001));

    AcqChannelRedisplay = 0;
    AcqTimebaseRequest.raise(TimebaseChange::ZoomPosition);
    AcqRequest.raise(AcqJob::FullPass);
    Acq_SettingsPass();
    EXPECT_EQ(AcqChannelRedisplay & zoomed, zoomed);

    AcqTimebaseRequest.store({});
    AcqChannelRedisplay = 0;
    AcqLayoutCode = AcqLayout::Normal;
}
