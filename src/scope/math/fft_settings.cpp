#include "scope/math/fft_settings.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "base/time_format.h"
#include "base/unit_text.h"
#include "scope/acq/acquire_menu.h"
#include "scope/acq/overview.h"
#include "scope/acq/requests.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_levels.h"
#include "scope/math/fft_span.h"
#include "scope/math/fft_zoom.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_limit.h"
#include "scope/search/segment_stats.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/message_box.h"
#include "scope/ui/views.h"
#include "scope/vertical/filter.h"

namespace {

// The prefix step of a unit itself in its row, which starts two steps below it (micro).
constexpr int UnitsPrefix = 2;
constexpr int LengthModeLimit = 9;
bool ChangedWhileStopped = false;

bool ZoomFft() { return MathSettings.fftLengthMode == FftMode1000; }

int SpanIndex() { return std::max<int>(MathSettings.fftSpanIndex, 0); }

void TakeBackFromZoom() {
    if (!FftMathZoom || !FftMathZoom->zoom) return;
    MathSettings.fftSpanIndex = static_cast<std::int8_t>(FftMathZoom->zoom->zoomIndex);
    MathSettings.fftHorizontalPosition = FftMathZoom->zoom->position;
}

void TakeBackFromSpan() {
    MathSettings.fftSpanIndex = static_cast<std::int8_t>(FftSpanMain.spanIndex);
    MathSettings.fftHorizontalPosition = FftSpanMain.position;
}

// The view that follows the horizontal zoom window, placed at the window's position.
void FollowZoomWindow() {
    if (DisplayModeState != DisplayMode::Zoom) return;
    Fft_SetObjectPosition(FftSpanZoom, ZoomTimebase.position, true);
    Fft_FollowZoomWindow(FftSpanMain, FftSpanZoom, Cursor_GetZoomRatio(true), MainTimebase.position);
}

void Changed() {
    Fft_NoteSettingsChanged();
    RecordBarFlags.raise(RecordBar::FromFft);
    Cursor_UpdateReadouts();
    PanelPaintFlags.raise(Panel::Math);
}

// No new record comes to a stopped instrument: the acquisition thread transforms the stopped record again for the
// new band, as the channels' traces follow the time base.
void RedrawStoppedSpectrum() {
    if (MathSettings.shown && !Hor_IsRunning()) Acq_PlainPassAndWait(AcqJob::MathSettings);
}

// A readout of the FFT view: a five-digit mantissa with its prefix in a row of units, signed when above zero.
std::string SignedMantissa(float value, UnitRow row) {
    const auto [mantissa, prefix] = Hor_FormatMantissa(value, 5, UnitsPrefix);
    return (value > 0 ? "+" : "") + mantissa + UnitText(row, prefix);
}

std::string Frequency(float hertz) { return SignedMantissa(hertz, UnitRow::Microhertz); }

// A level of the grid: decibels as a mantissa with its prefix, linear levels in the unit of the FFT's source.
std::string GridLabel(float value, bool decibel) {
    if (decibel) return SignedMantissa(value, UnitRow::Microdecibels);
    return (value > 0 ? "+" : "") + Fmt_SiValue(value, Math_FftLinearUnit(), 4);
}

// Lowers the record length to the given index, with the message that tells so.
void CapRecordLength(RecordLength limit, const char* text) {
    if (Acquire.recordLength <= limit) return;
    Menu_SelectRecordLength(limit);
    Msg_Show(Message::RecordLengthChanged, text);
}

}  // namespace

void Fft_SetLengthMode(int mode) {
    if (mode < 0 || mode > LengthModeLimit) return;
    MathSettings.fftLengthMode = static_cast<std::uint8_t>(mode);
    FftZoomActive = mode == FftMode1000;
    if (mode == FftMode1000) {
        Fft_InitSpan(FftSpanMain, static_cast<std::uint32_t>(SpanIndex()), MathSettings.fftHorizontalPosition, mode);
        // A span index of the long records beyond the zoom transform's five leaves its state as it was.
        if (FftMathZoom)
            Fft_SetZoomIndex(FftMathZoom->zoom, static_cast<std::uint8_t>(SpanIndex()),
                             MathSettings.fftHorizontalPosition);
        TakeBackFromZoom();
        RecordBarFlags.raise(RecordBar::FromFft);
        return;
    }
    Fft_InitSpan(FftSpanMain, static_cast<std::uint32_t>(SpanIndex()), MathSettings.fftHorizontalPosition,
                 static_cast<std::uint32_t>(mode));
    if (DisplayModeState == DisplayMode::Zoom) {
        Fft_InitSpan(FftSpanZoom, static_cast<std::uint32_t>(SpanIndex()), MathSettings.fftHorizontalPosition,
                     static_cast<std::uint32_t>(mode));
        FollowZoomWindow();
    }
    TakeBackFromSpan();
    RecordBarFlags.raise(RecordBar::FromFft);
}

