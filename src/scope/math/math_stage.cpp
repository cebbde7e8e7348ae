#include "scope/math/math_stage.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/casts.h"
#include "scope/acq/applied.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/overview.h"
#include "scope/acq/placement.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/status.h"
#include "scope/core/search_request.h"
#include "scope/cursor/cursor.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/volts_per_div.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_levels.h"
#include "scope/math/fft_span.h"
#include "scope/math/fft_zoom.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_fixed.h"
#include "scope/math/math_interp.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_process.h"
#include "scope/search/search_settings.h"
#include "scope/storage/reference/ref_display.h"
#include "scope/storage/reference/ref_scale.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_record.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale_arithmetic.h"
#include "scope/vertical/scale_tables.h"

namespace {

// A restart while the record is replayed, or of math on a reference, recomputes at once: no new acquisition would ask
// for it.
void RecomputeOnRestart() {
    if (MathRequestWord.test(MathReqFftRestart) && (AcqReplayFlag || IsReference(MathSource.load())))
        MathRequestWord.raise(MathReqDisplayCopy | MathReqRecompute);
}

bool IsReadyChannel(TraceSource source) { return IsChannel(source) && Acq_IsRecordReady(Index(source)); }

}  // namespace

// The trace lies on the time base of a channel rather than a reference's. While a two-source result is recomputed it
// follows a channel that the last acquisition delivered; with none, the result stands on what the channels hold, and
// nothing new is to be recomputed.
TraceSource Math_ChooseMathSource(TraceSource primary, TraceSource secondary) {
    if (Math_IsFftKind() || !MathRequestWord.test(MathReqRecompute))
        return IsReference(primary) && IsChannel(secondary) ? secondary : primary;
    for (const TraceSource source : {primary, secondary}) {
        if (IsReadyChannel(source)) return source;
    }
    for (const TraceSource source : {primary, secondary}) {
        if (!IsChannel(source)) continue;
        MathRequestWord.clear(MathReqRecompute);
        return source;
    }
    return primary;
}

namespace {

// The edit function's record, one cell a record point.
std::vector<Code> EditFunctionRecord;

const DisplayRecord& RecordOf(TraceSource source, bool zoomWindow) {
    const int slot = std::clamp(Index(source), 0, static_cast<int>(AcqDisplayRecords.size()) - 1);
    return zoomWindow && IsChannel(source) ? AcqZoomDisplayRecords[slot] : AcqDisplayRecords[slot];
}

// The spectrum view names its source by the record slot, as the spectrum stage reads it.
bool FftShowsFunction() {
    if (MathSettings.type != MathType::Fft) return false;
    if (AcqWindowState() == DisplayMode::Spectrum) return SpecLiveState && SpecLiveState->source == EditFunctionSlot;
    return MathSettings.fftSource == EditFunctionSource;
}

std::span<std::uint16_t> MainResult() { return {MathRecordBuffer, MathZoomHalf}; }
std::span<std::uint16_t> ZoomResult() { return {MathRecordBuffer + MathZoomHalf, MathZoomHalf}; }

void Fail(MathError error) {
    MathErrorBits.raise(error);
    MathDataValid = false;
}

bool CheckSource(TraceSource source, MathError missing, MathError notTime) {
    if (!Math_SourceAvailable(source)) {
        Fail(missing);
        return false;
    }
    if (Math_IsSpectrumReference(source)) {
        Fail(notTime);
        return false;
    }
    return true;
}

// ---- The FFT

bool UsesZoomTransform() { return FftZoomActive && FftMathZoom && FftMathZoom->object && FftMathZoom->zoom; }

int FftOutputPoints() {
    if (UsesZoomTransform()) return FftMathZoom->zoom->count;
    return FftMainObject ? static_cast<int>(FftMainObject->points / 2) : 0;
}

int FftScaleIndex() {
    return MathSettings.fftUnit == FftUnit::Linear ? MathSettings.fftLinearScaleIndex : MathSettings.fftDbScaleIndex;
}

void SyncZoomState() {
    FftZoomState* zoom = FftMathZoom ? FftMathZoom->zoom : nullptr;
    if (!zoom) return;
    const auto index = static_cast<std::uint8_t>(std::clamp<int>(MathSettings.fftSpanIndex, 0, 4));
    if (zoom->zoomIndex != index || zoom->position != MathSettings.fftHorizontalPosition)
        Fft_SetZoomIndex(zoom, index, MathSettings.fftHorizontalPosition);
}

void SyncMainSpan() {
    if (!FftMainObject) return;
    const bool lengthChanged = FftMainObject->lengthMode != MathSettings.fftLengthMode;
    if (FftSpanMainCopy.spanIndex != MathSettings.fftSpanIndex ||
        FftSpanMainCopy.position != MathSettings.fftHorizontalPosition || lengthChanged) {
        Fft_InitSpan(FftSpanMainCopy, static_cast<std::uint32_t>(std::max<int>(MathSettings.fftSpanIndex, 0)),
                     MathSettings.fftHorizontalPosition, MathSettings.fftLengthMode);
        Fft_SetLength(*FftMainObject, FftSpanMainCopy.lengthMode, FftSpanMainCopy.lengthMode);
        FftMainObject->flags |= Index(FftObjectFlag::NewSamples);
        Math_PostUpdate(MathUpdate::FftReplan);
    }
}

// In the zoom display mode the zoom window's spectrum view is worked out again from the main view whenever its span or
// position moved, so that it shows what the horizontal zoom window covers on the main spectrum.
void SyncZoomWindowSpan() {
    if (!IsZoomed()) return;
    const bool moved = FftSpanZoomCopy.zoom != FftSpanZoom.zoom || FftSpanZoomCopy.position != FftSpanZoom.position ||
                       FftSpanZoomCopy.spanIndex != MathSettings.fftSpanIndex;
    if (!moved) return;
    FftSpanMain = FftSpanMainCopy;
    FftSpanZoomCopy = FftSpanMainCopy;
    Fft_SetObjectPosition(FftSpanZoomCopy, AcqZoomTimebase.position, true);
    Fft_FollowZoomWindow(FftSpanMainCopy, FftSpanZoomCopy, 1 / FftSpanZoom.zoom, AcqMainTimebase.position);
    FftSpanZoom = FftSpanZoomCopy;
    Math_PostUpdate(MathUpdate::FftReplan);
}

int Half(int value) { return value >> 1; }

// A change of the math sources, position or scale asks the search to follow the math waveform.
void ServeSearchRequest() {
    if (SearchDecodeRequest.take(SearchRequest::MathChanged)) Sys_RequestSearchUpdate(SearchUpdate::Search);
}

// A new FFT plan moves the spectrum under a search of its peaks, or of an edge of the math waveform.
void RefreshSearchAfterReplan() {
    if (!MathRequestWord.take(MathReqFftReplan)) return;
    const bool follows =
        SearchSettings.on && (SearchSettings.type == SearchType::FftPeak ||
                              (SearchSettings.type == SearchType::Edge && SearchSettings.source == SearchSource::Math));
    if (follows) Sys_RequestSearchUpdate(SearchUpdate::Search);
}

}  // namespace

