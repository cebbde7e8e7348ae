/*
 * Turns a timebase index and a record column into samples per display point, sample rate and
 * visible sample range, stored in a horizontal record. Main and split plans run in the same order:
 * ratio, then rate, then window, since the window is cut from the ratio just stored. The zoom plan
 * starts from the main record's ratio and pre-decimation and from the planned column, so the main
 * window has to be planned first. The main, zoom and split plans end by raising request flags,
 * which the acquisition side picks up.
 */
#include "scope/horizontal/sampling_plan.h"

#include <algorithm>

#include "base/casts.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/requests.h"
#include "scope/display/redraw.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/ratio.h"
#include "scope/hw/streams.h"
#include "scope/math/fft_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_plan.h"
#include "scope/math/spectrum_process.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_settings.h"

namespace {

constexpr int InterpolatedPointBasis = 5000;
constexpr int DefaultMinXyIndex = 7;     // 200 ns/div
constexpr int WholeMemoryTimebase = 33;  // 100 s/div: its readout, thinned, spans the column's whole memory

// Above 1 when `a` is the slower timebase: 1 us/div over 200 ns/div gives 5.
double TimeRatio(int a, int b) {
    return static_cast<double>(NanosecondsPerDivision(a)) / static_cast<double>(NanosecondsPerDivision(b));
}

int ChooseColumn() {
    // Segments win over zoom: with both on, the column is the one for the alternating layout.
    const RecordLayout layout = SegmentStatSettings.on                  ? RecordLayout::Alternating
                                : DisplayModeState == DisplayMode::Zoom ? RecordLayout::Zoom
                                                                        : RecordLayout::Normal;
    return Hw_SelectRecordColumn(ActiveChannelCount, layout, Acquire.recordLength);
}

// The spectrum view may change the record length and the timebase to suit its resolution.
int ChooseSpectrumColumn() {
    const RecordLength before = Acquire.recordLength;
    if (SpecEditState) Spec_PlanSampling(*SpecEditState, SpecSamplingPlan, SpectrumSettings, ChooseColumn());
    if (Acquire.recordLength != before) AppPanelPaintFlags.raise(AppPanel::RecordLength);
    // Chosen a second time because the record length, which the planning above may have changed,
    // is one of the inputs.
    return ChooseColumn();
}

// `ratio` is samples per display point; below 1 there are fewer samples than points and the gaps
// are interpolated. The interpolation fraction is written only in that case, so it has no meaning
// for a ratio of 1 or more.
void SetRatio(HorizontalRecord& record, float ratio, bool zoom) {
    record.ratio = ratio;
    record.intRatio = SaturateCast<std::int16_t>(ratio);
    record.pointBasis = WindowPoints;
    if (ratio < 1) {
        const Fraction points = Hw_DecimationFraction(ratio);
        record.interpNum = SaturateCast<std::int16_t>(points.numerator);
        record.interpDen = SaturateCast<std::int16_t>(points.denominator);
        // Scaling by the denominator keeps the span whole: for 0.4 taken as 2/5 the basis is 25000
        // points and the span 10000 samples. The 16-bit field is full from a denominator of 7 on.
        if (!zoom) record.pointBasis = SaturateCast<std::int16_t>(points.denominator * InterpolatedPointBasis);
    }
    record.basisSpan = ratio * record.pointBasis;
    record.basisSpanInt = SaturateCast<std::int16_t>(record.basisSpan);

    const float step = std::max(ratio, 1.0f);  // interpolated points are read one by one
    const Q4 fixedStep = Hw_RatioToQ4(step);
    record.stepRatio = SaturateCast<std::int16_t>(step);
    // Saturates once the step passes 32.767.
    record.ratioMilli = SaturateCast<std::int16_t>(step * 1000);
    record.stepWhole = fixedStep.whole;
    record.stepSixteenths = fixedStep.sixteenths;
}

void SetRate(HorizontalRecord& record, int column, int index) {
    const int rateIndex = Acq_RateIndex(column, index);
    record.rateIndex = static_cast<std::uint16_t>(rateIndex);
    record.sampleRate = Acq_LookupSampleRate(column, index);
    record.sampleInterval = Acq_SampleInterval(rateIndex);
    record.rateText = Acq_RateText(column, index, RateUnit::SamplesPerSecond);
    record.freqText = Acq_RateText(column, index, RateUnit::Hertz);
    record.preDecimation = static_cast<std::uint16_t>(Acq_PreDecimation(column, index, index).factor);
    Hor_SetRateFlags(record, rateIndex);
}

// The main window shows the middle of the readout, or while rolling its end.
void SetMainWindow(HorizontalRecord& record, int readout) {
    int samples = WindowPoints;
    int first = 0;  // sin(x)/x makes points of its own
    if (record.ratio >= 1 && MainTimebase.roll) {
        samples = static_cast<int>(record.ratio * WindowPoints);
        // Ends at the newest sample, readout - 1. The start is stored unsigned, so the readout
        // must be at least as long as the window.
        first = readout - samples;
    } else if (record.ratio >= 1 || Acquire.interpolation == Interpolation::EquivalentTime) {
        // Half the window is truncated before doubling, which keeps the count even and the window
        // symmetric about the centre.
        samples = 2 * static_cast<int>(std::max(record.ratio, 1.0f) * HalfWindowPoints);
        first = (readout - samples) / 2;
    }
    record.firstSample = static_cast<std::uint32_t>(first);
    record.lastSample = static_cast<std::uint32_t>(first + samples - 1);
    record.firstPixel = 0;
    record.lastPixel = WindowPixels - 1;
}

void PlanMain() {
    const bool spectrum = DisplayModeState == DisplayMode::Spectrum;
    const int column = spectrum ? ChooseSpectrumColumn() : ChooseColumn();
    // Read only after the column is chosen, because planning a spectrum may move the timebase.
    int index = MainTimebase.index;
    // Limits the plan alone; MainTimebase keeps the index that was set.
    if (DisplayModeState == DisplayMode::Xy) index = std::max(index, Hor_GetMinScaleIndex(column));

    Hw_SetupSampleClock(column);
    // Kept from before SetRate replaces it, so that the rate readouts are repainted only when
    // their text changes.
    const std::string_view oldRateText = MainHorizontal.rateText;
    SetRatio(MainHorizontal, Acq_SamplesPerPoint(column, index), false);
    SetRate(MainHorizontal, column, index);
    SetMainWindow(MainHorizontal, AcqCtrlImages.plannedPoints);

    Acq_ApplyRateFor(column, index);
    Acq_LookupMainRatio(column, index);
    AcqCtrlImages.positionDepth = AcqCtrlImages.plannedDepth;
    if (spectrum) Fft_SetLengthMode(Fft_GetSourceLengthMode());

    if (MainHorizontal.rateText != oldRateText) {
        PanelPaintFlags.raise(Panel::SampleRateKey);
        AppPanelPaintFlags.raise(AppPanel::SampleRate);
    }
    Acq_RequestTimebase(TimebaseChange::Record | TimebaseChange::Scale);
    AcqRequest.raise(AcqJob::Replan);
}

// The offset turns an exclusive end into the last pixel: WindowPoints with -1 gives WindowPixels -
// 1.
std::int32_t PixelAt(double points, int offset) {
    return std::clamp(SaturateCast<int>(points * WindowPixels / WindowPoints + offset), 0, WindowPixels - 1);
}

// The zoom window may reach past either end of the record, and is then only partly covered.
void SetZoomWindow(HorizontalRecord& record, int readout) {
    const double step = std::max(record.ratio, 1.0f);
    const double windowFirst = record.ratio < 1 ? 0 : readout / 2 - HalfWindowPoints * step;
    const double windowLast = windowFirst + WindowPoints * step - 1;

    // Main points become zoom points: position 50 at 1 ms/div is 500 at 100 us/div. A zoom
    // position of 500 then puts the record's centre in the middle of the window.
    const double mainCentre = MainTimebase.position * TimeRatio(MainTimebase.index, ZoomTimebase.index);
    const double recordCentre = mainCentre - ZoomTimebase.position + HalfWindowPoints;  // in points of this window
    const double dataFirst = recordCentre - Hor_HalfRecordInZoomPoints();
    const double dataEnd = recordCentre + Hor_HalfRecordInZoomPoints();

    // A window wholly beside the record collapses to one sample and one pixel at the nearer edge,
    // never to an empty or reversed range.
    const auto sample = [&](double at) { return SaturateCast<std::uint32_t>(std::clamp(at, windowFirst, windowLast)); };
    record.firstSample = sample(windowFirst + dataFirst * step);
    record.lastSample = sample(windowFirst + dataEnd * step - 1);
    record.firstPixel = PixelAt(dataFirst, 0);
    record.lastPixel = PixelAt(dataEnd, -1);
}

void PlanZoom() {
    const int column = AcqCtrlImages.plannedColumn;
    const int main = MainTimebase.index;
    const int zoom = ZoomTimebase.index;
    Acq_LookupZoomRatio(column, main, zoom);

    // Goes back to samples before the main thinning, then thins for zoom. Pre-decimation 4 and
    // ratio 2.5 make 10 samples per main point; with zoom ten times faster that is 1 per zoom
    // point, divided by the zoom factor.
    const double samplesPerPoint = MainHorizontal.preDecimation * double{MainHorizontal.ratio} / TimeRatio(main, zoom);
    SetRatio(ZoomHorizontal, static_cast<float>(samplesPerPoint / AcqCtrlImages.plannedZoomDecimation.factor), true);
    ZoomHorizontal.rateIndex = static_cast<std::uint16_t>(Acq_RateIndex(column, zoom));
    SetZoomWindow(ZoomHorizontal, AcqCtrlImages.plannedPoints);
    Acq_RequestTimebase(TimebaseChange::ZoomPlan);
}

}  // namespace

