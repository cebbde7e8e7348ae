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

// Zero reads in decibels wherever decibels may be shown: in the spectrum view in either decibel unit, whatever the math
// shows, and in an FFT in decibels.
inline bool Math_ZeroHasLogarithmicUnit() {
    if (DisplayModeState == DisplayMode::Spectrum && SpectrumSettings.unit != SpectrumUnit::VoltsRms) return true;
    const bool fft = MathSettings.type == MathType::Fft;
    return (fft || SearchSettings.type == SearchType::FftPeak) && MathSettings.fftUnit == FftUnit::Decibel;
}

// Decibels have the short row that starts at micro; everything else the long one that starts at pico.
inline SiMantissa Fmt_SiMantissaMath(float value, int start) {
    constexpr int LastOfShortRow = 3, PlainUnitOfShortRow = 2;
    constexpr int LastOfLongRow = 8, PlainUnitOfLongRow = 4;
    const int zeroPrefix = Math_ZeroHasLogarithmicUnit() ? PlainUnitOfShortRow : PlainUnitOfLongRow;
    return Fmt_SiMantissa(value, start, Math_HasLogarithmicUnit() ? LastOfShortRow : LastOfLongRow, zeroPrefix);
}
