// A voltage as a function of time: straight lines between knots, repeated for ever. Every signal on the board has this
// form, so filters, trigger events and samples can all be worked out for any moment without running up to it.
#pragma once

#include <vector>

namespace sim {

// Seconds since power-on, with enough digits for picoseconds after weeks.
using Time = long double;

struct Knot {
    double time;  // seconds into the period
    double volts;
};

struct Shape {
    // In order of time, from 0 to the period. The last has the voltage of the first.
    std::vector<Knot> knots;
    Time origin = 0;  // a moment at which a period begins
    // When every knot lies on one of this many equal steps of the period (a table played point by point), else 0.
    int gridPoints = 0;

    double period() const { return knots.back().time; }
};

struct VoltRange {
    float low;
    float high;
};

Shape ConstantShape(double volts);
VoltRange RangeOf(const Shape& shape);

// The settled output of a first-order filter.
Shape LowPass(const Shape& input, double cornerHz);
Shape HighPass(const Shape& input, double cornerHz);

}  // namespace sim
