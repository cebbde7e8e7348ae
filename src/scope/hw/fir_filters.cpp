/*
 * Convolves samples with coefficients in two phases, start-up windows and then full ones,
 * numbering the outputs without a gap. Run serves the plain, strided and gain forms;
 * Hw_FirSymmetric has its own folded loop and shares only the start-up sum. Later windows still
 * read samples at indices already written, so `out` must not overlap `x`.
 */
#include "scope/hw/fir_filters.h"

#include <optional>

namespace {

// Q15 products summed with 14 fractional bits above the result: one more shift rounds half up.
std::int16_t Rounded(std::int64_t sum) { return static_cast<std::int16_t>(((sum >> 14) + 1) >> 1); }

// The sum of samples first..last of the strided sequence, with the coefficients from `top` downwards.
std::int64_t WindowSum(std::span<const std::int16_t> x, std::span<const std::int16_t> h, FirStride stride, int first,
                       int last, int top) {
    // Coefficient magnitudes that add up to less than 65536 keep this within 32 bits.
    std::int32_t sum = 0;
    for (int k = first; k <= last; ++k)
        sum += x[static_cast<std::size_t>(k) * stride.samples] *
               h[static_cast<std::size_t>(top - (k - first)) * stride.coefficients];
    return sum;
}

void Run(std::span<const std::int16_t> x, std::span<const std::int16_t> h, int n, int taps, std::span<std::int16_t> out,
         FirStride stride, std::optional<std::int32_t> gain) {
    const int half = taps / 2;
    const auto store = [&](int index, std::int64_t sum) {
        out[static_cast<std::size_t>(index) * stride.samples] = Rounded(gain ? sum * *gain : sum);
    };
    int produced = 0;
    // Stops at taps - 2, as the next window is the first full one. With n = 10 and taps = 5 this
    // gives 2 outputs and the loop below 6, together n - taps / 2 = 8.
    for (int j = half; j <= taps - 2 && j < n; ++j) store(produced++, WindowSum(x, h, stride, 0, j, j));
    for (int start = 0; start + taps <= n; ++start)
        store(produced++, WindowSum(x, h, stride, start, start + taps - 1, taps - 1));
}

}  // namespace

void Hw_Fir(std::span<const std::int16_t> x, std::span<const std::int16_t> h, int n, int taps,
            std::span<std::int16_t> out) {
    Run(x, h, n, taps, out, {}, std::nullopt);
}

void Hw_FirStrided(std::span<const std::int16_t> x, std::span<const std::int16_t> h, int n, int taps,
                   std::span<std::int16_t> out, int stride) {
    Run(x, h, n, taps, out, {.samples = stride}, std::nullopt);
}

void Hw_FirStridedGain(std::span<const std::int16_t> x, std::span<const std::int16_t> h, int n, int taps,
                       std::span<std::int16_t> out, FirStride stride, std::int32_t gain) {
    Run(x, h, n, taps, out, stride, gain);
}

void Hw_FirSymmetric(std::span<const std::int16_t> x, std::span<const std::int16_t> h, int n, int taps,
                     std::span<std::int16_t> out) {
    const int half = taps / 2;
    int produced = 0;
    // Reads coefficients up to h[taps - 2], so `h` needs more than its first half.
    for (int j = half; j <= taps - 2 && j < n; ++j) out[produced++] = Rounded(WindowSum(x, h, {}, 0, j, j));
    for (int start = 0; start + taps <= n; ++start) {
        std::int32_t sum = 0;
        for (int j = 0; j < half; ++j) sum += (x[start + j] + x[start + taps - 1 - j]) * h[j];
        // An odd filter's middle sample has no partner: with 5 taps, 0 pairs with 4, 1 with 3, and
        // 2 is added alone.
        if (taps % 2 != 0) sum += x[start + half] * h[half];
        out[produced++] = Rounded(sum);
    }
}
