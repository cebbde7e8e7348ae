/*
 * Measures the gain and phase of channel B against channel A at one frequency, spread over many
 * calls of Fft_MeasureTone. A start request fixes the record length, the coefficient and the
 * optional impedance step; after that each new acquisition is windowed, reduced to one complex
 * value per channel and averaged, until the requested count is reached and the ready bit goes up.
 * The average, the coefficient and the last sequence number live at file level between calls, so
 * only one measurement can be under way. The twiddle lookup at the end stands apart from this
 * path.
 */
#include "scope/math/fft_tone.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "base/casts.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/cursor/cursor_readout.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_traces.h"
#include "scope/vertical/channel_settings.h"

namespace {

// The average of power A, power B and the cross term, restarted with each request.
std::array<float, 4> Average{};
int LastSequence = -1;

bool Usable(int channel) {
    return channel < MaxChannels && Channels[static_cast<std::size_t>(channel)].display &&
           AcqDisplayRecords[channel].hasData();
}

// Record lengths other than these four give -1, on which Fft_MeasureTone refuses the request.
int LengthModeOf(int points) {
    switch (points) {
    case 1000: return FftMode1000;
    case 10'000: return FftMode10k;
    case 100'000: return FftMode100k;
    case 1'000'000: return FftMode1M;
    default: return -1;
    }
}

float VoltsPerDiv(int channel) {
    const DisplayRecord& record = AcqDisplayRecords[channel];
    return Hw_ApplyProbeFactor(Hw_VoltsPerDivFine(record.scaleIndex, record.finePercent), record.probeIndex);
}

// output[0] carries the coefficient in and the measured value out, so it is written again before
// each channel. Both channels share the unit's object, which is why the result is returned by
// value before the next call overwrites it.
std::array<float, 2> Measure(FftToneUnit& unit, int channel, std::array<float, 2> coefficient) {
    unit.object->output[0] = {coefficient[0], coefficient[1]};
    Acq_SamplesOf(AcqDisplayRecords[channel]);  // MathSourceSamples point into it
    Fft_RunTone(unit, WindowHanning, MathSourceSamples[channel].data(), AcqDisplayRecords[channel].position);
    return {unit.object->output[0].real(), unit.object->output[0].imag()};
}

std::array<float, 2> Coefficient{1, 0};
// Turns the ratio into impedance values once it is measured; none outside the impedance sweep.
void (*ImpedanceCallback)(FraSweepRecord&) = nullptr;

}  // namespace

// At a quarter of the sample rate, for example 1 kHz at 4 kSa/s, w is pi/2 and the pair is about
// (0, 1).
std::array<float, 2> Fft_ToneCoefficient(float frequency, float sampleRate) {
    const float w = static_cast<float>(double{frequency} * 2 * std::numbers::pi) / sampleRate;
    return {static_cast<float>(std::cos(double{w})), static_cast<float>(std::sin(double{w}))};
}

void Fft_Goertzel(std::span<const float> x, std::array<float, 2>& io) {
    if (x.size() < 3) return;
    // Double precision: a long record would otherwise bury the tone in the recurrence's rounding.
    const double c = io[0], s = io[1], k = 2 * c;
    double s1 = 0, s2 = 0;
    for (float sample : x) {
        const double v = sample + k * s1 - s2;
        s2 = s1;
        s1 = v;
    }
    // This is e^(jw) * s1 - s2, the sum of x[n] * e^(jw(N-n)). For x = {1, 0, 0} and w = pi/2 the
    // loop ends with s1 = -1 and s2 = 0, giving (0, -1), which is e^(j3w). The phase therefore
    // depends on the record length, and only a comparison of two equally long records cancels
    // that.
    io = {static_cast<float>(c * s1 - s2), static_cast<float>(s * s1)};
}

FftToneUnit* Fft_CreateToneUnit() {
    auto* unit = new (std::nothrow) FftToneUnit{};
    if (!unit) return nullptr;
    unit->object = Fft_CreateObject(0, FftInput::Real, FftMode1000);
    unit->record = new (std::nothrow) FraSweepRecord{};
    return unit;
}

