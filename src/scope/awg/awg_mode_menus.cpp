// The modulation, sweep and burst menus of an output's setup, and the parameter menus: while one of those is open the
// knob steps its parameter at the cursor digit, which the arrow and unit keys move, and Default sets a fixed value.
#include "scope/awg/awg_mode_menus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>

#include "base/text.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_companion_link.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_menus.h"
#include "scope/awg/awg_numpad.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/awg/awg_steps.h"
#include "scope/awg/awg_texts.h"
#include "scope/awg/awg_value_steps.h"
#include "scope/calibration/calibration.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

using P = AwgParam;
using T = AwgModType;

// The page of a modulation type: AM, FM, FSK, PM and sum follow one another.
constexpr SideMenu TypeMenu(T type) { return SideMenu::GeneratorAm + static_cast<int>(type); }

// Outputs are numbered from 0 here. A bottom menu other than GeneratorCh2 counts as the first
// output, so the function gives a usable index whatever is open. The menu callbacks call it when
// they run, not when they are registered, and so one set of menu definitions serves both outputs.
int OutputOfMenu() { return MenuState.bottom == BottomMenu::GeneratorCh2 ? 1 : 0; }

// Makes the output of the open setup menu the current one and gives its record.
AwgChannelSettings& Current() {
    // The selection is a side effect that the callers rely on: Awg_KnobStepParam,
    // Awg_ApplyModulationField and Awg_SendSweepSpacing get no output number from here. Handlers
    // that change a setting go through this function, while the value and greying callbacks read
    // Awg_Output directly, so that drawing a key does not change the current output.
    Awg_SelectChannel(OutputOfMenu());
    return Awg_Output(OutputOfMenu());
}

bool IsCompanion() { return AwgBackend == AwgBackendKind::Companion; }

// ---- Parameter menus ----

// How the arrow keys bound a cursor: a fixed digit, or the highest digit that the waveform allows (less one).
enum class High : std::uint8_t { Fixed, BelowLimit, AtLimit };
// Where the unit key jumps: not at all, over the groups of three digits from k, with or without the limit.
enum class Jump : std::uint8_t { None, WithLimit, WithoutLimit };

// One parameter's page. The cursor digits count from the highest place downwards: for a frequency
// with k = 0, digit 0 is 10 MHz, 1 is 1 MHz, 4 is 1 kHz, 7 is 1 Hz and 8 is a tenth of a hertz. A
// larger digit is therefore a finer step, and `low` is the coarsest place the cursor may take.
struct ParamMenuRow {
    const char* title;
    int low;
    High high;
    int highInternal;   // for High::Fixed
    // Awg_ParamCursorBounds reads this column for Frequency, ArbFrequency and SampleRate; in the
    // other rows it has no effect.
    int highCompanion;  // the companion's own digits, where it has more
    Jump jump;
    int k;
    double preset;  // the Default key's value; frequencies with a preset index take that instead
    // False leaves an empty hidden key in the third place. A row with Jump::None gets a hidden key
    // in either case, as UnitKeyOf hides itself for it.
    bool unitKey = true;
};

// Marks the rows whose Default value comes from elsewhere: the three with a preset index and the
// two levels. DefaultOf answers for those before it reads the row, so -1 does not reach a setting.
constexpr double NoPreset = -1;
// The rows stand in the order of the AwgParam codes, because RowOf indexes by code. The compiler
// refuses a row too many, but not one too few or two exchanged. The default width is the float
// nearest to 50 microseconds widened to double, which is not equal to the double 5e-5.
constexpr std::array<ParamMenuRow, AwgParamCount> Rows{{
    {N_("Frequency"), 0, High::BelowLimit, 0, 13, Jump::WithLimit, 0, NoPreset},
    {N_("Amplitude"), 1, High::Fixed, 5, 5, Jump::None, 0, NoPreset},
    {N_("Offset"), 1, High::Fixed, 5, 5, Jump::None, 0, NoPreset},
    {N_("Width"), 0, High::Fixed, 16, 16, Jump::None, 0, double{5e-5f}},
    {N_("Frequency"), 0, High::Fixed, 8, 13, Jump::WithoutLimit, 0, NoPreset},
    {N_("Rate"), 0, High::Fixed, 9, 14, Jump::WithoutLimit, 1, NoPreset},
    {N_("AM Freq"), 0, High::Fixed, 5, 5, Jump::None, 0, 100},
    {N_("Freq Dev"), 0, High::BelowLimit, 0, 0, Jump::WithLimit, 0, 100},
    {N_("FM Freq"), 0, High::Fixed, 5, 5, Jump::None, 0, 100},
    {N_("Hop Freq"), 0, High::BelowLimit, 0, 0, Jump::WithLimit, 0, 100},
    {N_("FSK Rate"), 0, High::Fixed, 5, 5, Jump::None, 0, 10},
    {N_("PM Freq"), 0, High::Fixed, 5, 5, Jump::None, 0, 100},
    {N_("SUM Freq"), 0, High::Fixed, 5, 5, Jump::None, 0, 100},
    {N_("Start"), 0, High::BelowLimit, 0, 0, Jump::WithLimit, 0, 100},
    {N_("Stop"), 0, High::BelowLimit, 0, 0, Jump::WithLimit, 0, 1000},
    {N_("SWP Time"), 0, High::Fixed, 7, 7, Jump::None, 0, 1},
    {N_("Span"), 1, High::AtLimit, 0, 0, Jump::WithLimit, 1, 900},
    {N_("Center"), 0, High::BelowLimit, 0, 0, Jump::WithLimit, 0, 550},
    // The marker's cursor stops at the tenth of a hertz, as the frequency's finest digit does.
    {N_("Frequency"), 0, High::Fixed, 8, 8, Jump::None, 0, 550},
    {N_("Cycles"), 0, High::Fixed, 4, 4, Jump::None, 0, 1, false},
    {N_("Period"), 0, High::Fixed, 5, 5, Jump::None, 0, 0.01, false},
    {N_("Delay"), 0, High::Fixed, 9, 9, Jump::None, 0, 0, false},
    {N_("Offset"), 1, High::Fixed, 9, 9, Jump::None, 0, 0, false},
    {N_("Ratio"), 1, High::Fixed, 7, 7, Jump::None, 0, 1, false},
}};

// There is no range check, so a parameter derived from a menu id needs Awg_IsParamMenu first, as
// in Awg_ParamMenuKey.
const ParamMenuRow& RowOf(AwgParam param) { return Rows[static_cast<int>(param)]; }
AwgParam ParamOfMenu(SideMenu menu) { return static_cast<AwgParam>(menu - SideMenu::GeneratorParamFirst); }

// The frequency presets of the Default keys, by preset index; 0 is the user's value, which has no Default.
constexpr std::array<double, 10> FrequencyPresets{0, 0.1, 1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};

// An empty result means that the parameter has no preset index at all, and DefaultOf then looks
// further. That differs from index 0, the user's value, for which DefaultOf stops and reports no
// default.
std::optional<std::uint8_t> PresetIndexOf(AwgParam param) {
    const AwgChannelSettings& s = Awg_Output(OutputOfMenu());
    switch (param) {
    case P::Frequency: return s.frequencyDefaultPreset;
    case P::ArbFrequency: return s.arbFrequencyDefaultPreset;
    case P::SampleRate: return s.sampleRateDefaultPreset;
    default: return std::nullopt;
    }
}

// The generator families differ in their Default amplitude, by model index.
double LevelPreset(AwgParam param) {
    // The table covers the model indexes 0 and 1, so a further model needs an entry of its own. A
    // parameter other than the amplitude gets 0, which is the default offset.
    constexpr std::array<double, 2> Amplitudes{3.0, 1.0};
    return param == P::Amplitude ? Amplitudes[static_cast<std::size_t>(Awg_ModelIndex())] : 0.0;
}

// Nothing comes back when the preset index is 0 or beyond the table. The same empty answer greys
// the Default key, empties its text and makes SetDefault return without a change. Index 5, for
// example, gives 1000 Hz.
std::optional<double> DefaultOf(AwgParam param) {
    if (const auto index = PresetIndexOf(param)) {
        if (*index == 0 || *index >= FrequencyPresets.size()) return std::nullopt;
        return FrequencyPresets[*index];
    }
    if (param == P::Amplitude || param == P::Offset) return LevelPreset(param);
    return RowOf(param).preset;
}

