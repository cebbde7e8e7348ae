// The readouts of the cursor sets: where the cursors lie in time and in value on their source, from the records and
// settings in force.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/time_format.h"
#include "base/unit_text.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/math_display.h"
#include "scope/acq/overview.h"
#include "scope/acq/placement.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/status.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/display/xy_panel.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_levels.h"
#include "scope/math/fft_settings.h"
#include "scope/math/fft_span.h"
#include "scope/math/fft_zoom.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_settings.h"
#include "scope/math/spectrum_state.h"
#include "scope/math/spectrum_traces.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/reference/ref_scale.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/waveform_keys.h"
#include "scope/storage/waveform_record.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/reference_properties.h"
#include "scope/vertical/scale.h"

namespace {

constexpr double PointsPerDivision = 100;
constexpr std::array<WaveArea, 4> ReadoutBits{WaveArea::CursorReadout1, WaveArea::CursorReadout2,
                                              WaveArea::CursorReadout3, WaveArea::CursorReadout4};

bool IsSpectrumTrace(CursorSource source) {
    return source >= CursorSource::SpectrumNormal && source <= CursorSource::SpectrumAverage;
}

// The reference 0..3 of a source that is a reference holding a spectrum.
std::optional<int> SpectrumReferenceOf(CursorSource source) {
    if (source < CursorSource::Ref1 || source > CursorSource::Ref4) return std::nullopt;
    const int reference = Index(source) - Index(CursorSource::Ref1);
    if (!IsSpectrum(RefRecords[static_cast<std::size_t>(reference)].kind)) return std::nullopt;
    return reference;
}

bool ShowsSpectrum(CursorSource source) {
    return IsSpectrumTrace(source) || SpectrumReferenceOf(source) ||
           (source == CursorSource::Math && MathSettings.shown && Math_IsFftKind());
}

TraceSource TraceOf(CursorSource source) {
    return source <= CursorSource::Bus2 ? static_cast<TraceSource>(source) : TraceSource::None;
}

const HorizontalSettings& TimebaseOf(const CursorSet& set, int window) {
    switch (set.window) {
    case WindowKind::Lower: return DisplayModeState == DisplayMode::Zoom ? ZoomTimebase : MainTimebase;
    case WindowKind::Quad: return WindowTimebases[std::clamp(window, 0, MaxChannels - 1)];
    case WindowKind::Dual: {
        const TraceSource source = DisplaySettings.splitWindowSource[std::clamp(window, 0, 1)];
        return IsChannel(source) ? WindowTimebases[ChannelOf(source)] : MainTimebase;
    }
    default: return MainTimebase;
    }
}

// The frequency of display point X of a spectrum source: atZero + X x step.
struct SpectrumAxis {
    double atZero = 0;
    double step = 0;
};

// The math FFT: the display point that shows the spectrum's first point is set by its span and its position; a
// spectrum narrower than the screen is centred on it.
int FftOriginPoint() {
    const int position = MathSettings.fftHorizontalPosition;
    if (MathSettings.fftLengthMode == FftMode1000) {
        const int factor = ClampedAt(FftZoomFactors, std::max<int>(MathSettings.fftSpanIndex, 0));
        return (FftSpanMain.points / 2 * factor - WindowPoints) / 2 + position;
    }
    if (!(FftSpanMain.binsPerPoint > 0)) return position;
    const int shown = static_cast<int>(static_cast<float>(FftSpanMain.points / 2) / FftSpanMain.binsPerPoint);
    return shown > WindowPoints - 1 ? (shown - WindowPoints) / 2 + position : -((WindowPoints - shown) / 2);
}

SpectrumAxis SpectrumAxisOf(CursorSource source) {
    if (DisplayModeState == DisplayMode::Spectrum && IsSpectrumTrace(source) && SpecLiveState) {
        const SpectrumState& state = *SpecLiveState;
        return {state.start, double{state.decimation} * state.rbw};
    }
    if (const std::optional<int> reference = SpectrumReferenceOf(source)) {
        const double step = Cursor_GetRefPointStep(ReferenceSource(*reference));
        return {(Cursor_GetRefFftOrigin(ReferenceSource(*reference)) - 1) * step, step};
    }
    const double step = Cursor_GetFftHzPerPoint();
    return {(FftOriginPoint() - 1) * step, step};
}

// The frequency that the spectrum view's selected trace keeps for display point X: where its detector found the level
// of the point. A stopped trace mapped onto a grid no finer than its own keeps only the grid's, and so does a point
// that the trace does not hold.
std::optional<double> StoredSpectrumFrequency(int point) {
    const std::scoped_lock lock(MathDataMutex);
    if (!SpecLiveState) return std::nullopt;
    SpectrumState& state = *SpecLiveState;
    const bool mappedFiner = (state.stoppedMapMode & SpecMapCases) && (state.stoppedMapMode & SpecMapFiner);
    if (state.remapped && !mappedFiner) return std::nullopt;
    float frequency = 0;
    if (Spec_GetTraceData(Spec_GetTrace(state, Spec_GetSelectedTrace(&state)), false, point, {&frequency, 1}, {}) != 1)
        return std::nullopt;
    return frequency;
}

// The math FFT in the zoom window of the zoom display: the window magnifies the main view from the point at which
// the zoom box starts.
bool InFftZoomWindow(const CursorSet& set) {
    return DisplayModeState == DisplayMode::Zoom && set.window == WindowKind::Lower && set.source == CursorSource::Math;
}

// The frequency axis of a spectrum as the readout counts it, in the zoom window of the zoom display that of the
// magnified view.
HorizontalScale SpectrumScaleOf(const CursorSet& set) {
    SpectrumAxis axis = SpectrumAxisOf(set.source);
    if (InFftZoomWindow(set)) {
        const float z = 1 / Cursor_GetZoomRatio(true);
        axis = {.atZero = (Acq_GetZoomFftStart(z) - 1) * axis.step, .step = axis.step / z};
    }
    const int origin = axis.step != 0 ? static_cast<int>(std::lround(-axis.atZero / axis.step)) : 0;
    return {.step = axis.step, .origin = origin, .spectrum = true, .atZero = axis.atZero};
}

bool ReadsFrequencies(const CursorSet& set) {
    return set.horizontalUnit != CursorTimeUnit::Ratio && set.horizontalUnit != CursorTimeUnit::Phase;
}

// The frequencies under the time cursors of a spectrum, five digits each; ratio and phase as for time, with their
// scale kept for the remote commands. The frequencies keep none: those commands take the spectrum's own axis.
HorizontalTexts SpectrumHorizontalTexts(const CursorSet& set) {
    if (!ReadsFrequencies(set)) {
        // The span of a spectrum's references is its size: the delta reads positive whichever way they lie.
        constexpr int RatioDigits = 3;
        HorizontalTexts texts = Cursor_FormatHorizontal(set, {});
        if (texts.scale.step != 0) {
            const char* unit = Cursor_HorizontalUnitText(set.horizontalUnit);
            const auto at = [&](int point) {
                return Fmt_SiValue((point - texts.scale.origin) * texts.scale.step, unit, RatioDigits);
            };
            texts.a = at(set.timePosA);
            texts.b = at(set.timePosB);
            texts.delta = Fmt_SiValue(std::abs(texts.deltaValue), unit, RatioDigits);
        }
        Cursor_StoreHorizontalScale(texts.scale.step, texts.scale.origin);
        return texts;
    }
    constexpr int FrequencyDigits = 5;
    const SpectrumAxis axis = SpectrumAxisOf(set.source);
    double f1 = axis.atZero + set.timePosA * axis.step, f2 = axis.atZero + set.timePosB * axis.step;
    double delta = f2 - f1;
    if (InFftZoomWindow(set)) {
        // Counted in points of the zoom window's spacing from 0 Hz, as the zoom window is drawn.
        const float z = 1 / Cursor_GetZoomRatio(true);
        const float start = Acq_GetZoomFftStart(z);
        const auto frequencyAt = [&](int point) {
            return static_cast<int>(start * z + (static_cast<float>(point) - z)) * axis.step / z;
        };
        f1 = frequencyAt(set.timePosA);
        f2 = frequencyAt(set.timePosB);
        // The cursors' distance at the zoom window's spacing.
        delta = (set.timePosB - set.timePosA) * axis.step / z;
    } else if (DisplayModeState == DisplayMode::Spectrum && IsSpectrumTrace(set.source)) {
        f1 = StoredSpectrumFrequency(set.timePosA).value_or(f1);
        f2 = StoredSpectrumFrequency(set.timePosB).value_or(f2);
        delta = f2 - f1;
    }
    return {.a = Fmt_SiValue(f1, "Hz", FrequencyDigits),
            .b = Fmt_SiValue(f2, "Hz", FrequencyDigits),
            .delta = Fmt_SiValue(std::abs(delta), "Hz", FrequencyDigits),
            .deltaValue = delta};
}

// The trace whose time base the time cursors read: the source itself, or for an XY pair its X trace (CH1, CH3, REF1 or
// REF3), which the pair's cursor times run along. Empty for a source that no time base shows.
std::optional<CursorSource> TimedSourceOf(CursorSource source) {
    if (source >= CursorSource::XyCh1Ch2 && source < CursorSource::XyNone)
        return static_cast<CursorSource>(2 * (Index(source) - Index(CursorSource::XyCh1Ch2)));
    if (source < CursorSource::Ch1 || source > CursorSource::SpectrumAverage) return std::nullopt;
    return source;
}

// A reference keeps a timebase and a position of its own, in every layout, and math on a reference the reference's;
// in the zoom display both follow the zoom window.
std::optional<int> ReferenceOfTime(CursorSource cursorSource) {
    if (DisplayModeState == DisplayMode::Zoom) return std::nullopt;
    TraceSource source = TraceOf(cursorSource);
    if (source == TraceSource::Math && !Math_IsFftKind()) source = MathSource;
    if (!IsReference(source)) return std::nullopt;
    return ReferenceOf(source);
}

HorizontalScale TimeScaleOf(const CursorSet& set, CursorSource source, int window) {
    const HorizontalSettings& timebase = TimebaseOf(set, window);
    const int centre = set.window == WindowKind::Quad ? 499 : 500;
    int index = timebase.index;
    int position = timebase.position;
    if (const std::optional<int> reference = ReferenceOfTime(source)) {
        const WaveformHeader& header = RefRecords[static_cast<std::size_t>(*reference)];
        index = header.timebaseIndex;
        position = header.horizontalBase + header.horizontalAdjustment;
    }
    return {Hor_IndexToSecPerDiv(index) / PointsPerDivision, centre - position};
}

// Where the samples of a reference lie on the screen, by the window its record is drawn through: its samples at
// their own ratio, or the display points made from them when it is expanded. Empty when it is off the screen.
std::optional<RecordView> ReferenceView(const DisplayRecord& record) {
    const WindowGeometry& window = record.window;
    if (window.lastSample <= window.firstSample && window.lastPixel <= window.firstPixel) return std::nullopt;
    constexpr double PointsPerColumn = double{WindowPoints} / platform::display::WaveColumns;
    const int firstPoint = static_cast<int>(std::lround(window.firstPixel * PointsPerColumn));
    const int lastPoint =
        std::min(static_cast<int>(std::lround((window.lastPixel + 1) * PointsPerColumn)) - 1, WindowPoints - 1);
    const bool direct = record.wholeRatio != 0;
    return RecordView{.start = window.firstSample,
                      .span = window.lastSample - window.firstSample + 1,
                      .firstPoint = firstPoint,
                      .points = lastPoint - firstPoint + 1,
                      .samplesPerPoint = direct ? record.shownRatio : 1.0f};
}

// The codes under the two time cursors of a reference that holds every bin of a spectrum: display point X shows the
// bins of point X - 1 from its origin, the point at which its frequencies count from too; the cursor reads the first
// of them. A spectrum of at most a screen was saved as shown and is read through its window.
std::optional<std::array<std::optional<Code>, 2>> BinSamplesAtCursors(const CursorSet& set, int reference) {
    const WaveformRecord& header = RefRecords[static_cast<std::size_t>(reference)];
    const int bins = std::clamp(header.memoryLength, 0, MaxWaveformPoints);
    if (bins <= WindowPoints) return std::nullopt;
    const double perPoint = header.displayStep > 0 ? header.displayStep : 1;
    const int origin = Cursor_GetRefFftOrigin(ReferenceSource(reference));
    const auto at = [&](int point) -> std::optional<Code> {
        const double from = (static_cast<double>(point) - 1 + origin) * perPoint;
        if (from < 0 || from >= bins) return std::nullopt;
        return static_cast<Code>(header.samples[static_cast<std::size_t>(from)]);
    };
    return std::array<std::optional<Code>, 2>{at(set.timePosA), at(set.timePosB)};
}

// Advanced math leaves a code of 0 where its formula has no value.
void DropMissing(std::array<std::optional<Code>, 2>& codes) {
    for (std::optional<Code>& code : codes)
        if (code == Code{0}) code.reset();
}

// The codes under the two time cursors of a reference. Its samples are codes as they were taken, 0 at the bottom of
// the screen like any other. Its display points are 0 beyond its record, and a saved formula leaves 0 where it has no
// value, so there a code of 0 is no sample. Both windows read the one record of samples that the reference holds, each
// through its own window into them.
std::array<std::optional<Code>, 2> ReferenceSamplesAtCursors(const CursorSet& set, TraceSource source, int sub) {
    const std::optional<int> spectrum = SpectrumReferenceOf(set.source);
    if (spectrum) {
        if (const auto codes = BinSamplesAtCursors(set, *spectrum)) return *codes;
    }
    // A saved spectrum is read through the main window's bounds in both windows: the zoom box does not magnify it.
    const bool zoomWindow = !spectrum && set.window == WindowKind::Lower && DisplayModeState == DisplayMode::Zoom;
    const DisplayRecord& record = (zoomWindow ? AcqZoomDisplayRecords : AcqDisplayRecords)[Index(source)];
    if (!ReferenceView(record)) return {};  // off the screen
    const bool direct = record.wholeRatio != 0;
    const bool formula = RefRecords[static_cast<std::size_t>(ReferenceOf(source))].kind == WaveformKind::AdvancedMath;
    const std::span<const Code> samples = AcqDisplayRecords[Index(source)].samples;
    const SampleLookup lookup{.data = direct ? samples : std::span<const Code>(record.points),
                              .count = direct ? std::max(Chan_SourceProperties(source).recordLength, 0) : WindowPoints,
                              .perPoint = direct ? record.shownRatio : 1,
                              .displayResolution = !direct,
                              .zeroMeansMissing = !direct || formula};
    const std::array<int, 2> offsets = Cursor_GetSourceTimeOffsets(set.source);
    const int offset = !direct ? 0 : zoomWindow ? offsets[1] : Cursor_GetSourceTimeOffset(set.source);
    return Cursor_ReadAtCursors(lookup, {set.timePosA, set.timePosB}, offset, sub);
}

// The code that the math FFT shows at display point `point` of a window's view: the first of the cells that the view
// puts on the point; where the cells are spread over the points, the code of the trace that the math stage spread
// them into, whose first cell is the first point that shows the spectrum.
std::optional<Code> FftCodeAt(const FftView& view, std::span<const std::uint16_t> spread, int point) {
    if (view.bins <= 0) return std::nullopt;
    if (view.binsPerPoint < 1) {
        const int cell = point - 1 - Acq_FftBlankPoints(view);
        if (cell < 0 || cell >= Acq_FftShownPoints(view)) return std::nullopt;
        return static_cast<Code>(spread[static_cast<std::size_t>(cell)]);
    }
    const int shown = view.firstPoint + point - 1;  // of the data, at the view's spacing
    if (shown < 0) return std::nullopt;
    const int first = static_cast<int>(static_cast<float>(shown) * view.binsPerPoint);
    if (first > view.bins - 1) return std::nullopt;
    return static_cast<Code>(MathRecordBuffer[first]);
}

std::array<std::optional<Code>, 2> FftSamplesAtCursors(const CursorSet& set) {
    const std::scoped_lock lock(MathDataMutex);
    if (!MathRecordBuffer || !MathDataValid) return {};
    const bool zoomWindow = InFftZoomWindow(set);
    const FftView view = zoomWindow ? Acq_FftZoomView() : Acq_FftMainView();
    const std::span<const std::uint16_t> spread = zoomWindow ? MathZoomTrace : MathTrace;
    return {FftCodeAt(view, spread, set.timePosA), FftCodeAt(view, spread, set.timePosB)};
}

// The spectrum view draws each trace from its screen codes, `capacity` of them over the view's points: display point X
// shows the code at X times that ratio, where the trace holds points. A trace not yet swept has no sample, and neither
// has one remapped from a stopped image that does not lie on the grid.
std::array<std::optional<Code>, 2> SpectrumTraceSamplesAtCursors(const CursorSet& set) {
    const std::scoped_lock lock(MathDataMutex);
    if (!SpecLiveState) return {};
    SpectrumState& state = *SpecLiveState;
    const auto index = static_cast<std::uint32_t>(Index(set.source) - Index(CursorSource::SpectrumNormal));
    const SpectrumTrace* trace = Spec_GetTrace(state, index);
    if (!trace || trace->sweeps == 0 || trace->count == 0 || trace->capacity == 0 || state.points == 0) return {};
    if (state.remapped && !(state.stoppedMapMode & SpecMapCases)) return {};
    // A remapped trace holds the stopped one already resampled onto the current grid, from its first point on: it
    // is read as any other trace, and not stepped through the stopped image.
    const float perPoint = std::max(static_cast<float>(trace->capacity) / static_cast<float>(state.points), 1.0f);
    const std::uint32_t last = trace->first + trace->count - 1;
    const auto at = [&](int point) -> std::optional<Code> {
        const auto i = static_cast<std::uint32_t>(point);
        if (point < 0 || i < trace->first || i > last) return std::nullopt;
        const auto cell = static_cast<std::size_t>(static_cast<float>(i) * perPoint);
        if (cell >= trace->screen.size()) return std::nullopt;
        return static_cast<Code>(trace->screen[cell]);
    };
    return {at(set.timePosA), at(set.timePosB)};
}

// The acquisition rewrites a channel's published record under the sample lock and the math stage the math record
// under its data lock. A look-up holds the one its record is written under, so that it never combines the fields or
// samples of two acquisitions.
std::mutex& PublishedRecordMutex(TraceSource source) {
    return source == TraceSource::Math ? MathDataMutex : AcqSampleMutex;
}

SampleMapping MappingOf(const WindowResult& result) {
    return {.overlap = result.overlap, .first = result.dataFirst, .last = result.dataLast};
}

// The display points of a redrawn record cover the part of the window that its mapping says; false where they cover
// none of it.
bool PlaceDisplayPoints(SampleLookup& lookup, const WindowResult& result) {
    if (result.overlap == Overlap::None) return false;
    lookup.mapping = MappingOf(result);
    lookup.count = result.spanPoints;
    lookup.mapped = lookup.count != WindowPoints;
    return true;
}

// The zoom window's readout follows the main window's in the same buffer.
std::span<const Code> ZoomHalf(std::span<const Code> samples, std::size_t length) {
    const std::span<const Code> after = samples.subspan(std::min(length, samples.size()));
    return after.first(std::min(length, after.size()));
}

// The zoom window of the zoom display reads a channel's own zoom readout, placed by its offset, or the display points
// that it shows.
SampleLookup ZoomChannelLookup(const SampleRecord& published, int channel) {
    const DisplayRecord& zoom = AcqZoomDisplayRecords[static_cast<std::size_t>(channel)];
    const bool own = published.flags.test(SampleFlag::ZoomFollows);
    const auto length = static_cast<std::size_t>(std::clamp(published.recordLength, 0, AcqRecordPoints));
    SampleLookup lookup{.data = own ? ZoomHalf(published.samples, length) : std::span<const Code>(published.points),
                        .count = own ? static_cast<int>(length) : WindowPoints,
                        .perPoint = zoom.shownRatio,
                        .displayResolution = !own};
    if (Acq_ViewOfRecord(zoom).points <= 0) return {};
    if (!HasChannel(AcqWorkBufferMask, channel)) return lookup;
    if (!own) return PlaceDisplayPoints(lookup, zoom.result) ? lookup : SampleLookup{};
    lookup.mapping = MappingOf(zoom.result);
    lookup.mapped = true;
    return lookup;
}

// The zoom window's part of a channel's or math's record: its own part of the record when it follows the main
// window's record, else the points it shows.
std::array<std::optional<Code>, 2> ZoomRecordSamplesAtCursors(const CursorSet& set, const SampleRecord& record,
                                                              int sub) {
    if (IsChannel(record.source)) {
        const int channel = ChannelOf(record.source);
        const SampleLookup lookup = ZoomChannelLookup(record, channel);
        const int offset = lookup.displayResolution ? 0 : Cursor_GetSourceTimeOffsets(set.source)[1];
        return Cursor_ReadAtCursors(lookup, {set.timePosA, set.timePosB}, offset, sub);
    }
    const std::span<const Code> data =
        record.flags.test(SampleFlag::ZoomFollows)
            ? std::span<const Code>(record.samples)
                  .subspan(std::min<std::size_t>(static_cast<std::size_t>(record.recordLength), record.samples.size()))
            : std::span<const Code>(record.points);
    const RecordView zoom = Acq_ZoomView(record);
    std::array<std::optional<Code>, 2> codes{Cursor_SampleAt(data, zoom, set.timePosA),
                                             Cursor_SampleAt(data, zoom, set.timePosB)};
    if (record.source == TraceSource::Math && MathSettings.type == MathType::Advanced) DropMissing(codes);
    return codes;
}

// A channel's published samples, or its display points where the screen shows those; a record redrawn from the store
// is placed by its mapping, a fresh one as it was planned.
SampleLookup ChannelLookup(const SampleRecord& published, int channel) {
    const DisplayRecord& record = AcqDisplayRecords[static_cast<std::size_t>(channel)];
    const bool points = Math_SourceUsesDisplayRecord(ChannelSource(channel));
    SampleLookup lookup{.data = points ? std::span<const Code>(published.points) : published.samples,
                        .count = points ? WindowPoints : std::min(published.recordLength, AcqRecordPoints),
                        .perPoint = record.shownRatio,
                        .displayResolution = points};
    if (Acq_ViewOfRecord(record).points <= 0) return {};  // the window misses the record
    if (!HasChannel(AcqWorkBufferMask, channel)) return lookup;
    if (points) return PlaceDisplayPoints(lookup, record.result) ? lookup : SampleLookup{};
    lookup.mapping = MappingOf(record.result);
    lookup.mapped = true;
    return lookup;
}

// Where its source is shown through display points, the math waveform is drawn from the trace that the math stage
// interpolates on them, and read from it; over a redrawn source the trace covers what the source's mapping says.
// Called with the math data held.
std::array<std::optional<Code>, 2> MathTraceSamplesAtCursors(std::array<int, 2> points, int sub) {
    std::array<Code, WindowPoints> trace{};
    std::ranges::copy(Math_TimeTrace(false), trace.begin());
    const TraceSource m = MathSource;
    SampleLookup lookup{.data = trace,
                        .count = WindowPoints,
                        .displayResolution = true,
                        .zeroMeansMissing = MathSettings.type == MathType::Advanced};
    if (AcqReplayFlag && IsChannel(m) &&
        !PlaceDisplayPoints(lookup, AcqDisplayRecords[static_cast<std::size_t>(m)].result))
        return {};
    return Cursor_ReadAtCursors(lookup, points, 0, sub);
}

// Math on a roll record ends with its newest point as its source does, and is read so whether the source still rolls
// or has stopped.
std::array<std::optional<Code>, 2> MathRollSamples(const SampleRecord& published, std::array<int, 2> points, int sub) {
    const auto total =
        static_cast<std::size_t>(std::clamp(MathPointCount.load(), 0, static_cast<int>(published.samples.size())));
    const SampleLookup lookup{.data = std::span<const Code>(published.samples).first(total),
                              .count = std::clamp(published.recordLength, 0, static_cast<int>(total)),
                              .perPoint = AcqDisplayRecords[static_cast<std::size_t>(MathSource.load())].shownRatio,
                              .zeroMeansMissing = MathSettings.type == MathType::Advanced};
    return Cursor_ReadRollingAtCursors(lookup, points, sub);
}

// A roll record fills from the end of its readout. While it rolls, its newest sample stands at the screen's right edge;
// once stopped it is placed as any other record.
std::array<std::optional<Code>, 2> Cursor_GetRollSamplesAtCursors(const CursorSet& set, const SampleRecord& published,
                                                                  int sub) {
    const std::array points{set.timePosA, set.timePosB};
    if (set.source == CursorSource::Math) return MathRollSamples(published, points, sub);
    const int total = AcqRecordPoints;
    const int held = std::clamp(published.recordLength, 0, total);
    SampleLookup lookup = ChannelLookup(published, Index(TraceOf(set.source)));
    if (lookup.displayResolution)
        return Cursor_ReadAtCursors(lookup, points, Cursor_GetSourceTimeOffset(set.source), sub);
    lookup.data = lookup.data.first(std::min<std::size_t>(static_cast<std::size_t>(total), lookup.data.size()));
    lookup.count = held;
    if (Hor_IsRolling()) return Cursor_ReadRollingAtCursors(lookup, points, sub);
    if (lookup.mapped && !Cursor_ReadsRollData(lookup.mapping.overlap)) return {};
    lookup.mapped = false;
    lookup.data = lookup.data.last(static_cast<std::size_t>(std::min<int>(held, static_cast<int>(lookup.data.size()))));
    return Cursor_ReadAtCursors(lookup, points, Cursor_GetSourceTimeOffset(set.source), sub);
}

// The main window's reading of a channel's or math's published record, which the caller holds.
std::array<std::optional<Code>, 2> PublishedSamplesAtCursors(const CursorSet& set, const SampleRecord& record,
                                                             int sub) {
    const TraceSource source = TraceOf(set.source);
    const std::array points{set.timePosA, set.timePosB};
    if (source == TraceSource::Math && record.windowState != DisplayMode::Zoom &&
        !Math_SourceUsesDisplayRecord(MathSource) && Math_SourceIsRollRecord(MathSource)) {
        return Cursor_GetRollSamplesAtCursors(set, record, sub);
    }
    if (source == TraceSource::Math && record.windowState != DisplayMode::Zoom &&
        Math_SourceUsesDisplayRecord(MathSource) && !Math_SourceIsRollRecord(MathSource)) {
        return MathTraceSamplesAtCursors(points, sub);
    }
    if (IsChannel(source) && record.windowState != DisplayMode::Zoom) {
        if (Math_SourceIsRollRecord(source)) return Cursor_GetRollSamplesAtCursors(set, record, sub);
        return Cursor_ReadAtCursors(ChannelLookup(record, ChannelOf(source)), points,
                                    Cursor_GetSourceTimeOffset(set.source), sub);
    }
    const RecordView view = Acq_MainView(record);
    std::span<const Code> data = record.samples;
    if (record.windowState != DisplayMode::Zoom && view.samplesPerPoint < 1) {
        data = record.points;  // the display interpolates: the data are its points
    } else if (source == TraceSource::Math && record.flags.test(SampleFlag::UsesPoints)) {
        data = record.points;
    }
    std::array<std::optional<Code>, 2> codes{Cursor_SampleAt(data, view, set.timePosA),
                                             Cursor_SampleAt(data, view, set.timePosB)};
    if (source == TraceSource::Math && MathSettings.type == MathType::Advanced) DropMissing(codes);
    return codes;
}

// The codes under the two time cursors of a channel, a reference or math, as its window shows it outside the zoom
// window.
std::array<std::optional<Code>, 2> WindowSamplesAtCursors(const CursorSet& set, int sub) {
    const TraceSource source = TraceOf(set.source);
    if (IsReference(source)) return ReferenceSamplesAtCursors(set, source, sub);
    if (IsSpectrumTrace(set.source)) {
        if (DisplayModeState != DisplayMode::Spectrum) return {};
        return SpectrumTraceSamplesAtCursors(set);
    }
    if (source == TraceSource::Math && ShowsSpectrum(set.source)) return FftSamplesAtCursors(set);
    if (!IsChannel(source) && source != TraceSource::Math) return {};
    const std::scoped_lock lock(PublishedRecordMutex(source));
    return PublishedSamplesAtCursors(set, AcqSampleRecords[static_cast<std::size_t>(source)], sub);
}

// The codes under the two time cursors of the zoom display. The main window's cursors read the main window's data
// where they stand: they are a set of their own, moved apart from the zoom window's, so a main cursor inside the zoom
// box marks no instant of the zoom window to read. The zoom window reads a reference and the math spectrum through
// the magnified view of their own, a channel and math through the zoom window's part of their record.
std::array<std::optional<Code>, 2> Cursor_GetZoomSamplesAtCursors(const CursorSet& set, int sub) {
    if (set.window != WindowKind::Lower) return WindowSamplesAtCursors(set, sub);
    const TraceSource source = TraceOf(set.source);
    if (IsReference(source)) return ReferenceSamplesAtCursors(set, source, sub);
    if (source == TraceSource::Math && ShowsSpectrum(set.source)) return FftSamplesAtCursors(set);
    if (!IsChannel(source) && source != TraceSource::Math) return {};
    const std::scoped_lock lock(PublishedRecordMutex(source));
    const SampleRecord& record = AcqSampleRecords[static_cast<std::size_t>(source)];
    // Until the first record of the zoom display is published, the window reads the record as it stands.
    if (record.windowState != DisplayMode::Zoom) return PublishedSamplesAtCursors(set, record, sub);
    return ZoomRecordSamplesAtCursors(set, record, sub);
}

// The codes under the two time cursors of a channel, a reference or math, as the screen shows them.
std::array<std::optional<Code>, 2> Cursor_GetSamplesAtCursors(const CursorSet& set, int sub) {
    if (Cursor_IsSourceUnavailable(set.source)) return {};
    if (DisplayModeState == DisplayMode::Zoom && !Disp_IsSplitLayout()) return Cursor_GetZoomSamplesAtCursors(set, sub);
    return WindowSamplesAtCursors(set, sub);
}

// The base unit of a unit kind, from the shared table of unit texts: "V", "A", or "?" for any other kind.
char UnitLetterOfKind(int kind) {
    constexpr int PlainPrefix = 2;  // the unit itself in the rows that start at its micro form
    static const std::array<char, 3> Letters{UnitText(UnitRow::Microvolts, PlainPrefix).front(),
                                             UnitText(UnitRow::Microamps, PlainPrefix).front(),
                                             UnitText(UnitRow::MicroUnknown, PlainPrefix).front()};
    static_assert(static_cast<int>(ProbeType::Voltage) == 0 && static_cast<int>(ProbeType::Current) == 1);
    return kind >= 0 && kind < 2 ? Letters[static_cast<std::size_t>(kind)] : Letters.back();
}

// The letter of a display record's unit.
char RecordUnitLetter(const DisplayRecord& record) { return UnitLetterOfKind(record.unitIndex); }

char ProbeUnitLetter(int channel) { return UnitLetterOfKind(static_cast<int>(Channels[channel].probeType)); }

// A channel reads in the unit of the record that the last acquisition delivered; while its record is drawn again from
// store, in that of its probe now.
char ChannelUnitLetter(int channel) {
    if (Acq_IsRecordReady(channel)) return RecordUnitLetter(AcqDisplayRecords[static_cast<std::size_t>(channel)]);
    return ProbeUnitLetter(channel);
}

std::string UnitOfChannel(int channel) { return std::string(1, ChannelUnitLetter(channel)); }

// The unit of a trace's values, as the letter that stands for it in products and ratios: "V", "A", or "?" for any
// other.
char UnitLetterOf(TraceSource source) {
    if (IsChannel(source)) return ChannelUnitLetter(ChannelOf(source));
    if (IsReference(source)) return RecordUnitLetter(AcqDisplayRecords[Index(source)]);
    return '?';
}

// The unit of math of two traces: theirs when they share it, their product or their ratio.
std::string DualMathUnit(MathOperation op) {
    const char first = UnitLetterOf(Math_GetPrimarySource()), second = UnitLetterOf(Math_GetSecondarySource());
    switch (op) {
    case MathOperation::Multiply:
        // Volts before amperes, as the products are named.
        return first == 'A' && second == 'V' ? "VA" : std::string{first, second};
    case MathOperation::Divide: return std::string{first, '/', second};
    default: return first == second ? std::string(1, first) : "?";
    }
}

// The linear unit of the math FFT: its source's, or for the edit function that of its two sources when they share it
// and are added or subtracted.
std::string FftLinearUnit() {
    const TraceSource source = DisplayModeState == DisplayMode::Spectrum
                                   ? ChannelSource(std::min<int>(SpectrumSettings.source, 3))
                                   : MathSettings.fftSource;
    if (source != EditFunctionSource) return std::string(1, UnitLetterOf(source));
    const bool sum =
        MathSettings.funcOperator == MathOperation::Plus || MathSettings.funcOperator == MathOperation::Minus;
    const char first = UnitLetterOf(MathSettings.funcSource1);
    return sum && first == UnitLetterOf(MathSettings.funcSource2) ? std::string(1, first) : "?";
}

// A saved spectrum reads in the unit and on the scale at which the FFT showed it: dB, or its linear unit.
LevelScale SpectrumReferenceScale(const WaveformHeader& header, int position) {
    const bool linear = header.mathOperation == 0;
    if (!linear) return {ClampedAt(FftDbPerDivision, header.verticalScaleIndex), position, "dB"};
    std::string unit = header.verticalUnit.str();
    if (unit.empty()) unit = "V";
    return {ClampedAt(FftVoltsPerDivision, header.verticalScaleIndex), position, unit};
}

// A saved formula keeps its operation: a derivative reads per second and an integral in unit-seconds, as it did live;
// a unit that cannot be named has no time to it.
const char* SavedTimeSuffix(const WaveformHeader& header, std::string_view unit) {
    if (header.kind != WaveformKind::AdvancedMath || unit == "?") return "";
    switch (static_cast<MathOperation>(header.mathOperation)) {
    case MathOperation::Differentiate: return "/s";
    case MathOperation::Integrate: return "s";
    default: return "";
    }
}

// The painters of the amplitude readouts. Each writes the texts of the readout window from the working cursor record,
// with the scale, unit and suffixes of the waveform it serves.
void Cursor_PaintSumReadout();
void Cursor_PaintProductReadout();
void Cursor_PaintFunctionReadout();
void Cursor_PaintAdvancedReadout();
void Cursor_PaintFftReadout();
void PaintChannelReadout();

// A painter, and the scale of the levels it reads, which the XY readout takes too.
struct ReadoutPainter {
    void (*paint)();
    LevelScale (*scale)(CursorSource source);
};

// A channel, or a reference that holds a channel's capture.
LevelScale ChannelReadoutScale(CursorSource source) {
    const TraceSource trace = TraceOf(source);
    if (IsChannel(trace)) {
        return {Chan_GetVoltsPerDiv(trace), Channels[ChannelOf(trace)].position, UnitOfChannel(ChannelOf(trace))};
    }
    if (IsReference(trace)) {
        return {Math_SourceVoltsPerDiv(trace), AcqDisplayRecords[Index(trace)].position,
                std::string(1, UnitLetterOf(trace))};
    }
    return {0, 0, "?"};
}

// A saved math waveform keeps the unit it was shown in: the sources' common unit, or their product or ratio.
LevelScale SavedMathScale(TraceSource trace) {
    const WaveformRecord& held = RefRecords[static_cast<std::size_t>(ReferenceOf(trace))];
    std::string unit = held.verticalUnit.str();
    if (unit.empty()) unit = std::string(1, UnitLetterOf(trace));
    return {Math_SourceVoltsPerDiv(trace), AcqDisplayRecords[Index(trace)].position, unit, SavedTimeSuffix(held, unit),
            true};
}

// The math waveform at the scale and position of its kind.
LevelScale MathScale(std::string unit, std::string timeSuffix = {}) {
    return {Math_ResultScale(), MathSettings.position, std::move(unit), std::move(timeSuffix), true};
}

// Plus and minus: the sources' unit when they share it.
LevelScale SumReadoutScale(CursorSource source) {
    if (IsReference(TraceOf(source))) return SavedMathScale(TraceOf(source));
    return MathScale(DualMathUnit(MathSettings.dualOperator));
}

// Multiply and divide: the product or the ratio of the sources' units.
LevelScale ProductReadoutScale(CursorSource source) {
    if (IsReference(TraceOf(source))) return SavedMathScale(TraceOf(source));
    return MathScale(DualMathUnit(MathSettings.dualOperator));
}

// A derivative reads per second and an integral in unit-seconds; a unit that cannot be named has no time to it.
std::string TimeSuffixOf(MathOperation operation, std::string_view unit) {
    if (unit == "?") return {};
    if (operation == MathOperation::Differentiate) return "/s";
    return operation == MathOperation::Integrate ? "s" : "";
}

// The functions of one trace (differentiate, integrate and the eighth): the unit of their source, of the edit
// function's two sources where it names one, else "?".
LevelScale FunctionReadoutScale(CursorSource source) {
    if (IsReference(TraceOf(source))) return SavedMathScale(TraceOf(source));
    const MathOperation operation = MathSettings.advOperator;
    const char first = UnitLetterOf(MathSettings.funcSource1), second = UnitLetterOf(MathSettings.funcSource2);
    const bool editFunction = MathSettings.advSource == EditFunctionSource;
    const MathOperation combined = MathSettings.funcOperator;
    const bool sum = combined == MathOperation::Plus || combined == MathOperation::Minus;
    std::string unit = "?";
    if (operation == MathOperation::Differentiate || operation == MathOperation::Integrate) {
        if (!editFunction) {
            unit = std::string(1, UnitLetterOf(Math_GetPrimarySource()));
        } else if (combined == MathOperation::Multiply && first != second) {
            unit = "VA";
        } else if (sum && first == second) {
            unit = std::string(1, first);
        }
    } else if (operation == MathOperation::SquareRoot && editFunction && combined == MathOperation::Multiply &&
               first == second) {
        unit = std::string(1, first);
    }
    const std::string suffix = TimeSuffixOf(operation, unit);
    return MathScale(std::move(unit), suffix);
}

// A formula: the unit that its compilation resolved, with the time of its own Diff( or Intg(. The single-function
// operation is not in force for a formula, so its left-over value would give a formula without a derivative "/s".
LevelScale AdvancedReadoutScale(CursorSource source) {
    if (IsReference(TraceOf(source))) return SavedMathScale(TraceOf(source));
    const FormulaUnit unit = Expr_ResultUnit();
    const std::string text = Expr_UnitText(unit.unit);
    return MathScale(text, text == "?" ? "" : unit.timeSuffix);
}

// A spectrum: in decibels, or linear in its source's unit; the spectrum view's traces at the view's own scale.
LevelScale FftReadoutScale(CursorSource source) {
    const TraceSource trace = TraceOf(source);
    LevelScale scale{0, 0, "?"};
    if (IsReference(trace)) {
        scale = SpectrumReferenceScale(RefRecords[static_cast<std::size_t>(ReferenceOf(trace))],
                                       AcqDisplayRecords[Index(trace)].position);
    } else if (IsSpectrumTrace(source) && DisplayModeState == DisplayMode::Spectrum) {
        const SpectrumSettingsRecord& view = SpectrumSettings;
        switch (view.unit) {
        case SpectrumUnit::VoltsRms:
            scale = {ClampedAt(FftVoltsPerDivision, view.scaleIndexVrms), view.position, FftLinearUnit()};
            break;
        case SpectrumUnit::DbM: scale = {ClampedAt(FftDbPerDivision, view.scaleIndexDbm), view.position, "dBm"}; break;
        case SpectrumUnit::DbV: scale = {ClampedAt(FftDbPerDivision, view.scaleIndexDbv), view.position, "dBV"}; break;
        }
    } else {
        // The math FFT; outside the spectrum view its traces read as it does.
        scale = {Math_ResultScale(), MathSettings.fftPosition,
                 MathSettings.fftUnit == FftUnit::Decibel ? "dB" : FftLinearUnit()};
    }
    scale.mathReadout = true;
    return scale;
}

constexpr ReadoutPainter ChannelPainter{PaintChannelReadout, ChannelReadoutScale};
constexpr ReadoutPainter SumPainter{Cursor_PaintSumReadout, SumReadoutScale};
constexpr ReadoutPainter ProductPainter{Cursor_PaintProductReadout, ProductReadoutScale};
constexpr ReadoutPainter FunctionPainter{Cursor_PaintFunctionReadout, FunctionReadoutScale};
constexpr ReadoutPainter AdvancedPainter{Cursor_PaintAdvancedReadout, AdvancedReadoutScale};
constexpr ReadoutPainter FftPainter{Cursor_PaintFftReadout, FftReadoutScale};

// By the math function index: plus, minus, multiply, divide, FFT, differentiate, integrate and the eighth.
constexpr std::array<ReadoutPainter, 8> CursorReadoutPainters{SumPainter,      SumPainter,     ProductPainter,
                                                              ProductPainter,  FftPainter,     FunctionPainter,
                                                              FunctionPainter, FunctionPainter};

// The painter of a source: a reference by the kind of waveform it holds, the math waveform by its kind and operation.
// None for a source that has no levels.
std::optional<ReadoutPainter> ReadoutPainterOf(CursorSource source) {
    const TraceSource trace = TraceOf(source);
    if (IsChannel(trace)) return ChannelPainter;
    if (IsReference(trace)) {
        const ReferencePropertyRecord& held = Chan_SourceProperties(trace);
        switch (static_cast<WaveformKind>(held.kind)) {
        case WaveformKind::Math: return held.mathOperation == 0 ? SumPainter : ProductPainter;
        case WaveformKind::Fft:
        case WaveformKind::FftRms: return FftPainter;
        case WaveformKind::AdvancedMath: return AdvancedPainter;
        default: return ChannelPainter;
        }
    }
    if (IsSpectrumTrace(source)) return FftPainter;
    if (trace != TraceSource::Math) return std::nullopt;
    if (MathSettings.type == MathType::Advanced) return AdvancedPainter;
    const auto function = static_cast<std::size_t>(Index(Math_GetFunctionIndex()));
    if (function >= CursorReadoutPainters.size()) return std::nullopt;
    return CursorReadoutPainters[function];
}

LevelScale LevelScaleOf(CursorSource source) {
    const std::optional<ReadoutPainter> painter = ReadoutPainterOf(source);
    return painter ? painter->scale(source) : LevelScale{0, 0, "?"};
}

int WindowIndexOf(const CursorSet* set) {
    const long slot = set - CursorSets.split.data();
    if (slot < 0 || slot >= MaxChannels || !Disp_IsSplitLayout()) return 0;
    if (DisplaySettings.displayLayout == DisplayLayout::FourWindows) return static_cast<int>(slot);
    for (int window = 0; window < 2; ++window) {
        const TraceSource source = DisplaySettings.splitWindowSource[window];
        if ((IsChannel(source) && ChannelOf(source) == slot) || (IsReference(source) && ReferenceOf(source) == slot)) {
            return window;
        }
    }
    return 0;
}

// The XY figure follows the acquisition as it comes: a channel reads in the unit of its probe now, and only while the
// traces are redrawn from a stored record in the unit that record was taken with.
std::string XyUnitOf(CursorSource source) {
    const TraceSource trace = TraceOf(source);
    if (IsChannel(trace) && !AcqReplayFlag) return std::string(1, ProbeUnitLetter(ChannelOf(trace)));
    return LevelScaleOf(source).unit;
}

// Mode 2 places the lines on the XY figure itself: 40 pixels a division about its centre.
constexpr int XyPixelsPerDiv = 40;
constexpr int XyCentreColumn = 160;
constexpr int XyCentreRow = 159;
constexpr std::uint32_t XyColumnBits = 0xFFFF;  // of a time position, in the XY figure

LevelConversion XyConversionOf(CursorSource source, int centre) {
    const LevelScale scale = LevelScaleOf(source);
    return {centre, static_cast<float>(scale.valuePerDiv / XyPixelsPerDiv),
            static_cast<float>(-scale.position * scale.valuePerDiv / CodesPerDivision)};
}

void Cursor_SetXyXConversion(const LevelConversion& conversion) { CursorXyXConversion = conversion; }
void Cursor_SetXyYConversion(const LevelConversion& conversion) { CursorXyYConversion = conversion; }

// One axis at the cursor times: the figure's value there, and which cursors found no sample.
std::uint8_t XyAxisAtTimes(const CursorSet& set, CursorSource source, std::array<float, 3>& values) {
    if (Cursor_IsSourceUnavailable(source)) return XyNoSamples;
    CursorSet probe = set;
    probe.source = source;
    probe.window = WindowKind::XyOverview;
    const std::array<std::optional<Code>, 2> codes = Cursor_GetSamplesAtCursors(probe, 0);
    const LevelScale scale = LevelScaleOf(source);
    const double perCode = scale.valuePerDiv / CodesPerDivision;
    std::uint8_t missing = 0;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        if (codes[k]) {
            values[k] = static_cast<float>((*codes[k] - GroundCode(scale.position)) * perCode);
        } else {
            missing |= k == 0 ? Index(XySampleMissing::AtA) : Index(XySampleMissing::AtB);
        }
    }
    return missing;
}

