// The range rules of every generator parameter, and their report.
#include "scope/awg/awg_limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "base/text.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/awg/awg_steps.h"
#include "scope/core/system_settings.h"
#include "scope/dmm/companion_link.h"
#include "scope/ui/language.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

using W = AwgWaveform;

using Range = AwgLimits;

constexpr Range FastFrequencies{0.1, 25e6};    // arbitrary and sine
constexpr Range EdgeFrequencies{0.1, 15e6};    // square and pulse
constexpr Range SlowFrequencies{0.1, 1e6};     // ramp and the built-in shapes
constexpr Range FixedFrequency{1, 1};          // DC and noise
constexpr double BurstFrequencyMargin = 2e-7;  // Hz above cycles / period

// Vpp into 50 ohms by model index; a high-impedance load sees twice as much. A companion powered from the USB port
// gives less, and goes lower than the built-in generator.
constexpr std::array<float, 2> MaxAmplitudes{10.0f, 2.5f};
constexpr std::array<float, 2> MaxPoweredAmplitudes{10.0f, 2.0f};
constexpr float MinBuiltInAmplitude = 0.01f;
constexpr float MinCompanionAmplitude = 0.001f;
constexpr float HighImpedanceFactor = 2;
// Second entry of the amplitude arrays, also used for a companion whose model is not 0.
constexpr int BuiltInModelIndex = 1;

constexpr const char* UpperClip = "value clipped to upper limit";
constexpr const char* LowerClip = "value clipped to lower limit";

constexpr int FinestStepDigit = 9;  // the highest cursor digit of a frequency that allows every digit

bool CheckRange(int revert, double old, AwgParam param);

// The text names the side that was passed, so callers must decide above or below before they
// overwrite the value.
void ReportClip(bool above) { Msg_Show(Message::DataOutOfRange, above ? UpperClip : LowerClip); }

// Frequency ranges by the frequency at which a step of the table sets in: {from, lower, upper}.
struct Band {
    double from, lower, upper;
};
// Bands run from the highest start down and end at 0, because FromBands takes the first one that
// fits. A square at 3 MHz falls in the 2 MHz band and may hop between 10 Hz and 10 MHz.
constexpr std::array SquareHopBands{Band{10e6, 10, 15e6}, Band{2e6, 10, 10e6}, Band{1e6, 1, 2e6}, Band{200e3, 1, 1e6},
                                    Band{0, 0.1, 200e3}};
constexpr std::array RampHopBands{Band{200e3, 1, 1e6}, Band{0, 0.1, 200e3}};

// The last band also serves as the fallback for a frequency below every start.
double FromBands(std::span<const Band> bands, double f, bool upper) {
    for (const Band& band : bands) {
        if (f >= band.from) return upper ? band.upper : band.lower;
    }
    return upper ? bands.back().upper : bands.back().lower;
}

// Resolutions and margins by frequency, from the top: {from, value}.
struct Step {
    double from, value;
};
// Serves both as snapping step and as margin unit while the frequency is being swept or modulated.
// It turns coarse at half the frequency of the plain steps or earlier.
constexpr std::array ModulatedDutySteps{Step{5e6, 10}, Step{1e6, 5}, Step{500e3, 1}, Step{100e3, 0.5}, Step{0, 0.1}};
constexpr std::array PlainDutySteps{Step{10e6, 10}, Step{2e6, 5}, Step{1e6, 1}, Step{200e3, 0.5}, Step{0, 0.1}};
// The margin has a table of its own without modulation, finer graded than the snapping steps. At
// 12 MHz the step is 10 but the margin unit 15.
constexpr std::array PlainDutyUnits{Step{10e6, 15}, Step{5e6, 10},    Step{2e6, 5},     Step{1e6, 2},
                                    Step{500e3, 1}, Step{200e3, 0.5}, Step{100e3, 0.2}, Step{0, 0.1}};
constexpr double FineSymmetryBelow = 200e3;

double FromSteps(std::span<const Step> steps, double f) {
    for (const Step& step : steps) {
        if (f >= step.from) return step.value;
    }
    return steps.back().value;
}

