// The menus of the spectrum view: source, frequency grid, resolution bandwidth, amplitude, traces and detectors.
#include "scope/math/spectrum_menus.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/core/deferred_action.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/cursor/cursor.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/overlay/spectrum_marker.h"
#include "scope/display/redraw.h"
#include "scope/display/trace_render.h"
#include "scope/horizontal/scale.h"
#include "scope/math/fft_levels.h"
#include "scope/math/math_menus.h"
#include "scope/math/spectrum_plan.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_screen.h"
#include "scope/math/spectrum_settings.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/save_dispatch.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/value_entry.h"
#include "scope/ui/views.h"

namespace {

SpectrumSettingsRecord& Settings = SpectrumSettings;

float MaxFrequency() { return SpecEditState ? SpecEditState->maxFrequency : Settings.sampleRate / 2; }

// The grid the settings code edits; made with the live state at start-up.
SpectrumState& Edit() { return *SpecEditState; }

// The settings show the band and the RBW that the edited grid took.
void CopyBandBack(SpectrumSettingsRecord& settings) {
    const SpectrumState& edit = Edit();
    settings.centre = edit.centre;
    settings.span = edit.span;
    settings.start = edit.start;
    settings.stop = edit.stop;
    settings.rbw = edit.rbw;
}

// After a new band the RBW is derived again: the one set by hand as the span takes it, else the ratio's.
int DeriveRbw(const SpectrumSettingsRecord& settings) {
    return settings.rbwManual ? Spec_SetRbwValue(Edit(), settings.rbw) : Spec_SetRbwRatio(Edit(), settings.ratioIndex);
}

float Limited(float value, SpecRange range) { return std::clamp(value, range.min, range.max); }

constexpr int RbwKey = 2;  // of the RBW menu

// The RBW set by hand, also digit by digit after the Select key: digits of 1 Hz to 100 kHz, landing on their grid.
ValueEntryRecord RbwEntry;

// The RBW of the span at the chosen ratio.
float RatioRbw(const SpectrumSettingsRecord& settings, float span) {
    return Limited(span / ClampedAt(SpecRbwRatios, settings.ratioIndex), Spec_RbwRange());
}

// Hands the settings to the acquisition thread, which takes them into the live state. A change of the grid plans the
// sampling again, since the rate and the record follow the stop frequency and the RBW.
// What the knob, a key or a value entry changes on a running acquisition is handed over together with the changes
// that follow it, half a second after the last; the remote commands hand theirs over at once, but for the centre,
// which moves as a picked peak does.
void Apply(std::uint8_t bits = SpecRestartTraces) {
    if (Hor_GetDeferredAction() == DeferredAction::Spectrum) {
        AppPanelPaintFlags.raise(AppPanel::SpectrumInfo);
        return;
    }
    Spec_ApplySettings(bits);
}
void DeferChange() { Hor_DeferActionWhileRunning(DeferredAction::Spectrum); }
void ApplyGrid() { Apply(SpecPlanAgain); }
// An edit of the grid from the menus is applied at once on a stopped instrument, and with the changes that follow it
// while running.
void ApplyChange() {
    DeferChange();
    ApplyGrid();
}

// A knob step that the limits cut short says so. The band's ends are worked out from its centre and span, which
// rounds them by far less than a knob step.
void NoteLimit(float asked, float got, int entry) {
    if (std::fabs(asked - got) <= Settings.span * 1e-5f) return;
    SpecLimitCode =
        static_cast<SpecLimit>(Index(got < asked ? SpecLimit::LoweredCentre : SpecLimit::RaisedCentre) + entry);
}

std::string Hertz(float value) { return Fmt_SiValue(value, "Hz", 4); }

// The selected trace, in the settings and in the edited state, which the cursors read.
void SelectTrace(int trace) {
    Settings.selectedTrace = static_cast<SpectrumTraceKind>(trace);
    if (SpecEditState)
        SpecEditState->selectedTrace = static_cast<std::uint8_t>(std::clamp(trace, 0, SpectrumTraceCount - 1));
}

// The RBW and the span/RBW ratio stand on two keys of the RBW menu, and each follows the other.
constexpr int RatioKey = 3;
void RedrawRbwKeys() {
    for (int key : {RatioKey, RbwKey}) Menu_RequestSideItemRedraw(key);
}

// The bottom key of the trace menu, and the side key of the average trace, whose knob sets the average count.
constexpr int TracesBottomKey = 2;
constexpr int AverageTraceKeyNumber = 4;

// The keys of the frequency menu whose values a change of one of them moves: the centre and the span move both ends,
// and an end moves the centre, the span and the other end.
constexpr std::array<std::array<int, 3>, 4> DependentFrequencyKeys{{{3, 4, 0}, {3, 4, 0}, {1, 2, 4}, {1, 2, 3}}};
void RedrawFrequencyKeys(int key) {
    for (int other : DependentFrequencyKeys[static_cast<std::size_t>(key - 1)])
        if (other != 0) Menu_RequestSideItemRedraw(other);
    Menu_RequestSideItemRedraw(key);
}

}  // namespace

