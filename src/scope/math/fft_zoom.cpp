/*
 * Computes up to 1000 neighbouring bins of a 1000-point record on a frequency grid finer than its
 * own DFT, as a chirp-z transform in fixed point. The input is multiplied by a chirp and a
 * rotation that selects the first bin, convolved with the conjugate chirp through 2000-point
 * transforms, and multiplied by the chirp again. The setters only store values and raise flags;
 * Fft_ZoomTransform acts on the flags at its next run. Fft_AllocZoomBuffers has to come first,
 * since without its tables the transform writes nothing. Work buffers, rotation and current filter
 * are shared at file level, so runs must not overlap.
 */
#include "scope/math/fft_zoom.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <span>
#include <vector>

#include "base/casts.h"

namespace {

constexpr double Pi = std::numbers::pi;

// By zoom index: the chirp of the 1000 input points, and the spectrum of the conjugate chirp that the circular
// convolution of 2000 points multiplies by.
std::array<std::array<Q15Pair, ZoomInputPoints>, FftZoomFactors.size()> FftZoomChirp{};
std::array<std::array<Q15Pair, ZoomPlanPoints>, FftZoomFactors.size()> FftZoomFilter{};
bool ZoomTablesBuilt = false;

std::array<Q15Pair, ZoomInputPoints> FftZoomRotation{};
std::array<Q15Pair, ZoomPlanPoints> FftZoomSpectrum{};  // the transform of the convolution input
std::array<Q15Pair, ZoomPlanPoints> FftZoomInput{};
std::array<Q31Pair, ZoomPlanPoints> FftZoomResult{};
const Q15Pair* CurrentFilter = nullptr;

// The clamp matters at 1.0: it scales to 32768, one more than 16 bits hold, and is stored as
// 32767.
std::int16_t RoundQ15(double value, double scale = 32768) {
    return static_cast<std::int16_t>(std::clamp(std::floor(scale * value + 0.5), -32768.0, 32767.0));
}

// The Q15 product, each part kept in 16 bits.
Q15Pair Multiply(Q15Pair a, Q15Pair b) {
    const std::int32_t re = std::int32_t{a.re} * b.re - std::int32_t{a.im} * b.im;
    const std::int32_t im = std::int32_t{a.re} * b.im + std::int32_t{a.im} * b.re;
    return {static_cast<std::int16_t>(re >> 15), static_cast<std::int16_t>(im >> 15)};
}

void BuildTables() {
    std::vector<FftBin> h(ZoomPlanPoints), spectrum(ZoomPlanPoints);
    for (std::size_t z = 0; z < FftZoomFactors.size(); ++z) {
        const double grid = FftZoomFactors[z] * 1000.0;
        for (int i = 0; i < ZoomInputPoints; ++i) {
            // Because 2nk = n^2 + k^2 - (k - n)^2, the DFT factor for sample n and bin k splits
            // into chirp[n] * chirp[k] and a conjugate chirp of k - n, which turns the sum into a
            // convolution.
            const double phi = -Pi * i * i / grid;
            FftZoomChirp[z][i] = {RoundQ15(std::cos(phi)), RoundQ15(std::sin(phi))};
        }
        // The conjugate chirp for a circular convolution of 2000 points; its DFT divided by 2000.
        for (int k = 0; k <= ZoomInputPoints; ++k) {
            const double phi = Pi * k * k / grid;
            h[k] = {static_cast<float>(std::cos(phi)), static_cast<float>(std::sin(phi))};
            // Negative lags wrap to the end, lag -1 to index 1999. Lag 0 has no mirror, as index
            // 2000 lies past the end, and lag 1000 is its own.
            if (k > 0 && k < ZoomInputPoints) h[ZoomPlanPoints - k] = h[k];
        }
        if (!Fft_ComplexForward(ZoomPlanPoints, h.data(), spectrum.data())) continue;
        // Dividing by 2000 bounds the sum of 2000 values of magnitude 1 to at most 1, which Q15
        // can hold.
        for (int k = 0; k < ZoomPlanPoints; ++k)
            FftZoomFilter[z][k] = {RoundQ15(spectrum[k].real() / ZoomPlanPoints),
                                   RoundQ15(spectrum[k].imag() / ZoomPlanPoints)};
    }
}

}  // namespace