// The radius, angle, product and ratio of the values that the rectangular readout left.
void Cursor_UpdateXyPolarReadout() {
    constexpr std::size_t FirstPolarText = 9;
    std::ranges::copy(Cursor_FormatXyPolar(CursorXyValues), XyValueTexts.begin() + FirstPolarText);
}

// The XY figure at the cursors: its X and Y at the cursor times (mode 1), or where the lines cross its axes, and then
// what they make together.
void Cursor_UpdateXyReadout() {
    const CursorSet& set = CursorRecord;
    // X is the cursor source (of a pair, its X trace) and Y the set's vertical source.
    const auto traced = [](CursorSource source) { return source >= CursorSource::Ch1 && source <= CursorSource::Ref4; };
    const std::optional<CursorSource> timed = TimedSourceOf(set.source);
    if (!timed || !traced(*timed) || !traced(set.xySource)) return;
    const CursorSource xSource = *timed, ySource = set.xySource;
    XyValues& values = CursorXyValues;
    values = {.xUnit = XyUnitOf(xSource), .yUnit = XyUnitOf(ySource)};
    if (set.mode == CursorMode::Time) {
        values.yMissing = XyAxisAtTimes(set, ySource, values.y);
        values.xMissing = XyAxisAtTimes(set, xSource, values.x);
    } else {
        const LevelConversion y = XyConversionOf(ySource, XyCentreRow);
        Cursor_SetXyYConversion(y);
        values.y[0] = static_cast<float>(y.centre - set.levelPosA) * y.valuePerPixel + y.offset;
        values.y[1] = static_cast<float>(y.centre - set.levelPosB) * y.valuePerPixel + y.offset;
        const LevelConversion x = XyConversionOf(xSource, XyCentreColumn);
        Cursor_SetXyXConversion(x);
        const auto column = [](std::int32_t position) { return static_cast<int>(position & XyColumnBits); };
        values.x[0] = static_cast<float>(column(set.timePosA) - x.centre) * x.valuePerPixel + x.offset;
        values.x[1] = static_cast<float>(column(set.timePosB) - x.centre) * x.valuePerPixel + x.offset;
    }
    values.x[2] = values.x[1] - values.x[0];
    values.y[2] = values.y[1] - values.y[0];
    constexpr std::size_t FirstRectangularText = 3;
    std::ranges::copy(Cursor_FormatXyRectangular(values), XyValueTexts.begin() + FirstRectangularText);
    Cursor_UpdateXyPolarReadout();
    WaveAreaRequestFlags.raise(WaveArea::XyValues);
}

