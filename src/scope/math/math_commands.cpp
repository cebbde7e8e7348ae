// The remote commands of the math waveform: display, type, dual-source math and the FFT.
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "base/casts.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/display_images.h"
#include "scope/math/fft_levels.h"
#include "scope/math/fft_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/formula/formula_edit.h"
#include "scope/math/formula/formula_eval.h"
#include "scope/math/formula/formula_program.h"
#include "scope/math/formula_settings.h"
#include "scope/math/math_converters.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/remote/commands/families.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/views.h"

namespace {

// Dual-source math takes this list as it is. The FFT takes a copy with the edit function added, so
// an entry added here reaches both commands.
const ScpiChoices Sources{{"CH1", TraceSource::Ch1},   {"CH2", TraceSource::Ch2},   {"CH3", TraceSource::Ch3},
                          {"CH4", TraceSource::Ch4},   {"REF1", TraceSource::Ref1}, {"REF2", TraceSource::Ref2},
                          {"REF3", TraceSource::Ref3}, {"REF4", TraceSource::Ref4}};
// The edit function combines live channels, so its source command offers no reference traces.
const ScpiChoices ChannelChoices{
    {"CH1", TraceSource::Ch1}, {"CH2", TraceSource::Ch2}, {"CH3", TraceSource::Ch3}, {"CH4", TraceSource::Ch4}};
// Shared by dual-source math and the edit function. EditFunctionFormula uses the value of the enum
// as an index into "+", "-", "*", "/", so the four must keep this numbering.
const ScpiChoices Operators{{"PLUS", MathOperation::Plus},
                            {"MINUS", MathOperation::Minus},
                            {"MUL", MathOperation::Multiply},
                            {"DIV", MathOperation::Divide}};

// CH3 and CH4 on a two-channel model.
ScpiError RefuseMissing(int source) {
    // Channels count from 0, so with two analog channels CH3 is 2, and 2 >= 2 refuses it, while
    // CH2 is 1 and passes. A source that is not a channel passes whatever the model.
    return IsChannel(static_cast<TraceSource>(source)) && source >= Sys_AnalogChannelCount
               ? ScpiError::IllegalParameterValue
               : ScpiError::None;
}

// Turns a setter without a result into one that reports an error: a refused source never reaches
// `apply`, so the settings stay as they were.
template <class Apply>
auto Checked(Apply apply) {
    // `apply` is captured by value because the returned lambda outlives this call.
    return [apply](int source) {
        const ScpiError refused = RefuseMissing(source);
        if (refused == ScpiError::None) apply(source);
        return refused;
    };
}

constexpr std::size_t LongestMathLabel = 8;  // as for the channels

// The overlay is refreshed and the menus close whether or not the text was written; a failed write
// shows in the returned error alone.
ScpiError SetLabel(std::string_view text) {
    const bool written = Label_WriteAnalog(MathLabel, text);
    OverlayRefreshBits.raise(OverlayRefresh::MathLabel);
    Menu_CloseAll();
    return written ? ScpiError::None : ScpiError::MassStorage;
}

// The early return is what makes the toggle usable here: it is reached with the waveform off, so
// it can't turn off one that is already shown. A repeated value has no side effects.
void SetShown(bool on) {
    if (on == (MathSettings.shown != 0)) return;
    on ? Math_ToggleDisplay() : Math_SwitchOff();
}

// Other instruments' form: refused in the split and XY views; the same value changes nothing, not even the menus.
void SelectMath(RemoteInterface& remote) {
    // The view is checked before the parameter is read, so in these views the command is refused
    // whatever its argument.
    if (Disp_IsSplitLayout() || DisplayModeState == DisplayMode::Xy)
        return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const bool on = Scpi_GetSwitchParam(remote);
    // Past this line the wanted state differs from the present one, so the toggle below moves the
    // right way for both ON and OFF.
    if (on == (MathSettings.shown != 0)) return;
    // As the MATH key from the math menu, which switches the waveform either way.
    const BottomMenu previous = MenuState.bottom;
    // The toggle depends on which menu is open, so the math menu is put in place for the length of
    // the call. The real one has to be back before Menu_CloseAll, which would otherwise start from
    // a menu that was never opened.
    MenuState.bottom = BottomMenu::Math;
    Math_ToggleDisplay();
    MenuState.bottom = previous;
    Menu_CloseAll();
}

// The row of a scale table nearest to a value; the ends for values beyond them.
template <class Value>
int NearestRow(double value, int rows, Value rowValue) {
    // Distance is measured as a ratio, which suits 1-2-5 steps. For 3.3 between 2 and 5,
    // |ln(3.3/2)| is 0.50 and |ln(3.3/5)| is 0.42, so 5 wins, although 2 is nearer by subtraction.
    // The comparison is strict, so a tie keeps the lower row. The value and the rows must be above
    // zero for the logarithm.
    int best = 0;
    for (int row = 1; row < rows; ++row)
        if (std::fabs(std::log(value / rowValue(row))) < std::fabs(std::log(value / rowValue(best)))) best = row;
    return best;
}

double DualScale() {
    // One index serves two tables, and the operator decides which: row 8 is 1 V for plus and minus
    // but 1e-9 for multiply and divide, where 1 is row 35.
    const int row = MathSettings.dualScaleIndex;
    // Relies on Plus and Minus being numbered below Multiply and Divide; SetDualScale makes the
    // same test, and the two must agree for a scale to read back as it was set.
    const bool multiplicative = MathSettings.dualOperator >= MathOperation::Multiply;
    return multiplicative ? Math_ScaleValue(row) : Math_VoltsScale(row);
}

// The operator in force picks the table, so it has to be set before the scale. For multiply and
// divide the search stops at row 59, which is 1e8, though Math_ScaleValue itself goes on to row
// 79; a request of 1e15 therefore gives 1e8.
void SetDualScale(double value) {
    const bool multiplicative = MathSettings.dualOperator >= MathOperation::Multiply;
    Math_SetScaleIndexOf(MathType::Dual, multiplicative ? NearestRow(value, MultiplyDivideRows, Math_ScaleValue)
                                                        : NearestRow(value, VoltsScaleRows, Math_VoltsScale));
}

// Each unit has its own stored index, so the reply follows the unit in force and one unit's scale
// is not read through the other's table.
double FftScale() {
    return MathSettings.fftUnit == FftUnit::Linear ? ClampedAt(FftVoltsPerDivision, MathSettings.fftLinearScaleIndex)
                                                   : ClampedAt(FftDbPerDivision, MathSettings.fftDbScaleIndex);
}

void SetFftScale(double value) {
    // The same number means volts or dB depending on the unit in force, so the unit has to be
    // chosen before the scale is sent.
    if (MathSettings.fftUnit == FftUnit::Linear) {
        // The search reads FftVoltsPerDivision directly, without clamping, so that table must have
        // at least VoltsScaleRows entries.
        Math_SetScaleIndexOf(MathType::Fft,
                             NearestRow(value, VoltsScaleRows, [](int row) { return FftVoltsPerDivision[row]; }));
    } else {
        Math_SetScaleIndexOf(MathType::Fft, NearestRow(value, static_cast<int>(FftDbPerDivision.size()),
                                                       [](int row) { return FftDbPerDivision[row]; }));
    }
}

// Positions in divisions, kept in points.
template <class Field>
auto PositionGetter(const Field& field) {
    // The field is held by reference, so each query reads its present value; the field must
    // outlive the getter, as those of the global MathSettings do. Dividing by a double keeps the
    // fraction: at 25 codes a division, 40 reads as 1.6.
    return [&field] { return field / double{CodesPerDivision}; };
}

// Math_SetPosition works on the math type in force, so the wanted type is put in its place for the
// call and the user's type restored after it. This lets a position be set for a type that is not
// on screen.
void SetPositionOf(MathType type, double divisions) {
    const MathType before = MathSettings.type;
    MathSettings.type = type;
    // Halves round away from zero, the same on both sides of the centre: at 25 codes a division,
    // 1.5 divisions is 37.5 and becomes 38, and -1.5 becomes -38.
    Math_SetPosition(static_cast<int>(std::lround(divisions * CodesPerDivision)));
    MathSettings.type = before;
}

// The span and its position are set up with the transform: until the math is an FFT they stand at the values of the
// stored setup, which no pair of sets gives back (a set of either takes the other from the span's own state).
bool FftSpanLearnt(const RemoteInterface&) { return MathSettings.type == MathType::Fft; }

}  // namespace

