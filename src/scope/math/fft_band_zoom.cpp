// The chirp-z transform of the spectrum view: any band of a record at any number of points.
#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "scope/math/fft_engine.h"
#include "scope/math/spectrum_fft.h"
#include "scope/math/spectrum_process.h"

namespace {

constexpr std::array<std::int32_t, 5> ConvolutionLengths{2000, 16384, 32768, 65536, 131072};
constexpr std::int32_t StartBlockLength = 1000;  // points a block until the first plan sets its own

FftBin Polar(double angle) { return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))}; }
// Swapping the parts equals i times the conjugate, which lets a forward transform serve as an
// inverse.
FftBin Swap(FftBin value) { return {value.imag(), value.real()}; }

}  // namespace

// Returns a zoom that owns its FftObject, or null. One block of storage holds l pre-chirp values,
// m post-chirp values, m filter values and four work arrays of m, hence l + 6 * m. With noBuffers
// the array pointers are not set, and Fft_BandZoomPlan refuses such a zoom.
FftBandZoom* Fft_CreateBandZoom(std::int32_t l, std::int32_t m, std::int32_t k, bool noBuffers) {
    // Without its object the processing step would have no windowing, input or output to work with.
    FftObject* object = Fft_CreateObject(0, FftInput::Real, FftMode1000);
    if (!object) return nullptr;
    auto* zoom = new (std::nothrow) FftBandZoom{};
    if (!zoom) {
        delete object;
        return nullptr;
    }
    zoom->object = object;
    zoom->inputLength = l;
    zoom->convLength = m;
    zoom->blockLength = k;
    if (noBuffers) return zoom;
    try {
        zoom->storage.resize(static_cast<std::size_t>(l) + 6 * static_cast<std::size_t>(m));
    } catch (const std::bad_alloc&) {
        Fft_FreeBandZoom(zoom);
        return nullptr;
    }
    zoom->preChirp = zoom->storage.data();
    zoom->postChirp = zoom->preChirp + l;
    zoom->filter = zoom->postChirp + m;
    zoom->work = zoom->filter + m;
    return zoom;
}

// Creates the zoom only if there is none. The list's first slot and FftBandZoomCurrent name the
// same object, so Fft_StopBandZoom frees it once and clears both.
FftBandZoom* Fft_StartBandZoom() {
    if (!FftBandZoomCurrent)
        FftBandZoomCurrent = Fft_CreateBandZoom(BandZoomMaxInput, BandZoomMaxConvolution, StartBlockLength, false);
    FftBandZoomList[0] = FftBandZoomCurrent;
    Spec_InitFftPlans();
    return FftBandZoomCurrent;
}

void Fft_StopBandZoom() {
    Fft_FreeBandZoom(FftBandZoomList[0]);
    FftBandZoomList[0] = nullptr;
    FftBandZoomCurrent = FftBandZoomList[0];
    Spec_FreeFftPlans();
}

void Fft_ComplexMultiply(FftBin* out, const FftBin* a, const FftBin* b, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) out[i] = a[i] * b[i];
}

void Fft_ComplexMultiplySwapped(FftBin* out, const FftBin* a, const FftBin* b, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) out[i] = Swap(a[i]) * b[i];
}

void Fft_ScaleComplexByReal(FftBin* out, const FftBin* a, const float* x, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) out[i] = a[i] * x[i];
}

void Fft_SwapComplex(FftBin* values, std::int32_t n) { std::transform(values, values + n, values, Swap); }

void Fft_FreeBandZoom(FftBandZoom* zoom) {
    if (!zoom) return;
    delete zoom->object;
    delete zoom;
}

// Returns 0 when the lengths are taken and 1 when they are refused. forwardFn is cleared first, so
// after a refusal Fft_BandZoomBlock yields no points. The flags are left alone: the chirps stay
// those of the former lengths until the caller raises them.
int Fft_BandZoomPlan(FftBandZoom& zoom, std::int32_t l, std::int32_t k) {
    zoom.forwardFn = nullptr;
    if (l <= 0 || l > BandZoomMaxInput || k <= 0 || l + k - 1 > BandZoomMaxConvolution) return 1;
    // k outputs from l inputs need l + k - 1 points, or the cyclic convolution wraps into them.
    // 1000 inputs and 1001 outputs need 2000 and get 2000; one output more gets 16384.
    const std::int32_t m = *std::find_if(ConvolutionLengths.begin(), ConvolutionLengths.end(),
                                         [needed = l + k - 1](std::int32_t length) { return length >= needed; });
    // The arrays keep the places laid out at creation for the largest lengths; a plan never reallocates, so a zoom
    // made smaller (or without buffers) takes no plan beyond them.
    if (!zoom.preChirp || zoom.postChirp - zoom.preChirp < l || zoom.filter - zoom.postChirp < m) return 1;
    zoom.forwardFn = Spec_ForwardTransformOf(static_cast<std::uint32_t>(m));
    zoom.inputLength = l;
    zoom.convLength = m;
    zoom.blockLength = k;
    return 0;
}