// A window of the split layouts samples its channel at its own timebase, into a record as long as the main one.
void Hor_PlanWindowSampling(int channel) {
    // Uses the column already planned and chooses none, so all split windows share one record
    // layout.
    const int column = AcqCtrlImages.plannedColumn;
    const int index = WindowTimebases[channel].index;
    HorizontalRecord& record = HorizontalRecords[channel];
    SetRatio(record, Acq_SamplesPerPoint(column, index), false);
    SetRate(record, column, index);
    SetMainWindow(record, AcqCtrlImages.plannedPoints);
    Acq_RequestTimebase(TimebaseChange::Scale);
}

void Hor_PlanSampling(DisplayMode kind) {
    if (kind == DisplayMode::Zoom) {
        PlanZoom();
    } else if (kind != DisplayMode::Split && kind != DisplayMode::Course) {
        // PlanMain goes by DisplayModeState and not by `kind`: a request for Normal during a
        // spectrum or XY display still gets that display's plan.
        PlanMain();
    }
}

float Hor_IndexRatio(int a, int b) { return static_cast<float>(TimeRatio(a, b)); }

// Nine steps of 1-2-5 make three decades: index 7 (200 ns) gives 0, index 33 (100 s) gives 3.
int Hor_GetIndexGroup(int index) { return std::clamp(index / 9, 0, 3); }

