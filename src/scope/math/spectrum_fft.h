// The complex float transforms of the spectrum view's band zoom, and the window table of its odd input lengths.
#pragma once

#include <cstdint>

#include "scope/math/fft_engine.h"

// Makes what is missing: the window table, the twiddle table and the plans of 2000 and 16384 points. What cannot be
// made stays missing and is tried again on the next call.
void Spec_InitFftPlans();
// Lets all of them go; the next Spec_InitFftPlans makes them again.
void Spec_FreeFftPlans();

// Without their plan the transforms leave `out` as it was.
void Spec_Fft2000(const FftBin* in, FftBin* out);
void Spec_Fft16384(const FftBin* in, FftBin* out);
// From 16384-point transforms, by one decimation-in-time stage of radix 2, 4 or 8.
void Spec_Fft32768(const FftBin* in, FftBin* out);
void Spec_Fft65536(const FftBin* in, FftBin* out);
void Spec_Fft131072(const FftBin* in, FftBin* out);

// The n-point transform from n / m transforms of m points. False, with `out` untouched, without the twiddle table,
// with more than eight sub-transforms, or when the engine's scratch area is too small.
bool Spec_FftComposite(std::uint32_t n, std::uint32_t m, SpecTransform sub, const FftBin* in, FftBin* out);

// The band zoom's transform of n points; null for a length it has none of.
SpecTransform Spec_ForwardTransformOf(std::uint32_t n);

// The half window table of n points for Hanning, Hamming or Blackman; null for the rectangular window, which needs
// none, and for what the table cannot hold.
const std::int16_t* Spec_GetWindowTable(std::uint32_t window, std::uint32_t n);