// Since n * k = (n * n + k * k - (k - n) * (k - n)) / 2, the transform becomes a convolution with
// a chirp between two multiplications. `post` holds the phase -w * n * n / 2 and `filter` its
// conjugate; lag -n sits at m - n, because the convolution is cyclic.
void Fft_BuildChirp(FftBin* post, FftBin* filter, float w, std::int32_t l, std::int32_t m, std::int32_t k) {
    const float h = -0.5f * w;
    std::int64_t square = 0;
    post[0] = {1, 0};
    filter[0] = {1, 0};
    const std::int32_t last = std::max({k - 1, l - 1, m - k});
    for (std::int32_t n = 1; n <= last; ++n) {
        // Adds odd numbers to get n * n: 1, then 1 + 3 = 4, then 4 + 5 = 9. The sum is 64 bits
        // wide because squares beyond n = 46340 overflow 32.
        square += 2 * n - 1;
        const float phi = static_cast<float>(square) * h;
        if (n < k || n < l) {
            post[n] = Polar(phi);
            if (n < k) filter[n] = std::conj(post[n]);
            filter[m - n] = std::conj(post[n]);
        } else {
            filter[m - n] = Polar(-phi);  // lags that no valid output uses
        }
    }
}

// Returns the number of points computed, at most blockLength, or 0 without a transform. `out`
// needs room for convLength values, not just `count`, since the product and its swap use it as
// working space.
std::int32_t Fft_BandZoomBlock(FftBandZoom& zoom, const float* x, FftBin* out, float a, float w, std::int32_t count) {
    const std::int32_t m = zoom.convLength;
    const std::int32_t l = zoom.inputLength;
    // The four work arrays of M values each.
    FftBin* work0 = zoom.work;
    FftBin* work1 = work0 + m;
    FftBin* work2 = work1 + m;
    FftBin* work3 = work2 + m;
    // work0 (both chirps multiplied), work2 (the filter's spectrum) and the zero tail of work3
    // last from call to call, so unchanged settings skip this part. A new start alone redoes work0
    // and keeps work2.
    if (zoom.flags & (BandZoomLayout | BandZoomStart | BandZoomStep)) {
        if (zoom.flags & BandZoomStart)
            for (std::int32_t n = 0; n < l; ++n) zoom.preChirp[n] = Polar(static_cast<float>(n) * -a);
        if (zoom.flags & BandZoomStep) {
            Fft_BuildChirp(zoom.postChirp, zoom.filter, w, l, m, zoom.blockLength);
            if (zoom.forwardFn) zoom.forwardFn(zoom.filter, work2);
        }
        if (zoom.flags & (BandZoomStart | BandZoomStep))
            for (std::int32_t n = 0; n < l; ++n) work0[n] = zoom.preChirp[n] * zoom.postChirp[n];
        if (zoom.flags & BandZoomLayout) std::fill(work3 + l, work3 + m, FftBin{});
        zoom.flags &= ~(BandZoomLayout | BandZoomStart | BandZoomStep);
    }
    Fft_ScaleComplexByReal(work3, work0, x, l);
    if (zoom.forwardFn) zoom.forwardFn(work3, work1);
    Fft_ComplexMultiply(out, work1, work2, m);
    if (!zoom.forwardFn) return 0;
    // The forward transform of swapped data, swapped back, is the unnormalised inverse.
    Fft_SwapComplex(out, m);
    zoom.forwardFn(out, work1);
    count = std::min(count, zoom.blockLength);
    // Swaps back and applies the last chirp in one pass. No step here divides by convLength.
    Fft_ComplexMultiplySwapped(out, work1, zoom.postChirp, count);
    return count;
}
