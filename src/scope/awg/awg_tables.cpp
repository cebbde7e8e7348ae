// Synthesis of the generator's tables. The constants are those of the instrument's own tables: a single-precision two
// pi, and truncation of every entry.
#include "scope/awg/awg_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "scope/acq/resampler.h"

namespace {

// Being slightly larger than the double-precision value, it changes some truncated entries of the
// sine tables, so the two are not interchangeable.
constexpr double TwoPi = 6.2831854820251465;           // the single-precision value
constexpr float ArbScale = 0.90466779f;                // a point code of 0..16383 to 0..14821, above the low code
constexpr double LogSweepExponent = 3.00987563371216;  // 1023 = 10 to this
constexpr double FullScale = 65535;                    // of a built-in shape's samples

// The fraction is dropped toward zero: 7371.5 gives 7371. The signed 64-bit step gives a negative
// or too large value a defined result, but that wraps modulo 65536 instead of being limited, so
// callers keep their values within 16 bits.
std::uint16_t Truncated(double value) { return static_cast<std::uint16_t>(static_cast<std::int64_t>(value)); }

// The line through (x0, y0) and (x1, y1) at x, truncated. A segment of one point has no slope and keeps y0.
std::uint16_t OnLine(double x, double x0, double y0, double x1, double y1) {
    if (x1 == x0) return Truncated(y0);
    // Multiplying before dividing makes x1 give exactly y1 for whole-number coordinates; a slope
    // worked out first could end a hair below y1 and lose a code to the truncation.
    return Truncated((x - x0) * (y1 - y0) / (x1 - x0) + y0);
}

void Awg_BuildSineTable(std::span<std::uint16_t> table, std::uint32_t points) {
    for (std::uint32_t i = 0; i < points; ++i) {
        // The first entry is 7371.5 cut to 7371, plus 820: 8191, one below the middle code. A
        // quarter of the way in, the sine stays just under 1 because of the constant, so the entry
        // is 14742 + 820 = 15562.
        table[i] = Truncated((std::sin(TwoPi * i / points) + 1) * 14743 / 2) + AwgLowCode;
    }
}

std::uint32_t Awg_BuildPulseTable(std::span<std::uint16_t> table, std::uint32_t points, double share) {
    // A part point is dropped: 4096 points at a share of 0.2 give 819 high ones. The limit stops a
    // share above 1 from running past the points and from reversing the second fill. The share
    // must not be negative.
    const auto high = std::min(static_cast<std::uint32_t>(points * share), points);
    std::fill_n(table.begin(), high, AwgHighCode);
    std::fill(table.begin() + high, table.begin() + points, AwgLowCode);
    return high;
}

std::uint32_t Awg_BuildSquareTable(std::span<std::uint16_t> table, std::uint32_t points) {
    constexpr double Half = 0.5;
    return Awg_BuildPulseTable(table, points, Half);
}

void Awg_BuildDcTable(std::span<std::uint16_t> table) { std::fill_n(table.begin(), AwgDcPoints, AwgMiddleCode); }

// The period starts and ends at the middle code, so the rise is split around the fall. With 1000
// points and a symmetry of 0.5, entries 0 to 249 climb from middle to high, 250 to 749 fall to low
// and 750 to 999 climb back to middle. A symmetry of 0 leaves only the fall, from high to low.
void Awg_BuildRampTable(std::span<std::uint16_t> table, std::uint32_t points, double symmetry) {
    const auto rising = static_cast<std::uint32_t>(points * symmetry);
    // Limiting half to points / 2 keeps the unsigned subtraction for the fall from wrapping; the
    // fall also takes the odd point that the halving drops.
    const std::uint32_t half = std::min(rising >> 1, points / 2), falling = points - 2 * half;
    const double top = AwgHighCode, bottom = AwgLowCode, middle = AwgMiddleCode;
    const double riseEnd = half > 1 ? half - 1.0 : 0.0;
    for (std::uint32_t i = 0; i < half; ++i) table[i] = OnLine(i, 0, middle, riseEnd, top);
    for (std::uint32_t i = half; i < half + falling; ++i) table[i] = OnLine(i, half, top, half + falling - 1.0, bottom);
    for (std::uint32_t i = half + falling; i < points; ++i)
        table[i] = OnLine(i, half + falling, bottom, points - 1.0, middle);
}

// P > N: each point held e + 1 times, and x of them once more, the first among them.
void HoldPoints(std::span<const std::uint16_t> points, std::span<std::uint16_t> out) {
    // Needs at least one point and no fewer outputs than points: the unsigned p - n would wrap
    // otherwise, and an n of 0 would divide by zero.
    const std::size_t n = points.size(), p = out.size();
    // Five points held to eight give copies 0, extra 3 and a ratio of 0.6. The first point is due
    // at once, and the scaled index reaches a new whole number after the second and fourth, so a b
    // c d e becomes a a b b c d d e.
    const std::size_t copies = (p - n) / n, extra = (p - n) % n;
    std::size_t written = 0, extraLeft = extra;
    const float ratio = static_cast<float>(extra) / static_cast<float>(n);
    std::int64_t level = 0;
    bool due = true;
    for (std::size_t j = 0; j < n && written < p; ++j) {
        for (std::size_t k = 0; k <= copies && written < p; ++k) out[written++] = points[j];
        if (extra == 0) continue;
        const auto reached = static_cast<std::int64_t>(static_cast<float>(j + 1) * ratio);
        if (reached > level) {
            level = reached;
            due = true;
        }
        if (extraLeft > 0 && due && written < p) {
            out[written++] = points[j];
            due = false;
            --extraLeft;
        }
    }
    // The single-precision ratio may fall short by a point: the last is held to the end, not left stale.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(written), out.end(), points.back());
}

double BuiltInValue(AwgWaveform shape, double t) {  // t from 0 to 1 over the period
    using std::numbers::pi;
    constexpr double SincHalfWidth = 6 * pi, GaussHalfWidth = 4, LorentzHalfWidth = 10, ExpRate = 5;
    // From -1 to 1 over the period, which puts the peak of the symmetric shapes at t = 0.5.
    const double centred = 2 * t - 1;
    switch (shape) {
    case AwgWaveform::Sinc: {
        const double x = centred * SincHalfWidth;
        // The centre would be 0 / 0; the limit there is 1.
        return x == 0 ? 1 : std::sin(x) / x;
    }
    case AwgWaveform::Gaussian: return std::exp(-std::pow(centred * GaussHalfWidth, 2) / 2);
    case AwgWaveform::Lorentz: return 1 / (1 + std::pow(centred * LorentzHalfWidth, 2));
    case AwgWaveform::ExpRise: return 1 - std::exp(-ExpRate * t);
    case AwgWaveform::ExpFall: return std::exp(-ExpRate * t);
    case AwgWaveform::Haversine: return (1 - std::cos(2 * pi * t)) / 2;
    default: {
        // A heartbeat: the P wave, the QRS complex and the T wave, each a bell of its own place, width and height.
        struct Wave {
            double at, width, height;
        };
        constexpr Wave Waves[]{
            {0.20, 0.025, 0.15}, {0.37, 0.010, -0.12}, {0.40, 0.012, 1.0}, {0.43, 0.010, -0.25}, {0.65, 0.040, 0.30}};
        double sum = 0;
        // Neighbouring bells overlap and add up. Only their relative heights matter, since
        // Awg_BuiltInShape stretches the sum to full scale.
        for (const Wave& wave : Waves) sum += wave.height * std::exp(-std::pow((t - wave.at) / wave.width, 2) / 2);
        return sum;
    }
    }
}

}  // namespace