void Fft_AllocZoomBuffers() {
    if (ZoomTablesBuilt) return;
    BuildTables();
    ZoomTablesBuilt = true;
}

FftZoomState* Fft_CreateZoomState() {
    auto* state = new (std::nothrow) FftZoomState{};
    if (!state) return nullptr;
    state->count = ZoomInputPoints;
    state->flags = ZoomChanged | StartChanged | ClearUpperHalf;
    Fft_SetZoomIndex(state, 0, 0);
    return state;
}

FftZoomUnit* Fft_CreateZoomUnit() {
    auto* unit = new (std::nothrow) FftZoomUnit{};
    if (!unit) return nullptr;
    unit->object = Fft_CreateObject(0, FftInput::Real, FftMode1000);
    unit->zoom = Fft_CreateZoomState();
    return unit;
}

void Fft_SetZoomIndex(FftZoomState* state, std::uint8_t zoomIndex, std::int32_t position) {
    if (!state || zoomIndex >= FftZoomFactors.size()) return;
    state->zoomIndex = zoomIndex;
    state->step = static_cast<float>(2 * Pi) / static_cast<float>(FftZoomFactors[zoomIndex] * 1000);
    // The index has to be stored before this call, which takes its limits from it. The call also
    // raises StartChanged, needed because the rotation depends on step.
    Fft_SetZoomPosition(state, position);
    state->flags |= ZoomChanged;
}

void Fft_ChangeZoomIndex(FftZoomState* state, std::uint8_t zoomIndex) {
    if (!state || zoomIndex == state->zoomIndex || state->zoomIndex == NoZoomIndex ||
        zoomIndex >= FftZoomFactors.size())
        return;
    const int before = FftZoomFactors[state->zoomIndex];
    const int after = FftZoomFactors[zoomIndex];
    state->step *= static_cast<float>(before) / static_cast<float>(after);
    state->zoomIndex = zoomIndex;
    state->flags |= ZoomChanged;
    // The position is scaled to keep the same frequency at the centre: 100 at factor 4 becomes 250
    // at factor 10.
    Fft_SetZoomPosition(state, static_cast<std::int32_t>(std::int64_t{state->position} * after / before));
}

void Fft_SetZoomPosition(FftZoomState* state, std::int32_t position) {
    if (!state || state->zoomIndex >= FftZoomFactors.size()) return;
    const int z = FftZoomFactors[state->zoomIndex];
    const int limit = z * 250;
    position = position < 1 - limit ? 1 - limit : std::min(position, limit);
    // The grid has z * 500 bins up to half the sample rate, and edge is the one at the left of a
    // 1000-point view. For z = 4, position 0 gives start 500 and count 1000; position 1000 gives
    // start 1500 and count 500; position -999 gives edge -499, so start 0 and count 501.
    const int edge = position + (z * 500 - 1000) / 2;
    state->start = std::max(edge, 0);
    state->count = static_cast<std::uint16_t>(std::min(z * 500 - 1, edge + 999) - state->start + 1);
    state->position = position;
    state->flags |= StartChanged;
}

int Fft_GetZoomFactor(const FftZoomState& state) { return ClampedAt(FftZoomFactors, state.zoomIndex); }

// Entry i is e^(-j * angle * i), which shifts the spectrum so that output 0 is bin state.start.
// Each entry is the one before times entry 1, so they are filled in ascending order.
void Fft_BuildZoomRotation(float angle) {
    FftZoomRotation[0] = {32767, 0};
    FftZoomRotation[1] = {RoundQ15(std::cos(-double{angle}), 32767), RoundQ15(std::sin(-double{angle}), 32767)};
    for (int i = 2; i < ZoomInputPoints; ++i) FftZoomRotation[i] = Multiply(FftZoomRotation[i - 1], FftZoomRotation[1]);
}