// The texts of the time cursors into the XY display's, which show them only with the time lines alone, or into those
// of the readout window; their difference for the slope of the level readout.
void ShowHorizontalTexts(const HorizontalTexts& horizontal) {
    CursorHorizontalDelta = horizontal.deltaValue;
    if (DisplayModeState == DisplayMode::Xy && DisplaySettings.displayLayout == DisplayLayout::Single) {
        CursorXyTimeTexts[0] = horizontal.a;
        CursorXyTimeTexts[1] = horizontal.b;
        CursorXyTimeTexts[2] = horizontal.delta;
        return;
    }
    const auto w = static_cast<std::size_t>(CursorReadoutWindow);
    CursorTimeTextA[w] = horizontal.a;
    CursorTimeTextB[w] = horizontal.b;
    CursorTimeTextDelta[w] = horizontal.delta;
}

void Cursor_UpdateFftHorizontalReadout() { ShowHorizontalTexts(SpectrumHorizontalTexts(CursorRecord)); }

// What the set reads: in the spectrum view the math waveform is the trace that the view shows.
CursorSet ReadSet(const CursorSet& set) {
    CursorSet read = set;
    if (DisplayModeState == DisplayMode::Spectrum && set.source == CursorSource::Math) {
        read.source = Nth(CursorSource::SpectrumNormal, Index(Spec_GetEditSelectedTrace()));
    }
    return read;
}