int Fft_GetLength() { return ZoomFft() ? WindowPoints : static_cast<int>(Fft_GetPoints(MathSettings.fftLengthMode)); }

namespace {

void SetHorizontalScale(int index) {
    MathSettings.fftSpanIndex = static_cast<std::int8_t>(std::clamp(index, 0, 127));
    if (ZoomFft()) {
        const int limited = std::clamp(index, 0, FftZoomSpanCount - 1);
        if (FftMathZoom) Fft_ChangeZoomIndex(FftMathZoom->zoom, static_cast<std::uint8_t>(limited));
        TakeBackFromZoom();
    } else if (DisplayModeState == DisplayMode::Zoom && index > Fft_GetMaxSpanIndex()) {
        MathSettings.fftSpanIndex = static_cast<std::int8_t>(Fft_GetMaxSpanIndex());
    } else {
        // Before a transform length is known the span has no table to limit the index by: it is kept as given and
        // limited when the length mode is set.
        const int limited =
            FftSpanMain.table.empty() ? MathSettings.fftSpanIndex : std::clamp<int>(index, 0, FftSpanMain.maxSpanIndex);
        Fft_SetSpanIndex(FftSpanMain, static_cast<std::uint32_t>(limited), FftSpanMain.lengthMode);
        MathSettings.fftSpanIndex = static_cast<std::int8_t>(limited);
        MathSettings.fftHorizontalPosition = FftSpanMain.position;
    }
    Changed();
}

}  // namespace

void Fft_SetHorizontalScale(int index) {
    SetHorizontalScale(index);
    RedrawStoppedSpectrum();
}

void Fft_StepSpan(int count) {
    const int step = std::clamp(count, -1, 1);
    const int index = MathSettings.fftSpanIndex - step;
    if (index < 0) return;
    if (!ZoomFft() && DisplayModeState == DisplayMode::Zoom && index > Fft_GetMaxSpanIndex()) return;
    Fft_SetHorizontalScale(index);
}

void Fft_SetHorizontalPosition(int position) {
    if (ZoomFft()) {
        if (FftMathZoom) Fft_SetZoomPosition(FftMathZoom->zoom, position);
        TakeBackFromZoom();
    } else {
        Fft_SetObjectPosition(FftSpanMain, position, false);
        TakeBackFromSpan();
        FollowZoomWindow();
    }
    Changed();
    RedrawStoppedSpectrum();
}

void Fft_StepPosition(int count) {
    if (MathSettings.fftSpanIndex == NoFftSpan) return;
    Fft_SetHorizontalPosition(MathSettings.fftHorizontalPosition +
                              ClampedAt(FftPositionKnobSteps, count + FftKnobStepCentre));
}

void Fft_LimitSpanIndex() {
    if (ZoomFft() || DisplayModeState != DisplayMode::Zoom) return;
    // The caller's own settings pass follows, once the rest of its change is made.
    if (MathSettings.fftSpanIndex > Fft_GetMaxSpanIndex()) SetHorizontalScale(Fft_GetMaxSpanIndex());
}

float Fft_CentreOffset() {
    if (ZoomFft()) {
        const int multiplier = ClampedAt(FftZoomSpanMultipliers, SpanIndex());
        return static_cast<float>(WindowPoints / 2 * multiplier / 2);
    }
    if (FftSpanMain.table.empty()) return 500;
    return FftSpanMain.table[FftSpanMain.spanIndex] * 500 / FftSpanMain.table[0];
}

namespace {

// The centre point of the view, in display points.
float CentrePoint() { return Fft_CentreOffset() + static_cast<float>(MathSettings.fftHorizontalPosition); }

}  // namespace

// Before the transform length is known there is no band, and no centre but DC.
float Fft_GetCentreFrequency() {
    if (!ZoomFft() && FftSpanMain.table.empty()) return 0;
    return (CentrePoint() - 1) * Cursor_GetFftHzPerPoint();
}

void Fft_SetCentreFrequency(float frequency) {
    const float perPoint = Cursor_GetFftHzPerPoint();
    if (!(perPoint > 0)) return;
    const float point = frequency / perPoint;
    if (ZoomFft()) {
        const int multiplier = ClampedAt(FftZoomSpanMultipliers, SpanIndex());
        Fft_SetHorizontalPosition(static_cast<int>(point - static_cast<float>(multiplier * 500 / 2) + 1));
        return;
    }
    const float factor =
        FftSpanMain.table.empty() ? 500 : FftSpanMain.table[FftSpanMain.spanIndex] * 500 / FftSpanMain.table[0];
    const float position = point + 1 - factor;
    Fft_SetHorizontalPosition(static_cast<int>(position + (position < 0 ? -0.005f : 0.005f)));
}

