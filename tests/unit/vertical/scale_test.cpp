/*
 * Drives the vertical-scale code with small tables of cases: coarse and fine steps, scale and
 * deskew texts, the decimal products and quotients, the drawing order of traces and the keyed
 * access to reference records. Functions that take a channel by number or source work on the
 * global Channels table, so the tests that write to it put DefaultChannels back before they end.
 * Functions that take a ChannelSettings are given a local one and need no such care. The expected
 * values rest on nominal scales in 1-2-5 steps, where a higher index means more volts per
 * division.
 */
#include "scope/vertical/scale.h"

#include <gtest/gtest.h>

#include <tuple>

#include "base/casts.h"
#include "scope/vertical/draw_order.h"
#include "scope/vertical/position.h"
#include "scope/vertical/reference_properties.h"
#include "scope/vertical/scale_arithmetic.h"

namespace {

// Pairs the two fields that fix a scale, so that one comparison also catches a fine offset left
// behind by a coarse step.
struct Scale {
    int index;
    int fine;
    bool operator==(const Scale&) const = default;
};

ChannelSettings ChannelAt(Scale scale) {
    return {.scaleIndex = static_cast<std::int8_t>(scale.index), .finePercent = static_cast<std::int8_t>(scale.fine)};
}

Scale ScaleOf(const ChannelSettings& channel) { return {channel.scaleIndex, channel.finePercent}; }

// Only the sign of the count matters, and a negative one raises the volts per division: -5 moves
// from 7 to 8, not to 12. A fine offset lies below its nominal value, so from {7, -40} a step up
// lands on {7, 0} and a step down on {6, 0}.
TEST(VerticalScale, ACoarseStepGoesToTheNextNominalValueAndStopsAtTheEnds) {
    const struct {
        Scale from;
        int steps;
        std::optional<Scale> to;
    } cases[] = {
        {{7, 0}, -5, Scale{8, 0}},  {{7, 0}, 1, Scale{6, 0}},      {{7, -40}, -1, Scale{7, 0}},
        {{7, -40}, 1, Scale{6, 0}}, {{13, -40}, -1, std::nullopt}, {{13, 0}, -1, std::nullopt},
        {{0, 0}, 1, std::nullopt},  {{7, -40}, 0, Scale{7, -40}},
    };
    for (const auto& [from, steps, to] : cases) {
        ChannelSettings channel = ChannelAt(from);
        EXPECT_EQ(Chan_StepScaleCoarse(channel, steps), to.has_value()) << from.index << " " << from.fine;
        // A refused step must leave the scale untouched, fine offset included: {13, -40} stays as
        // it is. A count of zero is accepted and changes nothing either.
        EXPECT_EQ(ScaleOf(channel), to.value_or(from)) << from.index << " " << from.fine;
    }
    // At 50 ohms the range ends earlier: index 10 already refuses the step up that the default
    // impedance allows until 13.
    ChannelSettings lowImpedance{.impedance = Impedance::Ohm50, .scaleIndex = 10};
    EXPECT_FALSE(Chan_StepScaleCoarse(lowImpedance, -1));
}

TEST(VerticalScale, FineStepsRiseSteadilyThroughTheWholeRangeAndComeBack) {
    Channels[1] = ChannelAt({0, 0});
    // A reference into the table, so it sees the steps that are made by channel number.
    const ChannelSettings& channel = Channels[1];
    for (int step = 0; step < 1300; ++step) {
        const float before = Chan_InputVoltsPerDiv(channel);
        Chan_StepFinePercent(1, 1);
        ASSERT_GT(Chan_InputVoltsPerDiv(channel), before) << step;
    }
    // Thirteen gaps of 100 steps each bring the loop to the top, so these five more are held at
    // {13, 0}.
    Chan_StepFinePercent(1, 5);
    EXPECT_EQ(ScaleOf(channel), (Scale{13, 0}));
    // Five steps more than the range has, to show that the bottom end holds as well.
    for (int step = 0; step < 1305; ++step) Chan_StepFinePercent(1, -1);
    EXPECT_EQ(ScaleOf(channel), (Scale{0, 0}));
    EXPECT_EQ(Channels[0].scaleIndex, DefaultChannels[0].scaleIndex) << "the other channels keep their scales";
    Channels = DefaultChannels;
}

TEST(VerticalScale, CountedFineStepsCarryIntoTheNextScale) {
    // One count is 2% of the nominal value: 100 + 49 * 2 = 198. The fiftieth count would give 200,
    // which is the nominal value of the next index, and the step back has to return to 198.
    ChannelSettings channel{.scaleIndex = 7, .fineCount = 49};
    EXPECT_FLOAT_EQ(Chan_CountedScaleValue(channel), 198);
    Chan_StepScaleFine(channel, -1);
    EXPECT_FLOAT_EQ(Chan_CountedScaleValue(channel), 200);
    Chan_StepScaleFine(channel, 1);
    EXPECT_FLOAT_EQ(Chan_CountedScaleValue(channel), 198);
    Chan_StepScaleFine(channel, 0);
    EXPECT_FLOAT_EQ(Chan_CountedScaleValue(channel), 198) << "a re-apply keeps the scale";
}

TEST(VerticalScale, Texts) {
    const struct {
        ChannelSettings channel;
        const char* scale;
        const char* twoDivisions;
    } cases[] = {
        {{}, "100mV", "200.000mV"},
        {{.probeIndex = ProbeIndex10X}, "1.00V", "2.000V"},
        {{.probeType = ProbeType::Current, .scaleIndex = 0}, "500uA", "1.000mA"},
        {{.probeIndex = 3}, "1.00mV", "2.000mV"},
        {{.probeIndex = 18, .scaleIndex = 13}, "10.0kV", "20.000kV"},
        {{.probeIndex = 0, .scaleIndex = 0}, "500nV", "1.000uV"},
        {{.scaleIndex = 10, .finePercent = -50}, "750mV", "1.500V"},
    };
    for (const auto& [channel, scale, twoDivisions] : cases) {
        Channels[0] = channel;
        // This text is looked up by source and so needs the table entry written above, while the
        // pixel text takes the settings directly.
        EXPECT_EQ(Chan_FormatScaleText(TraceSource::Ch1), scale);
        // A division is 25 pixels high, so 50 pixels span two. With finePercent -50, index 10 lies
        // halfway between 500 mV and 1 V, hence 750mV and 1.500V.
        EXPECT_EQ(Chan_FormatPixels(channel, 50, false), twoDivisions);
    }
    Channels = DefaultChannels;
    // One pixel of a 500 nV division is 500 / 25 = 20 nV, written as 0.02uV.
    EXPECT_EQ(Chan_FormatPixels({.probeIndex = 0, .scaleIndex = 0}, 1, true), "0.02uV");
    for (const auto& [before, after] : {std::pair{"1.500", "1.5"}, {"10.000", "10"}, {"-0.000", "-0"}, {"0", "0"}}) {
        std::string text = before;
        // The returned length is that of the text before trimming, not after. Zeros ahead of the
        // decimal point survive, as in "10", and so does a minus sign.
        EXPECT_EQ(Chan_TrimTrailingZeros(text), std::string_view(before).size());
        EXPECT_EQ(text, after);
    }
    for (const auto& [deskew, text] : {std::pair{0, "0 s"}, {-5, "-50ps"}, {150, "1.50ns"}, {MaxDeskew, "1.00us"}}) {
        // Deskew is counted in units of 10 ps: -5 is -50 ps and 150 is 1.50 ns.
        Channels[0].deskew = deskew;
        EXPECT_EQ(Chan_DeskewText(0), text);
    }
    Channels = DefaultChannels;
}

TEST(ScaleArithmetic, EveryProductAndQuotientIsExact) {
    const auto value = [](DecimalValue v) { return v.mantissa * std::pow(10.0, v.exponent); };
    for (int a = 0; a < ProbeIndexCount; ++a) {
        for (int b = 0; b < ProbeIndexCount; ++b) {
            // Dividing by the expected result makes the tolerance relative, so tiny and huge
            // factors are held to the same precision.
            EXPECT_NEAR(value(Chan_ScaleProduct(a, b)) / (ProbeFactor[a] * ProbeFactor[b]), 1, 1e-6);
            EXPECT_NEAR(value(Chan_ScaleQuotient(a, b)) / (ProbeFactor[a] / ProbeFactor[b]), 1, 1e-6);
            // The Fine variants are indexed by scale, not by probe factor; the guard keeps
            // NominalVoltsPerDiv from being read past its end.
            if (a >= ScaleIndexCount || b >= ScaleIndexCount) continue;
            EXPECT_NEAR(value(Chan_ScaleProductFine(a, b)) / (NominalVoltsPerDiv[a] * NominalVoltsPerDiv[b]), 1, 1e-6);
            EXPECT_NEAR(value(Chan_ScaleQuotientFine(a, b)) / (NominalVoltsPerDiv[a] / NominalVoltsPerDiv[b]), 1, 1e-6);
        }
    }
    EXPECT_EQ(Chan_ScaleQuotient(10, 8), (DecimalValue{4, 0}));
    // 500 mV over 2 V is 0.25, held as mantissa 25 and exponent -2.
    EXPECT_EQ(Chan_ScaleQuotientFine(9, 11), (DecimalValue{25, -2}));
    EXPECT_EQ(Chan_LookupVertInputParam(9, 9)->value, 16383);
    EXPECT_EQ(Chan_LookupVertInputParam(9, 9)->shift, 15);
    EXPECT_FALSE(Chan_LookupVertInputParam(14, 0));
}

TEST(DrawOrder, TheTwoFrontGroupsLeadAndTheRestFollow) {
    using enum TraceSource;
    const auto order = [](TraceGroup front, TraceGroup second) {
        // The front group sits in the low two bits and the second in the next two. The channel
        // order also reads from the low end: 10, 11, 01, 00 gives Ch3, Ch4, Ch2, Ch1.
        const auto bits = static_cast<std::uint16_t>(static_cast<int>(front) | static_cast<int>(second) << 2);
        return Chan_BuildTraceOrder({.traceGroupOrder = {bits}, .channelOrder = {0b00'01'11'10}});
    };
    EXPECT_EQ(order(TraceGroup::Channels, TraceGroup::Math),
              (TraceList{Ch3, Ch4, Ch2, Ch1, Math, Digital, Ref1, Ref2, Ref3, Ref4}));
    EXPECT_EQ(order(TraceGroup::References, TraceGroup::Digital),
              (TraceList{Ref1, Ref2, Ref3, Ref4, Digital, Ch3, Ch4, Ch2, Ch1, Math}));
    // A group named twice is listed once, and the others follow in the fixed order channels, math,
    // digital, references.
    EXPECT_EQ(order(TraceGroup::Math, TraceGroup::Math),  // from a damaged setup
              (TraceList{Math, Ch3, Ch4, Ch2, Ch1, Digital, Ref1, Ref2, Ref3, Ref4}));
}

}  // namespace

namespace {

TEST(ReferenceProperties, KeyedAccessReachesOnlyTheReferenceRecords) {
    const TraceSource ref2 = ReferenceSource(1);
    ASSERT_TRUE(Chan_SetSourceProperty(ref2, Index(ReferenceProperty::ScaleIndex), 11));
    ASSERT_TRUE(Chan_SetSourceProperty(ref2, Index(ReferenceProperty::FinePercent), -40));
    ASSERT_TRUE(Chan_SetSourceProperty(ref2, Index(ReferenceProperty::Position), -75));
    EXPECT_EQ(Chan_GetSourceScaleIndex(ref2), 11);
    EXPECT_EQ(Chan_GetSourceFinePercent(ref2), -40);
    EXPECT_EQ(Chan_GetSourcePosition(ref2), -75);

    // A marker value, which shows below that a failed read leaves the caller's variable alone.
    std::int32_t value = 1234;
    const int scaleKey = Index(ReferenceProperty::ScaleIndex);
    EXPECT_FALSE(Chan_SetSourceProperty(ChannelSource(2), scaleKey, 3)) << "a channel keeps its own settings";
    EXPECT_FALSE(Chan_GetSourceProperty(ChannelSource(2), scaleKey, value));
    EXPECT_FALSE(Chan_SetSourceProperty(ref2, LastReferenceProperty + 1, 3));
    EXPECT_FALSE(Chan_GetSourceProperty(ref2, -1, value));
    EXPECT_EQ(value, 1234) << "a refused read writes nothing";
    EXPECT_EQ(Chan_GetSourceScaleIndex(ref2), 11);
}

// The keys of the header's settings reach the record's fields at their own widths.
TEST(ReferenceProperties, EveryKeyOfTheWaveformHeaderReachesItsField) {
    const TraceSource ref4 = ReferenceSource(3);
    const ReferencePropertyRecord& record = Chan_SourceProperties(ref4);
    // Too large for 16 bits, as is the horizontal position below, so a narrower field would fail
    // the comparison.
    ASSERT_TRUE(Chan_SetSourceProperty(ref4, Index(ReferenceProperty::RecordLength), 10'000'000));
    ASSERT_TRUE(Chan_SetSourceProperty(ref4, Index(ReferenceProperty::ProbeIndex), 12));
    ASSERT_TRUE(Chan_SetSourceProperty(ref4, Index(ReferenceProperty::Spectrum), 1));
    ASSERT_TRUE(Chan_SetSourceProperty(ref4, Index(ReferenceProperty::HorizontalPosition), -70'000));
    EXPECT_EQ(record.recordLength, 10'000'000);
    EXPECT_EQ(record.probeIndex, 12);
    EXPECT_TRUE(record.spectrum);
    EXPECT_EQ(record.horizontalPosition, -70'000);
    std::int32_t value = 0;
    ASSERT_TRUE(Chan_GetSourceProperty(ref4, Index(ReferenceProperty::HorizontalPosition), value));
    EXPECT_EQ(value, -70'000);
    // Every key keeps what the header carries, at its width: a byte, 16 bits or 32 bits.
    for (const auto& [spare, stored, read] :
         {std::tuple{8, 0x1FF, 0xFF}, {13, -123'456, -123'456}, {6, 2, 2}, {9, 70'000, 4'464}, {2, -300, -300}}) {
        EXPECT_TRUE(Chan_SetSourceProperty(ref4, spare, stored)) << spare;
        EXPECT_TRUE(Chan_GetSourceProperty(ref4, spare, value)) << spare;
        // A value too wide for its field is accepted and cut to the low bits: 0x1FF in a byte
        // reads 0xFF, and 70,000 in 16 bits reads 70,000 - 65,536 = 4,464.
        EXPECT_EQ(value, read) << spare;
    }
}

}  // namespace