bool Spec_ApplySettings(std::uint8_t bits) {
    if ((bits & SpecPlanAgain) && DisplayModeState == DisplayMode::Spectrum && !Hor_StepScale(0)) return false;
    constexpr auto PassRequests = static_cast<std::uint8_t>(SpecPlanAgain | SpecRestartTraces);
    // The edited grid follows settings that reached the record without the sampling plan, as a recalled setup's do.
    if (SpecEditState) {
        Spec_ApplySampling(*SpecEditState, Settings);
        Spec_RequestFlags(*SpecEditState, static_cast<std::uint8_t>(bits & PassRequests));
    }
    SelectTrace(Index(Settings.selectedTrace));
    // The pass takes the image over and starts the capture again, so that no record taken before the change is
    // evaluated on the new grid.
    AcqRequest.raise(AcqJob::Spectrum);
    Acq_RestartAndWait();
    // The pass took the requests over into the live state.
    if (SpecEditState) SpecEditState->flags &= static_cast<std::uint8_t>(~PassRequests);
    AppPanelPaintFlags.raise(AppPanel::SpectrumInfo);
    OverlayRefreshBits.raise(OverlayRefresh::SpectrumLevel);  // the level's row and the legend of the traces on
    return true;
}

void Spec_ResetTraces() { Spec_ApplySettings(SpecRestartTraces); }

void Spec_ShowLimitMessage() {
    const auto code = Index(std::exchange(SpecLimitCode, SpecLimit::None));
    if (code == Index(SpecLimit::None)) return;
    if (code == Index(SpecLimit::RbwNotice)) return Msg_Show(Message::RbwDistortionNotice, MessageTime::UntilClosed);
    const bool upper = code == Index(SpecLimit::RbwUpper) || code >= Index(SpecLimit::LoweredCentre);
    if (code > Index(SpecLimit::LoweredCentre) + 3) return;
    Msg_Show(Message::DataOutOfRange, Translate(upper ? N_("Upper limit exceeded") : N_("Lower limit exceeded")));
}

SpecRange Spec_CenterRange() { return {0, MaxFrequency()}; }
SpecRange Spec_SpanRange() { return {SpecMinSpan, MaxFrequency()}; }
SpecRange Spec_StartRange() { return {-MaxFrequency() / 2, MaxFrequency() - SpecMinSpan / 2}; }
SpecRange Spec_StopRange() { return {SpecMinSpan / 2, 1.5f * MaxFrequency()}; }
SpecRange Spec_RbwRange() { return {1, SpecEditState ? SpecEditState->maxRbw : MaxFrequency() / WindowPoints}; }

void Spec_SetCenterFrequency(SpectrumSettingsRecord& settings, float hertz) {
    Spec_SetCentre(Edit(), hertz);
    CopyBandBack(settings);
}

int Spec_CenterOnFrequency() {
    constexpr int Moved = 4;
    if (!(SpecMarkerFrequency > 0) || SpecMarkerFrequency == Settings.centre) return 0;
    Spec_SetCenterFrequency(Settings, SpecMarkerFrequency);
    ApplyChange();
    for (int key : {1, 3, 4}) Menu_RequestSideItemRedraw(key);
    // The info bar shows the new centre even where the timebase refused the plan.
    AppPanelPaintFlags.raise(AppPanel::SpectrumInfo);
    return Moved;
}

// In the automatic mode the RBW of the ratio comes first, so that the decimation follows the new span at it.
int Spec_SetSpan(SpectrumSettingsRecord& settings, float hertz) {
    SpectrumState& edit = Edit();
    const float span = Limited(hertz, Spec_SpanRange());
    if (!settings.rbwManual) edit.rbw = RatioRbw(settings, span);
    const int fit = Spec_SetSpanValue(edit, span);
    CopyBandBack(settings);
    return fit;
}

// One end of the band moves and the other stays, unless the centre reaches its limit.
int Spec_SetStartFrequency(SpectrumSettingsRecord& settings, float hertz) {
    Spec_SetStart(Edit(), hertz);
    const int fit = DeriveRbw(settings);
    CopyBandBack(settings);
    return fit;
}

int Spec_SetStopFrequency(SpectrumSettingsRecord& settings, float hertz) {
    Spec_SetStop(Edit(), hertz);
    const int fit = DeriveRbw(settings);
    CopyBandBack(settings);
    return fit;
}

void Spec_KnobRbwRatio(int count) {
    if (Settings.rbwManual) return;
    const int direction = std::clamp(count, -1, 1);
    const SpecRange rbws = Spec_RbwRange();
    const float rbw = Edit().rbw;
    if (direction > 0 ? rbw >= rbws.max : rbw <= rbws.min) return;
    const int index = std::clamp(Settings.ratioIndex - direction, 0, static_cast<int>(SpecRbwRatios.size()) - 1);
    if (index == Settings.ratioIndex) return;
    Settings.ratioIndex = static_cast<std::uint8_t>(index);
    Spec_SetRbwRatio(Edit(), Settings.ratioIndex);
    Settings.rbw = Edit().rbw;
    ApplyChange();
    RedrawRbwKeys();
}

int Spec_SetRbw(SpectrumSettingsRecord& settings, float hertz) {
    const int fit = Spec_SetRbwValue(Edit(), hertz);
    settings.rbw = Edit().rbw;
    return fit;
}

void Spec_SetManualRbw(float hertz) {
    Settings.rbwManual = 1;
    Spec_SetRbw(Settings, hertz);
    ApplyGrid();
}