// The Default key's text: the levels and the frequency presets in engineering form, the rest with one decimal.
std::string DefaultText(AwgParam param) {
    // Cycles are shown whole and the ratio with three decimals, as in 1Cyc and 1.000. The default
    // branch serves the remaining frequencies in plain hertz without an engineering prefix, so a
    // modulation rate of 100 reads 100.0Hz.
    const auto value = DefaultOf(param);
    if (!value) return {};
    switch (param) {
    case P::Frequency:
    case P::ArbFrequency:
    case P::SampleRate: return Awg_FormatEngValue(*value, 2, AwgWholeRange::Micro) + "Hz";
    case P::Amplitude: return Awg_FormatEngValue(*value, 2, AwgWholeRange::Milli) + "Vpp";
    case P::Offset: return Awg_FormatEngValue(*value, 2, AwgWholeRange::Milli) + "Vdc";
    case P::PulseWidth: return Awg_FormatEngValue(*value, 2, AwgWholeRange::Milli) + "Sec";
    case P::SweepTime:
    case P::BurstPeriod:
    case P::BurstDelay: return Format("%.1fSec", *value);
    case P::BurstCycles: return Format("%.0fCyc", *value);
    case P::CouplingRatio: return Format("%.3f", *value);
    default: return Format("%.1fHz", *value);
    }
}

// The panel lines that show a parameter of the output of the open setup menu.
void RequestParamLines(AwgParam param) {
    // The bits raised depend on the kind of parameter: both outputs for a coupling value, the mode
    // lines for the codes from AmFrequency up, and the basic lines below that. The split by code
    // rests on the order of AwgParam.
    const bool first = MenuState.bottom != BottomMenu::GeneratorCh2;
    const int code = static_cast<int>(param);
    // This test has to come before the comparison of codes. The coupling parameters also lie above
    // AmFrequency and would otherwise raise the mode lines of a single output.
    if (param == P::CouplingOffset || param == P::CouplingRatio) {
        AwgPanelRequest.raise(AwgPanel::ParamsOutput1 | AwgPanel::ParamsOutput2 | AwgPanel::CouplingLines);
    } else if (code >= static_cast<int>(P::AmFrequency)) {
        AwgPanelRequest.raise(first ? AwgPanel::ModeOutput1 : AwgPanel::ModeOutput2);
    } else {
        AwgPanelRequest.raise(first ? AwgPanel::ParamsOutput1 : AwgPanel::ParamsOutput2);
        // For DC the offset also changes the wave picture, so the picture is requested along with
        // the lines.
        if (param == P::Offset && Awg_WaveformOf(OutputOfMenu()) == AwgWaveform::Dc)
            AwgPanelRequest.raise(first ? AwgPanel::WavePictureOutput1 : AwgPanel::WavePictureOutput2);
    }
}

// Writes the default straight into the settings, then has it checked, committed and shown. The
// parameter selected on entry is selected again at the end, so a caller in the middle of its own
// selection is not disturbed.
void SetDefault(AwgParam param) {
    const auto value = DefaultOf(param);
    if (!value) return;
    Current();
    const int output = OutputOfMenu();
    const AwgParam kept = Awg_CurrentParam();
    // Read before the new value is written, because Awg_CommitParam is given the previous value as
    // well.
    const double old = Awg_ParamValue(output, param);
    Awg_SetParamValue(output, param, *value);
    // The sweep and burst values bring what depends on them (span and centre) into step.
    if (param >= P::SweepStart && param <= P::BurstDelay) {
        // The codes from SweepStart to BurstDelay also take in the marker frequency and the burst
        // cycles and period. The parameter is selected before the range check, and the check runs
        // before the commit, so that the commit works on the checked value.
        Awg_SelectParam(param);
        Awg_CheckParamRange(0, 0, param);
    }
    Awg_CommitParam(param, old);
    RequestParamLines(param);
    Awg_SelectParam(kept);
}

// The page that a parameter's page goes back to: the settings page of the output's waveform for the basic values,
// else the page of the value's mode. The arbitrary waveform's frequency and sample rate pages have no way back.
SideMenu ParamParentMenu(AwgParam param) {
    // The waveform pages follow one another from GeneratorWaveformFirst in the order of the
    // waveform codes, so the answer for the basic values changes with the output's waveform. None
    // tells ParamReturnKey to leave the key out.
    switch (param) {
    case P::Frequency:
    case P::Amplitude:
    case P::Offset:
    case P::PulseWidth: return SideMenu::GeneratorWaveformFirst + Awg_Output(OutputOfMenu()).waveform;
    case P::ArbFrequency:
    case P::SampleRate: return SideMenu::None;
    case P::AmFrequency: return TypeMenu(T::Am);
    case P::FmDeviation:
    case P::FmFrequency: return TypeMenu(T::Fm);
    case P::FskHop:
    case P::FskRate: return TypeMenu(T::Fsk);
    case P::PmFrequency: return TypeMenu(T::Pm);
    case P::SumFrequency: return TypeMenu(T::Sum);
    case P::SweepStart:
    case P::SweepStop: return SideMenu::GeneratorSweep;
    case P::SweepTime:
    case P::SweepSpan:
    case P::SweepCentre: return SideMenu::GeneratorSweepMore;
    case P::MarkerFrequency: return SideMenu::GeneratorMarker;
    case P::BurstCycles:
    case P::BurstPeriod: return SideMenu::GeneratorBurstCycles;
    case P::BurstDelay: return SideMenu::GeneratorBurstTrigger;
    case P::CouplingOffset:
    case P::CouplingRatio: return SideMenu::GeneratorFrequencyCoupling;
    }
    return SideMenu::None;
}

// The parameter menus' own key: the cursor to the next unit's digit.
constexpr int UnitKey = DigitEntryKey::Own;

// At the factory level the return key of the frequency page also shows how the first output's carrier is clocked: the
// divider of the 200 MHz clock and the points of its period. The arbitrary waveform's frequency and sample rate pages
// have no return key.
MenuItemRecord ParamReturnKey(AwgParam param) {
    // An empty record keeps the fifth place of the page without a key in it.
    if (ParamParentMenu(param) == SideMenu::None) return {};
    // The target is given as a function, since the waveform can change after the menus are
    // registered. A page id worked out here would keep leading to the page of the waveform that
    // was set at start.
    MenuItemRecord key = GoBackKey([param] { return ParamParentMenu(param); });
    // Leaving the page by this key also asks the number popup to close, as the popup belongs to
    // the page.
    key.press = [] { AwgNumPadRequest.raise(PopupStep::Close); };
    if (param != P::Frequency) return key;
    key.value = [] {
        // The function runs for the key's value, so a later change of the service level takes
        // effect without registering the menu again. At other levels the text is empty.
        if (CalServiceLevel != FactoryLevel) return std::string();
        const AwgCarrierWords& carrier = AwgDriver[0].carrier;
        return Format("200M / %d\ntot: %d", static_cast<int>(AwgCarrierDivider), static_cast<int>(carrier.points));
    };
    key.valueField = false;  // the two lines stand on the key's own grey
    return key;
}

// The knob of a page is the function of its group; the arbitrary editor's pages step their value directly.
KnobAction KnobOfPage(AwgParam param) {
    // The choice between the group's function and the plain step is made once, when the page is
    // registered, and not on each turn. An empty AwgValueStep means that the parameter has no
    // group function.
    if (const AwgValueStep step = Awg_ValueStepOf(param)) return step;
    return [param](int count) { Awg_StepParamPage(param, count); };
}

constexpr int DefaultKey = DigitEntryKey::Default;

// The unit key shows its four units at the places of their fields. The field stands on the unit of the cursor's
// digit: the digits count in groups of three from the row's k, the first group ending at k + 1. While the limit of a
// limited frequency keeps the cursor off the millihertz (fewer than nine digits), their field is grey.
constexpr std::array<GrBox, 4> UnitFields{{{17, 15, 38, 18}, {75, 15, 34, 18}, {23, 42, 25, 18}, {73, 42, 39, 18}}};
// With k = 0 the groups end at the digits 1, 4, 7 and 10, for MHz, kHz, Hz and mHz. The sample
// rate has one more leading digit, k = 1, and its groups end at 2, 5, 8 and 11.
constexpr int FirstUnitGroupEnd = 1, UnitGroupDigits = 3;
constexpr std::size_t MillihertzField = 3;
// With k = 0 a limit of 9 lets the cursor reach digit 8, a tenth of a hertz and the first digit of
// the mHz group. A limit of 8 stops it at digit 7, the single hertz.
constexpr int LeastMillihertzLimit = 9;

