// The math stage of the acquisition thread: the math waveform from the records of its sources, after each
// acquisition, as screen codes in MathRecordBuffer; and the shared state of the math path.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

#include "base/flags.h"
#include "scope/acq/math_windows.h"
#include "scope/acq/source.h"
#include "scope/math/math_converters.h"
#include "scope/math/math_fixed.h"

enum class MathError : std::uint32_t {
    PrimaryMissing = 0x01,
    SecondaryMissing = 0x02,
    RecordTooShort = 0x04,
    PrimaryNotTimeRecord = 0x10,
    SecondaryNotTimeRecord = 0x20,
    LengthsDiffer = 0x80,
};
inline FlagWord<MathError> MathErrorBits;

// The sources the stage works on, and the one whose record is the time base of the math trace.
inline std::atomic<TraceSource> MathPrimarySource{TraceSource::Ch1};
inline std::atomic<TraceSource> MathSecondarySource{TraceSource::Ch2};
// Their zoom-mapped copies: the slot of MathSourceSamples that the zoom window's pass reads of each.
inline std::atomic<int> MathPrimaryZoomSource{0};
inline std::atomic<int> MathSecondaryZoomSource{1};
inline std::atomic<TraceSource> MathSource{TraceSource::Ch1};
inline std::atomic<int> MathRecordLength{0};
// Display points of the FFT trace, or the points of the dual result.
inline std::atomic<int> MathPointCount{0};

// The source whose record is the time base of a two-source or FFT trace; may withdraw the recompute request.
TraceSource Math_ChooseMathSource(TraceSource primary, TraceSource secondary);

// Held while the math results are written and while they are read for another thread.
inline std::mutex MathDataMutex;

// The settings that shape the FFT's codes: its transform, and the unit and scale its levels are drawn in.
struct FftResultPlan {
    int lengthMode = -1;
    bool decibel = true;
    int scaleIndex = 0;
    bool operator==(const FftResultPlan&) const = default;
};
// The plan of the current settings.
FftResultPlan Fft_PlanOfSettings();
// The plan that the FFT codes in MathRecordBuffer were made with; written and read under MathDataMutex. Until the
// stage has run on changed settings the two differ, and the record still holds the earlier transform.
inline FftResultPlan FftResultMade;

// Set while the 1000-point record is transformed by the zoom transform.
inline std::atomic<bool> FftZoomActive{false};

// The math result of one source pair as codes; empty when a source cannot take part.
struct MathSourceView {
    std::span<const Code> samples;
    MathOperand operand;
    int length = 0;
};
MathSourceView Math_SourceView(TraceSource source, bool zoomWindow);

// Whether a source can take part: a channel that is on and holds samples, or a shown reference.
bool Math_SourceAvailable(TraceSource source);
// A reference that holds a spectrum or other record that is not a time record.
bool Math_IsSpectrumReference(TraceSource source);
// In the zoom display mode, the zoom-window copy of a channel that dual math reads.
int Math_MapZoomSource(TraceSource source);

// The main and the zoom window of a time-domain math trace, placed after each result.
inline MathWindowContext MathMainWindow, MathZoomWindow;
// Places the result on both windows: by the readout of its source, or by time while stored segments are shown.
void Math_PlaceWindows();

// The stage callbacks of the acquisition thread.
void Math_Stage();
// Once, when the acquisition thread starts: the FFT object's lengths and the span copies the drawing side reads.
void Math_PrepareFftObjects();
// The 1000-point display traces of a dual result whose source is shown through interpolated points; raises
// MathReqTraceReady when there are any.
void Math_FillTraces();
// The display trace of a time result in a window. MathTrace holds the trace of the window that the first slot reads
// (the zoom window in the zoom display mode, else the main window); in the zoom display mode MathZoomTrace holds the
// main window's. An FFT's traces keep to their windows: MathTrace the main window's, MathZoomTrace the zoom window's.
std::span<std::uint16_t, 1000> Math_TimeTrace(bool zoomWindow);
// The same after the formula of advanced math was evaluated, by the evaluation itself while it holds MathDataMutex.
void Math_FillTracesAdvanced();

// Once per FFT refresh: whether the FFT texts must be drawn again.
bool Fft_TakeRefreshNotice();
// Asks the math waveform's device for a new picture.
void Math_RequestDataRefresh(bool force);

// The length mode that fits a record: 6, 7 or 8 for 10k, 100k and 1M points, else 1.
int Fft_LengthModeOfRecord(int points);
int Fft_GetSourceLengthMode();
// The record length of a source: a channel's readout, a reference's stored length.
int Math_SourceRecordLength(TraceSource source);
// The record length that the FFT of a source transforms: in the zoom view a channel's whole record rather than the
// zoom readout, which holds only half of a long one.
int Fft_SourceRecordLength(TraceSource source);

// Volts a division (with the probe) of a source's record.
float Math_SourceVoltsPerDiv(TraceSource source);
// Volts a division of the record that the math FFT transforms: the edit function's at its own scale, else that of
// the primary source.
float Fft_TransformedVoltsPerDiv();

// The FFT of the samples of `a` as screen codes, by the FFT settings, into every cell of `out`; the transform takes
// `a`'s zero code as its 0 V (128 for the edit function, which is centred there).
void Math_FftToScreen(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                      const MathOperands& operands);

// The converters of the math waveform by math function index: the dual operators, the FFT, the derivative, the
// integral and the square root.
inline constexpr std::array<MathConverter, 8> MathFunctionHandlers{
    Math_AddFloat,    Math_SubtractFloat, Math_MultiplyFloat, Math_DivideFloat,
    Math_FftToScreen, Math_Differentiate, Math_Integrate,     Math_SquareRoot};

// The sources' zero codes and scales, the output scale and offset and the sample rate that the converter of the
// current math function takes, by the math settings: the edit function stands at 128 at its own scale.
MathOperands Math_FunctionOperands(const MathSourceView& a, const MathSourceView& b);

// Units a division of the math result: volts, volts squared and so on, or dB for the FFT in dB.
float Math_ResultScale();
