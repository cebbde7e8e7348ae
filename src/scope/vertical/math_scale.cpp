// The scales of the math waveform, each a 1-2-5 series that suits its operation.
#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/vertical/scale.h"

namespace {

// Starts at 2 x 10^exponent.
struct RisingSeries {
    int exponent;
    int count;

    // The index is clamped to the series and shifted by one, so that index 0 lands on the 2 of the
    // first decade. With exponent -3, index 0 gives 0.002, index 1 gives 0.005 and index 2, where
    // step / 3 becomes 1, gives 0.01.
    float operator[](int index) const {
        const int step = std::clamp(index, 0, count - 1) + 1;
        return static_cast<float>(std::array{1, 2, 5}[step % 3] * std::pow(10.0, exponent + step / 3));
    }
};

constexpr RisingSeries MathScaleShort{-3, 18};  // up to 1000
constexpr RisingSeries MathScaleWide{-12, 60};  // up to 1e8
constexpr RisingSeries MathScaleFull{-12, 80};  // up to 5e14
// Runs downwards, unlike the rising series: a higher index gives fewer decibels.
constexpr std::array<float, 5> MathScaleDb{20, 10, 5, 2, 1};

bool IsSpectrumView() { return DisplayModeState == DisplayMode::Spectrum; }

}  // namespace

bool Chan_IsMathInDecibels() {
    if (MathSettings.type != MathType::Fft) return false;
    return IsSpectrumView() ? SpectrumSettings.unit != SpectrumUnit::VoltsRms
                            : MathSettings.fftUnit == FftUnit::Decibel;
}

// Relies on the order of MathOperation: operators up to Minus take the short series, later ones
// the wide one. A linear FFT counts as short too.
bool Chan_IsShortMathSeries() {
    if (MathSettings.type == MathType::Advanced || Chan_IsMathInDecibels()) return false;
    return MathSettings.type != MathType::Dual || MathSettings.dualOperator <= MathOperation::Minus;
}

// Advanced and decibel scales must be picked first, because Chan_IsShortMathSeries is false for
// both and they would end up in the wide series.
float Chan_GetAltScaleValue(int index) {
    if (MathSettings.type == MathType::Advanced) return MathScaleFull[index];
    if (Chan_IsMathInDecibels()) return ClampedAt(MathScaleDb, index);
    return Chan_IsShortMathSeries() ? MathScaleShort[index] : MathScaleWide[index];
}

float Chan_GetFftScaleValue() {
    if (MathSettings.type == MathType::Fft) return Chan_GetAltScaleValue(Chan_GetMathScaleIndex());
    return MathSettings.fftUnit == FftUnit::Decibel ? ClampedAt(MathScaleDb, MathSettings.fftDbScaleIndex)
                                                    : MathScaleShort[MathSettings.fftLinearScaleIndex];
}

// Branches on the same type and unit as Chan_GetAltScaleValue, so index and series belong
// together. The spectrum view keeps a separate index for each unit.
int Chan_GetMathScaleIndex() {
    if (MathSettings.type == MathType::Dual) return MathSettings.dualScaleIndex;
    if (MathSettings.type == MathType::Advanced) return MathSettings.advScaleIndex;
    if (!IsSpectrumView())
        return Chan_IsMathInDecibels() ? MathSettings.fftDbScaleIndex : MathSettings.fftLinearScaleIndex;
    if (SpectrumSettings.unit == SpectrumUnit::VoltsRms) return SpectrumSettings.scaleIndexVrms;
    return SpectrumSettings.unit == SpectrumUnit::DbV ? SpectrumSettings.scaleIndexDbv : SpectrumSettings.scaleIndexDbm;
}