// Takes the first group that does not end before the digit. With k = 0 and digit 5, the ends 1 and
// 4 are passed and 7 holds, which gives field 2, Hz. A digit beyond k + 10, which the companion's
// bounds of 13 and 14 allow, belongs to no field, and then no unit is marked.
std::optional<std::size_t> UnitFieldOf(AwgParam param) {
    const int digit = Awg_StepDigitPtr(param);
    for (std::size_t field = 0; field < UnitFields.size(); ++field)
        if (digit <= RowOf(param).k + FirstUnitGroupEnd + UnitGroupDigits * static_cast<int>(field)) return field;
    return std::nullopt;
}

// Awg_StepDigitLimit takes no parameter and answers for the selected one. The parameter is
// therefore selected for the question and the earlier selection put back, so that drawing the key
// leaves no trace in the state.
bool MillihertzOutOfReach(AwgParam param) {
    if (RowOf(param).jump != Jump::WithLimit) return false;
    const AwgParam kept = Awg_CurrentParam();
    Awg_SelectParam(param);
    const int limit = Awg_StepDigitLimit();
    Awg_SelectParam(kept);
    return limit < LeastMillihertzLimit;
}

// Builds the key from two drawing steps: the four unit names, then the marks on them, which depend
// on the cursor and the limit at the time of drawing. The names are placed by position, so a
// translation must keep the order MHz, kHz, Hz, mHz.
MenuItemRecord UnitKeyOf(AwgParam param, MenuAction press) {
    return {.draw =
                [](const MenuCanvas& canvas) {
                    // Held in a local so that views into it stay valid through both loops.
                    const std::string units = Translate(N_("MHz kHz\nHz mHz"));
                    std::size_t field = 0;
                    for (const std::string_view line : Split(units, '\n'))
                        for (const std::string_view unit : Split(line, ' ')) {
                            // An empty word uses up no field, so a doubled space does not shift
                            // the units after it. Words beyond the fourth are dropped, which keeps
                            // the index inside UnitFields.
                            if (unit.empty() || field >= UnitFields.size()) continue;
                            GrBox box = UnitFields[field++];
                            // The field boxes are relative to the corner of the key, and the
                            // canvas supplies the key's own position.
                            box.x += canvas.x, box.y += canvas.y;
                            Menu_DrawText(canvas.drawable, box, unit, canvas.greyed ? GreyedKeyText : Colour::Text);
                        }
                },
            .specialBoxes =
                [param](const MenuCanvas& canvas) {
                    if (const std::optional<std::size_t> field = UnitFieldOf(param))
                        Menu_DrawSpecialValueBox(canvas, UnitFields[*field]);
                    // The grey box comes after the cursor's mark, so where both fall on the mHz
                    // field the grey is drawn last.
                    if (MillihertzOutOfReach(param)) Menu_DrawSpecialGreyBox(canvas, UnitFields[MillihertzField]);
                    return true;
                },
            .hidden = RowOf(param).jump == Jump::None,
            .press = std::move(press)};
}

// Describes the page of one parameter. The closures carry the menu id or the parameter, not an
// output, and look up the output when they are called. The text and the greying of Default are
// functions too, because the preset index behind them can change while the menu stays registered.
SideMenuDef ParamMenuDef(AwgParam param) {
    const SideMenu id = Awg_ParamMenu(param);
    // Binds the page and the key number, so that the page's own keys all lead to Awg_ParamMenuKey,
    // where the cursor rules are kept together.
    const auto key = [id](int k) { return [id, k] { Awg_ParamMenuKey(id, k); }; };
    // Where there is no unit key a hidden record still takes its place, as the keys are told apart
    // by position and Default and the return key would otherwise move up.
    const bool unit = RowOf(param).unitKey;
    return {
        .id = id,
        .title = RowOf(param).title,
        .keys = {{{.label = "{left}", .press = key(DigitEntryKey::CursorLeft)},
                  {.label = "{right}", .press = key(DigitEntryKey::CursorRight)},
                  unit ? UnitKeyOf(param, key(UnitKey)) : MenuItemRecord{.hidden = true},
                  {.label = N_("Default"),
                   .value = [id] { return Awg_DrawPresetText(id); },
                   .drawValue = [id](const MenuCanvas& canvas,
                                     const MenuValueSpot& at) { Awg_DrawEntryUnitValue(canvas, at, id, DefaultKey); },
                   .greyed = [param] { return !DefaultOf(param).has_value(); },
                   .press = key(DefaultKey)},
                  ParamReturnKey(param)}},
        .knob = KnobOfPage(param),
        .editLed = true};
}

// ---- Modulation ----

constexpr std::array<const char*, AwgModShapeCount> ShapeLabels{N_("Sine"), N_("Square"), N_("Pulse"), N_("Ramp"),
                                                                N_("Noise")};

// A key whose value the knob steps; a press opens the parameter's own menu, which edits it digit by digit in the
// number popup.
MenuItemRecord ParamKey(const char* label, AwgParam param) {
    return {.label = label,
            .value = [param] { return Awg_ParamText(OutputOfMenu(), param); },
            .press = [param] { Awg_OpenParamMenu(param); },
            .knob =
                [param](int count) {
                    // Must come first, since Awg_KnobStepParam is told the parameter but not the
                    // output.
                    Current();
                    Awg_KnobStepParam(param, count);
                    Awg_RequestShownItemRedraw();
                }};
}

// A percentage or angle of the modulation that the knob steps by tenths, further on a fast turn.
MenuItemRecord TenthsKey(const char* label, const char* form, float AwgModulationSettings::*field) {
    // The member pointer serves the display alone. Awg_ModulationValueStep is shared by these keys
    // and is not handed the field, so a new key of this kind also needs that function to recognise
    // it.
    return {.label = label,
            .value = [form, field] { return Format(form, double{Awg_Output(OutputOfMenu()).modulation.*field}); },
            .knob = Awg_ModulationValueStep};
}

// The member pointer chooses which modulation's shape the key shows and sets. The list row is
// stored directly as the shape code, so ShapeLabels has to follow the order of the codes. The
// remainder keeps the label lookup inside the five entries: a stored 5 would read as Sine.
MenuItemRecord ShapeKey(std::uint8_t AwgModulationSettings::*shape) {
    std::vector<std::string> rows(ShapeLabels.begin(), ShapeLabels.end());
    return {.label = N_("Shape"),
            .value = [shape] { return std::string(ShapeLabels[Awg_Output(OutputOfMenu()).modulation.*shape % 5]); },
            .list = FixedList(
                rows, [shape] { return int{Awg_Output(OutputOfMenu()).modulation.*shape}; },
                [shape](int row) {
                    Current().modulation.*shape = static_cast<std::uint8_t>(row);
                    Awg_ApplyModulationField();
                    Awg_RequestShownItemRedraw();
                })};
}

// Key 4 of the AM and FM menus: what the shape has besides its rate (phase, duty, symmetry or noise rate).
MenuItemRecord ShapeParamKey(bool fm) {
    // Reads the shape anew on every call, so the label, the value and the hiding follow a change
    // made with the Shape key above. The flag `fm` picks the FM or the AM set of fields; a Ramp
    // with `fm` false shows amSymmetry, for example. Square has no further number, so its label
    // and value are empty and the key is hidden.
    const auto shape = [fm] {
        const AwgModulationSettings& m = Awg_Output(OutputOfMenu()).modulation;
        return AwgModShape{fm ? m.fmShape : m.amShape};
    };
    return {.label =
                [shape] {
                    switch (shape()) {
                    case AwgModShape::Sine: return std::string(N_("Phase"));
                    case AwgModShape::Pulse: return std::string(N_("Duty"));
                    case AwgModShape::Ramp: return std::string(N_("Symmetry"));
                    case AwgModShape::Noise: return std::string(N_("Rate"));
                    default: return std::string();
                    }
                },
            .value =
                [fm, shape] {
                    const AwgModulationSettings& m = Awg_Output(OutputOfMenu()).modulation;
                    switch (shape()) {
                    case AwgModShape::Sine: return Format("%.1f°", double{fm ? m.fmPhase : m.amPhase});
                    case AwgModShape::Pulse: return Format("%.1f%%", double{fm ? m.fmDuty : m.amDuty});
                    case AwgModShape::Ramp: return Format("%.1f%%", double{fm ? m.fmSymmetry : m.amSymmetry});
                    case AwgModShape::Noise: return Format("%d", int{fm ? m.fmNoiseRate : m.amNoiseRate});
                    default: return std::string();
                    }
                },
            .hidden = [shape] { return shape() == AwgModShape::Square; },
            .knob = Awg_ModulationValueStep};
}