// Advanced math as one operation on one source: a formula of that shape. A formula of any other shape keeps its
// operation or its first source for the other half.
const ScpiChoices AdvancedSources{{"CH1", TraceSource::Ch1},   {"CH2", TraceSource::Ch2},   {"CH3", TraceSource::Ch3},
                                  {"CH4", TraceSource::Ch4},   {"REF1", TraceSource::Ref1}, {"REF2", TraceSource::Ref2},
                                  {"REF3", TraceSource::Ref3}, {"REF4", TraceSource::Ref4}};
const ScpiChoices AdvancedOperators{
    {"DIFF", MathOperation::Differentiate}, {"INTG", MathOperation::Integrate}, {"SQRT", MathOperation::SquareRoot}};

// These names become formula text that the formula parser reads, so they must be spelt as it knows
// them. Any operation other than the integral and the square root gives the derivative.
std::string_view FormulaNameOf(MathOperation operation) {
    switch (operation) {
    case MathOperation::Integrate: return "Intg";
    case MathOperation::SquareRoot: return "Sqrt";
    default: return "Diff";
    }
}

// Indexed by the enum's value, so the names must stay in the order of TraceSource, channels first.
// A value past the end gives CH1, which is why AdvancedFormula handles the edit function before it
// calls this.
std::string_view FormulaNameOf(TraceSource source) {
    constexpr std::array<std::string_view, 8> Names{"CH1", "CH2", "CH3", "CH4", "Ref1", "Ref2", "Ref3", "Ref4"};
    const auto index = static_cast<std::size_t>(source);
    return index < Names.size() ? Names[index] : Names[0];
}

