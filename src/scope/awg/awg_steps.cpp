// Value steps of the generator's parameters, shared by the knob, the menus and the remote commands.
#include "scope/awg/awg_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/display/redraw.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/badges.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

using P = AwgParam;
using W = AwgWaveform;

constexpr int FrequencyDecimals = 6;  // microhertz
constexpr int LevelDecimals = 3;      // millivolts
constexpr int TimeDecimals = 9;
constexpr double HalfTurn = 180;        // degrees
constexpr double PhaseResolution = 10;  // steps a degree

// The digit layout that the knob steps: integer digits, and whether the step at a position p is 10^(digits - p)
// (single-precision levels, the span and the coupling values) or 10^(digits - 1 - p).
struct DigitLayout {
    // With 8 digits, position 0 steps by 10^8 if fromDigits is set and by 10^7 if not.
    int digits;
    bool fromDigits;
};
// Rows stand in the order of AwgParam, as in InitialDigits and Senders. A forgotten row at the end
// would still compile and leave a layout of zero digits, so a new parameter needs an entry in all
// three tables.
constexpr std::array<DigitLayout, AwgParamCount> Layouts{{
    {8, false}, {2, true},  {2, true},  {8, false}, {8, false}, {9, false}, {6, false}, {8, false},
    {6, false}, {8, false}, {6, false}, {6, false}, {6, false}, {8, false}, {8, false}, {2, false},
    {8, true},  {8, false}, {8, false}, {5, false}, {3, false}, {1, false}, {8, true},  {4, true},
}};

// The exponent of the step at cursor position 0 of a parameter's digit layout.
int TopExponent(AwgParam param) {
    const DigitLayout layout = Layouts[static_cast<int>(param)];
    return layout.fromDigits ? layout.digits : layout.digits - 1;
}

// Cursor positions of the knob, per output and parameter; they live in memory only.
constexpr std::array<std::uint8_t, AwgParamCount> InitialDigits{4, 2, 2, 12, 4, 5, 3, 5, 3, 5, 4, 3,
                                                                3, 5, 4, 1,  5, 5, 5, 4, 4, 9, 8, 4};
// Each output has its own copy. The frequency starts at position 4, a step of 10^(7 - 4) = 1000
// Hz.
std::array<std::array<std::uint8_t, AwgParamCount>, AwgOutputCount> StepDigits{InitialDigits, InitialDigits};

// The sender of each parameter, in the order of AwgParam.
using Sender = void (*)();
// The arbitrary frequency and the sample rate share one sender, because a change of either also
// changes the other.
constexpr std::array<Sender, AwgParamCount> Senders{
    Awg_SendFrequency,   Awg_SendAmplitude,   Awg_SendOffset,         Awg_SendPulseWidth,      Awg_SendArbApply,
    Awg_SendArbApply,    Awg_SendAmFrequency, Awg_SendFmDeviation,    Awg_SendFmFrequency,     Awg_SendFskHop,
    Awg_SendFskRate,     Awg_SendPmFrequency, Awg_SendSumFrequency,   Awg_SendSweepStart,      Awg_SendSweepStop,
    Awg_SendSweepTime,   Awg_SendSweepSpan,   Awg_SendSweepCentre,    Awg_SendMarkerFrequency, Awg_SendBurstCycles,
    Awg_SendBurstPeriod, Awg_SendBurstDelay,  Awg_SendCouplingOffset, Awg_SendCouplingRatio,
};

void Send(AwgParam param) { Senders[static_cast<int>(param)](); }

AwgPanel ParamsLine(int output) { return output == 0 ? AwgPanel::ParamsOutput1 : AwgPanel::ParamsOutput2; }

// The levels are stored in single precision, so they are rounded as floats and not as doubles.
bool IsLevel(AwgParam param) { return param == P::Amplitude || param == P::Offset; }