// ---- Sources

bool Math_SourceAvailable(TraceSource source) {
    if (IsChannel(source)) {
        const int channel = Index(source);
        return Channels[static_cast<std::size_t>(channel)].display && AcqDisplayRecords[channel].hasData() &&
               !AcqDisplayRecords[channel].samples.empty();
    }
    if (IsReference(source)) return RefShown(Index(source) - Index(TraceSource::Ref1));
    return false;
}

bool Math_IsSpectrumReference(TraceSource source) {
    if (!IsReference(source)) return false;
    const WaveformHeader& header = RefRecords[static_cast<std::size_t>(Index(source) - Index(TraceSource::Ref1))];
    if (header.kind <= WaveformKind::Ch4) return false;
    return !(header.kind == WaveformKind::Math && header.mathOperation == 0);
}

int Math_MapZoomSource(TraceSource source) {
    if (IsZoomed() && !Math_IsFftKind() && IsChannel(source)) return ZoomCopySlot + Index(source);
    return Index(source);
}

int Math_SourceRecordLength(TraceSource source) {
    if (IsReference(source)) return AcqDisplayRecords[Index(source)].recordLength;
    return AcqRecordPoints;
}

// A reference that holds a math waveform counts its scale steps in the math waveform's own list.
float Math_SourceVoltsPerDiv(TraceSource source) {
    const DisplayRecord& record = RecordOf(source, false);
    if (IsReference(source)) {
        const WaveformHeader& header = RefRecords[static_cast<std::size_t>(Index(source) - Index(TraceSource::Ref1))];
        if (IsMathKind(header.kind)) return static_cast<float>(Ref_GetScaleValue(header, record.scaleIndex));
    }
    return Hw_ApplyProbeFactor(Hw_VoltsPerDivFine(record.scaleIndex, record.finePercent), record.probeIndex);
}

float Fft_TransformedVoltsPerDiv() {
    if (MathSettings.fftSource == EditFunctionSource) {
        const int row = MathSettings.funcScaleIndex;
        return MathSettings.funcOperator <= MathOperation::Minus ? ClampedAt(FftFuncVoltsAddSub, row)
                                                                 : ClampedAt(FftFuncVoltsMulDiv, row);
    }
    return Math_SourceVoltsPerDiv(MathPrimarySource);
}

