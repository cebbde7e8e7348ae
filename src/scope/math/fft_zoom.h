// The FFT of the 1000-point record: its spectrum on a grid Z times finer than the bins, by a chirp-z convolution in
// fixed point. Up to 1000 consecutive grid points are produced.
#pragma once

#include <array>
#include <cstdint>

#include "scope/math/fft_engine.h"

inline constexpr std::array<int, 5> FftZoomFactors{2, 4, 10, 20, 40};
inline constexpr std::uint8_t NoZoomIndex = 255;
inline constexpr int ZoomInputPoints = 1000;

enum ZoomFlag : std::uint8_t {
    ZoomChanged = 0x1,   // take the filter of the zoom index again
    StartChanged = 0x2,  // rebuild the rotation table
    ClearUpperHalf = 0x4,
};

struct FftZoomState {
    std::uint8_t zoomIndex = 0;
    std::uint8_t flags = ZoomChanged | StartChanged | ClearUpperHalf;
    std::uint16_t count = 1000;  // output points
    std::int32_t position = 0;   // of the view, in grid points from the centre
    std::int32_t start = 0;      // first grid point produced; grid points run 0 .. Z x 500 - 1 from DC to fs / 2
    float step = 0;              // radians per sample between grid points
};

struct FftZoomUnit {
    FftObject* object = nullptr;
    FftZoomState* zoom = nullptr;
};
inline FftZoomUnit* FftMathZoom = nullptr;

FftZoomState* Fft_CreateZoomState();
FftZoomUnit* Fft_CreateZoomUnit();
void Fft_AllocZoomBuffers();
void Fft_SetZoomIndex(FftZoomState* state, std::uint8_t zoomIndex, std::int32_t position);
void Fft_ChangeZoomIndex(FftZoomState* state, std::uint8_t zoomIndex);
void Fft_SetZoomPosition(FftZoomState* state, std::int32_t position);
int Fft_GetZoomFactor(const FftZoomState& state);

// Windows the 1000 samples into the unit's object and leaves `count` int32 pairs in its output.
void Fft_RunZoom(FftZoomUnit& unit, std::uint16_t window, const Code* samples, int offset);
void Fft_ZoomTransform(FftZoomUnit& unit, const std::int32_t* values, Q31Pair* out, int shift);
void Fft_BuildZoomRotation(float angle);
// The output of the zoom transform, as the level converters read it.
inline const Q31Pair* ZoomOutput(const FftZoomUnit& unit) {
    return reinterpret_cast<const Q31Pair*>(unit.object->output);
}