// After a change of waveform the settings it depends on are brought into its limits; the amplitude keeps at least its
// least value, and the offset then gives way, so that no output is left without a swing.
void RecheckLevels(int output) {
    AwgChannelSettings& s = Awg_Output(output);
    // DC has no swing to protect, so only its offset is limited.
    if (Awg_WaveformOf(output) != W::Dc) {
        // The offset uses up room on both sides of zero, hence twice its size: with a most of 10
        // Vpp and an offset of 4 V, 2 Vpp are left, and an amplitude of 6 Vpp comes down to 2.
        const float upper = std::abs(Awg_MaxAmplitude(output) - 2 * std::abs(s.offset));
        // std::clamp is undefined when its upper bound is below its lower one, so the upper bound
        // is raised to the least amplitude first.
        s.amplitude = std::clamp(s.amplitude, Awg_MinAmplitude(output), std::max(upper, Awg_MinAmplitude(output)));
    }
    // This comes last because the offset has to fit the amplitude just settled.
    Awg_ClampOffset(output);
}

// By knob count, from -16 to 16.
constexpr int KnobCounts = 16;
// The entry for a count stands at count + 16, with the 0 of a resting knob in the middle. A count
// of 5 reads entry 21, which is 200, or 20.0 in the tenths that the result stands for.
constexpr std::array<std::int16_t, 2 * KnobCounts + 1> CoarseSteps{
    -900, -900, -900, -900, -900, -800, -700, -600, -500, -400, -300, -200, -50, -10, -3,  -1, 0,
    1,    3,    10,   50,   200,  300,  400,  500,  600,  700,  800,  900,  900, 900, 900, 900};
constexpr std::array<std::int16_t, 2 * KnobCounts + 1> FineSteps{
    -125, -125, -125, -125, -125, -125, -105, -104, -104, -103, -102, -101, -50, -10, -3,  -1, 0,
    1,    3,    10,   50,   101,  102,  103,  104,  105,  104,  125,  125,  125, 125, 125, 125};

int FromTable(const std::array<std::int16_t, 2 * KnobCounts + 1>& table, int count) {
    // Counts beyond 16 either way take the end entries, so the index stays within 0 to 32: -20
    // gives the same as -16.
    return table[static_cast<std::size_t>(std::clamp(count, -KnobCounts, KnobCounts) + KnobCounts)];
}

}  // namespace

int Awg_CoarseKnobSteps(int count) { return FromTable(CoarseSteps, count); }
int Awg_FineKnobSteps(int count) { return FromTable(FineSteps, count); }

// Burst cycles get the six decimals of the last return too, but Awg_CommitParam does not round
// them.
int Awg_ParamDecimals(AwgParam param) {
    if (IsLevel(param)) return LevelDecimals;
    if (param == P::PulseWidth || param == P::SweepTime || param == P::BurstPeriod || param == P::BurstDelay) {
        return TimeDecimals;
    }
    return FrequencyDecimals;
}

// The caller has already stored the new value; `old` is the one before it, which the range check
// is given. The order matters: round, check, update the dependent fields, apply the coupling, and
// only then send, so that the hardware gets the settled value.
void Awg_CommitParam(AwgParam param, double old) {
    const int output = Awg_CurrentChannel();
    Awg_SelectParam(param);
    if (IsLevel(param)) {
        float value = static_cast<float>(Awg_ParamValue(output, param));
        Awg_RoundToDigits(value, LevelDecimals);
        Awg_SetParamValue(output, param, value);
    } else if (param != P::BurstCycles) {
        double value = Awg_ParamValue(output, param);
        Awg_RoundToDigitsDouble(value, Awg_ParamDecimals(param));
        Awg_SetParamValue(output, param, value);
    }
    // The 0 says that there is no knob step to take back. The result is not used: unlike in
    // Awg_KnobStepParam, the value left by the check is sent in any case.
    Awg_CheckParamRange(0, old, param);
    // Copied after the check, so that it matches the frequency as the check left it.
    if (param == P::Frequency) Awg_Output(output).userFrequency = Awg_Output(output).frequency;
    if (param == P::ArbFrequency) Awg_SyncArbRate(AwgRateSync::FromFrequency);
    if (param == P::SampleRate) Awg_SyncArbRate(AwgRateSync::FromSampleRate);
    Awg_ApplyCoupling(output);
    AwgPanelRequest.raise(ParamsLine(output));
    Send(param);
}