void Spec_KnobRbw(int count, int key) {
    if (key != RbwKey || !SpecEditState || count == 0) return;
    if (Menu_ListKey() == RbwKey) {  // its presets
        const auto asked = static_cast<float>(Menu_StepEntryValue(count, RbwKey, Settings.rbw));
        if (asked == Settings.rbw) return;
        Spec_SetRbw(Settings, asked);
        return ApplyChange();
    }
    float rbw = 0;
    // Turning up gives a finer RBW: one more evaluated point a display point.
    switch (Spec_StepRbw(*SpecEditState, rbw, -count)) {
    case 1: SpecLimitCode = SpecLimit::RbwUpper; return;
    case 2: SpecLimitCode = SpecLimit::RbwLower; return;
    default: break;
    }
    // The digit editor starts from the RBW that the knob reached, unless its digits are being edited just now.
    if (!Menu_IsValueEntryShown()) RbwEntry.current = rbw;
    Spec_SetRbw(Settings, rbw);
    ApplyChange();
    RedrawRbwKeys();
}

void Spec_SetWindow(int window) {
    Settings.window = static_cast<FftWindow>(std::clamp(window, 0, Index(FftWindow::Blackman)));
    DeferChange();
    Apply();
}

void Spec_SetRbwMode(SpectrumSettingsRecord& settings, bool manual) {
    if (!manual) {
        Spec_SetRbwRatio(Edit(), settings.ratioIndex);
        settings.rbw = Edit().rbw;
    }
    settings.rbwManual = manual;
}

void Spec_SetTraceShown(SpectrumSettingsRecord& settings, int trace, bool on) {
    if (trace < 0 || trace >= SpectrumTraceCount) return;
    settings.traceShown[static_cast<std::size_t>(trace)] = on;
    if (SpecEditState) Spec_SetTraceShownMask(Edit(), static_cast<std::uint32_t>(trace), on);
}

void Spec_ShowTrace(int trace, bool on) {
    if (trace < 0 || trace >= SpectrumTraceCount) return;
    if (on) SelectTrace(trace);
    Spec_SetTraceShown(Settings, trace, on);
    Apply();
}

void Spec_SelectTrace(int key) {
    const int trace = key - 1;
    if (trace < 0 || trace >= SpectrumTraceCount) return;
    const auto shown = [](int t) { return Settings.traceShown[static_cast<std::size_t>(t)] != 0; };
    const bool again = Index(Settings.selectedTrace) == trace;
    SelectTrace(trace);
    if (again)
        Spec_SetTraceShown(Settings, trace, !shown(trace));
    else if (!shown(trace))
        Spec_SetTraceShown(Settings, trace, true);
    if (!shown(trace)) {
        int first = 0;
        while (first < SpectrumTraceCount && !shown(first)) ++first;
        const int next = first < SpectrumTraceCount ? first : 0;
        SelectTrace(next);
        Spec_SetTraceShown(Settings, next, shown(next));
    }
    Cursor_SetSource(static_cast<CursorSource>(Index(CursorSource::SpectrumNormal) + Index(Settings.selectedTrace)));
    // The knob sets the average count while the average trace is selected, and nothing otherwise.
    Menu_SetKnobKey(Settings.selectedTrace == SpectrumTraceKind::Average ? AverageTraceKeyNumber : 0);
    DeferChange();
    Apply();
    // A hidden trace leaves nothing behind, even when no trace is left to paint over it.
    Disp_ClearWaveWindows();
    Menu_RequestBottomItemRedraw(TracesBottomKey);
    for (int side = 1; side <= SpectrumTraceCount; ++side) Menu_RequestSideItemRedraw(side);
    Menu_RequestListClose();
    // The level marker stands at the selected trace's row, also while the change waits for the acquisition.
    OverlayRefreshBits.raise(OverlayRefresh::SpectrumLevel);
}

void Spec_SetDetectionMode(SpectrumSettingsRecord& settings, int mode) {
    if (mode != 0 && mode != 1) return;
    settings.detectorManual = static_cast<std::uint8_t>(mode);
    if (mode == 0) settings.autoDetector = SpecAutoDetectors;
    Apply();
}

void Spec_SetUnit(int unit) {
    Settings.unit = static_cast<SpectrumUnit>(std::clamp(unit, 0, 2));
    Apply();
}

void Spec_SetDetector(int trace, int detector) {
    if (trace < 0 || trace >= SpectrumTraceCount) return;
    Settings.detectorManual = 1;
    Settings.detector[static_cast<std::size_t>(trace)] = static_cast<SpectrumDetector>(std::clamp(detector, 0, 3));
    Apply();
}

// In the automatic mode the nominal RBW of the ratio, span / ratio; set by hand, the one that the grid took.
float Spec_GetRbwReadout(const SpectrumSettingsRecord& settings, float* enbw) {
    const float rbw = !settings.rbwManual ? settings.span / ClampedAt(SpecRbwRatios, settings.ratioIndex)
                      : SpecEditState     ? SpecEditState->rbw
                                          : settings.rbw;
    if (enbw) *enbw = rbw * Fft_GetWindowEnbw(Index(settings.window));
    return rbw;
}

std::string Spec_RbwText() { return Hertz(Spec_GetRbwReadout(Settings)); }

std::string Spec_ScaleText() {
    const SpectrumSettingsRecord& s = SpectrumSettings;
    switch (s.unit) {
    case SpectrumUnit::VoltsRms: return Fmt_SiValue(ClampedAt(FftVoltsPerDivision, s.scaleIndexVrms), "V", 3);
    case SpectrumUnit::DbM: return Format("%gdB", ClampedAt(FftDbPerDivision, s.scaleIndexDbm));
    default: return Format("%gdB", ClampedAt(FftDbPerDivision, s.scaleIndexDbv));
    }
}

