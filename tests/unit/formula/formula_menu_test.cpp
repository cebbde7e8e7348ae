// The formula editor's side menus, worked with the knob and the keys alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/casts.h"
#include "scope/acq/handshake.h"
#include "scope/math/formula/formula.h"
#include "scope/math/formula/formula_edit.h"
#include "scope/math/formula_settings.h"
#include "scope/math/math_settings.h"
#include "scope/ui/key_face.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"

namespace {

struct EditorMenu : testing::Test {
    void SetUp() override {
        Menu_RegisterAll();
        MenuState.bottom = MenuState.pendingBottom = BottomMenu::Math;
        MenuState.side = MenuState.pendingSide = SideMenu::MathExpressionEdit;
        Expr_Tokenize(FormulaTokens, "");
    }
    // Turns the knob until `keyword` is selected, then presses Select.
    void Pick(std::string_view keyword) {
        for (int turns = 0; FormulaKeywordTable[FormulaTokens.selected].name != keyword; ++turns) {
            ASSERT_LT(turns, KeywordCount) << keyword << " is not offered";
            Menu_DispatchKnob(-1);
        }
        Menu_SelectKeyAction();
    }
};

TEST_F(EditorMenu, BuildsAndAppliesAFormula) {
    Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), 3);  // clear
    EXPECT_TRUE(Menu_IsSideItemGreyed(1)) << "nothing to apply";
    for (const char* keyword : {"Abs(", "CH2", "-", "1", ".", "5", ")", "*", "VAR1"}) Pick(keyword);
    EXPECT_EQ(Expr_FormulaText(FormulaTokens), "Abs(CH2-1.5)*VAR1");
    Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), 2);  // backspace
    Pick("CH1");
    ASSERT_FALSE(Menu_IsSideItemGreyed(1));
    Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), 1);
    EXPECT_STREQ(AdvancedMathSettings.formula.data(), "Abs(CH2-1.5)*CH1");
    EXPECT_EQ(MenuState.pendingSide, SideMenu::MathExpression);
    EXPECT_EQ(MathSettings.advOperator, static_cast<MathOperation>(FormulaKind::Compound));

    // A recall parks the formula; "Recall" brings it back.
    Expr_ParkFormula();
    EXPECT_STREQ(AdvancedMathSettings.formula.data(), "CH1+CH1");
    MenuState.side = MenuState.pendingSide = SideMenu::MathExpressionEdit;
    Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), 4);
    EXPECT_STREQ(AdvancedMathSettings.formula.data(), "Abs(CH2-1.5)*CH1");
}

// An applied formula leaves no number or measurement half-read behind, and the editor's layout starts at its margin.
TEST_F(EditorMenu, AnAppliedFormulaEndsTheNumberItWasReading) {
    ASSERT_EQ(Expr_Tokenize(FormulaTokens, "Mean(CH1)*1.5"), 0);
    ASSERT_TRUE(FormulaTokens.number.any());
    ASSERT_GT(FormulaTokens.text.width, FormulaCharWidth);
    Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), 1);
    ASSERT_STREQ(AdvancedMathSettings.formula.data(), "Mean(CH1)*1.5");
    EXPECT_FALSE(FormulaTokens.number.any());
    EXPECT_FALSE(FormulaTokens.measure.any());
    EXPECT_EQ(FormulaTokens.text.width, FormulaCharWidth);
}

// A complete formula that the compiler refuses is neither applied nor kept for "Recall": Recall brings back the last
// formula that was applied.
TEST_F(EditorMenu, AFormulaTooLargeToCompileIsNotKeptForRecall) {
    Expr_Tokenize(FormulaTokens, "CH2*2");
    Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), 1);
    ASSERT_STREQ(AdvancedMathSettings.formula.data(), "CH2*2");
    MenuState.side = MenuState.pendingSide = SideMenu::MathExpressionEdit;
    std::string many = "CH1";
    for (int i = 0; i < MaxChannelSources; ++i) many += "+CH1";
    ASSERT_EQ(Expr_Tokenize(FormulaTokens, many), 0);
    ASSERT_FALSE(Menu_IsSideItemGreyed(1));
    Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), 1);
    EXPECT_STREQ(AdvancedMathSettings.formula.data(), "CH2*2");
    EXPECT_EQ(MenuState.pendingSide, SideMenu::MathExpressionEdit) << "the editor stays open on it";
    Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), 4);
    EXPECT_STREQ(AdvancedMathSettings.formula.data(), "CH2*2");
}

