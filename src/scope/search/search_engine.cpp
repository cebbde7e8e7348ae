#include "scope/search/search_engine.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Where a signal passes a level: the first sample at or beyond it, and the point between two samples where a straight
// line between them meets the level, for the times.
struct Crossing {
    int index;
    double at;
    bool rising;
    bool upper = false;  // of the band searches: the crossing of the upper level
};

double Interpolate(std::span<const Code> samples, int index, int level) {
    if (index == 0) return 0;
    const double before = samples[index - 1], after = samples[index];
    return after == before ? index : index - 1 + (level - before) / (after - before);
}

// A rising crossing counts once the signal was at or below level - hysteresis, a falling one once it was at or above
// level + hysteresis: the comparator of the trigger.
std::vector<Crossing> FindCrossings(std::span<const Code> samples, int level, int hysteresis) {
    std::vector<Crossing> crossings;
    const int below = level - hysteresis, above = level + hysteresis;
    bool armedRise = false, armedFall = false;
    const int count = static_cast<int>(samples.size());
    for (int i = 0; i < count; ++i) {
        const int sample = samples[i];
        armedRise |= sample <= below;
        armedFall |= sample >= above;
        if (armedRise && sample >= level) {
            crossings.push_back({i, Interpolate(samples, i, level), true});
            armedRise = false;
        } else if (armedFall && sample < level) {
            crossings.push_back({i, Interpolate(samples, i, level), false});
            armedFall = false;
        }
    }
    return crossings;
}

bool Takes(SearchSlope slope, bool rising) {
    return slope == SearchSlope::Either || rising == (slope == SearchSlope::Rise);
}

bool Takes(SearchPolarity polarity, bool positive) {
    return polarity == SearchPolarity::Either || positive == (polarity == SearchPolarity::Positive);
}

std::vector<int> EdgeEvents(std::span<const Code> samples, const SearchCondition& condition) {
    std::vector<int> events;
    for (const Crossing& crossing : FindCrossings(samples, condition.level, condition.hysteresis)) {
        if (Takes(condition.slope, crossing.rising)) events.push_back(crossing.index);
    }
    return events;
}

// A positive pulse runs from a rising crossing to the next falling one; it is found when it ends.
std::vector<int> PulseEvents(std::span<const Code> samples, const SearchCondition& condition, double sampleTime) {
    const bool positive = condition.polarity != SearchPolarity::Negative;
    std::vector<int> events;
    std::optional<double> start;
    for (const Crossing& crossing : FindCrossings(samples, condition.level, condition.hysteresis)) {
        if (crossing.rising == positive) {
            start = crossing.at;
        } else if (start) {
            if (Search_MeetsTime(condition.comparison, (crossing.at - *start) * sampleTime, condition.timeLimit))
                events.push_back(crossing.index);
            start.reset();
        }
    }
    return events;
}

// The crossings of both levels of a band, in order.
std::vector<Crossing> BandCrossings(std::span<const Code> samples, const SearchCondition& condition) {
    const int low = std::min(condition.level, condition.lowLevel), high = std::max(condition.level, condition.lowLevel);
    std::vector<Crossing> crossings = FindCrossings(samples, low, condition.hysteresis);
    std::vector<Crossing> upper = FindCrossings(samples, high, condition.hysteresis);
    for (Crossing& crossing : upper) crossing.upper = true;
    const auto middle = static_cast<std::ptrdiff_t>(crossings.size());
    crossings.insert(crossings.end(), upper.begin(), upper.end());
    std::inplace_merge(crossings.begin(), crossings.begin() + middle, crossings.end(),
                       [](const Crossing& a, const Crossing& b) { return a.at < b.at; });
    return crossings;
}

// Follows one kind of passage into the band: from below (positive) or from above.
struct BandWatch {
    bool positive;
    std::optional<double> entered;
};

// A runt enters the band over one level and leaves it over the same level again.
std::vector<int> RuntEvents(std::span<const Code> samples, const SearchCondition& condition, double sampleTime) {
    std::vector<int> events;
    BandWatch watches[] = {{true, {}}, {false, {}}};
    for (const Crossing& crossing : BandCrossings(samples, condition)) {
        for (BandWatch& watch : watches) {
            if (!Takes(condition.polarity, watch.positive)) continue;
            const bool near = crossing.upper != watch.positive;  // the level on the side that the runt starts from
            const bool inward = crossing.rising == watch.positive;
            if (near && inward) {
                watch.entered = crossing.at;
            } else if (!near) {
                watch.entered.reset();  // the far level was reached: a full swing
            } else if (watch.entered) {
                if (Search_MeetsTime(condition.comparison, (crossing.at - *watch.entered) * sampleTime,
                                     condition.timeLimit))
                    events.push_back(crossing.index);
                watch.entered.reset();
            }
        }
    }
    return events;
}

// A transition enters the band over one level and leaves it over the other; it is timed between the two.
std::vector<int> TransitionEvents(std::span<const Code> samples, const SearchCondition& condition, double sampleTime) {
    std::vector<int> events;
    BandWatch watches[] = {{true, {}}, {false, {}}};
    for (const Crossing& crossing : BandCrossings(samples, condition)) {
        for (BandWatch& watch : watches) {
            if (!Takes(condition.slope, watch.positive)) continue;
            const bool near = crossing.upper != watch.positive;
            const bool inward = crossing.rising == watch.positive;
            if (near) {
                watch.entered = inward ? std::optional<double>(crossing.at) : std::nullopt;
            } else if (watch.entered && inward) {
                if (Search_MeetsTime(condition.comparison, (crossing.at - *watch.entered) * sampleTime,
                                     condition.timeLimit))
                    events.push_back(crossing.index);
                watch.entered.reset();
            }
        }
    }
    return events;
}

}  // namespace

bool Search_MeetsTime(SearchComparison comparison, double duration, double limit) {
    const bool equal = std::abs(duration - limit) <= limit * SearchEqualTolerance;
    switch (comparison) {
    case SearchComparison::MoreThan: return duration > limit;
    case SearchComparison::LessThan: return duration < limit;
    case SearchComparison::Equal: return equal;
    case SearchComparison::Unequal: return !equal;
    }
    return false;
}

std::vector<int> Search_FindEvents(std::span<const Code> samples, const SearchCondition& condition, double sampleTime) {
    switch (condition.type) {
    case SearchType::Edge: return EdgeEvents(samples, condition);
    case SearchType::PulseWidth: return PulseEvents(samples, condition, sampleTime);
    case SearchType::Runt: return RuntEvents(samples, condition, sampleTime);
    case SearchType::RiseFall: return TransitionEvents(samples, condition, sampleTime);
    default: return {};
    }
}