MathSourceView Math_SourceView(TraceSource source, bool zoomWindow) {
    const DisplayRecord& record = RecordOf(source, zoomWindow);
    const std::span<Code> samples = Acq_SamplesOf(record);
    const int length = std::min<int>(Math_SourceRecordLength(source), static_cast<int>(samples.size()));
    return {.samples = samples.first(static_cast<std::size_t>(std::max(length, 0))),
            .operand = {.zero = GroundCode(record.position), .voltsPerDiv = Math_SourceVoltsPerDiv(source)},
            .length = length};
}

int Fft_LengthModeOfRecord(int points) {
    switch (points) {
    case 10'000: return FftMode10k;
    case 100'000: return FftMode100k;
    case 1'000'000: return FftMode1M;
    default: return FftMode1000;
    }
}

int Fft_SourceRecordLength(TraceSource source) {
    if (IsZoomed() && IsChannel(source) && Acq_WholeRecordReadable()) return Acq_WholeRecordLength();
    return Math_SourceRecordLength(source);
}

int Fft_GetSourceLengthMode() { return Fft_LengthModeOfRecord(Fft_SourceRecordLength(Math_GetPrimarySource())); }

// ---- The FFT view's converter

void Math_FftToScreen(std::span<const Code> samples, std::span<const Code> /*b*/, std::span<std::uint16_t> out,
                      const MathOperands& operands) {
    const int offset = operands.a.zero - CentreCode;
    const auto count = static_cast<std::uint32_t>(out.size());
    // A window without tables leaves the trace as it was.
    const auto window = static_cast<std::uint16_t>(Index(MathSettings.fftWindow));
    const bool decibel = MathSettings.fftUnit == FftUnit::Decibel;
    const bool ofFunction = MathSettings.fftSource == EditFunctionSource;
    if (UsesZoomTransform()) {
        FftZoomUnit& unit = *FftMathZoom;
        if (samples.size() < FftLengthPoints[unit.object->dataLengthMode]) return;
        Fft_RunZoom(unit, window, samples.data(), offset);
        const DisplayRecord& record = RecordOf(MathPrimarySource, false);
        const auto input = Chan_GetVertInputParam(MathPrimarySource).value_or(VertInputParam{1, 0});
        // The edit function's record is built at its own scale, not at that of a channel.
        const FftVoltsPair volts = ofFunction ? Fft_EditFunctionVolts(MathSettings.funcOperator > MathOperation::Minus,
                                                                      MathSettings.funcScaleIndex)
                                                    .value_or(FftVoltsPair{})
                                              : FftVoltsPair{input.value, input.shift};
        const ZoomLevelScale level{.verticalIndex = record.scaleIndex,
                                   .probeIndex = record.probeIndex,
                                   .voltsMantissa = volts.mantissa,
                                   .voltsShift = volts.shift,
                                   // The edit function's record is built at the function's own scale, so its
                                   // levels go by that scale on this path as on the main one, and not by the scale
                                   // of the math trace's display record, a scale of another list.
                                   .voltsPerDiv = Fft_TransformedVoltsPerDiv(),
                                   .scale = FftScaleIndex(),
                                   .position = MathSettings.fftPosition};
        const std::span<const Q31Pair> bins(ZoomOutput(unit), unit.zoom->count);
        const int ci = Fft_CorrectionIndex(*unit.object, window);
        const auto points = out.first(std::min<std::size_t>(out.size(), bins.size()));
        if (ofFunction && decibel)
            Fft_LevelDbMathZoom(bins, points, unit.zoom->start, level, ci);
        else if (decibel)
            Fft_LevelDbZoom(bins, points, unit.zoom->start, level, ci);
        else
            Fft_LevelLinearZoom(bins, points, unit.zoom->start, level, ci);
        return;
    }
    FftObject& object = *FftMainObject;
    if (object.flags & Index(FftObjectFlag::NewSamples)) {
        object.flags &= static_cast<std::uint8_t>(~Index(FftObjectFlag::NewSamples));
        if (samples.size() >= FftLengthPoints[object.dataLengthMode]) Fft_Run(object, window, samples.data(), offset);
    }
    const FftLevelScale level{.voltsPerDiv = Fft_TransformedVoltsPerDiv(),
                              .window = window,
                              .scale = FftScaleIndex(),
                              .position = MathSettings.fftPosition};
    const std::span<const FftBin> bins(object.output, object.points / 2 + 1);
    const int ci = Fft_CorrectionIndex(object, window);
    if (ofFunction && decibel)
        Fft_LevelDbMathMain(bins, out, count, level, ci);
    else if (decibel)
        Fft_LevelDbMain(bins, out, count, level, ci);
    else
        Fft_LevelLinearMain(bins, out, count, level, ci);
}