namespace {

std::uint8_t& ScaleOfUnit() {
    switch (Settings.unit) {
    case SpectrumUnit::VoltsRms: return Settings.scaleIndexVrms;
    case SpectrumUnit::DbM: return Settings.scaleIndexDbm;
    default: return Settings.scaleIndexDbv;
    }
}

// The vertical position of the spectrum, in divisions of 25 points.
std::string PositionText() { return Format("%.2fDiv", Settings.position / 25.0); }

// The unit per division and the position of the spectrum, on the value fields of their keys.
void Spec_DrawScaleValue(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawValueText(key, at, Spec_ScaleText());
}
void Spec_DrawPositionValue(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawValueText(key, at, PositionText());
}

constexpr std::array<const char*, 3> UnitNames{"dBV", "Vrms", "dBm"};
constexpr std::array<const char*, 4> TraceNames{N_("Normal"), N_("Max Hold"), N_("Min Hold"), N_("Average")};
constexpr std::array<const char*, 4> DetectorNames{N_("Sample"), N_("+Peak"), N_("-Peak"), N_("Average")};

// The limits and the setter of each value of the grid: centre, span, start, stop and RBW. A setter gives the result
// of its fit of the RBW; the centre's leaves the RBW as it is.
struct SpecRangePreset {
    SpecRange (*range)();
    int (*set)(SpectrumSettingsRecord& settings, float hertz);
};
constexpr std::array<SpecRangePreset, 5> SpecRangePresets{{
    {Spec_CenterRange,
     [](SpectrumSettingsRecord& settings, float hertz) {
         Spec_SetCenterFrequency(settings, hertz);
         return 0;
     }},
    {Spec_SpanRange, Spec_SetSpan},
    {Spec_StartRange, Spec_SetStartFrequency},
    {Spec_StopRange, Spec_SetStopFrequency},
    {Spec_RbwRange, Spec_SetRbw},
}};
enum class GridValue { Centre, Span, Start, Stop, Rbw };
const SpecRangePreset& PresetOf(GridValue value) { return SpecRangePresets[static_cast<std::size_t>(value)]; }

// The four frequencies of the view, also set digit by digit after the Select key, within the limits of the grid.
// The centre and the ends take digits of 1 Hz to 100 MHz, and the knob steps 100 Hz at the least; the span takes
// digits of 1 kHz to 100 MHz and a last preset of the full span. The knob lands on the grid of its digit.
std::array<ValueEntryRecord, 4> FrequencyEntries;

constexpr int HundredMegahertzPlace = 21;
constexpr int EndSnapDigit = 3;      // 100 Hz
constexpr int SpanLowestPlace = 16;  // its digit 1 is 1 kHz
constexpr int SpanListEntries = 8;   // "User", 1 kHz .. 100 MHz, "Full span"
constexpr int SpanHighestDigit = 6;

// An entry of a value of the grid: its limits are the grid's, and its setter the value's.
ValueEntryRecord GridEntry(const char* name, std::function<double()> get, GridValue value) {
    const SpecRangePreset& preset = PresetOf(value);
    ValueEntryRecord entry = FrequencyEntry(name, std::move(get), [&preset](double hertz) {
        preset.set(Settings, static_cast<float>(hertz));
        ApplyChange();
    });
    entry.updateLimits = [&preset](ValueEntryRecord& self) {
        const SpecRange range = preset.range();
        self.min = range.min;
        self.max = range.max;
    };
    entry.updateLimits(entry);
    return entry;
}

ValueEntryRecord SpectrumFrequencyEntry(const char* name, std::function<double()> get, GridValue value) {
    ValueEntryRecord entry = GridEntry(name, std::move(get), value);
    entry.highestPlace = HundredMegahertzPlace;
    entry.snapFromDigit = EndSnapDigit;
    return entry;
}

ValueEntryRecord SpanEntry() {
    ValueEntryRecord entry = SpectrumFrequencyEntry(
        N_("Span Frequency"), [] { return static_cast<double>(Settings.span); }, GridValue::Span);
    entry.lowestPlace = SpanLowestPlace;
    entry.listEntries = SpanListEntries;
    entry.highestDigit = SpanHighestDigit;
    entry.snapFromDigit = 1;
    entry.maxPreset = N_("Full span");
    return entry;
}

constexpr int RbwHighestPlace = 18;
constexpr int RbwListEntries = 7;  // "User", 1 Hz .. 100 kHz
constexpr int RbwHighestDigit = 6;

void CreateRbwEntry() {
    RbwEntry = GridEntry(
        N_("RBW"), [] { return static_cast<double>(Settings.rbw); }, GridValue::Rbw);
    RbwEntry.highestPlace = RbwHighestPlace;
    RbwEntry.listEntries = RbwListEntries;
    RbwEntry.highestDigit = RbwHighestDigit;
    RbwEntry.snapFromDigit = 1;
    RbwEntry.reportsRounding = true;  // the engine keeps the RBW on its own steps
    Menu_AddValueEntry(RbwEntry);
}

void CreateFrequencyEntries() {
    const auto half = [] { return static_cast<double>(Settings.span) / 2; };
    FrequencyEntries = {
        SpectrumFrequencyEntry(
            N_("Center Frequency"), [] { return static_cast<double>(Settings.centre); }, GridValue::Centre),
        SpanEntry(),
        SpectrumFrequencyEntry(
            N_("Start Frequency"), [half] { return Settings.centre - half(); }, GridValue::Start),
        SpectrumFrequencyEntry(
            N_("Stop Frequency"), [half] { return Settings.centre + half(); }, GridValue::Stop),
    };
    for (ValueEntryRecord& entry : FrequencyEntries) Menu_AddValueEntry(entry);
}

// The channel whose spectrum is shown; the last key leaves the view.
// The info bar and the split view's channel label both name the source.
void SetSource(int channel) {
    Settings.source = static_cast<std::uint8_t>(std::clamp(channel, 0, Sys_AnalogChannelCount - 1));
    AppPanelPaintFlags.raise(AppPanel::SpectrumInfo);
    PanelPaintFlags.raise(Panel::Channels);
    DeferChange();
    Apply();
}

constexpr int SourceKey = 1;
void Spec_MenuSourceKey() { Menu_ToggleSideList(SourceKey); }

SideMenuDef SourceMenu() {
    std::vector<std::string> channels;
    for (int ch = 1; ch <= Sys_AnalogChannelCount; ++ch) channels.push_back(Format("CH%d", ch));
    return {.id = SideMenu::SpectrumSource,
            .title = N_("Source"),
            .keys = {{
                {.label = N_("Source"),
                 .value = [] { return Format("CH%d", Settings.source + 1); },
                 .press = Spec_MenuSourceKey,
                 .list = FixedList(
                     channels, [] { return Settings.source < Sys_AnalogChannelCount ? int{Settings.source} : -1; },
                     SetSource)},
                {},
                {},
                {},
                {.label = N_("Exit"), .press = Menu_LeaveSpectrumView},
            }}};
}

// What keys 1..4 of the frequency menu set: the value now and its setter.
// The values the knob steps by frequency key, in the order of the grid's values.
constexpr std::array<float (*)(), 4> FrequencyValues{{
    [] { return Settings.centre; },
    [] { return Settings.span; },
    [] { return Settings.centre - Settings.span / 2; },
    [] { return Settings.centre + Settings.span / 2; },
}};

}  // namespace

