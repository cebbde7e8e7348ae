// The generator's register words, codes and tables against values worked out by hand.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "scope/awg/awg_builtin_waves.h"
#include "scope/awg/awg_numpad.h"
#include "scope/awg/awg_tables.h"
#include "scope/awg/awg_texts.h"
#include "scope/awg/awg_words.h"

namespace {

// Builds the settings that most tests below start from. Fields not set here keep the struct's own
// defaults, so a change to those defaults can move the expected codes.
AwgChannelSettings Sine(double hertz) {
    AwgChannelSettings s;
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Sine);
    s.frequency = hertz;
    return s;
}

// At 200 MHz, 30 kHz takes 6,666 samples a period. This is cut, not rounded, to its leading digit:
// 6,000 points. 15.3 MHz has 13 samples and gives 10. The result is held between 10 and 10,000, so
// 25 MHz with 8 samples still gets 10 points, and 1 kHz with 200,000 gets 10,000.
TEST(AwgWords, PointCountsFollowTheSamplesOfAPeriodToOneDigit) {
    struct Case {
        double hertz;
        std::uint32_t points;
    };
    for (const Case c : {Case{1e3, 10000}, {30e3, 6000}, {25e6, 10}, {1e6, 200}, {15.3e6, 10}, {0.1, 10000}}) {
        EXPECT_EQ(Awg_CarrierPoints(Sine(c.hertz)), c.points) << c.hertz;
    }
    AwgChannelSettings square = Sine(3e3);
    square.waveform = static_cast<std::uint8_t>(AwgWaveform::Square);
    EXPECT_EQ(Awg_CarrierPoints(square), 10000u);
    // FM raises the square's upper limit from 10,000 to 16,000 points, so the count has to be
    // taken again after a change of modulation.
    square.modulation.on = 1;
    square.modulation.type = static_cast<std::uint8_t>(AwgModType::Fm);
    EXPECT_EQ(Awg_CarrierPoints(square), 16000u);
}

TEST(AwgWords, CarrierPhaseModulationAndAmWords) {
    // 10,000 points at 1 kHz are 0.05 points per 200 MHz tick. The low word holds the fraction in
    // units of 2^-32, and 0.05 * 2^32 = 214,748,364.8 is cut. The high word stays 0 below one
    // point per tick.
    const AwgCarrierWords words = Awg_ComputeCarrierWords(Sine(1e3));
    EXPECT_EQ(words.incrementHigh, 0u);
    EXPECT_EQ(words.incrementLow, 214748364u);
    // A negative phase wraps into the period: -90 degrees is 270, or 750 of 1,000 points, with 16
    // fraction bits below the whole points.
    EXPECT_EQ(Awg_PhaseWord(-90, 1000), 750u * 65536);
    // Gain is the depth with 65536 as 100 %, and bias is half of what the gain leaves: (65536 -
    // 32768) / 2 = 16384 at 50 %, nothing at 100 %.
    EXPECT_EQ(Awg_AmWordsOf(50).gain, 32768u);
    EXPECT_EQ(Awg_AmWordsOf(50).bias, 16384u);
    EXPECT_EQ(Awg_AmWordsOf(100).gain, 65536u);
    EXPECT_EQ(Awg_AmWordsOf(100).bias, 0u);

    AwgChannelSettings s = Sine(1e3);
    s.modulation.on = 1;
    s.modulation.type = static_cast<std::uint8_t>(AwgModType::Pm);
    EXPECT_EQ(Awg_ModeOf(s), AwgMode::Table);
    s.modulation.type = static_cast<std::uint8_t>(AwgModType::Fsk);
    EXPECT_EQ(Awg_ModeOf(s), AwgMode::Fsk);
    // The modulation type still says FSK here, but it no longer counts once modulation is off. The
    // sweep alone selects the Fm mode, even with a span of zero.
    s.modulation.on = 0;
    s.sweep.on = 1;
    s.sweep.span = 0;
    EXPECT_EQ(Awg_ModeOf(s), AwgMode::Fm);
    EXPECT_EQ(Awg_DeviationWordOf(s, 10000), 0u);

    // A sweep down swings as far as the same sweep up, the other way.
    s.sweep.span = 2e3;
    const std::uint64_t up = Awg_DeviationWordOf(s, 10000);
    EXPECT_GT(up, 0u);
    s.sweep.span = -2e3;
    // The word is unsigned, so a downward swing is the 64-bit two's complement of the upward one.
    EXPECT_EQ(Awg_DeviationWordOf(s, 10000), ~up + 1);
}