bool SweptOrFm(const AwgChannelSettings& s) {
    return s.sweep.on || (s.modulation.on && AwgModType{s.modulation.type} == AwgModType::Fm);
}

// Looks at the kind of burst, not at whether burst is on, so the burst limits in LimitsOf hold
// while the burst is still being set up.
bool TimedCycleBurst(const AwgChannelSettings& s) { return s.burst.gated == 0 && s.burst.trigger == 1; }

// Limits depend on the other settings of the moment, so they have to be fetched again after any of
// those changes.
Range LimitsOf(int output, AwgParam param) {
    const AwgChannelSettings& s = Awg_Output(output);
    const AwgWaveform w = Awg_WaveformOf(output);
    const double f = Awg_ActiveFrequency(output);
    const auto sweepLimit = [&](bool upper) {
        if (w == W::Sine) return upper ? FastFrequencies.upper : 0.1;
        if (w == W::Square) return upper ? EdgeFrequencies.upper : 0.1;
        if (w == W::Ramp) return upper ? SlowFrequencies.upper : 0.1;
        // Shapes other than sine, square and ramp have no sweep range: both limits are 0, which
        // pins start and stop to 0.
        return 0.0;
    };
    switch (param) {
    case AwgParam::PulseWidth:
        // Above 10 kHz the pulse keeps 20 ns clear at either end of the period: 20 to 980 ns at 1
        // MHz. Below that it spans 2 to 16383 parts of 16384 of the period, about 0.122 to 999.94
        // us at 1 kHz.
        return f > 10e3 ? Range{2e-8, 1 / f - 2e-8} : Range{2 / (16384 * f), 16383 / (16384 * f)};
    case AwgParam::SampleRate: return {0.2, 200e6};
    case AwgParam::AmFrequency:
    case AwgParam::FmFrequency:
    case AwgParam::FskRate:
    case AwgParam::PmFrequency:
    case AwgParam::SumFrequency: return {1, 200e3};
    case AwgParam::FmDeviation: return {Awg_FmDeviationLimit(output, false), Awg_FmDeviationLimit(output, true)};
    case AwgParam::FskHop: return {Awg_FskHopLimit(output, false), Awg_FskHopLimit(output, true)};
    case AwgParam::SweepStart:
    case AwgParam::SweepStop: return {sweepLimit(false), sweepLimit(true)};
    case AwgParam::SweepTime: return {5e-6, 10};
    case AwgParam::SweepSpan: {
        // The span may reach as far as the nearer sweep limit on both sides of the centre. A sine
        // centred on 1 MHz allows just under 2 MHz, bounded from below. A negative span is a
        // downward sweep, so the range is symmetric.
        const double upper =
            std::min(2 * (s.sweep.centre - sweepLimit(false)), 2 * (sweepLimit(true) - s.sweep.centre));
        return {-upper, upper};
    }
    case AwgParam::SweepCentre: {
        // The absolute value is needed as a downward sweep has a negative span. With a 2 MHz span
        // the centre of a sine may go up to 24 MHz.
        const double half = std::abs(s.sweep.span) / 2;
        return {sweepLimit(false) + half, sweepLimit(true) - half};
    }
    case AwgParam::MarkerFrequency:
        // Start lies above stop in a downward sweep, so the two are put in order first.
        return {std::min(s.sweep.start, s.sweep.stop), std::max(s.sweep.start, s.sweep.stop)};
    case AwgParam::BurstCycles:
        // Leaves one cycle of the burst period free: at 1 kHz with a period of 10 ms the limit is
        // just over 9. The small addition to the frequency keeps rounding from losing a whole
        // cycle.
        if (TimedCycleBurst(s)) return {1, std::min((f + 3e-4) * s.burst.period - 1, 65536.0)};
        return {1, 65536};
    case AwgParam::BurstPeriod:
        // The period must hold the delay, all cycles and 0.3 ms of rest: 5 cycles at 1 kHz without
        // delay need 5.3 ms. It never goes below 1 ms.
        if (TimedCycleBurst(s)) return {std::max(s.burst.delay + s.burst.cycles / f + 3e-4, 0.001), 500};
        return {0.001, 500};
    case AwgParam::BurstDelay:
        // The same sum solved for the delay: a period of 5.5 ms with 5 cycles at 1 kHz leaves 0.2
        // ms. Longer periods run into the fixed upper limit.
        if (TimedCycleBurst(s)) return {0, std::min(s.burst.period - s.burst.cycles / s.frequency - 3e-4, 6.5535e-4)};
        return {0, 6.5535e-4};
    case AwgParam::CouplingOffset:
    case AwgParam::CouplingRatio: {
        // Ratio and offset always mean the second output against the first, f2 / f1 and f2 - f1,
        // whichever output is edited. The edited output keeps its frequency and the range comes
        // from the limits of the other one. With f1 at 1 kHz and a sine on the second output, the
        // ratio runs from 0.0001 to 25000.
        const bool ratio = param == AwgParam::CouplingRatio;
        const int other = 1 - output;
        const double low = Awg_FrequencyLimit(other, false), high = Awg_FrequencyLimit(other, true);
        const double f1 = Awg_Output(0).frequency, f2 = Awg_Output(1).frequency;
        Range range = output == 0 ? (ratio ? Range{low / f1, high / f1} : Range{low - f1, high - f1})
                                  : (ratio ? Range{f2 / high, f2 / low} : Range{f2 - high, f2 - low});
        if (range.lower > range.upper) std::swap(range.lower, range.upper);
        return range;
    }
    // Wide enough that a parameter without a rule passes unchanged.
    default: return {-1e300, 1e300};
    }
}