ValueEntryRecord& Spec_SpanEntry() { return FrequencyEntries[static_cast<std::size_t>(GridValue::Span)]; }

void Spec_CopyGridToEntries() {
    for (ValueEntryRecord& entry : FrequencyEntries) entry.current = entry.get();
    RbwEntry.current = RbwEntry.get();
}

void Spec_RefreshGridEntries() {
    if (MenuState.side == SideMenu::SpectrumFrequency) {
        for (int key = 1; key <= std::ssize(FrequencyEntries); ++key) Menu_RequestSideItemRedraw(key);
    } else if (MenuState.side == SideMenu::SpectrumBandwidth) {
        RedrawRbwKeys();
    }
}

// The knob steps the chosen digit of the key's value entry, or takes the next preset while its list is open; a value
// that its limit cut short says so.
void Spec_KnobFrequency(int count, int key) {
    if (key < 1 || key > std::ssize(FrequencyValues)) return;
    const auto field = static_cast<std::size_t>(key - 1);
    const float now = FrequencyValues[field]();
    const auto asked = static_cast<float>(Menu_StepEntryValue(count, key, now));
    if (asked == now) return;
    SpecRangePresets[field].set(Settings, asked);
    ApplyChange();
    RedrawFrequencyKeys(key);
    NoteLimit(asked, FrequencyValues[field](), key - 1);
}