// ---- The stage

namespace {

// The output scale row of the math type.
int OutputScaleIndex() {
    switch (MathSettings.type) {
    case MathType::Fft: return FftScaleIndex();
    case MathType::Advanced: return MathSettings.advScaleIndex;
    default: return MathSettings.dualScaleIndex;
    }
}

// A source's volts a division in fixed point, for the square root.
FixedScale FixedScaleOf(TraceSource source) {
    const VertInputParam input = Chan_GetVertInputParam(source).value_or(VertInputParam{1, 0});
    return {input.value, input.shift};
}

}  // namespace

MathOperands Math_FunctionOperands(const MathSourceView& a, const MathSourceView& b) {
    const bool fft = MathSettings.type == MathType::Fft;
    MathOperands operands{.a = a.operand,
                          .b = b.operand,
                          .out = {.scaleIndex = OutputScaleIndex(),
                                  .offset = GroundCode(fft ? MathSettings.fftPosition : MathSettings.position)}};
    const bool advanced = MathSettings.type == MathType::Advanced;
    const bool ofFunction = advanced && MathSettings.advSource == EditFunctionSource;
    const MathOperation function = Math_GetFunctionIndex();
    TraceSource rateSource = advanced ? MathSettings.advSource : Math_GetPrimarySource();
    operands.a.fixed = FixedScaleOf(rateSource);
    if (ofFunction) {
        // The edit function's record is centred on 128 at its own scale; its time base is its first channel's.
        const bool multiplicative = MathSettings.funcOperator > MathOperation::Minus;
        const int row = MathSettings.funcScaleIndex;
        rateSource = MathSettings.funcSource1;
        if (function <= MathOperation::Divide) {
            operands.out = {.scaleIndex = row, .offset = CentreCode};
        } else {
            operands.a.zero = CentreCode;
            operands.a.voltsPerDiv = multiplicative ? Math_ScaleValue(row) : Math_VoltsScale(row);
            operands.a.fixed = Math_EditFunctionScale(multiplicative, row);
        }
    }
    operands.sampleRate = Cursor_GetSampleRate(rateSource);
    return operands;
}