// A key of the modulation menu that chooses its type and opens the type's menu, whose first number takes the knob:
// FM's key 4 (the shape's own number), the others' key 1.
MenuItemRecord TypeKey(const char* label, T type) {
    // This is the place of ShapeParamKey in the FM page, so moving that key means changing the
    // number too.
    constexpr int FmKnobKey = 4;
    return {.label = label,
            .chosen = [type] { return AwgModType{Awg_Output(OutputOfMenu()).modulation.type} == type; },
            .press = [type] { Awg_SetModulationType(OutputOfMenu(), type); },
            .opens = TypeMenu(type),
            .knobKey = type == T::Fm ? FmKnobKey : 1};
}

// A page key that also gives the knob to a key of the page it opens.
MenuItemRecord WithKnobOn(MenuItemRecord key, int knobKey) {
    key.knobKey = knobKey;
    return key;
}

// The definitions hold functions for whatever depends on the settings, so the list is built once
// and serves both outputs. The order within each key list is the order on the screen, and
// GreyByState and the knob key numbers refer to those positions.
std::vector<SideMenuDef> ModulationMenus() {
    const auto key = [](SideMenu menu, int k) { return [menu, k] { Awg_ModulationMenuKey(menu, k); }; };
    // Shared by AM, FM and FSK, which are opened from page 1. PM and SUM are opened from page 2
    // and have return keys that lead there.
    const MenuItemRecord back = GoBackKey(SideMenu::GeneratorModulation);
    return {
        {.id = SideMenu::GeneratorModulation,
         .title = N_("Modulation"),
         .keys = {{{.label = N_("Modulation"),
                    .choices = N_("Off|On"),
                    .choice = [] { return int{Awg_Output(OutputOfMenu()).modulation.on}; },
                    .press = key(SideMenu::GeneratorModulation, ModeKey::Switch)},
                   TypeKey(N_("AM"), T::Am),
                   TypeKey(N_("FM"), T::Fm),
                   TypeKey(N_("FSK"), T::Fsk),
                   // The built-in generator has no phase or sum modulation: its page 2 stays closed.
                   MoreKey(1, 2,
                           [] {
                               // The backend is asked when this function is called, not when the
                               // table is built.
                               return AwgBackend == AwgBackendKind::BuiltIn ? SideMenu::None
                                                                            : SideMenu::GeneratorModulationMore;
                           })}}},
        {.id = SideMenu::GeneratorModulationMore,
         .title = N_("Modulation"),
         .keys = {{TypeKey(N_("PM"), T::Pm),
                   TypeKey(N_("SUM"), T::Sum),
                   {},
                   {},
                   MoreKey(2, 2, SideMenu::GeneratorModulation)}}},
        {.id = TypeMenu(T::Am),
         .title = N_("AM"),
         .keys = {{TenthsKey(N_("Depth"), "%.1f%%", &AwgModulationSettings::amDepth),
                   ParamKey(N_("AM Freq"), P::AmFrequency), ShapeKey(&AwgModulationSettings::amShape),
                   ShapeParamKey(false), back}}},
        {.id = TypeMenu(T::Fm),
         .title = N_("FM"),
         .keys = {{ParamKey(N_("Freq Dev"), P::FmDeviation), ParamKey(N_("FM Freq"), P::FmFrequency),
                   ShapeKey(&AwgModulationSettings::fmShape), ShapeParamKey(true), back}}},
        {.id = TypeMenu(T::Fsk),
         .title = N_("FSK"),
         .keys = {{ParamKey(N_("Hop Freq"), P::FskHop), ParamKey(N_("FSK Rate"), P::FskRate), {}, {}, back}}},
        {.id = TypeMenu(T::Pm),
         .title = N_("PM"),
         .keys = {{TenthsKey(N_("Phase Dev"), "%.1f°", &AwgModulationSettings::pmDeviation),
                   ParamKey(N_("PM Freq"), P::PmFrequency),
                   ShapeKey(&AwgModulationSettings::pmShape),
                   {},
                   GoBackKey(SideMenu::GeneratorModulationMore)}}},
        {.id = TypeMenu(T::Sum),
         .title = N_("SUM"),
         .keys = {{TenthsKey(N_("SUM Ampl"), "%.1f%%", &AwgModulationSettings::sumAmplitude),
                   ParamKey(N_("SUM Freq"), P::SumFrequency),
                   ShapeKey(&AwgModulationSettings::sumShape),
                   {},
                   GoBackKey(SideMenu::GeneratorModulationMore)}}},
    };
}

// ---- Sweep ----

std::vector<SideMenuDef> SweepMenus() {
    // The switch keys pass their menu along, because the sweep page and the marker page use the
    // same key number and Awg_SweepMenuKey tells them apart by the menu.
    const auto key = [](SideMenu menu, int k) { return [menu, k] { Awg_SweepMenuKey(menu, k); }; };
    // The closures below take copies of this vector, as the local is gone once the function has
    // returned.
    std::vector<std::string> types{N_("Linear"), N_("Log")};
    // The page keys say where the knob goes. Page 2 opens with it on SWP Time, key 1, and coming
    // back to page 1 puts it on Start, key 3, since the two keys above Start are a switch and a
    // list. The return from Marker gives it to key 1 of page 2 again.
    return {
        {.id = SideMenu::GeneratorSweep,
         .title = N_("Sweep"),
         .keys = {{{.label = N_("Sweep"),
                    .choices = N_("Off|On"),
                    .choice = [] { return int{Awg_Output(OutputOfMenu()).sweep.on}; },
                    .press = key(SideMenu::GeneratorSweep, ModeKey::Switch)},
                   {.label = N_("Type"),
                    .value = [types] { return types[Awg_Output(OutputOfMenu()).sweep.logarithmic ? 1 : 0]; },
                    .list = FixedList(
                        types, [] { return int{Awg_Output(OutputOfMenu()).sweep.logarithmic}; },
                        [](int row) {
                            // The row is the stored flag: 0 for linear and 1 for logarithmic.
                            // Current() has selected the output by the time the spacing is sent.
                            Current().sweep.logarithmic = static_cast<std::uint8_t>(row);
                            Awg_SendSweepSpacing();
                            Awg_RequestShownItemRedraw();
                        })},
                   ParamKey(N_("Start"), P::SweepStart),
                   ParamKey(N_("Stop"), P::SweepStop),
                   WithKnobOn(MoreKey(1, 2, SideMenu::GeneratorSweepMore), 1)}}},
        {.id = SideMenu::GeneratorSweepMore,
         .title = N_("Sweep"),
         .keys = {{ParamKey(N_("SWP Time"), P::SweepTime),
                   ParamKey(N_("Span"), P::SweepSpan),
                   ParamKey(N_("Center"), P::SweepCentre),
                   {.label = N_("Marker"), .opens = SideMenu::GeneratorMarker},
                   WithKnobOn(MoreKey(2, 2, SideMenu::GeneratorSweep), 3)}}},
        {.id = SideMenu::GeneratorMarker,
         .title = N_("Marker"),
         .keys = {{{.label = N_("Marker"),
                    .choices = N_("Off|On"),
                    .choice = [] { return int{Awg_Output(OutputOfMenu()).sweep.markerOn}; },
                    .press = key(SideMenu::GeneratorMarker, ModeKey::Switch)},
                   ParamKey(N_("Frequency"), P::MarkerFrequency),
                   {},
                   {},
                   GoBackKey(SideMenu::GeneratorSweepMore, 1)}}},
    };
}