// The times (or frequencies) of the working record's time cursors into the texts of the readout window, or of the XY
// display; also what the remote commands convert with. With both line pairs the XY display has no time readout, and
// what the remote commands convert with stays as it was.
void Cursor_UpdateHorizontalReadout() {
    const CursorSet& set = CursorRecord;
    if (set.mode == CursorMode::Off) return;
    if (DisplayModeState == DisplayMode::Xy && set.mode == CursorMode::TimeAndLevel) {
        std::ranges::fill(CursorXyTimeTexts, std::string{});
        return;
    }
    // A window that the split layout does not have keeps its texts and the delta.
    const int window = CursorReadoutWindow;
    if (Disp_IsSplitLayout() && (window < 0 || window >= Disp_WaveWindowCount())) return;
    if (ShowsSpectrum(set.source)) return Cursor_UpdateFftHorizontalReadout();
    const std::optional<CursorSource> timed = TimedSourceOf(set.source);
    if (!timed) return;
    const HorizontalTexts horizontal = Cursor_FormatHorizontal(set, TimeScaleOf(set, *timed, window));
    Cursor_StoreHorizontalScale(horizontal.scale.step, horizontal.scale.origin);
    ShowHorizontalTexts(horizontal);
}

// The states of the digital channels under the two time cursors, in place of levels.
void Cursor_UpdateDigitalReadout() {
    const CursorSet& set = CursorRecord;
    CursorTexts& texts = CursorReadoutTexts[static_cast<std::size_t>(CursorReadoutWindow)];
    const auto states = La_CursorStateTexts(set.window == WindowKind::Lower, {set.timePosA - 1, set.timePosB - 1});
    texts.valueA = states[0];
    texts.valueB = states[1];
    texts.delta = texts.slope = texts.slopeLabel = "";
}