namespace {

// Two arrows that point at the centre line: the key that moves the picked peak to the centre.
constexpr Glyph CentreImage(R"(
    ........#........
    ........#........
    ##......#......##
    .##.....#.....##.
    ..##....#....##..
    ###########.#####
    ..##....#....##..
    .##.....#.....##.
    ##......#......##
    ........#........
    ........#........)");
constexpr int CentreImageX = 55, CentreImageY = 11;

void DrawCentreImage(const MenuCanvas& key) {
    Disp_DrawGlyph(key.drawable, CentreImage, key.x + CentreImageX, key.y + CentreImageY,
                   Disp_InterfaceColour(ColourId::Green));
}

SideMenuDef FrequencyMenu() {
    CreateFrequencyEntries();
    SideMenuDef menu{.id = SideMenu::SpectrumFrequency, .title = N_("Freq & Span"), .select = Menu_OpenValueEntry};
    constexpr std::array<const char*, 4> Names{N_("Center"), N_("Span"), N_("Start"), N_("Stop")};
    for (int key = 1; key <= std::ssize(Names); ++key) {
        menu.keys[static_cast<std::size_t>(key - 1)] = {
            .label = Names[static_cast<std::size_t>(key - 1)],
            .value = [key] { return Hertz(FrequencyValues[static_cast<std::size_t>(key - 1)]()); },
            .knob = [key](int count) { Spec_KnobFrequency(count, key); },
            .entry = &FrequencyEntries[static_cast<std::size_t>(key - 1)]};
    }
    menu.keys[4] = {.label = N_("Marker"), .draw = DrawCentreImage, .press = [] { Spec_CenterOnFrequency(); }};
    return menu;
}

// The key whose value the knob changes: the RBW itself once it is set by hand, else the span/RBW ratio.
int RbwKnobKey() { return Settings.rbwManual ? RbwKey : RatioKey; }

// Automatic and manual RBW in turn; the knob goes to the key of the new mode.
constexpr int RbwModeKey = 1;
void Spec_MenuRbwModeKey() {
    if (Menu_IsSideItemGreyed(RbwModeKey)) return;
    Spec_SetRbwMode(Settings, !Settings.rbwManual);
    ApplyChange();
    for (int key : {RbwModeKey, RbwKey, RatioKey}) Menu_RequestSideItemRedraw(key);
    Menu_RequestListClose();
    Menu_SetKnobKey(RbwKnobKey());
}

// The ratio's knob, while the RBW follows the span (the key is greyed while it is set by hand).
void Spec_MenuRatioKey() {
    if (Settings.rbwManual) return;
    Menu_SetKnobKey(RatioKey);
    for (int key : {RbwKey, RatioKey}) Menu_RequestSideItemRedraw(key);
    Menu_RequestListClose();
}

constexpr int WindowKey = 4;
void Spec_MenuWindowKey() { Menu_ToggleSideList(WindowKey); }

constexpr std::array<const char*, 4> WindowNames{N_("Hanning"), N_("Rectangular"), N_("Hamming"), N_("Blackman")};

// "2000 : 1": the ratio in force, the chosen one while the RBW follows the span, else what the manual RBW gives.
std::string SpanToRbwText() {
    const float ratio = Settings.rbwManual && Settings.rbw > 0 ? Settings.span / Settings.rbw
                                                               : ClampedAt(SpecRbwRatios, Settings.ratioIndex);
    return Format("%d : 1", static_cast<int>(std::lround(ratio)));
}

SideMenuDef BandwidthMenu() {
    CreateRbwEntry();
    return {.id = SideMenu::SpectrumBandwidth,
            .title = N_("Bandwidth"),
            .keys = {{
                {.choices = N_("Auto|Manual"), .choice = ChoiceOf(Settings.rbwManual), .press = Spec_MenuRbwModeKey},
                {.label = N_("RBW"),
                 .value = Spec_RbwText,
                 .greyed = [] { return !Settings.rbwManual; },
                 .knob = [](int count) { Spec_KnobRbw(count, RbwKey); },
                 .entry = &RbwEntry},
                {.label = N_("Span/RBW"),
                 .value = SpanToRbwText,
                 .greyed = [] { return Settings.rbwManual != 0; },
                 .press = Spec_MenuRatioKey,
                 .knob = Spec_KnobRbwRatio},
                {.label = N_("Window"),
                 .value = [] { return Translate(ClampedAt(WindowNames, Index(Settings.window))); },
                 .press = Spec_MenuWindowKey,
                 .list = Math_WindowList(ChoiceOf(Settings.window), Spec_SetWindow)},
            }}};
}

}  // namespace

// The volts rms scale steps down the list as the dB scales step up it, which runs from 20 dB to 1 dB a division.
void Spec_StepScale(int count) {
    const int rows = Settings.unit == SpectrumUnit::VoltsRms ? 18 : 5;
    const int step = Settings.unit == SpectrumUnit::VoltsRms ? -std::clamp(count, -1, 1) : std::clamp(count, -1, 1);
    ScaleOfUnit() = static_cast<std::uint8_t>(std::clamp(ScaleOfUnit() + step, 0, rows - 1));
    DeferChange();
    Apply();
}

void Spec_StepPosition(int points) {
    Settings.position = static_cast<std::int16_t>(std::clamp(Settings.position + points, -300, 300));
    DeferChange();
    Apply();
}

namespace {

// The amplitude menu's knob works on the scale or on the position; the settings keep which, as setups store it.
constexpr int ScaleKey = 2, PositionKey = 3;
void TurnAmplitudeKnobTo(ScaleOrPosition target, int key) {
    Settings.knobTarget = target;
    for (int redrawn : {ScaleKey, PositionKey}) Menu_RequestSideItemRedraw(redrawn);
    Menu_RequestListClose();
    Menu_SetKnobKey(key);
}
void Spec_MenuScaleKey() { TurnAmplitudeKnobTo(ScaleOrPosition::Scale, ScaleKey); }
void Spec_MenuPositionKey() { TurnAmplitudeKnobTo(ScaleOrPosition::Position, PositionKey); }

// The unit's list; the scale key shows the scale in the unit chosen.
constexpr int UnitKey = 1;
void Spec_MenuUnitKey() {
    Menu_ToggleSideList(UnitKey);
    Menu_RequestSideItemRedraw(ScaleKey);
}

SideMenuDef AmplitudeMenu() {
    return {.id = SideMenu::SpectrumAmplitude,
            .title = N_("Amplitude"),
            .keys = {{
                {.label = N_("Unit"),
                 .value = [] { return std::string(ClampedAt(UnitNames, Index(Settings.unit))); },
                 .press = Spec_MenuUnitKey,
                 .list = FixedList({"dBV", "Vrms", "dBm"}, ChoiceOf(Settings.unit),
                                   [](int unit) {
                                       DeferChange();
                                       Spec_SetUnit(unit);
                                       if (Settings.unit == SpectrumUnit::DbM) Msg_Show(Message::DbmNeeds50Ohm);
                                   })},
                {.label = N_("Scale"),
                 .value = Spec_ScaleText,
                 .drawValue = Spec_DrawScaleValue,
                 .press = Spec_MenuScaleKey,
                 .knob = Math_StepScale},
                {.label = N_("Position"),
                 .value = PositionText,
                 .drawValue = Spec_DrawPositionValue,
                 .press = Spec_MenuPositionKey,
                 .knob = Math_StepPosition},
            }}};
}

// The average trace's count is 2 to the power of its exponent, 256 .. 2 from the top of its list.
constexpr int FewestAverageExponent = 1, MostAverageExponent = 8;
constexpr int AverageRows = MostAverageExponent - FewestAverageExponent + 1;
std::string AverageCountText(int exponent) { return std::to_string(1 << exponent); }
int AverageRow() { return MostAverageExponent - Settings.avgExponent; }

void ChooseAverageRow(int row) {
    const int exponent = MostAverageExponent - std::clamp(row, 0, AverageRows - 1);
    if (exponent == Settings.avgExponent) return;
    Settings.avgExponent = static_cast<std::uint8_t>(exponent);
    Menu_RequestBottomItemRedraw(TracesBottomKey);
    DeferChange();
    Apply();
}

// While the average trace is selected the knob walks the list of its counts, one row an event, and wraps round at
// either end.
void StepAverages(int count) {
    if (Settings.selectedTrace != SpectrumTraceKind::Average) return;
    if (int row = AverageRow(); Menu_StepListValue(count, row, ListEnds::Wrap)) ChooseAverageRow(row);
}

// The field of the first trace's choice while no trace at all is shown.
constexpr GrColour NoTraceShownField = Rgb(0, 0, 128);

// The selected trace while it is off waits for its key to show it: its key boxes neither Off nor On. While the view
// shows no trace, the first key's field is navy.
MenuItemRecord TraceKey(int trace) {
    const auto shown = [trace] { return Settings.traceShown[static_cast<std::size_t>(trace)] != 0; };
    const auto fieldColour = [trace]() -> std::optional<GrColour> {
        if (trace != 0 || Ovl_CountSpectrumTraces() != 0) return std::nullopt;
        return NoTraceShownField;
    };
    return {.label = ClampedAt(TraceNames, trace),
            .choices = N_("Off|On"),
            .choice = [shown] { return shown() ? 1 : 0; },
            .choiceFieldColour = fieldColour,
            .pending = [trace, shown] { return Index(Settings.selectedTrace) == trace && !shown(); },
            .press = [trace] { Spec_SelectTrace(trace + 1); }};
}

// The average trace's key also shows its count, and has the knob.
MenuItemRecord AverageTraceKey() {
    MenuItemRecord key = TraceKey(Index(SpectrumTraceKind::Average));
    key.value = [] { return AverageCountText(Settings.avgExponent); };
    key.list = {.count = AverageRows,
                .index = AverageRow,
                .text = [](int row) { return AverageCountText(MostAverageExponent - row); },
                .choose = ChooseAverageRow};
    key.knob = StepAverages;
    return key;
}

SideMenuDef TracesMenu() {
    SideMenuDef menu{.id = SideMenu::SpectrumTraces, .title = N_("Traces")};
    for (int trace = 0; trace < SpectrumTraceCount; ++trace)
        menu.keys[static_cast<std::size_t>(trace)] = TraceKey(trace);
    menu.keys[static_cast<std::size_t>(Index(SpectrumTraceKind::Average))] = AverageTraceKey();
    menu.keys[SpectrumTraceCount] = {.label = N_("Reset"), .press = Spec_ResetTraces};
    return menu;
}

// The detector that a trace uses now: the user's while detection is manual, else its automatic one.
SpectrumDetector DetectorOf(int trace) {
    return Settings.detectorManual ? ClampedAt(Settings.detector, trace) : ClampedAt(SpecAutoDetectors, trace);
}

constexpr int DetectionModeKey = 1, DetectionBottomKey = 3;

// Key 1 switches between the automatic and the user's detectors; keys 2..5 open the detector list of their trace,
// which only the user's detectors have.
void Spec_MenuDetectionKey(int key) {
    if (Menu_IsSideItemGreyed(key)) return;
    if (key != DetectionModeKey) {
        if (Settings.detectorManual) Menu_ToggleSideList(key);
        return;
    }
    DeferChange();
    Spec_SetDetectionMode(Settings, Settings.detectorManual ? 0 : 1);
    Menu_RequestBottomItemRedraw(DetectionBottomKey);
    for (int side = 1; side <= SideKeyCount; ++side) Menu_RequestSideItemRedraw(side);  // the detectors grey or not
    Menu_RequestListClose();
}

// A key for each trace, with the list of the detectors; the key is greyed, and so its list shut, while detection is
// automatic, when the list's highlight shows the automatic detector.
MenuItemRecord DetectorKey(int trace) {
    MenuList list = FixedList(
        {DetectorNames.begin(), DetectorNames.end()}, [trace] { return Index(DetectorOf(trace)); },
        [trace](int row) {
            DeferChange();
            Spec_SetDetector(trace, row);
        });
    return {.label = ClampedAt(TraceNames, trace),
            .value = [trace] { return Translate(ClampedAt(DetectorNames, Index(DetectorOf(trace)))); },
            .greyed = [] { return Settings.detectorManual == 0; },
            .press = [trace] { Spec_MenuDetectionKey(trace + 2); },
            .list = std::move(list)};
}

SideMenuDef DetectionMenu() {
    SideMenuDef menu{.id = SideMenu::SpectrumDetection, .title = N_("Detection")};
    menu.keys[0] = {.choices = N_("Auto|Manual"), .choice = ChoiceOf(Settings.detectorManual), .press = [] {
                        Spec_MenuDetectionKey(DetectionModeKey);
                    }};
    for (int trace = 0; trace < SpectrumTraceCount; ++trace)
        menu.keys[static_cast<std::size_t>(trace + 1)] = DetectorKey(trace);
    return menu;
}

SaveName SpectrumSaveName() {
    return SaveRecallSettings.spectrumSaveTrace == SpectrumSaveTrace::AllDisplayed ? SaveName::AllCsv : SaveName::Csv;
}

}  // namespace

bool Save_LaSourceEmpty() {
    const auto& shown = Settings.traceShown;
    const int choice = Index(SaveRecallSettings.spectrumSaveTrace);
    if (choice < SpectrumTraceCount) return shown[static_cast<std::size_t>(choice)] == 0;
    return std::ranges::none_of(shown, std::identity{});
}

namespace {

constexpr int SaveTraceKey = 1;

// The rows of the save list: each trace, then all that are shown.
constexpr int SaveTraceRows = SpectrumTraceCount + 1;
std::string SaveTraceText(int row) {
    return row < SpectrumTraceCount ? ClampedAt(TraceNames, row) : N_("All Displayed");
}

}  // namespace

void Save_DrawOtherSourceEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, SaveTraceText(entry)); }

