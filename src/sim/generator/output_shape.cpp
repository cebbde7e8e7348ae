#include "sim/generator/output_shape.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

namespace gen = platform::gen;
using gen::Mode;

constexpr double TableTolerance = 0.25;       // codes that a straight piece may stray from a table point
constexpr int KnotsPerModulatedPeriod = 512;  // of the carrier, when a modulation is sampled
constexpr int MostModulatedKnots = 1 << 20;
constexpr int NoisePoints = 1 << 14;     // of the noise waveform, and of a modulating noise, before it repeats
constexpr double NoisePointRate = 10e6;  // of the noise waveform
constexpr int SmallestFirstTry = 64;     // points that a straight piece is first tried over
constexpr double RoundingSlack = 1e-6;   // codes, far beyond the rounding of a piece's test

// The same sequence at every power-on, so that a record reads the same each time.
std::uint32_t NoiseAt(std::uint32_t index) {
    std::uint32_t x = index * 0x9E3779B9u + 0x7F4A7C15u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    return x ^ (x >> 16);
}

// The codes of the noise waveform span those of the generated shapes.
constexpr double NoiseLowest = gen::MiddleCode - gen::CodesPerAmplitude / 2;
double NoiseCode(std::uint32_t index) {
    return NoiseLowest + NoiseAt(index) % 65536 / 65535.0 * gen::CodesPerAmplitude;
}

double Volts(const GeneratorPlan& plan, double code) {
    return plan.offset + plan.amplitude * (code - gen::MiddleCode) / gen::CodesPerAmplitude;
}

double TableAt(std::span<const std::uint16_t> table, double point) {
    const double size = static_cast<double>(table.size());
    const double wrapped = point - std::floor(point / size) * size;
    const auto first = std::min(static_cast<std::size_t>(wrapped), table.size() - 1);
    const double fraction = wrapped - static_cast<double>(first);
    const double from = table[first], to = table[(first + 1) % table.size()];
    return from + (to - from) * fraction;
}

Shape ConstantVolts(double volts) { return ConstantShape(volts); }

Shape NoiseShape(const GeneratorPlan& plan) {
    Shape shape;
    shape.knots.reserve(NoisePoints + 1);
    for (int i = 0; i <= NoisePoints; ++i) {
        shape.knots.push_back({i / NoisePointRate, Volts(plan, NoiseCode(i % NoisePoints))});
    }
    shape.origin = plan.start;
    return shape;
}

Shape TableShape(const GeneratorPlan& plan) {
    Shape shape;
    const std::span<const std::uint16_t> table = plan.carrier;
    const auto kept = KeptPoints(table, TableTolerance);
    shape.knots.reserve(kept.size());
    for (const int point : kept) {
        shape.knots.push_back({point / plan.carrierRate, Volts(plan, table[point % table.size()])});
    }
    shape.origin = plan.start - plan.startPoint / plan.carrierRate;
    shape.gridPoints = static_cast<int>(table.size());
    return shape;
}

// The modulating value of a point of the modulation.
struct Modulation {
    const GeneratorPlan& plan;

    bool isNoise() const { return plan.noiseModRate > 0; }
    double pointRate() const { return isNoise() ? plan.noiseModRate : plan.modRate; }
    double points() const { return isNoise() ? NoisePoints : static_cast<double>(plan.modulation.size()); }
    double valueAt(double point) const {
        const auto index = static_cast<std::uint32_t>(std::fmod(std::floor(point), points()));
        if (isNoise()) return NoiseAt(index) % (gen::LargestModValue + 1);
        return plan.modulation[index];
    }
};

// Carrier points a second at a modulating value.
double CarrierRateAt(const GeneratorPlan& plan, double value) {
    constexpr double Middle = (gen::LargestModValue + 1) / 2.0;
    if (plan.mode == Mode::Fm) return plan.carrierRate + plan.deviationRate * (value / Middle - 1);
    if (plan.mode == Mode::Fsk) return value != 0 ? plan.deviationRate : plan.carrierRate;
    return plan.carrierRate;
}

