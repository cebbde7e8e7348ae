#include "scope/math/spectrum_process.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <numbers>
#include <optional>
#include <tuple>
#include <vector>

#include "base/casts.h"
#include "platform/log.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/requests.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_levels.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_fft.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_plan.h"
#include "scope/math/spectrum_settings.h"
#include "scope/math/spectrum_traces.h"
#include "scope/ui/value_entry.h"
#include "scope/vertical/channel_settings.h"

namespace {

// Radians a sample of a frequency given as a fraction of the sample rate: the fraction in single precision, the
// angle formed in double.
float AngleOf(float fraction) { return static_cast<float>(double{fraction} * 2 * std::numbers::pi); }
constexpr float Floor = -15;         // bels: what a level of nothing shows as
constexpr float DbmOffset = 1.301f;  // bels from 1 V rms to 1 mW in 50 ohm
constexpr std::array<float, 5> PointsPerBel{12.5f, 25, 50, 125, 250};
constexpr std::array<float, 18> PointsPerVolt{12500, 5000, 2500, 1250,  500,  250,   125,    50,    25,
                                              12.5f, 5,    2.5f, 1.25f, 0.5f, 0.25f, 0.125f, 0.05f, 0.025f};

// The length of the band zoom's transform: the length mode of the acquisition's record and the samples a pass takes.
struct TransformLength {
    std::uint32_t lengthMode = FftMode1000;
    std::uint32_t points = 0;  // 0 until the settings are first taken: the object's own length
};

// The band zoom of the pass and the length its object takes. The object windows into the engine's shared input and
// the blocks are written into its shared output, from the first evaluated point on: M values a block, far fewer
// than the output's bins.
struct SpectrumWork {
    FftBandZoom* zoom = nullptr;
    TransformLength length;
    const FftObject* lengthSetOn = nullptr;  // the object that carries `length`
};
static_assert(BandZoomMaxConvolution + SpecMaxDecimation * WindowPoints <= FftLargestBins);
SpectrumWork* Work = nullptr;

void SetLength(FftObject& object, const TransformLength& length) {
    Fft_SetLength(object, length.lengthMode, length.lengthMode);
    if (length.points) object.points = length.points;
}

SpectrumWork& TakeWork() {
    if (!Work) Work = new SpectrumWork;
    // The band zoom is let go when the view is left, and made again on its next pass with the length last taken.
    Work->zoom = Fft_StartBandZoom();
    if (Work->zoom && Work->zoom->object && Work->zoom->object != Work->lengthSetOn) {
        SetLength(*Work->zoom->object, Work->length);
        Work->lengthSetOn = Work->zoom->object;
    }
    return *Work;
}

float LevelOf(SpectrumUnit unit, float power, bool atDc, float voltsPerDiv, const SpectrumCorrection& c) {
    const float a = power * voltsPerDiv * voltsPerDiv;
    if (a == 0) return Floor;
    float bels = atDc ? std::log10(a) - c.dc : std::log10(a) + c.bin;
    if (unit == SpectrumUnit::DbM) bels += DbmOffset;
    return bels;
}

std::uint16_t ScreenCode(float value) {
    if (!(value >= 0)) return 0;
    return value > MaxCode ? MaxCode : static_cast<std::uint16_t>(value);
}

// Whether a pass of n samples has the standard length of the object's length mode.
bool HasModeLength(const FftObject& object, std::uint32_t n) { return n == Fft_GetPoints(object.lengthMode); }

// The stored window of the object's data length when the pass has its mode's length, else one made for the pass's
// length; null when there is none.
const std::int16_t* WindowTable(const FftObject& object, int window, std::uint32_t n) {
    if (HasModeLength(object, n))
        if (const std::int16_t* stored =
                FftWindowMatrix[static_cast<std::size_t>(window)][static_cast<std::size_t>(object.dataLengthMode)])
            return stored;
    return Spec_GetWindowTable(static_cast<std::uint32_t>(window), n);
}

// The band zoom's object windows the samples in floats, as its transform takes them.
void TakeObject(FftObject& object) {
    object.windowConstFn = Fft_WindowConstFloat;
    object.windowTableFn = Fft_WindowTableFloat;
}

// The samples about their 0 V code, windowed into the object's input; false for a length without a window table.
bool Window(const SpectrumState& state, FftObject& object, std::span<const Code> samples, int zero) {
    static constexpr std::int16_t Rectangular = WindowFull;
    const auto n = static_cast<std::uint32_t>(samples.size());
    const int window = Index(state.window);
    const int offset = zero - CentreCode;
    if (window == WindowRectangular) {
        object.windowConstFn(samples.data(), &Rectangular, object.input, n, offset);
        return true;
    }
    const std::int16_t* table = WindowTable(object, window, n);
    if (!table) return false;
    object.windowTableFn(samples.data(), table, object.input, n, offset);
    return true;
}

}  // namespace

