// The logic search, against events worked out by hand and against a second, bit-by-bit reading of the pattern.
#include "scope/la/logic_search.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

// The plain bit assignment, with channel n on bit n, so that events can be worked out from the
// sample values alone.
constexpr std::array<int, MaxDigitalChannels> Identity = [] {
    std::array<int, MaxDigitalChannels> bits{};
    std::iota(bits.begin(), bits.end(), 0);
    return bits;
}();

// A binary counter: sample n holds n.
std::vector<std::uint16_t> Counter(int count) {
    std::vector<std::uint16_t> samples(count);
    // Each bit is then a square wave, with bit k changing every 2^k samples, which lets the
    // expected events be written down as counts.
    std::iota(samples.begin(), samples.end(), 0);
    return samples;
}

// Builds a query from the channels that matter; the others keep the query's default input. The
// limit is in seconds and counts only for the timed conditions.
LogicQuery Pattern(std::initializer_list<std::pair<int, DigitalInput>> inputs,
                   LogicFunction function = LogicFunction::And, LogicCondition condition = LogicCondition::GoesTrue,
                   double limit = 0) {
    LogicQuery query{.function = function, .condition = condition, .timeLimit = limit};
    for (const auto& [channel, input] : inputs) query.inputs[channel] = input;
    return query;
}

TEST(LogicSearch, FindsWhereAPatternComesAndGoes) {
    const auto samples = Counter(64);
    // D0 high and D1 low: counts 1, 5, 9 ...
    const auto query = Pattern({{0, DigitalInput::High}, {1, DigitalInput::Low}});
    std::vector<int> expected;
    for (int n = 1; n < 64; n += 4) expected.push_back(n);
    EXPECT_EQ(La_FindLogicEvents(samples, query, Identity, 1e-9), expected);

    auto falling = query;
    falling.condition = LogicCondition::GoesFalse;
    // The pattern holds for a single count, so it goes false one sample after it came: at 2, 6, 10
    // and so on up to 62.
    for (int& n : expected) ++n;
    EXPECT_EQ(La_FindLogicEvents(samples, falling, Identity, 1e-9), expected);
}

TEST(LogicSearch, FunctionsCombineTheLevels) {
    struct Case {
        LogicFunction function;
        std::vector<int> events;
    };
    // D0 high, D1 high over counts 0..7: AND holds at 3 and 7, OR at all but 0 and 4.
    const auto samples = Counter(8);
    // An event is a change from false to true. OR holds from 1 to 3 and from 5 on, which gives 1
    // and 5. NAND and NOR already hold at sample 0, which has no sample before it and is no event,
    // so only 4 is left.
    for (const auto& [function, events] : {Case{LogicFunction::And, {3, 7}}, Case{LogicFunction::Or, {1, 5}},
                                           Case{LogicFunction::Nand, {4}}, Case{LogicFunction::Nor, {4}}}) {
        const auto query = Pattern({{0, DigitalInput::High}, {1, DigitalInput::High}}, function);
        EXPECT_EQ(La_FindLogicEvents(samples, query, Identity, 1e-9), events) << static_cast<int>(function);
    }
}

TEST(LogicSearch, ClockedPatternTakesTheLevelsAtTheEdge) {
    // D4 is the clock (counts 16, 48 ... rise), D5 must be high: counts 48, 112 ...
    const auto samples = Counter(256);
    const auto rising = Pattern({{4, DigitalInput::ClockRising}, {5, DigitalInput::High}});
    EXPECT_EQ(La_FindLogicEvents(samples, rising, Identity, 1e-9), (std::vector<int>{48, 112, 176, 240}));
    const auto either = Pattern({{4, DigitalInput::ClockEither}, {5, DigitalInput::High}});
    // The level is the one just before the edge. At 64 D4 and D5 fall together, and the event
    // counts because D5 was high at 63; at 32 D4 falls as D5 rises, and it does not count because
    // D5 was low at 31.
    EXPECT_EQ(La_FindLogicEvents(samples, either, Identity, 1e-9), (std::vector<int>{48, 64, 112, 128, 176, 192, 240}));
}