TEST(AwgWords, ThePeriodTableFollowsTheSwing) {
    AwgChannelSettings s = Sine(3e3);
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Square);
    s.modulation.on = 1;
    s.modulation.type = static_cast<std::uint8_t>(AwgModType::Fm);
    // A 3 kHz deviation on a 3 kHz carrier puts entry 0 at 0 Hz. No finite duration fits, so the
    // entry holds the limit 0x3FFFFFF with no fraction. Frequency rises with the index, and the
    // unmodulated carrier sits at entry 512.
    s.modulation.fmDeviation = 3e3;  // down to nothing at the low end
    const auto table = Awg_BuildPeriodTable(s, Awg_CarrierPoints(s));
    ASSERT_EQ(table.size(), 1024u);
    EXPECT_EQ(table[0].whole, 0x3FFFFFFu);
    EXPECT_EQ(table[0].fraction, 0u);
    // In the middle the carrier's own duration: 200 MHz / 16,000 points / 3 kHz = 4.1666 ticks.
    EXPECT_EQ(table[512].whole, 4u);
    EXPECT_EQ(table[512].fraction, 42u);  // 1066 in 256ths

    // The point count is asked for again because FSK takes the square back to 10,000 points.
    // Entries 0 and 1 then hold the carrier and the hop: 200 MHz / 10,000 / 6 kHz = 3.33 ticks,
    // whole part 3.
    s.modulation.type = static_cast<std::uint8_t>(AwgModType::Fsk);
    s.modulation.fskHopFrequency = 6e3;
    const auto hops = Awg_BuildPeriodTable(s, Awg_CarrierPoints(s));
    EXPECT_EQ(hops[0].whole, 6u);  // the carrier: 10,000 points without FM, 6.67 ticks each
    EXPECT_EQ(hops[1].whole, 3u);  // the hop, twice as fast
}

TEST(AwgWords, LevelCodesPickTheirCaseAndStayInSixteenBits) {
    AwgChannelSettings s = Sine(1e3);
    s.highImpedance = 0;
    s.amplitude = 0.5f;
    AwgLevelCodes codes = Awg_LevelCodesOf(s);
    EXPECT_EQ(codes.amplitudeCase, 1);
    EXPECT_EQ(codes.amplitudeCode, 43067u);
    EXPECT_FALSE(codes.smallRange || codes.largeRange);

    s.highImpedance = 1;
    // The boundary belongs to the first case: with high impedance an offset of exactly 1.0 stays
    // in case 1, and a millivolt more moves to case 4.
    s.offset = 1.0f;
    EXPECT_EQ(Awg_LevelCodesOf(s).amplitudeCase, 1);
    s.offset = 1.001f;
    EXPECT_EQ(Awg_LevelCodesOf(s).amplitudeCase, 4);

    s.offset = 0;
    s.amplitude = 0.159f;
    codes = Awg_LevelCodesOf(s);
    EXPECT_TRUE(codes.smallRange);
    EXPECT_FALSE(codes.largeRange);

    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Noise);
    s.amplitude = 1;
    EXPECT_EQ(Awg_LevelCodesOf(s).amplitudeCode, 42117u);

    // A correction cannot carry either code out of the DAC's range.
    s.amplitude = 10;
    s.offset = -5;
    // The corrections are signed and added to the codes, so the sums must be clamped. Wrapping to
    // 16 bits would turn a full-scale level into an unrelated one.
    codes = Awg_LevelCodesOf(s, {.amplitude = 40000, .offset = -40000});
    EXPECT_EQ(codes.amplitudeCode, 65535u);
    EXPECT_EQ(codes.offsetCode, 0u);
}