namespace {

// The first cell of the result: a roll record that has not yet filled its screen holds its valid samples at its
// end, and only those are computed, into the same cells.
int RollRecordStart(int length) {
    const TraceSource source = MathSource;
    if (!Math_SourceIsRollRecord(source)) return 0;
    const int valid = std::max(RecordOf(source, false).recordLength, 0);
    return valid < length ? length - valid : 0;
}

// The record behind a slot of MathSourceSamples other than the edit function's.
const DisplayRecord& RecordOfSlot(int slot) {
    if (slot >= ZoomCopySlot) return AcqZoomDisplayRecords[static_cast<std::size_t>(slot - ZoomCopySlot)];
    return AcqDisplayRecords[static_cast<std::size_t>(slot)];
}

// A source as an operand of the stage: its samples from the slot of MathSourceSamples that it is read through, at the
// zero level of that slot's record and the scale of the source.
MathSourceView SlotSourceView(TraceSource source, int slot) {
    slot = std::clamp(slot, 0, MathSourceSlots - 1);
    const DisplayRecord& record = RecordOfSlot(slot);
    Acq_SamplesOf(record);  // the slot's samples are those of its record
    const std::span<Code> samples = MathSourceSamples[static_cast<std::size_t>(slot)];
    const int length = std::min<int>(Math_SourceRecordLength(source), static_cast<int>(samples.size()));
    return {.samples = samples.first(static_cast<std::size_t>(std::max(length, 0))),
            .operand = {.zero = GroundCode(record.position), .voltsPerDiv = Math_SourceVoltsPerDiv(source)},
            .length = length};
}

MathSourceView SlotSourceView(TraceSource source) { return SlotSourceView(source, Index(source)); }

// The slot that a window's pass reads of a source: in the zoom window, the one that its zoom-mapped copy names.
MathSourceView WindowSourceView(TraceSource source, int zoomSlot, bool zoomWindow) {
    return SlotSourceView(source, zoomWindow ? zoomSlot : Index(source));
}

// A two-source result over a channel whose display points are an expansion of a record that the last acquisition
// did not renew is drawn through the window as it stands, which may no longer be the record's readout.
void RequestTraceInterpolation() {
    const TraceSource source = MathSource;
    if (IsChannel(source) && Math_SourceUsesDisplayRecord(source) && !Acq_IsRecordReady(Index(source)))
        MathRequestWord.raise(MathReqTraceInterpolate);
}

void RunDual(TraceSource primary, TraceSource secondary, int length) {
    RequestTraceInterpolation();
    const auto handler = ClampedAt(MathFunctionHandlers, Index(Math_GetFunctionIndex()));
    const auto first = static_cast<std::size_t>(RollRecordStart(length));
    const auto run = [&](bool zoomWindow, std::span<std::uint16_t> out) {
        const MathSourceView a = WindowSourceView(primary, MathPrimaryZoomSource, zoomWindow);
        const MathSourceView b = WindowSourceView(secondary, MathSecondaryZoomSource, zoomWindow);
        const auto n = std::min(static_cast<std::size_t>(std::min({length, a.length, b.length})), out.size());
        if (n <= first) return;
        handler(a.samples.subspan(first, n - first), b.samples.subspan(first, n - first), out.subspan(first, n - first),
                Math_FunctionOperands(a, b));
    };
    run(false, MainResult());
    if (IsZoomed()) run(true, ZoomResult());
    MathPointCount = length;
}

MathFixedOperand FixedOperand(const MathSourceView& view, TraceSource source) {
    const DisplayRecord& record = RecordOf(source, false);
    const VertInputParam input = Chan_GetVertInputParam(source).value_or(VertInputParam{1, 0});
    return {.zero = view.operand.zero,
            .scale = {input.value, input.shift},
            .scaleIndex = record.scaleIndex,
            .probeIndex = record.probeIndex};
}

// The edit function's two channels read whole, where the zoom view's readout holds only half of each record.
std::array<std::vector<Code>, 2> WholeSourceRecords;

bool ReadWholeSource(TraceSource source, std::vector<Code>& into, MathSourceView& view) {
    const std::span<const std::uint8_t> record = Acq_ReadWholeRecord(Index(source));
    if (record.empty()) return false;
    into.resize(record.size());
    Acq_WidenSamples(into, record);
    view.samples = into;
    view.length = static_cast<int>(into.size());
    return true;
}

// The edit function of two channels into its own record, at the edit function's scale and centred on 128; of their
// whole records when `whole`. Empty when a whole record cannot be read.
std::span<const Code> BuildEditFunction(int length, bool whole) {
    MathSourceView a = SlotSourceView(MathSettings.funcSource1);
    MathSourceView b = SlotSourceView(MathSettings.funcSource2);
    if (whole && !(ReadWholeSource(MathSettings.funcSource1, WholeSourceRecords[0], a) &&
                   ReadWholeSource(MathSettings.funcSource2, WholeSourceRecords[1], b)))
        return {};
    const auto n = static_cast<std::size_t>(std::max(0, std::min({length, a.length, b.length})));
    if (EditFunctionRecord.size() < n) EditFunctionRecord.resize(n);
    MathOutput out = EditFunctionOutput;
    out.scaleIndex = MathSettings.funcScaleIndex;
    const MathFixedOperands operands{
        .a = FixedOperand(a, MathSettings.funcSource1), .b = FixedOperand(b, MathSettings.funcSource2), .out = out};
    ClampedAt(MathOperatorHandlers, Index(MathSettings.funcOperator))(a.samples.first(n), b.samples.first(n),
                                                                      std::span(EditFunctionRecord).first(n), operands);
    MathSourceSamples[EditFunctionSlot] = std::span(EditFunctionRecord).first(n);
    return MathSourceSamples[EditFunctionSlot];
}

// In the zoom view the readout of a 1M record holds only half of it; its FFT reads the whole record instead.
bool TransformsWholeRecord(TraceSource primary) {
    return IsZoomed() && IsChannel(primary) && Acq_WholeRecordReadable() && !UsesZoomTransform() &&
           FftMainObject->lengthMode == FftMode1M && !Math_SourceIsRollRecord(primary);
}

// The whole record widened into the FFT's scratch, read only when the transform is to run on new samples; until
// then `samples` stays empty and the bins of the last transform are shown. False when it cannot be read.
bool WholeRecordInput(TraceSource primary, std::span<const Code>& samples) {
    if (!(FftMainObject->flags & Index(FftObjectFlag::NewSamples))) return true;
    const std::span<const std::uint8_t> record = Acq_ReadWholeRecord(Index(primary));
    std::uint32_t request = FftMainObject->points * sizeof(Code);
    auto* scratch = static_cast<Code*>(Fft_LendScratch(request));
    if (!scratch || record.size() < FftMainObject->points) return false;
    const std::span<Code> widened(scratch, FftMainObject->points);
    Acq_WidenSamplesNeon(widened, record);
    samples = widened;
    return true;
}

void RunFft(TraceSource primary, int length) {
    // The settings are taken before the transform: settings that change while it runs leave a result that is not
    // theirs.
    const FftResultPlan plan = Fft_PlanOfSettings();
    if (UsesZoomTransform()) {
        SyncZoomState();
    } else {
        if (Hor_IsRunning() || MathRequestWord.test(MathReqStoppedRecompute))
            FftMainObject->flags |= Index(FftObjectFlag::NewSamples);
        SyncMainSpan();
    }
    SyncZoomWindowSpan();
    // Counted once the spans are synced: a new transform length gives as many points as its own bins.
    const int count = FftOutputPoints();
    const int needed = static_cast<int>(UsesZoomTransform() ? ZoomInputPoints : FftMainObject->points);
    // A roll record is transformed from its start, once it holds the points of a whole transform; a new plan waits
    // for that first whole record. The zoom transform plans nothing of its own.
    const bool rolling = Math_SourceIsRollRecord(primary);
    if (!rolling && !UsesZoomTransform()) RefreshSearchAfterReplan();
    const int acquired = rolling ? RecordOf(primary, false).recordLength : length;
    if (length < needed || acquired < needed) {
        Fail(MathError::RecordTooShort);
        return;
    }
    if (rolling) RefreshSearchAfterReplan();
    const int first = rolling               ? 0
                      : UsesZoomTransform() ? (length <= 999 ? 0 : Half(length - ZoomInputPoints))
                                            : Half(length - needed);
    std::span<const Code> samples;
    int offset = 0;
    if (FftShowsFunction()) {
        const bool whole = TransformsWholeRecord(primary);
        // Of whole records only for new samples; until then the bins of the last transform are shown.
        if (!whole || (FftMainObject->flags & Index(FftObjectFlag::NewSamples))) {
            const std::span<const Code> function = BuildEditFunction(length, whole);
            if (function.size() < static_cast<std::size_t>(first + needed)) return Fail(MathError::RecordTooShort);
            samples = function.subspan(static_cast<std::size_t>(first));
        }
    } else if (TransformsWholeRecord(primary)) {
        if (!WholeRecordInput(primary, samples)) return Fail(MathError::RecordTooShort);
        offset = SlotSourceView(primary).operand.zero - CentreCode;
    } else {
        const MathSourceView view = SlotSourceView(primary);
        samples = view.samples.subspan(static_cast<std::size_t>(std::min<int>(first, view.length)));
        offset = view.operand.zero - CentreCode;
    }
    const MathOperands operands{.a = {.zero = CentreCode + offset}};
    MathFunctionHandlers[Index(MathOperation::Fft)](samples, samples,
                                                    MainResult().first(static_cast<std::size_t>(count)), operands);
    if (IsZoomed()) std::copy_n(MainResult().begin(), count, ZoomResult().begin());
    MathPointCount = count;
    FftResultMade = plan;
}

}  // namespace