// ---- Burst ----

// The cycle count: a press opens its digits, or ends endless cycles and stays.
MenuItemRecord CyclesKey() {
    // Starts from the ordinary parameter key, so the value text and the knob step stay as they are
    // and the press alone is replaced.
    MenuItemRecord key = ParamKey(N_("Cycles"), P::BurstCycles);
    key.press = [] {
        // With endless cycles there is no count to edit, so the first press makes the count finite
        // and stays on the page. A second press then opens the digits.
        if (Awg_Output(OutputOfMenu()).burst.infinite == 0) return Awg_OpenParamMenu(P::BurstCycles);
        Awg_BurstMenuKey(SideMenu::GeneratorBurstCycles, ModeKey::FiniteCycles);
    };
    return key;
}

constexpr int BurstTriggerKnobKey = 4;            // of the burst trigger menu: the delay
constexpr std::uint8_t ExternalBurstTrigger = 2;  // the burst trigger codes: 0 manual, 1 internal, 2 external

// The key of the N Cycle page that had the knob when its trigger page opened; going back gives it the knob again.
int BurstCyclesKnobKey = 0;

// The press notes the knob's key while the N Cycle page still has it. This relies on the press
// running before the page is opened, as afterwards the knob belongs to the delay, key 4.
MenuItemRecord BurstTriggerKey() {
    return {.label = N_("TRIG set"),
            .press = [] { BurstCyclesKnobKey = Menu_KnobKey(); },
            .opens = SideMenu::GeneratorBurstTrigger,
            .knobKey = BurstTriggerKnobKey};
}

// The return key to the N Cycle page takes no fixed knob key, because the one to restore is known
// only when the trigger page is opened. The note is a single variable shared by both outputs.
MenuItemRecord BackToBurstCyclesKey() {
    MenuItemRecord back = GoBackKey(SideMenu::GeneratorBurstCycles);
    back.press = [] { Menu_SetKnobKey(BurstCyclesKnobKey); };
    return back;
}

std::vector<SideMenuDef> BurstMenus() {
    const auto key = [](SideMenu menu, int k) { return [menu, k] { Awg_BurstMenuKey(menu, k); }; };
    // Returns a copy of the burst record, which is enough for the display. A change has to go
    // through Current(), since writing to this copy would be lost.
    const auto burst = [] { return Awg_Output(OutputOfMenu()).burst; };
    return {
        {.id = SideMenu::GeneratorBurst,
         .title = N_("Burst"),
         .keys = {{{.label = N_("Burst"),
                    .choices = N_("Off|On"),
                    .choice = [burst] { return int{burst().on}; },
                    .press = key(SideMenu::GeneratorBurst, ModeKey::Switch)},
                   // A burst of N cycles is a triggered one.
                   {.label = N_("N Cycle"),
                    .press =
                        [] {
                            // Current() both selects the output and gives the record. The flag is
                            // cleared before the redraw is requested and the mode is sent, so both
                            // work from the new state.
                            Current().burst.gated = 0;
                            Awg_RequestPanelRedraw();
                            Awg_SendBurstMode();
                        },
                    .opens = SideMenu::GeneratorBurstCycles,
                    .knobKey = 1},
                   {.label = N_("Gated"), .opens = SideMenu::GeneratorBurstGate},
                   {},
                   {}}}},
        {.id = SideMenu::GeneratorBurstCycles,
         .title = N_("N Cycle"),
         .keys = {{CyclesKey(),
                   {.label = N_("Infinite"),
                    .chosen = [burst] { return burst().infinite == 1; },
                    .press = key(SideMenu::GeneratorBurstCycles, ModeKey::InfiniteCycles)},
                   {.label = N_("Phase"),
                    .value = [burst] { return Format("%.1f°", double{burst().phase}); },
                    .knob = Awg_BurstValueStep},
                   ParamKey(N_("Period"), P::BurstPeriod),
                   BurstTriggerKey()}}},
        {.id = SideMenu::GeneratorBurstTrigger,
         .title = N_("TRIG set"),
         .keys = {{{.label = N_("INT"),
                    .chosen = [burst] { return burst().trigger == 1; },
                    .press = key(SideMenu::GeneratorBurstTrigger, ModeKey::InternalTrigger)},
                   {},
                   {.label = N_("Manual Trigger"),
                    .chosen = [burst] { return burst().trigger == 0; },
                    .press = key(SideMenu::GeneratorBurstTrigger, ModeKey::ManualTrigger)},
                   ParamKey(N_("Delay"), P::BurstDelay),
                   BackToBurstCyclesKey()}}},
        {.id = SideMenu::GeneratorBurstGate,
         .title = N_("Gate"),
         .keys = {{{.label = N_("Polarity"),
                    .choices = N_("Neg|Pos"),
                    .choice = [burst] { return int{burst().gatePositive}; },
                    .press = key(SideMenu::GeneratorBurstGate, 1)},
                   {},
                   {},
                   {},
                   GoBackKey(SideMenu::GeneratorBurst)}}},
    };
}

// ---- Two-output utilities ----

// A coupling switched on while tracking is on ends the tracking, and says so.
void EndTrackingForCoupling() {
    // Nothing happens, and no message appears, if tracking is off already. Otherwise the setting
    // is cleared before it is sent. The callers use this when a coupling is switched on; switching
    // one off leaves tracking alone.
    AwgCouplingSettings& c = AwgSettingsBlock.coupling;
    if (AwgTracking{c.tracking} == AwgTracking::Off) return;
    c.tracking = 0;
    Msg_Show(Message::SettingsConflict, Translate(N_("Tracking")));
    Awg_SendTracking();
}

// Keeps a stored code inside the list: with three rows a code of 7 shows the last one. There must
// be at least one row, because the bounds of the clamp would otherwise be reversed.
std::string RowText(const std::vector<std::string>& rows, int row) {
    return rows[static_cast<std::size_t>(std::clamp<int>(row, 0, static_cast<int>(rows.size()) - 1))];
}

// Going back to the dual-channel page leaves the knob on its fourth key, which steps nothing.
constexpr int DualChannelKnobKey = 4;

std::vector<SideMenuDef> UtilityMenus() {
    std::vector<std::string> offOn{N_("OFF"), N_("ON")}, tracking{N_("OFF"), N_("ON"), N_("Inverted")};
    std::vector<std::string> coupling{N_("OFF"), N_("Offset"), N_("Ratio")};
    // The closures refer to the coupling record in the settings block, not to a local, so they
    // stay valid after the function returns and see later changes. The amplitude flag in it is
    // inverted: amplitudeUncoupled is 0 while the coupling is on, so 0 is shown as row 1, ON.
    AwgCouplingSettings& c = AwgSettingsBlock.coupling;
    return {
        {.id = SideMenu::GeneratorUtility,
         .title = N_("UTIL"),
         .keys = {{{.label = N_("Dual Chan"), .opens = SideMenu::GeneratorDualChannel},
                   {.label = N_("Preset"), .press = Awg_PresetGenerator},
                   {},
                   {},
                   {}}}},
        {.id = SideMenu::GeneratorDualChannel,
         .title = N_("Dual Chan"),
         .keys = {{{.label = N_("Freq Cpl"),
                    .value = [coupling, &c] { return RowText(coupling, c.frequencyCoupling); },
                    .opens = SideMenu::GeneratorFrequencyCoupling,
                    .knobKey = 2},
                   {.label = N_("Ampl Cpl"),
                    .value = [offOn, &c] { return RowText(offOn, c.amplitudeUncoupled == 0 ? 1 : 0); },
                    .list = FixedList(
                        offOn, [&c] { return c.amplitudeUncoupled == 0 ? 1 : 0; },
                        [](int row) {
                            // Tracking is ended before the coupling is set, and only for ON.
                            if (row == 1) EndTrackingForCoupling();
                            Awg_SetAmplitudeCoupling(row == 1);
                        })},
                   {.label = N_("Tracking"),
                    .value = [tracking, &c] { return RowText(tracking, c.tracking); },
                    .list = FixedList(
                        tracking, [&c] { return int{c.tracking}; },
                        [&c](int row) {
                            // Awg_SetTracking takes a plain on or off and cannot express the
                            // inverted form. Row 2 therefore switches tracking on first, then
                            // overwrites the mode, applies the coupling once more and sends it.
                            // Setting the mode before the call would leave it to be replaced.
                            Awg_SetTracking(row != 0);
                            if (row == 2) {
                                c.tracking = static_cast<std::uint8_t>(AwgTracking::Inverted);
                                Awg_ApplyCoupling(Awg_CurrentChannel());
                                Awg_SendTracking();
                            }
                        })},
                   {.label = N_("S_Phase"), .press = Awg_ResetPhases},
                   GoBackKey(SideMenu::GeneratorUtility)}}},
        {.id = SideMenu::GeneratorFrequencyCoupling,
         .title = N_("Freq Cpl"),
         .keys = {{{.label = N_("Freq Cpl Type"),
                    .value = [coupling, &c] { return RowText(coupling, c.frequencyCoupling); },
                    .list = FixedList(
                        coupling, [&c] { return int{c.frequencyCoupling}; },
                        [](int row) {
                            // Row 0 is off and needs no end to tracking. The rows double as the
                            // coupling codes, 1 for the offset and 2 for the ratio, which
                            // GreyByState also tests.
                            if (row != 0) EndTrackingForCoupling();
                            Awg_SetFrequencyCoupling(static_cast<AwgFrequencyCoupling>(row));
                        })},
                   ParamKey(N_("Offset"), P::CouplingOffset),
                   ParamKey(N_("Ratio"), P::CouplingRatio),
                   {},
                   GoBackKey(SideMenu::GeneratorDualChannel, DualChannelKnobKey)}}},
    };
}

