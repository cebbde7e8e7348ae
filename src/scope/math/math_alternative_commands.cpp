// Other instruments' commands for the math waveform: its horizontal and vertical position and scale. The horizontal
// ones speak frequency for the FFT and time for the other kinds of math.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/casts.h"
#include "base/numeric.h"
#include "base/text.h"
#include "base/time_format.h"
#include "base/unit_text.h"
#include "platform/clock.h"
#include "scope/acq/requests.h"
#include "scope/core/key_actions.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_state.h"
#include "scope/horizontal/scale.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_levels.h"
#include "scope/math/fft_settings.h"
#include "scope/math/fft_span.h"
#include "scope/math/formula/formula_eval.h"
#include "scope/math/math_converters.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/remote/commands/families.h"
#include "scope/seams/script_hooks.h"
#include "scope/ui/menu.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/views.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr int PositionLimit = 300;  // points, twelve divisions
constexpr int HertzPrefix = 2;      // where the mantissa of a frequency starts looking for its prefix
constexpr float DivisionsPerPoint = 1.0f / PixelsPerDivision;
// Between the steps of a scale change, so that each step's acquisition requests are taken before the next.
constexpr auto StepSettleTime = 100us;

bool IsFft() { return MathSettings.type == MathType::Fft; }

void RequestMathRedraw() {
    Cursor_UpdateReadouts();
    OverlayRefreshBits.raise(OverlayRefresh::Math);
    PanelPaintFlags.raise(Panel::Math);
}

// ---- Vertical

std::int16_t& Position() { return IsFft() ? MathSettings.fftPosition : MathSettings.position; }

void ReplyVerticalPosition(RemoteInterface& remote) { Scpi_ReplyReadout(remote, Format("%.2fDiv", Position() * 0.04)); }

void SetVerticalPosition(RemoteInterface& remote) {
    const float points = static_cast<float>(Scpi_GetRealParam(remote)) / DivisionsPerPoint;
    Math_SetPosition(std::clamp(SaturateCast<int>(std::trunc(points)), -PositionLimit, PositionLimit));
    RequestMathRedraw();
    Menu_CloseAll();
}

// The vertical scales that the current kind of math offers, and the row in force.
struct ScaleTable {
    std::vector<float> values;
    int row = 0;
};

ScaleTable CurrentScales() {
    ScaleTable table;
    const auto fill = [&table](int rows, float (*value)(int)) {
        for (int row = 0; row < rows; ++row) table.values.push_back(value(row));
    };
    if (IsFft()) {
        if (MathSettings.fftUnit == FftUnit::Linear) {
            table.values.assign(FftVoltsPerDivision.begin(), FftVoltsPerDivision.end());
            table.row = MathSettings.fftLinearScaleIndex;
        } else {
            table.values.assign(FftDbPerDivision.begin(), FftDbPerDivision.end());
            table.row = MathSettings.fftDbScaleIndex;
        }
    } else if (MathSettings.type == MathType::Dual) {
        if (MathSettings.dualOperator <= MathOperation::Minus)
            fill(VoltsScaleRows, Math_VoltsScale);
        else
            fill(MultiplyDivideRows, Math_ScaleValue);
        table.row = MathSettings.dualScaleIndex;
    } else {
        fill(AdvScaleCount, [](int row) { return ClampedAt(MathAdvScaleTable, row); });
        table.row = MathSettings.advScaleIndex;
    }
    table.row = std::clamp(table.row, 0, static_cast<int>(table.values.size()) - 1);
    return table;
}

void ReplyVerticalScale(RemoteInterface& remote) {
    const ScaleTable table = CurrentScales();
    Scpi_Reply(remote, Format("%.3E", double{table.values[static_cast<std::size_t>(table.row)]}));
}

void SetVerticalScale(RemoteInterface& remote) {
    const ScaleTable table = CurrentScales();
    const int row = Sys_FindTableIndex(static_cast<float>(Scpi_GetRealParam(remote)), table.values);
    if (row < 0) return;
    Math_SetScaleIndex(row);
    Math_UpdateScaleText();
    RequestMathRedraw();
    Menu_CloseAll();
}

// ---- Horizontal: the FFT's frequencies

std::string FrequencyText(float hertz, int width) {
    const auto [mantissa, prefix] = Hor_FormatMantissa(hertz, width, HertzPrefix);
    return mantissa + UnitText(UnitRow::Microhertz, prefix);
}

// The span steps of the FFT: the zoom factors of the 1000-point record, or the span table of the longer ones.
std::vector<float> SpanSteps() {
    if (MathSettings.fftLengthMode == FftMode1000)
        return {FftZoomSpanMultipliers.begin(), FftZoomSpanMultipliers.end()};
    return {FftSpanMain.table.begin(), FftSpanMain.table.end()};
}

// The span whose hertz a point comes nearest to `target`; the lower one of two as near.
int NearestSpan(float target) {
    const std::vector<float> steps = SpanSteps();
    if (steps.empty()) return 0;
    const int current = std::clamp<int>(MathSettings.fftSpanIndex, 0, static_cast<int>(steps.size()) - 1);
    const float perPoint = Cursor_GetFftHzPerPoint();
    int best = 0;
    float bestDistance = INFINITY;
    for (std::size_t step = 0; step < steps.size(); ++step) {
        const float distance = std::fabs(perPoint / (steps[step] / steps[static_cast<std::size_t>(current)]) - target);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(step);
        }
    }
    return best;
}

// The FFT position that puts `hertz` in the centre of the view: whole points from 0 Hz, less the centre's offset.
void SetFftPosition(double hertz) {
    const float perPoint = Cursor_GetFftHzPerPoint();
    if (!(perPoint > 0)) return;
    const std::int64_t points = SaturateCast<std::int32_t>(std::trunc(hertz / perPoint));
    const float position = static_cast<float>(points + 1) - Fft_CentreOffset();
    Fft_SetHorizontalPosition(SaturateCast<int>(std::trunc(position)));
}