namespace {

// The corrections of the 1000-point (size class 0) and 10000-point (size class 1) transforms, by window.
constexpr std::array<SpectrumCorrection, 10> TabledCorrections{{
    {23.826458f, -23.526245f, 1.2211556e-12f, 1.7253474e-12f},
    {24.428492f, -24.128281f, 6.1059659e-13f, 8.6270043e-13f},
    {23.893307f, -23.593094f, 1.1307001e-12f, 1.5975448e-12f},
    {23.675016f, -23.374805f, 1.4537561e-12f, 2.0539846e-12f},
    {23.095732f, -22.795521f, 2.8322676e-12f, 4.0016579e-12f},
    {27.653488f, -27.353296f, 1.4902389e-14f, 2.1054837e-14f},
    {28.255518f, -27.955326f, 7.4514496e-15f, 1.0527780e-14f},
    {27.720337f, -27.420141f, 1.3798517e-14f, 1.9495237e-14f},
    {27.502048f, -27.201855f, 1.7740931e-14f, 2.5065279e-14f},
    {26.922758f, -26.622566f, 3.4563766e-14f, 4.8833411e-14f},
}};

}  // namespace

std::uint16_t Spec_SizeClass(const FftObject& object, std::uint32_t inputLength) {
    if (!HasModeLength(object, inputLength)) return SizeClassOther;
    switch (object.lengthMode) {
    case FftMode10k: return 1;
    case FftMode100k: return 2;
    default: return 0;
    }
}

SpectrumCorrection Spec_CorrectionOf(int window, std::uint16_t sizeClass, std::uint32_t convolution,
                                     std::uint32_t input) {
    const int index = sizeClass * FftWindowKinds + window;
    if (sizeClass != SizeClassOther && index < static_cast<int>(TabledCorrections.size()))
        return TabledCorrections[static_cast<std::size_t>(index)];
    return Spec_Correction(window, convolution, input);
}

SpectrumCorrection Spec_Correction(int window, std::uint32_t convolution, std::uint32_t input) {
    const auto [dcRef, binRef] = Fft_LevelScaleFactors(window, convolution, input);
    return {.dc = 2 * (std::log10(dcRef) + 0.301f),
            .bin = -2 * std::log10(binRef),
            .dcFactor = 1 / (2 * dcRef),
            .binFactor = 1 / binRef};
}

namespace {

// What turns a pass's levels into volts: the source's volts a division and the window's corrections.
struct SpectrumConversion {
    float voltsPerDiv = 1;
    SpectrumCorrection correction{};
};

// What the held traces of a stop were converted with: the stopped image's levels keep it.
SpectrumConversion HeldConversion;

// The conversion of a state's levels, as its source channel and band zoom give it now; none for a state other than
// the first, or without its band zoom and object.
std::optional<SpectrumConversion> LiveConversionOf(const SpectrumState& state) {
    if (state.instance != 0) return std::nullopt;
    const FftBandZoom* zoom = FftBandZoomList[0];
    if (!zoom || !zoom->object) return std::nullopt;
    return SpectrumConversion{
        .voltsPerDiv = Math_SourceVoltsPerDiv(ChannelSource(state.source)),
        .correction = Spec_CorrectionOf(Index(state.window), zoom->object->sizeClass,
                                        static_cast<std::uint32_t>(std::max(zoom->convLength, 0)),
                                        static_cast<std::uint32_t>(std::max(zoom->inputLength, 0)))};
}

// The converters' common set-up; none when the state cannot be converted.
std::optional<SpectrumConversion> ConversionOf(const SpectrumState* state, const SpectrumTrace* trace) {
    if (!state || !trace) return std::nullopt;
    std::optional<SpectrumConversion> conversion = LiveConversionOf(*state);
    // The stopped image's levels were measured before the stop, under the volts a division and window of then.
    if (conversion && state == SpecStoppedState.get()) conversion = HeldConversion;
    return conversion;
}

// The values of a trace that a conversion writes: from `first`, `count` of them, as far as both arrays reach.
std::uint32_t ConvertedEnd(const SpectrumTrace& trace) {
    return std::min<std::uint32_t>(trace.first + trace.count,
                                   static_cast<std::uint32_t>(std::min(trace.value.size(), trace.screen.size())));
}

float OffsetOf(const SpectrumTrace& trace, int positionDelta) {
    return static_cast<float>(trace.position + positionDelta + CentreCode);
}

void ConvertDecibels(SpectrumUnit unit, const SpectrumState* state, SpectrumTrace* trace, int scaleIndex,
                     int positionDelta) {
    const std::optional<SpectrumConversion> conversion = ConversionOf(state, trace);
    if (!conversion) return;
    const bool startsAtDc = state->start <= 0;
    const float offset = OffsetOf(*trace, positionDelta);
    const float pointsPerBel = ClampedAt(PointsPerBel, scaleIndex);
    for (std::uint32_t i = trace->first, end = ConvertedEnd(*trace); i < end; ++i) {
        const bool atDc = startsAtDc && i == trace->first;
        trace->screen[i] = ScreenCode(
            pointsPerBel * LevelOf(unit, trace->value[i], atDc, conversion->voltsPerDiv, conversion->correction) +
            offset);
    }
}

}  // namespace