TEST(AwgTables, StandardShapes) {
    std::vector<std::uint16_t> table(AwgLargestTable);
    AwgChannelSettings s = Sine(1e3);
    // The buffer has room for the largest table, and the returned point count tells how much of it
    // belongs to this waveform. The sine swings 7,371 codes either way from 8191, reaching 15562
    // at a quarter and 820 at three quarters of the period.
    EXPECT_EQ(Awg_BuildCarrierTable(s, {}, {}, table).points, 10000u);
    EXPECT_EQ(table[0], 8191);
    EXPECT_EQ(table[2500], 15562);
    EXPECT_EQ(table[7500], 820);

    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Pulse);
    s.frequency = 200e3;  // 1000 points
    s.duty = 20;
    const AwgCarrierTable pulse = Awg_BuildCarrierTable(s, {}, {}, table);
    // 20 % of 1,000 points are high: entries 0 to 199, with the first low one at 200.
    EXPECT_EQ(pulse.highCount, 200u);
    EXPECT_EQ(table[199], AwgHighCode);
    EXPECT_EQ(table[200], AwgLowCode);

    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Ramp);
    // The ramp starts in the middle, so its rising half is split in two. Points 0 to 249 climb to
    // the top, 250 to 749 fall to the bottom, and 750 to 999 climb back to the middle. Both ends
    // of a part are included, which is why 749 and 750 are both low.
    s.symmetry = 50;
    Awg_BuildCarrierTable(s, {}, {}, table);
    EXPECT_EQ(table[0], AwgMiddleCode);
    EXPECT_EQ(table[249], AwgHighCode);
    EXPECT_EQ(table[749], AwgLowCode);
    EXPECT_EQ(table[750], AwgLowCode);
    EXPECT_EQ(table[999], AwgMiddleCode);
    // A rising part of a single point has no slope, and keeps its start value.
    s.symmetry = 0.2f;
    Awg_BuildCarrierTable(s, {}, {}, table);
    EXPECT_EQ(table[0], AwgMiddleCode);
    EXPECT_EQ(table[1], AwgHighCode);
}

TEST(AwgTables, ArbitraryPointsAreHeldOrScaledIntoTheTable) {
    const std::vector<std::uint16_t> three{0, 1, 2};
    std::vector<std::uint16_t> ten(10);
    Awg_ResamplePoints(three, ten);
    // Place i takes source point i * 3 / 10, cut: places 0 to 3 give 0, and place 4 (1.2) is the
    // first to give 1.
    EXPECT_EQ(ten, (std::vector<std::uint16_t>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2}));

    // Every place is written, whatever the ratio.
    const std::vector<std::uint16_t> seven{1, 2, 3, 4, 5, 6, 7};
    // 9999 does not occur in the source, so any place left unwritten shows. Repeating each of the
    // seven points 1000 / 7 = 142 times would fill just 994 places.
    std::vector<std::uint16_t> many(1000, 9999);
    Awg_ResamplePoints(seven, many);
    EXPECT_EQ(std::ranges::count(many, 9999), 0);

    AwgChannelSettings s = Sine(200e3);
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Arbitrary);
    const std::vector<std::uint16_t> extremes{AwgLargestPointCode, 0};
    std::vector<std::uint16_t> table(AwgLargestTable);
    // Two points over 1,000 places give half a period each. Point codes are scaled to 820 through
    // 15641, a slightly higher top than the sine's 15562.
    Awg_BuildCarrierTable(s, extremes, {}, table);
    EXPECT_EQ(table[0], 15641);
    EXPECT_EQ(table[999], 820);
}

TEST(AwgTables, ModulationAndBuiltInShapes) {
    std::vector<std::uint16_t> table(AwgModPoints);
    AwgChannelSettings s = Sine(1e3);
    s.sweep.on = 1;
    s.sweep.logarithmic = 1;
    Awg_BuildModTable(s, table);
    // A logarithmic sweep grows by a ratio and so cannot start from zero; it begins at 1, where
    // the linear one begins at 0.
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[999], 1023);
    s.sweep.logarithmic = 0;
    Awg_BuildModTable(s, table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[999], 1023);
    EXPECT_TRUE(std::ranges::is_sorted(table));

    std::vector<std::uint16_t> shape(AwgBuiltInSamples);
    // Relies on the built-in shapes having consecutive codes from Sinc up to the count. Each one
    // has to use the full 16-bit span, from 0 to 65535.
    for (int code = static_cast<int>(AwgWaveform::Sinc); code < AwgWaveformCount; ++code) {
        Awg_BuiltInShape(AwgWaveform(code), shape);
        EXPECT_EQ(*std::ranges::min_element(shape), 0) << code;
        EXPECT_EQ(*std::ranges::max_element(shape), 65535) << code;
    }
    Awg_BuiltInShape(AwgWaveform::Gaussian, shape);
    EXPECT_EQ(shape[AwgBuiltInSamples / 2], 65535);
    Awg_BuiltInShape(AwgWaveform::ExpFall, shape);
    EXPECT_EQ(shape[0], 65535);
    EXPECT_TRUE(std::ranges::is_sorted(shape, std::greater{}));

    // A wave file holds the shape over the full signed scale, and is read back to the table's span; a short one is
    // not a wave.
    const std::vector<std::uint8_t> file = Awg_BuiltInWaveFile(AwgWaveform::Gaussian);
    ASSERT_EQ(file.size(), AwgBuiltInWaveBytes);
    // Samples take two bytes, low byte first, so byte offset AwgBuiltInSamples is the middle
    // sample.
    EXPECT_EQ(file[AwgBuiltInSamples], 0xFF);  // the peak, 32767, in the middle
    EXPECT_EQ(file[AwgBuiltInSamples + 1], 0x7F);
    const auto entries = Awg_BuiltInWaveEntries(file, AwgBuiltInSamples);
    ASSERT_TRUE(entries);
    // The entries start from 0, and the peak 14821 equals 15641 - 820, the span of an arbitrary
    // wave in the carrier table.
    EXPECT_EQ((*entries)[AwgBuiltInSamples / 2], 14821);
    EXPECT_LE((*entries)[0], 2);
    // One sample less than a full file already gives an empty result.
    EXPECT_FALSE(Awg_BuiltInWaveEntries(std::span(file).first(file.size() - 2), 1000));
}

}  // namespace

