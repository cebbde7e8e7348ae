#include "sim/capture/shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {
namespace {

enum class Pass { Low, High };

// The low-pass output along one straight piece of the input.
struct Response {
    double tau;
    double input;  // at the start of the piece
    double slope;
    double output;  // at the start of the piece

    double at(double time) const {
        const double settled = -std::expm1(-time / tau);
        return output + (input - output) * settled + slope * (time - tau * settled);
    }
    // The size of the exponential term, which is all that is not straight.
    double curvature() const { return std::abs(output - input + slope * tau); }
};

Response ResponseAlong(const Knot& from, const Knot& to, double tau, double output) {
    const double length = to.time - from.time;
    return {tau, from.volts, length > 0 ? (to.volts - from.volts) / length : 0, output};
}

// The output at the start of a period, when it equals that at the end.
double SettledOutput(const Shape& input, double tau) {
    double output = 0;
    for (std::size_t i = 1; i < input.knots.size(); ++i) {
        const Knot &from = input.knots[i - 1], &to = input.knots[i];
        output = ResponseAlong(from, to, tau, output).at(to.time - from.time);
    }
    return output / -std::expm1(-input.period() / tau);
}

// How far a chord may stray from the curve. Long recordings get less care, or their knots would multiply.
double Tolerance(const Shape& input) {
    const VoltRange range = RangeOf(input);
    return (range.high - range.low) * std::clamp(static_cast<double>(input.knots.size()) * 2e-8, 2.5e-4, 2e-2);
}

Shape Filter(const Shape& input, double cornerHz, Pass pass) {
    const double tolerance = Tolerance(input);
    if (tolerance == 0) return pass == Pass::Low ? input : ConstantShape(0);

    const double tau = 1 / (2 * std::numbers::pi * cornerHz);
    Shape result{{}, input.origin};
    // A knot for each of the input's at least; a long recording's knots are many megabytes, and growing by doubling
    // would leave as much again unused.
    result.knots.reserve(input.knots.size());
    double output = SettledOutput(input, tau);
    for (std::size_t i = 1; i < input.knots.size(); ++i) {
        const Knot &from = input.knots[i - 1], &to = input.knots[i];
        const Response response = ResponseAlong(from, to, tau, output);
        const double length = to.time - from.time;
        for (double time = 0; time < length;) {
            const double low = response.at(time);
            result.knots.push_back(
                {from.time + time, pass == Pass::Low ? low : from.volts + response.slope * time - low});
            // A visible curve is followed far into its tail, so that the plateau after it is truly flat.
            const double left = response.curvature() * std::exp(-time / tau);
            if (left < (time == 0 ? tolerance : tolerance / 1000)) break;
            time += tau * std::min(3.0, std::sqrt(8 * tolerance / left));
        }
        output = response.at(length);
    }
    result.knots.push_back({input.period(), result.knots.front().volts});
    result.knots.shrink_to_fit();
    // A knot for each of the input's, at the same moments: still on its grid.
    if (result.knots.size() == input.knots.size()) result.gridPoints = input.gridPoints;
    return result;
}

}  // namespace

Shape ConstantShape(double volts) { return {{{0, volts}, {1, volts}}}; }

VoltRange RangeOf(const Shape& shape) {
    const auto [low, high] = std::ranges::minmax(shape.knots, {}, &Knot::volts);
    return {static_cast<float>(low.volts), static_cast<float>(high.volts)};
}

Shape LowPass(const Shape& input, double cornerHz) { return Filter(input, cornerHz, Pass::Low); }
Shape HighPass(const Shape& input, double cornerHz) { return Filter(input, cornerHz, Pass::High); }

}  // namespace sim
