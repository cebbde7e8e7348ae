/*
 * Finds the edges at which a periodic shape passes a comparator, and keeps trains of event times
 * that repeat with such a shape. EdgesOf works within one period, while EventTrain wraps its times
 * into a period and places them on the absolute time axis from the shape's origin.
 */
#include "sim/capture/events.h"

#include <algorithm>
#include <cmath>

namespace sim {

std::vector<Edge> EdgesOf(const Shape& shape, const Comparator& comparator) {
    std::vector<Edge> edges;
    std::optional<bool> high;
    double lastCrossing = 0;
    // The first round only finds the state in which a period begins.
    for (const bool counts : {false, true}) {
        for (std::size_t i = 1; i < shape.knots.size(); ++i) {
            const Knot &from = shape.knots[i - 1], &to = shape.knots[i];
            // The knots lie on opposite sides of the level, so the divisor is never zero. From -1
            // V at 0 to 1 V at 2, level 0 is crossed at 1.
            if ((from.volts < comparator.level) != (to.volts < comparator.level)) {
                lastCrossing = std::lerp(from.time, to.time, (comparator.level - from.volts) / (to.volts - from.volts));
            }
            // Inside the hysteresis band the old state holds. An edge counts once the band is
            // left, but carries the time of the last level crossing.
            if (to.volts >= comparator.low && to.volts < comparator.high) continue;
            const bool isHigh = to.volts >= comparator.high;
            if (counts && high != isHigh) edges.push_back({lastCrossing, isHigh});
            high = isHigh;
        }
    }
    // A crossing late in the period may be confirmed only after the wrap, which puts its edge
    // first in the list.
    std::ranges::stable_sort(edges, {}, &Edge::time);
    return edges;
}

EventTrain::EventTrain(const Shape& shape, std::vector<double> times)
    : origin_(shape.origin), period_(shape.period()), times_(std::move(times)) {
    // Rounding down also wraps negative times: with period 10, -3 becomes 7.
    for (double& time : times_) time -= std::floor(time / period_) * period_;
    std::ranges::sort(times_);
}

std::size_t EventTrain::indexFrom(double time) const {
    return static_cast<std::size_t>(std::ranges::lower_bound(times_, time) - times_.begin());
}

std::optional<Time> EventTrain::next(Time time, std::int64_t skip) const {
    if (empty()) return std::nullopt;
    const Time periodStart = origin_ + std::floor((time - origin_) / period_) * period_;
    // An event exactly at the given time counts. With period 10, events {2, 7}, offset 8 and no
    // skip, the index is 2, which means event 0 one period on, at 12.
    const std::size_t index = indexFrom(static_cast<double>(time - periodStart)) + static_cast<std::size_t>(skip);
    return periodStart + static_cast<Time>(index / times_.size()) * period_ + times_[index % times_.size()];
}

void EventTrain::applyHoldoff(double holdoff) {
    if (empty() || holdoff <= 0) return;
    const auto successor = [&](std::size_t event) {
        return indexFrom(std::fmod(times_[event] + holdoff, period_)) % times_.size();
    };
    // From any event, the chain of successors runs into a loop.
    std::vector<bool> seen(times_.size());
    std::size_t start = 0;
    for (; !seen[start]; start = successor(start)) seen[start] = true;

    // Only the loop is kept. With period 10, events {1, 4, 8} and holdoff 4, 1 leads to 8, 8 to 4
    // and 4 to 8, so 1 is dropped.
    std::vector<double> kept{times_[start]};
    for (std::size_t event = successor(start); event != start; event = successor(event)) kept.push_back(times_[event]);
    std::ranges::sort(kept);
    times_ = std::move(kept);
}

}  // namespace sim