void Awg_SyncArbRate(AwgRateSync kind) {
    AwgChannelSettings& s = Awg_Output(Awg_CurrentChannel());
    // An empty table counts as one point, which keeps the division below from dividing by zero.
    const double points = std::max<std::uint32_t>(s.arbPointCount, 1);
    // One of the two branches runs for each kind. With 1000 points, an arbitrary frequency of 2000
    // Hz sets a sample rate of 2,000,000; a sample rate of 500,000 sets a frequency of 500 Hz. The
    // derived value also replaces its user copy and clears its preset.
    if (kind != AwgRateSync::FromSampleRate) {
        s.sampleRate = s.userSampleRate = s.arbFrequency * points;
        s.sampleRatePreset = 0;
    }
    if (kind != AwgRateSync::FromFrequency) {
        s.arbFrequency = s.userArbFrequency = s.sampleRate / points;
        s.arbFrequencyPreset = 0;
    }
}

// The reference points into StepDigits, so writing through it moves the cursor. It belongs to the
// output that is current at the call and does not follow a later change of channel.
std::uint8_t& Awg_StepDigitPtr(AwgParam param) { return StepDigits[Awg_CurrentChannel()][static_cast<int>(param)]; }

// The exponent goes below zero for digits after the point: the burst delay starts at position 9
// with a top exponent of 0, which gives 10^-9, the last of its nine decimals.
int Awg_StepExponent(AwgParam param) { return TopExponent(param) - Awg_StepDigitPtr(param); }

void Awg_KnobStepParam(AwgParam param, int count) {
    const int output = Awg_CurrentChannel();
    // The selection has to come first, because Awg_ClampStepDigit works on the current parameter,
    // and the digit is read only after the cursor has been pulled back.
    Awg_SelectParam(param);
    Awg_ClampStepDigit();
    const int digit = StepDigits[output][static_cast<int>(param)];
    const double step = std::pow(10.0, TopExponent(param) - digit);
    const double old = Awg_ParamValue(output, param);
    // One digit step a call, whatever the speed of the knob.
    const int revert = std::clamp(count, -1, 1);
    // Subtracted because a positive count lowers the value: at 5000 Hz with a step of 1000, a
    // count of 3 becomes 1 and gives 4000 Hz.
    Awg_SetParamValue(output, param, old - revert * step);
    // When the check reports a limit, the step ends here and the commit, with its rounding and
    // sending, is left out.
    if (Awg_CheckParamRange(revert, old, param)) return;
    Awg_CommitParam(param, old);
}

void Awg_ChangeWaveform(AwgWaveform waveform) {
    const int output = Awg_CurrentChannel();
    AwgChannelSettings& s = Awg_Output(output);
    // Stored before anything else, since the checks below read the waveform back from the
    // settings.
    s.waveform = static_cast<std::uint8_t>(waveform);
    const auto type = AwgModType{s.modulation.type};
    switch (waveform) {
    case W::Sine:
    case W::Square:
    case W::Ramp: break;
    case W::Dc:
    case W::Noise:
        // Neither waveform has a carrier frequency to modulate or sweep; Awg_ModeAllowed refuses
        // them all modes.
        s.modulation.on = 0;
        s.sweep.on = 0;
        if (waveform == W::Noise) AwgSettingsBlock.coupling.frequencyCoupling = 0;
        break;
    default:
        // The remaining waveforms, pulse among them, cannot take FM or FSK, so the type falls back
        // to AM, which Awg_ModeAllowed grants them.
        if (type == AwgModType::Fm || type == AwgModType::Fsk) {
            s.modulation.type = static_cast<std::uint8_t>(AwgModType::Am);
            Awg_NoteModType(output);
        } else
            s.sweep.on = 0;
        break;
    }
    // The frequency is settled first because the limits of the pulse duty depend on it.
    Awg_FitFrequency(output);
    RecheckLevels(output);
    Awg_FitPulseDuty();
    Awg_FitRampSymmetry();
    Awg_ApplyCoupling(output);
    AwgPanelRequest.raise(output == 0 ? AwgPanel::WavePictureOutput1 : AwgPanel::WavePictureOutput2);
    // The panel is repainted only while at least one output is on; otherwise it is not shown.
    if (Awg_IsAnyOutputOn()) PanelPaintFlags.raise(Panel::Generator);
    Awg_SendFunction();
}

void Awg_SetPhase(int output, double degrees) {
    // Limited first, then cut to tenths: a large number cannot wrap round a narrow field.
    const double limited = std::clamp(degrees, -HalfTurn, HalfTurn);
    // The cut goes towards zero: 12.37 gives 12.3 and -12.37 gives -12.3, while 400 is limited to
    // 180.
    Awg_Output(output).phase = static_cast<float>(std::trunc(limited * PhaseResolution) / PhaseResolution);
    AwgPanelRequest.raise(ParamsLine(output));
    Awg_SendPhase();
}