void Spec_ConvertTraceDbv(const SpectrumState* state, SpectrumTrace* trace, int scaleIndex, int positionDelta) {
    ConvertDecibels(SpectrumUnit::DbV, state, trace, scaleIndex, positionDelta);
}

void Spec_ConvertTraceDbm(const SpectrumState* state, SpectrumTrace* trace, int scaleIndex, int positionDelta) {
    ConvertDecibels(SpectrumUnit::DbM, state, trace, scaleIndex, positionDelta);
}

// Volts rms round to the nearest code, where the dB units truncate.
void Spec_ConvertTraceVrms(const SpectrumState* state, SpectrumTrace* trace, int scaleIndex, int positionDelta) {
    const std::optional<SpectrumConversion> conversion = ConversionOf(state, trace);
    if (!conversion) return;
    const bool startsAtDc = state->start <= 0;
    const float offset = OffsetOf(*trace, positionDelta);
    const SpectrumCorrection& correction = conversion->correction;
    const float pointsPerVolt = ClampedAt(PointsPerVolt, scaleIndex);
    for (std::uint32_t i = trace->first, end = ConvertedEnd(*trace); i < end; ++i) {
        const bool atDc = startsAtDc && i == trace->first;
        const float volts =
            std::sqrt(trace->value[i]) * conversion->voltsPerDiv * (atDc ? correction.dcFactor : correction.binFactor);
        trace->screen[i] = ScreenCode(pointsPerVolt * volts + offset + 0.5f);
    }
}

namespace {

// The converter of the state's unit, with the scale index of that unit.
void ConvertCodes(const SpectrumState& state, SpectrumTrace& trace, int positionDelta) {
    const int scale = state.scaleIndex[std::min<std::size_t>(Index(state.unitKind), 2)];
    ClampedAt(SpecTraceHandlers, Index(state.unitKind))(&state, &trace, scale, positionDelta);
}

// What the last pass converted its levels with.
SpectrumConversion LastConversion;

// What a pass takes from its source channel's display record: the samples' 0 V code and the rate the samples were
// taken at.
struct SourceRecord {
    int zero = CentreCode;
    float sampleRate = 0;
};
SourceRecord SourceRecordOf(const SpectrumState& state) {
    const DisplayRecord& display = AcqDisplayRecords[state.source];
    return {.zero = GroundCode(display.position), .sampleRate = display.sampleRate};
}

}  // namespace

float Spec_LevelOfCode(float code) {
    const SpectrumSettingsRecord& view = SpectrumSettings;
    const float codes = code - static_cast<float>(CentreCode + view.position);
    switch (view.unit) {
    case SpectrumUnit::VoltsRms: return codes / ClampedAt(PointsPerVolt, view.scaleIndexVrms);
    case SpectrumUnit::DbM: return 10 * codes / ClampedAt(PointsPerBel, view.scaleIndexDbm);
    default: return 10 * codes / ClampedAt(PointsPerBel, view.scaleIndexDbv);
    }
}

namespace {

// The average trace by screen averaging: the pass's codes go into the first half of its screen and are averaged with
// the history that the second half keeps.
void AverageScreenCodes(const SpectrumState& state, SpectrumTrace& average) {
    ConvertCodes(state, average, 0);
    std::scoped_lock lock(MathDataMutex);
    bool restart = state.flags & SpecRestartTraces;
    if (average.flags & TraceRestart) {
        restart = true;
        average.sweeps = 0;
        average.flags = static_cast<std::uint8_t>(average.flags & ~TraceRestart);
    }
    average.sweeps = std::max(average.sweeps + 1, 1);
    if (average.screen.size() < std::size_t{average.first} + average.capacity + average.count) return;
    std::uint16_t* codes = average.screen.data() + average.first;
    Spec_AverageScreenPoints(restart, codes, codes + average.capacity, state.avgExponent, average.count);
}

}  // namespace