// The FM rule after the deviation's own clamp: the swing stays inside the carrier's limits.
void KeepDeviationInside(int output) {
    AwgChannelSettings& s = Awg_Output(output);
    double deviation = s.modulation.fmDeviation;
    const double carrier = s.frequency, limit = Awg_FrequencyLimit(output, true);
    if (deviation > carrier) deviation = carrier;
    // A sine at 20 MHz with a deviation of 12 MHz would reach 32 MHz; the deviation is cut to the
    // 5 MHz left below the limit.
    if (carrier + deviation > limit) {
        if (carrier < limit) {
            if (deviation > limit - carrier) deviation = limit - carrier;
        } else {
            // A carrier at or above its limit leaves no room upwards, so the smallest deviation is
            // taken instead of 0 or a negative one.
            deviation = Awg_FmDeviationLimit(output, false);
        }
    }
    s.modulation.fmDeviation = deviation;
}

}  // namespace

// Shapes that are not named here get the slow range. DC and noise have equal limits of 1, which
// callers avoid clamping to by leaving early for these two shapes.
double Awg_FrequencyLimit(int output, bool upper) {
    const AwgWaveform w = Awg_WaveformOf(output);
    Range range = SlowFrequencies;
    if (w == W::Arbitrary || w == W::Sine)
        range = FastFrequencies;
    else if (w == W::Square || w == W::Pulse)
        range = EdgeFrequencies;
    else if (w == W::Dc || w == W::Noise)
        range = FixedFrequency;
    return upper ? range.upper : range.lower;
}

// The upper limits are half of the shape's highest frequency. Shapes not listed get 1 for both
// limits, which fixes their deviation.
double Awg_FmDeviationLimit(int output, bool upper) {
    switch (Awg_WaveformOf(output)) {
    case W::Sine: return upper ? 12.5e6 : 0.1;
    case W::Square: return upper ? 7.5e6 : 0.1;
    case W::Ramp: return upper ? 500e3 : 0.1;
    default: return 1;
    }
}

// For square and ramp the range follows the carrier's present frequency, so a new carrier can put
// a stored hop frequency out of range.
double Awg_FskHopLimit(int output, bool upper) {
    const double f = Awg_Output(output).frequency;
    switch (Awg_WaveformOf(output)) {
    case W::Sine: return upper ? FastFrequencies.upper : 0.1;
    case W::Square: return FromBands(SquareHopBands, f, upper);
    case W::Ramp: return FromBands(RampHopBands, f, upper);
    default: return 1;
    }
}