void Fft_ZoomTransform(FftZoomUnit& unit, const std::int32_t* values, Q31Pair* out, int shift) {
    FftZoomState& state = *unit.zoom;
    if (!ZoomTablesBuilt) return;
    const int z = std::min<int>(state.zoomIndex, FftZoomFactors.size() - 1);
    if (state.flags & ZoomChanged) {
        state.flags &= ~ZoomChanged;
        CurrentFilter = FftZoomFilter[z].data();
    }
    if (state.flags & StartChanged) {
        state.flags &= ~StartChanged;
        Fft_BuildZoomRotation(static_cast<float>(state.start) * state.step);
    }
    if (!CurrentFilter) CurrentFilter = FftZoomFilter[z].data();
    const auto& chirp = FftZoomChirp[z];
    for (int i = 0; i < ZoomInputPoints; ++i) {
        const Q15Pair t = Multiply(chirp[i], FftZoomRotation[i]);
        // The shift has to bring the value down to about 16 bits, because its product with a Q15
        // factor is formed in 32 bits.
        const std::int32_t f = values[i] >> shift;
        FftZoomInput[i] = {static_cast<std::int16_t>((f * t.re) >> 15), static_cast<std::int16_t>((f * t.im) >> 15)};
    }
    // The zeros in the upper half keep the circular convolution from wrapping into the bins that
    // are read. The loop above never writes there, so one clearing lasts as long as the forward
    // plan leaves its input unchanged.
    if (state.flags & ClearUpperHalf) {
        std::fill(FftZoomInput.begin() + ZoomInputPoints, FftZoomInput.end(), Q15Pair{});
        state.flags &= ~ClearUpperHalf;
    }
    FftPlan16Fwd2000(FftZoomInput, FftZoomSpectrum);
    // The product is built in the caller's buffer, so out needs room for 2000 pairs although at
    // most 1000 are results; entries from state.count on hold no spectrum.
    std::span<Q31Pair, ZoomPlanPoints> product(out, ZoomPlanPoints);
    for (int i = 0; i < ZoomPlanPoints; ++i) {
        const Q15Pair a = FftZoomSpectrum[i], b = CurrentFilter[i];
        product[i] = {std::int32_t{a.re} * b.re - std::int32_t{a.im} * b.im,
                      std::int32_t{a.re} * b.im + std::int32_t{a.im} * b.re};
    }
    FftPlan32Inv2000(product, FftZoomResult);
    // The second chirp multiplication completes the split of the DFT factor. It runs in 64 bits
    // because a 32-bit value times a Q15 factor does not fit in 32.
    for (int k = 0; k < state.count; ++k) {
        const std::int64_t re =
            std::int64_t{FftZoomResult[k].re} * chirp[k].re - std::int64_t{FftZoomResult[k].im} * chirp[k].im;
        const std::int64_t im =
            std::int64_t{FftZoomResult[k].re} * chirp[k].im + std::int64_t{FftZoomResult[k].im} * chirp[k].re;
        out[k] = {static_cast<std::int32_t>(re >> 15), static_cast<std::int32_t>(im >> 15)};
    }
}

void Fft_RunZoom(FftZoomUnit& unit, std::uint16_t window, const Code* samples, int offset) {
    FftObject& object = *unit.object;
    const std::int16_t* table =
        window < FftWindowKinds ? FftWindowMatrix[window][object.dataLengthMode % FftLengthModeCount] : nullptr;
    if (!table || !samples || !unit.zoom) return;
    const std::uint32_t windowed = std::min(FftLengthPoints[object.dataLengthMode], object.points);
    (window == WindowRectangular ? object.windowConstFn : object.windowTableFn)(samples, table, object.input, windowed,
                                                                                offset);
    if (windowed < object.points && object.zeroPadFn)
        object.zeroPadFn(object.input, windowed, object.points - windowed);
    constexpr int RectangularShift = 8;
    constexpr int TabledShift = 7;
    // The object's output serves as both work area and result here, holding 32-bit integer pairs
    // instead of floating-point bins.
    Fft_ZoomTransform(unit, static_cast<const std::int32_t*>(object.input), reinterpret_cast<Q31Pair*>(object.output),
                      window == WindowRectangular ? RectangularShift : TabledShift);
    object.sizeClass = object.dataLengthMode == FftMode1000 ? 1 : 0;
}
