// The sampling plan, the limits of the position and what the position means for the capture.
#include <gtest/gtest.h>

#include "platform/board/registers.h"
#include "scope/acq/display_record.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_state.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/acq_images.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_span.h"
#include "scope/math/math_settings.h"
#include "scope/trigger/trigger_settings.h"

namespace {

class Timebase : public testing::Test {
protected:
    void TearDown() override {
        MainTimebase = ZoomTimebase = {};
        Acquire = {};
        Channels = DefaultChannels;
        Trigger = {};
        ActiveChannelCount = 1;
        RunState = RunMode::Running;
        AcqDisplayRecords[0].updateCount = 0;
    }

    static void plan(RecordLength length, int index, int channels = 1) {
        Acquire.recordLength = length;
        MainTimebase.index = static_cast<std::int8_t>(index);
        ActiveChannelCount = channels;
        Hor_PlanSampling(DisplayMode::Normal);
    }

    static void zoom(RecordLength length, int main, int zoom, int position) {
        DisplayModeState = DisplayMode::Zoom;
        plan(length, main);
        ZoomTimebase.index = static_cast<std::int8_t>(zoom);
        ZoomTimebase.position = position;
        Hor_PlanSampling(DisplayMode::Zoom);
    }
};

TEST_F(Timebase, TheMainWindowShowsTenDivisionsOfTheReadout) {
    const struct {
        int index, channels;
        float rate, ratio;
        int preDecimation;
        std::uint32_t first, last;
    } cases[] = {
        {12, 2, 1e9f, 100, 1, 450'000, 549'999}, {18, 2, 1e9f, 1000, 10, 0, 999'999},
        {17, 3, 5e8f, 500, 5, 250'000, 749'999}, {0, 1, 1e9f, 0.01f, 1, 0, 999},
        {0, 3, 5e8f, 0.005f, 1, 0, 999},
    };
    for (const auto& c : cases) {
        plan(RecordLength::Points10M, c.index, c.channels);
        EXPECT_EQ(MainHorizontal.sampleRate, c.rate) << c.index;
        EXPECT_FLOAT_EQ(MainHorizontal.ratio, c.ratio) << c.index;
        EXPECT_EQ(MainHorizontal.preDecimation, c.preDecimation) << c.index;
        EXPECT_EQ(MainHorizontal.firstSample, c.first) << c.index;
        EXPECT_EQ(MainHorizontal.lastSample, c.last) << c.index;
    }
    EXPECT_EQ(MainHorizontal.interpNum, 200);
}

TEST_F(Timebase, AZoomWindowAtTheEndOfTheRecordIsHalfCovered) {
    zoom(RecordLength::Points10k, 12, 9, 0);  // ten times
    EXPECT_FLOAT_EQ(ZoomHorizontal.ratio, 1);
    EXPECT_EQ(std::pair(ZoomHorizontal.firstPixel, ZoomHorizontal.lastPixel), std::pair(0, 749));

    Hor_ClampZoomPosition(9000);
    EXPECT_EQ(ZoomTimebase.position, 5000);
    EXPECT_EQ(std::pair(ZoomHorizontal.firstPixel, ZoomHorizontal.lastPixel), std::pair(0, 374));
    EXPECT_EQ(std::pair(ZoomHorizontal.firstSample, ZoomHorizontal.lastSample), std::pair(4500u, 4999u));

    Hor_ClampZoomPosition(-9000);
    EXPECT_EQ(std::pair(ZoomHorizontal.firstPixel, ZoomHorizontal.lastPixel), std::pair(375, 749));

    // A readout of 500k thinned twentyfold at 1 ms/div: the record is the 10M of memory, 50000 points each side at a
    // hundred times.
    zoom(RecordLength::Points10M, 18, 12, 0);
    Hor_ClampZoomPosition(900'000);
    EXPECT_EQ(ZoomTimebase.position, 50'000);
    EXPECT_EQ(ZoomHorizontal.lastPixel, 374);
}

TEST_F(Timebase, AtTwoAndAHalfTimesTheZoomWindowFollowsWithoutDrift) {
    zoom(RecordLength::Points10k, 14, 13, 0);
    for (const int expected : {3, 5, 8, 10}) {
        Hor_MoveMainKeepZoom(MainTimebase.position + 1);
        EXPECT_EQ(ZoomTimebase.position, expected);
    }
    for (int step = 0; step < 4; ++step) Hor_MoveMainKeepZoom(MainTimebase.position - 1);
    EXPECT_EQ(ZoomTimebase.position, 0);
    EXPECT_EQ(Hor_MoveMainKeepZoom(MainTimebase.position), ZoomUnchanged);
    EXPECT_EQ(Hor_MoveMainKeepZoom(MainTimebase.position + 2), 5);
}

TEST_F(Timebase, AZoomWindowMovedOnItsOwnKeepsItsOffsetThroughTurns) {
    zoom(RecordLength::Points10k, 14, 13, 0);
    Hor_ClampZoomPosition(7);
    for (const int delta : {1, 1, -1, 1, -1, -1, -1, 1}) Hor_MoveMainKeepZoom(MainTimebase.position + delta);
    EXPECT_EQ(MainTimebase.position, 0);
    EXPECT_EQ(ZoomTimebase.position, 7);

    const struct {
        double ratio;
        std::int64_t before, delta;
        int half;
    } cases[] = {{2.5, 0, 1, 1},   {2.5, 1, 1, 0}, {2.5, 2, -1, 0}, {2.5, 1, -1, -1},
                 {2.5, 0, -1, -1}, {2.5, 0, 3, 1}, {2.0, 1, 1, 0},  {5.0, -3, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(Hor_ZoomHalfStep(c.ratio, c.before, c.delta), c.half) << c.before << c.delta;
}

// The spectrum view that follows the zoom window goes with it: at ten times, with the main window at the trigger, a
// window 100 zoom points away puts the view, ten times narrower, at 100 - (10 - 1) = 91. The 1000-point zoom transform
// places its own view, and leaves this one where it was.
TEST_F(Timebase, TheSpectrumThatFollowsTheZoomWindowIsPlacedWithIt) {
    const MathSettingsRecord math = MathSettings;
    for (const auto& [mode, expected] : {std::pair{FftMode10k, 91}, std::pair{FftMode1000, 0}}) {
        SCOPED_TRACE(mode);
        zoom(RecordLength::Points10k, 12, 9, 0);
        MathSettings.fftLengthMode = static_cast<std::uint8_t>(mode);
        FftSpanMain = Fft_CreateSpan(FftMode10k);
        FftSpanZoom = Fft_CreateSpan(FftMode10k);
        Hor_SetZoomPosition(ZoomTimebase, ZoomHorizontal, 100);
        EXPECT_EQ(ZoomTimebase.position, 100);
        EXPECT_EQ(FftSpanZoom.position, expected);
    }
    MathSettings = math;
    FftSpanMain = FftSpanZoom = Fft_CreateSpan(FftMode1000);
}

TEST_F(Timebase, ThePositionIsLimitedByTheRecordAndTheDelay) {
    const auto limits = [] {
        return std::pair(Hor_ClampMainPosition(-2'000'000'000), Hor_ClampMainPosition(2'000'000'000));
    };
    plan(RecordLength::Points1k, 12);
    EXPECT_EQ(limits(), std::pair(-500, 1000));

    Acquire.delayRange = 1;
    plan(RecordLength::Points10M, 18);  // 10,000 samples a point, and the delay counts 2e9 of them
    EXPECT_EQ(limits(), std::pair(-500, 200'000));

    RunState = RunMode::Stopped;
    DisplayRecord& held = AcqDisplayRecords[0];
    held.updateCount = 1;
    held.timebaseIndex = 18;
    held.horizontalPosition = 100;
    held.samplesPerPoint = 1000;
    held.preDecimation = 10;
    plan(RecordLength::Points10M, 15);  // expanded ten times
    EXPECT_EQ(limits(), std::pair(-4500, 6500));
}

TEST_F(Timebase, AStoppedRecordExpandsUpToAHundredPointsASample) {
    EXPECT_FALSE(Hor_IsTooFineForRecord(0, 24, 6));
    EXPECT_TRUE(Hor_IsTooFineForRecord(0, 24, 5));
}

TEST_F(Timebase, ThePositionSplitsTheRecordAtTheTrigger) {
    plan(RecordLength::Points10k, 12);
    const struct {
        int position, before, after;
    } cases[] = {{0, 5000, 5000}, {100, 4000, 6000}, {-500, 10'004, 4}, {900, 4, 14'000}};
    for (const auto& c : cases) {
        MainTimebase.position = c.position;
        Hor_ApplyPosition(DisplayMode::Normal);
        EXPECT_EQ(-AcqCtrlImages.trigOffsetA, c.before) << c.position;
        EXPECT_EQ(-AcqCtrlImages.trigOffsetB, c.after) << c.position;
    }
}

TEST_F(Timebase, SkewsAreMeasuredFromTheTriggerSource) {
    Trigger.source = TriggerSource::Ch2;
    Channels[3].deskew = 1000;
    plan(RecordLength::Points10k, 0);
    Hor_ApplyPosition(DisplayMode::Normal);
    EXPECT_EQ(HorizontalRecords[0].skew, 5);
    EXPECT_EQ(HorizontalRecords[3].skew, 21);
    EXPECT_EQ(HorizontalRecords[3].coarseOffset, 10);  // ns
    EXPECT_EQ(HorizontalRecords[3].readOffset, 21);    // points of 10 ps
}

// Under alternate triggering each shown channel is placed on its own, and the delays are written after the last one:
// every channel keeps its own deskew in them, not only the one placed last.
TEST_F(Timebase, AlternateTriggeringKeepsTheDeskewOfEveryChannel) {
    Trigger.alternate = 1;
    for (ChannelSettings& channel : Channels) channel.display = true;
    Channels[1].deskew = 1000;  // 9 whole samples with CH2's skew of -5
    Channels[2].deskew = 2000;  // 19 with CH3's -3
    plan(RecordLength::Points10k, 12, 4);
    MainHorizontal.rateIndex = 1;
    AcqCtrlImages.channelDelay = {};
    Hor_ApplyShownPositions();
    const std::array expected{0, -9, -19, 0};
    for (int channel = 0; channel < MaxChannels; ++channel)
        EXPECT_EQ(fpga::DelayField.getSigned(AcqCtrlImages.channelDelay[channel]), expected[channel]) << channel;
}

// CH4 against a trigger on CH2: 21 of skew and the deskew. Interleaved, a sample is half a nanosecond and its delay
// counts pairs of them, so the coarse offset is even; its partner converter, CH3's, is delayed as much.
TEST_F(Timebase, ChannelDelaysTakeTheSkewInWholeSamplesOfTheRate) {
    Trigger.source = TriggerSource::Ch2;
    Channels[3].display = true;
    const struct {
        int rateIndex, deskew, coarse, delay, partnerDelay;
    } cases[] = {
        {1, 1000, 10, -10, 0},
        {0, 1000, 20, -10, -10},
        {0, 1030, 22, -11, -11},
        {0, -1100, -22, 11, 11},
        {1, 200'000, 2000, -1024, 0},  // beyond the register's reach: its bound
        {0, -300'000, -6000, 1023, 1023},
    };
    for (const auto& c : cases) {
        plan(RecordLength::Points10k, 12, 2);
        AcqCtrlImages.channelDelay = {};
        MainHorizontal.rateIndex = static_cast<std::uint16_t>(c.rateIndex);
        Channels[3].deskew = c.deskew;
        Hor_ApplyPosition(DisplayMode::Normal);
        EXPECT_EQ(HorizontalRecords[3].coarseOffset, c.coarse) << c.deskew;
        EXPECT_EQ(fpga::DelayField.getSigned(AcqCtrlImages.channelDelay[3]), c.delay) << c.deskew;
        EXPECT_EQ(fpga::DelayField.getSigned(AcqCtrlImages.channelDelay[2]), c.partnerDelay) << c.deskew;
    }
}

// While interpolating, the delay takes the skew in whole samples as well, pairs of them while interleaved, and the
// interpolated points take the rest: 10 ps a point at 1 ns/div.
TEST_F(Timebase, InterpolatedChannelsAreDelayedByWholeSamplesAndInterpolateTheRest) {
    Trigger.source = TriggerSource::Ch2;
    Channels[3].display = true;
    const struct {
        int rateIndex, deskew, coarse, readOffset, delay;
    } cases[] = {
        {1, 1000, 10, 21, -10},
        {0, 1000, 20, 21, -10},
        {0, 1030, 22, -49, -11},  // 21 half samples: one more, and the points go back by the difference
        {0, -1100, -22, 21, 11},
    };
    for (const auto& c : cases) {
        plan(RecordLength::Points10k, 0, 2);
        ASSERT_LT(MainHorizontal.ratio, 1);
        MainHorizontal.rateIndex = static_cast<std::uint16_t>(c.rateIndex);
        Channels[3].deskew = c.deskew;
        Hor_ApplyPosition(DisplayMode::Normal);
        EXPECT_EQ(HorizontalRecords[3].coarseOffset, c.coarse) << c.rateIndex << " " << c.deskew;
        EXPECT_EQ(HorizontalRecords[3].readOffset, c.readOffset) << c.rateIndex << " " << c.deskew;
        EXPECT_EQ(fpga::DelayField.getSigned(AcqCtrlImages.channelDelay[3]), c.delay) << c.deskew;
    }
}

}  // namespace