// The protocols that the decoder knows; a stored setup may name another.
bool IsDecodedBusType(BusType type) { return type <= BusType::Lin || type == BusType::CanFd; }

void PaintLevelReadout(const LevelScale& scale, bool spectrum);

// A bus has no level: its readouts are the decoded elements under the time cursors, each bus its own. A bus of a type
// that no decoder knows has no slope, and keeps its other texts. With the level lines too there is nothing to decode
// at, and the lines read in no unit.
void Cursor_UpdateBusReadout() {
    const CursorSet& set = CursorRecord;
    if (set.mode != CursorMode::Time) return PaintLevelReadout({0, 0, "?"}, false);
    CursorTexts& texts = CursorReadoutTexts[static_cast<std::size_t>(CursorReadoutWindow)];
    texts.slope = texts.slopeLabel = "";
    const bool second = set.source == CursorSource::Bus2;
    if (!IsDecodedBusType(BusDecodeSettings.protocol[second].type)) return;
    const auto [a, b] = Bus_CursorReadout(second, set.timePosA, set.timePosB);
    texts.valueA = a;
    texts.valueB = b;
    texts.delta = "";
}

// The four amplitude texts of the working record's readout and the label of its slope, in the texts of the readout
// window, from the levels that `scale` reads; the horizontal readout of the same window has left its delta, the
// slope's denominator. A spectrum reads whatever its samples give: a cursor without one reads " ---" in the level's
// unit.
void PaintLevelReadout(const LevelScale& scale, bool spectrum) {
    const CursorSet& set = CursorRecord;
    CursorTexts& texts = CursorReadoutTexts[static_cast<std::size_t>(CursorReadoutWindow)];
    if (set.mode == CursorMode::Time && !spectrum && Cursor_IsSourceUnavailable(set.source)) {
        texts.valueA = texts.valueB = texts.delta = texts.slope = NoReading;
        return;
    }
    const auto codes =
        set.mode == CursorMode::Time ? Cursor_GetSamplesAtCursors(set, 0) : std::array<std::optional<Code>, 2>{};
    // The slope of a spectrum is per hertz.
    CursorSet levelSet = set;
    if (spectrum && set.horizontalUnit == CursorTimeUnit::Seconds) levelSet.horizontalUnit = CursorTimeUnit::Hertz;
    const VerticalTexts vertical =
        Cursor_FormatVertical(levelSet, codes, scale, Cursor_WindowOf(set.window).levels, CursorHorizontalDelta);
    texts.valueA = vertical.a;
    texts.valueB = vertical.b;
    texts.delta = vertical.delta;
    texts.slope = vertical.slope;
    texts.slopeLabel = vertical.slopeLabel;
    if (const auto& c = vertical.conversion) Cursor_SetLevelConversion(c->centre, c->valuePerPixel, c->offset);
}

