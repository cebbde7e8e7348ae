// Fixed-point FIR kernels: Q15 coefficients over signed 16-bit samples, summed in 32 bits and rounded half up.
// A filter of `taps` coefficients over n samples gives n - taps / 2 outputs: first the start-up outputs, whose window
// still reaches before the first sample, then one output for each full window.
#pragma once

#include <cstdint>
#include <span>

struct FirStride {
    int samples = 1;       // the kernel reads and writes every this-many elements
    int coefficients = 1;  // and reads every this-many coefficients
};

// `out` holds at least n - taps / 2 outputs.
void Hw_Fir(std::span<const std::int16_t> x, std::span<const std::int16_t> h, int n, int taps,
            std::span<std::int16_t> out);
// The same over every `stride`-th element of x, with the outputs spaced alike.
void Hw_FirStrided(std::span<const std::int16_t> x, std::span<const std::int16_t> h, int n, int taps,
                   std::span<std::int16_t> out, int stride);
// The same, with each sum multiplied by `gain` in 64 bits before the rounding.
void Hw_FirStridedGain(std::span<const std::int16_t> x, std::span<const std::int16_t> h, int n, int taps,
                       std::span<std::int16_t> out, FirStride stride, std::int32_t gain);
// For symmetric coefficients: folds each pair of samples that share a coefficient before the product.
void Hw_FirSymmetric(std::span<const std::int16_t> x, std::span<const std::int16_t> h, int n, int taps,
                     std::span<std::int16_t> out);
