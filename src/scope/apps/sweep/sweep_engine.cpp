/*
 * Runs the frequency-response and the impedance sweep point by point. A start function clears the
 * old run and prepares the instrument. Then two services alternate: the step service sends the
 * next point to the generator and starts a range search, and the collect service, once the range
 * has settled, requests a measurement, stores its result and allows the next step. Each sweep has
 * its own EngineState, but both share the tone record, which Fra_ArmMeasurement fills, and
 * generator output 1.
 */
#include "scope/apps/sweep/sweep_engine.h"

#include <algorithm>

#include "scope/acq/requests.h"
#include "scope/apps/sweep/auto_range.h"
#include "scope/apps/sweep/sweep_results.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_model.h"
#include "scope/awg/awg_steps.h"
#include "scope/core/key_state.h"
#include "scope/core/view_code.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/fft_tone.h"
#include "scope/seams/awg_hooks.h"
#include "scope/storage/setup/awg_settings.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr int SweptOutput = 0;  // generator output 1
constexpr int ImpInputChannel = 0, ImpOutputChannel = 1;
constexpr int IdleExponent = 1;
constexpr int FastTimebaseLimit = 23;  // above it a point averages 2 acquisitions
constexpr int MiddleTimebaseLimit = 22;
// The noise filter of a run low-passes every channel at this multiple of the point frequency.
constexpr double NoiseFilterCutOff = 2;

// `stepAllowed` and `measureRequested` carry the turn between the services. A step clears the
// first, the collect pass sets the second when it asks for a measurement, and storing the point
// reverses both. `starting` lasts from the start function to the first step.
struct EngineState {
    bool starting = false;
    bool stepAllowed = false;
    bool measureRequested = false;
    int nextPoint = 0;        // frequency response
    bool firstPoint = false;  // impedance
    bool falling = false;     // impedance: start above stop
};
EngineState FraEngine, ImpEngine;

// Null while there is no tone measurement, so each use has to allow for it. The collect services
// may dereference it because ToneHasResult has just proved it present.
FraSweepRecord* Tone() { return FftTone ? FftTone->record : nullptr; }
bool ToneBusy() {
    const FraSweepRecord* tone = Tone();
    return tone && (tone->state & ToneMeasuring);
}
// A refused measurement is marked ready too, but does not count here, so no point is stored from
// it.
bool ToneHasResult() {
    const FraSweepRecord* tone = Tone();
    return tone && (tone->state & ToneResultReady) && !(tone->state & ToneRefused);
}
// A new run asks afresh: whatever was measured for the last one is never stored.
void CancelTone() {
    if (FraSweepRecord* tone = Tone()) tone->state = 0;
}

// `current` refers to the point frequency in the sweep's settings, so the start frequency is in
// place before the instrument is reset. Old range requests are cleared before the new one is
// raised, or the new one would be lost with them.
void PrepareInstrument(RangeKind kind, double& current, double start, int channelA, int channelB) {
    Fra_ClearRangeRequests(kind);
    Fra_RequestAutoRange(kind);
    Fra_MarkRangeRestart(kind);
    current = start;
    Fra_ResetSweepInstrument(channelA, channelB);
}

// The send calls take no values, so the output record must be filled before them.
void SendPoint(double frequency, float amplitude, float offset) {
    AwgChannelSettings& output = Awg_Output(SweptOutput);
    output.frequency = frequency;
    output.amplitude = amplitude;
    output.offset = offset;
    Awg_SendFrequency();
    Awg_SendAmplitude();
}

void SearchRange(RangeKind kind) {
    Fra_RequestAutoRange(kind);
    Fra_RunAutoRange();
    PanelPaintFlags.raise(Panel::Timebase);
}

// The set-up pass arms the measurement once per point, after the range search has settled.
void RequestMeasurement() {
    AcqRequest.raise(AcqJob::AnalysisSource);
    Acq_RestartAndWait();
}

// The first value sets both extremes. Without that, a gain that runs from -3 to -20 would keep a
// highest value of 0 that was never measured.
void KeepExtremes(float value, std::uint8_t& started, float& highest, float& lowest) {
    if (!started) {
        started = 1;
        highest = lowest = value;
    }
    highest = std::max(highest, value);
    lowest = std::min(lowest, value);
}

}  // namespace

