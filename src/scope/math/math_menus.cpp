#include "scope/math/math_menus.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/casts.h"
#include "base/text.h"
#include "base/time_format.h"
#include "base/unit_text.h"
#include "scope/acq/display_record.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/acq/status.h"
#include "scope/calibration/calibration.h"
#include "scope/core/deferred_action.h"
#include "scope/core/model.h"
#include "scope/core/search_request.h"
#include "scope/core/view_code.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/trace_order.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/display_images.h"
#include "scope/math/fft_levels.h"
#include "scope/math/fft_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/formula/formula_unit.h"
#include "scope/math/math_converters.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/math_units.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/trigger/search_level.h"
#include "scope/ui/badges.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/message_box.h"
#include "scope/ui/value_entry.h"
#include "scope/ui/views.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/draw_order.h"
#include "scope/vertical/scale.h"

namespace {

constexpr int MathPositionLimit = 300;
constexpr std::array<const char*, 7> Prefixes{"p", "n", "u", "m", "", "k", "M"};

bool Multiplicative(MathOperation op) { return op == MathOperation::Multiply || op == MathOperation::Divide; }

int DualScaleRows() { return Multiplicative(MathSettings.dualOperator) ? MultiplyDivideRows : VoltsScaleRows; }

// ---- Sources

int SourceRows() { return Sys_AnalogChannelCount + MaxReferences; }

// Rows of a source list: the channels the model has, then the references. A two-channel model's references move up
// past the channels it lacks on the way from a row to a source, and down on the way back.
TraceSource Math_SkipMissingChannelsUp(int row) {
    return row < Sys_AnalogChannelCount ? ChannelSource(row) : Nth(TraceSource::Ref1, row - Sys_AnalogChannelCount);
}
int Math_SkipMissingChannelsDown(TraceSource source) {
    if (IsChannel(source)) return Index(source);
    return Sys_AnalogChannelCount + Index(source) - Index(TraceSource::Ref1);
}
std::string SourceName(TraceSource source) {
    if (IsChannel(source)) return Format("{ch%d}", Index(source) + 1);
    if (IsReference(source)) return Format("{ref%d}", Index(source) - Index(TraceSource::Ref1) + 1);
    return "{math}";
}

std::string SourceRowText(int row) { return SourceName(Math_SkipMissingChannelsUp(row)); }

constexpr std::array<const char*, 2> FftUnitNames{"dB", "Vrms"};  // in the order of FftUnit
constexpr std::array<const char*, 4> WindowNames{N_("Hanning"), N_("Rectangular"), N_("Hamming"), N_("Blackman")};

std::string FftUnitRowText(int row) { return ClampedAt(FftUnitNames, row); }
std::string WindowRowText(int row) { return ClampedAt(WindowNames, row); }

}  // namespace

void Math_PaintListEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, SourceRowText(entry)); }
void Math_DrawUnitEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, FftUnitRowText(entry)); }
void Math_DrawWindowEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, WindowRowText(entry)); }

MenuList Math_WindowList(Dynamic<int> index, std::function<void(int row)> choose) {
    return {.count = static_cast<int>(WindowNames.size()),
            .index = std::move(index),
            .text = WindowRowText,
            .choose = std::move(choose),
            .drawText = Math_DrawWindowEntry};
}

