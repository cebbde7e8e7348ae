// Advanced math by formula, as the rest of the instrument sees it: applying a formula, running it on the records,
// the unit and scale of its result, and the editor.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/flags.h"
#include "platform/threads.h"
#include "scope/acq/code.h"
#include "scope/acq/source.h"
#include "scope/math/formula/formula_eval.h"
#include "scope/math/formula/formula_unit.h"
#include "scope/math/formula_settings.h"

// The applied program. It is read and replaced under MathDataMutex: the acquisition thread holds that lock while it
// evaluates, the UI thread while it puts a compiled program in place.
inline ExprProgram AdvancedMathProgram;
// Compiles the formula into `program`, the advanced-math program (replaced under MathDataMutex), which the math kind of
// the formula and a new auto-range follow. A formula that does not compile, or an empty one, leaves the program as it
// was.
CompileResult Expr_ToPostfix(const FormulaEdit& edit, ExprProgram& program);

// The state of advanced math's evaluation, on the acquisition thread.
inline ExprEvalState AdvancedMathState;

enum class FormulaApplyError : std::uint8_t { None, Unreadable, Malformed, TooLarge };

// Reads, checks and compiles a formula and makes it the applied one. On any error nothing changes.
FormulaApplyError Expr_ApplyFormula(std::string_view text);

// Compiles the formula of the settings, as after start-up or a recall; a formula that does not compile gives way to
// the one in force.
void Expr_CompileStoredFormula();
// A recalled formula is not evaluated straight away: it is parked until the user asks for it in the formula editor,
// and the default formula is applied.
void Expr_ParkFormula();
// Brings back the formula that the last recall parked, or the default one.
void Expr_ReloadStoredFormula();
// Keeps an applied formula as the one that Recall of the editor brings back.
void Expr_StoreFormula(std::string_view text);

// The next two conversions keep the scale but rebuild its text (the math display switched on).
void Expr_RestartAutoRange();
// A scale change of a source: as Expr_RestartAutoRange, and a derivative, an integral or a square root of the source
// takes the scale that follows from the source's.
void Expr_RequestRescale();
// A new formula or variable: the next two conversions choose the scale.
void Expr_ArmAutoRange();

// The unit of the result, with the time a derivative or an integral gave it, and its code of the unit texts.
FormulaUnit Expr_ResultUnit();
int Expr_ResultUnitCode();
// Writes the scale of advanced math with the unit of its result into MathScaleText ("500mV", "2Vs") and gives the
// unit's code; None for an empty formula, which leaves the text as it was.
int Expr_ResolveUnitText();
// The formula, for the math box while advanced math shows one.
std::optional<std::string> Expr_BoxText();

struct AdvancedMathResult {
    FormulaFailure failure = FormulaFailure::None;
    bool evaluated = false;                 // false: the outputs keep their codes
    int length = 0;                         // points of the math record
    TraceSource source = TraceSource::Ch1;  // whose time base it has
};

// The math stage of advanced math: the formula on the records into the math record, with the errors of the stage,
// and the math traces made from it.
void Math_EvaluateAdvanced();

// The waits of a delay or a phase (MeasurementWait): advanced math asks on the request word of its program and waits
// on its semaphore; each data-log row asks on its own program's word, and the rows share one semaphore.
inline platform::Semaphore MathMeasurementSemaphore;
inline platform::Semaphore DlogMeasurementSemaphore;
// The request word of data-log row 0 or 1.
FlagWord<MeasurementWait>& Expr_LogRequestFlags(int row);
// How long a waiter waits for the end of a cycle (one lasts 100 ms at most): one not served in two withdraws its
// request and reads on.
inline std::chrono::milliseconds MeasurementCycleWait{200};
// At the end of every measurement cycle: each pending request is taken and its waiter let go, of the math formula and
// of the data-log expressions.
void Math_ReleaseMeasurementWait();
void Dlog_ReleaseExpressionWaits();
// A scale that the automatic choice took gets its text; once the choice has used up its passes, the scale it left is
// applied as a scale step of none applies it: a settings pass, the scale texts, the cursor readouts and the search
// over math. The acquisition thread asks for them and the UI thread does them in its next turn, since the texts, the
// readouts and the search are the UI thread's.
void Math_ServiceAutoRangeEnd();
// The knob on the scale of advanced math: a positive step to the next smaller scale.
void Expr_StepAdvScaleIndex(int step);