int Hor_GetMinScaleIndex(int column) {
    // Zero stands for a column that sets no limit of its own.
    const int first = Hw_GetStreamObject(column).firstTimebase;
    return first != 0 ? first : DefaultMinXyIndex;
}

// The readout's centre over the readout samples of one zoom point. The main window's samples per point, thinned by
// the main factor, come into readout samples by the factor at which the slowest timebase reads the whole memory.
double Hor_HalfRecordInZoomPoints() {
    const double mainFactor = MainHorizontal.preDecimation;
    const double readoutFactor =
        Acq_PreDecimation(AcqCtrlImages.plannedColumn, WholeMemoryTimebase, WholeMemoryTimebase).factor;
    const double zoomFactor = Hor_IndexRatio(MainTimebase.index, ZoomTimebase.index);
    // With ratio 10, zoom factor 10, main factor 4 and readout factor 8, a zoom point takes 0.5
    // readout samples; 10000 planned points then give a half record of 10000 zoom points.
    const double samplesPerZoomPoint = MainHorizontal.ratio / zoomFactor * (mainFactor / readoutFactor);
    return AcqCtrlImages.plannedPoints / 2 / samplesPerZoomPoint;
}

void Hor_ResetRateTexts() {
    // A default record supplies the initial texts; the rest of each channel's plan stays as it
    // was.
    constexpr HorizontalRecord Unplanned;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        HorizontalRecords[channel].rateText = Unplanned.rateText;
        HorizontalRecords[channel].freqText = Unplanned.freqText;
    }
}

void Hor_SetRateFlags(HorizontalRecord& record, int rateIndex) {
    record.rateFlagA = rateIndex == 0 ? 2 : 1;
    record.rateFlagB = -1;
}

std::int32_t Hor_ScaleWithRemainder(std::int32_t& remainder, int divisor, int factor) {
    // The product needs 64 bits. Repeated calls yield successive digits: remainder 1, divisor 8,
    // factor 10 returns 1, 2, 5 and leaves 0, as in 0.125. A remainder that starts below the
    // divisor keeps each result below the factor; the divisor must not be zero.
    const std::int64_t product = std::int64_t{remainder} * factor;
    remainder = static_cast<std::int32_t>(product % divisor);
    return static_cast<std::int32_t>(product / divisor);
}
