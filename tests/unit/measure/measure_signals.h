// Made-up records of known shape for the measurement tests: codes around a 0 V code, one sample a time unit.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "scope/acq/code.h"

enum class Shape { Sine, Square, Triangle, Pulse };

struct SignalSpec {
    Shape shape;
    double amplitude;  // codes from low to high
    double period;     // samples
    double duty = 0.5;
    double edge = 0;       // samples from low to high on a linear edge
    double offset = 0;     // codes of the middle from the 0 V code
    double overshoot = 0;  // share of the amplitude, decaying over a tenth of the period after each rising edge
};

inline constexpr int TestZero = 128;

inline double SignalAt(const SignalSpec& s, double t) {
    const double phase = std::fmod(t, s.period) / s.period;
    const double half = s.amplitude / 2;
    double value = 0;
    switch (s.shape) {
    case Shape::Sine: value = half * std::sin(2 * std::numbers::pi * phase); break;
    case Shape::Triangle: value = phase < 0.5 ? -half + 4 * half * phase : 3 * half - 4 * half * phase; break;
    case Shape::Square:
    case Shape::Pulse: {
        const double rise = s.edge / s.period;
        if (phase < rise) {
            value = -half + s.amplitude * phase / rise;
        } else if (phase < s.duty) {
            value = half;
            const double since = (phase - rise) * s.period;
            value += s.overshoot * s.amplitude * std::exp(-since / (s.period / 40));
        } else if (phase < s.duty + rise) {
            value = half - s.amplitude * (phase - s.duty) / rise;
        } else {
            value = -half;
        }
        break;
    }
    }
    return TestZero + s.offset + value;
}

inline std::vector<Code> MakeRecord(const SignalSpec& s, int length, double noise = 0, unsigned seed = 1) {
    std::vector<Code> codes(static_cast<std::size_t>(length));
    unsigned state = seed;
    const auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5;
    };
    for (int i = 0; i < length; ++i) {
        // Uniform noise of this width has the given standard deviation.
        const double n = noise * std::sqrt(12.0) * uniform();
        codes[static_cast<std::size_t>(i)] = static_cast<Code>(std::lround(SignalAt(s, i + 0.25) + n));
    }
    return codes;
}