// The edit function as a formula operand: its two channels joined by its operator.
std::string EditFunctionFormula() {
    // In the order of MathOperation from Plus to Divide; an operator outside these four is written
    // as a plus.
    constexpr std::array<std::string_view, 4> Symbols{"+", "-", "*", "/"};
    const auto op = static_cast<std::size_t>(MathSettings.funcOperator);
    return std::string(FormulaNameOf(MathSettings.funcSource1)) + std::string(Symbols[op < Symbols.size() ? op : 0]) +
           std::string(FormulaNameOf(MathSettings.funcSource2));
}

// The brackets go round the whole operand, so the operation covers both channels of the edit
// function: Integrate with CH1 minus CH2 gives "Intg(CH1-CH2)", and with REF1 it gives
// "Intg(Ref1)".
std::string AdvancedFormula(MathOperation operation, TraceSource source) {
    const std::string operand =
        source == EditFunctionSource ? EditFunctionFormula() : std::string(FormulaNameOf(source));
    return std::string(FormulaNameOf(operation)) + "(" + operand + ")";
}

// Whatever reason the formula is rejected for, the remote side sees a settings conflict.
ScpiError ApplyAdvanced(MathOperation operation, TraceSource source) {
    return Expr_ApplyFormula(AdvancedFormula(operation, source)) == FormulaApplyError::None
               ? ScpiError::None
               : ScpiError::SettingsConflict;
}

// Declared ahead because the two functions below need it, while its definition comes after them.
MathOperation AdvancedOperation();

// The formula in force is the advanced operation of the edit function.
bool AdvancedOfEditFunction() {
    // No flag records that the formula came from the edit function: the text it would have now is
    // compared with the stored text. A formula typed by hand with the same text counts as well.
    std::string applied = AdvancedFormula(AdvancedOperation(), EditFunctionSource);
    FormulaEdit edit;
    // Passing through the tokens gives the text the spelling the editor would produce, so that a
    // difference in form alone doesn't spoil the match. If it can't be tokenized, the plain text
    // is compared.
    if (Expr_Tokenize(edit, applied) == 0) applied = Expr_FormulaText(edit);
    const StoredFormula& stored = AdvancedMathSettings.formula;
    // The length is bounded by the array, so a formula that fills it without a terminating zero is
    // still read within it.
    return applied == std::string_view(stored.data(), ::strnlen(stored.data(), stored.size()));
}

TraceSource AdvancedSource() { return AdvancedOfEditFunction() ? EditFunctionSource : MathSettings.advSource; }

// A change of the edit function carries into an advanced formula made of it.
template <class Change>
void ChangeEditFunction(Change change) {
    // This has to be asked before the change, as the test builds its text from the present edit
    // function. With "Diff(CH1+CH2)" stored and the second channel going to CH3, asking afterwards
    // would compare "Diff(CH1+CH3)", find no match and leave the formula on the old channels.
    const bool followed = AdvancedOfEditFunction();
    change();
    if (followed) ApplyAdvanced(AdvancedOperation(), EditFunctionSource);
    Math_ApplySettings();
}