void PaintChannelReadout() { PaintLevelReadout(ChannelReadoutScale(CursorRecord.source), false); }

void Cursor_PaintSumReadout() { PaintLevelReadout(SumReadoutScale(CursorRecord.source), false); }

void Cursor_PaintProductReadout() { PaintLevelReadout(ProductReadoutScale(CursorRecord.source), false); }

void Cursor_PaintFunctionReadout() { PaintLevelReadout(FunctionReadoutScale(CursorRecord.source), false); }

// A formula whose outermost operation is an FFT reads as a spectrum does.
void Cursor_PaintAdvancedReadout() {
    PaintLevelReadout(AdvancedReadoutScale(CursorRecord.source), ShowsSpectrum(CursorRecord.source));
}

// A spectrum has no unavailable state of its own: its texts follow the samples found under the cursors.
void Cursor_PaintFftReadout() { PaintLevelReadout(FftReadoutScale(CursorRecord.source), true); }

// The amplitude readout of the set's source, by its painter. A bus has no level: its readouts are the decoded
// elements under the time cursors; one that is off has nothing to read, and the window keeps its texts. The digital
// channels read their states. A source with no painter (an XY pair outside the XY display) has no levels either, and
// the window keeps its texts too.
void Cursor_UpdateVerticalReadout() {
    const CursorSet& set = CursorRecord;
    if (set.mode == CursorMode::Off) return;
    if (DisplayModeState == DisplayMode::Xy && DisplaySettings.displayLayout == DisplayLayout::Single)
        return Cursor_UpdateXyReadout();
    if (set.source == CursorSource::Digital) return Cursor_UpdateDigitalReadout();
    const bool bus = set.source == CursorSource::Bus1 || set.source == CursorSource::Bus2;
    if (bus) {
        if (Bus_IsOn(set.source == CursorSource::Bus2)) Cursor_UpdateBusReadout();
        return;
    }
    if (const std::optional<ReadoutPainter> painter = ReadoutPainterOf(set.source)) painter->paint();
}