// ---- The display traces

namespace {

// A result whose time base is a reference's: on the display points of the reference, interpolated as the reference is.
bool InterpolateOnReference(std::span<const std::uint16_t> cells, bool zoomWindow,
                            std::span<std::uint16_t, 1000> trace) {
    const auto count = static_cast<std::size_t>(std::clamp<int>(MathPointCount, 0, static_cast<int>(cells.size())));
    std::array<Code, WindowPoints> points{};
    const int reference = Index(MathSource.load()) - Index(TraceSource::Ref1);
    if (count == 0 || !Ref_InterpolateAsShown(reference, zoomWindow, cells.first(count), points)) return false;
    std::ranges::transform(points, trace.begin(),
                           [](Code code) { return static_cast<std::uint16_t>(std::clamp<int>(code, 0, MaxCode)); });
    return true;
}

// One window's trace: over a reference, on the reference's own display points; over a channel, as the channel's
// record in that slot is interpolated. False when the source is shown sample by sample, or the window misses the
// result.
bool FillTrace(std::span<const std::uint16_t> half, bool zoomWindow, InterpSlot slot,
               std::span<std::uint16_t, 1000> trace) {
    const TraceSource source = MathSource;
    if (IsReference(source)) return InterpolateOnReference(half, zoomWindow, trace);
    if (!IsChannel(source) || RecordOf(source, zoomWindow).wholeRatio != 0) return false;
    // The filter reads the result as far as the acquisition's record reaches, and the fill beyond.
    const auto count = static_cast<std::size_t>(std::clamp<int>(AcqRecordPoints, 0, static_cast<int>(half.size())));
    // A source that holds no new data is interpolated as its window shows it now; a fresh one as it was read out.
    const bool stale = MathRequestWord.test(MathReqTraceInterpolate);
    if (!(stale ? Math_SourceInterpParams(source, slot) : Math_RecordInterpParams(source, slot))) return false;
    return Math_InterpolateTrace(half.first(count), trace, &MathInterpParams[static_cast<std::size_t>(Index(source))]);
}

}  // namespace

