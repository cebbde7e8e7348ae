// The mantissa of a value of the math waveform, whose row of units depends on what it shows.
#pragma once

#include "base/number_format.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/search/search_settings.h"

inline bool Math_HasLogarithmicUnit() {
    const bool fft = MathSettings.type == MathType::Fft;
    if (fft && DisplayModeState == DisplayMode::Spectrum) return SpectrumSettings.unit != SpectrumUnit::VoltsRms;
    return (fft || SearchSettings.type == SearchType::FftPeak) && MathSettings.fftUnit == FftUnit::Decibel;
}

// Decibels have the short row that starts at micro; everything else the long one that starts at pico.
inline SiMantissa Fmt_SiMantissaMath(float value, int start) {
    constexpr int LastOfLongRow = 8;
    constexpr int PlainUnitOfLongRow = 4;
    if (Math_HasLogarithmicUnit()) return Fmt_SiMantissa(value, start);
    return Fmt_SiMantissa(value, start, LastOfLongRow, PlainUnitOfLongRow);
}