// The readout of one set into the texts of its window: the working record is pointed at what the set reads, and the
// readout window at its window; the horizontal readout leaves the delta that the vertical one divides by.
void UpdateReadout(const CursorSet& shownSet, int window) {
    if (shownSet.mode == CursorMode::Off) return;
    CursorRecord = ReadSet(shownSet);
    CursorReadoutWindow = window;

    Cursor_UpdateHorizontalReadout();
    Cursor_UpdateVerticalReadout();
    // The XY display's texts ask for their own redraw.
    if (DisplayModeState != DisplayMode::Xy || DisplaySettings.displayLayout != DisplayLayout::Single)
        WaveAreaRequestFlags.raise(ReadoutBits[static_cast<std::size_t>(window)]);
}

}  // namespace

// After the readouts the working record is the active set's copy again.
void Cursor_UpdateReadouts() {
    UpdateReadout(*ActiveCursorSet, WindowIndexOf(ActiveCursorSet));
    CursorRecord = *ActiveCursorSet;
}

HorizontalScale Cursor_GetConversionScale() {
    const CursorSet set = ReadSet(*ActiveCursorSet);
    if (ShowsSpectrum(set.source) && ReadsFrequencies(set)) return SpectrumScaleOf(set);
    return {.step = CursorHorizontalStep, .origin = CursorHorizontalOrigin};
}

