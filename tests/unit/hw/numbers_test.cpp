// The arithmetic of the hardware layer: scales, ratios, drift, trigger point and frequency estimate.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/casts.h"
#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/status.h"
#include "scope/calibration/cal_tables.h"
#include "scope/core/model.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/fpga_setup.h"
#include "scope/hw/freq_estimator.h"
#include "scope/hw/ratio.h"
#include "scope/hw/temperature.h"
#include "scope/hw/trigger_point.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/fft_engine.h"

namespace {

// It rises through its middle at sample `zero`.
std::vector<Code> Sine(int count, double period, double zero, double amplitude = 100) {
    std::vector<Code> samples(count);
    for (int i = 0; i < count; ++i) {
        // Code 128 is the middle, and `zero` may lie between two samples. With a period of 50 and
        // a zero of 495.9, sample 495 becomes 117 and sample 496 becomes 129, so the level is
        // passed between them.
        samples[i] =
            static_cast<Code>(std::lround(128 + amplitude * std::sin(2 * std::numbers::pi * (i - zero) / period)));
    }
    return samples;
}

// The fine value is a percentage of the way to the next scale on its side: from 0.005, 50 goes
// halfway to 0.01 and -50 halfway to 0.002. The end scales still have a neighbour to head for,
// 0.0002 below 0.0005 and 20 above 10.
TEST(VoltsPerDiv, FineStepsLeadToTheNeighboursAndPastTheEnds) {
    EXPECT_FLOAT_EQ(Hw_VoltsPerDivFine(3, 50), 0.0075f);
    EXPECT_FLOAT_EQ(Hw_VoltsPerDivFine(3, -50), 0.0035f);
    EXPECT_FLOAT_EQ(Hw_VoltsPerDivFine(0, -50), 0.00035f);
    EXPECT_FLOAT_EQ(Hw_VoltsPerDivFine(13, 50), 15);
}

TEST(VoltsPerDiv, AnyValueIsFoundToHalfAFineStep) {
    for (double volts = 0.0011; volts < 10; volts *= 1.07) {
        const int index = Hw_FindScaleIndex(volts, 1, 13), fine = Hw_FindScaleFine(index, volts);
        // The widest fine step is 1% of the gap from 2 to 5, which is 1.5% of 2, so half a step
        // stays within 0.008. At -99 the error may reach nearly a whole step, because the setting
        // stops one short of the scale below: 5 at -99 is 2.03, and a value just above 2 has
        // nothing nearer.
        EXPECT_NEAR(Hw_VoltsPerDivFine(index, fine) / volts, 1, fine == -99 ? 0.016 : 0.008) << volts;
    }
}

// The fraction is the reciprocal of the ratio: 0.8 gives 1.25, which is 5/4. A reciprocal need not
// be kept exactly, as 0.3 gives 3 rather than 3.33. Ratios of 0 and above 1 both give 1/1, so a
// zero never ends up as a divisor.
TEST(Ratio, BecomesPointsPerSample) {
    for (const auto& [ratio, fraction] : {std::pair{0.8f, Fraction{5, 4}},
                                          {0.4f, {5, 2}},
                                          {0.08f, {25, 2}},
                                          {0.3f, {3, 1}},
                                          {0.0025f, {400, 1}},
                                          {2.0f, {1, 1}},
                                          {0.0f, {1, 1}}}) {
        EXPECT_EQ(Hw_DecimationFraction(ratio), fraction) << ratio;
    }
}

// The fixed-point step of the hardware: sixteenths truncated, the whole part kept to its 26 bits.
TEST(Ratio, BecomesWholeAndSixteenths) {
    // 0.07 is 1.12 sixteenths, which truncates to 1 and reads back as 0.0625. 67108872 is 2^26 +
    // 8, the next float above 2^26, so dropping the bits above the lowest 26 leaves 8.
    const struct {
        float ratio;
        std::uint32_t whole, sixteenths;
        float back;
    } cases[] = {{2.5f, 2, 8, 2.5f}, {0.07f, 0, 1, 0.0625f}, {10.0f, 10, 0, 10.0f}, {67108872.0f, 8, 0, 8.0f}};
    for (const auto& c : cases) {
        const Q4 step = Hw_RatioToQ4(c.ratio);
        EXPECT_EQ(step.whole, c.whole) << c.ratio;
        EXPECT_EQ(step.sixteenths, c.sixteenths) << c.ratio;
        EXPECT_FLOAT_EQ(Hw_FromQ4(step.whole, step.sixteenths), c.back) << c.ratio;
    }
}

// Minus the bits of memory that one capture spans: each channel's segment, for each window that shares the memory;
// the first board counts the channels once more.
TEST(MemorySpan, CountsTheWindowsAndOnTheFirstBoardTheChannelsTwice) {
    struct Case {
        bool variant;
        std::uint32_t channels;
        DisplayCtrlMode mode;
        std::int32_t span;
    };
    constexpr std::uint32_t Segment = 10 * 1024;
    // Each span is the segment times 2, times the windows, times the channels, and times the
    // channels again when the flag is false. The first case is 10240 x 2 x 1 x 2 x 2 = 81920; the
    // third, with the flag set, is 10240 x 2 x 2 x 4 = 163840. Split counts as two windows.
    for (const Case& test :
         {Case{false, 2, DisplayCtrlMode::OneWindow, -81920}, Case{false, 1, DisplayCtrlMode::Split, -40960},
          Case{true, 4, DisplayCtrlMode::TwoWindows, -163840}, Case{true, 2, DisplayCtrlMode::OneWindow, -40960}}) {
        Sys_BoardVariantFlag = test.variant;
        Hw_SetMemorySpanImage(Segment, test.channels, test.mode);
        EXPECT_EQ(AcqCtrlImages.memorySpan, test.span) << test.channels << " channels, mode " << Index(test.mode);
    }
    Sys_BoardVariantFlag = false;
}

TEST(GainRatio, DividesOnlyForAChannelThatHasOne) {
    // The ratio is passed as the bit pattern of a float, not as a number converted to an integer.
    // 100 / 2.5 is 40, and -101 / 2.5 = -40.4 comes back as -40. Channel numbers 4 and -1 return
    // the value undivided.
    Hw_SetChannelGainRatio(1, std::bit_cast<std::uint32_t>(2.5f));
    EXPECT_EQ(Hw_DivideByGainRatio(100, 1), 40);
    EXPECT_EQ(Hw_DivideByGainRatio(-101, 1), -40);
    EXPECT_EQ(Hw_DivideByGainRatio(100, 4), 100);
    EXPECT_EQ(Hw_DivideByGainRatio(100, -1), 100);
    Hw_SetChannelGainRatio(1, std::bit_cast<std::uint32_t>(1.0f));
    // A channel that has had no gain yet divides by nothing.
    ChannelScalingImages[2] = {};
    EXPECT_EQ(Hw_DivideByGainRatio(100, 2), 100);
}

TEST(FpgaRevision, GivesItsLatencyOverTheNewest) {
    for (const auto& [revision, correction] :
         {std::pair{28, 2300}, {14, 7900}, {34, -300}, {38, 0}, {16, 0}, {42, 0}}) {
        // The result is left in a global, so the order of the cases matters: 38 comes straight
        // after 34 and must replace its -300 with 0, not keep it.
        Key_FpgaRevisionCorrection(revision);
        EXPECT_EQ(FpgaRevisionCorrection, correction) << revision;
    }
}

TEST(Drift, FollowsTheTableAndFadesAfterTheWindow) {
    TempCompTableB[0] = {9000, {-2560}};
    TempCompTableB[1] = {9100, {0}};
    TempCompTableB[2] = {9200, {1280}};
    TempCompValid.validB = 3;
    AcqChannelState[0].scaleIndex = 4;  // a fifth of the finest scale's drift
    // The window counts from the compensation's start time stamp, not from power-on.
    TcStartSeconds = 1000;
    // The temperature is held in sixteenths of the table's code, hence the factor of 16. The time
    // is given relative to the start stamp, so the 1000 s set above must cancel out.
    const auto driftAt = [](int code, double seconds) {
        TemperatureNow = code * 16;
        AcqFrontEndChangeTime = TcStartSeconds + seconds;
        return Hw_TempDriftOffset(0);
    };
    // Code 9050 lies halfway between -2560 and 0, and -1280 / 5 / 128 is -2. Past the ends the
    // results match the last slope carried on for 50 codes: 8800 reads as 8950 would, -3840 / 640
    // = -6, and 9400 as 9250 would, 1920 / 640 = 3.
    EXPECT_FLOAT_EQ(driftAt(9050, 0), -2);
    EXPECT_FLOAT_EQ(driftAt(8800, 0), -6);
    // At 2400 s the drift is still whole, at 2450 s halved and at 2500 s gone. This rests on a
    // warm-up window of 40 minutes, which the test does not set itself.
    EXPECT_FLOAT_EQ(driftAt(9400, 2400), 3);
    EXPECT_FLOAT_EQ(driftAt(9400, 2450), 1.5);
    EXPECT_FLOAT_EQ(driftAt(9400, 2500), 0);
    TcStartSeconds = 0;
    TempCompValid = {};
    AcqChannelState[0] = {};
}

TEST(Crossing, ASampleAtTheLevelBelongsToOnePair) {
    const std::vector<Code> samples{90, 100, 110, 90};
    // Sample 1 lies exactly on the level. Hw_FindCrossing answers with that sample, while
    // Hw_FindCrossingFrom answers with the one before it, whose pair ends at the level. A caller
    // cannot swap one for the other without allowing for this.
    EXPECT_EQ(Hw_FindCrossing(100, 1, samples), 1);
    EXPECT_EQ(Hw_FindCrossingFrom(samples, 100, 1, 0, 2), 0);
    EXPECT_EQ(Hw_FindCrossing(105, -1, samples), 2);
    EXPECT_EQ(Hw_FindCrossingFrom(samples, 105, 1, 2, 30), -1);
}

// A fit of a record with a rising crossing of code 128: 100 display points a sample, the trigger expected at sample
// 499 and shifted 300 points before it.
void Fit(TriggerPoint& point, std::span<const Code> samples) {
    // 300 points at 100 a sample are 3 samples, so a crossing at sample 496 needs no correction.
    // The state and the grid offset are left as the caller set them, because the state decides
    // what the fit does.
    point.level = 128;
    point.fill = 128;
    point.samples = samples;
    point.points = 100;
    point.step = 1;
    point.expected = 499;
    point.shift = 300;
    point.direction = 1;
    Hw_InterpolateTriggerPoint(point);
}

TEST(TriggerPoint, IsFoundToAFewHundredthsOfASample) {
    for (const double early : {0.1, 0.37, 0.5, 0.92}) {
        const auto samples = Sine(1000, 50, 499 - 3 - early);
        TriggerPoint point{.state = TriggerPointState::Enabled | TriggerPointState::NewFitWanted};
        Fit(point, samples);
        ASSERT_TRUE(point.state.test(TriggerPointState::Ready) && point.found());
        // The difference is the distance in points from the crossing to sample 499. For 0.1 the
        // crossing is at 495.9, which is 3.1 samples or 310 points away; the tolerance of 6 points
        // is 0.06 of a sample.
        EXPECT_NEAR(point.gridOffset - point.position, 300 + 100 * early, 6);
    }
}

TEST(TriggerPoint, WithoutACrossingTheRecordIsTakenAsItLies) {
    const std::vector<Code> flat(1000, 50);
    TriggerPoint point{.state = TriggerPointState::Enabled | TriggerPointState::NewFitWanted, .gridOffset = 7};
    Fit(point, flat);
    // The request for a fit is used up even though none was found, and Ready is set beside
    // NoValidFit, so Ready alone does not mean that a crossing exists. The offset starts at 7 to
    // show that it is written; 0 - (-300) is then the bare shift.
    EXPECT_EQ(point.state, TriggerPointState::Enabled | TriggerPointState::Ready | TriggerPointState::NoValidFit);
    EXPECT_EQ(point.position, -300);
    EXPECT_EQ(point.gridOffset, 0);
}

// A point that is not enabled, a refinement of a point without a fit, and a fit whose search is skipped.
TEST(TriggerPoint, TheStateWordDecidesWhatIsSearched) {
    using enum TriggerPointState;
    // This record does have a crossing, at 495.63, so a missing fit comes from the state bits and
    // not from the samples.
    const auto samples = Sine(1000, 50, 499 - 3 - 0.37);
    const std::pair<Flags<TriggerPointState>, Flags<TriggerPointState>> cases[] = {
        {NewFitWanted, NewFitWanted},
        {Enabled | NoValidFit, Enabled | NoValidFit},
        {Enabled | NewFitWanted | SkipSearch, Enabled | SkipSearch | Ready | NoValidFit},
    };
    for (const auto& [before, after] : cases) {
        TriggerPoint point{.state = before, .gridOffset = 7};
        Fit(point, samples);
        EXPECT_EQ(point.state, after) << before.bits();
        // Of the three cases, the last one ends Ready and has its offset cleared to 0; the other
        // two must keep the 7 they started with.
        EXPECT_EQ(point.gridOffset, before.test(NewFitWanted | Enabled) && after.test(Ready) ? 0 : 7) << before.bits();
    }
}

TEST(FreqEstimator, FindsTheToneOfATenThousandPointRecordOnly) {
    // The tone swings 50 codes and has 250 whole periods in the record. At 100 MSa/s a period of
    // 40 samples is 2.5 MHz. The second record is constant, so it holds no peak to find.
    auto tone = Sine(10'000, 40, 0, 50), level = std::vector<Code>(10'000, 150);
    const auto saved = AcqDisplayRecords;
    AcqDisplayRecords[0] = {.scaleIndex = 10, .probeIndex = ProbeIndex1X, .samples = tone};
    AcqDisplayRecords[1] = {.samples = level};
    MainTimebase = {};
    Fft_EngineStartup();
    Hw_CreateFreqEstimator();
    FreqEstimator& estimator = *FreqEstimatorShared;
    FreqRequest& request = *FreqRequestShared;
    float frequency = 0, amplitude = 0;
    const auto estimate = [&](int column, std::uint8_t window) {
        Hw_SetupSampleClock(column);
        request.averaging = 1;
        request.window = window;
        Hw_SetFreqRequestChannels(request, 0b11);
        Hw_SetFreqRequestFlags(request, FreqRequestFlag::New);
        // The request must be complete before it is started: starting takes it over and clears its
        // flags, so each further estimate has to set New again.
        Hw_StartFreqEstimate(estimator, request);
        EXPECT_FALSE(request.flags.any()) << "taken";
        Hw_RunFreqEstimator(estimator);
        // A record of the accepted length takes two runs, with no result after the first. Any
        // other length skips this check, since it is refused rather than pending.
        if (estimator.recordLength == 10'000) {
            EXPECT_EQ(Hw_GetFreqEstimate(estimator, 0, frequency, amplitude), EstimateResult::NotReady);
        }
        Hw_RunFreqEstimator(estimator);
        return Hw_GetFreqEstimate(estimator, 0, frequency, amplitude);
    };

    for (const std::uint8_t window : {WindowHanning, WindowRectangular, WindowBlackman}) {
        ASSERT_EQ(estimate(15, window), EstimateResult::Copied) << "window " << int{window};  // 100 MSa/s
        EXPECT_FLOAT_EQ(frequency, 2.5e6f);
        // The 2 V peak is sqrt(2) V rms, and the same figure is expected of all three windows, so
        // the window's own attenuation has to be compensated.
        EXPECT_NEAR(amplitude, std::numbers::sqrt2, 0.01) << "window " << int{window};
        EXPECT_EQ(Hw_GetFreqEstimate(estimator, 1, frequency, amplitude), EstimateResult::Failed) << "no tone";
        EXPECT_EQ(Hw_GetFreqEstimate(estimator, 2, frequency, amplitude), EstimateResult::NotSelected);
    }
    // A record length it does not analyse gives no result, rather than the last one as if it were new.
    EXPECT_EQ(estimate(12, WindowHanning), EstimateResult::Failed);
    EXPECT_TRUE(estimator.channels[0].state.test(EstimateBit::Refused));

    estimator.own.flags.clear(FreqRequestFlag::Enabled);
    // Channel 0 still carries the refusal from the estimate before, yet the answer is NotEnabled:
    // the enable flag in the estimator's own request takes precedence over a channel's state.
    EXPECT_EQ(Hw_GetFreqEstimate(estimator, 0, frequency, amplitude), EstimateResult::NotEnabled);
    AcqDisplayRecords = saved;
}

// With averaging the peak is looked for in the mean of the spectra, and its amplitude is read at that bin of the newest
// transform: a tone that fell to half in the second record reads half, in volts rms or in dBV.
TEST(FreqEstimator, TheAmplitudeIsThatOfTheNewestRecordAtThePeakOfTheMean) {
    auto loud = Sine(10'000, 40, 0, 50), quiet = Sine(10'000, 40, 0, 25);
    const auto saved = AcqDisplayRecords;
    MainTimebase = {};
    Fft_EngineStartup();
    Hw_CreateFreqEstimator();
    Hw_SetupSampleClock(15);
    FreqEstimator& estimator = *FreqEstimatorShared;
    FreqRequest& request = *FreqRequestShared;
    for (const auto& [options, expected] :
         {std::pair{0u, std::numbers::sqrt2 / 2}, {Index(FreqOption::Decibels), -3.01}}) {
        // The loud record is put back on each pass, because the pass before left the quiet one in
        // its place.
        AcqDisplayRecords[0] = {.scaleIndex = 10, .probeIndex = ProbeIndex1X, .samples = loud};
        request.averaging = 1;
        request.window = WindowHanning;
        request.options = options;
        Hw_SetFreqRequestChannels(request, 0b1);
        Hw_SetFreqRequestFlags(request, FreqRequestFlag::New);
        Hw_StartFreqEstimate(estimator, request);
        Hw_RunFreqEstimator(estimator);
        // The record changes between the two runs of one request, so the spectra of both enter the
        // mean. The quiet tone is 1 V peak, 0.707 V rms or -3.01 dBV; an average of the two
        // amplitudes would read 1.06 V and fail.
        AcqDisplayRecords[0].samples = quiet;
        Hw_RunFreqEstimator(estimator);
        float frequency = 0, amplitude = 0;
        ASSERT_EQ(Hw_GetFreqEstimate(estimator, 0, frequency, amplitude), EstimateResult::Copied);
        EXPECT_FLOAT_EQ(frequency, 2.5e6f);
        EXPECT_NEAR(amplitude, expected, 0.05) << "options " << options;
    }
    AcqDisplayRecords = saved;
}

}  // namespace