namespace {

MenuList SourceList(const TraceSource& setting, std::function<void(TraceSource)> choose) {
    return {.count = SourceRows,
            .index = [&setting] { return Math_SkipMissingChannelsDown(setting); },
            .text = SourceRowText,
            .choose = [choose](int row) { choose(Math_SkipMissingChannelsUp(row)); },
            .drawText = Math_PaintListEntry};
}

void AfterChange() {
    Fft_NoteSettingsChanged();
    Math_UpdateScaleText();
    PanelPaintFlags.raise(Panel::Math);
    Cursor_UpdateReadouts();
}

// ---- Units of the result

enum class UnitKind { Volts, Amperes, Other };
constexpr std::array<const char*, 3> SingleUnits{"V", "A", "?"};
// A product or a quotient names both factors, a source of another unit as "?".
constexpr std::array<std::array<const char*, 3>, 3> ProductUnits{
    {{"VV", "VA", "V?"}, {"VA", "AA", "A?"}, {"?V", "?A", "??"}}};
constexpr std::array<std::array<const char*, 3>, 3> QuotientUnits{
    {{"V/V", "V/A", "V/?"}, {"A/V", "A/A", "A/?"}, {"?/V", "?/A", "?/?"}}};

UnitKind KindOfUnitIndex(int unit) {
    if (unit == Index(ProbeType::Voltage)) return UnitKind::Volts;
    return unit == Index(ProbeType::Current) ? UnitKind::Amperes : UnitKind::Other;
}

// A channel's unit is its probe's, except while a stored record is replayed; a reference keeps the unit it was saved
// in.
UnitKind KindOf(TraceSource source) {
    if (IsChannel(source) && !AcqReplayFlag)
        return Channels[static_cast<std::size_t>(Index(source))].probeType == ProbeType::Current ? UnitKind::Amperes
                                                                                                 : UnitKind::Volts;
    if (IsChannel(source) || IsReference(source)) return KindOfUnitIndex(AcqDisplayRecords[Index(source)].unitIndex);
    return UnitKind::Other;
}

// The unit of two sources under an operator: shared by a sum or difference only when both sources have it.
const char* UnitOf(MathOperation op, UnitKind a, UnitKind b) {
    const auto i = static_cast<std::size_t>(a), j = static_cast<std::size_t>(b);
    switch (op) {
    case MathOperation::Multiply: return ProductUnits[i][j];
    case MathOperation::Divide: return QuotientUnits[i][j];
    default: return a == b ? SingleUnits[i] : "?";
    }
}

}  // namespace

const char* Math_FftLinearUnit() {
    const UnitKind primary = KindOf(Math_GetPrimarySource());
    if (MathSettings.fftSource != EditFunctionSource) return SingleUnits[static_cast<std::size_t>(primary)];
    if (Multiplicative(MathSettings.funcOperator)) return "?";
    return UnitOf(MathSettings.funcOperator, primary, KindOf(Math_GetSecondarySource()));
}

namespace {

// The code of a unit text among the readouts' unit texts; "?" for a text that they do not hold.
int UnitCodeOf(std::string_view text) {
    const auto found = std::ranges::find(UnitTexts, text);
    return found == UnitTexts.end() ? static_cast<int>(UnitCode::Unknown)
                                    : static_cast<int>(std::distance(UnitTexts.begin(), found));
}

// The unit of the result: the spectrum view's own in that view, else that of the math type.
int ResultUnitCode() {
    if (DisplayModeState == DisplayMode::Spectrum) {
        switch (SpectrumSettings.unit) {
        case SpectrumUnit::DbM: return UnitCodeOf("dBm");
        case SpectrumUnit::VoltsRms: {
            const ChannelSettings& source = Channels[std::min<std::size_t>(SpectrumSettings.source, MaxChannels - 1)];
            return UnitCodeOf(source.probeType == ProbeType::Current ? "A" : "V");
        }
        case SpectrumUnit::DbV: return UnitCodeOf("dBV");
        }
    }
    switch (MathSettings.type) {
    case MathType::Fft: return UnitCodeOf(MathSettings.fftUnit == FftUnit::Decibel ? "dB" : Math_FftLinearUnit());
    case MathType::Dual:
        return UnitCodeOf(
            UnitOf(MathSettings.dualOperator, KindOf(MathSettings.dualSource1), KindOf(MathSettings.dualSource2)));
    default: return Expr_ResultUnitCode();
    }
}

}  // namespace

std::string Math_PositionText(int points) { return Format("%.2fDiv", points / double{PixelsPerDivision}); }

// ---- Scale texts

std::string Math_ScaleRowText(bool multiplyDivide, int row) {
    const double value = multiplyDivide ? Math_ScaleValue(row) : Math_VoltsScale(row);
    int prefix = 0;
    double mantissa = value * 1e12;
    while (mantissa >= 1000 - 1e-6 && prefix + 1 < static_cast<int>(Prefixes.size())) {
        mantissa /= 1000;
        ++prefix;
    }
    return Format("%g%s", std::round(mantissa), Prefixes[static_cast<std::size_t>(prefix)]);
}