// Apply in a data-log expression's editor stores and compiles that row alone; an advanced-math edit left unapplied
// before stays unapplied.
TEST_F(EditorMenu, ApplyingAnExpressionSetsOnlyItsRow) {
    const auto savedExpressions = DlogExpressions.formulas;
    const auto savedFormula = AdvancedMathSettings.formula;
    const auto store = [](int row, std::string_view text) {
        DlogExpressions.formulas[static_cast<std::size_t>(row)].fill('\0');
        std::ranges::copy(text, DlogExpressions.formulas[static_cast<std::size_t>(row)].begin());
    };
    store(0, "CH1");
    store(1, "CH2");
    Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), 3);  // advanced math's edit cleared, not applied
    Pick("CH3");

    constexpr SideMenu Expression2 = SideMenu::DataLogExpression2Edit;
    MenuState.bottom = MenuState.pendingBottom = BottomMenu::DataLogMain;
    MenuState.side = MenuState.pendingSide = Expression2;
    Menu_Definition(Expression2).opened();
    Menu_DispatchKey(MenuKind::Side, Index(Expression2), 2);  // backspace: the stored CH2 is gone
    const MenuItemRecord& keyword = Menu_KeyOf(Expression2, 4);
    for (int turns = 0; keyword.value() != "CH4"; ++turns) {
        ASSERT_LT(turns, KeywordCount) << "CH4 is not offered";
        Menu_DispatchKnob(-1);
    }
    Menu_SelectKeyAction();
    Menu_DispatchKey(MenuKind::Side, Index(Expression2), 1);
    EXPECT_STREQ(DlogExpressions.formulas[1].data(), "CH4");
    EXPECT_STREQ(DlogExpressions.formulas[0].data(), "CH1");
    EXPECT_STREQ(AdvancedMathSettings.formula.data(), savedFormula.data());
    EXPECT_EQ(MenuState.pendingSide, SideMenu::DataLogExpressions);
    DlogExpressions.formulas = savedExpressions;
}

// The Advanced Math key of the math menu makes the formula in the settings the program, with the kind of its result.
TEST_F(EditorMenu, TheAdvancedMathKeyCompilesTheStoredFormula) {
    Acq_BecomeServer();  // no acquisition thread serves the pass that the type key asks for
    const MathSettingsRecord math = MathSettings;
    Expr_ApplyFormula("Abs(CH2)");
    AdvancedMathSettings.formula.fill('\0');
    std::ranges::copy(std::string_view("CH1+CH2"), AdvancedMathSettings.formula.begin());
    MathSettings.type = MathType::Dual;
    MenuState.side = MenuState.pendingSide = SideMenu::Math;
    Menu_DispatchKey(MenuKind::Bottom, Index(BottomMenu::Math), 3);
    EXPECT_EQ(MathSettings.type, MathType::Advanced);
    EXPECT_EQ(std::vector<int>(AdvancedMathProgram.program().begin(), AdvancedMathProgram.program().end()),
              (std::vector<int>{0, 1, 26}));
    EXPECT_EQ(MathSettings.advOperator, MathOperation::Plus);
    MathSettings = math;
}