namespace {

// The band zoom's cursor over the grid, planned when the settings change and kept from one pass to the next: the
// points cut from the pass (below 0 Hz or above the highest frequency), the full blocks of K points and the points of
// the last, shorter one, the angles between neighbouring points and between blocks, and where the next block starts.
std::uint32_t SpecZoomSkip = 0;
std::uint32_t SpecZoomBlocks = 0;
std::uint32_t SpecZoomRest = 0;
float SpecZoomAngleStep = 0;
float SpecZoomBlockAdvance = 0;
float SpecZoomAngle = 0;
FftBin* SpecZoomOut = nullptr;

// What the plan in force was made for; a record of another length, or of another rate, is planned for again rather
// than read past its end or evaluated at the wrong frequencies.
struct PlannedFor {
    const FftBandZoom* zoom = nullptr;
    std::uint32_t input = 0;
    float sampleRate = 0;
};
PlannedFor Planned;

void PlanPass(SpectrumState& state, SpectrumWork& work, std::uint32_t inputLength) {
    FftBandZoom& zoom = *work.zoom;
    Fft_BandZoomPlan(zoom, static_cast<std::int32_t>(inputLength), static_cast<std::int32_t>(state.fftPoints));
    Planned = {.zoom = &zoom, .input = inputLength, .sampleRate = state.sampleRateNow};
    state.startIndex = 0;
    if (state.start < 0)
        state.startIndex =
            static_cast<std::int32_t>(SpecZoomSkip = static_cast<std::uint32_t>(-state.start / state.rbw + 0.5f));
    else if (state.stop > state.maxFrequency)
        SpecZoomSkip = static_cast<std::uint32_t>((state.stop - state.maxFrequency) / state.rbw + 0.5f);
    else
        SpecZoomSkip = 0;
    const std::uint32_t evaluated = state.fftPoints - std::min(SpecZoomSkip, state.fftPoints);
    const auto k = static_cast<std::uint32_t>(std::max(zoom.blockLength, 1));
    SpecZoomBlocks = evaluated / k;
    SpecZoomRest = evaluated - k * SpecZoomBlocks;
    SpecZoomAngleStep = AngleOf(state.rbw / state.sampleRateNow);
    SpecZoomBlockAdvance = static_cast<float>(k) * SpecZoomAngleStep;
    state.producedPoints = 0;
    state.flags = static_cast<std::uint8_t>((state.flags & ~(SpecPlanAgain | SpecPassComplete)) | SpecRestartSweep |
                                            SpecRestartTraces);
    zoom.flags = BandZoomLayout | BandZoomStart | BandZoomStep;
}

void RestartSweep(SpectrumState& state, SpectrumWork& work) {
    state.sweepCount = 0;
    state.sweepPoints = 0;
    // The first evaluated point is 0 Hz when points below it were cut.
    SpecZoomAngle = state.startIndex ? 0 : AngleOf(state.start / state.sampleRateNow);
    SpecZoomOut = work.zoom->object->output + state.startIndex;
    state.flags &= static_cast<std::uint8_t>(~SpecRestartSweep);
}

// The sweep's full blocks, each from where the last ended, then the rest; the points computed.
std::int32_t RunBlocks(SpectrumWork& work) {
    FftBandZoom& zoom = *work.zoom;
    const auto* input = static_cast<const float*>(zoom.object->input);
    const std::int32_t k = zoom.blockLength;
    std::int32_t produced = 0;
    for (std::uint32_t block = 0; block < SpecZoomBlocks; ++block) {
        zoom.flags |= BandZoomStart;
        produced += Fft_BandZoomBlock(zoom, input, SpecZoomOut, SpecZoomAngle, SpecZoomAngleStep, k);
        SpecZoomOut += k;
        SpecZoomAngle += SpecZoomBlockAdvance;
    }
    if (SpecZoomRest) {
        zoom.flags |= BandZoomStart;
        produced += Fft_BandZoomBlock(zoom, input, SpecZoomOut, SpecZoomAngle, SpecZoomAngleStep,
                                      static_cast<std::int32_t>(SpecZoomRest));
    }
    return produced;
}

}  // namespace

