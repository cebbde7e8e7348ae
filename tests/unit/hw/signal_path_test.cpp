// The hardware layer against the simulated board: what it sends must give true volts, positions and trigger levels.
#include <gmock/gmock.h>

#include <functional>
#include <future>
#include <numeric>

#include "base/text.h"
#include "platform/board/display_registers.h"
#include "scope/acq/applied.h"
#include "scope/acq/code.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/requests.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/status.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/core/physical_memory.h"
#include "scope/display/display_settings.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/fpga_setup.h"
#include "scope/hw/frequency_counter.h"
#include "scope/hw/front_end.h"
#include "scope/hw/presence.h"
#include "scope/hw/readout.h"
#include "scope/hw/trigger_registers.h"
#include "scope/hw/volts_per_div.h"
#include "scope/trigger/trigger.h"
#include "unit/sim/capture_rig.h"
#include "unit/temporary_root.h"

namespace {

struct ReadWatch;

class SignalPath : public testing::Test, public CaptureRig {
protected:
    SignalPath() {
        platform::InstallBoard(board);
        Trigger = {};
    }
    ~SignalPath() override {
        Channels = AcqChannelState = DefaultChannels;
        Trigger = {};
    }

    // What the channel settings and a settings pass do between them.
    void apply(int channel, const ChannelSettings& settings) {
        Channels[channel] = AcqChannelState[channel] = settings;
        Hw_SetInputAttenuator(channel, settings.scaleIndex);
        Hw_SetInputGainCode(channel, settings.scaleIndex);
        Hw_SetChannelInvert(channel, settings.invert);
        Trig_SendIoCtrl(IoCtrlWord);
        Hw_WriteDvga(FrontEndImages[channel], channel);
        Hw_WriteInvertMask();
        Hw_SetChannelDisplayGain(channel, settings.scaleIndex, settings.finePercent);
        Hw_ApplyOffsetDacFine(channel);
        Hw_ApplyAdcTrims(channel);
    }

    // Stream objects and readout buffers over the board's acquisition memory.
    void openReadouts() {
        Hw_CreateStreamObjects();
        Sys_OpenPhysMem();
        Hw_CreateReadoutBuffers();
    }
    // The same, with a watch on the acquisition memory's port that notes what `look` sees at each block read.
    ReadWatch& openWatchedReadouts(std::function<bool()> look);

    void applyTrigger(TriggerType type) {
        Trigger.type = type;
        Trig_WriteTypeCode(0, Trigger);
        Trig_WriteSweepMode(0, Sweep::Normal);
        Trig_WriteSourceA(0, Trigger);
        Trig_WriteCoupling(0, Trigger);
        Trig_WriteSlope(0, Trigger);
        Trig_WritePolarity(0, Trigger);
        Trig_WriteWhen(0, Trigger);
        Trig_WritePulseTime(0);
        Trig_WriteLevel(LevelKind::Main, 0);
        Acq_WriteTriggerRegs(Trigger);
    }