// The mantissa key shows eight characters with the sign first; a negative zero shows no sign, padded with a zero.
// The exponent key shows the bare number under its label.
TEST_F(EditorMenu, TheVariableKeysShowTheMantissaAndTheExponent) {
    MenuState.side = MenuState.pendingSide = SideMenu::MathVariable1;
    ExprVariable& v = AdvancedMathSettings.variables[0];
    const ExprVariable saved = v;
    const MenuItemRecord& mantissa = Menu_KeyOf(SideMenu::MathVariable1, 3);
    for (const auto& [value, negative, shown] : {std::tuple{1.5f, 0, "+01.5000"}, std::tuple{-12.25f, 1, "-12.2500"},
                                                 std::tuple{0.0f, 1, "000.0000"}, std::tuple{0.0f, 0, "+00.0000"}}) {
        v.mantissa = value;
        v.negative = static_cast<decltype(v.negative)>(negative);
        EXPECT_EQ(mantissa.value(), shown);
    }
    v.exponent = -3;
    EXPECT_EQ(Menu_KeyOf(SideMenu::MathVariable1, 4).value(), "-3");
    v = saved;
}

// The mantissa stands without a field; only the character under the edited digit has one, and the arrows move it
// over the digits and past the point.
TEST_F(EditorMenu, TheMantissaShowsItsEditCursorOnTheEditedDigit) {
    MenuState.side = MenuState.pendingSide = SideMenu::MathVariable1;
    ExprVariable& v = AdvancedMathSettings.variables[0];
    const ExprVariable saved = v;
    v.mantissa = 12.3456f;
    v.negative = 0;
    v.digit = 0;
    constexpr int Left = 1, Right = 2, Mantissa = 3;
    Menu_SetKnobKey(Mantissa);
    const SideMenuDef& menu = Menu_Definition(SideMenu::MathVariable1);
    for (const auto& [step, shown] : {std::pair{0, "+"},
                                      {Right, "1"},
                                      {Right, "2"},
                                      {Right, "3"},
                                      {Right, "4"},
                                      {Right, "5"},
                                      {Right, "6"},
                                      {Left, "5"}}) {
        if (step) Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), step);
        const FaceLayout layout = Menu_LayOutFace(Menu_SideFaceOf(menu, Mantissa, true), 126, 75);
        ASSERT_TRUE(layout.cursor) << shown;
        EXPECT_EQ(layout.cursor->text, shown);
        EXPECT_TRUE(layout.valueBoxes.empty()) << "the rest of the mantissa is plain";
        const auto value = std::ranges::find_if(layout.texts, &FaceLayout::Text::isValue);
        ASSERT_NE(value, layout.texts.end());
        EXPECT_EQ(value->text, "+12.3456");
        const std::size_t at = value->text.find(shown);
        EXPECT_EQ(layout.cursor->x, value->x + Menu_LineWidth(layout.font, value->text.substr(0, at))) << shown;
        EXPECT_LE(layout.cursorBox.x, layout.cursor->x);
        EXPECT_GE(layout.cursorBox.x + layout.cursorBox.width, layout.cursor->x + 1);
    }
    v = saved;
}

// The way a user goes: the VAR key of the advanced math menu hands the knob to the mantissa, whose digit under the
// cursor it then steps; the exponent key takes the knob over for the exponent.
TEST_F(EditorMenu, TheKnobStepsTheDigitUnderTheCursorOfTheOpenedVariable) {
    constexpr int Left = 1, Exponent = 4;
    for (const auto& [varKey, side, index] :
         {std::tuple{2, SideMenu::MathVariable1, 0}, std::tuple{3, SideMenu::MathVariable2, 1}}) {
        ExprVariable& v = AdvancedMathSettings.variables[index];
        const ExprVariable saved = v;
        v = {.digit = 6};
        MenuState.side = MenuState.pendingSide = SideMenu::MathExpression;
        Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), varKey);
        ASSERT_EQ(MenuState.pendingSide, side);
        MenuState.side = side;

        Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), Left);
        Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), Left);  // onto the hundredths
        Menu_DispatchKnob(-1);
        Menu_DispatchKnob(-1);
        Menu_DispatchKnob(1);
        EXPECT_EQ(v.scaledMantissa, 100) << "VAR" << index + 1;
        EXPECT_FLOAT_EQ(v.mantissa, 0.01f);
        EXPECT_EQ(v.exponent, 0);

        Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), Exponent);
        Menu_DispatchKnob(1);
        EXPECT_EQ(v.exponent, -1);
        EXPECT_EQ(v.scaledMantissa, 100) << "the mantissa keeps its value";
        v = saved;
    }
}