void Spec_ProcessAcquisition(std::span<const Code> record) {
    if (!SpecLiveState || SpecLiveState->source >= MaxChannels) return;
    SpectrumState& state = *SpecLiveState;
    const SourceRecord source = SourceRecordOf(state);
    SpectrumWork& work = TakeWork();
    // Without the band zoom and its object, or with a length outside the table, nothing is computed.
    if (!work.zoom || !work.zoom->object || !work.zoom->object->input || !work.zoom->object->output ||
        work.zoom->object->lengthMode >= FftLengthModeCount || record.empty() || source.sampleRate <= 0)
        return;
    // The record from its start, as far as the object's transform and the band zoom take; a shorter record is taken
    // whole rather than read past its end.
    FftObject& object = *work.zoom->object;
    const std::uint32_t longest = std::min(object.points, SpecMaxInput);
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(record.size(), longest));
    const std::span<const Code> samples = record.first(n);
    TakeObject(object);
    // The size class picks the level corrections; a length without a window table is not transformed.
    object.sizeClass = Spec_SizeClass(object, n);
    if (!Window(state, object, samples, source.zero)) return;
    // The grid lies under the nominal rate of the sampling plan; a record taken faster than that raises it, so that
    // its points are not read at the wrong frequencies.
    if (source.sampleRate > state.sampleRate) state.sampleRate = source.sampleRate;
    Spec_SetSampleRate(state, source.sampleRate);

    if (Planned.zoom != work.zoom || Planned.input != n || Planned.sampleRate != state.sampleRateNow)
        state.flags |= SpecPlanAgain;
    if (state.flags & SpecPlanAgain) PlanPass(state, work, n);
    if (state.flags & SpecRestartSweep) RestartSweep(state, work);
    const std::int32_t produced = RunBlocks(work);

    const std::span<float> levels = state.data[0];
    Fft_PowerOfSpectrumTrace(&state, {object.output, FftLargestBins}, levels, produced);
    state.sweepPoints += std::max(produced, 0);
    state.producedPoints = state.sweepPoints;
    ++state.sweepCount;
    state.flags |= SpecPassComplete | SpecRestartSweep;
    // A refused plan computes nothing: the trace engine then takes no point, and the traces hold none.
    const auto first = static_cast<std::uint32_t>(state.startIndex);
    Spec_UpdateTraces(state, levels.data(), first, static_cast<std::uint32_t>(std::max(produced, 0)));

    LastConversion = LiveConversionOf(state).value_or(LastConversion);
    // With screen averaging the average trace is fed by its own codes below, not by the conversion of the others.
    const bool screenAverage = state.config & SpecScreenAverage;
    constexpr auto AverageTrace = static_cast<std::uint8_t>(SpectrumTraceKind::Average);
    for (std::uint8_t index : Spec_ShownTraces(state)) {
        SpectrumTrace* trace = state.traces[index];
        if (!trace || trace->count == 0 || (screenAverage && index == AverageTrace)) continue;
        std::scoped_lock lock(MathDataMutex);
        ConvertCodes(state, *trace, 0);
        if (trace->flags & TraceRestart) trace->sweeps = 0;
        trace->flags = static_cast<std::uint8_t>((trace->flags & ~TraceRestart) | TraceNewCodes);
        trace->sweeps = std::max(trace->sweeps + 1, 1);
    }
    if (SpectrumTrace* average = state.traces[AverageTrace];
        screenAverage && average && (state.shownMask & (1u << AverageTrace)) && average->count)
        AverageScreenCodes(state, *average);
}

bool Spec_PassDrew(const SpectrumState& state) { return (state.flags & SpecPassComplete) && state.producedPoints > 0; }

// ---- On the acquisition path