// ---- Greyed keys ----

// The keys (1..5) of a menu greyed while `when` holds: drawn grey, and their presses and the knob refused.
void GreyWhile(SideMenuDef& menu, std::initializer_list<int> keys, bool (*when)()) {
    // Key numbers start at 1 and the array at 0, so key 4 is entry 3, and a key number of 0 would
    // fall outside the array. The condition is a plain function pointer: a lambda given here
    // cannot capture anything and has to find the output through Shown(). A greying condition set
    // earlier on the key is replaced.
    for (const int key : keys) menu.keys[static_cast<std::size_t>(key - 1)].greyed = when;
}

// The reading counterpart of Current(): it leaves the selected output alone, as greying conditions
// must not change state.
const AwgChannelSettings& Shown() { return Awg_Output(OutputOfMenu()); }

// Asks about both outputs, whichever one's menu is open, because a coupling joins the two.
bool AnyOutput(bool (*holds)(const AwgChannelSettings&)) { return holds(Awg_Output(0)) || holds(Awg_Output(1)); }

// A modulation type is chosen while the modulation is on, among those that the waveform takes.
bool TypeOffered(AwgOutputMode mode) {
    return Shown().modulation.on != 0 && Awg_ModeAllowed(OutputOfMenu(), mode, false);
}

// The keys of a mode's settings are greyed while the mode is off, and the coupling while an output cannot follow.
void GreyByState(SideMenuDef& menu) {
    // Matches the menu by its id and attaches the conditions to key positions, so a key moved
    // within a page needs its number changed here. The conditions are stored and evaluated later
    // against the settings of that moment. A menu without a branch keeps its keys as built.
    const SideMenu id = menu.id;
    if (id == SideMenu::GeneratorModulation) {
        GreyWhile(menu, {2}, [] { return !TypeOffered(AwgOutputMode::Am); });
        GreyWhile(menu, {3}, [] { return !TypeOffered(AwgOutputMode::Fm); });
        GreyWhile(menu, {4}, [] { return !TypeOffered(AwgOutputMode::Fsk); });
    } else if (id == SideMenu::GeneratorModulationMore) {
        GreyWhile(menu, {1, 2, 3, 4}, [] { return Shown().modulation.on == 0; });
    } else if (id == TypeMenu(T::Am)) {
        // Noise has a rate of its own, shown by key 4 through ShapeParamKey, so the modulation
        // frequency on key 2 has no use then. The same holds for FM below.
        GreyWhile(menu, {2}, [] { return AwgModShape{Shown().modulation.amShape} == AwgModShape::Noise; });
    } else if (id == TypeMenu(T::Fm)) {
        GreyWhile(menu, {2}, [] { return AwgModShape{Shown().modulation.fmShape} == AwgModShape::Noise; });
    } else if (id == SideMenu::GeneratorBurst) {
        GreyWhile(menu, {2, 3, 4, 5}, [] { return Shown().burst.on == 0; });
    } else if (id == SideMenu::GeneratorBurstCycles) {
        GreyWhile(menu, {4}, [] { return Shown().burst.trigger != 1; });  // the period counts with INT only
    } else if (id == SideMenu::GeneratorBurstTrigger) {
        // An external trigger starts the burst when it comes, with no delay of the generator's own.
        GreyWhile(menu, {4}, [] { return Shown().burst.trigger == ExternalBurstTrigger; });
    } else if (id == SideMenu::GeneratorSweep) {
        GreyWhile(menu, {2, 3, 4}, [] { return Shown().sweep.on == 0; });
    } else if (id == SideMenu::GeneratorSweepMore) {
        // Key 5 is left out so that page 1, which holds the sweep switch, can still be reached.
        GreyWhile(menu, {1, 2, 3, 4}, [] { return Shown().sweep.on == 0; });
    } else if (id == SideMenu::GeneratorMarker) {
        GreyWhile(menu, {2, 3, 4}, [] { return Shown().sweep.markerOn == 0; });
    } else if (id == SideMenu::GeneratorUtility) {
        // The links between the outputs need two of them.
        GreyWhile(menu, {1}, [] { return Awg_OutputCount() < 2; });
    } else if (id == SideMenu::GeneratorFrequencyCoupling) {
        // The type can be chosen while neither output is modulated, sweeping or bursting, and
        // neither plays DC or noise, which have no frequency to couple. One output in such a state
        // is enough to grey the key on both.
        GreyWhile(menu, {1}, [] {
            return AnyOutput([](const AwgChannelSettings& s) {
                const auto w = AwgWaveform{s.waveform};
                return s.modulation.on != 0 || s.sweep.on != 0 || s.burst.on != 0 || w == AwgWaveform::Dc ||
                       w == AwgWaveform::Noise;
            });
        });
        // The offset counts with coupling code 1 and the ratio with code 2, so at most one of the
        // two keys is open, and neither while the coupling is off.
        GreyWhile(menu, {2}, [] { return AwgSettingsBlock.coupling.frequencyCoupling != 1; });
        GreyWhile(menu, {3}, [] { return AwgSettingsBlock.coupling.frequencyCoupling != 2; });
    }
}

// Modulation, sweep and burst exclude each other and frequency coupling; the panel then shows the mode switched.
void ShowMode(int output, AwgPanelItem item) {
    // The item is set before the redraw is requested, so the panel is drawn with the new mode.
    Awg_SetChannelPanelItem(output, item);
    Awg_RequestPanelRedraw();
}

}  // namespace

// The inverse of ParamOfMenu: the parameter pages have consecutive ids in the order of the
// AwgParam codes.
SideMenu Awg_ParamMenu(AwgParam param) { return SideMenu::GeneratorParamFirst + static_cast<int>(param); }

bool Awg_IsParamMenu(SideMenu menu) {
    // Menus that come before the parameter pages give a negative code, and those after them a code
    // of AwgParamCount or more. Both are refused.
    const int code = menu - SideMenu::GeneratorParamFirst;
    return code >= 0 && code < AwgParamCount;
}

// Unlike the knob of a ParamKey, which refreshes the panel item on show, this asks for the lines
// of the parameter itself, and for the Default key to be redrawn.
void Awg_StepParamPage(AwgParam param, int count) {
    Current();
    Awg_KnobStepParam(param, count);
    RequestParamLines(param);
    Menu_RequestSideItemRedraw(DigitEntryKey::Default);
}

// Opens the parameter's page and its popup.
void Awg_OpenParamMenu(AwgParam param) {
    // The output and the parameter are set before the popup and the page are requested. The
    // selection stays on this parameter, where the other functions of this file that select one
    // put the previous choice back.
    Current();
    Awg_SelectParam(param);
    AwgNumPadRequest.raise(PopupOpening);
    Menu_GoToSideMenu(Awg_ParamMenu(param));
}