void Awg_SetLoad(int output, AwgLoad load) {
    AwgChannelSettings& s = Awg_Output(output);
    // Setting the same load again must not scale the levels a second time.
    if (AwgLoad{s.highImpedance} == load) return;
    // A 50 ohm source gives half its open voltage into 50 ohms, so the same output reads 2 Vpp
    // there and 4 Vpp into a high impedance. Only the figures change with the load, not the drive.
    const float factor = load == AwgLoad::HighImpedance ? 2.0f : 0.5f;
    s.highImpedance = static_cast<std::uint8_t>(load);
    s.amplitude *= factor;
    s.offset *= factor;
    AwgPanelRequest.raise(ParamsLine(output));
    Awg_SendLoad();
}

void Awg_ToggleLoad(int output) {
    Awg_SetLoad(output, Awg_IsFiftyOhms(output) ? AwgLoad::HighImpedance : AwgLoad::FiftyOhms);
}

void Awg_SetOutputOn(int output, bool on) {
    Awg_Output(output).on = on ? 1 : 0;
    AwgPanelRequest.raise(output == 0 ? AwgPanel::TitleOutput1 : AwgPanel::TitleOutput2);
    // The panel flag below depends on both outputs: switching one off while the other is on
    // repaints the panel, and it is erased only when the last one goes off.
    Gui_UpdateBadge(Badge::Generator);
    (Awg_IsAnyOutputOn() ? PanelPaintFlags : PanelEraseFlags).raise(Panel::Generator);
    Awg_SendOutputState();
}

float Awg_FittedPulseDuty(int output, double percent) {
    const double unit = Awg_PulseDutyMargin(output);
    const double snapped = Awg_SnapPercent(percent, Awg_PulseDutyStep(output));
    // The limits come after the snapping, so a snapped value cannot end up past them. With a
    // margin of 1 the duty stays within 2 to 98. The margin must not exceed 25, or the bounds
    // would cross and std::clamp would be undefined.
    return static_cast<float>(std::clamp(snapped, 2 * unit, 100 - 2 * unit));
}

void Awg_SetPulseDuty(int output, double percent) {
    AwgChannelSettings& s = Awg_Output(output);
    s.duty = Awg_FittedPulseDuty(output, percent);
    s.waveform = static_cast<std::uint8_t>(W::Pulse);
    AwgPanelRequest.raise(output == 0 ? AwgPanel::WavePictureOutput1 : AwgPanel::WavePictureOutput2);
    Awg_SendDuty();
}

void Awg_SetRampSymmetry(int output, double percent) {
    AwgChannelSettings& s = Awg_Output(output);
    const double resolution = Awg_RampSymmetryStep(output);
    // Unlike the pulse duty, the symmetry may reach both ends, 0 and 100.
    s.symmetry = static_cast<float>(std::clamp(Awg_SnapPercent(percent, resolution), 0.0, 100.0));
    s.waveform = static_cast<std::uint8_t>(W::Ramp);
    AwgPanelRequest.raise(output == 0 ? AwgPanel::WavePictureOutput1 : AwgPanel::WavePictureOutput2);
    Awg_SendSymmetry();
}

// What a change of mode needs: the frequency and the parameters of the mode back in their limits.
void Awg_CheckModeParams(int output, bool withFrequency) {
    const AwgChannelSettings& s = Awg_Output(output);
    // The checks below move the selection from parameter to parameter; it is put back at the end
    // so that the user's choice survives.
    const AwgParam kept = Awg_CurrentParam();
    // With all modes off the frequency is left alone, even if the caller asks for it.
    if (withFrequency && (s.modulation.on || s.sweep.on || s.burst.on))
        Awg_CheckFrequency(0, s.frequency, output, true);
    const auto check = [](AwgParam param) {
        Awg_SelectParam(param);
        Awg_CheckParamRange(0, 0, param);
    };
    // The pulse width depends on the waveform and not on the mode, so it is checked apart from the
    // chain below.
    if (Awg_WaveformOf(output) == W::Pulse) Awg_CheckPulseWidth();
    // Only one mode is looked at, in the order modulation, sweep, burst. Of the modulation types,
    // just FM and FSK have a parameter to check here.
    if (s.modulation.on) {
        if (AwgModType{s.modulation.type} == AwgModType::Fm) check(P::FmDeviation);
        if (AwgModType{s.modulation.type} == AwgModType::Fsk) check(P::FskHop);
    } else if (s.sweep.on) {
        for (const AwgParam p : {P::SweepStart, P::SweepStop, P::SweepSpan, P::SweepCentre, P::MarkerFrequency}) {
            check(p);
        }
    } else if (s.burst.on) {
        check(P::BurstCycles);
        check(P::BurstPeriod);
    }
    Awg_SelectParam(kept);
}

