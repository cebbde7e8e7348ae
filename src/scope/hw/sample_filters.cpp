/*
 * Turns frequencies into coefficients and runs recursive low-pass, high-pass and band-pass filters
 * in place over sample records. Each filter first extends the record with a pad at both ends, then
 * hands one step function to the forward run and after it to the backward one. The step keeps its
 * state in the filter's locals, so the state carries over from pad to samples and from run to run.
 * Samples are rounded as they are written, while the state stays in floating point.
 */
#include "scope/hw/sample_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <ranges>

#include "base/casts.h"

namespace {

constexpr std::size_t PadLength = 3;
using Pad = std::array<Code, PadLength>;

double Angle(float frequency) { return 2 * std::numbers::pi * frequency; }
float UpToNyquist(float frequency) { return std::min(frequency, 0.5f); }

Code Rounded(float value) { return static_cast<Code>(SaturateCast<std::int32_t>(value + 0.5f)); }

// The record continued by its point reflection, which lets a filter settle before it reaches the samples.
// Both pads are in the order of time.
struct Pads {
    Pad head;
    Pad tail;

    // Needs at least four samples, not yet filtered. Samples 10, 12, 15, 20 give the head 0, 5, 8
    // and the tail 25, 28, 30.
    explicit Pads(std::span<const Code> samples) {
        for (std::size_t i = 0; i < PadLength; ++i) {
            head[i] = static_cast<Code>(2 * samples.front() - samples[PadLength - i]);
            tail[i] = static_cast<Code>(2 * samples.back() - samples[samples.size() - 2 - i]);
        }
    }
};

// Runs the filter `step` over the samples and leaves its output in their place.
template <class Samples, class Step>
void Run(Samples&& samples, Step& step) {
    for (Code& sample : samples) sample = Rounded(step(static_cast<float>(sample)));
}

template <class Step>
void RunForward(std::span<Code> samples, Pads& pads, Step& step) {
    Run(pads.head, step);
    Run(samples, step);
    Run(pads.tail, step);
}

template <class Step>
void RunBackward(std::span<Code> samples, Pads& pads, Step& step) {
    // The tail already holds the forward run's output, so it leads into the last sample. The head
    // is left out, since nothing after it is kept.
    Run(pads.tail | std::views::reverse, step);
    Run(samples | std::views::reverse, step);
}

}  // namespace

float Hw_FilterCoefFromFreq(float frequency) {
    frequency = UpToNyquist(frequency);
    const double cosine = std::cos(Angle(frequency));
    // At frequency 0 the terms cancel to about zero, where rounding could leave a negative root;
    // the clamp below keeps NaN out of the coefficient. Frequency 0.5 gives about 0.91.
    const double root = 0.5 * std::cos(Angle(frequency + frequency)) - double{2.8284f} * cosine + double{2.3284f};
    return (static_cast<float>(cosine) - 1 + std::sqrt(std::max(0.0f, static_cast<float>(root)))) * 2.4142f;
}

float Hw_HighPassCoefFromFreq(float frequency) {
    const double angle = Angle(UpToNyquist(frequency));
    const double cosine = std::cos(angle);
    // Frequency 0 gives a feedback of 1, and 0.25 about 0.22.
    return static_cast<float>((cosine * 0.41421f + 1 - std::sin(angle) * 0.91018f) / (cosine + 0.41421f));
}

BandPassCoefs Hw_BandPassCoefs(float centre, float width) {
    const double cosine = std::cos(Angle(width));
    // A width of 0 gives 1, which brings the filter's gain to 0; 0.125 gives about 0.41.
    return {.bandwidth = static_cast<float>(1 / cosine * (1 - std::sqrt(static_cast<float>(1 - cosine * cosine)))),
            .centre = static_cast<float>(std::cos(Angle(UpToNyquist(centre))))};
}

std::span<Code> Hw_LowPassZeroPhase(std::span<Code> samples, float alpha) {
    if (samples.size() <= PadLength) return samples;
    Pads pads(samples);
    float output = (1 - alpha) * pads.head.front();
    auto step = [&](float input) { return output += alpha * (input - output); };
    RunForward(samples, pads, step);
    // The last output is also the backward run's first input, so this seeds that run as the head
    // seeded the forward one.
    output *= 1 - alpha;
    RunBackward(samples, pads, step);
    return samples;
}

std::span<Code> Hw_HighPassZeroPhase(std::span<Code> samples, float feedback) {
    if (samples.size() <= PadLength) return samples;
    Pads pads(samples);
    const float gain = (feedback + 1) * 0.5f;
    float output = -gain * pads.head.front();
    float previous = 0;
    auto step = [&](float input) {
        output = feedback * output + gain * (input - previous);
        previous = input;
        return output;
    };
    RunForward(samples, pads, step);
    output *= -gain;
    // It still holds the last unfiltered tail value, while the backward run starts on filtered
    // ones.
    previous = 0;
    RunBackward(samples, pads, step);
    return samples;
}

std::span<Code> Hw_BandPassZeroPhase(std::span<Code> samples, BandPassCoefs coefs, bool backward) {
    if (samples.size() <= PadLength) return samples;
    Pads pads(samples);
    const float gain = (1 - coefs.bandwidth) * 0.5f;
    const float feedback1 = (coefs.bandwidth + 1) * coefs.centre;
    const float feedback2 = -coefs.bandwidth;
    float state1 = 0;
    float state2 = 0;
    auto step = [&](float input) {
        const float state = feedback1 * state1 + feedback2 * state2 + input;
        // Subtracting the state of two samples ago cancels a constant level once the filter has
        // settled.
        const float output = gain * (state - state2);
        state2 = state1;
        state1 = state;
        return output;
    };
    RunForward(samples, pads, step);
    if (backward) RunBackward(samples, pads, step);
    return samples;
}