double SwingAt(const GeneratorPlan& plan, double value) {
    if (plan.mode != Mode::Am) return 1;
    return plan.amGain * value / gen::LargestModValue + plan.amBias;
}

Shape ModulatedShape(const GeneratorPlan& plan) {
    const Modulation modulation{plan};
    const double period = modulation.points() / modulation.pointRate();
    const double points = static_cast<double>(plan.carrier.size());
    const double fastest =
        std::max({std::abs(CarrierRateAt(plan, 0)), std::abs(CarrierRateAt(plan, gen::LargestModValue)), 1e-30});
    const double wanted = period * fastest / points * KnotsPerModulatedPeriod;
    const int knots = static_cast<int>(
        std::clamp(std::ceil(wanted), 2 * modulation.points(), static_cast<double>(MostModulatedKnots)));
    const double step = period / knots;

    Shape shape;
    shape.knots.reserve(static_cast<std::size_t>(knots) + 1);
    double carrier = plan.startPoint, modPoint = plan.modStartPoint;
    for (int knot = 0; knot < knots; ++knot) {
        const double value = modulation.valueAt(modPoint);
        const double code = gen::MiddleCode + (TableAt(plan.carrier, carrier) - gen::MiddleCode) * SwingAt(plan, value);
        shape.knots.push_back({knot * step, Volts(plan, code)});
        // Up to the next knot, through each change of the modulating value on the way.
        for (double left = step; left > 0;) {
            const double toNext = (std::floor(modPoint) + 1 - modPoint) / modulation.pointRate();
            const double span = std::min(left, toNext);
            carrier += CarrierRateAt(plan, modulation.valueAt(modPoint)) * span;
            modPoint = span == toNext ? std::floor(modPoint) + 1 : modPoint + span * modulation.pointRate();
            left -= span;
        }
        carrier = std::fmod(carrier, points);
    }
    shape.knots.push_back({period, shape.knots.front().volts});
    shape.origin = plan.start;
    return shape;
}

bool IsModulated(const GeneratorPlan& plan) {
    const bool modulating = plan.mode == Mode::Am || plan.mode == Mode::Fm || plan.mode == Mode::Fsk;
    return modulating && Modulation{plan}.pointRate() > 0 && Modulation{plan}.points() > 0;
}

}  // namespace

std::vector<int> KeptPoints(std::span<const std::uint16_t> table, double tolerance) {
    const int size = static_cast<int>(table.size());
    // Points run from 0 to the size, which stands for the first again.
    const auto at = [&](int i) { return static_cast<double>(table[i < size ? i : 0]); };
    const auto fits = [&](int from, int to) {
        const double slope = (at(to) - at(from)) / (to - from);
        for (int i = from + 1; i < to; ++i) {
            if (std::abs(at(i) - (at(from) + slope * (i - from))) > tolerance) return false;
        }
        return true;
    };
    // Most tries miss the first point past their start by far more than the rounding of the test above, as this
    // test, without a division, finds: the codes and their products are whole numbers well within a double's digits.
    const auto missesFirst = [&](int from, int to) {
        const double length = to - from;
        return std::abs(length * (at(from + 1) - at(from)) - (at(to) - at(from))) >
               (tolerance + RoundingSlack) * length;
    };
    std::vector<int> kept{0};
    int last = SmallestFirstTry;
    for (int from = 0; from < size;) {
        int length = std::min(size - from, std::max(SmallestFirstTry, 2 * last));
        while (length > 1 && (missesFirst(from, from + length) || !fits(from, from + length))) length /= 2;
        from += length;
        last = length;
        kept.push_back(from);
    }
    return kept;
}

Shape GeneratorShape(const GeneratorPlan& plan) {
    if (!plan.enabled) return ConstantVolts(0);
    if (plan.running && plan.mode == Mode::Noise) return NoiseShape(plan);
    if (plan.carrier.empty()) return ConstantVolts(Volts(plan, gen::MiddleCode));
    if (!plan.running || plan.carrierRate <= 0)
        return ConstantVolts(Volts(plan, TableAt(plan.carrier, plan.startPoint)));
    return IsModulated(plan) ? ModulatedShape(plan) : TableShape(plan);
}

}  // namespace sim