namespace {

// The fields of a state that make its grid: where its points lie in frequency and how the record is sampled for them.
constexpr auto GridFields =
    std::tuple{&SpectrumState::sampleRate, &SpectrumState::sampleRateNow, &SpectrumState::maxFrequency,
               &SpectrumState::maxRbw,     &SpectrumState::centre,        &SpectrumState::span,
               &SpectrumState::start,      &SpectrumState::stop,          &SpectrumState::rbw,
               &SpectrumState::decimation, &SpectrumState::fftPoints,     &SpectrumState::fftLengthK};

void CopyGrid(SpectrumState& to, const SpectrumState& from) {
    std::apply([&](auto... field) { ((to.*field = from.*field), ...); }, GridFields);
}

bool SameGrid(const SpectrumState& a, const SpectrumState& b) {
    return std::apply([&](auto... field) { return ((a.*field == b.*field) && ...); }, GridFields);
}

// The grid and the sampling of the edited image, taken over into the live state with what the settings code asked
// of the pass: to plan it again, to restart the traces. A grid that moved is planned again whatever was asked. The
// acquisition thread only reads the image, which the settings code goes on editing.
void TakeGrid(SpectrumState& live, const SpectrumState& edit) {
    const bool moved = !SameGrid(live, edit);
    CopyGrid(live, edit);
    const auto asked = static_cast<std::uint8_t>(edit.flags & (SpecPlanAgain | SpecRestartTraces));
    Spec_RequestFlags(live, static_cast<std::uint8_t>(asked | (moved ? SpecPlanAgain : 0)));
}

// An image of the live state: a copy that shares its trace records and work arrays, whose grid is edited apart.
std::unique_ptr<SpectrumState> ImageOf(const SpectrumState& live) { return std::make_unique<SpectrumState>(live); }

// The settings' rate and grid on a state, each only where it differs, with `span` for the settings' span; the settings
// show what the grid took.
void ApplyGrid(SpectrumState& state, SpectrumSettingsRecord& settings, float span) {
    bool moved = false;
    if (state.sampleRateNow != settings.sampleRate) {
        Spec_SetSampleRate(state, settings.sampleRate);
        moved = true;
    }
    if (state.span != span) {
        Spec_SetSpanValue(state, span);
        moved = true;
    }
    if (state.rbw != settings.rbw) {
        Spec_SetRbwValue(state, settings.rbw);
        moved = true;
    }
    if (state.centre != settings.centre) {
        Spec_SetCentre(state, settings.centre);
        moved = true;
    }
    settings.centre = state.centre;
    settings.span = state.span;
    settings.start = state.start;
    settings.stop = state.stop;
    settings.rbw = state.rbw;
    if (moved) Spec_RequestFlags(state, SpecPlanAgain);
}

// A restart asked with the settings clears the traces' sweep counts while the acquisition runs; a stopped view keeps
// its traces for the held display.
void TakeSettings(SpectrumState& state, bool running) {
    SpectrumSettingsRecord& s = SpectrumSettings;
    TakeGrid(state, *SpecEditState);
    // A pass planned again begins its traces again.
    if (state.flags & SpecPlanAgain) Spec_RequestFlags(state, SpecRestartTraces);
    state.window = static_cast<FftWindow>(std::min<int>(Index(s.window), WindowBlackman));
    state.unitKind = static_cast<SpectrumUnit>(std::min<int>(Index(s.unit), 2));
    state.scaleIndex = {static_cast<std::uint8_t>(std::min<int>(s.scaleIndexDbv, 4)),
                        static_cast<std::uint8_t>(std::min<int>(s.scaleIndexVrms, 17)),
                        static_cast<std::uint8_t>(std::min<int>(s.scaleIndexDbm, 4))};
    state.source = s.source;  // the math stage refuses a source that is no analog channel
    state.selectedTrace = static_cast<std::uint8_t>(std::min<int>(Index(s.selectedTrace), SpectrumTraceCount - 1));
    state.avgExponent = static_cast<std::uint8_t>(std::clamp<int>(s.avgExponent, 1, 8));
    Spec_SetProcessFlags(state, SpecSplitKind, s.splitView == 1 ? std::uint32_t{SpecSplitView} : 0u);
    Spec_SetProcessFlags(state, SpecUserDetectorsKind, s.detectorManual ? std::uint32_t{SpecUserDetectors} : 0u);
    for (std::uint32_t trace = 0; trace < SpectrumTraceCount; ++trace) {
        Spec_SetTraceShownMask(state, trace, s.traceShown[trace] != 0);
        if (SpectrumTrace* record = Spec_GetTrace(state, trace)) {
            SpecTrace_SetDetector(record, 0, Index(SpecAutoDetectors[trace]));
            SpecTrace_SetDetector(record, 1, Index(s.detector[trace]));
            SpecTrace_SetPosition(record, s.position);
            if (running && (state.flags & SpecRestartTraces)) record->flags |= TraceRestart;
        }
    }
}

}  // namespace

void Spec_ApplySampling(SpectrumState& state, SpectrumSettingsRecord& settings) {
    // A span left at its full-span preset takes the whole band of the new rate.
    const float span = Menu_IsSpanFullSpan(Spec_SpanEntry()) ? state.maxFrequency : settings.span;
    ApplyGrid(state, settings, span);
    Spec_RefreshGridEntries();
    // The acquisition thread takes the new grid over at its next settings pass.
    AcqRequest.raise(AcqJob::Spectrum);
}

// The memory of the live state: the arrays of its trace records, and behind them its work arrays. It is a block of
// its own and not a part of the math result buffer, which the math stage writes while a stop keeps the held traces.
struct SpecLiveMemory {
    alignas(float) std::array<std::byte, SpecTraceBytes(WindowPoints)> traces;
    std::array<float, SpecDataFloats(WindowPoints)> data;
};
SpecLiveMemory LiveMemory{};

void Spec_InitLiveState() {
    if (SpecLiveState) return;
    SpecLiveState = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 0, WindowPoints, SpecPlanAgain,
                                     LiveMemory.traces, LiveMemory.data);
    if (!SpecLiveState) platform::Fatal("[Spec_InitLiveState]Mem. Init Failed!");
    SpecLiveState->flags |= SpecLive;
    SpecEditState = ImageOf(*SpecLiveState);
    SpecStoppedState = ImageOf(*SpecLiveState);
    Spec_InitSamplingPlan();
}

void Spec_TakeStartupSettings() {
    if (!SpecLiveState) Spec_InitLiveState();
    ApplyGrid(*SpecEditState, SpectrumSettings, SpectrumSettings.span);
    TakeSettings(*SpecLiveState, false);
}