int Math_UpdateScaleText() {
    const bool fft = MathSettings.type == MathType::Fft;
    if (DisplayModeState == DisplayMode::Spectrum) {
        // The spectrum view's own unit and scale, and a tenth of its span a division.
        constexpr int DivisionsAcross = 10;
        const auto [mantissa, prefix] = Hor_FormatMantissa(SpectrumSettings.span / DivisionsAcross, 5, 2);
        FftHzPerDivText = mantissa + UnitText(UnitRow::Microhertz, prefix);
        Fft_UpdateTexts();
        MathScaleText = Spec_ScaleText();
    } else if (fft) {
        const auto [mantissa, prefix] = Hor_FormatMantissa(Cursor_GetFftHzPerPoint() * 100, 5, 2);
        FftHzPerDivText = mantissa + UnitText(UnitRow::Microhertz, prefix);
        const float inverse = Cursor_GetZoomRatio(true);
        const auto [zoomMantissa, zoomPrefix] =
            Hor_FormatMantissa(Cursor_GetFftHzPerPoint() * 100 * (inverse > 0 ? inverse : 1), 5, 2);
        FftZoomHzPerDivText = zoomMantissa + UnitText(UnitRow::Microhertz, zoomPrefix);
        Fft_UpdateTexts();
        MathScaleText = MathSettings.fftUnit == FftUnit::Decibel
                            ? Format("%gdB", ClampedAt(FftDbPerDivision, MathSettings.fftDbScaleIndex))
                            : Math_ScaleRowText(false, MathSettings.fftLinearScaleIndex) + Math_FftLinearUnit();
    } else if (MathSettings.type == MathType::Dual) {
        const bool multiplicative = Multiplicative(MathSettings.dualOperator);
        MathScaleText =
            Math_ScaleRowText(multiplicative, MathSettings.dualScaleIndex) +
            UnitOf(MathSettings.dualOperator, KindOf(MathSettings.dualSource1), KindOf(MathSettings.dualSource2));
    } else {
        Expr_ResolveUnitText();
    }
    MathResultUnit = ResultUnitCode();
    return static_cast<int>(MathScaleText.size());
}

// ---- Display

void Math_ApplySettings() {
    AfterChange();
    // The knob's steps on a long record are handed over together, once the knob rests.
    if (Hor_GetDeferredAction() != DeferredAction::Math) Acq_PlainPassAndWait(AcqJob::MathSettings);
}

void Math_SetDisplay(bool on) {
    MathSettings.shown = on;
    DisplaySettings.selectedTrace = on ? TraceSource::Math : Chan_GetFirstShownTrace();
    PanelPaintFlags.raise(Panel::Math | Panel::Channels);
    OverlayRefreshBits.raise(OverlayRefresh::Math | OverlayRefresh::MathLabel);  // its marker and label follow
    // Math is computed only once the acquisition thread has seen it on; going off needs no pass, since every caller
    // switches the math layer off.
    if (on) {
        Acq_PlainPassAndWait(AcqJob::MathSettings);
    } else {
        PanelEraseFlags.raise(Panel::Math);  // painting the panels leaves a box that is no longer shown as it is
        Disp_RequestRepaintIfMathShown();    // the FFT's labels leave gaps in the grid
    }
    Cursor_SetSource(on ? CursorSource::Math : static_cast<CursorSource>(Index(DisplaySettings.selectedTrace)));
    Disp_SetTopTraceGroup(TraceGroup::Math);
    Chan_UpdateTraceOrder();
    if (La_AnyDigitalChannelOn()) La_ApplyDisplayMode();
}

namespace {

// A search of the math waveform's levels or peaks follows it on and off.
void RefreshMathSearch() {
    if (SearchSettings.on && Index(SearchSettings.type) <= Index(SearchType::FftPeak) &&
        SearchSettings.source == SearchSource::Math)
        Sys_RequestSearchUpdate(SearchUpdate::Search);
}

// The math waveform goes, with its layer, the FFT view that has nothing left to show, and a search that follows it.
void SwitchOff() {
    Math_SetDisplay(false);
    Hw_SetTraceLayerEnable(MathLayer, false);
    if (DisplayModeState == DisplayMode::Fft) Menu_SetNormalView();
    RefreshMathSearch();
}

// The math badge leaves the stack, or joins it, and what stands beside it moves.
void FollowShown() {
    Gui_UpdateBadge(Badge::Math);
    Cursor_UpdateReadouts();
    Disp_RequestAllPanelsPaint();
}

}  // namespace