void Cursor_UpdateAllReadouts() {
    if (!Disp_IsSplitLayout()) return Cursor_UpdateReadouts();
    for (int window = 0; window < Disp_WaveWindowCount(); ++window) {
        const CursorSet* set = nullptr;
        if (DisplaySettings.displayLayout == DisplayLayout::FourWindows) {
            set = &CursorSets.split[static_cast<std::size_t>(window)];
        } else if (const TraceSource source = DisplaySettings.splitWindowSource[window];
                   IsChannel(source) || IsReference(source)) {
            set = &CursorSets
                       .split[static_cast<std::size_t>(IsChannel(source) ? ChannelOf(source) : ReferenceOf(source))];
        }
        if (set) UpdateReadout(*set, window);
    }
    CursorReadoutWindow = WindowIndexOf(ActiveCursorSet);
    CursorRecord = *ActiveCursorSet;
}

void Cursor_RefreshForSource(TraceSource source) {
    if (ActiveCursorSet->mode == CursorMode::Off) return;
    if (ActiveCursorSet->source == CursorSourceOf(source) || DisplayModeState == DisplayMode::Xy) {
        Cursor_UpdateAllReadouts();
    }
}

namespace {

// The rate at which the main window reads out a record of the settings in force.
float SettingsReadoutRate() {
    const int column = AcqCtrlImages.appliedColumn, timebase = MainTimebase.index;
    return Acq_LookupSampleRate(column, timebase) /
           static_cast<float>(Acq_PreDecimation(column, timebase, timebase).factor);
}

// The rate of a channel's samples as the main window reads them out: the capture rate, divided by the thinning that
// the readout of the record's column needs at the time base now shown. A channel without a record reads the rate of
// the settings in force.
float ChannelReadoutRate(TraceSource channel) {
    const DisplayRecord& record = AcqDisplayRecords[static_cast<std::size_t>(channel)];
    if (record.hasData() && record.sampleRate > 0)
        return record.sampleRate /
               static_cast<float>(Acq_PreDecimation(record.column, record.timebaseIndex, MainTimebase.index).factor);
    return SettingsReadoutRate();
}

}  // namespace

// A reference reads the rate it was saved at, or that of the next shown reference below it; the math waveform that of
// its source. Without a shown reference the rate is that of the settings in force.
float Cursor_GetSampleRate(TraceSource source) {
    if (source == TraceSource::Math) source = Math_GetPrimarySource();
    if (IsReference(source)) {
        for (int reference = ReferenceOf(source); reference >= 0; --reference) {
            const double rate = RefRecords[static_cast<std::size_t>(reference)].sampleRate;
            if (RefShown(reference) && rate > 0) return static_cast<float>(rate);
        }
    }
    return IsChannel(source) ? ChannelReadoutRate(source) : SettingsReadoutRate();
}

// The spectrum's bins a display point follow the span: fewer than one when the view is spread out.
namespace {

const WaveformRecord& RefRecordOf(TraceSource reference) {
    return RefRecords[static_cast<std::size_t>(std::clamp(ReferenceOf(reference), 0, MaxReferences - 1))];
}

// The spectrum's points from 0 Hz to half the sample rate, on the screen's spacing: a spectrum of at most a screen was
// saved as shown, at its hertz a division; a longer one holds every bin, a number of them a display point. The
// length and the scale are the reference's properties, the rate and the bins a point its header's.
std::uint32_t RefSpectrumPoints(TraceSource reference) {
    const ReferencePropertyRecord& properties = Chan_SourceProperties(reference);
    const WaveformRecord& header = RefRecordOf(reference);
    const auto length = static_cast<std::uint32_t>(std::max(properties.recordLength, 0));
    if (length > WindowPoints) {
        const double perPoint = header.displayStep > 0 ? header.displayStep : 1;
        return static_cast<std::uint32_t>(length / perPoint);
    }
    if (properties.hertzPerDiv == 0) return 0;
    constexpr double Divisions = WindowPoints / PointsPerDivision;
    return SaturateCast<std::uint32_t>(header.sampleRate / (properties.hertzPerDiv * Divisions) * (WindowPoints / 2.0));
}

float RefPointStep(TraceSource reference) {
    const ReferencePropertyRecord& properties = Chan_SourceProperties(reference);
    const auto length = static_cast<std::uint32_t>(std::max(properties.recordLength, 0));
    // Whole hertz a point, as the scale's hertz a division are divided.
    if (length <= WindowPoints)
        return static_cast<float>(properties.hertzPerDiv / static_cast<std::uint32_t>(PointsPerDivision));
    const WaveformRecord& header = RefRecordOf(reference);
    return static_cast<float>(header.sampleRate) / static_cast<float>(2 * length) * header.displayStep;
}

}  // namespace

float Cursor_GetRefPointStep(TraceSource reference) { return RefPointStep(reference); }

int Cursor_GetRefFftOrigin(TraceSource reference) {
    const auto shown = static_cast<int>(std::min<std::uint32_t>(RefSpectrumPoints(reference), 1u << 30));
    // A spectrum narrower than the screen is centred on it, as the FFT placed it.
    if (shown < WindowPoints) return -((WindowPoints - shown) / 2);
    return (shown - WindowPoints) / 2 + Chan_SourceProperties(reference).horizontalPosition;
}

float Cursor_GetFftHzPerPoint() {
    TraceSource source =
        MathSettings.fftSource == EditFunctionSource ? MathSettings.funcSource1 : MathSettings.fftSource;
    if (DisplayModeState == DisplayMode::Spectrum) source = ChannelSource(std::min<int>(SpectrumSettings.source, 3));
    float rate = Cursor_GetSampleRate(source);
    // A 1M transform reads the whole record at the rate it was taken, whatever the window's readout was thinned to.
    if (Acq_WholeRecordReadable() && IsChannel(source) && Fft_GetSourceLengthMode() == FftMode1M) {
        const DisplayRecord& record = AcqDisplayRecords[static_cast<std::size_t>(source)];
        rate = record.hasData() && record.sampleRate > 0
                   ? record.sampleRate
                   : Acq_LookupSampleRate(AcqCtrlImages.appliedColumn, MainTimebase.index);
    }
    constexpr int StandardLength = 1;
    if (MathSettings.fftLengthMode == StandardLength) {
        const int factor = FftZoomFactors[std::clamp<std::size_t>(static_cast<std::size_t>(MathSettings.fftSpanIndex),
                                                                  0, FftZoomFactors.size() - 1)];
        return rate / 1000.0f / static_cast<float>(factor);
    }
    if (FftSpanMain.points <= 0 || !(FftSpanMain.binsPerPoint > 0)) {
        const int points = std::max(Fft_GetLength(), 2);
        return rate / static_cast<float>(points) * std::max(1.0f, static_cast<float>(points / 2) / 1000.0f);
    }
    return rate / static_cast<float>(FftSpanMain.points) * FftSpanMain.binsPerPoint;
}

bool Cursor_IsSourceUnavailable(CursorSource source) {
    const TraceSource trace = TraceOf(source);
    if (IsChannel(trace)) {
        const int channel = ChannelOf(trace);
        return !Channels[channel].display || !AcqDisplayRecords[static_cast<std::size_t>(channel)].hasData();
    }
    if (IsReference(trace)) return !RefShown(ReferenceOf(trace));
    // A hidden math trace is unavailable whatever its last result: the math stage stops while the trace is hidden, and
    // the result flag it left would report a trace that is not there.
    if (trace == TraceSource::Math || IsSpectrumTrace(source)) return !MathSettings.shown || !MathDataValid;
    if (source == CursorSource::Digital) return !La_AnyDigitalChannelOn();
    if (source == CursorSource::Bus1 || source == CursorSource::Bus2)
        return !Bus_IsOn(Index(source) - Index(CursorSource::Bus1));
    return true;
}