bool Awg_ModeAllowed(int output, AwgOutputMode mode, bool message) {
    const AwgWaveform w = Awg_WaveformOf(output);
    const bool periodic = w == W::Sine || w == W::Square || w == W::Ramp;
    bool allowed = false;  // phase modulation, sum and burst are refused for every waveform
    switch (mode) {
    // AM is the widest: a pulse takes it but is refused FM, FSK and sweep, which need a sine,
    // square or ramp.
    case AwgOutputMode::Am: allowed = w != W::Dc && w != W::Noise; break;
    case AwgOutputMode::Fm:
    case AwgOutputMode::Fsk:
    case AwgOutputMode::Sweep: allowed = periodic; break;
    default: break;
    }
    if (!allowed && message) Msg_Show(Message::FunctionConflict);
    return allowed;
}

int Awg_StepDigitLimit() {
    const int output = Awg_CurrentChannel();
    const AwgParam param = Awg_CurrentParam();
    const AwgChannelSettings& s = Awg_Output(output);
    const AwgWaveform w = Awg_WaveformOf(output);
    const bool carrier = param == P::Frequency || param == P::FmDeviation || param == P::FskHop;
    // The frequency, FM deviation and FSK hop are judged by the output's own frequency, the sweep
    // parameters by the sweep's centre.
    const double f = carrier ? s.frequency : s.sweep.centre;
    // The frequency itself is allowed one more decade of square and pulse than its deviations and the sweep.
    const double squareTop = param == P::Frequency ? 2e6 : 1e6;
    // A lower limit takes away the finest digits as the frequency rises. A square at 1.5 MHz gives
    // 8 for the frequency, whose top is 2 MHz, but 7 for the FM deviation, whose top is 1 MHz.
    if (w == W::Square || w == W::Pulse) return f >= squareTop ? 7 : f >= squareTop / 10 ? 8 : 9;
    if (w == W::Ramp) return f >= 2e5 ? 8 : 9;
    return 9;
}

// Only these parameters have their cursor pulled back; the marker frequency, for one, is not among
// them.
bool Awg_ParamIsFrequencyLike(AwgParam param) {
    switch (param) {
    case P::Frequency:
    case P::FmDeviation:
    case P::FskHop:
    case P::SweepStart:
    case P::SweepStop:
    case P::SweepSpan:
    case P::SweepCentre: return true;
    default: return false;
    }
}

void Awg_ClampStepDigit() {
    const AwgParam param = Awg_CurrentParam();
    if (!Awg_ParamIsFrequencyLike(param)) return;
    const int limit = Awg_StepDigitLimit();
    std::uint8_t& digit = Awg_StepDigitPtr(param);
    // The span's layout starts one power of ten higher, so its cursor may stand one position
    // further for the same step. With a limit of 8, a frequency cursor goes to 7, 10^(7 - 7) = 1
    // Hz, and a span cursor to 8, 10^(8 - 8) = 1 Hz.
    if (digit >= limit) digit = static_cast<std::uint8_t>(param == P::SweepSpan ? limit : limit - 1);
}

void Awg_SetModulationOn(int output, bool on) {
    AwgChannelSettings& s = Awg_Output(output);
    // A refusal returns before any setting has changed. Switching off is never refused. The cast
    // relies on the modulation types having the same numbers as the first modes of AwgOutputMode.
    if (on && !Awg_ModeAllowed(output, AwgOutputMode{s.modulation.type}, true)) return;
    s.modulation.on = on ? 1 : 0;
    Awg_NoteModType(output);
    if (on) {
        AwgSettingsBlock.coupling.frequencyCoupling = 0;
        s.sweep.on = 0;
        s.burst.on = 0;
    }
    // Called after the flags are set, because they decide which parameters get checked.
    Awg_CheckModeParams(output, true);
    Awg_ApplyCoupling(output);
    AwgPanelRequest.raise(ParamsLine(output));
    if (Awg_IsAnyOutputOn()) PanelPaintFlags.raise(Panel::Generator);
    Awg_SendModulation();
}

