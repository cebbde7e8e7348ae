/*
 * Turns measured extremes and counted frequencies into scales, positions, trigger levels and
 * timebases. The level judgements, one for AC and one for DC coupling, take one look at a signal
 * and return what to try next; the arrangement works from levels in volts and places a channel in
 * its screen band. Scale indices rise toward less sensitivity, and the searches walk them by the
 * ratio between neighbouring scales. Clipped extremes arrive as range marks, which must be
 * recognised before any arithmetic on codes. Nothing is stored here, and only the timebase choice
 * reads shared state.
 */
#include "scope/autoset/autoset_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "scope/autoset/autoset_state.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/vertical/scale_tables.h"

namespace {

constexpr int NarrowSpan = 30;   // codes: a signal this small or smaller is too small to use
constexpr int ScreenEdge = 100;  // codes from the centre to the top of the screen
constexpr int ClippedStep = 3;   // scales to jump when the signal is clipped
constexpr int GoodPeak = 70;     // an AC search stops making the signal bigger from here
constexpr int DcGoodSpan = 100;  // and a DC search
// Once centred, 200 codes reach from -100 to 100, the full screen height, so a DC search counts no
// step that goes beyond it.
constexpr int DcBigSpan = 200;
constexpr int LevelBand = 33;  // codes inside the signal for a trigger on a clipped one
constexpr int SmallSignal = 43;
constexpr int SmallLevelStep = 22;

}  // namespace

AutosetVerdict Autoset_VerdictState(LevelJudgement judgement) {
    switch (judgement) {
    case LevelJudgement::Narrow: return AutosetVerdict::TooSmall;
    case LevelJudgement::BothClipped:
    case LevelJudgement::OneClipped: return AutosetVerdict::Clipped;
    default: return AutosetVerdict::Fits;
    }
}

// The clamp lets callers ask for a neighbour past either end of the table; they get the end scale.
float Autoset_VoltsPerDiv(int index) {
    return NominalVoltsPerDiv[static_cast<std::size_t>(std::clamp(index, 0, ScaleIndexCount - 1))];
}

// How many times larger a signal appears at `index` than at the next scale up. The last scale has
// no neighbour above and gives 1, which changes nothing.
float Autoset_StepRatio(int index) {
    if (index >= ScaleIndexCount - 1) return 1;
    return Autoset_VoltsPerDiv(index + 1) / Autoset_VoltsPerDiv(index);
}

int Autoset_ScaleIndexAtOrBelow(float voltsPerDiv) {
    int index = 0;
    // The last index is left out so that the result plus one is still a scale, which the
    // fine-scale conversion relies on.
    for (int i = 0; i < ScaleIndexCount - 1; ++i) {
        if (Autoset_VoltsPerDiv(i) <= voltsPerDiv) index = i;
    }
    return index;
}

FineScale Autoset_FineScaleFor(float voltsPerDiv) {
    constexpr int Percent = 100;
    const int below = Autoset_ScaleIndexAtOrBelow(voltsPerDiv);
    const float low = Autoset_VoltsPerDiv(below);
    const float high = Autoset_VoltsPerDiv(below + 1);
    // Hundredths of the way up from the lower scale, less 99. Between 1 V and 2 V, 1.5 V is 50
    // hundredths up and gives -49 on the 2 V scale, while exactly 1 V gives -99 on it. The clamp
    // catches volts outside the table.
    const int percent = static_cast<int>((voltsPerDiv - low) / ((high - low) / Percent)) - (Percent - 1);
    return {below + 1, std::clamp(percent, -(Percent - 1), 0)};
}

AcStep Autoset_JudgeAcLevels(int scale, ChannelExtremes extremes, ScaleLimits limits) {
    if (extremes.maxClipped() || extremes.minClipped()) {
        const bool both = extremes.maxClipped() && extremes.minClipped();
        // A clipped extreme doesn't tell how far the signal goes, so the scale jumps by a fixed
        // step for another look.
        return {std::min(scale + ClippedStep, limits.highest),
                both ? LevelJudgement::BothClipped : LevelJudgement::OneClipped};
    }
    const auto judgement = extremes.max - extremes.min <= NarrowSpan ? LevelJudgement::Narrow : LevelJudgement::Spans;
    // The larger excursion from the centre counts, as an AC search moves only the scale, not the
    // position.
    float peak = static_cast<float>(std::max(extremes.max, std::abs(extremes.min)));
    int next = scale;
    while (next > limits.lowest && peak < GoodPeak) {
        --next;
        // With a ratio of 2, a peak of 40 becomes 80 and the search stops there; a peak of 60
        // would become 120, past the screen edge, so that step is taken back. A peak of 0 runs
        // down to the lowest scale.
        peak *= Autoset_StepRatio(next);
        if (peak > ScreenEdge) {
            ++next;
            break;
        }
    }
    return {next, judgement};
}