FraPointSource Fra_PointSourceOfSettings() {
    return {.start = FraSettings.startFrequency,
            .stop = FraSettings.stopFrequency,
            .amplitude = FraSettings.amplitude,
            .pointsPerDecadeIndex = FraSettings.pointsPerDecadeIndex};
}

// Slower averaging is kept for low timebase indexes: 24 and above give 1, 22 and 23 give 2, and
// anything below 22 gives 3.
int Fra_CycleExponentForTimebase(int timebaseIndex) {
    if (timebaseIndex > FastTimebaseLimit) return 1;
    if (timebaseIndex < MiddleTimebaseLimit) return 3;
    return 2;
}

// The frequency response comes first if both sweeps are marked as running; with neither running
// the exponent is 1.
int Fra_CycleExponent() {
    if (FraSettings.running) return FraSettings.cycleExponent;
    if (ImpSettings.running) return ImpSettings.pages[0].cycleExponent;
    return IdleExponent;
}

namespace {

// The application whose view is shown is the one the set-up pass serves.
struct ShownSweep {
    bool frequencyResponse = false;
    bool running = false;
    bool noiseFilter = false;
    double frequency = 0;
};

// Any view that is not a frequency-response view is taken as impedance, so the result describes
// that sweep even when it is not running.
ShownSweep SweepOfView() {
    if (AppView_IsFraView())
        return {.frequencyResponse = true,
                .running = FraSettings.running != 0,
                .noiseFilter = FraSettings.filterOn != 0,
                .frequency = FraSettings.pointFrequency};
    return {.frequencyResponse = false,
            .running = ImpSettings.running != 0,
            .noiseFilter = ImpSettings.pages[0].filterOn != 0,
            .frequency = ImpSettings.pointFrequency};
}

}  // namespace

// Fills the shared tone record for the point now set. The state is written last, when channels,
// frequency and rate are complete. False means that nothing was armed: no tone record, no running
// sweep, or a frequency out of reach.
bool Fra_ArmMeasurement(float sampleRate) {
    FraSweepRecord* tone = Tone();
    if (!tone || (!FraSettings.running && !ImpSettings.running)) return false;
    const ShownSweep sweep = SweepOfView();
    tone->averageExponent = static_cast<std::uint8_t>(Fra_CycleExponent());
    tone->sampleRate = sampleRate;
    tone->frequency = static_cast<float>(sweep.frequency);
    if (sweep.frequencyResponse) {
        tone->impedanceMode = 0;
        tone->channelA = FraSettings.inputChannel;
        tone->channelB = FraSettings.outputChannel;
    } else {
        tone->impedanceMode = 1;
        tone->channelA = ImpInputChannel;
        tone->channelB = ImpOutputChannel;
        ToneImpedance = {.resistance = ImpSettings.pages[0].resistance, .kind = ImpSettings.pages[0].deviceType};
    }
    // A tone above half the sample rate cannot be measured: at 1 MSa/s, 600 kHz is refused while
    // exactly 500 kHz still passes. The state leaves out ToneMeasuring, so ToneBusy does not hold
    // the step services.
    if (tone->frequency > sampleRate / 2) {
        tone->state = ToneResultReady | ToneRefused;
        return false;
    }
    tone->state = ToneStartRequested | ToneMeasuring;
    return true;
}

// Every channel is filtered, not just the two sources. A point at 10 kHz sets the cut-off to 20
// kHz; with the option off or no sweep running the filters are left as they are.
void Fra_ApplyNoiseFilter(ChannelFilters& filters) {
    const ShownSweep sweep = SweepOfView();
    if (!sweep.noiseFilter || !sweep.running) return;
    for (ChannelFilter& filter : filters) {
        filter.enabled = 1;
        filter.type = FilterType::LowPass;
        filter.upperFreq = NoiseFilterCutOff * sweep.frequency;
    }
}

// The sweep changes the filters only with its option on, so only then is the filter job requested
// again.
void Fra_ReleaseNoiseFilter(bool option) {
    if (option) AcqRequest.raise(AcqJob::Filters);
}