// Works in two passes, because the lowest and highest values must be known before any sample can
// be scaled. The shape needs at least two different values, as their difference is the divisor.
void Awg_BuiltInShape(AwgWaveform shape, std::span<std::uint16_t> samples) {
    std::vector<double> values(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Dividing by the size, not the size less one, leaves t = 1 out: that instant is the first
        // sample of the next period.
        values[i] = BuiltInValue(shape, static_cast<double>(i) / static_cast<double>(samples.size()));
    }
    const auto [low, high] = std::ranges::minmax(values);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::uint16_t>(std::lround((values[i] - low) / (high - low) * FullScale));
    }
}

// Shorter inputs are held, longer ones go through the cubic resampler and equal lengths are
// copied. If either span is empty, `out` keeps what it had.
void Awg_ResamplePoints(std::span<const std::uint16_t> points, std::span<std::uint16_t> out) {
    if (points.empty() || out.empty()) return;
    if (points.size() == out.size()) return void(std::ranges::copy(points, out.begin()));
    if (points.size() < out.size()) return HoldPoints(points, out);
    std::vector<std::int32_t> wide(points.begin(), points.end()), narrow(out.size());
    Acq_ResampleCubic(wide, narrow);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A cubic curve can overshoot its points, hence the signed 32-bit buffers and the limits:
        // -12 becomes 0 and 16400 becomes 16383, where a bare cast would turn -12 into 65524.
        out[i] = static_cast<std::uint16_t>(std::clamp<std::int32_t>(narrow[i], 0, AwgLargestPointCode));
    }
}

namespace {

// The arbitrary points resampled to the table's length, then scaled into the generated shapes' span.
void Awg_BuildArbTable(std::span<const std::uint16_t> arbPoints, std::span<std::uint16_t> table) {
    // Starts as zeros, so with no arbitrary points the table is flat at the low code.
    std::vector<std::uint16_t> resampled(table.size());
    Awg_ResamplePoints(arbPoints, resampled);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The product is truncated before the offset is added: 8192 gives 7411 + 820 = 8231, and
        // 16383 gives 14821 + 820 = 15641.
        table[i] = static_cast<std::uint16_t>(static_cast<std::int32_t>(static_cast<float>(resampled[i]) * ArbScale) +
                                              AwgLowCode);
    }
}