DcStep Autoset_JudgeDcLevels(int scale, int position, ChannelExtremes extremes, ScaleLimits limits, int positionLimit) {
    const auto side = [](int value) { return value == OverRangeMark ? 1 : value == UnderRangeMark ? -1 : 0; };
    const int top = side(extremes.max);
    const int bottom = side(extremes.min);
    DcStep step{scale, position, LevelJudgement::Spans};
    if (top == 0 && bottom == 0) {
        step.judgement = extremes.max - extremes.min <= NarrowSpan ? LevelJudgement::Narrow : LevelJudgement::Spans;
        // How many scales more sensitive the signal would still fit, once centred.
        float span = static_cast<float>(extremes.max - extremes.min);
        // The scale itself stays; the steps are only counted, as a negative number, because they
        // fit only after centring. With ratios of 2, extremes 60 and 20 span 40, then 80, then
        // 160: two later steps and a centre shift of -40.
        for (int s = scale; s > limits.lowest && span < DcGoodSpan;) {
            --s;
            span *= Autoset_StepRatio(s);
            if (span > DcBigSpan) break;
            --step.laterSteps;
        }
        if (step.laterSteps != 0) {
            step.centreShift = -(extremes.max + extremes.min) / 2;
        }
    } else if (top != 0 && bottom != 0) {
        // Both extremes off the same side mean the whole signal is out of view, so the position
        // also moves it back by half a screen.
        if (top == bottom) step.position = top > 0 ? -ScreenEdge : ScreenEdge;
        step.scale = scale <= 8 ? 9 : limits.highest;
        step.judgement = LevelJudgement::BothClipped;
    } else if (top != 0) {
        // The minimum onto the bottom edge.
        step.position = std::clamp(position - extremes.min - ScreenEdge, -positionLimit, positionLimit);
        step.judgement = LevelJudgement::OneClipped;
    } else {
        // Puts the maximum on the top edge: at position 0 with a maximum of 20, the position
        // becomes 80 and the maximum lands on 100.
        step.position = std::clamp(position - extremes.max + ScreenEdge, -positionLimit, positionLimit);
        step.judgement = LevelJudgement::OneClipped;
    }
    return step;
}

int Autoset_TriggerLevel(std::optional<int> high, std::optional<int> low) {
    if (!high && !low) return 0;
    if (!high) return *low + LevelBand;
    if (!low) return *high - LevelBand;
    if (*high - *low > SmallSignal) return (*high + *low) / 2;
    // Small signals trigger near their top: nine tenths of the way up, but at most 22 codes above
    // the low level. A swing of 20 gives low + 18, a swing of 40 gives low + 22.
    return std::min(*low + (*high - *low) * 9 / 10, *low + SmallLevelStep);
}

int Autoset_TimebaseForFrequency(double k, double hertz, bool fromFastest) {
    constexpr int FastestCounted = 6;  // 100 ns/div
    const int slowest = AutosetState.maxTimebaseIndex;
    const double period = 1 / hertz;
    // Goes from fast to slow, so the first hit is the fastest timebase that holds enough periods.
    // For k = 2 at 1 kHz, ten divisions must last longer than 2 ms.
    for (int index = fromFastest ? 0 : FastestCounted; index < slowest; ++index) {
        const double screen = 10 * static_cast<double>(NanosecondsPerDivision(index)) * 1e-9;
        if (screen / k > period) return index;
    }
    return slowest;
}

int Autoset_TimebaseToShow(double k, double hertz, bool fromFastest) {
    constexpr double SlowestCounted = 9;  // Hz
    // Written as a negation so that a NaN frequency also gets the slowest timebase.
    if (!(hertz >= SlowestCounted)) return AutosetState.maxTimebaseIndex;
    return Autoset_TimebaseForFrequency(k, hertz, fromFastest);
}

int Autoset_PeriodsOnScreen(int timebase, double hertz) {
    constexpr double LeastCounted = 10;
    constexpr int TooMany = 600;
    constexpr int FastTimebase = 6;
    const double periods =
        std::max(hertz, LeastCounted) * 10 * static_cast<double>(NanosecondsPerDivision(timebase)) * 1e-9;
    // Limited before the conversion, so that a huge count cannot overflow the int.
    const int n = static_cast<int>(std::min(periods, 32767.0));
    if (n <= 0 || (n > TooMany && timebase > FastTimebase)) return 0;
    return n;
}