void Math_SwitchOff() {
    if (!MathSettings.shown) return;
    SwitchOff();
    FollowShown();
}

void Math_ToggleDisplay() {
    const bool single = !Disp_IsSplitLayout();
    if (!single || DisplayModeState == DisplayMode::Xy || AppView_IsDataLogView() ||
        DisplayModeState == DisplayMode::Spectrum) {
        Msg_Show(Message::MathNotInThisMode);
        return;
    }
    if (MathSettings.shown && MenuState.bottom == BottomMenu::Math) {
        SwitchOff();
    } else if (MathSettings.shown) {
        DisplaySettings.selectedTrace = TraceSource::Math;
        Cursor_SetSource(CursorSource::Math);
        Disp_SetTopTraceGroup(TraceGroup::Math);
        Chan_UpdateTraceOrder();
        if (La_AnyDigitalChannelOn()) La_ApplyDisplayMode();
    } else {
        if (MathSettings.type == MathType::Fft) {
            Math_CapRecordLengthForFft();
            if (Math_FftAvailable() && MathSettings.fftViewLayout != FftViewLayout::Unset) Menu_EnterFftView();
        }
        Fft_SetLengthMode(Fft_GetSourceLengthMode());
        Math_SetDisplay(true);
        Hw_SetTraceLayerEnable(MathLayer, true);
        if (MainTimebase.roll) Math_CapRecordLength100k();
        if (MathSettings.type == MathType::Advanced)
            Expr_RestartAutoRange();
        else
            Math_RescaleByMode();
        RefreshMathSearch();
    }
    Menu_Open(BottomMenu::Math);
    FollowShown();
}

// ---- Setters

void Math_SetType(int type) {
    const auto next = static_cast<MathType>(std::clamp(type, 0, 2));
    const MathType before = MathSettings.type;
    MathSettings.type = next;
    if (next == MathType::Fft && before != MathType::Fft && DisplayModeState != DisplayMode::Zoom) {
        // The view opens even while math is hidden: it shows the spectrum as soon as math is switched on.
        if (Math_FftAvailable() && MathSettings.fftViewLayout != FftViewLayout::Unset) Menu_EnterFftView();
        Math_CapRecordLengthForFft();
    }
    if (next != MathType::Fft && DisplayModeState == DisplayMode::Fft) Menu_SetNormalView();
    if (next == MathType::Fft) Fft_SetLengthMode(Fft_GetSourceLengthMode());
    if (next == MathType::Dual) Math_RescaleByMode();
    Math_ApplySettings();
}

void Math_SetDualOperator(int op) {
    MathSettings.dualOperator = static_cast<MathOperation>(std::clamp(op, 0, 3));
    Math_RescaleByMode();
    Math_ApplySettings();
}

void Math_SetDualSource(int which, int source) {
    const auto value = static_cast<TraceSource>(std::clamp(source, 0, Index(TraceSource::Ref4)));
    (which == 0 ? MathSettings.dualSource1 : MathSettings.dualSource2) = value;
    SearchDecodeRequest.raise(SearchRequest::MathChanged);
    Math_RescaleByMode();
    Math_ApplySettings();
}

void Math_SetFftSource(int source) {
    MathSettings.fftSource = static_cast<TraceSource>(std::clamp(source, 0, Index(EditFunctionSource)));
    SearchDecodeRequest.raise(SearchRequest::MathChanged);
    Fft_SetLengthMode(Fft_GetSourceLengthMode());
    Math_ApplySettings();
}

void Math_SetFftWindow(int window) {
    MathSettings.fftWindow = static_cast<FftWindow>(std::clamp(window, 0, 3));
    Math_ApplySettings();
}