// ---- Horizontal: the timebase of the other kinds of math

double SecondsPerDivision(int index) { return static_cast<double>(NanosecondsPerDivision(index)) * 1e-9; }

// The largest step of the model not above `seconds`, or the next one when `seconds` is at least as near to it.
int TimebaseFor(double seconds) {
    const int last = std::clamp(TbMaxIndex, 0, TimebaseCount - 1);
    int lo = 0, hi = last;  // a bisection for the largest step not above `seconds`; step 0 when all are above
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (SecondsPerDivision(mid) <= seconds) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    if (lo < last && SecondsPerDivision(lo + 1) - seconds <= seconds - SecondsPerDivision(lo)) return lo + 1;
    return lo;
}

// The horizontal knobs work on the zoom window while it is shown, and on the picked window in a split layout.
const HorizontalSettings& KnobWindow() {
    return DisplayModeState == DisplayMode::Zoom ? ZoomTimebase : Menu_GetModeTimebase();
}

void ReplyHorizontalPosition(RemoteInterface& remote) {
    if (IsFft()) return Scpi_ReplyReadout(remote, FrequencyText(Fft_GetCentreFrequency(), 5));
    const HorizontalSettings& timebase = Menu_GetModeTimebase();
    const double seconds = timebase.position * SecondsPerDivision(timebase.index) / PointsPerDivision;
    // A script application reads the position to the sample; the built-in applications' views do not change it.
    Scpi_Reply(remote, Format(App_IsScriptRunning() ? "%.6E" : "%.3E", seconds));
}

void SetHorizontalPosition(RemoteInterface& remote) {
    const double value = Scpi_GetRealParam(remote);
    if (IsFft()) {
        SetFftPosition(value);
        Math_UpdateScaleText();
        RequestMathRedraw();
        return Menu_CloseAll();
    }
    if (MainTimebase.roll && Hor_IsStopped() && !Disp_IsSplitLayout()) return;
    const HorizontalSettings& window = KnobWindow();
    const auto points = static_cast<float>(value / SecondsPerDivision(window.index) * PointsPerDivision);
    // Held within the range of a position first, so that a huge value cannot overflow the difference.
    const std::int64_t target = SaturateCast<int>(std::trunc(points));
    if (DisplayModeState == DisplayMode::Zoom) {
        // The zoom window goes to the position, within the main window's record.
        Hor_ClampZoomPosition(target);
        Hor_StepPosition(0);
    } else {
        Hor_StepPosition(SaturateCast<int>(target - window.position));
    }
    OverlayRefreshBits.raise(OverlayRefresh::Math);
    Acq_RestartAndWait();
    Menu_CloseAll();
}

void ReplyHorizontalScale(RemoteInterface& remote) {
    if (IsFft()) return Scpi_ReplyReadout(remote, FrequencyText(Cursor_GetFftHzPerPoint() * PointsPerDivision, 4));
    Scpi_Reply(remote, Format("%E", SecondsPerDivision(Menu_GetModeTimebase().index)));
}

void SetHorizontalScale(RemoteInterface& remote) {
    const double value = Scpi_GetRealParam(remote);
    if (IsFft()) {
        Fft_SetHorizontalScale(NearestSpan(static_cast<float>(value / PointsPerDivision)));
        platform::Sleep(StepSettleTime);
        Math_UpdateScaleText();
        RequestMathRedraw();
        return Menu_CloseAll();
    }
    if (Menu_RefuseInvalidModeSource()) return;
    const int target = TimebaseFor(value);
    const HorizontalSettings& timebase = Menu_GetModeTimebase();  // what the knob steps
    if (target == timebase.index) return;
    // The TIME/DIV knob's own steps, each with its settings pass; its positive count goes to the faster timebase. In
    // the zoom view a step may move the zoom window's scale and not the main one: no more steps than the way is long.
    const int knobStep = target > timebase.index ? -1 : 1;
    for (int steps = std::abs(target - timebase.index); steps > 0 && target != timebase.index; --steps) {
        Key_TimebaseKnob(knobStep);
        platform::Sleep(StepSettleTime);
    }
    OverlayRefreshBits.raise(OverlayRefresh::Math);
    PanelPaintFlags.raise(Panel::Timebase);
    Menu_CloseAll();
}

}  // namespace

ScpiCommands ScpiCmd_MathAlternativeCommands() {
    return {
        AlternativeCommand({.path = "MATH:HORizontal:POSition",
                            .id = 751,
                            .summary = "The FFT's centre frequency, or the horizontal position in seconds",
                            .takes = {RealParam},
                            .set = SetHorizontalPosition,
                            .query = ReplyHorizontalPosition}),
        AlternativeCommand({.path = "MATH:HORizontal:SCAle",
                            .id = 752,
                            .summary = "The FFT's hertz a division, or the seconds a division",
                            .takes = {RealParam},
                            .set = SetHorizontalScale,
                            .query = ReplyHorizontalScale}),
        AlternativeCommand({.path = "MATH:VERTical:POSition",
                            .id = 756,
                            .summary = "The math waveform's vertical position, in divisions",
                            .takes = {RealParam},
                            .set = SetVerticalPosition,
                            .query = ReplyVerticalPosition}),
        AlternativeCommand({.path = "MATH:VERTical:SCAle",
                            .id = 757,
                            .summary = "The math waveform's scale, in its unit a division",
                            .takes = {RealParam},
                            .set = SetVerticalScale,
                            .query = ReplyVerticalScale}),
    };
}