void Awg_SetModulationType(int output, AwgModType type) {
    AwgChannelSettings& s = Awg_Output(output);
    // While modulation is off, a type that the waveform cannot take is stored without a message;
    // Awg_SetModulationOn tests it when modulation is switched on.
    if (s.modulation.on && !Awg_ModeAllowed(output, AwgOutputMode{static_cast<std::uint8_t>(type)}, true)) return;
    s.modulation.type = static_cast<std::uint8_t>(type);
    // The carrier frequency is not checked again, as no mode has been switched on.
    Awg_CheckModeParams(output, false);
    Awg_ApplyCoupling(output);
    AwgPanelRequest.raise(ParamsLine(output));
    Awg_SendModulation();
}

void Awg_SetSweepOn(int output, bool on) {
    AwgChannelSettings& s = Awg_Output(output);
    if (on && !Awg_ModeAllowed(output, AwgOutputMode::Sweep, true)) return;
    s.sweep.on = on ? 1 : 0;
    if (on) {
        // Coupling is cleared here so that Awg_ApplyCoupling below already works with it off.
        AwgSettingsBlock.coupling.frequencyCoupling = 0;
        s.modulation.on = 0;
        s.burst.on = 0;
    }
    Awg_CheckModeParams(output, true);
    Awg_ApplyCoupling(output);
    AwgPanelRequest.raise(ParamsLine(output));
    // The sweep has no sender of its own here: it goes out with the modulation settings.
    Awg_SendModulation();
}

void Awg_SetSweepType(int output, bool logarithmic) {
    Awg_Output(output).sweep.logarithmic = logarithmic ? 1 : 0;
    Awg_ApplyModulationField();
}

// The caller stores the field first and must have limited it, since no range is checked here.
void Awg_ApplyModulationField() {
    const int output = Awg_CurrentChannel();
    if (Awg_IsAnyOutputOn()) PanelPaintFlags.raise(Panel::Generator);
    Awg_ApplyCoupling(output);
    AwgPanelRequest.raise(ParamsLine(output));
    Awg_SendModulation();
}

void Awg_SetFrequencyCoupling(AwgFrequencyCoupling mode) {
    // The mode is stored before the coupling is applied, so that the new mode takes effect at
    // once.
    AwgSettingsBlock.coupling.frequencyCoupling = static_cast<std::uint8_t>(mode);
    Awg_ApplyCoupling(Awg_CurrentChannel());
    AwgPanelRequest.raise(AwgPanel::CouplingLines);
    Awg_SendCouplingMode();
}

void Awg_SetAmplitudeCoupling(bool on) {
    // The flag is stored inverted: 0 means coupled, so a cleared settings block has amplitude
    // coupling on.
    AwgSettingsBlock.coupling.amplitudeUncoupled = on ? 0 : 1;
    Awg_ApplyCoupling(Awg_CurrentChannel());
    AwgPanelRequest.raise(AwgPanel::CouplingLines);
    Awg_SendAmplitudeCoupling();
    // The amplitude is sent as well, since applying the coupling can have changed it.
    Awg_SendAmplitude();
}

void Awg_SetTracking(bool on) {
    AwgCouplingSettings& c = AwgSettingsBlock.coupling;
    // Because of the inverted flag, an amplitudeUncoupled of 0 is a coupling that is on, and this
    // alone is enough to bring up the message.
    if (on && (c.frequencyCoupling != 0 || c.amplitudeUncoupled == 0)) {
        c.frequencyCoupling = 0;
        c.amplitudeUncoupled = 1;
        Msg_Show(Message::SettingsConflict);
    }
    c.tracking = on ? 1 : 0;
    // Switching tracking off does not bring the earlier phases back; they stay at 0.
    if (on) {
        for (int output = 0; output < AwgOutputCount; ++output) Awg_Output(output).phase = 0;
    }
    Awg_ApplyCoupling(Awg_CurrentChannel());
    AwgPanelRequest.raise(AwgPanel::CouplingLines);
    Awg_SendTracking();
    Awg_SendFunction();
}