void Math_SetFftUnit(int unit) {
    MathSettings.fftUnit = static_cast<FftUnit>(std::clamp(unit, 0, 1));
    Math_ApplySettings();
}

void Math_SetPosition(int points) {
    const auto value = static_cast<std::int16_t>(std::clamp(points, -MathPositionLimit, MathPositionLimit));
    (MathSettings.type == MathType::Fft ? MathSettings.fftPosition : MathSettings.position) = value;
    OverlayRefreshBits.raise(OverlayRefresh::Math);  // the marker moves with the trace
    Math_ApplySettings();
}

void Math_SetScaleIndex(int index) { Math_SetScaleIndexOf(MathSettings.type, index); }

void Math_SetScaleIndexOf(MathType type, int index) {
    if (type == MathType::Fft) {
        if (MathSettings.fftUnit == FftUnit::Linear)
            MathSettings.fftLinearScaleIndex = static_cast<std::int16_t>(std::clamp(index, 0, VoltsScaleRows - 1));
        else
            MathSettings.fftDbScaleIndex = static_cast<std::uint8_t>(std::clamp(index, 0, 4));
    } else if (type == MathType::Dual) {
        MathSettings.dualScaleIndex = static_cast<std::uint8_t>(std::clamp(index, 0, DualScaleRows() - 1));
        ClampedAt(MathDualScaleMemory, Index(MathSettings.dualOperator)) =
            static_cast<std::int8_t>(MathSettings.dualScaleIndex);
    } else {
        MathSettings.advScaleIndex = static_cast<std::uint8_t>(std::clamp(index, 0, AdvScaleCount - 1));
        MathAutoRangeArmed = false;  // the chosen scale stands over the one that a new formula would pick
    }
    Math_ApplySettings();
}

// ---- Knobs

namespace {
constexpr int FftVerticalKey = 4;
constexpr int FftHorizontalKey = 5;
constexpr int MathScaleKey = 5;      // of the dual and formula menus
constexpr int SpectrumScaleKey = 2;  // the spectrum view's key that holds the knob of its scale and position
}  // namespace

void Math_StepPosition(int count) {
    constexpr std::array<int, 33> Steps{-18, -17, -15, -15, -11, -11, -10, -10, -6, -5, -4, -3, -2, -2, -1, -1, 0,
                                        1,   1,   2,   2,   3,   4,   5,   6,   10, 10, 11, 11, 15, 15, 17, 18};
    const int step = -ClampedAt(Steps, count + 16);
    if (DisplayModeState == DisplayMode::Spectrum) return Spec_StepPosition(step);
    const int position = MathSettings.type == MathType::Fft ? MathSettings.fftPosition : MathSettings.position;
    SearchDecodeRequest.raise(SearchRequest::MathChanged);
    if (count != 0) Hor_DeferActionLongRecord(DeferredAction::Math);
    Math_SetPosition(position + step);
}

int Math_StepScale(int count) {
    if (DisplayModeState == DisplayMode::Spectrum) {
        Spec_StepScale(count);
        return MenuKeyState[MenuState.bottom].knobKey;
    }
    const int step = std::clamp(count, -1, 1);
    const int before = Chan_GetMathScaleIndex();
    SearchDecodeRequest.raise(SearchRequest::MathChanged);
    if (count != 0) Hor_DeferActionLongRecord(DeferredAction::Math);
    if (MathSettings.type == MathType::Fft) {
        if (MathSettings.fftUnit == FftUnit::Linear)
            Math_SetScaleIndex(MathSettings.fftLinearScaleIndex - step);
        else
            Math_SetScaleIndex(MathSettings.fftDbScaleIndex + step);
    } else if (MathSettings.type == MathType::Dual) {
        Math_SetScaleIndex(MathSettings.dualScaleIndex - step);
    } else {
        Expr_StepAdvScaleIndex(step);
    }
    // The search levels of math keep their values under the new scale.
    if (SearchSettings.on) Search_RescaleChannelLevels(SearchSource::Math, before, 0);
    const int key = MathSettings.type == MathType::Fft ? FftVerticalKey : MathScaleKey;
    Menu_RequestSideItemRedraw(key);
    return key;
}

