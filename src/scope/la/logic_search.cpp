/*
 * Turns a query into bit masks once, then walks the record sample by sample and collects the
 * indexes at which the pattern gives an event. TermsOf builds the masks, Holds judges one sample
 * against them, and the walk compares each result with that of the sample before. With a clock
 * channel only its edges count and the query's condition is not looked at; without one, changes of
 * the pattern count, and MeetsTime judges the length of a true span.
 */
#include "scope/la/logic_search.h"

#include <optional>

namespace {

struct Terms {
    std::uint16_t used = 0;  // sample bits that the pattern looks at
    std::uint16_t high = 0;  // of those, the ones that are to be high
    std::optional<int> clockBit;
    DigitalInput clockEdge = DigitalInput::ClockRising;
};

Terms TermsOf(const LogicQuery& query, std::span<const int, MaxDigitalChannels> bitOfChannel) {
    Terms terms;
    for (int channel = 0; channel < MaxDigitalChannels; ++channel) {
        const DigitalInput input = query.inputs[channel];
        const auto bit = static_cast<std::uint16_t>(1u << bitOfChannel[channel]);
        // The clock inputs have to stay first in DigitalInput for this comparison to single them
        // out. A clock channel adds nothing to the masks, and of several clocks the highest
        // channel wins.
        if (input <= DigitalInput::ClockEither) {
            terms.clockBit = bitOfChannel[channel];
            terms.clockEdge = input;
        } else if (input == DigitalInput::High || input == DigitalInput::Low) {
            terms.used |= bit;
            if (input == DigitalInput::High) terms.high |= bit;
        }
    }
    return terms;
}

// A bit of `met` is set where the sample agrees with the pattern. With used 0b11 and high 0b01,
// sample 0b11 gives met 0b01: OR and NAND hold, AND and NOR do not. With no channel used, AND and
// NOR hold for any sample.
bool Holds(const Terms& terms, LogicFunction function, std::uint16_t sample) {
    const std::uint16_t met = static_cast<std::uint16_t>(~(sample ^ terms.high) & terms.used);
    const bool all = met == terms.used, any = met != 0;
    switch (function) {
    case LogicFunction::And: return all;
    case LogicFunction::Or: return any;
    case LogicFunction::Nand: return !all;
    case LogicFunction::Nor: return !any;
    }
    return false;
}

bool TakesEdge(DigitalInput edge, bool rising) {
    return edge == DigitalInput::ClockEither || (edge == DigitalInput::ClockRising) == rising;
}

bool MeetsTime(LogicCondition condition, double duration, double limit) {
    // A limit of 100 ns gives 5 ns, so TrueEqual takes 95 to 105 ns.
    const double tolerance = limit * LogicEqualTolerance;
    switch (condition) {
    case LogicCondition::TrueLonger: return duration > limit;
    case LogicCondition::TrueShorter: return duration < limit;
    case LogicCondition::TrueEqual: return duration >= limit - tolerance && duration <= limit + tolerance;
    case LogicCondition::TrueUnequal: return duration < limit - tolerance || duration > limit + tolerance;
    default: return true;
    }
}

}  // namespace

std::vector<int> La_FindLogicEvents(std::span<const std::uint16_t> samples, const LogicQuery& query,
                                    std::span<const int, MaxDigitalChannels> bitOfChannel, double sampleTime) {
    std::vector<int> events;
    if (samples.size() < 2) return events;
    const Terms terms = TermsOf(query, bitOfChannel);
    bool before = Holds(terms, query.function, samples[0]);
    // A span that was under way when the record began has no known length.
    std::optional<std::size_t> trueSince;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const bool now = Holds(terms, query.function, samples[i]);
        if (terms.clockBit) {
            const bool was = samples[i - 1] >> *terms.clockBit & 1, is = samples[i] >> *terms.clockBit & 1;
            // `before` is the pattern at sample i - 1, ahead of the edge; levels that change
            // together with the clock do not count.
            if (was != is && TakesEdge(terms.clockEdge, is) && before) events.push_back(static_cast<int>(i));
        } else if (now != before) {
            switch (query.condition) {
            case LogicCondition::GoesTrue:
                if (now) events.push_back(static_cast<int>(i));
                break;
            case LogicCondition::GoesFalse:
                if (!now) events.push_back(static_cast<int>(i));
                break;
            default:
                // A span true from sample 10 and false at 15 lasts 5 sample times. One still true
                // at the end of the record gives no event.
                if (!now && trueSince &&
                    MeetsTime(query.condition, static_cast<double>(i - *trueSince) * sampleTime, query.timeLimit))
                    events.push_back(static_cast<int>(i));
                break;
            }
            if (now) trueSince = i;
        }
        before = now;
    }
    return events;
}

LogicQuery La_LogicQueryOf(const LogicPatternSettings& pattern, LogicFunction function) {
    return {.inputs = pattern.inputs,
            .function = function,
            .condition = pattern.condition,
            .timeLimit = static_cast<double>(pattern.timeLimit) * 1e-9};
}