// Gives the lowest and highest cursor digit. The companion's own columns are tried first, for the
// three parameters that have them, then the fixed bounds, and last the limit that depends on the
// waveform.
AwgCursorBounds Awg_ParamCursorBounds(AwgParam param) {
    const ParamMenuRow& row = RowOf(param);
    if (IsCompanion() && param == P::Frequency) return {row.low, row.highCompanion};
    if (IsCompanion() && (param == P::ArbFrequency || param == P::SampleRate)) return {row.low, row.highCompanion};
    if (row.high == High::Fixed) return {row.low, row.highInternal};
    const AwgParam kept = Awg_CurrentParam();
    Awg_SelectParam(param);
    const int limit = Awg_StepDigitLimit();
    Awg_SelectParam(kept);
    // A limit of 8 lets a start frequency go up to digit 7. The span begins at digit 1 instead of
    // 0, so its places are shifted by one and the same limit allows digit 8.
    return {row.low, row.high == High::AtLimit ? limit : limit - 1};
}

// Returns the digit for the next unit and wraps from the last back to the first. The landing place
// is normally the end of a group, the unit's own ones place: with k = 0, digit 1 for MHz, 4 for
// kHz and 7 for Hz. A digit beyond the last group is returned as it is, and so is any digit where
// the row has no jump.
int Awg_ParamUnitJump(AwgParam param, int d) {
    const ParamMenuRow& row = RowOf(param);
    const int k = row.k;
    if (row.jump == Jump::None) return d;
    if (IsCompanion()) {
        // With k = 0 the cursor goes from 0 or 1 to 4, then to 7, 10 and 13, and from 11 to 13 it
        // returns to 1. The fifth place, 13, lies beyond the four unit fields.
        for (const int group : {1, 4, 7, 10}) {
            if (d <= k + group) return k + group + 3;
        }
        return d <= k + 13 ? k + 1 : d;
    }
    if (d <= k + 1) return k + 4;
    if (row.jump == Jump::WithoutLimit) {
        if (d <= k + 4) return k + 7;
        // The last group has a single reachable digit here, k + 8, which is also the fixed upper
        // bound of these rows: 8 for the arbitrary frequency and 9 for the sample rate.
        if (d <= k + 7) return k + 8;
        return d <= k + 8 ? k + 1 : d;
    }
    const AwgParam kept = Awg_CurrentParam();
    Awg_SelectParam(param);
    const int h = Awg_StepDigitLimit();
    Awg_SelectParam(kept);
    // With a limit of 8 or less, h + k - 1 is the highest digit the cursor may take: h = 7 and k =
    // 0 give 6, and the span with h = 8 and k = 1 gives 8. The mHz group is then left out, and the
    // next press goes back to k + 1. With a limit of 9 or more the path runs through k + 7 and k +
    // 8.
    if (d <= k + 4) return h <= 8 ? h + k - 1 : k + 7;
    if (d <= k + 7) return h <= 8 ? k + 1 : k + 8;
    return d <= k + 8 ? k + 1 : d;
}

void Awg_CursorToLeadingDigit(AwgParam param) {
    // Reads the selected output, not the one of the open menu, so the caller has to select it
    // first, as Awg_ApplyFrequencyPreset does through Current().
    const double m = std::abs(Awg_ParamValue(Awg_CurrentChannel(), param));
    int d = 1;  // 1 from 1 and for 0
    if (m >= 1) {
        // Counts the digits before the point: 1000 passes 10, 100 and 1000, so d is 4 and the
        // frequency's cursor goes to 8 - 4 = 4, the kHz place. The bound of 1e7 holds d to 8,
        // which is digit 0.
        for (double decade = 10; decade <= 1e7 && m >= decade; decade *= 10) ++d;
    } else if (m > 0) {
        // Below 1 the value is rounded at the next decade first.
        d = -6;
        // Half a decade is added before each comparison, so 0.06 counts as 0.1 and ends with d =
        // 0, digit 8 for the frequency. The loop's bound is 0.11, not 0.1, since repeated
        // multiplication by 10 need not give exactly 0.1 and the last decade could be missed.
        for (double decade = 1e-6, half = 5e-7; decade <= 0.11; decade *= 10, half *= 10) {
            if (m + half >= decade) ++d;
        }
    }
    const int top = param == P::Frequency ? 8 : 3;
    // A value with more digits than places would give a negative number, which the unsigned digit
    // cannot hold, so it stops at 0.
    Awg_StepDigitPtr(param) = static_cast<std::uint8_t>(std::max(top - d, 0));
}

// The tables are static because the returned span refers to them after the call. The frequency
// names follow the order of FrequencyPresets, with the user's value first. The level tables hold
// two sets of eight, the second with doubled values, and both sets begin with the user's entry. An
// unknown kind gives an empty span.
std::span<const std::string_view> Awg_DrawPresetName(int kind) {
    static constexpr std::array<std::string_view, 10> Frequencies{
        "User", "100 mHz", "  1  Hz", " 10  Hz", "100  Hz", "  1 kHz", " 10 kHz", "100 kHz", "  1 MHz", " 10 MHz"};
    static constexpr std::array<std::string_view, 16> Amplitudes{
        "User", "+10.0 Vpp", "+ 5.0 Vpp", "+ 2.0 Vpp", "  0.0 Vpp", "- 2.0 Vpp", "- 5.0 Vpp", "-10.0 Vpp",
        "User", "+20.0 Vpp", "+10.0 Vpp", "+ 4.0 Vpp", "  0.0 Vpp", "- 4.0 Vpp", "-10.0 Vpp", "-20.0 Vpp"};
    static constexpr std::array<std::string_view, 16> Offsets{
        "User", "+10.0 Vdc", "+ 5.0 Vdc", "+ 2.0 Vdc", "  0.0 Vdc", "- 2.0 Vdc", "- 5.0 Vdc", "-10.0 Vdc",
        "User", "+20.0 Vdc", "+10.0 Vdc", "+ 4.0 Vdc", "  0.0 Vdc", "- 4.0 Vdc", "-10.0 Vdc", "-20.0 Vdc"};
    switch (kind) {
    case PresetKind::Frequency:
    case PresetKind::EntryFrequency: return Frequencies;
    case PresetKind::Amplitude: return Amplitudes;
    case PresetKind::Offset: return Offsets;
    default: return {};
    }
}

void Awg_DrawEntryUnitValue(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key) {
    if (key == DefaultKey) Menu_DrawValueText(canvas, at, Awg_DrawPresetText(menu));
}

// The menu must be a parameter page, as its id is turned into a parameter without a check.
std::string Awg_DrawPresetText(SideMenu menu) { return DefaultText(ParamOfMenu(menu)); }

// Has two uses: with a step of 0 it puts the chosen preset into effect, and with any other step it
// turns the value by hand, which makes it the user's own. Kinds other than PresetKind::Frequency
// are ignored, EntryFrequency among them.
void Awg_ApplyFrequencyPreset(int kind, int step) {
    if (kind != PresetKind::Frequency) return;
    AwgChannelSettings& s = Current();
    const int output = OutputOfMenu();
    const AwgParam kept = Awg_CurrentParam();
    Awg_SelectParam(P::Frequency);
    if (step != 0) {
        s.frequencyPreset = 0;
        Awg_KnobStepParam(P::Frequency, step);  // keeps the user's copy
    } else {
        // An index past the table falls back to the last preset, so 12 gives 10 MHz. Index 0
        // brings back the frequency the user had set.
        const std::size_t index = std::min<std::size_t>(s.frequencyPreset, FrequencyPresets.size() - 1);
        s.frequency = index == 0 ? s.userFrequency : FrequencyPresets[index];
        // A preset beyond what the waveform plays is clipped to the limit, as the report says.
        Awg_CheckFrequency(0, s.frequency, output, true);
        Awg_CheckParamRange(0, 0, P::Frequency);
        // Placed after the two checks, because the cursor is derived from the stored frequency and
        // has to fit the value as clipped.
        Awg_CursorToLeadingDigit(P::Frequency);
        Awg_CheckModeParams(output, false);
        // The coupling is applied before the frequency is sent, so the other output's dependent
        // value is settled by then.
        Awg_ApplyCoupling(output);
        AwgPanelRequest.raise(output == 0 ? AwgPanel::ParamsOutput1 : AwgPanel::ParamsOutput2);
        Awg_SendFrequency();
    }
    Awg_SelectParam(kept);
    for (const int key : {WaveMenuKey::Frequency, WaveMenuKey::Shape}) Menu_RequestSideItemRedraw(key);
}

