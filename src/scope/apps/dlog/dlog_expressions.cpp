#include "scope/apps/dlog/dlog_expressions.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "scope/math/formula/formula.h"
#include "scope/math/formula/formula_edit.h"
#include "scope/math/formula/variable_menu.h"
#include "scope/math/formula_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr int MantissaKey = VariableMantissaKey;

// The formula being edited, read from the stored text when its editor opens.
FormulaEdit Edited;
int EditedRow = 0;

std::string StoredText(int row) {
    return std::string(Expr_StoredText(DlogExpressions.formulas[static_cast<std::size_t>(row)]));
}

void OpenFormula(int row) {
    EditedRow = row;
    Expr_ClearFormula(Edited);
    Expr_Tokenize(Edited, StoredText(row));
    Expr_UpdateAllowedKeywords(Edited);
    Expr_RequestEditorRedraw();
}

// The edited formula replaces the stored one of its row and is compiled for the next recording; one that does not
// compile is kept as typed, and says so.
bool ApplyRow(int row, const std::string& text) {
    StoredFormula& stored = DlogExpressions.formulas[static_cast<std::size_t>(row)];
    stored.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), stored.size() - 1), stored.begin());
    if (Expr_CompileLogExpression(Edited, row) != FormulaApplyError::None) Msg_Show(Message::SettingsConflict);
    return true;
}

std::string KeywordName(TokenCode code) {
    return code < KeywordCount ? std::string(FormulaKeywordTable[code].name) : std::string{};
}

constexpr int ApplyKey = 1, BackspaceKey = 2, ClearKey = 3;

SideMenuDef FormulaMenu(SideMenu id, const char* title, int row) {
    return {.id = id,
            .title = title,
            .keys = {{
                // The formula as it stands, under the key that applies it.
                {.label = N_("Apply"),
                 .value = [] { return Expr_FormulaText(Edited); },
                 .greyed = [] { return !Expr_IsComplete(Edited); },
                 .press = [] { Expr_LogFormulaMenuKey(ApplyKey); }},
                {.label = N_("Backspace"), .press = [] { Expr_LogFormulaMenuKey(BackspaceKey); }},
                {.label = N_("Clear"), .press = [] { Expr_LogFormulaMenuKey(ClearKey); }},
                {.label = N_("Keyword"), .value = [] { return KeywordName(Edited.selected); }, .marked = true},
                {.label = N_("Back"), .opens = SideMenu::DataLogExpressions},
            }},
            // The knob picks among the keywords that may follow, Select appends the one picked.
            .knob = [](int count) { Expr_StepKeywordSelection(Edited, std::clamp(count, -1, 1)); },
            .select = [] { Expr_RequestKeywordAppend(Edited); },
            .opened = [row] { OpenFormula(row); },
            .editLed = true};
}

// VAR1 or VAR2 of the data log, by the side menu that edits it.
ExprVariable& VariableOf(SideMenu menu) {
    return DlogExpressions.variables[menu == SideMenu::DataLogValue2Edit ? 1 : 0];
}

}  // namespace

void Expr_LogFormulaMenuKey(int key) {
    switch (key) {
    case ApplyKey:
        if (!Expr_IsComplete(Edited)) return;
        Expr_ApplyEditedFormula();
        return Menu_GoToSideMenu(SideMenu::DataLogExpressions);
    case BackspaceKey: return Expr_DeleteLastKeyword(Edited);
    case ClearKey: return Expr_ClearFormula(Edited);
    default: return;  // the key of the keyword has nothing to do
    }
}

void Expr_LogVarMenuKey(SideMenu menu, int key) { Expr_PressVariableKey(VariableOf(menu), key); }

void Dlog_RegisterExpressionMenus() {
    Menu_Register(SideMenuDef{
        .id = SideMenu::DataLogExpressions,
        .title = N_("Expression"),
        .keys = {{
            {.label = N_("Exp1()"), .value = [] { return StoredText(0); }, .opens = SideMenu::DataLogExpression1Edit},
            {.label = N_("Exp2()"), .value = [] { return StoredText(1); }, .opens = SideMenu::DataLogExpression2Edit},
            {.label = N_("VAR1"),
             .value = [] { return Expr_VariableText(DlogExpressions.variables[0]); },
             .opens = SideMenu::DataLogValue1Edit,
             .knobKey = MantissaKey},
            {.label = N_("VAR2"),
             .value = [] { return Expr_VariableText(DlogExpressions.variables[1]); },
             .opens = SideMenu::DataLogValue2Edit,
             .knobKey = MantissaKey},
            {.label = N_("Back"), .opens = SideMenu::DataLogItemSetup},
        }}});
    Menu_Register(FormulaMenu(SideMenu::DataLogExpression1Edit, N_("Edit f(x)"), 0));
    Menu_Register(FormulaMenu(SideMenu::DataLogExpression2Edit, N_("Edit f(x)"), 1));
    // Both are edited in the formula editor's window, which names the one it shows.
    Expr_AddEditorTarget({SideMenu::DataLogExpression1Edit, N_("Expression1"), &Edited, FormulaTarget::Expression1,
                          [] { return StoredText(0); }, [](const std::string& text) { return ApplyRow(0, text); }});
    Expr_AddEditorTarget({SideMenu::DataLogExpression2Edit, N_("Expression2"), &Edited, FormulaTarget::Expression2,
                          [] { return StoredText(1); }, [](const std::string& text) { return ApplyRow(1, text); }});
    for (const auto& [menu, title] : {std::pair{SideMenu::DataLogValue1Edit, N_("Variable 1")},
                                      std::pair{SideMenu::DataLogValue2Edit, N_("Variable 2")}}) {
        Menu_Register(Expr_VariableMenu(menu, title, VariableOf, Expr_LogVarMenuKey,
                                        {.label = N_("Back"), .opens = SideMenu::DataLogExpressions}));
    }
}