namespace {

// Whether the held traces of a stop are shown, and mapped onto the grid when it changes; until the next fresh pass.
bool HeldTracesShown = false;

// The stopped image describes the traces as the last restart began them: the held traces of a stop lie on its grid.
void TakeStoppedImage(SpectrumState& stopped, const SpectrumState& live) { stopped = live; }

SpecGrid StoppedGrid() { return Spec_GridOf(*SpecStoppedState); }

// The held copies keep the last live traces, with the conversion they were drawn in, for the stopped display.
void HoldShownTraces(SpectrumState& state) {
    {
        std::scoped_lock lock(MathDataMutex);
        Spec_CopyShownTraces(state);
    }
    HeldTracesShown = true;
    HeldConversion = LastConversion;
}

}  // namespace

void Spec_SetTransformLength(int recordPoints, std::uint32_t transformPoints) {
    SpectrumWork& work = TakeWork();
    work.length = {.lengthMode = static_cast<std::uint32_t>(Fft_LengthModeOfRecord(recordPoints)),
                   .points = transformPoints};
    work.lengthSetOn = nullptr;
    if (work.zoom && work.zoom->object) {
        SetLength(*work.zoom->object, work.length);
        work.lengthSetOn = work.zoom->object;
    }
}

bool Spec_TakeSettings(int recordPoints, bool running) {
    if (!SpecLiveState) Spec_InitLiveState();
    TakeSettings(*SpecLiveState, running);
    Spec_SetTransformLength(recordPoints, SpecLiveState->fftLengthK * SpecPointsPerLengthK);
    if (running || !HeldTracesShown) return false;
    Acq_MapSpectrumPass(*SpecLiveState);
    return true;
}

void Spec_SetProcessFlags(SpectrumState& state, std::uint32_t kind, std::uint32_t value) {
    constexpr std::uint32_t Kinds = 0x0F | 0x380 | 1u << 11 | 1u << 15;  // 0..3, 7..9, 11 and 15
    if (kind >= 32 || !(Kinds & (1u << kind))) return;
    state.config = value ? state.config | value : state.config & ~(1u << kind);
}

void Spec_RestartAveraging() {
    if (!SpecLiveState) return;
    SpectrumState& state = *SpecLiveState;
    HoldShownTraces(state);
    Spec_RequestFlags(state, SpecRestartTraces);
}

void Spec_ForgetBandZoomPlan() {
    if (!Work) return;
    Work->zoom = nullptr;
    Planned = {};
}

std::uint32_t Acq_MapStoppedSpectrum(const SpecGrid& stopped, const SpectrumState& current, const SpectrumTrace& held) {
    const float gS = stopped.spacing(), gC = current.decimation * current.rbw;
    const float f0 = stopped.start + static_cast<float>(held.first) * gS;
    const float f1 = f0 + static_cast<float>(held.count) * gS;
    const float start = current.start, stop = current.start + static_cast<float>(current.points) * gC;
    if (held.count == 0 || stop <= f0 || start >= f1) return 0;
    const std::uint32_t finer = gC < gS ? std::uint32_t{SpecMapFiner} : 0u;
    if (start >= f0 && stop <= f1) return SpecMapInside | finer;
    if (start >= f0) return SpecMapEndsInside | finer;
    if (stop <= f1) return SpecMapBeginsInside | finer;
    return SpecMapAround | finer;
}

namespace {

// A copy of a held trace that the stopped display redraws, in records of its own so that the held levels stay.
SpectrumTrace& RedrawnCopy(const SpectrumTrace& held) {
    static std::array<std::unique_ptr<SpectrumTrace>, SpectrumTraceCount> copies;
    std::unique_ptr<SpectrumTrace>& copy = copies[std::min<std::size_t>(held.index, SpectrumTraceCount - 1)];
    const auto points = static_cast<std::uint32_t>(held.freq.size());
    if (!copy || copy->freq.size() != points) {
        std::uint32_t used = 0;
        copy = Spec_CreateTrace(held.index, points, {}, used, SpecTraceAllParts);
        if (!copy) platform::Fatal("[Acq_MapSpectrumPass]Mem. Init Failed!");
    }
    SpecTrace_Copy(*copy, held);
    copy->flags = held.flags;
    std::copy_n(held.screen.begin(), std::min(held.screen.size(), copy->screen.size()), copy->screen.begin());
    return *copy;
}

}  // namespace