void Fra_ResetSweepInstrument(int channelA, int channelB) {
    for (const int channel : {channelA, channelB}) {
        ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
        // The channel goes back to the defaults except for coupling, bandwidth limit and probe,
        // which describe how the signal is connected. Their values are copied into the fresh
        // record before it replaces the old one.
        ChannelSettings fresh = DefaultChannels[0];
        fresh.coupling = settings.coupling;
        fresh.bandwidthLimit = settings.bandwidthLimit;
        fresh.probeIndex = settings.probeIndex;
        fresh.probeType = settings.probeType;
        settings = fresh;
    }
    MainTimebase.position = 0;
    // The horizontal knob then moves the position, as after a turn of it.
    LastKeyCode = Key::HorizontalPositionKnob;
    Hor_StepPosition(0);
    Trigger = TriggerSettings{};
    Trig_ApplyAll();
    // The request is a toggle, so it may be made only when stopped; otherwise it would halt a
    // running acquisition.
    if (Hor_IsStopped()) Hor_RunStop(RunRequest::Toggle);

    Awg_Output(SweptOutput) = AwgDefaultSettings.outputs[SweptOutput];
    Awg_ResetOutputState();
    Awg_ResetGenerator();
    // The output is switched on after its record and the generator have been reset, since the
    // defaults copied above would overwrite the flag, and the state is sent last.
    Awg_Output(SweptOutput).on = 1;
    Awg_SendOutputState();
}

void Fra_SweepStart() {
    FraResults.block.count = 0;
    // Assigning a new record also sets the members not named here back to false and 0, so no turn
    // is left over from a run that was cut short.
    FraEngine = {.starting = true};
    CancelTone();
    Fra_BuildPointList(Fra_CreatePointList(), 0, Fra_PointSourceOfSettings());
    PrepareInstrument(RangeKind::FrequencyResponse, FraSettings.pointFrequency, FraSettings.startFrequency,
                      FraSettings.inputChannel, FraSettings.outputChannel);
}

void Imp_SweepStart() {
    ImpResults.block.count = 0;
    ImpEngine = {.starting = true};
    CancelTone();
    PrepareInstrument(RangeKind::Impedance, ImpSettings.pointFrequency, ImpSettings.startFrequency, ImpInputChannel,
                      ImpOutputChannel);
    // A start above the stop makes the sweep run downwards, which sets both the direction of the
    // steps and the test for the end.
    ImpEngine.falling = ImpSettings.startFrequency > ImpSettings.stopFrequency;
}

void Fra_SweepStepService() {
    if (!FraSettings.running || ToneBusy()) return;
    if (FraEngine.starting) {
        FraEngine.starting = false;
        FraEngine.stepAllowed = true;
        FraEngine.nextPoint = 0;
    }
    if (!FraEngine.stepAllowed) return;
    // The index moves on with each point taken, and a null point means that the list is used up
    // and the run ends.
    if (const FraPoint* point = Fra_GetPoint(Fra_CreatePointList(), FraEngine.nextPoint++)) {
        Awg_Output(SweptOutput).highImpedance = FraSettings.highImpedance;
        FraSettings.pointFrequency = point->frequency;
        Acq_RequestTimebasePassWait();
        SendPoint(point->frequency, point->amplitude, 0);
    } else {
        Fra_EndRun();
    }
    SearchRange(RangeKind::FrequencyResponse);
    FraEngine.stepAllowed = false;
}

void Imp_SweepStepService() {
    if (!ImpSettings.running || ToneBusy()) return;
    if (ImpEngine.starting) {
        ImpEngine.starting = false;
        ImpEngine.stepAllowed = true;
        ImpEngine.firstPoint = true;
    }
    if (!ImpEngine.stepAllowed) return;
    double frequency = ImpSettings.pointFrequency;
    // The start frequency itself is the first point; later points are found by adding a step to
    // the one before, as this sweep has no point list.
    if (ImpEngine.firstPoint) {
        ImpEngine.firstPoint = false;
    } else {
        frequency += Imp_DecadeStep(
            frequency, PointsPerDecade[ImpSettings.pointsPerDecadeIndex % PointsPerDecade.size()], ImpEngine.falling);
    }
    // The comparisons are strict, so a point exactly on the stop frequency is still measured. From
    // 100 kHz down to 1 kHz the sweep is past its end only below 1 kHz.
    const bool past = ImpEngine.falling ? frequency < ImpSettings.stopFrequency
                                        : frequency > Imp_StopFreqMax() || frequency > ImpSettings.stopFrequency;
    if (past) Imp_EndRun();
    ImpSettings.pointFrequency = frequency;
    SendPoint(frequency, ImpSettings.amplitude, ImpSettings.offset);
    SearchRange(RangeKind::Impedance);
    ImpEngine.stepAllowed = false;
}