// The built-in wave at driver length, 0..14821; one of another length is fitted to this one.
void Awg_BuildBuiltinTable(std::span<const std::uint16_t> builtInWave, std::span<std::uint16_t> table) {
    std::vector<std::uint16_t> resampled(table.size(), 0);
    if (!builtInWave.empty()) Awg_ResamplePoints(builtInWave, resampled);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint16_t>(resampled[i] + AwgLowCode);
}

constexpr std::uint32_t Q = AwgModPoints;

void Awg_BuildSineModTable(std::span<std::uint16_t> table) {
    // Modulation values start at 0, so no low code is added; the first entry is 511.5 cut to 511.
    for (std::uint32_t i = 0; i < Q; ++i) table[i] = Truncated((std::sin(TwoPi * i / Q) + 1) * AwgLargestModValue / 2);
}

void Awg_BuildPulseModTable(std::span<std::uint16_t> table, double share) {
    const auto high = std::min(static_cast<std::uint32_t>(Q * share), Q);
    std::fill_n(table.begin(), high, AwgLargestModValue);
    std::fill(table.begin() + high, table.begin() + Q, std::uint16_t{0});
}

void Awg_BuildSquareModTable(std::span<std::uint16_t> table) {
    constexpr double Half = 0.5;
    Awg_BuildPulseModTable(table, Half);
}

// Rising over the symmetry's share of the table, then falling; a sweep rises over the whole table.
void Awg_BuildRampModTable(std::span<std::uint16_t> table, double symmetry) {
    // Unlike the carrier's ramp, this one starts at 0. At a symmetry of 0.5, entries 0 to 499 rise
    // to 1023; the fall is drawn from the peak's own position, so entry 500 is already down to
    // 1020 and the top is not repeated.
    const auto rising = std::min(static_cast<std::uint32_t>(Q * symmetry), Q);
    const double peak = rising > 0 ? rising - 1.0 : 0.0;
    for (std::uint32_t i = 0; i < rising; ++i) table[i] = OnLine(i, 0, 0, peak, AwgLargestModValue);
    for (std::uint32_t i = rising; i < Q; ++i) table[i] = OnLine(i, peak, AwgLargestModValue, Q - 1.0, 0);
}

void Awg_BuildLogSweepTable(std::span<std::uint16_t> table) {
    // Equal steps of i multiply the value by equal factors: entry 0 is 1 and entry 500 is 31, near
    // the square root of 1023.
    for (std::uint32_t i = 0; i < Q; ++i) table[i] = Truncated(std::pow(10.0, LogSweepExponent * i / Q));
    // The formula reaches its end only at i = Q, one past the table, and would leave 1015 here.
    table[Q - 1] = AwgLargestModValue;
}

}  // namespace

AwgCarrierTable Awg_BuildCarrierTable(const AwgChannelSettings& s, std::span<const std::uint16_t> arbPoints,
                                      std::span<const std::uint16_t> builtInWave, std::span<std::uint16_t> table) {
    const auto w = AwgWaveform{s.waveform};
    // The DC table has a fixed length; the other waveforms, noise included, take theirs from the
    // settings. highCount stays 0 except for square and pulse.
    AwgCarrierTable built{.points = w == AwgWaveform::Dc ? AwgDcPoints : Awg_CarrierPoints(s)};
    const std::uint32_t p = built.points;
    switch (w) {
    case AwgWaveform::Sine: Awg_BuildSineTable(table, p); break;
    case AwgWaveform::Square: built.highCount = Awg_BuildSquareTable(table, p); break;
    case AwgWaveform::Pulse: built.highCount = Awg_BuildPulseTable(table, p, s.duty / 100.0); break;
    case AwgWaveform::Ramp: Awg_BuildRampTable(table, p, s.symmetry / 100.0); break;
    case AwgWaveform::Dc: Awg_BuildDcTable(table); break;
    case AwgWaveform::Noise: break;
    // This builder and the built-in one fill the whole span they get, so it is cut to p entries;
    // the table must hold at least that many.
    case AwgWaveform::Arbitrary: Awg_BuildArbTable(arbPoints, table.first(p)); break;
    default: Awg_BuildBuiltinTable(builtInWave, table.first(p)); break;
    }
    return built;
}

void Awg_BuildModTable(const AwgChannelSettings& s, std::span<std::uint16_t> table) {
    const AwgModulationSettings& m = s.modulation;
    // AM has its own duty and symmetry; every other modulation type reads the FM fields.
    const bool am = AwgModType{m.type} == AwgModType::Am;
    switch (Awg_ModShape(s)) {
    case AwgModShape::Sine: Awg_BuildSineModTable(table); break;
    case AwgModShape::Square: Awg_BuildSquareModTable(table); break;
    case AwgModShape::Pulse: Awg_BuildPulseModTable(table, (am ? m.amDuty : m.fmDuty) / 100.0); break;
    case AwgModShape::Ramp:
        // A running sweep overrides the symmetry with 1, so the table only rises, from 0 to 1023.
        Awg_BuildRampModTable(table, s.sweep.on ? 1 : (am ? m.amSymmetry : m.fmSymmetry) / 100.0);
        break;
    case AwgModShape::LogSweep: Awg_BuildLogSweepTable(table); break;
    case AwgModShape::Noise: break;
    }
}