// Runs the applied formula on the current records into screen codes: the main window's, and in the zoom display
// mode the zoom window's too. The caller holds MathDataMutex.
AdvancedMathResult Expr_EvaluateWaveProgram(std::span<std::uint16_t> main, std::span<std::uint16_t> zoom);

// The two expressions of the data log, rows 0 and 1, and their value now (600 and invalid when it has none). A row is
// compiled from the keywords of its formula and then evaluated once; a formula that does not compile leaves the row's
// program as it was.
// The rows, their evaluation states and values are guarded by DlogExprMutex: the compile holds it while it compiles a
// row and evaluates it, and a caller of the evaluation holds it around each.
using LogValue = ScalarOutcome;
inline std::mutex DlogExprMutex;
FormulaApplyError Expr_CompileLogExpression(const FormulaEdit& tokens, int row);
LogValue Expr_EvaluateLogExpression(int row);
// The evaluation proper of a row, on the sources that the row's evaluation took: its result and whether it is invalid.
ScalarOutcome Expr_EvaluateScalarProgram(int row);

// VAR1 and VAR2: a step of the knob on the mantissa's edited digit or on the exponent.
void Expr_StepNumberField(ExprVariable& variable, bool exponent, int step);
void Expr_MoveEditedDigit(ExprVariable& variable, int step);
// Keys 1..4 of a variable's menu: 1 and 2 move the edited digit of the mantissa while the knob edits it, 3 gives the
// knob to the mantissa and 4 to the exponent.
void Expr_PressVariableKey(ExprVariable& variable, int key);
// A variable's texts: its mantissa "+01.2345", the character of it that is being edited, and "M 1.2345" over "E -3".
std::string Expr_MantissaText(const ExprVariable& variable);
int Expr_MantissaCursor(const ExprVariable& variable);
std::string Expr_VariableText(const ExprVariable& variable);

// The editor: the redraw dispatch keeps it open while one of its menus is, and serves its redraws.
// Each target is a formula the window edits while its side menu is shown, under its title; the editor reads the
// target's stored text in as it opens, and notes it as pending until that formula is applied. `apply` makes the text of
// the target's edit its formula, and says whether it took it.
enum class SideMenu : std::int32_t;
struct FormulaEdit;
enum class FormulaTarget : std::uint8_t { AdvancedMath = 0x01, Expression1 = 0x02, Expression2 = 0x04 };
struct FormulaEditorTarget {
    SideMenu menu;
    const char* title;  // marked with N_
    FormulaEdit* edit;
    FormulaTarget bit;
    std::string (*storedText)();
    bool (*apply)(const std::string& text);
};
void Expr_AddEditorTarget(const FormulaEditorTarget& target);
// Apply of the editor's menus: the formula of every pending target that is complete becomes that target's own (the
// advanced-math formula, a data-log expression), each applied one is pending no longer, and the window closes. True
// when every pending target took its formula; an incomplete one changes nothing.
bool Expr_ApplyEditedFormula();
// After a change of a target's formula: its text and the grid are drawn again.
void Expr_RequestEditorRedraw();
// After a step of the knob: the highlight moves.
void Expr_RequestHighlightMove();
// The Select key: the selected keyword is appended on the editor's next turn, or at once while no window shows it.
void Expr_RequestKeywordAppend(FormulaEdit& edit);
// A target's formula was applied: when the editor was opened on it, it is pending no longer and the window closes.
void Expr_FormulaApplied(FormulaTarget target);
void Expr_ResetEditor();
void Expr_WatchEditor();
void Expr_ServiceEditor();
void Expr_ServiceEditorClose();
void Expr_RegisterMenus();
// Keys 1..4 of the formula editor's menu: apply, backspace, clear, and recall the formula last applied.
void Expr_FormulaMenuKey(int key);
// Keys 1..4 of the menus of VAR1 and VAR2, on the variable of `menu`.
void Expr_VarMenuKey(SideMenu menu, int key);