void Fft_RunTone(FftToneUnit& unit, std::uint16_t window, const Code* samples, int offset) {
    FftObject& object = *unit.object;
    const std::int16_t* table = window < FftWindowKinds ? FftWindowMatrix[window][object.dataLengthMode] : nullptr;
    // The 1000-point record has a window but no transform, which the recurrence does not need.
    if (!table || !samples) return;
    // Only as many samples as the data length are windowed; the rest of the input is zeroed,
    // because the recurrence runs over all object.points values.
    const std::uint32_t windowed = std::min(FftLengthPoints[object.dataLengthMode], object.points);
    (window == WindowRectangular ? object.windowConstFn : object.windowTableFn)(samples, table, object.input, windowed,
                                                                                offset);
    if (windowed < object.points && object.zeroPadFn)
        object.zeroPadFn(object.input, windowed, object.points - windowed);
    std::array<float, 2> io{object.output[0].real(), object.output[0].imag()};
    Fft_Goertzel({static_cast<const float*>(object.input), object.points}, io);
    object.output[0] = {io[0], io[1]};
}

void Fft_MeasureTone() {
    if (!FftTone || !FftTone->object || !FftTone->record) return;
    FraSweepRecord& record = *FftTone->record;
    if (record.state & ToneStartRequested) {
        const int mode = LengthModeOf(AcqRecordPoints);
        if (record.channelA >= MaxChannels || record.channelB >= MaxChannels || !Usable(record.channelA) ||
            !Usable(record.channelB) || mode < 0) {
            // The request stands: the next acquisition tries again, once the channel is shown.
            record.state |= ToneRefused | ToneResultReady;
            return;
        }
        record.averaged = 0;
        // A refusal of this request, or the result of the one before, is taken back: the application reads a result
        // once the ready bit is up, and would otherwise take a stale one for this frequency's.
        record.state = static_cast<std::uint8_t>(
            (record.state & ~(ToneStartRequested | ToneRefused | ToneResultReady)) | ToneMeasuring);
        ImpedanceCallback = record.impedanceMode == 1 ? Fft_ImpedanceFromRatio : nullptr;
        Fft_SetLength(*FftTone->object, static_cast<std::uint32_t>(mode), static_cast<std::uint32_t>(mode));
        Coefficient = Fft_ToneCoefficient(record.frequency, record.sampleRate);
        // The acquisition already on hand counts as seen, so the check below ends this call and
        // the average begins with the next one.
        LastSequence = AcqDisplayRecords[record.channelA].updateCount;
    }
    if (!(record.state & ToneMeasuring)) return;
    // Each acquisition is measured once: measuring on every turn would count one record many times in the average.
    const int sequence = AcqDisplayRecords[record.channelA].updateCount;
    if (sequence == LastSequence) return;
    LastSequence = sequence;

    const auto [reA, imA] = Measure(*FftTone, record.channelA, Coefficient);
    const auto [reB, imB] = Measure(*FftTone, record.channelB, Coefficient);
    record.a = {reA * reA + imA * imA, 0, reA, imA};
    record.b = {reB * reB + imB * imB, 0, reB, imB};
    const float powerA = record.a[0] > 0 ? record.a[0] : 1e-15f;
    // The last two values are conj(A) * B / |A|^2, which is the complex ratio B/A. For A = (1, 0)
    // and B = (0, 2) they are (0, 2): B leads by 90 degrees with twice the amplitude.
    const std::array<float, 4> value{record.a[0], record.b[0], (reA * reB + imA * imB) / powerA,
                                     (reA * imB - imA * reB) / powerA};
    // An exponent of 3 asks for 8 acquisitions; the cap at 16 limits the count to 65536 and keeps
    // the shift within an int.
    const int wanted = 1 << std::min<int>(record.averageExponent, 16);
    // The running average of the spectrum traces: the first result after a start replaces, the k-th weighs 1/k.
    Spec_AverageValues(record.averaged == 0, value.data(), Average.data(), static_cast<std::uint32_t>(wanted),
                       static_cast<std::uint32_t>(Average.size()));
    ++record.averaged;
    if (record.averaged < wanted) return;

    const float averagePowerA = Average[0] > 0 ? Average[0] : 1e-15f;
    // The magnitude comes from the averaged powers and the phase from the averaged ratio. The
    // powers are in codes, so the scales convert to volts: equal amplitudes in codes with B at 0.5
    // V/div and A at 1 V/div give a gain of 0.5.
    float gain = std::sqrt(Average[1] / averagePowerA) * VoltsPerDiv(record.channelB) / VoltsPerDiv(record.channelA);
    const float phase = Cursor_Atan2(Average[2], Average[3]);
    record.result = {gain, phase, gain * std::cos(phase), gain * std::sin(phase)};
    // The impedance step needs the linear gain and the phase in radians, so it has to run before
    // the two are replaced by dB and degrees below. Entries 2 and 3 stay linear.
    if (ImpedanceCallback) ImpedanceCallback(record);
    // The floor keeps the logarithm finite: a gain of 0 reads as -600 dB.
    gain = 20 * std::log10(std::max(gain, 1e-30f));
    record.result[0] = gain;
    record.result[1] = phase * 180 / std::numbers::pi_v<float>;
    // The ready bit is raised last, when the results and impedance values are already in the
    // record.
    record.state = static_cast<std::uint8_t>((record.state & ~(ToneRefused | ToneMeasuring)) | ToneResultReady);
}