int Awg_ModelIndex() {
    if (AwgBackend == AwgBackendKind::BuiltIn || !Comp_GeneratorAttached()) return BuiltInModelIndex;
    const int model = Comp_AttachedGenerator().model;
    return model == 0 ? 0 : BuiltInModelIndex;
}

// For index 1 without USB power this gives 2.5 Vpp into 50 ohms and 5 Vpp into high impedance.
float Awg_MaxAmplitude(int output) {
    const bool powered = SystemSettings.usbPortMode == UsbPortMode::UsbPower;
    const float most = (powered ? MaxPoweredAmplitudes : MaxAmplitudes)[static_cast<std::size_t>(Awg_ModelIndex())];
    return Awg_IsFiftyOhms(output) ? most : most * HighImpedanceFactor;
}

float Awg_MinAmplitude(int output) {
    const float least = AwgBackend == AwgBackendKind::BuiltIn ? MinBuiltInAmplitude : MinCompanionAmplitude;
    return Awg_IsFiftyOhms(output) ? least : least * HighImpedanceFactor;
}

// Half of what the amplitude leaves free, so that the peaks stay inside the maximum: 5 Vpp at most
// with 3 Vpp set allows 1 V either way. DC counts as amplitude 0. The absolute value keeps the
// bound from going negative, which std::clamp in Awg_ClampOffset could not take.
float Awg_OffsetBound(int output) {
    const float amplitude = Awg_WaveformOf(output) == W::Dc ? 0.0f : Awg_Output(output).amplitude;
    return std::abs((Awg_MaxAmplitude(output) - amplitude) / 2);
}

// Limits the offset without a message, unlike the check in CheckRange.
void Awg_ClampOffset(int output) {
    const float bound = Awg_OffsetBound(output);
    float& offset = Awg_Output(output).offset;
    offset = std::clamp(offset, -bound, bound);
}

double Awg_PulseDutyStep(int output) {
    const AwgChannelSettings& s = Awg_Output(output);
    return FromSteps(SweptOrFm(s) ? std::span<const Step>(ModulatedDutySteps) : PlainDutySteps, s.frequency);
}

// This is the unit of the margin; Awg_FitPulseDuty keeps twice this value free at both ends.
double Awg_PulseDutyMargin(int output) {
    const AwgChannelSettings& s = Awg_Output(output);
    return FromSteps(SweptOrFm(s) ? std::span<const Step>(ModulatedDutySteps) : PlainDutyUnits, s.frequency);
}

double Awg_RampSymmetryStep(int output) { return Awg_Output(output).frequency >= FineSymmetryBelow ? 0.5 : 0.1; }

// Snaps by looking at the last digit. At 0.5 a value ending in .5 stays and others go to a whole
// number: 12.3 gives 12 and 12.7 gives 13. At 1, 12.5 goes up to 13. At 5, 44 gives 40, 45 stays
// and 47 gives 50; at 10, 45 goes up to 50. Other resolutions return the value unchanged.
double Awg_SnapPercent(double value, double resolution) {
    const auto byTens = [](double whole, int digit, bool upFromFive) {
        return (upFromFive ? digit > 4 : digit > 5) ? whole - digit + 10 : whole - digit;
    };
    if (resolution == 0.5 || resolution == 1) {
        float tenths = static_cast<float>(value * 10);
        Awg_RoundToDigits(tenths, 1);
        const int digit = static_cast<int>(tenths) % 10;
        if (resolution == 0.5 && digit == 5) return value;
        const bool up = resolution == 1 ? digit > 4 : digit > 5;
        return (up ? tenths + 10 - digit : tenths - digit) / 10;
    }
    if (resolution == 5 || resolution == 10) {
        const double whole = std::trunc(value);
        const int digit = static_cast<int>(whole) % 10;
        if (resolution == 5 && digit == 5) return value;
        return byTens(whole, digit, resolution == 10);
    }
    return value;
}

namespace {

// The frequency limits of an output; a timed burst needs time for its cycles.
Range FrequencyRange(int output) {
    const AwgChannelSettings& s = Awg_Output(output);
    Range range{Awg_FrequencyLimit(output, false), Awg_FrequencyLimit(output, true)};
    if (s.burst.on && !s.burst.infinite && s.burst.trigger == 1) {
        // The cycles must fit in the burst period: 5 cycles in 10 ms need a little more than 500
        // Hz. The shape's own lower limit still holds if it is higher.
        range.lower = std::max(range.lower, s.burst.cycles / s.burst.period + BurstFrequencyMargin);
    }
    return range;
}

}  // namespace