namespace {

// What the knob of the FFT's Horizontal and Vertical keys turns: each key's pair, scale first, as its knob byte
// chooses.
constexpr std::array<void (*)(int), 4> FftKnobSteps{Fft_StepSpan, Fft_StepPosition,
                                                    [](int count) { Math_StepScale(count); }, Math_StepPosition};
constexpr std::size_t FftHorizontalSteps = 0, FftVerticalSteps = 2;

void StepFftKnob(std::size_t pair, ScaleOrPosition knob, int count) {
    FftKnobSteps[pair + static_cast<std::size_t>(Index(knob))](count);
}

}  // namespace

void Fft_StepVertical(int count) {
    // The spectrum view keeps its own choice of scale or position.
    const ScaleOrPosition knob =
        DisplayModeState == DisplayMode::Spectrum ? SpectrumSettings.knobTarget : MathSettings.fftVerticalKnob;
    StepFftKnob(FftVerticalSteps, knob, count);
}

void Fft_StepHorizontal(int count) {
    StepFftKnob(FftHorizontalSteps, MathSettings.fftHorizontalKnob, count);
    Math_UpdateScaleText();
}

// ---- Menus

bool Fft_HorizontalKnobIsPosition() {
    return MathSettings.fftHorizontalKnob == ScaleOrPosition::Position &&
           MenuKeyState[MenuState.bottom].knobKey == FftHorizontalKey;
}

void Fft_RefreshHorizontalItem() {
    if (MenuState.side == SideMenu::Fft && !Cal_InProgress()) Menu_RequestSideItemRedraw(FftHorizontalKey);
}

namespace {

void Toggle(ScaleOrPosition& knob) {
    knob = knob == ScaleOrPosition::Scale ? ScaleOrPosition::Position : ScaleOrPosition::Scale;
}

// A key that takes the knob, and toggles what the knob changes when pressed again. It shows both texts and boxes the
// one that the knob changes.
MenuItemRecord KnobToggleKey(const char* label, ScaleOrPosition& knob, int key, std::function<std::string()> scale,
                             std::function<std::string()> position, KnobAction action) {
    return {.label = label,
            .choices = [scale, position] { return scale() + "|" + position(); },
            .choice = ChoiceOf(knob),
            .press =
                [&knob, key] {
                    if (MenuKeyState[MenuState.bottom].knobKey == key) Toggle(knob);
                    MenuKeyState[MenuState.bottom].knobKey = static_cast<std::uint8_t>(key);
                },
            .knob = std::move(action)};
}

std::string SpanText() {
    const auto [mantissa, prefix] = Hor_FormatMantissa(Cursor_GetFftHzPerPoint() * 100, 5, 2);
    return mantissa + UnitText(UnitRow::Microhertz, prefix) + "/div";
}

}  // namespace

namespace {

std::string FftScaleText() {
    Math_UpdateScaleText();
    return MathScaleText;
}
std::string FftVerticalPositionText() { return Math_PositionText(MathSettings.fftPosition); }

// One of the two values of the Vertical key, on its field while the knob changes it.
void DrawFftVerticalValue(const MenuCanvas& key, const MenuValueSpot& at, ScaleOrPosition value,
                          const std::string& text) {
    const ValueColours colours =
        Menu_SetValueHighlight(Menu_SetSideValueColours(key.greyed), Index(MathSettings.fftVerticalKnob), Index(value));
    Menu_DrawValueText(key, at, text, colours);
}

}  // namespace

void Fft_PaintScaleItem(const MenuCanvas& key, const MenuValueSpot& at) {
    DrawFftVerticalValue(key, at, ScaleOrPosition::Scale, FftScaleText());
}

void Fft_PaintPositionItem(const MenuCanvas& key, const MenuValueSpot& at) {
    DrawFftVerticalValue(key, at, ScaleOrPosition::Position, FftVerticalPositionText());
}

void Fft_PaintVerticalItem(const MenuCanvas& key, const MenuValueSpot& at, int value) {
    if (value == Index(ScaleOrPosition::Scale)) Fft_PaintScaleItem(key, at);
    if (value == Index(ScaleOrPosition::Position)) Fft_PaintPositionItem(key, at);
}