namespace {

// The number popup prints each value into its fixed field and lays the printed digits out in groups of three; the
// cursor slot counts the printed digits, and the frequency-like fields grey the digits finer than the output allows.
TEST(AwgNumPad, EachParameterHasItsFieldCursorAndGreyDigits) {
    struct Case {
        AwgParam param;
        double value;
        // For Frequency this selects six decimals instead of one: .891234 prints as .891,234 or,
        // rounded, as .9.
        bool companion;
        // Slots skip separators: in " 01,234,567.9 Hz" slot 4 is the digit 4, in column 6. In a
        // signed field the sign or its blank is slot 0.
        int cursor;
        // The first grey digit, counted without the sign; empty greys nothing. In a signed field
        // it lies one slot further on: 7 greys columns 11 and 13 of the sweep span, which are
        // slots 8 and 9.
        std::optional<int> highest;
        const char* text;
        int cursorColumn;
        std::vector<int> grey;
    };
    const std::vector<Case> cases{
        {AwgParam::Frequency, 1234567.891234, false, 4, 9, " 01,234,567.9 Hz", 6, {}},
        {AwgParam::Frequency, 1234567.891234, true, 13, 9, " 01,234,567.891,234 Hz", 18, {13}},
        // From digit 7 on the slots 7 to 9 are grey; the companion's finer decimals stay white.
        {AwgParam::Frequency, 1234567.891234, true, 1, 7, " 01,234,567.891,234 Hz", 2, {10, 12, 13}},
        {AwgParam::Frequency, 1234567.891234, false, 8, 7, " 01,234,567.9 Hz", 12, {10, 12}},
        {AwgParam::Amplitude, 1.5, false, 0, {}, "  01.500 Vpp", 1, {}},  // slot 0 is the sign's blank
        {AwgParam::Amplitude, 1.5, false, 3, {}, "  01.500 Vpp", 5, {}},
        {AwgParam::Offset, -1.5, false, 0, {}, " -01.500 Vdc", 1, {}},
        {AwgParam::SweepSpan, -2e6, false, 1, 8, " -02,000,000.0 Hz", 2, {13}},
        {AwgParam::SweepSpan, 2e6, false, 1, 7, "  02,000,000.0 Hz", 2, {11, 13}},
        {AwgParam::CouplingRatio, 1, false, 1, {}, "  0,001.000 ", 2, {}},
        {AwgParam::SweepTime, 1, false, 2, {}, " 01.000,000 Sec", 4, {}},
        {AwgParam::BurstCycles, 12, false, 4, {}, " 00,012 Cyc", 6, {}},
        {AwgParam::BurstDelay, 1.5e-6, false, 6, {}, " 0.000,001,500 Sec", 9, {}},
        {AwgParam::AmFrequency, 100, false, 3, {}, " 000,100 Hz", 5, {}},
        {AwgParam::SampleRate, 200000, true, 3, {}, " 000,200,000.000,000 Hz", 5, {}},
        {AwgParam::PulseWidth, 5e-5, false, 12, {}, " 00,000,000.000,050,000 Sec", 17, {}},
    };
    for (const Case& c : cases) {
        const AwgNumPadLine line = Awg_NumPadLine(c.param, c.value, c.companion, c.cursor, c.highest);
        EXPECT_EQ(line.text, c.text) << static_cast<int>(c.param);
        EXPECT_EQ(line.cursorColumn, c.cursorColumn) << c.text;
        EXPECT_EQ(line.greyColumns, c.grey) << c.text;
    }
    EXPECT_STREQ(Awg_NumPadTitle(AwgParam::SweepTime), "SWP Time");
    EXPECT_STREQ(Awg_NumPadTitle(AwgParam::ArbFrequency), "Frequency");
}

}  // namespace