AutosetBand Autoset_Band(int bands, int slot) {
    // Entries not listed are 0, so a slot beyond the band count is centred. Of four bands, the top
    // one spans 80 codes about 60, from 20 to 100.
    static constexpr std::array<std::array<int, 4>, 4> Centres{{{0}, {50, -50}, {50, 0, -50}, {60, 20, -20, -60}}};
    static constexpr std::array<int, 4> Spans{200, 95, 95, 80};
    const auto n = static_cast<std::size_t>(std::clamp(bands, 1, 4) - 1);
    return {Centres[n][static_cast<std::size_t>(std::clamp(slot, 0, 3))], Spans[n]};
}

Arrangement Autoset_Arrange(float high, float low, Coupling coupling, FitMode fit, AutosetBand band, ScaleLimits limits,
                            const std::function<int(int scale)>& positionLimit) {
    const bool dcCoupled = coupling == Coupling::Dc;
    const float middle = (high + low) / 2;
    // Fitting the screen keeps 0 V in view, so the shown range is stretched to include it.
    const float shownHigh = fit == FitMode::FitScreen ? std::max(high, 0.0f) : high;
    const float shownLow = fit == FitMode::FitScreen ? std::min(low, 0.0f) : low;
    const float swing = shownHigh - shownLow;
    for (int s = limits.lowest; s <= limits.highest; ++s) {
        const int limit = positionLimit(s);
        const float perCode = Autoset_VoltsPerDiv(s) / PixelsPerDivision;
        const int w = static_cast<int>(swing / perCode);
        const int m = static_cast<int>(middle / perCode);
        // The most sensitive scale that fits wins. The highest is accepted even if the signal is
        // too large for it, so the return after the loop serves only empty limits.
        if (s != limits.highest && (w > band.span || (dcCoupled && std::abs(m) > limit))) continue;
        int position = band.centre;
        if (fit == FitMode::AcPriority) {
            constexpr int CentredEnough = 5;
            if (coupling != Coupling::Ac && std::abs(m) > CentredEnough) position = band.centre - m;
        } else {
            // Centres the shown range in its band. At 0.0625 V per code, levels of 3 V and 0 V are
            // 48 codes apart; with the band centre at 50 the position is 26, and the signal covers
            // 26 to 74.
            position = band.centre - (w / 2 + static_cast<int>(shownLow / perCode));
        }
        return {s, std::clamp(position, -limit, limit)};
    }
    return {limits.highest, 0};
}

int Autorange_ScaleForBand(int scale, int position, ChannelExtremes extremes, int bandTop, int bandBottom,
                           ScaleLimits limits) {
    constexpr int OneSideEdge = 105;
    constexpr int Margin = 2;
    constexpr int SensitiveEnough = 3;
    int max = extremes.max;
    int min = extremes.min;
    int top = bandTop - Margin;
    int bottom = bandBottom + Margin;
    int outerTop = bandTop;
    int outerBottom = bandBottom;
    if (extremes.maxClipped() || extremes.minClipped()) {
        // A mark is no usable code, so a clipped side counts as 128, just off the screen, and the
        // edges widen to 105 for both tests.
        if (extremes.maxClipped()) max = extremes.max > 0 ? 128 : -128;
        if (extremes.minClipped()) min = extremes.min > 0 ? 128 : -128;
        top = outerTop = OneSideEdge;
        bottom = outerBottom = -OneSideEdge;
    }
    const auto fits = [&](float ratio, int upper, int lower) {
        // A scale change stretches the signal about its zero level at `position`, not about the
        // screen centre.
        return static_cast<float>(max - position) * ratio + static_cast<float>(position) <= static_cast<float>(upper) &&
               static_cast<float>(min - position) * ratio + static_cast<float>(position) >= static_cast<float>(lower);
    };
    // Growing needs 2 codes to spare inside the band, so that the scale does not hop back and
    // forth. With band edges at 100 and -100, position 0 and a ratio of 2, a maximum of 45 grows
    // to 90 and passes; 50 would reach 100, over 98, and stays.
    if (scale > SensitiveEnough && scale - 1 >= limits.lowest && fits(Autoset_StepRatio(scale - 1), top, bottom)) {
        return scale - 1;
    }
    const bool leaves = extremes.maxClipped() || extremes.minClipped() || max > bandTop || min < bandBottom;
    if (leaves && scale < limits.highest && fits(1 / Autoset_StepRatio(scale), outerTop, outerBottom)) {
        return scale + 1;
    }
    return scale;
}