// Solves H = Z / (Z + R) for Z = R * H / (1 - H), where H is the measured ratio and R the
// reference resistance. With H = 0.5 at phase 0 and R = 1000, distance is 0.5, the magnitude 1000
// and the angle 0.
void Fft_ImpedanceFromRatio(FraSweepRecord& record) {
    const ImpedanceSetup& setup = ToneImpedance;
    const float gain = record.result[0], phase = record.result[1];
    // |1 - H|, using result[2] as the real part of H; rounding could push the sum slightly below
    // zero, which the square root must not see.
    const float distance = std::sqrt(std::max(0.0f, 1 - 2 * record.result[2] + gain * gain));
    const float angle = Cursor_Atan2(std::cos(phase) - gain, std::sin(phase));
    // At H = 1 the distance is 0, and the magnitude is reported as 0 instead of being divided.
    const float magnitude = distance > 0 ? gain * setup.resistance / distance : 0;
    const float resistance = std::cos(angle) * magnitude;
    const float reactance = std::sin(angle) * magnitude;
    float ratio = resistance != 0 ? reactance / resistance : 0;
    const float omega = 2 * std::numbers::pi_v<float> * record.frequency;
    float value = magnitude;
    if (setup.kind == 1) {
        value = omega > 0 ? reactance / omega : 0;
    } else if (setup.kind != 0) {
        // q is 1/|X|, so the capacitance 1 / (omega * |X|) comes out positive for either sign of
        // X. The ratio is turned over here to R/|X|, where the other kinds give X/R: X = -100 and
        // R = 5 give q = 0.01 and a ratio of 0.05.
        const float q = reactance != 0 ? (reactance < 0 ? -1 / reactance : 1 / reactance) : 0;
        value = omega > 0 ? q / omega : 0;
        ratio = q * resistance;
    }
    record.impedance = {value, resistance, ratio, magnitude, angle * 180 / std::numbers::pi_v<float>};
}

void Fft_GetTwiddle(const TwiddleRecord& table, std::uint32_t index, FftBin& out) {
    if (table.disabled || !table.pairs || !table.entries) return;
    const std::uint32_t period = table.quarterWave ? table.entries * 4 : table.entries;
    index %= period;
    if (!table.quarterWave) {
        out = table.pairs[index];
        return;
    }
    // Each further quarter of the period multiplies the stored pair by -j. With 4 entries the
    // period is 16, and index 6 takes pair 2 from quarter 1 as (im, -re). This fits tables of
    // e^(-j angle) only.
    const FftBin pair = table.pairs[index % table.entries];
    switch (index / table.entries) {
    case 0: out = pair; break;
    case 1: out = {pair.imag(), -pair.real()}; break;
    case 2: out = -pair; break;
    default: out = {-pair.imag(), pair.real()}; break;
    }
}