    double height(int channel, int first, int count) {
        const Codes codes = samples(channel, first, count);
        return std::accumulate(codes.begin(), codes.end(), 0.0) / count - 128;
    }
};

TEST_F(SignalPath, EveryScaleGivesTrueVoltsAndPositions) {
    write(fpga::TrigFlags, fpga::TrigFlag::AutoSweep);
    for (int scale = 0; scale < ScaleIndexCount; ++scale) {
        for (const auto& [position, fine, invert] : {std::tuple{60, 0, 0}, {-48, 0, 1}, {-300, -40, 0}}) {
            const int channel = scale % MaxChannels;
            apply(channel, {.display = 1,
                            .invert = static_cast<std::uint8_t>(invert),
                            .scaleIndex = static_cast<std::int8_t>(scale),
                            .finePercent = static_cast<std::int8_t>(fine),
                            .position = position});
            // The voltage that belongs two divisions above the centre.
            const double volts = (50 - position) / 25.0 * Hw_VoltsPerDivFine(scale, fine) * (invert ? -1 : 1);
            bench(Format("signal CH%d dc offset=%.9g", channel + 1, volts));
            ASSERT_TRUE(captures());
            EXPECT_NEAR(height(channel, 0, Length), 50, 0.7 * Hw_DigitalMagnification(scale))
                << "scale " << scale << ", position " << position;
        }
    }
}

TEST_F(SignalPath, TheTraceCrossesTheTriggerLevelAtTheCentre) {
    for (const TriggerCoupling coupling : {TriggerCoupling::Dc, TriggerCoupling::Ac}) {
        for (const ChannelSettings& settings : {ChannelSettings{.display = 1, .position = -20},
                                                {.display = 1, .invert = 1, .position = -20},
                                                {.display = 1, .scaleIndex = 0, .position = -20},
                                                {.display = 1, .finePercent = 50, .position = -20}}) {
            apply(0, settings);
            bench(Format("signal CH1 sine freq=20e3 vpp=%g",
                         6 * Hw_VoltsPerDivFine(settings.scaleIndex, settings.finePercent)));
            Trigger.coupling = coupling;
            Trigger.level[0] = 32;
            applyTrigger(TriggerType::Edge);
            ASSERT_TRUE(captures());
            EXPECT_NEAR(height(0, Centre - 10, 21), 12, 1.5 * Hw_DigitalMagnification(settings.scaleIndex));
        }
    }
}

TEST_F(SignalPath, EqualWidthMeansWithinFivePercentAtAnyLength) {
    apply(0, {.display = 1});
    loadBitstream("pwt");
    Trigger.when = TimeCondition::Equal;
    for (const std::int64_t width : {1000, 10'000'000}) {
        PulseTimeCount = {width};
        applyTrigger(TriggerType::PulseWidth);
        for (const double ratio : {0.94, 0.96, 1.04, 1.06}) {
            bench(Format("signal CH1 square vpp=0.4 freq=%.9g", 0.5e9 / (width * ratio)));
            EXPECT_EQ(captures(), std::abs(ratio - 1) < 0.05) << width << " ns x " << ratio;
        }
    }
    PulseTimeCount = {};
}

TEST_F(SignalPath, ALevelBecomesTheComparatorCodeOfItsChannelAndABusThresholdStaysOnTheScreen) {
    struct Case {
        int scaleIndex, level, position;
        bool invert;
        std::uint32_t code;
    };
    // The two finest scales count 4 and 2 level steps to a code.
    const Case levels[] = {
        {2, 0, 0, false, 128},   {2, -200, 0, false, 0},   {2, -200, 0, true, 255}, {0, 400, 0, false, 228},
        {1, 400, 0, false, 255}, {2, 50, -30, false, 148}, {2, 50, -30, true, 108},
    };
    for (const Case& c : levels) {
        Channels[0].scaleIndex = static_cast<std::int8_t>(c.scaleIndex);
        Channels[0].position = c.position;
        Channels[0].invert = c.invert;
        Trigger.level[0] = c.level;
        Trig_WriteLevel(LevelKind::Main, 0);
        EXPECT_EQ(FpgaRegs.read(fpga::TrigLevel[0]), c.code) << c.scaleIndex << " " << c.level << " " << c.invert;
    }

    const Case thresholds[] = {{2, -118, 0, false, 28}, {2, 122, 0, false, 228}, {2, 20, 0, true, 148}};
    Trigger.type = TriggerType::Bus;
    for (const Case& c : thresholds) {
        Channels[0].position = c.position;
        Channels[0].invert = c.invert;
        Trigger.level[0] = c.level;
        Trig_WriteBusThreshold(0);
        EXPECT_EQ(FpgaRegs.read(fpga::TrigLevel[0]), c.code) << c.level;
        EXPECT_EQ(TrigShadowRegs.busThreshold[0], c.code) << "the shadow keeps the code written";
    }
}

// The factory's compensation factor of the coupling and scale multiplies the level, and leaves the position alone.
TEST_F(SignalPath, TheTriggerCompensationFactorScalesTheLevelThatTheComparatorIsGiven) {
    struct Case {
        Coupling coupling;
        float dc, ac;
        int level;
        LevelKind kind;
        std::uint32_t code;
    };
    const Case cases[] = {
        {Coupling::Dc, 1.1f, 1.0f, 50, LevelKind::Main, 153}, {Coupling::Ground, 1.1f, 1.0f, 50, LevelKind::Main, 153},
        {Coupling::Ac, 1.1f, 1.0f, 50, LevelKind::Main, 148}, {Coupling::Ac, 1.0f, 0.9f, 50, LevelKind::Main, 143},
        {Coupling::Dc, 0.9f, 1.0f, -50, LevelKind::Low, 53},  {Coupling::Dc, 2.0f, 1.0f, 100, LevelKind::Main, 255},
    };
    const TrigCompTable defaults = TrigComp;
    Channels[0].scaleIndex = 2;
    Channels[0].position = -30;
    for (const Case& c : cases) {
        Channels[0].coupling = c.coupling;
        TrigComp.dc[0][2] = c.dc;
        TrigComp.ac[0][2] = c.ac;
        TrigComp.dc[0][3] = TrigComp.ac[0][3] = 5.0f;  // another scale's factor
        Trigger.level[0] = Trigger.lowLevel[0] = c.level;
        Trig_WriteLevel(c.kind, 0);
        const auto& level = c.kind == LevelKind::Low ? fpga::TrigSecondLevel[0] : fpga::TrigLevel[0];
        EXPECT_EQ(FpgaRegs.read(level), c.code) << c.dc << " " << c.ac << " " << c.level;
    }
    TrigComp = defaults;
}

// The high-pass trigger filter swings around the code of its channel's ground line: in comparator codes, so at the
// finest scales too, and moved with the trace, since a position change rewrites the level.
TEST_F(SignalPath, TheHighPassTriggerFilterCentresOnTheGroundLineWhereverItIs) {
    Trigger.source = TriggerSource::Ch1;
    Trigger.coupling = TriggerCoupling::Ac;
    Channels[0].scaleIndex = 0;  // 4 position steps to a code
    Channels[0].position = 40;
    // The coupling writer keeps the centre in the shadow, and the pass copies it from there.
    FpgaRegs.write(fpga::TrigFilterCentre, 0);
    EXPECT_EQ(Trig_WriteCoupling(0, Trigger), CouplingWritten);
    EXPECT_EQ(TrigShadowRegs.acCentre, 138u);
    EXPECT_EQ(FpgaRegs.read(fpga::TrigFilterCentre), 0u);
    Acq_WriteTriggerRegs(Trigger);
    EXPECT_EQ(FpgaRegs.read(fpga::TrigFilterCentre), 138u);
    Trig_WriteLevel(LevelKind::Main, 0);
    EXPECT_EQ(FpgaRegs.read(fpga::TrigFilterCentre), 138u);

    Channels[0].scaleIndex = 2;
    Channels[0].position = -80;
    Trig_WriteLevel(LevelKind::Main, 0);
    EXPECT_EQ(FpgaRegs.read(fpga::TrigFilterCentre), 48u);

    Trigger.coupling = TriggerCoupling::Dc;
    Trig_WriteCoupling(0, Trigger);
    EXPECT_EQ(TrigShadowRegs.acCentre, 0u);
    Trig_WriteLevel(LevelKind::Main, 0);
    EXPECT_EQ(FpgaRegs.read(fpga::TrigFilterCentre), 0u);
}

TEST_F(SignalPath, AVideoLineIsCountedThroughBothFieldsOfAnInterlacedStandard) {
    struct Case {
        VideoStandard standard;
        VideoField field;
        std::uint32_t line;
    };
    const Case cases[] = {
        {VideoStandard::Ntsc, VideoField::Odd, 10},         {VideoStandard::Ntsc, VideoField::Even, 273},
        {VideoStandard::Pal, VideoField::Even, 323},        {VideoStandard::Secam, VideoField::Even, 323},
        {VideoStandard::Hdtv1080i, VideoField::Even, 572},  {VideoStandard::Hdtv720p, VideoField::Even, 7},
        {VideoStandard::Hdtv720p, VideoField::AllLines, 7}, {VideoStandard::Ntsc, VideoField::AllLines, 0},
    };
    Trigger.type = TriggerType::Video;
    Trigger.videoLine2 = 10;
    for (const Case& c : cases) {
        Trigger.videoLine1 = c.field == VideoField::Odd ? 10 : 7;
        Trigger.videoStandard = c.standard;
        Trigger.videoField = c.field;
        Trig_WriteVideoLine(0, Trigger);
        Acq_WriteTriggerRegs(Trigger);
        EXPECT_EQ(FpgaRegs.read(fpga::TrigVideoLine), c.line) << Index(c.standard) << " " << Index(c.field);
    }
}

TEST_F(SignalPath, EachTriggerWriterKeepsToItsOwnBits) {
    Trigger.source = TriggerSource::Ch3;
    Trig_WriteSourceA(0, Trigger);
    Trigger.source = TriggerSource::Ch2;
    Trig_WriteSourceB(0, Trigger);
    EXPECT_EQ(fpga::TrigSourceA.get(TrigSelectWord), 2u);
    EXPECT_EQ(fpga::TrigSourceB.get(TrigSelectWord), 1u);

    // Noise reject is the same for every channel, whichever is the source.
    Trigger.noiseReject = 1;
    Trig_WriteCoupling(0, Trigger);
    for (int channel = 0; channel < MaxChannels; ++channel) EXPECT_EQ(Trigger.sensitivity[channel], 25);
    Trigger.noiseReject = 0;
    Trig_WriteCoupling(0, Trigger);
    for (int channel = 0; channel < MaxChannels; ++channel) EXPECT_EQ(Trigger.sensitivity[channel], 10);

    // Equal and unequal compare within 5 % either way of the time; a condition it does not know keeps the window.
    PulseTimeCount = {100};
    for (const auto& [when, count, window] : {std::tuple{TimeCondition::Equal, 95, 10},
                                              {TimeCondition::LessThan, 100, 0},
                                              {TimeCondition::NotEqual, 95, 10},
                                              {static_cast<TimeCondition>(7), 100, 10}}) {
        Trigger.when = when;
        EXPECT_EQ(Trig_WritePulseTime(0), count) << Index(when);
        EXPECT_EQ(TrigShadowRegs.pulseWindow, window) << Index(when);
    }
    PulseTimeCount = {};
    Trigger.when = {};
}

TEST_F(SignalPath, TheCounterReadsTheTriggerSourceAndZeroWithoutOne) {
    apply(0, {.display = 1});
    applyTrigger(TriggerType::Edge);
    for (const double frequency : {2.5, 30.5, 31.5, 1234.567, 87.654321e6}) {
        bench(Format("signal CH1 sine vpp=0.4 freq=%.9g", frequency));
        EXPECT_NEAR(Hw_ReadFrequency() / frequency, 1, 1e-6);
    }
    bench("signal CH1 off");
    EXPECT_EQ(Hw_ReadFrequency(), 0);
}

TEST_F(SignalPath, ARingReadCarriesItsStepAcrossTheEnd) {
    bench("signal CH1 sine freq=1.1e6 vpp=0.8");
    ASSERT_TRUE(captures());
    Codes codes(30);
    EXPECT_EQ(Hw_ReadAcqRing(codes, {.segmentSize = 10'240, .start = 10'230, .step = 3}), 30);
    EXPECT_EQ(codes, samples(0, 10'230, 30, 3));
    EXPECT_EQ(Hw_ReadAcqRing(codes, {.segmentSize = 10'240, .start = 10'240}), 0);
    EXPECT_EQ(Hw_ReadAcqRing(codes, {.segmentSize = 10'240, .step = 0}), 0);
}

TEST_F(SignalPath, AStoredSegmentIsReadByItsOwnRecordAndTheImagesAreLeftAlone) {
    constexpr int Column = 15, Segments = 3;  // 10,000 points
    openReadouts();
    Fpga_WriteLastSegmentBase(Segments, 10'240);
    write(fpga::SegmentSelect, 20);
    for (int segment = 0; segment < Segments; ++segment) {
        bench(Format("signal CH2 square freq=1e3 vpp=%g", 0.2 * (segment + 1)));
        ASSERT_TRUE(captures());
    }
    const SegmentRecord everyFifth{.decimationCode = 3, .step = 5, .length = 1000};
    Hw_SetStreamSegmentRange(Column, 0, Segments, &everyFifth);
    // Meanwhile the user has chosen another record length.
    Hw_SetupSampleClock(12);
    Fpga_WriteMemBlockSize();
    Hw_SetImageSlot16(100'000);

    const SegmentRecord* record = Hw_LoadSegmentInfo(Column, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->readoutStart, 2500);
    EXPECT_NEAR(record->interval * 4e-9, 3.0123, 1e-4);
    Hw_SetupSegmentReadout(Column, *record, ChannelBit(1), AcqZoomStream);
    EXPECT_EQ(AcqZoomStream.length, 1000);
    Codes codes(1000), direct(1000);
    EXPECT_EQ(Hw_CopyStreamBuffer(AcqZoomStream, 0, codes), 0);
    EXPECT_EQ(Hw_CopyStreamBuffer(AcqZoomStream, 1, codes), 1000);
    Hw_ReadAcqRing(direct, {.bank = 1, .segment = 1, .segmentSize = 10'240, .start = 2500, .step = 5});
    EXPECT_EQ(codes, direct);
    EXPECT_NEAR(std::abs(codes[0] - 128), 50, 1);

    EXPECT_EQ(AcqRecordPoints, 100'000);
    EXPECT_EQ(read(fpga::RingBlocks), 99);
    EXPECT_EQ(Hw_LoadSegmentInfo(Column, 3000), nullptr);
    for (ReadoutBuffer* buffer : {&AcqZoomStream, &AcqMainStream, &AcqOverviewStream}) Hw_FreeReadoutBuffer(buffer);
}

// Reads capture memory as zeros and notes, at each block it reads, what `look` sees meanwhile.
struct ReadWatch : sim::AddressRange {
    explicit ReadWatch(std::function<bool()> look) : look(std::move(look)) {}
    std::function<bool()> look;
    std::vector<bool> seen;
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t, int, std::uint32_t) override {}
    void loadBlock(std::uint32_t, std::span<std::uint8_t> bytes, std::uint32_t) override {
        std::ranges::fill(bytes, 0);
        seen.push_back(look());
    }
};

ReadWatch& SignalPath::openWatchedReadouts(std::function<bool()> look) {
    openReadouts();
    ReadWatch& watch = board.add<ReadWatch>(std::move(look));
    board.attach(platform::AcqMemory.base, platform::AcqMemory.size, watch);
    return watch;
}

// The processor's copy of a record into the overview takes turns with the module's data port; a readout of no channel
// leaves the port alone.
TEST_F(SignalPath, TheOverviewReadoutHoldsTheLogicAnalyzerPort) {
    constexpr int Column = 15;
    // Whether the logic analyzer's data port is free, as another thread sees it.
    ReadWatch& watch = openWatchedReadouts([] {
        return std::async(std::launch::async,
                          [] {
                              const bool free = LaPortLock.try_lock();
                              if (free) LaPortLock.unlock();
                              return free;
                          })
            .get();
    });
    const SegmentRecord record{.decimationCode = 0, .step = 1, .length = 1000};

    Hw_SetupSegmentReadout2(Column, record, ChannelBit(0) | ChannelBit(2), AcqOverviewStream);
    EXPECT_EQ(AcqOverviewStream.channelCount, 2);
    ASSERT_FALSE(watch.seen.empty());
    EXPECT_THAT(watch.seen, testing::Each(false));

    watch.seen.clear();
    Hw_SetupSegmentReadout2(Column, record, 0, AcqOverviewStream);
    EXPECT_TRUE(watch.seen.empty());
    EXPECT_TRUE(LaPortLock.try_lock());
    LaPortLock.unlock();
    for (ReadoutBuffer* buffer : {&AcqZoomStream, &AcqMainStream, &AcqOverviewStream}) Hw_FreeReadoutBuffer(buffer);
}

// A segment on view is read with the segmented layout of its stream: an applied column that is none of the streams'
// has the layout turned over for the readout, and gets its own back after it.
TEST_F(SignalPath, ASegmentReadoutTurnsTheSegmentedLayoutOverOnlyForAColumnWithoutAStream) {
    constexpr int Column = 15;
    // The segmented flag image that the readout has set.
    ReadWatch& watch = openWatchedReadouts([] { return AcqCtrlImages.segmented; });
    const SegmentRecord record{.decimationCode = 0, .step = 1, .length = 1000};
    const int appliedColumn = AcqCtrlImages.appliedColumn;
    AcqSegState.viewFlag = true;
    const struct {
        int appliedColumn;
        bool viewed;
        bool during;
    } cases[] = {{RecordColumnCount, true, false}, {Column, true, true}, {RecordColumnCount, false, true}};
    for (const auto& c : cases) {
        AcqCtrlImages.appliedColumn = c.appliedColumn;
        AcqSegState.viewFlag = c.viewed;
        Hw_SetSegmentedFlagImage(true);
        watch.seen.clear();
        Hw_SetupSegmentReadout2(Column, record, ChannelBit(0), AcqOverviewStream);
        ASSERT_FALSE(watch.seen.empty());
        EXPECT_THAT(watch.seen, testing::Each(c.during)) << c.appliedColumn << c.viewed;
        EXPECT_TRUE(AcqCtrlImages.segmented);
    }
    AcqCtrlImages.appliedColumn = appliedColumn;
    AcqSegState.viewFlag = false;
    Hw_SetSegmentedFlagImage(false);
    for (ReadoutBuffer* buffer : {&AcqZoomStream, &AcqMainStream, &AcqOverviewStream}) Hw_FreeReadoutBuffer(buffer);
}

// The zoom buffer's areas are the second halves of the main buffer's, and only the main buffer gives the memory back.
TEST_F(SignalPath, TheReadoutBuffersShareTheMainMemoryAndGiveItBack) {
    Sys_OpenPhysMem();
    Hw_CreateReadoutBuffers();
    const auto* main = static_cast<const std::uint8_t*>(AcqMainStream.base);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(AcqZoomStream.base, AcqMainStream.base);
    EXPECT_EQ(AcqMainStream.memory, ReadoutMemory::Contiguous | ReadoutMemory::OwnReferences);
    EXPECT_EQ(AcqOverviewStream.memory, ReadoutMemory::OwnReferences);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        EXPECT_EQ(AcqMainStream.data[channel].data(), main + channel * SampleCapacity);
        EXPECT_EQ(AcqZoomStream.data[channel].data(), main + channel * SampleCapacity + SampleCapacity / 2);
        EXPECT_EQ(AcqMainStream.physical[channel], Sys_VirtToPhys(main + channel * SampleCapacity));
        EXPECT_NE(AcqMainStream.physical[channel], 0u);
        EXPECT_EQ(AcqOverviewStream.physical[channel], 0u) << "read by the processor";
    }
    const platform::PhysicalAddress physical = AcqMainStream.physical[0];

    Hw_FreeReadoutBuffer(nullptr);
    Hw_FreeReadoutBuffer(&AcqZoomStream);
    EXPECT_EQ(Sys_VirtToPhys(main), physical) << "the main buffer's memory is still there";
    EXPECT_EQ(AcqZoomStream.base, nullptr);
    Hw_FreeReadoutBuffer(&AcqMainStream);
    Hw_FreeReadoutBuffer(&AcqOverviewStream);
    EXPECT_EQ(Sys_VirtToPhys(main), 0u) << "given back";
    EXPECT_EQ(AcqMainStream.base, nullptr);
    EXPECT_EQ(AcqMainStream.channelCount, 0);
    EXPECT_TRUE(AcqOverviewStream.data[0].empty());
}

TEST_F(SignalPath, SegmentCountsAndTheDisplayedCountStayWithinWhatTheBoardTakes) {
    for (auto [count, written] : {std::pair{0, 0}, {1, 0}, {200, 199}, {40'000, fpga::MaxSegments - 1}}) {
        Fpga_WriteSegmentCount(count);
        EXPECT_EQ(read(fpga::BurstLength), static_cast<std::uint32_t>(written)) << count << " segments";
    }
    write(fpga::LastSegmentBase, 77);
    Fpga_WriteLastSegmentBase(0, 10'240);  // no segments: the base stays
    EXPECT_EQ(read(fpga::LastSegmentBase), 77u);
    Fpga_WriteLastSegmentBase(3, 10'240);
    EXPECT_EQ(read(fpga::LastSegmentBase), 20u);

    const int kept = AcqCtrlImages.displayPoints;
    Hw_SetCountImage(0);
    EXPECT_EQ(AcqCtrlImages.displayPoints, 1);
    Hw_SetCountImage(2'000'000);
    EXPECT_EQ(AcqCtrlImages.displayPoints, 1'000'000);
    AcqCtrlImages.displayPoints = kept;
}

// The channel-enable and invert images take one bit at a time, or their whole word in five bits; a bit number of
// neither leaves them. Each reaches its register by its writer.
TEST_F(SignalPath, TheChannelEnableAndInvertImagesTakeABitOrTheirWholeWord) {
    struct Step {
        int bit;
        unsigned value;
        std::uint32_t image;
    };
    const Step enableSteps[] = {
        {ChannelEnableWord, 0xFF, 0x1F},  {2, 0, 0x1B},  {DigitalChannelsBit, 0, 0x0B},  {0, 7, 0x0B},
        {ChannelEnableWord + 1, 1, 0x0B}, {-1, 1, 0x0B}, {ChannelEnableWord, 0x24, 0x04}};
    for (const Step& step : enableSteps) {
        SCOPED_TRACE(step.bit);
        Hw_SetChannelEnableImageBit(step.bit, step.value);
        Fpga_WriteAcqMode();
        EXPECT_EQ(read(fpga::ChannelEnable), step.image);
    }
    // Bit 4 is no channel here.
    const Step invertSteps[] = {{InvertMaskWord, 0xFF, 0x1F},
                                {2, 0, 0x1B},
                                {4, 0, 0x1B},
                                {0, 7, 0x1B},
                                {InvertMaskWord + 1, 1, 0x1B},
                                {-1, 1, 0x1B},
                                {InvertMaskWord, 0x24, 0x04}};
    for (const Step& step : invertSteps) {
        SCOPED_TRACE(step.bit);
        Hw_SetInvertMaskBit(step.bit, step.value);
        Hw_WriteInvertMask();
        EXPECT_EQ(read(platform::readout::InvertMask, DispCtrlRegs), step.image);
    }
    Hw_SetChannelEnableImageBit(ChannelEnableWord, 0);
    Fpga_WriteAcqMode();
    Hw_SetInvertMaskBit(InvertMaskWord, 0);
    Hw_WriteInvertMask();
}

// The display offset keeps to its 10 bits, a gain beyond the register's reach is not sent, and a channel beyond the
// fourth touches neither register nor image.
TEST_F(SignalPath, TheDisplayGainAndOffsetKeepToTheirRegisters) {
    namespace readout = platform::readout;
    Hw_WriteChannelOffset(1, 0x7FF);
    EXPECT_EQ(read(readout::Offset[1], DispCtrlRegs), 0x3FFu);
    EXPECT_EQ(ChannelScalingImages[1].offset, 0x3FF);
    Hw_SetChannelDisplayOffset(1, 0x123);
    EXPECT_EQ(read(readout::Offset[1], DispCtrlRegs), 0x123u);

    Hw_WriteChannelGain(0, readout::UnityGain);
    Hw_WriteChannelGain(0, readout::MaxGain + 1);
    EXPECT_EQ(read(readout::Gain[0], DispCtrlRegs), readout::UnityGain);
    EXPECT_EQ(ChannelScalingImages[0].gain, readout::UnityGain);

    const auto before = ChannelScalingImages;
    Hw_WriteChannelOffset(MaxChannels, 5);
    Hw_WriteChannelGain(-1, readout::UnityGain);
    Hw_SetChannelDisplayGain(MaxChannels, 0, 10);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        EXPECT_EQ(ChannelScalingImages[channel].offset, before[channel].offset);
        EXPECT_EQ(ChannelScalingImages[channel].gain, before[channel].gain);
    }
    Hw_WriteChannelOffset(1, 0);
}

// A path is not loaded twice in a row, even when its load failed; a missing file is not remembered.
TEST_F(SignalPath, ABitstreamIsNotTriedAgainUntilAnotherOneWasLoaded) {
    const TemporaryRoot root;
    ASSERT_TRUE(platform::WriteFile("/a; b.bit", AsBytes("damaged")));
    ASSERT_TRUE(platform::WriteFile("/edge.bit", AsBytes("dso-bitstream edge\n")));
    EXPECT_EQ(Hw_LoadPartialBitstream("/missing.bit"), BitstreamRefused);
    EXPECT_EQ(Hw_LoadPartialBitstream("/a; b.bit"), BitstreamRefused);
    ASSERT_TRUE(platform::WriteFile("/a; b.bit", AsBytes("dso-bitstream runt\n")));
    EXPECT_EQ(Hw_LoadPartialBitstream("/a; b.bit"), BitstreamRefused);
    EXPECT_EQ(Hw_LoadPartialBitstream("/edge.bit"), BitstreamLoaded);
    EXPECT_EQ(Hw_LoadPartialBitstream("/edge.bit"), BitstreamRefused);
    EXPECT_EQ(Hw_LoadPartialBitstream("/a; b.bit"), BitstreamLoaded);
}

// A reference's layer asks for the references to be drawn again, saying which and whether it came or went, and puts
// it and its group on top; the math layer puts the math group on top.
TEST_F(SignalPath, ALayerSwitchedOnComesToTheFrontAndAReferenceAsksToBeRedrawn) {
    const auto layers = [] { return DispCtrlRegs.read(platform::display::LayerEnable); };
    Hw_SetTraceLayerEnable(2, true);
    EXPECT_EQ(layers() & 0x4u, 0x4u);
    EXPECT_EQ(AcqRefRedisplay.take(), RefRedisplay::Shown);
    EXPECT_EQ(AcqRefRedisplayIndex, 2);
    EXPECT_EQ(LiveTraceOrder.refOrder.at(0), 2);
    EXPECT_EQ(LiveTraceOrder.traceGroupOrder.at(0), Index(TraceGroup::References));

    Hw_SetTraceLayerEnable(MathLayer, true);
    EXPECT_EQ(LiveTraceOrder.traceGroupOrder.at(0), Index(TraceGroup::Math));
    EXPECT_FALSE(AcqRefRedisplay.any()) << "the math layer is no reference";

    Hw_SetTraceLayerEnable(2, false);
    EXPECT_EQ(layers() & 0x4u, 0u);
    EXPECT_EQ(AcqRefRedisplay.take(), RefRedisplay::Hidden);
    EXPECT_EQ(LiveTraceOrder.traceGroupOrder.at(0), Index(TraceGroup::Math)) << "hiding moves nothing";
    Hw_SetTraceLayerEnable(MathLayer, false);
}

// Each persistence time has its text and decay code; a choice that is not a time changes neither text nor register.
TEST_F(SignalPath, PersistenceTimesHaveTheirTextsAndDecayCodes) {
    const struct {
        int choice;
        const char* text;
        int decay;
    } cases[] = {{0, "16ms", 255}, {4, "240ms", 17}, {5, "0.5s", 8}, {8, "4s", 1}, {9, "kept", 0}, {-1, "kept", 0}};
    for (const auto& c : cases) {
        std::string text = "kept";
        Hw_FormatPersistenceText(c.choice, text);
        EXPECT_EQ(text, c.text) << c.choice;
        EXPECT_EQ(Hw_PersistenceDecayCode(c.choice), c.decay) << c.choice;
    }
}

TEST_F(SignalPath, AScaleBeyondTheTableLeavesTheAttenuatorAndRaisesNothing) {
    const std::uint32_t savedWord = IoCtrlWord;
    ASSERT_TRUE(Hw_SetInputAttenuator(1, 9));
    EXPECT_EQ(platform::io::AttenuatorField(1).get(IoCtrlWord), Index(platform::io::Attenuator::By50));
    AcqRequest.clear();
    AcqFrontEndPending.clear();

    EXPECT_FALSE(Hw_SetInputAttenuator(1, ScaleIndexCount));
    EXPECT_EQ(platform::io::AttenuatorField(1).get(IoCtrlWord), Index(platform::io::Attenuator::By50));
    EXPECT_FALSE(AcqRequest.load().any());
    EXPECT_FALSE(AcqFrontEndPending.load().any());
    IoCtrlWord = savedWord;
}

// Only the four amplifiers take an image word; the scale's word reaches the channel and sets its gain.
TEST_F(SignalPath, AnImageWordReachesOnlyTheAmplifierOfItsChannel) {
    for (const int channel : {-1, MaxChannels}) EXPECT_FALSE(Hw_WriteDvga(FrontEndImages[0], channel)) << channel;
    write(fpga::TrigFlags, fpga::TrigFlag::AutoSweep);
    apply(0, {.display = 1, .scaleIndex = 7});  // 100 mV/div
    bench("signal CH1 dc offset=0.2");
    ASSERT_TRUE(captures());
    EXPECT_NEAR(height(0, 0, Length), 50, 1);
    Hw_SetInputGainCode(0, 8);  // the amplifier of 200 mV/div, behind the same attenuator
    ASSERT_TRUE(Hw_WriteDvga(FrontEndImages[0], 0));
    ASSERT_TRUE(captures());
    EXPECT_NEAR(height(0, 0, Length), 25, 1);
}

// The external input's relays reach the I/O FPGA with every trigger of the pass, and not without a change of them.
// Clearing the filter of a channel's trigger path waits for the writers after it to ask for the pass; the external
// input's coupling is a front-end setting that goes out with a request of its own.
TEST_F(SignalPath, ClearingTheCouplingFilterAsksForAPassOnlyForTheExternalInput) {
    Trigger.coupling = TriggerCoupling::Ac;
    for (const auto& [source, requested] : {std::pair{TriggerSource::Ch2, false}, {TriggerSource::Ext, true}}) {
        Trigger.source = source;
        // The external input answers with its front end's result.
        EXPECT_EQ(Trig_WriteCoupling(1, Trigger), requested ? 1 : CouplingWritten) << Index(source);
        AcqRequest.clear();
        AcqTriggerRequest.clear();
        EXPECT_EQ(Trig_ClearCouplingFilter(1, Trigger), requested ? 1 : 0) << Index(source);
        EXPECT_EQ(AcqRequest.load().test(AcqJob::Trigger), requested) << Index(source);
        EXPECT_EQ(AcqTriggerRequest.load().test(TriggerChange::Ch2), requested) << Index(source);
    }
    EXPECT_EQ(TrigShadowRegs.filterMode, fpga::TrigFilter::None);
    EXPECT_EQ(TrigShadowRegs.filterCoefficient, 0u);
    EXPECT_EQ(TrigShadowRegs.acCentre, 0u);
    AcqRequest.clear();
    AcqTriggerRequest.clear();
}

TEST_F(SignalPath, TheTriggerPassSendsTheExternalInputWordForEachTriggerThatChanged) {
    struct CountingIoFpga : platform::Device {
        int sends = 0;
        int request(std::uint32_t code, std::span<std::uint8_t>) override {
            if (code == platform::io::ControlRequest) ++sends;
            return 0;
        }
    } io;
    board.attach(platform::IoFpgaDevice, io);
    Acq_RequestTrigger(0, TriggerChange::ExternalInput);
    Acq_RequestTrigger(2);
    Acq_WriteTriggerRegisters();
    EXPECT_EQ(io.sends, 2);

    Acq_RequestTrigger(0);
    Acq_WriteTriggerRegisters();
    EXPECT_EQ(io.sends, 2);
}

// The trigger pass gives the logic-analyzer module the sweep that the writer was given, calibration or not.
TEST_F(SignalPath, TheTriggerPassGivesTheModuleItsSweepDuringACalibrationToo) {
    board.attach(platform::PeriphRegs.base, platform::PeriphRegs.size,
                 board.add<sim::Memory>(platform::PeriphRegs.size));
    HwPresence.laModule = true;
    CalRunning = true;
    for (const Sweep sweep : {Sweep::Auto, Sweep::Normal}) {
        Trig_WriteSweepMode(0, sweep);
        Acq_WriteTriggerRegisters();
        EXPECT_EQ(PeriphRegs.read(platform::periph::ModuleSweep), sweep == Sweep::Auto ? 1u : 0u);
    }
    CalRunning = false;
    HwPresence.laModule = false;
}

}  // namespace