void Math_PaintPositionItem(const MenuCanvas& key, const MenuValueSpot& at) {
    const int position = MathSettings.type == MathType::Fft ? MathSettings.fftPosition : MathSettings.position;
    Menu_DrawValueText(key, at, Math_PositionText(position));
}

std::string Math_ScaleValueText() {
    if (MathSettings.type == MathType::Advanced)
        Expr_ResolveUnitText();
    else
        Math_UpdateScaleText();
    return MathScaleText;
}

void Math_PaintScaleItem(const MenuCanvas& key, const MenuValueSpot& at) {
    // The formula's unit reads alike in every language, in the system's fixed font.
    if (MathSettings.type == MathType::Advanced)
        Menu_DrawValueTextInFont(key, at, Math_ScaleValueText(), Menu_SystemFont());
    else
        Menu_DrawValueText(key, at, Math_ScaleValueText());
}

namespace {

SideMenuDef DualMenu() {
    return {.id = SideMenu::Math,
            .title = N_("Math"),
            .keys = {{
                {.label = N_("Source 1"),
                 .value = [] { return SourceName(MathSettings.dualSource1); },
                 .list = SourceList(MathSettings.dualSource1, [](TraceSource s) { Math_SetDualSource(0, Index(s)); })},
                {.label = N_("Operator"),
                 .choices = "+|-|*|/",
                 .choice = ChoiceOf(MathSettings.dualOperator),
                 .press = [] { Math_SetDualOperator((Index(MathSettings.dualOperator) + 1) % 4); }},
                {.label = N_("Source 2"),
                 .value = [] { return SourceName(MathSettings.dualSource2); },
                 .list = SourceList(MathSettings.dualSource2, [](TraceSource s) { Math_SetDualSource(1, Index(s)); })},
                {.label = N_("Position"),
                 .value = [] { return Math_PositionText(MathSettings.position); },
                 .drawValue = Math_PaintPositionItem,
                 .knob = Math_StepPosition},
                {.label = N_("Scale"),
                 .value = Math_ScaleValueText,
                 .drawValue = Math_PaintScaleItem,
                 .knob = Math_StepScale},
            }}};
}

// The FFT's centre frequency as a number of the digit editor. It follows its setting with the other numbers; the
// Horizontal key moves it with the knob, and the Select key types it in while that key has the knob.
ValueEntryRecord FftCentreEntry;

ValueEntryRecord HorizontalPositionEntry() {
    return {.name = N_("Horizontal Position"),
            .unit = "Hz",
            .lowestPlace = 10,
            .highestPlace = 21,
            .listEntries = 13,
            .highestDigit = 12,
            .flags = ValueEntryFlag::NoDefault | ValueEntryFlag::KeepsMinimumText,
            .get = [] { return static_cast<double>(Fft_GetCentreFrequency()); },
            .apply = [](double hertz) { Fft_SetCentreFrequency(static_cast<float>(hertz)); },
            .fetchedAtOpening = true};
}

}  // namespace

bool Math_FftValueEntryAllowed() {
    return MenuState.side == SideMenu::Fft && MenuKeyState[MenuState.bottom].knobKey == FftHorizontalKey;
}