// The formula keeps the kind of its top operation, in which the square root is one of the functions.
MathOperation AdvancedOperation() {
    // The stored value is compared in FormulaKind's numbering, although the field has the type
    // MathOperation. Kinds other than the square root and the integral read as the derivative, so
    // setting a source while such a formula is in force replaces it with "Diff(...)".
    const auto kind = static_cast<std::uint8_t>(MathSettings.advOperator);
    if (kind == FormulaKind::SquareRoot) return MathOperation::SquareRoot;
    return kind == FormulaKind::Integrate ? MathOperation::Integrate : MathOperation::Differentiate;
}

double AdvancedScale() { return ClampedAt(MathAdvScaleTable, MathSettings.advScaleIndex); }

// Math_SetScaleIndex goes by the type in force, so the type is lent for the call and put back, as
// in SetPositionOf.
void SetAdvancedScale(double value) {
    const MathType before = MathSettings.type;
    MathSettings.type = MathType::Advanced;
    Math_SetScaleIndex(NearestRow(value, AdvScaleCount, [](int row) { return ClampedAt(MathAdvScaleTable, row); }));
    MathSettings.type = before;
}

// Each entry pairs a getter with a setter. The getters read MathSettings when asked, so changes
// made on the instrument itself show up in the replies.
ScpiCommands ScpiCmd_MathCommands() {
    const ScpiRange positions{-12, 12, OutOfRange::Clamp};
    // The lower end is above zero because NearestRow takes a logarithm. The range is wider than
    // some of the tables, whose end rows then answer for the values beyond them.
    const ScpiRange scales{1e-12, 1e15, OutOfRange::Clamp};
    return {
        {.path = "SELect:MATH",
         .id = 786,
         .summary = "Shows the math waveform, as other instruments ask",
         .family = CommandFamily::Alternative,
         .header = ReplyHeader::InAlternativeSets,
         .takes = {SwitchParam},
         .set = SelectMath,
         .query = [](RemoteInterface& remote) { Scpi_ReplyInteger(remote, MathSettings.shown != 0 ? 1 : 0); }},
        SwitchCommand(
            {.path = "MATH:DISPlay", .summary = "Shows the math waveform"}, [] { return MathSettings.shown != 0; },
            SetShown),
        TextCommand(
            {.path = "MATH:LABel", .summary = "The math waveform's label, up to 8 characters"}, LongestMathLabel,
            [] { return std::string(AnalogLabelTable[MathLabel].text()); }, SetLabel),
        ChoiceCommand(
            {.path = "MATH:TYPe", .summary = "Dual-source math, FFT or advanced math"},
            {{"DUAL", MathType::Dual}, {"FFT", MathType::Fft}, {"ADVanced", MathType::Advanced}},
            [] { return MathSettings.type; }, [](MathType type) { Math_SetType(Index(type)); }),
        ChoiceCommand(
            {.path = "MATH:DUAL:SOURce<1-2>", .summary = "A source of dual-source math"}, Sources,
            [](int which) { return which == 0 ? MathSettings.dualSource1 : MathSettings.dualSource2; },
            [](int which, TraceSource source) {
                // `which` counts from 0, so SOURce1 arrives as 0. The check comes first, so a
                // refused source leaves both sources as they were.
                const ScpiError refused = RefuseMissing(Index(source));
                if (refused == ScpiError::None) Math_SetDualSource(which, Index(source));
                return refused;
            }),
        ChoiceCommand(
            {.path = "MATH:DUAL:OPERator", .summary = "The operator of dual-source math"}, Operators,
            [] { return MathSettings.dualOperator; }, [](MathOperation op) { Math_SetDualOperator(Index(op)); }),
        RealCommand({.path = "MATH:DUAL:POSition", .summary = "Its vertical position, in divisions"}, positions,
                    PositionGetter(MathSettings.position),
                    [](double divisions) { SetPositionOf(MathType::Dual, divisions); }),
        RealCommand({.path = "MATH:DUAL:SCALe", .summary = "Its scale, in units a division"}, scales, DualScale,
                    SetDualScale),
        ChoiceCommand(
            {.path = "MATH:FFT:SOURce", .summary = "The source of the FFT"},
            [] {
                // A copy is extended, since dual-source math shares Sources and must not offer the
                // edit function. The lambda runs once, while the table is being built.
                ScpiChoices choices = Sources;
                choices.push_back({"FUNCtion", EditFunctionSource});
                return choices;
            }(),
            [] { return MathSettings.fftSource; },
            [](TraceSource source) { return Checked(Math_SetFftSource)(Index(source)); }),
        ChoiceCommand(
            {.path = "MATH:FFT:MAG", .summary = "The FFT in dB or in volts rms"},
            {{"DB", FftUnit::Decibel}, {"LINEAR", FftUnit::Linear}}, [] { return MathSettings.fftUnit; },
            [](FftUnit unit) { Math_SetFftUnit(Index(unit)); }),
        ChoiceCommand(
            {.path = "MATH:FFT:WINDow", .summary = "The window of the FFT"},
            {{"HANning", FftWindow::Hanning},
             {"RECTangular", FftWindow::Rectangular},
             {"HAMming", FftWindow::Hamming},
             {"BLAckman", FftWindow::Blackman},
             {"BLACKMANHARRIS", FftWindow::Blackman}},
            [] { return MathSettings.fftWindow; }, [](FftWindow window) { Math_SetFftWindow(Index(window)); }),
        RealCommand({.path = "MATH:FFT:POSition", .summary = "The FFT's vertical position, in divisions"}, positions,
                    PositionGetter(MathSettings.fftPosition),
                    [](double divisions) { SetPositionOf(MathType::Fft, divisions); }),
        RealCommand({.path = "MATH:FFT:SCALe", .summary = "The FFT's scale, in dB or volts a division"}, scales,
                    FftScale, SetFftScale),
        IntegerCommand(
            {.path = "MATH:FFT:HORizontal:SCALe",
             .summary = "The FFT's span: the index of its zoom",
             .learnt = FftSpanLearnt},
            {0, 13, OutOfRange::Clamp}, [] { return std::max<int>(MathSettings.fftSpanIndex, 0); },
            [](int index) {
                // The span goes first, so that the text made after it shows the new value.
                Fft_SetHorizontalScale(index);
                Math_UpdateScaleText();
            }),
        IntegerCommand(
            {.path = "MATH:FFT:HORizontal:POSition",
             .summary = "The FFT's horizontal position, in display points",
             .learnt = FftSpanLearnt},
            {-12'500'000, 12'500'000, OutOfRange::Clamp}, [] { return MathSettings.fftHorizontalPosition; },
            [](int position) {
                Fft_SetHorizontalPosition(position);
                Math_UpdateScaleText();
            }),
        ChoiceCommand(
            {.path = "MATH:ADVanced:SOURce", .summary = "The source of advanced math's one operation"},
            [] {
                ScpiChoices choices = AdvancedSources;
                choices.push_back({"FUNCtion", EditFunctionSource});
                return choices;
            }(),
            AdvancedSource,
            [](TraceSource source) {
                // Refused before a formula is built, so the one in force stays. Otherwise the
                // present operation is kept and the source alone changes: with "Sqrt(CH1)" in
                // force, CH2 gives "Sqrt(CH2)".
                const ScpiError refused = RefuseMissing(Index(source));
                return refused != ScpiError::None ? refused : ApplyAdvanced(AdvancedOperation(), source);
            }),
        ChoiceCommand({.path = "MATH:ADVanced:OPERator", .summary = "Advanced math's one operation on its source"},
                      AdvancedOperators, AdvancedOperation,
                      [](MathOperation operation) { return ApplyAdvanced(operation, AdvancedSource()); }),
        RealCommand({.path = "MATH:ADVanced:POSition", .summary = "Advanced math's vertical position, in divisions"},
                    positions, PositionGetter(MathSettings.position),
                    [](double divisions) { SetPositionOf(MathType::Advanced, divisions); }),
        RealCommand({.path = "MATH:ADVanced:SCALe", .summary = "Advanced math's scale, in its unit a division"}, scales,
                    AdvancedScale, SetAdvancedScale),
        ChoiceCommand(
            {.path = "MATH:ADVanced:EDIT:SOURce<1-2>", .summary = "A channel of the edit function"}, ChannelChoices,
            [](int which) { return which == 0 ? MathSettings.funcSource1 : MathSettings.funcSource2; },
            [](int which, TraceSource source) {
                const ScpiError refused = RefuseMissing(Index(source));
                if (refused != ScpiError::None) return refused;
                // The assignment is passed in as a lambda rather than made here, because
                // ChangeEditFunction has to look at the old edit function first.
                ChangeEditFunction(
                    [&] { (which == 0 ? MathSettings.funcSource1 : MathSettings.funcSource2) = source; });
                return ScpiError::None;
            }),
        ChoiceCommand(
            {.path = "MATH:ADVanced:EDIT:OPERator", .summary = "The operator of the edit function"}, Operators,
            [] { return MathSettings.funcOperator; },
            [](MathOperation op) { ChangeEditFunction([&] { MathSettings.funcOperator = op; }); }),
    };
}
