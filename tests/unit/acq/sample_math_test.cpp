#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

#include "scope/acq/applied.h"
#include "scope/acq/channel_stages.h"
#include "scope/acq/display_record.h"
#include "scope/acq/resampler.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/sinx.h"
#include "scope/acq/wave_windows.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/readout_transfer.h"
#include "scope/hw/sample_filters.h"

namespace {

using testing::ElementsAre;
using Codes = std::vector<Code>;

double SineAt(double sample, double cyclesPerSample) {
    return 128 + 100 * std::sin(2 * std::numbers::pi * cyclesPerSample * sample);
}

Codes Sine(int count, double cyclesPerSample) {
    Codes codes;
    for (int i = 0; i < count; ++i) codes.push_back(static_cast<Code>(std::lround(SineAt(i, cyclesPerSample))));
    return codes;
}

// Of the middle half, away from the filters' edges.
double Amplitude(const Codes& codes) {
    const auto [low, high] = std::ranges::minmax(std::span(codes).subspan(codes.size() / 4, codes.size() / 2));
    return (high - low) / 2.0;
}

TEST(Sinx, CoefficientsAreAHannWindowedSinc) {
    const auto column = [](int phase) {
        Codes taps;
        for (int tap = 0; tap < SinxTaps; ++tap) taps.push_back(SinxPhaseCoefficients(phase)[tap * SinxPhases]);
        return taps;
    };
    EXPECT_THAT(column(0), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 32767, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_THAT(column(1), ElementsAre(0, 0, 0, 1, -2, 4, -7, 16, 32767, -16, 7, -4, 2, -1, 0, 0));
    EXPECT_THAT(column(500), ElementsAre(-2, 65, -234, 551, -1080, 1973, -3736, 9622, 29431, -5552, 2679, -1464, 783,
                                         -371, 134, -22));
    EXPECT_THAT(column(1000), ElementsAre(-13, 135, -421, 933, -1781, 3245, -6368, 20660, 20660, -6368, 3245, -1781,
                                          933, -421, 135, -13));
    EXPECT_THAT(column(1999), ElementsAre(0, 0, -1, 2, -4, 7, -16, 32767, 16, -7, 4, -2, 1, 0, 0, 0));
    // Every entry of the stored table follows the filter's rule.
    for (int tap = 0; tap < SinxTaps; ++tap) {
        for (int phase = 0; phase < SinxPhases; ++phase) {
            const double x = std::numbers::pi * (tap - SinxLead + phase / double{SinxPhases});
            const double sinc = x == 0 ? 1 : std::sin(x) / x;
            const double rule =
                std::min(32767.0, std::floor(32768 * sinc * (0.5 + 0.5 * std::cos(x / SinxLead)) + 0.5));
            ASSERT_EQ(SinxCoefficientTable[tap * SinxPhases + phase], rule) << tap << " at " << phase;
        }
    }
}

TEST(Sinx, KeepsAConstantAndTheStoredSamples) {
    for (Code level : {Code{0}, Code{1}, Code{128}, Code{255}}) {
        const Codes flat(40, level);
        Codes points(100);
        Acq_InterpolateSinx(flat, points, 3, 4);
        EXPECT_THAT(points, testing::Each(level));
    }
    Codes ramp(30);
    std::iota(ramp.begin(), ramp.end(), Code{10});
    Codes points(5);
    Acq_InterpolateSinx(ramp, points, 0, 1);
    EXPECT_THAT(points, ElementsAre(18, 19, 20, 21, 22));
    // Half-way points are filtered; the stored samples between them are copied.
    const Codes sine = Sine(40, 0.1);
    Acq_InterpolateSinx(sine, points, 1, 2);
    EXPECT_EQ(points[0], Acq_SinxDotProduct(SinxPhaseCoefficients(1000), sine));
    EXPECT_EQ(points[1], sine[8]);
    EXPECT_EQ(points[2], Acq_SinxDotProduct(SinxPhaseCoefficients(1000), std::span(sine).subspan(1)));
}

TEST(Sinx, RebuildsASineBetweenItsSamples) {
    constexpr double Frequency = 0.23;
    const Codes samples = Sine(900, Frequency);
    for (auto [first, factor, step] : {std::array{0, 1, 1}, {3, 10, 1}, {4, 5, 2}, {1, 5, 4}, {7, 25, 2}, {2, 3, 1}}) {
        Codes points(800);
        Acq_InterpolateSinxStep(samples, points, first, factor, step);
        for (int i = 0; i < std::ssize(points); ++i) {
            ASSERT_NEAR(points[i], SineAt(SinxLead + (1.0 * i * step - first) / factor, Frequency), 1.5)
                << factor << "/" << step << " at " << i;
        }
    }
}

TEST(Sinx, PadsAWindowThatLeavesTheRecord) {
    const Codes record{1, 2, 3, 4, 5, 6};
    Codes scratch(10, -1);
    struct Case {
        int start, length;
        RangeFit fit;
        Codes window;
    };
    for (const Case& c :
         {Case{1, 3, RangeFit::Inside, {2, 3, 4}}, Case{-5, 7, RangeFit::PaddedBefore, {9, 9, 9, 9, 9, 1, 2}},
          Case{2, 7, RangeFit::PaddedAfter, {3, 4, 5, 6, 9, 9, 9}}}) {
        const PreparedRange range = Acq_PrepareInterpolatedRange(record, scratch, c.start, c.length, 9);
        EXPECT_EQ(range.fit, c.fit) << c.start;
        EXPECT_EQ(Codes(range.window.begin(), range.window.end()), c.window) << c.start;
    }
    // A window inside the record is read in place.
    EXPECT_EQ(Acq_PrepareInterpolatedRange(record, scratch, 0, 6, 9).window.data(), record.data());

    const Codes before = scratch;
    for (auto [start, length] : {std::pair{-1, 8}, {-3, 3}, {6, 2}, {0, 0}}) {
        const PreparedRange range = Acq_PrepareInterpolatedRange(record, scratch, start, length, 9);
        EXPECT_EQ(range.fit, RangeFit::Missed) << start;
        EXPECT_TRUE(range.window.empty()) << start;
    }
    EXPECT_EQ(scratch, before);
    Acq_PadWindow(record, scratch, 0, 9);
    EXPECT_EQ(scratch, before);
}

TEST(Resampler, FollowsACubicAndStaysInsideItsInput) {
    const auto cubic = [](double x) { return 0.02 * x * x * x - x * x + 40 * x - 900; };
    std::vector<std::int32_t> source(60);
    for (int i = 0; i < 60; ++i) source[i] = static_cast<std::int32_t>(std::lround(cubic(i)));

    std::vector<std::int32_t> stretched(240);
    Acq_ResampleCubic(source, stretched);
    for (int i = 0; i < 220; ++i) ASSERT_NEAR(stretched[i], cubic(2 + i / 4.0), 2) << i;
    EXPECT_NEAR(stretched.back(), source.back(), 1);

    std::vector<std::int32_t> same(60, 7);
    Acq_ResampleCubic(source, same);
    EXPECT_THAT(same, testing::Each(7));

    std::vector<std::int32_t> twoShorter(58);
    Acq_ResampleCubic(source, twoShorter);
    EXPECT_EQ(twoShorter.back(), source[57]);
}

TEST(Resampler, DecimatesByAWholeRatio) {
    Codes source(40);
    std::iota(source.begin(), source.end(), 0);
    Codes out(6);
    Acq_ResampleCubic16(source, out, 10, 50, 4);
    EXPECT_THAT(out, ElementsAre(2, 3, 4, 9, 14, 19));
}

TEST(Resampler, ReducesTheRatioOfLengths) {
    EXPECT_EQ(Acq_ReduceRatio(16382, 8000), (ReducedRatio{.out = 4000, .in = 8191}));
    EXPECT_EQ(Acq_ReduceRatio(1000, 4000), (ReducedRatio{.out = 4, .in = 1}));
    EXPECT_EQ(Acq_ReduceRatio(7, 5), (ReducedRatio{.out = 5, .in = 7}));
    EXPECT_FALSE(Acq_ReduceRatio(500, 500));
}

TEST(Resampler, GreatestCommonDivisor) {
    struct Case {
        int a, b, gcd;
    };
    for (const Case c : {Case{0, 0, 0}, Case{12, 0, 12}, Case{0, 7, 7}, Case{8000, 16382, 2}, Case{100, 35, 5},
                         Case{-40, 100, 20}, Case{13, 7, 1}}) {
        EXPECT_EQ(Acq_Gcd(c.a, c.b), c.gcd) << c.a << ", " << c.b;
    }
}

// The cubic over- and undershoots a full-scale step; both are held at the limits and never turn into the other sign.
TEST(Resampler, OvershootOfAFullScaleStepIsHeldAtTheLimits) {
    std::vector<std::int16_t> source(16, -32000);
    std::fill(source.begin() + 8, source.end(), std::int16_t{32700});
    std::vector<std::int16_t> out(48);
    Acq_ResampleCubic16(source, out, 4, 1, 4);
    EXPECT_EQ(std::ranges::min(out), -32768);
    EXPECT_EQ(std::ranges::max(out), 32767);
    const auto low = std::ranges::find(out, -32768);
    const auto high = std::ranges::find(out, 32767);
    EXPECT_TRUE(std::all_of(out.begin(), low, [](std::int16_t v) { return v < -30000; }));
    EXPECT_TRUE(std::all_of(high, out.end(), [](std::int16_t v) { return v > 30000; }));
}

TEST(Filters, EdgesOfAConstantRecord) {
    Codes low(8, 100), high(8, 100), tiny{5, 9};
    Hw_LowPassZeroPhase(low, 0.5f);
    Hw_HighPassZeroPhase(high, 0.5f);
    Hw_BandPassZeroPhase(tiny, {0.5f, 0.5f});
    EXPECT_THAT(low, ElementsAre(98, 99, 99, 100, 100, 99, 98, 97));
    EXPECT_THAT(high, ElementsAre(3, 1, 0, 1, 0, 0, 0, 0));
    EXPECT_THAT(tiny, ElementsAre(5, 9));
}

// The filters continue a record by its point reflection, so a short pulse at the start of a record sends a low-pass
// filter with a low cut-off below the converter's range, and the same pulse upside down above it. The display filter
// keeps the converter's codes: a code below 0 or above 255 would be counted at the other end of the range by the
// byte histograms of the measurements.
TEST(Filters, TheLowPassDisplayFilterKeepsTheConverterRange) {
    constexpr float SampleRate = 2.475e9f;  // the default upper cut-off at a fiftieth of it
    Codes pulse(64, 0);
    std::fill_n(pulse.begin() + 1, 3, MaxCode);
    Codes upsideDown = pulse;
    for (Code& code : upsideDown) code = static_cast<Code>(MaxCode - code);

    const ChannelFilter saved = AcqDisplayFilter[0];
    AcqDisplayFilter[0] = {.enabled = 1, .type = FilterType::LowPass};
    for (const Codes& record : {pulse, upsideDown}) {
        Codes bare = record;
        Hw_LowPassZeroPhase(bare, Hw_FilterCoefFromFreq(49.5e6f / SampleRate));
        ASSERT_TRUE(std::ranges::min(bare) < 0 || std::ranges::max(bare) > MaxCode);
        Codes shown = record;
        Acq_FilterChannelPoints(0, shown, SampleRate, 128);
        EXPECT_GE(std::ranges::min(shown), 0);
        EXPECT_LE(std::ranges::max(shown), MaxCode);
    }
    AcqDisplayFilter[0] = saved;
}

TEST(Filters, AreThreeDecibelsDownAtTheCutOff) {
    const auto gain = [](double frequency, auto filter) {
        Codes codes = Sine(20'000, frequency);
        filter(codes);
        return Amplitude(codes) / 100;
    };
    const auto lowPass = [](Codes& codes) { Hw_LowPassZeroPhase(codes, Hw_FilterCoefFromFreq(0.021f)); };
    const auto highPass = [](Codes& codes) { Hw_HighPassZeroPhase(codes, Hw_HighPassCoefFromFreq(0.021f)); };
    const auto bandPass = [](Codes& codes) { Hw_BandPassZeroPhase(codes, Hw_BandPassCoefs(0.051f, 0.02f)); };
    EXPECT_NEAR(gain(0.001, lowPass), 1, 0.02);
    EXPECT_NEAR(gain(0.021, lowPass), 0.707, 0.02);
    EXPECT_LT(gain(0.21, lowPass), 0.05);
    EXPECT_LT(gain(0.002, highPass), 0.05);
    EXPECT_NEAR(gain(0.021, highPass), 0.707, 0.02);
    EXPECT_NEAR(gain(0.21, highPass), 1, 0.02);
    EXPECT_NEAR(gain(0.051, bandPass), 1, 0.02);
    EXPECT_LT(std::max(gain(0.005, bandPass), gain(0.31, bandPass)), 0.05);
}

// A channel's filter is set in hertz, and it cuts there whatever rate its samples were taken or read out at: a
// record, the same record read out at every fourth sample, and a window on a slower timebase of its own.
TEST(Filters, TheDisplayFilterCutsAtItsFrequencyAtEverySampleRate) {
    struct Case {
        FilterType type;
        double signal;  // Hz
        double gain;
    } const cases[]{
        {FilterType::LowPass, 2e6, 0.707},
        {FilterType::HighPass, 1e6, 0.707},
        {FilterType::BandPass, 3e6, 1},  // the middle of 2 to 4 MHz
    };
    const ChannelFilter saved = AcqDisplayFilter[1];
    for (const Case& c : cases) {
        AcqDisplayFilter[1] = {.enabled = 1,
                               .type = c.type,
                               .upperFreq = c.type == FilterType::LowPass ? 2e6 : 4e6,
                               .lowerFreq = c.type == FilterType::HighPass ? 1e6 : 2e6};
        for (const float rate : {200e6f, 100e6f, 50e6f}) {
            Codes codes = Sine(40'000, c.signal / rate);
            Acq_FilterChannelPoints(1, codes, rate, 128);
            EXPECT_NEAR(Amplitude(codes) / 100, c.gain, 0.03) << "type " << static_cast<int>(c.type) << " at " << rate;
        }
    }
    AcqDisplayFilter[1] = saved;
}

// The redraw of stored records filters the points of the channels it names, each at the rate at which its readout took
// them: here every second sample of a 200 MS/s record, so that a 1 MHz sine lies at the 1 MHz cut-off. A channel that
// is not named, whose filter is off, or whose points are missing is left as it is.
TEST(Filters, DisplayFiltersRunOnTheNamedChannelsAtTheirReadoutRate) {
    const auto savedFilters = AcqDisplayFilter;
    const DisplayRecord savedRecords[]{AcqDisplayRecords[0], AcqDisplayRecords[1], AcqDisplayRecords[2]};
    const Codes sine = Sine(40'000, 1e6 / 100e6);
    std::array<Codes, MaxChannels> points{sine, sine, sine, {}};
    for (int channel = 0; channel < 3; ++channel) {
        AcqDisplayRecords[channel].sampleRate = 200e6f;
        AcqDisplayRecords[channel].readout.step = 2;
        AcqDisplayFilter[channel] = {.enabled = channel != 2, .type = FilterType::LowPass, .upperFreq = 1e6};
    }
    AcqDisplayFilter[3] = AcqDisplayFilter[0];

    std::array<std::span<Code>, MaxChannels> buffers{points[0], points[1], points[2], points[3]};
    Acq_ApplyDisplayFilters(0b1101, buffers);
    EXPECT_NEAR(Amplitude(points[0]) / 100, 0.707, 0.03);
    EXPECT_EQ(points[1], sine);  // not named
    EXPECT_EQ(points[2], sine);  // filter off
    AcqDisplayFilter = savedFilters;
    for (int channel = 0; channel < 3; ++channel) AcqDisplayRecords[channel] = savedRecords[channel];
}

// A redrawn record's points are filtered before they are fitted to the vertical settings in force, so the high-pass
// and band-pass filters put them back about the ground that the record was taken with; the fit then moves them to the
// position in force. Put back about that position, they would be moved twice.
TEST(Filters, DisplayFiltersKeepTheGroundOfTheRecord) {
    const auto savedFilter = AcqDisplayFilter[0];
    const DisplayRecord savedRecord = AcqDisplayRecords[0];
    const ChannelSettings savedChannel = AcqChannelState[0];
    AcqDisplayRecords[0].sampleRate = 100e6f;
    AcqDisplayRecords[0].readout.step = 1;
    AcqDisplayRecords[0].position = -40;  // taken with its ground at code 88
    AcqChannelState[0].position = 30;     // shown now with its ground at 158
    for (const FilterType type : {FilterType::HighPass, FilterType::BandPass}) {
        AcqDisplayFilter[0] = {.enabled = 1, .type = type, .upperFreq = 4e6, .lowerFreq = 1e6};
        Codes points = Sine(40'000, 2e6 / 100e6);
        for (Code& point : points) point = static_cast<Code>(point - 40);
        std::array<std::span<Code>, MaxChannels> buffers{points};
        Acq_ApplyDisplayFilters(ChannelBit(0), buffers);
        const auto middle = std::span(points).subspan(points.size() / 4, points.size() / 2);
        const double mean = std::accumulate(middle.begin(), middle.end(), 0.0) / static_cast<double>(middle.size());
        EXPECT_NEAR(mean, 88, 2) << "type " << static_cast<int>(type);
    }
    AcqDisplayFilter[0] = savedFilter;
    AcqDisplayRecords[0] = savedRecord;
    AcqChannelState[0] = savedChannel;
}

// The window that the display hardware shows by itself lies in the middle of memory, as wide as the plan's step at
// the readout's factor makes it; the plan's columns stay. Without a plan the first channel's places it.
TEST(WindowGeometry, TheCentredWindowLiesInTheMiddleOfMemory) {
    const int savedLength = AcqMemoryLength;
    const HorizontalRecord savedFirst = AcqSourceHorizontal[0];
    AcqMemoryLength = 100'000;
    const HorizontalRecord plan{.ratio = 2.5f, .firstPixel = 3, .lastPixel = 700};
    WindowGeometry geometry;
    EXPECT_EQ(Acq_CentredWindowGeometry(geometry, &plan, 4), 0u);
    EXPECT_EQ(geometry, (WindowGeometry{45'000, 54'999, 10, 0, 3, 700}));

    AcqSourceHorizontal[0] = {.ratio = 0.75f, .firstPixel = 0, .lastPixel = 749};
    EXPECT_EQ(Acq_CentredWindowGeometry(geometry, nullptr, 2), 8u);
    EXPECT_EQ(geometry, (WindowGeometry{49'250, 50'749, 1, 8, 0, 749}));
    AcqSourceHorizontal[0] = savedFirst;
    AcqMemoryLength = savedLength;
}

TEST(SampleOps, AverageApproachesANewLevelAtItsRate) {
    for (int exponent : {0, 2, 8}) {
        std::vector<std::uint16_t> accumulator(1);
        Codes samples{55};
        Acq_AverageSamples(false, samples, accumulator, exponent);
        EXPECT_EQ(samples[0], 55);
        const double weight = 1.0 / (1 << exponent);
        for (int record = 1; record < 600; ++record) {
            samples = {255};
            Acq_AverageSamples(true, samples, accumulator, exponent);
            ASSERT_NEAR(samples[0], 255 - 200 * std::pow(1 - weight, record), 1.5) << exponent << " " << record;
        }
    }
}

TEST(SampleOps, RescaleKeepsVolts) {
    const auto mapped = [](VerticalMap map) {
        Codes codes{0, 118, 138, 158, 255};
        Acq_MapPoints(codes, codes, map);
        return codes;
    };
    EXPECT_THAT(mapped({138, 148, 1}), ElementsAre(10, 128, 148, 168, 255));
    EXPECT_THAT(mapped({138, 138, 0.5f}), ElementsAre(69, 128, 138, 148, 196));
    EXPECT_THAT(mapped({138, 100, 0.005f / 0.002f}), ElementsAre(0, 50, 100, 150, 255));
    EXPECT_THAT(mapped({138, 138, 1.25f}), ElementsAre(0, 113, 138, 163, 255));
    EXPECT_THAT(mapped({138, 138, -1}), ElementsAre(255, 158, 138, 118, 21));
    // A gain of whole halves is rounded between two 1-2-5 steps, and truncated between settings of different fine
    // percents, whose gain is exact only in single precision.
    EXPECT_THAT(mapped({127, 128, 2.5f}), ElementsAre(0, 106, 156, 206, 255));
    EXPECT_THAT(mapped({127, 128, 2.5f, false}), ElementsAre(0, 106, 155, 205, 255));
}

TEST(SampleOps, DotsKeepOnlyRealSamples) {
    const auto kept = [](int phase, int num, int den) {
        Codes points(11, 1);
        Acq_KeepSamplePoints(points, phase, num, den);
        return points;
    };
    EXPECT_THAT(kept(2, 4, 1), ElementsAre(0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1));
    EXPECT_THAT(kept(0, 5, 2), ElementsAre(1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1));
    EXPECT_THAT(kept(0, 5, 4), testing::Each(1));
}

// Every length around the groups of eight, codes above 127 among them, and never a write past the shorter side; also
// records too long for the caches, which are widened another way.
TEST(SampleOps, RoundsUpToWholeGroupsOfFour) {
    for (auto [n, rounded] : {std::array{0, 0}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {2'047'999, 2'048'000}})
        EXPECT_EQ(Acq_RoundUpTo4(n), rounded) << n;
}

// An offset moves every sample, those after the last group of four too, and the converter's range holds them.
TEST(SampleOps, AnOffsetMovesEverySampleWithinTheConverterRange) {
    Codes samples{0, 10, 128, 200, 250, 255, 3, 100, 240, 5};
    EXPECT_EQ(Acq_OffsetClampSamples(samples, 10), 10);
    EXPECT_THAT(samples, testing::ElementsAre(10, 20, 138, 210, 255, 255, 13, 110, 250, 15));
    EXPECT_EQ(Acq_OffsetClampSamples(samples, -20), -20);
    EXPECT_THAT(samples, testing::ElementsAre(0, 0, 118, 190, 235, 235, 0, 90, 230, 0));
}

// Both forms of widening: the plain one, and the stages' one that takes the samples after the last group of eight
// first and widens records far larger than the caches another way.
TEST(SampleOps, WidensAndCopiesAsManySamplesAsBothHold) {
    constexpr Code Untouched = -1;
    for (auto widen : {Acq_WidenSamples, Acq_WidenSamplesNeon}) {
        for (auto [count, room] :
             {std::array{0, 4}, {7, 7}, {8, 8}, {11, 11}, {11, 9}, {17, 20}, {300'007, 300'010}, {300'017, 300'003}}) {
            std::vector<std::uint8_t> bytes(count);
            for (int i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(250 - 23 * i);
            // Off the vector's alignment, as a record's samples may be.
            Codes storage(room + 1, Untouched);
            const std::span<Code> widened = std::span(storage).subspan(1);
            widen(widened, bytes);
            Codes copied(room, Untouched);
            Acq_CopySamples16(copied, widened);
            for (int i = 0; i < room; ++i) {
                const Code expected = i < count ? Code{bytes[i]} : Untouched;
                ASSERT_EQ(widened[i], expected) << count << " into " << room << " at " << i;
                ASSERT_EQ(copied[i], expected) << count << " into " << room << " at " << i;
            }
        }
    }
}

TEST(ReadoutTransfer, SaturatesEverySampleAndStaysInsideTheBuffers) {
    std::vector<std::uint8_t> data(11), device(10);
    ReadoutBuffer buffer;
    buffer.data[1] = data;
    Hw_SetReadoutDest(buffer, device, 1);
    const Codes samples(20, 300);
    EXPECT_EQ(Hw_ConvertSamples16To8(buffer, 0, {}, 20), 0);
    EXPECT_EQ(Hw_ConvertSamples16To8(buffer, ChannelBit(1), {nullptr, samples.data()}, 20), 11);
    Hw_CopySamplesToDevices(buffer);
    EXPECT_THAT(data, testing::Each(255));
    EXPECT_THAT(device, testing::Each(255));
}

// The buffer lists what it converted, in ascending order; a call with nothing to convert leaves list and count alone,
// so that they never name channels whose bytes the buffer does not hold.
TEST(ReadoutTransfer, ListsTheConvertedChannelsInOrderAndNoMoreThanADeviceTakes) {
    constexpr int Long = 1'500'000;
    std::array<std::vector<std::uint8_t>, MaxChannels> data, devices;
    ReadoutBuffer buffer;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        data[channel].resize(Long);
        devices[channel].assign(Long, 0);
        buffer.data[channel] = data[channel];
        Hw_SetReadoutDest(buffer, devices[channel], channel);
    }
    const Codes low(Long, 40), high(Long, 200);
    ASSERT_EQ(Hw_ConvertSamples16To8(buffer, 0b1010, {nullptr, low.data(), nullptr, high.data()}, Long),
              MaxReadoutSamples);
    EXPECT_THAT(buffer.channelList, testing::ElementsAre(1, 3, ReadoutBuffer::Unlisted, ReadoutBuffer::Unlisted));
    EXPECT_EQ(buffer.channelCount, 2);
    EXPECT_EQ(buffer.channelMask(), 0b1010u);

    for (auto [mask, count] : {std::pair{0u, 100}, {0x10u, 100}, {0b0001u, 0}}) {
        EXPECT_EQ(Hw_ConvertSamples16To8(buffer, mask, {low.data()}, count), 0) << mask << " " << count;
        EXPECT_EQ(buffer.channelMask(), 0b1010u) << mask << " " << count;
        EXPECT_EQ(buffer.length, MaxReadoutSamples);
    }

    Hw_CopySamplesToDevices(buffer);
    EXPECT_EQ(devices[1][MaxReadoutSamples - 1], 40);
    EXPECT_EQ(devices[3][0], 200);
    EXPECT_EQ(devices[3][MaxReadoutSamples], 0) << "beyond what a device takes";
    EXPECT_EQ(devices[0][0], 0) << "not listed";

    ReadoutBuffer copy;
    std::vector<std::uint8_t> copied(std::size_t{MaxChannels} * 100, 0);
    for (int channel = 0; channel < MaxChannels; ++channel)
        copy.data[channel] = std::span(copied).subspan(channel * 100, 100);
    Hw_CopyReadoutBuffer(copy, buffer);
    EXPECT_EQ(copy.channelList, buffer.channelList);
    EXPECT_EQ(copy.channelCount, 2);
    EXPECT_EQ(copy.length, 100) << "each area takes what it has room for";
    EXPECT_THAT(copy.samples(3), testing::Each(200));
    EXPECT_THAT(std::span(copied).first(100), testing::Each(0));
}

TEST(ReadoutTransfer, AChunkedCopyLandsEveryKibibyteAtTheWindowsStart) {
    std::vector<std::uint8_t> bytes(2 * 1024 + 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i / 1024 + 1);
    std::vector<std::uint8_t> window(1024);
    EXPECT_EQ(Hw_CopyChunked1K(window, bytes), bytes.size());
    EXPECT_THAT(std::span(window).first(3), testing::Each(3)) << "the rest comes last";
    EXPECT_THAT(std::span(window).subspan(3), testing::Each(2));

    std::vector<std::uint8_t> small(10);
    EXPECT_EQ(Hw_CopyChunked1K(small, bytes), 0u) << "a window smaller than a chunk takes nothing";
}

// Narrowed and widened a vector of samples a step: every word, held against the definition.
TEST(ReadoutTransfer, NarrowsAndWidensEveryWordAsDefined) {
    std::mt19937 random(9);
    constexpr int Length = 4099;
    std::vector<std::uint8_t> data(Length);
    ReadoutBuffer buffer;
    buffer.data[2] = data;
    Codes samples(Length);
    for (Code& sample : samples) sample = static_cast<Code>(random());
    ASSERT_EQ(Hw_ConvertSamples16To8(buffer, ChannelBit(2), {nullptr, nullptr, samples.data()}, Length), Length);
    Codes widened(Length + 1, -7);  // one beyond the samples stays as it was
    Acq_WidenSamples(widened, data);
    for (int i = 0; i < Length; ++i) {
        const int expected = samples[i] >= 0 && samples[i] <= 255 ? samples[i] : 255;
        ASSERT_EQ(data[i], expected) << i;
        ASSERT_EQ(widened[i], expected) << i;
    }
    EXPECT_EQ(widened.back(), -7);
}

// The finishing stage narrows records that a stage changed, and leaves the bytes of those that were noted as the
// readout widened. A note holds for those samples, all of the readout's length, and that one narrowing.
TEST(ReadoutTransfer, LeavesOutOnlyTheNarrowingOfSamplesNotedAsTheBytesWidened) {
    constexpr int Length = 100;
    constexpr std::uint8_t Marker = 99;  // put into the bytes behind the note's back, to see whether they are written
    std::vector<std::uint8_t> bytes(Length);
    std::iota(bytes.begin(), bytes.end(), 0);
    ReadoutBuffer buffer{.length = Length};
    buffer.listChannels(ChannelBit(0));
    buffer.data[0] = bytes;
    Codes record(Length);
    Acq_WidenSamples(record, bytes);
    const Codes other(Length, 7);

    const auto narrowed = [&](const Codes& samples, int count) {
        bytes[5] = Marker;
        Hw_ConvertSamples16To8(buffer, ChannelBit(0), {samples.data()}, count);
        return bytes[5] != Marker;
    };
    Hw_NoteWidened(buffer, 0, record);
    EXPECT_FALSE(narrowed(record, Length));
    EXPECT_TRUE(narrowed(record, Length)) << "the note lasts for one narrowing";
    Hw_NoteWidened(buffer, 0, record);
    EXPECT_TRUE(narrowed(other, Length)) << "other samples";
    EXPECT_EQ(bytes[0], 7);
    std::iota(bytes.begin(), bytes.end(), 0);
    Hw_NoteWidened(buffer, 0, std::span(record).first(Length / 2));
    EXPECT_TRUE(narrowed(record, Length)) << "a part of the readout";
    buffer.length = Length / 2;
    Hw_NoteWidened(buffer, 0, record);
    EXPECT_TRUE(narrowed(record, Length)) << "more samples than were widened";
    Hw_NoteWidened(buffer, 0, record);
    ReadoutBuffer copy;
    std::vector<std::uint8_t> copied(Length);
    copy.data[0] = copied;
    Hw_CopyReadoutBuffer(copy, buffer);
    EXPECT_TRUE(narrowed(record, Length)) << "the buffers of a copy may share memory";
}

}  // namespace

TEST(WindowGeometry, ANarrowWindowIsFittedFromTheReadoutStartAndAFullOneKept) {
    AcqCtrlImages.positionOffset = 1000;
    const WindowGeometry full{.firstSample = 40, .lastSample = 2539, .stepWhole = 2, .stepSixteenths = 8};
    EXPECT_EQ(Acq_FitWindowToDisplayWidth(full), full);

    // 375 columns show 500 points of 2.5 samples.
    WindowGeometry narrow = full;
    narrow.firstPixel = 375;
    const WindowGeometry fitted = Acq_FitWindowToDisplayWidth(narrow);
    EXPECT_EQ(fitted.firstSample, 1000);
    EXPECT_EQ(fitted.lastSample, 2249);
    EXPECT_EQ(fitted.stepWhole, 2);
    EXPECT_EQ(fitted.firstPixel, 375);
    EXPECT_EQ(fitted.lastPixel, 749);
    AcqCtrlImages.positionOffset = 0;
}

// A readout of 10k samples in a 100k record moves at most 45k samples either side of the middle: 45k positions at one
// position a sample, 112,500 at 5 positions to 2 samples. What is cut off stays in the position; what is held is
// converted, and where nothing was cut the position keeps the conversion's remainder.
TEST(SampleOps, ClampPositionKeepsTheReadoutInsideTheRecord) {
    constexpr std::int64_t Readout = 10'000, Depth = 100'000;
    struct Case {
        std::int64_t position;
        int numerator, denominator;
        std::int64_t first, last;
        std::int32_t samples;
        std::int64_t left;
    };
    const Case cases[] = {
        {1'234, 1, 1, Readout, Depth, 1'234, 0},
        {-45'000, 1, 1, Readout, Depth, -45'000, 0},
        {45'001, 1, 1, Readout, Depth, 45'000, 1},
        {-9'000'000, 1, 1, Readout, Depth, -45'000, -8'955'000},
        {500, 1, 1, Depth, Depth, 0, 500},  // a readout of the whole record stays at its middle
        {7, 5, 2, Readout, Depth, 2, 4},    // 14 / 5: 2 samples, 4 left over
        {-7, 5, 2, Readout, Depth, -2, -4},
        {112'500, 5, 2, Readout, Depth, 45'000, 0},
        {112'503, 5, 2, Readout, Depth, 45'000, 3},
    };
    for (const Case& c : cases) {
        std::int64_t position = c.position;
        EXPECT_EQ(Acq_ClampPosition(position, c.numerator, c.denominator, c.first, c.last), c.samples) << c.position;
        EXPECT_EQ(position, c.left) << c.position;
    }
}