// Frequency is given by shape alone, without the higher lower limit that FrequencyRange sets for a
// timed burst.
AwgLimits Awg_ParamLimits(int output, AwgParam param) {
    switch (param) {
    case AwgParam::Frequency: return {Awg_FrequencyLimit(output, false), Awg_FrequencyLimit(output, true)};
    case AwgParam::Amplitude:
        // The offset counts twice, as it moves both peaks: 5 Vpp at most with an offset of 1 V
        // leaves 3 Vpp.
        return {Awg_MinAmplitude(output), Awg_MaxAmplitude(output) - 2 * std::abs(Awg_Output(output).offset)};
    case AwgParam::Offset: return {-Awg_OffsetBound(output), Awg_OffsetBound(output)};
    default: return LimitsOf(output, param);
    }
}

namespace {

// The preset of the decade below a frequency: 1 below 1 Hz up to 9 below 100 MHz.
constexpr std::array<double, 9> PresetDecadesBelow{1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

}  // namespace

// Always brings the frequency inside its range, then updates what depends on it: the user's copy,
// the preset and the fitted duty, symmetry and deviation.
void Awg_FitFrequency(int output) {
    const AwgWaveform w = Awg_WaveformOf(output);
    if (w == W::Dc || w == W::Noise) return;
    AwgChannelSettings& s = Awg_Output(output);
    const Range range = FrequencyRange(output);
    if (s.frequency < range.lower || s.frequency > range.upper) {
        // The report names the parameter, not the direction of the clip.
        Msg_Show(Message::DataOutOfRange, Translate(N_("Frequency")));
        s.frequency = std::clamp(s.frequency, range.lower, range.upper);
    }
    s.userFrequency = s.frequency;
    for (std::size_t preset = 0; preset < PresetDecadesBelow.size(); ++preset) {
        // The first bound above the frequency wins: 5 kHz is below 10 kHz, the fifth entry, and
        // gives preset 5. Exactly 1 kHz gives 5 as well.
        if (s.frequency < PresetDecadesBelow[preset]) {
            s.frequencyPreset = static_cast<std::uint8_t>(preset + 1);
            break;
        }
    }
    // These three work on the current channel, not on the output passed in.
    Awg_FitPulseDuty();
    Awg_FitRampSymmetry();
    Awg_FitFmDeviation();
}

// The parameter is selected for the length of the check and then put back, so the user's choice in
// the menu survives. With revert 0 a width outside its range moves to the nearest limit.
void Awg_CheckPulseWidth() {
    const AwgParam kept = Awg_CurrentParam();
    Awg_SelectParam(AwgParam::PulseWidth);
    Awg_CheckParamRange(0, 0, AwgParam::PulseWidth);
    Awg_SelectParam(kept);
}

// Outside the range, clamp sets the nearest limit, revert puts back the old value, and with
// neither the value stays and is just reported. The result tells whether the value was outside,
// whatever was done about it.
bool Awg_CheckFrequency(int revert, double old, int output, bool clamp) {
    const AwgWaveform w = Awg_WaveformOf(output);
    if (w == W::Dc || w == W::Noise) return false;
    AwgChannelSettings& s = Awg_Output(output);
    const auto [lower, upper] = FrequencyRange(output);
    const AwgParam param = s.rateMode == 1 ? AwgParam::ArbFrequency : AwgParam::Frequency;
    double field = Awg_ParamValue(output, param);
    const bool above = field > upper, outside = above || field < lower;
    if (outside) {
        if (revert != 0) field = old;
        // Comes after the revert, so clamp wins when both are asked for.
        if (clamp) field = above ? upper : lower;
        Awg_SetParamValue(output, param, field);
        ReportClip(above);
    }
    // The user's copy follows just when the caller settles the value; a plain check leaves it
    // alone.
    if (revert != 0 || clamp) {
        if (s.rateMode == 1)
            s.userArbFrequency = field;
        else
            s.userFrequency = field;
    }
    Awg_FitPulseDuty();
    Awg_FitRampSymmetry();
    Awg_FitFmDeviation();
    return outside;
}

void Awg_TruncateToStepDigit(int output, AwgParam param) {
    if (!Awg_ParamIsFrequencyLike(param)) return;
    const AwgParam kept = Awg_CurrentParam();
    // Awg_StepDigitLimit takes no parameter and goes by the selected one, hence the brief change
    // of selection.
    Awg_SelectParam(param);
    const int highest = Awg_StepDigitLimit();
    Awg_SelectParam(kept);
    if (highest == FinestStepDigit) return;
    double value = Awg_ParamValue(output, param);
    Awg_RoundToDigitsDouble(value, 1);
    const auto tenths = static_cast<std::int64_t>(value * 10);
    // Works in tenths. One digit short of the finest, 1234.5 loses its tenth and gives 1234; with
    // fewer digits allowed, the ones go too and it gives 1230.
    const std::int64_t rest = tenths % (highest == FinestStepDigit - 1 ? 10 : 100);
    Awg_SetParamValue(output, param, static_cast<double>(tenths - rest) / 10);
}

// The range comes first and the digits second, so the truncation works on the value that the check
// has settled. Its result does not show in the return value, which speaks of the range alone.
bool Awg_CheckParamRange(int revert, double old, AwgParam param) {
    const bool outside = CheckRange(revert, old, param);
    // The frequency-like values keep no digits finer than the output allows, and neither does the knob's cursor.
    if (param == AwgParam::Frequency || param >= AwgParam::PulseWidth) {
        Awg_TruncateToStepDigit(Awg_CurrentChannel(), param);
        const AwgParam kept = Awg_CurrentParam();
        Awg_SelectParam(param);
        Awg_ClampStepDigit();
        Awg_SelectParam(kept);
    }
    return outside;
}

namespace {

bool CheckRange(int revert, double old, AwgParam param) {
    const int output = Awg_CurrentChannel();
    AwgChannelSettings& s = Awg_Output(output);
    const AwgWaveform w = Awg_WaveformOf(output);
    switch (param) {
    // Without clamp, so an outside frequency is reported and goes back to the old value just when
    // revert is set.
    case AwgParam::Frequency: return Awg_CheckFrequency(revert, old, output, false);
    case AwgParam::Amplitude: {
        if (w == W::Dc) return false;
        // For these shapes a new amplitude takes precedence: the offset gives way without a
        // message. At 5 Vpp at most, raising the amplitude to 4 pulls an offset of 1 V down to 0.5
        // V.
        if ((w == W::Ramp || w == W::Noise) && revert == 0) {
            const float bound = std::abs((Awg_MaxAmplitude(output) - s.amplitude) / 2);
            s.offset = std::clamp(s.offset, -bound, bound);
            return false;
        }
        const float upper = std::abs(Awg_MaxAmplitude(output) - 2 * std::abs(s.offset));
        const float lower = Awg_MinAmplitude(output);
        const float before = s.amplitude;
        if (before > upper)
            s.amplitude = upper;
        else if (before < lower)
            s.amplitude = lower;
        if (s.amplitude == before) return false;
        ReportClip(before > upper);
        // The old value replaces the limit set above; the limit was still needed to find out
        // whether the value was outside.
        if (revert != 0) s.amplitude = static_cast<float>(old);
        return true;
    }
    case AwgParam::Offset: {
        const float bound = Awg_OffsetBound(output);
        // The level is all that the picture of a DC output shows, so it is redrawn for an offset
        // within range too.
        if (w == W::Dc)
            AwgPanelRequest.raise(output == 0 ? AwgPanel::WavePictureOutput1 : AwgPanel::WavePictureOutput2);
        if (std::abs(s.offset) <= bound) return false;
        ReportClip(s.offset > bound);
        // With revert 0 the offset stays as entered after the report; Awg_ClampOffset is the call
        // that limits it.
        if (revert != 0) s.offset = static_cast<float>(old);
        return true;
    }
    case AwgParam::ArbFrequency: return false;
    default: break;
    }
    const double before = Awg_ParamValue(output, param);
    const Range range = LimitsOf(output, param);
    double value = before > range.upper ? range.upper : before < range.lower ? range.lower : before;
    Awg_SetParamValue(output, param, value);
    // Start and stop are stored alongside centre and span, so an edit of one pair must rework the
    // other or the two would describe different sweeps.
    if (param == AwgParam::SweepStart || param == AwgParam::SweepStop) Awg_SweepCentreFromEdges(output);
    if (param == AwgParam::SweepSpan || param == AwgParam::SweepCentre) Awg_SweepEdgesFromCentre(output);
    if (param == AwgParam::FmDeviation) KeepDeviationInside(output);
    // Read again because KeepDeviationInside may have lowered the deviation below the limit just
    // set.
    value = Awg_ParamValue(output, param);
    // A sample rate is limited too, but without a message, and the caller is told that nothing
    // changed.
    const bool changed = value != before && param != AwgParam::SampleRate;
    if (changed) {
        // A value that came down was above its upper limit.
        ReportClip(value < before);
        if (revert != 0) Awg_SetParamValue(output, param, old);
    }
    return changed;
}

}  // namespace

// Snaps first and limits second, so the result always respects the margin. For a plain pulse at 12
// MHz the margin is 2 x 15 = 30: a duty of 85 snaps to 90 and is then held at 70.
void Awg_FitPulseDuty() {
    const int output = Awg_CurrentChannel();
    if (Awg_WaveformOf(output) != W::Pulse) return;
    AwgChannelSettings& s = Awg_Output(output);
    const double margin = 2 * Awg_PulseDutyMargin(output);
    const auto duty =
        static_cast<float>(std::clamp(Awg_SnapPercent(s.duty, Awg_PulseDutyStep(output)), margin, 100 - margin));
    // Nothing is redrawn when the duty already fits.
    if (duty == s.duty) return;
    s.duty = duty;
    AwgPanelRequest.raise(output == 0 ? AwgPanel::WavePictureOutput1 : AwgPanel::WavePictureOutput2);
}

void Awg_FitRampSymmetry() {
    const int output = Awg_CurrentChannel();
    if (Awg_WaveformOf(output) != W::Ramp || Awg_RampSymmetryStep(output) != 0.5) return;
    AwgChannelSettings& s = Awg_Output(output);
    const auto symmetry = static_cast<float>(Awg_SnapPercent(s.symmetry, 0.5));
    if (symmetry == s.symmetry) return;
    s.symmetry = symmetry;
    AwgPanelRequest.raise(output == 0 ? AwgPanel::WavePictureOutput1 : AwgPanel::WavePictureOutput2);
}

// The first bound keeps carrier plus deviation under the upper limit; if that already holds, the
// second keeps carrier minus deviation from going below 0. A carrier of 1 MHz thus cuts a
// deviation of 2 MHz to 1 MHz.
void Awg_FitFmDeviation() {
    const int output = Awg_CurrentChannel();
    AwgChannelSettings& s = Awg_Output(output);
    const double upper = Awg_FrequencyLimit(output, true), f = s.frequency;
    if (s.modulation.fmDeviation + f > upper)
        s.modulation.fmDeviation = upper - f;
    else if (s.modulation.fmDeviation > f)
        s.modulation.fmDeviation = f;
}

// The sign of the span gives the direction: centre 1 MHz with span -200 kHz starts at 1.1 MHz and
// stops at 0.9 MHz.
void Awg_SweepEdgesFromCentre(int output) {
    AwgSweepSettings& sweep = Awg_Output(output).sweep;
    sweep.start = sweep.centre - sweep.span / 2;
    sweep.stop = sweep.centre + sweep.span / 2;
}

// The reverse of Awg_SweepEdgesFromCentre. The span keeps its sign, so a start above the stop
// stays a downward sweep.
void Awg_SweepCentreFromEdges(int output) {
    AwgSweepSettings& sweep = Awg_Output(output).sweep;
    sweep.centre = (sweep.start + sweep.stop) / 2;
    sweep.span = sweep.stop - sweep.start;
}