namespace {

// Every run of the stage computes the whole result again, so its traces are made again each time too: first the
// trace of the window shown through the first slot, then, in the zoom display mode, the main window's. Both are made
// also over a source without new data, since the result itself may have changed (another operator while stopped); made
// only on a recompute request, the trace over sources shown through interpolated points falls behind them.
void FillTimeTraces() {
    if (Math_IsFftKind()) return;
    const bool zoomed = IsZoomed();
    bool ready =
        FillTrace(zoomed ? ZoomResult() : MainResult(), zoomed, InterpSlot::ShownWindow, Math_TimeTrace(zoomed));
    if (zoomed) ready = FillTrace(MainResult(), false, InterpSlot::Main, Math_TimeTrace(false)) || ready;
    if (ready) MathRequestWord.raise(MathReqTraceReady);
}

}  // namespace

std::span<std::uint16_t, 1000> Math_TimeTrace(bool zoomWindow) {
    return IsZoomed() && !zoomWindow ? std::span(MathZoomTrace) : std::span(MathTrace);
}

// ---- The windows of the trace

namespace {

// Stored segments are shown one at a time, each with its own time stamp, once the capture has stopped.
bool ShowsStoredSegments(TraceSource source) {
    return AcqSegState.viewFlag && Acq_StoppedChannels() != 0 && IsChannel(source);
}

// The result lies on the source's readout, whose middle is the record's overshoot before the window's middle.
void PlaceBySource(MathWindowContext& context, const DisplayRecord& record, int count) {
    context.source = {.length = 2 * count, .position = record.result.overshoot, .ratio = record.shownRatio};
    Acq_MathSourceWindow(context);
}

// The shown segment is the one block of its source: its valid samples end the readout, and its times count from the
// readout's middle, as the window's do.
void PlaceBySegmentTime(MathWindowContext& context, const DisplayRecord& record, int count) {
    const float interval = record.sampleRate > 0 ? 1 / record.sampleRate : 0;
    const int valid = std::clamp(record.recordLength, 0, count);
    context.block = {.count = valid, .first = count - valid};
    context.segmentSource = {.active = record.hasData(),
                             .blocks = std::span(&context.block, 1),
                             .samplesPerPoint = 1,
                             .sampleInterval = interval,
                             .windowStart = -static_cast<float>(count / 2) * interval};
    const float perPoint = record.shownRatio * interval;
    const auto middle = static_cast<float>(record.result.overshoot) * perPoint;
    MathWindowObject& object = context.object;
    object.samplesPerPoint = record.shownRatio;
    object.sampleInterval = interval;
    object.windowStart = middle - static_cast<float>(WindowPoints / 2) * perPoint;
    object.windowEnd = middle + static_cast<float>(WindowPoints / 2) * perPoint;
    object.pointCount = count;
    Acq_MathSegmentWindow(context, object);
}

// A redrawn record knows where its readout lies against the window; a fresh one, and a reference, are drawn as their
// own geometry says, which the trace then shares.
void PlaceWindow(MathWindowContext& context, bool zoomWindow) {
    const TraceSource source = MathSource;
    const DisplayRecord& record = RecordOf(source, zoomWindow);
    const int count = MathPointCount;
    context.placed = IsChannel(source) && HasChannel(AcqWorkBufferMask, Index(source));
    if (!context.placed) return;
    if (ShowsStoredSegments(source))
        PlaceBySegmentTime(context, record, count);
    else
        PlaceBySource(context, record, count);
}

}  // namespace

void Math_PlaceWindows() {
    PlaceWindow(MathMainWindow, false);
    if (IsZoomed()) PlaceWindow(MathZoomWindow, true);
}

namespace {

// The FFT of a window whose display points each cover less than one cell: the cells spread over them.
bool FillFftTrace(FftTraceUnit& unit, std::span<std::uint16_t, 1000> trace) {
    if (!FftMainObject || !Math_FftInterpParams(unit)) return false;
    // The spectrum holds half as many cells as the transform has points; the filter reads the fill beyond them.
    const auto spectrum = static_cast<int>(FftMainObject->points / 2);
    const auto cells = static_cast<std::size_t>(std::clamp<int>(spectrum, 0, static_cast<int>(MathZoomHalf)));
    return Math_InterpolateTrace(MainResult().first(cells), trace, &unit.params);
}

// Each window's unit takes the view it shows now; the zoom transform gives one point a display point, which is drawn
// as it stands. The spectrum view draws its spectrum itself: the display controller's math window stays empty there.
void FillFftTraces() {
    if (!Math_IsFftKind() || AcqWindowState() == DisplayMode::Spectrum) return;
    bool ready = FillFftTrace(FftMainTraceUnit, MathTrace);
    if (IsZoomed()) ready = FillFftTrace(FftZoomTraceUnit, MathZoomTrace) || ready;
    if (ready) MathRequestWord.raise(MathReqFftTraceReady);
}

}  // namespace