void Awg_ParamMenuKey(SideMenu menu, int key) {
    // Guards the row lookup below, which trusts the parameter code.
    if (!Awg_IsParamMenu(menu)) return;
    const AwgParam param = ParamOfMenu(menu);
    Current();
    const AwgParam kept = Awg_CurrentParam();
    Awg_SelectParam(param);
    std::uint8_t& digit = Awg_StepDigitPtr(param);
    const AwgCursorBounds bounds = Awg_ParamCursorBounds(param);
    if (const int move = DigitEntryCursorMove(key); move != 0) {
        // The sum is formed as an int and clamped before it is narrowed. One step left from digit
        // 0 gives -1 and ends at the lower bound, where an unsigned digit would have wrapped
        // round.
        digit = static_cast<std::uint8_t>(std::clamp(digit + move, bounds.low, bounds.high));
        // The mark on the unit key follows the cursor, so it may have to move to another field.
        if (RowOf(param).jump != Jump::None) Menu_RequestSideItemRedraw(UnitKey);
    } else if (key == UnitKey) {
        digit = static_cast<std::uint8_t>(Awg_ParamUnitJump(param, digit));
        Menu_RequestSideItemRedraw(UnitKey);
    } else if (key == DigitEntryKey::Default) {
        SetDefault(param);
    }
    Awg_SelectParam(kept);
}

void Awg_ModulationMenuKey(SideMenu menu, int key) {
    if (menu != SideMenu::GeneratorModulation || key != ModeKey::Switch) return;
    const int output = OutputOfMenu();
    // The state asked for, the opposite of the present one.
    const bool on = Awg_Output(output).modulation.on == 0;
    Current();
    Awg_SetModulationOn(output, on);
    // Awg_SetModulationOn can decline, so the flag is read again instead of being assumed.
    // Switching off is not tested.
    if (on && Awg_Output(output).modulation.on == 0) return;  // refused: nothing changes
    ShowMode(output, AwgPanelItem::Modulation);
    // The switch decides which of the other keys are greyed, so the whole column is redrawn.
    for (int k = 1; k <= SideKeyCount; ++k) Menu_RequestSideItemRedraw(k);
}

void Awg_SweepMenuKey(SideMenu menu, int key) {
    const int output = OutputOfMenu();
    // A reference, so the test after Awg_SetSweepOn sees what the call left in the record.
    AwgChannelSettings& s = Current();
    if (menu == SideMenu::GeneratorSweep && key == ModeKey::Switch) {
        const bool on = s.sweep.on == 0;
        Awg_SetSweepOn(output, on);
        if (on && s.sweep.on == 0) return;
        ShowMode(output, AwgPanelItem::Sweep);
        for (int k = 1; k <= SideKeyCount; ++k) Menu_RequestSideItemRedraw(k);
    } else if (menu == SideMenu::GeneratorMarker && key == ModeKey::Switch) {
        // The marker is switched without a check for refusal, unlike the sweep above.
        s.sweep.markerOn ^= 1;
        Awg_ApplyCoupling(output);
        Awg_SendMarkerState();
        Awg_RequestShownItemRedraw();
        for (int k = 1; k <= SideKeyCount; ++k) Menu_RequestSideItemRedraw(k);
    }
}

// Each branch changes the settings first, then requests the panel, applies the coupling and sends
// the change. They share the redraw of the five keys at the end, and a menu and key that match no
// branch return before it.
void Awg_BurstMenuKey(SideMenu menu, int key) {
    const int output = OutputOfMenu();
    AwgChannelSettings& s = Current();
    AwgBurstSettings& b = s.burst;
    if (menu == SideMenu::GeneratorBurst && key == ModeKey::Switch) {
        // Permission is asked only for switching on; a burst that is running can always be
        // switched off.
        if (b.on == 0 && !Awg_ModeAllowed(output, AwgOutputMode::Burst, true)) return;
        b.on ^= 1;
        if (b.on) {
            // The burst shares the output with neither modulation nor sweep, nor with frequency
            // coupling, so all three are cleared before the coupling is applied and the state
            // sent.
            AwgSettingsBlock.coupling.frequencyCoupling = 0;
            s.modulation.on = 0;
            s.sweep.on = 0;
        }
        ShowMode(output, AwgPanelItem::Burst);
        Awg_ApplyCoupling(output);
        Awg_SendBurstState();
    } else if (menu == SideMenu::GeneratorBurstCycles && key == ModeKey::FiniteCycles) {
        b.infinite = 0;
        Awg_RequestShownItemRedraw();
        Awg_ApplyCoupling(output);
        Awg_SendBurstCycles();
    } else if (menu == SideMenu::GeneratorBurstCycles && key == ModeKey::InfiniteCycles) {
        b.infinite = 1;
        // Together with the internal trigger's branch, which clears `infinite`, this keeps endless
        // cycles and the internal trigger from being set at once.
        b.trigger = 0;  // endless cycles are started by hand
        Awg_RequestShownItemRedraw();
        Awg_ApplyCoupling(output);
        Awg_SendBurstCycles();
    } else if (menu == SideMenu::GeneratorBurstTrigger &&
               (key == ModeKey::InternalTrigger || key == ModeKey::ManualTrigger)) {
        if (key == ModeKey::InternalTrigger) {
            // The period must hold the whole burst.
            if (b.cycles >= b.period * s.frequency + 0.5) {
                b.period = b.cycles / s.frequency;
                Msg_Show(Message::SettingsConflict, Translate(N_("burst period increased to fit entire burst")));
            }
            b.trigger = 1;
            b.infinite = 0;
        } else {
            b.trigger = 0;
        }
        Awg_RequestShownItemRedraw();
        Awg_ApplyCoupling(output);
        Awg_SendBurstTrigger();
    } else if (menu == SideMenu::GeneratorBurstGate && key == ModeKey::Switch) {
        b.gatePositive ^= 1;
        Awg_RequestShownItemRedraw();
        Awg_ApplyCoupling(output);
        Awg_SendGatePolarity();
    } else {
        return;
    }
    for (int k = 1; k <= SideKeyCount; ++k) Menu_RequestSideItemRedraw(k);
}

void Awg_RequestShownItemRedraw() {
    // The first output's flag stands for the info panel as a whole, so it is read whichever output
    // is current. With the panel off nothing is requested.
    if (Awg_Output(0).stateDisplayOn == 0) return;
    const int output = Awg_CurrentChannel();
    const bool first = output == 0;
    // What is raised depends on the item the panel shows for the current output, so callers select
    // the output first. An item without a case here raises nothing.
    switch (AwgPanelItems.outputs[output]) {
    case AwgPanelItem::OutputSetup:
        AwgPanelRequest.raise(first ? AwgPanel::WavePictureOutput1 : AwgPanel::WavePictureOutput2);
        break;
    case AwgPanelItem::Coupling: AwgPanelRequest.raise(AwgPanel::CouplingLines); break;
    case AwgPanelItem::Modulation:
    case AwgPanelItem::Sweep:
    case AwgPanelItem::Burst:
        AwgPanelRequest.raise(first ? AwgPanel::ParamsOutput1 | AwgPanel::ModeOutput1
                                    : AwgPanel::ParamsOutput2 | AwgPanel::ModeOutput2);
        break;
    default: break;
    }
}

void Awg_RegisterModeMenus() {
    for (auto& menus : {ModulationMenus(), SweepMenus(), BurstMenus(), UtilityMenus()}) {
        // Each definition is taken as a copy, because the elements of the braced list are const
        // and the greying has to be added. It must be added before the registration, which moves
        // the definition away.
        for (SideMenuDef menu : menus) {
            GreyByState(menu);
            Menu_Register(std::move(menu));
        }
    }
    // Registers one page for each parameter code. Building the pages already reads the output
    // settings, through ParamParentMenu.
    for (int code = 0; code < AwgParamCount; ++code) Menu_Register(ParamMenuDef(static_cast<AwgParam>(code)));
}