TEST(LogicSearch, TimedConditionsMeasureTheTrueSpan) {
    // D3 high lasts 8 samples of 10 ns = 80 ns, from 8 to 16, 24 to 32 ...; the first span is whole.
    const auto samples = Counter(64);
    struct Case {
        LogicCondition condition;
        double limit;
        bool found;
    };
    // Equal has a tolerance: 80 ns passes for a limit of 84 ns, 4 ns away, but not for 85 ns, 5 ns
    // away. Unequal is its opposite, so a limit of 76.5 ns, only 3.5 ns away, finds nothing.
    for (const auto& [condition, limit, found] :
         {Case{LogicCondition::TrueLonger, 79e-9, true}, Case{LogicCondition::TrueLonger, 81e-9, false},
          Case{LogicCondition::TrueShorter, 81e-9, true}, Case{LogicCondition::TrueShorter, 79e-9, false},
          Case{LogicCondition::TrueEqual, 84e-9, true}, Case{LogicCondition::TrueEqual, 85e-9, false},
          Case{LogicCondition::TrueUnequal, 85e-9, true}, Case{LogicCondition::TrueUnequal, 76.5e-9, false}}) {
        const auto query = Pattern({{3, DigitalInput::High}}, LogicFunction::And, condition, limit);
        const auto events = La_FindLogicEvents(samples, query, Identity, 10e-9);
        // A timed event lies where the span ends, since its length is known only then. The last
        // span, from 56, is still high when the record ends at 63 and gives no event.
        const std::vector<int> expected = found ? std::vector<int>{16, 32, 48} : std::vector<int>{};
        EXPECT_EQ(events, expected) << static_cast<int>(condition) << " " << limit;
    }
}

TEST(LogicSearch, SpanThatBeganBeforeTheRecordIsNotMeasured) {
    std::vector<std::uint16_t> samples(20, 1);
    samples[10] = 0;
    // The limit of a whole second would let any measured span pass as shorter. The first span has
    // no beginning in the record and the one from 11 on has no end, so neither is reported.
    const auto query = Pattern({{0, DigitalInput::High}}, LogicFunction::And, LogicCondition::TrueShorter, 1);
    EXPECT_TRUE(La_FindLogicEvents(samples, query, Identity, 1e-9).empty());
}

TEST(LogicSearch, BitAssignmentSaysWhereEachChannelIs) {
    auto bits = Identity;
    std::swap(bits[0], bits[7]);
    const auto samples = Counter(256);
    const auto query = Pattern({{0, DigitalInput::High}});  // on bit 7: from 128 on
    // If the assignment were not followed, bit 0 would be read and every odd count would be an
    // event.
    EXPECT_EQ(La_FindLogicEvents(samples, query, bits, 1e-9), std::vector<int>{128});
}

// A plain reading, one channel at a time, of random patterns over random records.
TEST(LogicSearch, AgreesWithAChannelByChannelReading) {
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint16_t> samples(300);
        // ANDing two random numbers leaves each bit high about one time in four, so high and low
        // levels are not equally common.
        for (auto& sample : samples) sample = static_cast<std::uint16_t>(random() & random());
        LogicQuery query{.function = static_cast<LogicFunction>(random() % 4)};
        for (auto& input : query.inputs) {
            // Two channels in three are left out on average, which keeps the patterns small enough
            // to come true in 300 samples.
            const unsigned pick = random() % 6;
            input = pick == 0 ? DigitalInput::High : pick == 1 ? DigitalInput::Low : DigitalInput::DontCare;
        }
        // Counts the channels with a condition and those that meet it, and works out the function
        // from the two. A pattern with no conditions gives a constant result, so it has no change
        // and no events.
        const auto holds = [&](std::uint16_t sample) {
            int terms = 0, met = 0;
            for (int channel = 0; channel < MaxDigitalChannels; ++channel) {
                if (query.inputs[channel] == DigitalInput::DontCare) continue;
                ++terms;
                const bool high = sample >> channel & 1;
                if (high == (query.inputs[channel] == DigitalInput::High)) ++met;
            }
            switch (query.function) {
            case LogicFunction::And: return met == terms;
            case LogicFunction::Or: return met > 0;
            case LogicFunction::Nand: return met != terms;
            case LogicFunction::Nor: return met == 0;
            }
            return false;
        };
        std::vector<int> expected;
        // Starts at the second sample, because a pattern that already holds at the first has not
        // been seen to come true.
        for (std::size_t i = 1; i < samples.size(); ++i)
            if (holds(samples[i]) && !holds(samples[i - 1])) expected.push_back(static_cast<int>(i));
        ASSERT_EQ(La_FindLogicEvents(samples, query, Identity, 1e-9), expected) << round;
    }
}

}  // namespace
