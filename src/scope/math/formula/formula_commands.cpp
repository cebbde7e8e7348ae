// The remote command of the advanced-math formula.
#include "scope/math/formula/formula.h"
#include "scope/remote/commands/families.h"

namespace {

// The longest formula that the command takes.
constexpr std::size_t LongestRemoteFormula = 126;

ScpiError SetFormula(std::string_view text) {
    return Expr_ApplyFormula(text) == FormulaApplyError::None ? ScpiError::None : ScpiError::SettingsConflict;
}

}  // namespace

ScpiCommands ScpiCmd_FormulaCommands() {
    return {
        TextCommand(
            {.path = "MATH:ADVanced:EXPRession", .id = 750, .summary = "The formula of advanced math"},
            LongestRemoteFormula, [] { return std::string(AdvancedMathSettings.formula.data()); }, SetFormula),
    };
}