void Acq_MapSpectrumPass(SpectrumState& state) {
    std::scoped_lock lock(MathDataMutex);
    for (std::uint8_t t : Spec_ShownTraces(state)) {
        const SpectrumTrace* held = state.held[t];
        SpectrumTrace* trace = state.traces[t];
        if (!held || !trace) continue;
        // The held codes were drawn in the unit, scale and position of the stop: they are drawn again in the current
        // ones from the held levels before they are mapped onto the grid.
        SpectrumTrace& redrawn = RedrawnCopy(*held);
        const SpecGrid stopped = StoppedGrid();
        ClampedAt(SpecTraceHandlers, Index(state.unitKind))(
            SpecStoppedState.get(), &redrawn, state.scaleIndex[std::min<std::size_t>(Index(state.unitKind), 2)],
            trace->position - redrawn.position);
        const std::uint32_t mode = Acq_MapStoppedSpectrum(stopped, state, redrawn);
        state.stoppedMapMode = mode;
        if (stopped.spacing() > 0)
            state.pixelRatio =
                std::min(state.decimation * state.rbw / stopped.spacing(), static_cast<float>(redrawn.count));
        if (Spec_ResampleTrace(*SpecStoppedState, state, &redrawn, mode) != 0) {
            // Nothing of the stopped trace lies on the current grid.
            trace->count = 0;
            trace->flags = static_cast<std::uint8_t>(trace->flags | TraceNewCodes);
        }
        trace->flags = static_cast<std::uint8_t>(trace->flags & ~TraceRestart);
    }
    state.remapped = 1;
}

namespace {

// The view shows nothing rather than the last spectrum of another channel, or of none.
void FailSpectrumSource(SpectrumState& state, MathError error) {
    MathErrorBits.raise(error);
    MathDataValid = false;
    std::scoped_lock lock(MathDataMutex);
    for (SpectrumTrace* trace : state.traces)
        if (trace) trace->sweeps = 0;
}

}  // namespace

void Math_FftStage() {
    if (!MathSettings.shown || !SpecLiveState) return;
    SpectrumState& state = *SpecLiveState;
    // Only an analog channel has a time record to transform.
    if (state.source >= MaxChannels) return FailSpectrumSource(state, MathError::PrimaryNotTimeRecord);
    const int channel = state.source;
    MathPrimarySource = ChannelSource(channel);
    const DisplayRecord& display = AcqDisplayRecords[channel];
    if (!Channels[static_cast<std::size_t>(channel)].display || !display.hasData() || state.shownCount == 0)
        return FailSpectrumSource(state, MathError::PrimaryMissing);
    MathSource = ChannelSource(channel);
    // Stopped, the stored record is transformed again for a restart too: a probe changed while stopped changes what
    // its samples mean, which the held levels cannot follow.
    if (!Hor_IsRunning() && !MathRequestWord.test(MathReqFftRecompute | MathReqFftRestart)) return;
    // A record taken at another rate than the grid was planned for lies on another frequency axis: it waits for the
    // acquisition to follow the plan.
    if (display.sampleRate != state.sampleRateNow) {
        MathErrorBits.raise(MathError::PrimaryMissing);
        MathDataValid = false;
        return;
    }
    state.remapped = 0;
    state.flags &= static_cast<std::uint8_t>(~SpecPassComplete);
    Acq_SamplesOf(display);  // the channel's samples in MathSourceSamples are those of its record
    const std::span<Code> samples = MathSourceSamples[static_cast<std::size_t>(channel)];
    Spec_ProcessAcquisition(samples.first(std::min<std::size_t>(AcqRecordPoints, samples.size())));
    const bool drew = Spec_PassDrew(state);
    if (state.flags & SpecRestartTraces) {
        // A restart waits for a pass that draws: until then the traces are of the settings before, no result. Cleared
        // after a pass without points, it would let the holds go on from those traces.
        if (!drew) {
            MathDataValid = false;
            return;
        }
        // The first pass after a restart has replaced the traces, on the grid that the stopped image keeps; the next
        // ones combine with them.
        TakeStoppedImage(*SpecStoppedState, state);
        state.flags &= static_cast<std::uint8_t>(~SpecRestartTraces);
    }
    // A pass while stopped is what the stopped display shows from now on, also on a grid that changes later. One that
    // drew nothing leaves the traces of the pass before, which stay the result.
    if (drew) {
        if (Hor_IsRunning())
            HeldTracesShown = false;
        else
            HoldShownTraces(state);
    }
    MathDataValid = true;
}

std::span<const std::uint16_t> Spec_SelectedScreen() {
    if (!SpecLiveState) return {};
    SpectrumState& state = *SpecLiveState;
    SpectrumTrace* trace = Spec_GetTrace(state, state.selectedTrace);
    if (!trace || !(state.shownMask & (1u << state.selectedTrace)) || trace->count == 0) {
        for (std::uint8_t index : Spec_ShownTraces(state))
            if ((trace = Spec_GetTrace(state, index)) && trace->count) break;
    }
    if (!trace || trace->count == 0) return {};
    return std::span<const std::uint16_t>(trace->screen)
        .first(std::min<std::size_t>(trace->capacity, trace->screen.size()));
}