namespace {

constexpr int SaveFileKey = 3, SaveKey = 4, SaveFileUtilitiesKey = 5;

std::string SaveValueText(int key) {
    if (key == SaveFileKey) return Fm_SuggestedName(SpectrumSaveName());
    if (key != SaveTraceKey) return {};
    const int choice = Index(SaveRecallSettings.spectrumSaveTrace);
    // The list says "All Displayed"; the key, narrower, says "All".
    return Translate(choice < SpectrumTraceCount ? TraceNames[static_cast<std::size_t>(choice)] : N_("All"));
}

}  // namespace

void Save_DrawLaSaveWaveformValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    Menu_DrawValueText(canvas, at, SaveValueText(key));
}

namespace {

// A key of the save menu whose value the menu's painter draws.
MenuItemRecord SaveValueKey(MenuItemRecord key, int number) {
    key.value = [number] { return SaveValueText(number); };
    key.drawValue = Menu_ItemValuePainter(Save_DrawLaSaveWaveformValue, number);
    return key;
}

// The traces as a CSV file in the current folder: one of them, or all that are shown.
SideMenuDef SaveMenu() {
    Save_DeclareMenuFiles(SideMenu::SaveSpectrumWaveform,
                          {.filter = FileKind::Csv, .name = SpectrumSaveName, .toFile = true, .save = [] {
                               Save_Execute(SaveItem::SpectrumCsv);
                           }});
    // While the chosen trace holds no data Save stays live, writing the file's header alone, and so does the trace
    // key: greyed, it would leave no way in this menu to choose a trace that has data.
    SideMenuDef menu{.id = SideMenu::SaveSpectrumWaveform,
                     .title = N_("Save Waveform"),
                     .keys = {{
                         SaveValueKey({.label = N_("Trace"),
                                       .press = [] { Save_SourceKey(SideMenu::SaveSpectrumWaveform, SaveTraceKey); },
                                       .list = {.count = SaveTraceRows,
                                                .index = ChoiceOf(SaveRecallSettings.spectrumSaveTrace),
                                                .text = SaveTraceText,
                                                .drawText = Save_DrawOtherSourceEntry}},
                                      SaveTraceKey),
                         {},
                         SaveValueKey({.label = N_("To File"), .chosen = true}, SaveFileKey),
                         Save_SaveMenuKey(SideMenu::SaveSpectrumWaveform, SaveKey),
                         Save_FileUtilitiesMenuKey(SideMenu::SaveSpectrumWaveform, SaveFileUtilitiesKey),
                     }},
                     .knob = Save_SpectrumMenuKnob};
    for (int key = 1; key <= SideKeyCount; ++key)
        if (key != SaveKey && key != SaveTraceKey)
            menu.keys[static_cast<std::size_t>(key - 1)].greyed = Save_LaSourceEmpty;
    return menu;
}

BottomMenuDef SpectrumMenu() {
    return {.id = BottomMenu::Spectrum,
            .keys = {{
                {.label = N_("Source"),
                 .value = [] { return Format("{ch%d}", Settings.source + 1); },
                 .opens = SideMenu::SpectrumSource},
                {.label = N_("Traces"), .opens = SideMenu::SpectrumTraces},
                {.label = N_("Detection"), .opens = SideMenu::SpectrumDetection},
                {.label = N_("Frequency"), .opens = SideMenu::SpectrumFrequency, .knobKey = 1},
                {.label = N_("RBW"),
                 .value = Spec_RbwText,
                 .opens = SideMenu::SpectrumBandwidth,
                 // The knob steps the ratio while the RBW follows the span, and the RBW itself once it is manual.
                 .knobKey = RbwKnobKey},
                // The amplitude menu opens with the knob on the scale.
                {.label = N_("Amplitude"),
                 .press = [] { Settings.knobTarget = ScaleOrPosition::Scale; },
                 .opens = SideMenu::SpectrumAmplitude,
                 .knobKey = ScaleKey},
                // Key 7 is the generator's, which fills it; the traces are saved from the Save/Recall menu.
            }}};
}

}  // namespace

void Spec_RegisterMenus() {
    Menu_Register(SpectrumMenu());
    for (SideMenuDef menu :
         {SourceMenu(), FrequencyMenu(), BandwidthMenu(), AmplitudeMenu(), TracesMenu(), DetectionMenu(), SaveMenu()})
        Menu_Register(std::move(menu));
}

// The trace list of the spectrum view's save menu: one entry a turn.
void Save_SpectrumMenuKnob(int count) {
    // The file name and whether Save is greyed follow the trace.
    Save_TurnKnobList(SaveTraceKey, count, [](int row) {
        SaveRecallSettings.spectrumSaveTrace = static_cast<SpectrumSaveTrace>(row);
        Menu_RequestSideItemRedraw(SaveFileKey);
        Menu_RequestSideItemRedraw(SaveKey);
    });
}