void Fra_SweepCollectService() {
    // While the range search has not settled, no measurement is requested and no result is taken.
    if (!FraSettings.running || MinMaxResult.settled == 0) return;
    if (!FraEngine.measureRequested) {
        // The exponent depends on the timebase the range search has chosen, so it is set now, and
        // before the request, because Fra_ArmMeasurement reads it from the settings.
        FraSettings.cycleExponent = static_cast<std::uint8_t>(Fra_CycleExponentForTimebase(MainTimebase.index));
        RequestMeasurement();
        FraEngine.measureRequested = true;
    }
    if (!ToneHasResult()) return;
    FraResultsBlock& block = FraResults.block;
    const int k = block.count;
    if (k >= SweepCapacity) return;
    const FraSweepRecord& tone = *Tone();
    FraResults.at(static_cast<int>(FraArray::Frequency), k) = static_cast<float>(FraSettings.pointFrequency);
    FraResults.at(static_cast<int>(FraArray::Gain), k) = tone.result[0];
    FraResults.at(static_cast<int>(FraArray::Phase), k) = tone.result[1];
    FraResults.at(static_cast<int>(FraArray::Imaginary), k) = tone.result[3];
    // Points are stored in the order they were sent, so result k belongs to list entry k. That
    // gives the amplitude really used, which a profile can vary from point to point.
    const FraPoint* point = Fra_GetPoint(Fra_CreatePointList(), k);
    FraResults.at(static_cast<int>(FraArray::Amplitude), k) = point ? point->amplitude : FraSettings.amplitude;
    for (int array = 0; array < FraArrayCount; ++array) {
        // The flags lie in one flat array, a run of SweepCapacity for each quantity: point 5 of
        // array 2 is at 2 * SweepCapacity + 5.
        FraResults.invalid[static_cast<std::size_t>(array * SweepCapacity + k)] = 0;
    }
    KeepExtremes(tone.result[0], block.gainStarted, block.highestGain, block.lowestGain);
    KeepExtremes(tone.result[1], block.phaseStarted, block.highestPhase, block.lowestPhase);
    block.count = k + 1;
    Fra_NotePointStored();
    FraEngine.measureRequested = false;
    FraEngine.stepAllowed = true;
    // The result is used up. If it stayed ready, the next pass would store it again under the next
    // frequency.
    if (FraSweepRecord* record = Tone()) record->state = 0;
}

// Works as Fra_SweepCollectService does, with the same order of request, store and release, but
// sets no averaging exponent of its own.
void Imp_SweepCollectService() {
    if (!ImpSettings.running || MinMaxResult.settled == 0) return;
    if (!ImpEngine.measureRequested) {
        RequestMeasurement();
        ImpEngine.measureRequested = true;
    }
    if (!ToneHasResult()) return;
    ImpResultsBlock& block = ImpResults.block;
    const int k = block.count;
    if (k >= SweepCapacity) return;
    const FraSweepRecord& tone = *Tone();
    ImpResults.at(0, k) = static_cast<float>(ImpSettings.pointFrequency);
    ImpResults.invalid[static_cast<std::size_t>(k)] = 0;
    // Array 0 holds the frequency, so quantity 0 goes into array 1 and so on, while the extremes
    // are indexed by the quantity itself.
    for (int quantity = 0; quantity < ImpQuantityCount; ++quantity) {
        const auto q = static_cast<std::size_t>(quantity);
        const float value = tone.impedance[q];
        ImpResults.at(quantity + 1, k) = value;
        ImpResults.invalid[static_cast<std::size_t>((quantity + 1) * SweepCapacity + k)] = 0;
        KeepExtremes(value, block.started[q], block.highest[q], block.lowest[q]);
    }
    block.count = k + 1;
    Imp_NotePointStored();
    ImpEngine.measureRequested = false;
    ImpEngine.stepAllowed = true;
    if (FraSweepRecord* record = Tone()) record->state = 0;
}