void Fft_UpdateTexts() {
    if (DisplayModeState == DisplayMode::Spectrum) {
        Fft_UpdateSpectrumTexts();
        return;
    }
    FftPositionText = Math_PositionText(MathSettings.fftPosition);
    // The centre point X; the band's edges lie half a span either side of the point after it.
    float ratio = 1;
    float point = CentrePoint() - 2;
    // Outside the zoom window the centre readout is the band's middle, the frequency that the centre's value entry
    // shows and sets; at X it would read one point below a centre just entered.
    float centre = point + 1;
    // The zoom window magnifies the band under its box in the main view: about the main span's centre, or 500
    // points when it has no span table.
    if (DisplayModeState == DisplayMode::Zoom) {
        ratio = Cursor_GetZoomRatio(false);
        const float spanCentre = (FftSpanMain.table.empty() ? 500.0f : Fft_CentreOffset()) +
                                 static_cast<float>(MathSettings.fftHorizontalPosition);
        point = static_cast<float>(ZoomTimebase.position) / ratio + spanCentre -
                static_cast<float>(MainTimebase.position) - 2;
        centre = point;
    }
    const float perPoint = Cursor_GetFftHzPerPoint();
    FftCentreText = Frequency(perPoint * centre);
    FftStartFrequency = perPoint * (point - 500 / ratio + 1);
    FftStopFrequency = perPoint * (point + 500 / ratio + 1);
    FftStartText = Frequency(FftStartFrequency);
    FftStopText = Frequency(FftStopFrequency);
    const bool decibel = MathSettings.fftUnit == FftUnit::Decibel;
    const float scale = decibel ? ClampedAt(FftDbPerDivision, MathSettings.fftDbScaleIndex)
                                : ClampedAt(FftVoltsPerDivision, MathSettings.fftLinearScaleIndex);
    for (std::size_t line = 0; line < FftGridLabels.size(); ++line) {
        const float value = (4 - static_cast<float>(line) - MathSettings.fftPosition / 25.0f) * scale;
        FftGridLabels[line] = GridLabel(value, decibel);
    }
}

void Fft_NoteSettingsChanged() {
    if (!Hor_IsRunning()) ChangedWhileStopped = true;
}

bool Fft_TakeChangedWhileStopped() { return std::exchange(ChangedWhileStopped, false); }

bool Math_FftAvailable() {
    return !Menu_IsSegmented() && !La_AnyDigitalChannelOn() && !La_AnyAnalogViewOn() && !Bus_AnyOn();
}

void Math_CapRecordLengthForFft() {
    if (!IsChannel(Math_GetPrimarySource())) return;
    switch (DisplayModeState) {
    case DisplayMode::Normal:
    case DisplayMode::Fft: CapRecordLength(RecordLength::Points1M, "1M"); break;
    case DisplayMode::Zoom:
        // Without the whole record at hand the zoom view's FFT would see only the halved readout.
        if (Acq_WholeRecordReadable())
            CapRecordLength(RecordLength::Points1M, "1M");
        else
            CapRecordLength(RecordLength::Points100k, "100k");
        break;
    default: break;
    }
}

void Math_CapRecordLength1M() { CapRecordLength(RecordLength::Points1M, "1M"); }

void Math_CapRecordLength100k() {
    if (MathSettings.shown && Hor_IsRunning()) CapRecordLength(RecordLength::Points100k, "100k");
}

void Math_LimitRecordLength() {
    if (DisplayModeState == DisplayMode::Zoom)
        CapRecordLength(RecordLength::Points100k, "100k");
    else
        CapRecordLength(RecordLength::Points1M, "1M");
}

void Math_CapRecordLengthSegmented() {
    if (Acquire.recordLength < RecordLength::Points10M) return;
    Menu_SelectRecordLength(RecordLength::Points1M);
    Seg_SyncMeasList();
    Seg_LimitSegmentCount();
    Msg_Show(Message::RecordLengthChanged, "1M");
}

bool Math_ApplyRecordLengthLimits() {
    const RecordLength before = Acquire.recordLength;
    if (DisplayModeState == DisplayMode::Zoom && Acquire.recordLength == RecordLength::Points1k)
        Menu_SelectRecordLength(RecordLength::Points10k);
    if (Menu_IsSegmented()) Math_CapRecordLengthSegmented();
    if (MathSettings.shown && MathSettings.type == MathType::Fft) Math_CapRecordLengthForFft();
    if (Chan_GetFilterEnableMask() != 0) Math_CapRecordLength1M();  // a hidden channel is filtered too
    if (MainTimebase.roll) Math_CapRecordLength100k();
    if (Acq_WholeRecordReadable() && Acquire.mode == AcquireMode::Average) Math_LimitRecordLength();
    return Acquire.recordLength != before;
}