namespace {

SideMenuDef FftMenu() {
    FftCentreEntry = HorizontalPositionEntry();
    Menu_AddValueEntry(FftCentreEntry);
    MenuItemRecord horizontal = KnobToggleKey(
        N_("Horizontal"), MathSettings.fftHorizontalKnob, FftHorizontalKey, SpanText,
        [] { return Fft_UpdateTexts(), FftCentreText; }, Fft_StepHorizontal);
    // A spectrum of a reference that is not shown has no frequency axis to move.
    horizontal.greyed = [] {
        return !IsChannel(MathSettings.fftSource) && !Math_SourceAvailable(MathSettings.fftSource);
    };
    MenuItemRecord vertical = KnobToggleKey(N_("Vertical"), MathSettings.fftVerticalKnob, FftVerticalKey, FftScaleText,
                                            FftVerticalPositionText, Fft_StepVertical);
    vertical.drawChoice = Fft_PaintVerticalItem;
    // In the spectrum view the key turns the view's own choice of scale or position, whose knob is on its scale key.
    vertical.press = [plain = vertical.press] {
        if (DisplayModeState != DisplayMode::Spectrum) return plain();
        Toggle(SpectrumSettings.knobTarget);
        MenuKeyState[MenuState.bottom].knobKey = static_cast<std::uint8_t>(SpectrumScaleKey);
    };
    return {.id = SideMenu::Fft,
            .title = N_("FFT"),
            .keys = {{
                {.label = N_("Source"),
                 .value = [] { return SourceName(MathSettings.fftSource); },
                 .list = SourceList(MathSettings.fftSource, [](TraceSource s) { Math_SetFftSource(Index(s)); })},
                {.label = N_("Format"),
                 .value = [] { return FftUnitRowText(Index(MathSettings.fftUnit)); },
                 .list = {.count = static_cast<int>(FftUnitNames.size()),
                          .index = ChoiceOf(MathSettings.fftUnit),
                          .text = FftUnitRowText,
                          .choose = Math_SetFftUnit,
                          .drawText = Math_DrawUnitEntry}},
                {.label = N_("Window"),
                 .value = [] { return WindowRowText(Index(MathSettings.fftWindow)); },
                 .list = Math_WindowList(ChoiceOf(MathSettings.fftWindow), Math_SetFftWindow)},
                vertical,
                horizontal,
            }},
            .select = [] {
                Menu_RequestListClose();
                if (Math_FftValueEntryAllowed()) Menu_OpenValueEntryFor(FftCentreEntry);
            }};
}

// After a math key: the cursors stay on the zoom view's screen, and a search of the math waveform shows its levels
// in the units of the new math.
void FollowMathType() {
    if (DisplayModeState == DisplayMode::Zoom && ActiveCursorSet->mode != CursorMode::Off) Cursor_KeepOnScreen();
    if (!SearchSettings.on || SearchSettings.source != SearchSource::Math) return;
    for (const LevelKind kind : {LevelKind::Main, LevelKind::Low}) Trig_StepSearchLevel(0, SearchSource::Math, kind);
}

BottomMenuDef MathMenu() {
    // Each math page opens with the knob on its fourth key: the position of the dual and the advanced math, the
    // vertical of the FFT.
    constexpr int MathKnobKey = 4;
    const auto typeKey = [](const char* label, MathType type, SideMenu opens) {
        return MenuItemRecord{.label = label,
                              .chosen = WhenEquals(MathSettings.type, type),
                              .press =
                                  [type] {
                                      Math_SetType(Index(type));
                                      // The formula in the settings becomes the program, with the unit of its result.
                                      if (type == MathType::Advanced) Expr_CompileStoredFormula();
                                      FollowMathType();
                                  },
                              .opens = opens,
                              .knobKey = MathKnobKey};
    };
    return {.id = BottomMenu::Math,
            .keys = {{
                typeKey(N_("Dual Wfm\nMath"), MathType::Dual, SideMenu::Math),
                typeKey(N_("FFT"), MathType::Fft, SideMenu::Fft),
                typeKey(N_("Advanced\nMath"), MathType::Advanced, SideMenu::MathExpression),
            }},
            .helpTopic = "MATH"};
}

}  // namespace

void Math_RegisterMenus() {
    Spec_RegisterMenus();
    Menu_Register(MathMenu());
    Menu_Register(DualMenu());
    Menu_Register(FftMenu());
    // The first advanced-math pages keep their ids and titles; the formula pages that the Advanced Math key opens
    // took their place.
    // Their keys lead from one to the other as the operator form's did.
    constexpr int EditKey = 3;
    SideMenuDef operatorPage{.id = SideMenu::MathOperator, .title = N_("Advanced Math")};
    operatorPage.keys[EditKey - 1] = {.label = N_("Edit f(x)"), .opens = SideMenu::MathOperatorEdit};
    Menu_Register(operatorPage);
    SideMenuDef editPage{.id = SideMenu::MathOperatorEdit, .title = N_("Edit f(x)")};
    editPage.keys.back() = GoBackKey(SideMenu::MathOperator);
    Menu_Register(editPage);
}
