/*
 * Turns the words of the `dut` command into a frequency response and plugs it between a generator
 * output and two channels. ParseNetwork has the words read into optional values, checks that they
 * fit the kind of network, and returns a function that holds copies of them. The generator keeps
 * that function with the wire and calls SteadyState when it drives the wire again, so the network
 * is evaluated at 0 Hz and, for a varying input, at one further frequency. Failures travel as text
 * in the variant's other member, up to the command's reply.
 */
#include "sim/generator/device_under_test.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "base/text.h"
#include "sim/generator/generator.h"

namespace sim {
namespace {

using Complex = std::complex<double>;

constexpr int DutOutput = 0;  // GEN1
constexpr int InputChannel = 0;
constexpr int OutputChannel = 1;
constexpr double LargestValue = 1e12;  // of any part, in its unit
constexpr const char* Usage =
    "dut lowpass|highpass r=R c=C, dut rlc r=R l=L c=C, dut impedance rref=R part=r|l|c|rl|rc value=X [r=R2], dut off";

// The complex angular frequency jw, so the formulas below read as in circuit theory: an inductor's
// impedance is jwL and a capacitor's admittance is jwC.
Complex Omega(double hertz) { return {0, 2 * std::numbers::pi * hertz}; }

// Impedances of ideal parts; a capacitor at DC is an open circuit, which the dividers below turn into their limits.
Complex InductorZ(double henry, double hertz) { return Omega(hertz) * henry; }
// An admittance rather than an impedance, so 0 Hz gives a plain 0. Code that inverts it has to
// handle f == 0 first.
Complex CapacitorY(double farad, double hertz) { return Omega(hertz) * farad; }

struct Values {
    std::optional<double> r, c, l, rref, value, r2;
    std::string part;
};

// Sets just the values that were given, which lets ParseNetwork tell a missing key from a surplus
// one. A repeated key keeps its last value, and the first bad word ends the parsing with its
// message.
std::variant<Values, std::string> ParseValues(Arguments words) {
    Values values;
    for (const std::string_view word : words) {
        const auto parts = Split(word, '=');
        if (parts.size() != 2) return "expected key=value, not " + std::string(word);
        if (parts[0] == "part") {
            values.part = std::string(parts[1]);
            continue;
        }
        const auto number = ParseReal(parts[1]);
        // Zero is refused along with negative values, NaN and infinities, so that no part can be 0
        // in the formulas below.
        if (!number || !std::isfinite(*number) || *number <= 0 || *number > LargestValue)
            return "a value is a positive number, not " + std::string(word);
        if (parts[0] == "r") {
            values.r = number;
        } else if (parts[0] == "c") {
            values.c = number;
        } else if (parts[0] == "l") {
            values.l = number;
        } else if (parts[0] == "rref") {
            values.rref = number;
        } else if (parts[0] == "value") {
            values.value = number;
        } else {
            return "unknown key " + std::string(parts[0]);
        }
    }
    return values;
}

// The part of an impedance measurement: its impedance, with a series resistance r2 where one is given.
std::variant<std::function<Complex(double)>, std::string> PartImpedance(const Values& values) {
    const double x = *values.value, series = values.r.value_or(0);
    if (values.part == "r" && values.r) return std::string("part=r takes no r=");
    if (values.part == "r") return std::function<Complex(double)>([x](double) { return Complex{x, 0}; });
    if (values.part == "l" || values.part == "rl")
        return std::function<Complex(double)>([x, series](double f) { return series + InductorZ(x, f); });
    if (values.part == "c" || values.part == "rc")
        return std::function<Complex(double)>([x, series](double f) {
            // The square of the largest value, 1e24, stands for the open circuit. Against an rref
            // of at most 1e12 the divider gives 1 to within about 1e-12, where an infinity over an
            // infinity would give NaN.
            return f == 0 ? Complex{LargestValue * LargestValue, 0} : series + 1.0 / CapacitorY(x, f);
        });
    return std::string("part is r, l, c, rl or rc");
}

// The area under the straight lines between the knots, over the period: a rise from 0 V to 2 V
// over a whole period gives 1 V. Without a positive period the first knot's level is the answer,
// so the shape needs at least one knot.
double MeanOf(const Shape& shape) {
    double area = 0;
    for (std::size_t i = 1; i < shape.knots.size(); ++i) {
        const Knot &from = shape.knots[i - 1], &to = shape.knots[i];
        area += (to.time - from.time) * (from.volts + to.volts) / 2;
    }
    return shape.period() > 0 ? area / shape.period() : shape.knots.front().volts;
}

}  // namespace

std::variant<Network, std::string> ParseNetwork(Arguments words) {
    if (words.empty()) return std::string(Usage);
    const std::string_view kind = words[0];
    auto parsed = ParseValues(words.subspan(1));
    if (auto* error = std::get_if<std::string>(&parsed)) return *error;
    const Values& v = std::get<Values>(parsed);
    const std::string takes = "dut " + std::string(kind) + " takes ";

    if (kind == "lowpass" || kind == "highpass") {
        // Surplus keys are errors too: `dut lowpass r=1000 l=1 c=1e-6` is refused rather than run
        // without its l.
        if (!v.r || !v.c || v.l || v.rref || v.value || !v.part.empty()) return takes + "r=R c=C";
        const double r = *v.r, c = *v.c;
        if (kind == "lowpass") return Network([r, c](double f) { return 1.0 / (1.0 + Omega(f) * r * c); });
        return Network([r, c](double f) {
            const Complex x = Omega(f) * r * c;
            return x / (1.0 + x);
        });
    }
    if (kind == "rlc") {
        if (!v.r || !v.c || !v.l || v.rref || v.value || !v.part.empty()) return takes + "r=R l=L c=C";
        const double r = *v.r, l = *v.l, c = *v.c;
        // Across R of a series R, L, C: an open circuit at DC.
        return Network([r, l, c](double f) {
            if (f == 0) return Complex{0, 0};
            return r / (r + InductorZ(l, f) + 1.0 / CapacitorY(c, f));
        });
    }
    if (kind == "impedance") {
        if (!v.rref || !v.value || v.c || v.l || v.part.empty())
            return takes + "rref=R part=r|l|c|rl|rc value=X [r=R2]";
        auto part = PartImpedance(v);
        if (auto* error = std::get_if<std::string>(&part)) return *error;
        const double rref = *v.rref;
        return Network([rref, z = std::get<std::function<Complex(double)>>(part)](double f) {
            const Complex partZ = z(f);
            return partZ / (partZ + rref);
        });
    }
    return std::string(Usage);
}

Shape SteadyState(const Shape& input, const Network& network) {
    const double mean = MeanOf(input);
    const double dcGain = network(0).real();
    Shape output = input;
    const double period = input.period();
    const bool constant = RangeOf(input).high == RangeOf(input).low;
    // A flat or aperiodic input has no frequency to look up, and a period of 0 could not be
    // inverted below, so the DC gain alone applies.
    if (constant || !(period > 0)) {
        for (Knot& knot : output.knots) knot.volts = mean * dcGain;
        return output;
    }
    // A low-pass with r=1000 and c=1e-6 at about 159.15 Hz has the response 1 / (1 + j): a gain of
    // 0.707 and an angle of -45 degrees, so the delay below is an eighth of a period.
    const Complex response = network(1 / period);
    const double gain = std::abs(response);
    // A phase lag of arg H is a delay of -arg H / w; origin moves by it, so the output keeps the input's time axis.
    const double delay = -std::arg(response) / (2 * std::numbers::pi) * period;
    for (Knot& knot : output.knots) knot.volts = mean * dcGain + gain * (knot.volts - mean);
    output.origin = input.origin + static_cast<Time>(delay);
    return output;
}

void AttachDeviceUnderTest(Board& board, WaveformGenerator& generator) {
    board.addCommand("dut", [&generator](Arguments words) -> Reply {
        if (words.size() == 1 && EqualsIgnoringCase(words[0], "off")) {
            // The empty network makes connectNetwork clear the wires without adding new ones.
            generator.connectNetwork(DutOutput, InputChannel, OutputChannel, nullptr);
            return Ok();
        }
        auto network = ParseNetwork(words);
        if (auto* error = std::get_if<std::string>(&network)) return Error(*error);
        generator.connectNetwork(DutOutput, InputChannel, OutputChannel, std::get<Network>(network));
        return Ok(Format("GEN1 drives CH%d and, through the %s, CH%d", InputChannel + 1, std::string(words[0]).c_str(),
                         OutputChannel + 1));
    });
}

}  // namespace sim
