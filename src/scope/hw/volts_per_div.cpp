/*
 * Interpolates linearly between neighbouring steps of the scale table, and searches the same
 * interpolation to turn a value back into a step and a percentage. Hw_FindScaleIndex comes first,
 * as Hw_FindScaleFine counts down from the step it returns.
 */
#include "scope/hw/volts_per_div.h"

#include <cmath>

#include "base/casts.h"
#include "scope/vertical/scale_tables.h"

namespace {

float Step(int scaleIndex) {
    constexpr float BelowFirst = 0.0002f, AboveLast = 20;
    if (scaleIndex < 0) return BelowFirst;
    return scaleIndex < ScaleIndexCount ? NominalVoltsPerDiv[scaleIndex] : AboveLast;
}

}  // namespace

float Hw_VoltsPerDivFine(int scaleIndex, int finePercent) {
    const float step = Step(scaleIndex), fine = static_cast<float>(finePercent);
    if (finePercent >= 0) return step * (1 + fine / 100 * (Step(scaleIndex + 1) / step - 1));
    const float previous = Step(scaleIndex - 1);
    // The product is the distance between the steps: from 0.5 with 0.2 before it, -50 gives 0.35.
    return step + previous * (step / previous - 1) * fine / 100;
}

float Hw_FineScaleRatio(int scaleIndex, int finePercent) {
    return Hw_VoltsPerDivFine(scaleIndex, finePercent) / Step(scaleIndex);
}

// The middle step only halves the search. A value equal to the upper step of a pair yields that
// step.
int Hw_FindScaleIndex(double voltsPerDiv, int firstIndex, int lastIndex) {
    constexpr int Middle = 7;
    const auto value = static_cast<float>(voltsPerDiv);
    const bool lowerHalf = voltsPerDiv < Step(Middle);
    const int first = lowerHalf ? firstIndex : Middle, end = lowerHalf ? Middle : lastIndex;
    for (int index = first; index < end; ++index) {
        if (Step(index) <= value && value <= Step(index + 1)) return index + 1;
    }
    return first + 1;
}

int Hw_FindScaleFine(int scaleIndex, double voltsPerDiv) {
    constexpr int Middle = -50;
    const auto value = static_cast<float>(voltsPerDiv);
    const bool upperHalf = value >= Hw_VoltsPerDivFine(scaleIndex, Middle);
    const int first = upperHalf ? Middle : -MaxFinePercent, end = upperHalf ? 0 : Middle;
    for (int fine = first; fine < end; ++fine) {
        const float below = Hw_VoltsPerDivFine(scaleIndex, fine), above = Hw_VoltsPerDivFine(scaleIndex, fine + 1);
        // The nearer percentage wins, and a tie goes to the upper one.
        if (below <= value && value <= above) return value - below < above - value ? fine : fine + 1;
    }
    return first;
}

float Hw_ApplyProbeFactor(float value, int probeIndex) { return value * ClampedAt(ProbeFactor, probeIndex); }