// The variables of advanced math and those of the data log have the same keys: the exponent key takes the knob and
// greys the arrows, the mantissa key gives the knob back, and the arrows then move the digit the knob steps.
TEST_F(EditorMenu, EveryVariableMenuHandsTheKnobBetweenMantissaAndExponent) {
    constexpr int Left = 1, Mantissa = 3, Exponent = 4;
    for (const auto& [side, variable] : {std::pair{SideMenu::MathVariable1, &AdvancedMathSettings.variables[0]},
                                         std::pair{SideMenu::MathVariable2, &AdvancedMathSettings.variables[1]},
                                         std::pair{SideMenu::DataLogValue1Edit, &DlogExpressions.variables[0]},
                                         std::pair{SideMenu::DataLogValue2Edit, &DlogExpressions.variables[1]}}) {
        ASSERT_TRUE(Menu_IsRegistered(side)) << Index(side);
        ExprVariable& v = *variable;
        const ExprVariable saved = v;
        v = {.digit = 6};
        MenuState.side = MenuState.pendingSide = side;
        Menu_DispatchKey(MenuKind::Side, Index(side), Exponent);
        EXPECT_EQ(Menu_KnobKey(), Exponent) << Index(side);
        EXPECT_EQ(v.exponentSelected, 1);
        EXPECT_TRUE(Menu_IsSideItemGreyed(Left));
        Menu_DispatchKey(MenuKind::Side, Index(side), Left);
        EXPECT_EQ(v.digit, 6) << "the arrows wait for the mantissa";

        Menu_DispatchKey(MenuKind::Side, Index(side), Mantissa);
        EXPECT_EQ(Menu_KnobKey(), Mantissa);
        EXPECT_EQ(v.exponentSelected, 0);
        Menu_DispatchKey(MenuKind::Side, Index(side), Left);  // onto the thousandths
        EXPECT_EQ(v.digit, 5);
        Menu_DispatchKnob(-1);
        EXPECT_EQ(v.scaledMantissa, 10) << Index(side);
        EXPECT_EQ(Menu_KeyOf(side, Mantissa).value(), "+00.0010");
        v = saved;
    }
}

TEST(FormulaVariable, TheKnobEditsOneDigitOrTheExponentWithinTheirLimits) {
    ExprVariable v;
    v.digit = 2;  // the units
    Expr_StepNumberField(v, false, -1);
    Expr_StepNumberField(v, false, -3);  // one step at a time
    EXPECT_EQ(v.scaledMantissa, 20000);
    EXPECT_FLOAT_EQ(v.mantissa, 2.0f);
    v.digit = 1;
    for (int i = 0; i < 12; ++i) Expr_StepNumberField(v, false, -1);
    EXPECT_EQ(v.scaledMantissa, 100000) << "10.0000 at most";
    v.digit = 2;
    Expr_StepNumberField(v, false, -1);
    EXPECT_EQ(v.scaledMantissa, 100000);
    v.digit = 0;
    Expr_StepNumberField(v, false, -1);
    EXPECT_EQ(v.negative, 1);
    EXPECT_EQ(v.scaledMantissa, -100000);
    v.digit = 1;
    for (int i = 0; i < 12; ++i) Expr_StepNumberField(v, false, -1);
    EXPECT_EQ(v.scaledMantissa, 0) << "no crossing of zero";
    v = {.digit = 6};
    Expr_StepNumberField(v, false, -1);
    for (int i = 0; i < 40; ++i) Expr_StepNumberField(v, true, 1);
    EXPECT_EQ(v.exponent, -18);
    EXPECT_NEAR(v.value, 1e-22, 1e-29);
    for (int i = 0; i < 40; ++i) Expr_StepNumberField(v, true, -1);
    EXPECT_EQ(v.exponent, 15);
    Expr_MoveEditedDigit(v, -9);
    EXPECT_EQ(v.digit, 0);
    Expr_MoveEditedDigit(v, 9);
    EXPECT_EQ(v.digit, 6);
}

}  // namespace