void Math_FillTraces() {
    FillTimeTraces();
    FillFftTraces();
    Math_PlaceWindows();
}

// A formula's traces are made only when asked for: over a fresh record or a reference, and again over a standing one.
void Math_FillTracesAdvanced() {
    if (MathRequestWord.test(MathReqRecompute | MathReqTraceInterpolate)) FillTimeTraces();
    Math_PlaceWindows();
}

void Math_Stage() {
    if (!MathSettings.shown || !MathRecordBuffer) return;
    AdvancedMathState.hasInvalidPoints = 0;  // for both windows' passes of the evaluator
    if (MathSettings.type == MathType::Advanced) {
        MathErrorBits.clear();
        Math_EvaluateAdvanced();
        ServeSearchRequest();
        return;
    }
    const TraceSource primary = Math_GetPrimarySource();
    const TraceSource secondary = Math_GetSecondarySource();
    MathPrimarySource = primary;
    MathSecondarySource = secondary;
    MathPrimaryZoomSource = Math_MapZoomSource(primary);
    MathSecondaryZoomSource = Math_MapZoomSource(secondary);
    MathErrorBits.clear();

    const bool fft = Math_IsFftKind();
    const int p = fft ? Fft_SourceRecordLength(primary) : Math_SourceRecordLength(primary);
    const int s = Math_SourceRecordLength(secondary);
    if (!fft && p != s) return Fail(MathError::LengthsDiffer);
    if (!CheckSource(primary, MathError::PrimaryMissing, MathError::PrimaryNotTimeRecord)) return;
    if ((!fft || FftShowsFunction()) &&
        !CheckSource(secondary, MathError::SecondaryMissing, MathError::SecondaryNotTimeRecord))
        return;
    MathSource = Math_ChooseMathSource(primary, secondary);
    MathRecordLength = p;
    RecomputeOnRestart();

    std::scoped_lock lock(MathDataMutex);
    if (fft) {
        RunFft(primary, p);
        if (MathErrorBits.any()) return;
    } else {
        RunDual(primary, secondary, p);
    }
    Math_FillTraces();
    MathDataValid = true;
    ServeSearchRequest();
}

FftResultPlan Fft_PlanOfSettings() {
    return {.lengthMode = MathSettings.fftLengthMode,
            .decibel = MathSettings.fftUnit == FftUnit::Decibel,
            .scaleIndex = FftScaleIndex()};
}

void Math_PrepareFftObjects() {
    FftMainTraceUnit.viewOf = Acq_FftMainView;
    FftZoomTraceUnit.viewOf = Acq_FftZoomView;
    if (!FftMainObject) return;
    // A long record of the primary source is transformed whole by the main object; a short one by the zoom unit's.
    if (Fft_GetSourceLengthMode() != FftMode1000)
        Fft_SetLength(*FftMainObject, FftSpanMain.lengthMode, FftSpanMain.lengthMode);
    FftSpanMainCopy = FftSpanMain;
    FftSpanZoomCopy = FftSpanZoom;
    Math_PostUpdate(MathUpdate::FftReplan);
}

bool Fft_TakeRefreshNotice() {
    if (!MathSettings.shown || !Math_IsFftKind()) {
        FftRefreshNoticed = false;
        return false;
    }
    bool notice = false;
    if (MathRequestWord.test(MathReqFftRecompute)) {
        if (MathDataValid && !FftRefreshNoticed.exchange(true)) notice = true;
    } else {
        FftRefreshNoticed = false;
    }
    return notice || MathRequestWord.test(MathReqFftRestart);
}

void Math_RequestDataRefresh(bool force) {
    const bool timeSources = IsChannel(Math_GetPrimarySource()) || IsChannel(Math_GetSecondarySource());
    if (!force && MathSettings.shown && !timeSources && !MathDisplayBlanked) return;
    if (Hw_IsWfrmDeviceOpen(TraceSource::Math)) Hw_DrawWfrmSources(SourceBit(TraceSource::Math));
}

float Math_ResultScale() {
    if (Math_IsFftKind())
        return MathSettings.fftUnit == FftUnit::Linear
                   ? ClampedAt(FftVoltsPerDivision, MathSettings.fftLinearScaleIndex)
                   : ClampedAt(FftDbPerDivision, MathSettings.fftDbScaleIndex);
    if (MathSettings.type == MathType::Advanced) return ClampedAt(MathAdvScaleTable, MathSettings.advScaleIndex);
    const int row = MathSettings.dualScaleIndex;
    return MathSettings.dualOperator <= MathOperation::Minus ? Math_VoltsScale(row) : Math_ScaleValue(row);
}
