// What a comparator makes of a shape, and moments that recur with a shape's period.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/capture/shape.h"

namespace sim {

struct Edge {
    double time;  // seconds into the period
    bool rising;
};

// The output changes once the input has left the band from `low` to `high`, and is dated back to the moment at which
// it passed `level`.
struct Comparator {
    double level;
    double low;
    double high;
};

// The edges of one period in order of time. Rising and falling ones alternate.
std::vector<Edge> EdgesOf(const Shape& shape, const Comparator& comparator);

// From one time to the next, which may lie in the following period.
inline double Gap(double from, double to, double period) { return to > from ? to - from : to - from + period; }

class EventTrain {
public:
    EventTrain() = default;
    // `times` count from the start of one of the shape's periods, and may lie outside it.
    EventTrain(const Shape& shape, std::vector<double> times);

    bool empty() const { return times_.empty(); }
    // Events a second.
    double rate() const { return static_cast<double>(times_.size()) / period_; }
    // The first event at or after `time`, or the one `skip` events later.
    std::optional<Time> next(Time time, std::int64_t skip = 0) const;

    // Keeps the events that remain in the long run when each is followed by `holdoff` seconds of blindness.
    void applyHoldoff(double holdoff);

private:
    std::size_t indexFrom(double time) const;

    Time origin_ = 0;
    double period_ = 1;
    std::vector<double> times_;
};

}  // namespace sim
