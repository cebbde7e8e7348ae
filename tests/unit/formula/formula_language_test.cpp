#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "scope/core/model.h"
#include "scope/math/fft_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/formula/formula_edit.h"
#include "scope/math/formula/formula_eval.h"
#include "scope/math/formula/formula_program.h"
#include "scope/math/formula/formula_unit.h"
#include "scope/math/math_settings.h"
#include "scope/ui/menu.h"
#include "scope/vertical/channel_settings.h"

namespace {

FormulaEdit Read(std::string_view text) {
    FormulaEdit edit;
    EXPECT_EQ(Expr_Tokenize(edit, text), 0) << text;
    return edit;
}

// Selects a keyword and appends it, as the knob and the Select key do.
bool Append(FormulaEdit& edit, TokenCode code) {
    edit.selected = code;
    return Expr_AppendKeyword(edit, true);
}

std::vector<int> Codes(const ExprProgram& program) { return {program.program().begin(), program.program().end()}; }

ExprProgram Compiled(std::string_view text) {
    const CompileResult result = Expr_CompileTokens(Read(text));
    EXPECT_TRUE(result.program) << text;
    return result.program.value_or(ExprProgram{});
}

TEST(FormulaTokenizer, ReadsKeywordsWithoutRegardToCaseAndSpellsThemAsTheTable) {
    const struct {
        const char* text;
        const char* spelled;
    } cases[] = {
        {"ch1+ch2", "CH1+CH2"},           {"ref1*intg(ch2)", "Ref1*Intg(CH2)"},
        {"EXP(CH1)", "Exp(CH1)"},         {"1e3", "1E3"},
        {"ch1<=ch2", "CH1<=CH2"},         {"!(ch1!=2)", "!(CH1!=2)"},
        {"frr(ch1,ch2)", "FRR(CH1,CH2)"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Expr_FormulaText(Read(c.text)), c.spelled) << c.text;
    EXPECT_EQ(Read("EXP(CH1)").tokens[0].code, Token::Exp);
    EXPECT_EQ(Read("1E3").tokens[1].code, Token::Exponent);
    // The text is matched in upper case against the names in upper case.
    EXPECT_EQ(Expr_MatchText(Token::Intg), "INTG(");
    EXPECT_EQ(Expr_MatchText(Token::Ref1), "REF1");
    EXPECT_EQ(Expr_MatchText(Token::Mean + 5), "CYCLEAREA(");
    EXPECT_EQ(Expr_MatchText(Token::None), "");
    for (int code = 0; code < KeywordCount; ++code)
        EXPECT_LT(Expr_MatchText(static_cast<TokenCode>(code)).size(), KeywordMatchSize) << code;
}

TEST(FormulaTokenizer, RefusesWhatIsNotAKeyword) {
    FormulaEdit edit;
    for (const char* text : {"CH1 +CH2", "FFT(CH1)", "!CH1", "CH5", "CH1+Ch2+X", "CH1<===CH2", "CH1!===CH2"}) {
        EXPECT_EQ(Expr_Tokenize(edit, text), -1) << text;
    }
    Sys_AnalogChannelCount = 2;
    EXPECT_EQ(Expr_Tokenize(edit, "CH1+CH3"), -1);
    Sys_AnalogChannelCount = 4;
    EXPECT_EQ(Expr_Tokenize(edit, std::string(200, '1')), -1) << "more keywords than the list holds";
    EXPECT_EQ(edit.count, MaxFormulaTokens);
}

TEST(FormulaTokenizer, PutsWhatPassesTheFirstLineOnTheSecond) {
    const FormulaEdit edit = Read(std::string(70, '1'));
    EXPECT_EQ(edit.text.line1.size(), 62u);  // 8 + 62 x 8 = 504; the next ends at 512
    EXPECT_EQ(edit.text.line2.size(), 8u);
    EXPECT_EQ(edit.text.width, 8 + 70 * 8);
    EXPECT_TRUE(edit.text.twoLines);
    EXPECT_TRUE(edit.text.relayout);
    EXPECT_FALSE(Read(std::string(62, '1')).text.twoLines);
}

TEST(FormulaTokenizer, RecordsEachTokensClassLengthAndBrackets) {
    const FormulaEdit edit = Read("ref1*intg(abs(ch2))");
    const struct {
        TokenCode code;
        KeywordClass kind;
        int length;
        bool open;
    } expected[] = {
        {Token::Ref1, KeywordClass::Source, 4, false},    {Token::Times, KeywordClass::Operator, 1, true},
        {Token::Intg, KeywordClass::Function, 5, true},   {Token::Abs, KeywordClass::Function, 4, true},
        {Token::Ch2, KeywordClass::Source, 3, true},      {Token::Close, KeywordClass::Operator, 1, true},
        {Token::Close, KeywordClass::Operator, 1, false},
    };
    ASSERT_EQ(edit.count, 7);
    for (int i = 0; i < edit.count; ++i) {
        const FormulaToken& token = edit.tokens[static_cast<std::size_t>(i)];
        EXPECT_EQ(token.code, expected[i].code) << i;
        EXPECT_EQ(token.kind, expected[i].kind) << i;
        EXPECT_EQ(token.length, expected[i].length) << i;
        EXPECT_EQ(token.open, expected[i].open) << i;
    }
    // A slot past the last token holds none: 255 for its code, its class and its length.
    EXPECT_EQ(edit.tokens[7].code, Token::None);
    EXPECT_EQ(edit.tokens[7].kind, KeywordClass::EmptySlot);
    EXPECT_EQ(edit.tokens[7].length, EmptyTokenLength);
    EXPECT_EQ(edit.last, 6);
    EXPECT_EQ(edit.openBrackets, 2);
    EXPECT_EQ(edit.closeBrackets, 2);
    EXPECT_EQ(edit.text.length, 19);
    EXPECT_EQ(Expr_KeywordClass(edit), KeywordClass::Operator) << "the last token is the selected keyword";

    // The tokenizer does not weigh brackets: it counts as many closed as opened.
    const FormulaEdit unbalanced = Read("abs(ch1");
    EXPECT_EQ(unbalanced.openBrackets, 1);
    EXPECT_EQ(unbalanced.closeBrackets, 1);
    EXPECT_EQ(Read("").last, -1);
}

// A formula read in as the editor opens on it, which then finds the keywords that may follow.
FormulaEdit Opened(std::string_view text) {
    FormulaEdit edit = Read(text);
    Expr_UpdateAllowedKeywords(edit);
    return edit;
}

// The keywords that the editor offers after a formula.
std::string Offered(std::string_view text) {
    std::string names;
    const FormulaEdit edit = Opened(text);
    for (int code = 0; code < KeywordCount; ++code) {
        if (edit.enabled[code]) names += std::string(FormulaKeywordTable[code].name) + " ";
    }
    return names;
}

TEST(FormulaEditor, OffersOnlyWhatMayFollow) {
    const struct {
        const char* formula;
        const char* offered;
    } cases[] = {
        {"Max(", "CH1 CH2 CH3 CH4 "},
        {"Max(CH1", ") "},
        {"FRR(CH1", ", "},
        {"FRR(CH1,", "CH1 CH2 CH3 CH4 "},
        {"FRR(CH1,CH2", ") "},
        {"1.", "0 1 2 3 4 5 6 7 8 9 "},
        {"1.5", "+ - * / < > <= >= == != || && 0 1 2 3 4 5 6 7 8 9 E "},
        {"(1.5", "+ - * / ) < > <= >= == != || && 0 1 2 3 4 5 6 7 8 9 E "},
        {"(1.5E3", ") 0 1 2 3 4 5 6 7 8 9 "},
        {"1.5E", "+ - 0 1 2 3 4 5 6 7 8 9 "},
        {"1.5E-", "0 1 2 3 4 5 6 7 8 9 "},
        {"1.5E-3", "+ - * / < > <= >= == != || && 0 1 2 3 4 5 6 7 8 9 "},
        {"CH1", "+ - * / < > <= >= == != || && "},
        {"(CH1", "+ - * / ) < > <= >= == != || && "},
        {"-(CH1)", "+ - * / < > <= >= == != || && "},
        // The exponent's digits come first in a formula that begins with a sign too.
        {"-1.5E-", "0 1 2 3 4 5 6 7 8 9 "},
    };
    for (const auto& c : cases) EXPECT_EQ(Offered(c.formula), c.offered) << c.formula;

    const std::string empty = Offered("");
    for (const char* grey : {"* ", ") ", ", ", "FFT("}) EXPECT_EQ(empty.find(grey), std::string::npos) << grey;
    for (const char* offered : {"- ", "( ", "Intg(", "Max("}) EXPECT_NE(empty.find(offered), std::string::npos);
    const std::string afterSine = Offered("sin(");
    EXPECT_EQ(afterSine.find("Intg("), std::string::npos);
    EXPECT_EQ(afterSine.find("Diff("), std::string::npos);
}

TEST(FormulaEditor, BuildsDeletesAndClearsAFormulaKeywordByKeyword) {
    FormulaEdit edit;
    // Before the editor first works out what may follow, CH1 alone may be appended.
    EXPECT_EQ(std::ranges::count(edit.enabled, true), 1);
    EXPECT_TRUE(edit.enabled[Token::Ch1]);
    Expr_ClearFormula(edit);
    EXPECT_FALSE(Append(edit, Token::Times)) << "greyed";
    for (int code : {0, 26, 43, 51, 46}) {  // CH1 + 2 . 5
        EXPECT_TRUE(Append(edit, static_cast<TokenCode>(code)));
    }
    EXPECT_EQ(Expr_FormulaText(edit), "CH1+2.5");
    EXPECT_TRUE(Expr_IsComplete(edit));
    EXPECT_TRUE(Expr_AppendKeyword(edit, false)) << "a redraw only";
    EXPECT_EQ(Expr_FormulaText(edit), "CH1+2.5");
    Expr_DeleteLastKeyword(edit);
    EXPECT_EQ(Expr_FormulaText(edit), "CH1+2.");
    EXPECT_FALSE(Expr_IsComplete(edit));
    EXPECT_EQ(Offered("CH1+2."), "0 1 2 3 4 5 6 7 8 9 ");
    Expr_ClearFormula(edit);
    EXPECT_FALSE(Expr_IsComplete(edit));
    EXPECT_TRUE(Append(edit, Token::Ch1));
    Expr_DeleteLastKeyword(edit);
    EXPECT_EQ(edit.count, 0);
    EXPECT_FALSE(Expr_IsComplete(edit));

    // No room beyond two lines of text.
    Expr_ClearFormula(edit);
    int appended = 0;
    while (Append(edit, Token::Digit9)) ++appended;
    EXPECT_EQ(appended, (FormulaMaxWidth - FormulaCharWidth) / FormulaCharWidth);
}

// Each change of the formula opens the side menu again, so that its apply key follows whether the formula is complete;
// a keyword refused, a redraw only and a deletion from an empty formula change nothing there.
TEST(FormulaEditor, EachChangeOpensTheSideMenuAgain) {
    FormulaEdit edit;
    Expr_ClearFormula(edit);
    const auto reopened = [] { return MenuRequests.take(MenuRequest::OpenSide).test(MenuRequest::OpenSide); };
    EXPECT_TRUE(reopened()) << "clear";
    EXPECT_TRUE(Append(edit, Token::Ch1));
    EXPECT_TRUE(reopened()) << "append";
    EXPECT_FALSE(Append(edit, Token::Ch2));
    EXPECT_FALSE(reopened()) << "a keyword that may not follow";
    EXPECT_TRUE(Expr_AppendKeyword(edit, false));
    EXPECT_FALSE(reopened()) << "a redraw only";
    Expr_DeleteLastKeyword(edit);
    EXPECT_TRUE(reopened()) << "delete";
    Expr_DeleteLastKeyword(edit);
    EXPECT_FALSE(reopened()) << "nothing left to delete";
}

// Deleting a keyword restores the context that it found: the keywords offered afterwards, and after any keywords
// appended again, are those of the shorter formula built afresh.
TEST(FormulaEditor, DeletingAKeywordRestoresTheContextBeforeIt) {
    const char* formulas[] = {
        "CH1+2.5",
        "-1.5E-3*CH2",
        "1.5E+3+2.25",
        "Max(CH1)+Min(CH2)",
        "FRR(CH1,CH2)*2",
        "(CH1+2)*(CH2-3)",
        "sin(CH1)/(1+CH2)",
        "CH1>0.5&&CH2<1",
        "!(CH1>2)",
        "Diff(CH1)-CH2",
        "VAR1*CH1+VAR2",
        "Mean(CH1)*1.5E2",
        "(1.5+CH1)",
        "12.75E12-Ref1",
        "Phase(CH1,CH2)/Freq(CH1)",
        "-CH1*(2+CH2)",
        "Abs((CH1-1.5)*2)",
        "((CH1))",
        "1E-5*Period(CH2)",
        "2.5*(CH1+3.25E-1)",
        "CH1-(2E-3)",
        "(2.5)*CH1",
        // A ")" ends a fraction or an exponent without ending its number: its bracket still counts when it goes.
        "Abs((CH1-1.5)*2)",
        "(CH1*1.5E3)+2",
    };
    const auto offered = [](const FormulaEdit& edit) { return edit.enabled; };
    // Whether the formula was built keyword by keyword or read in as the editor opens on it.
    for (const bool read : {false, true})
        for (const char* formula : formulas) {
            const FormulaEdit whole = Read(formula);
            for (int cut = 1; cut <= whole.count; ++cut) {
                FormulaEdit edit;
                Expr_ClearFormula(edit);
                if (read) {
                    std::string prefix;
                    for (int i = 0; i < cut; ++i) prefix += FormulaKeywordTable[whole.tokens[i].code].name;
                    ASSERT_EQ(Expr_Tokenize(edit, prefix), 0) << prefix;
                } else {
                    for (int i = 0; i < cut; ++i) ASSERT_TRUE(Append(edit, whole.tokens[i].code)) << formula;
                }
                Expr_DeleteLastKeyword(edit);
                FormulaEdit fresh;
                Expr_ClearFormula(fresh);
                for (int i = 0; i < cut - 1; ++i) Append(fresh, whole.tokens[i].code);
                for (int i = cut - 1; i <= whole.count; ++i) {
                    const std::string where = std::string(read ? "read " : "built ") + formula + " cut at " +
                                              std::to_string(cut) + ", rebuilt to " + std::to_string(i);
                    EXPECT_EQ(offered(edit), offered(fresh)) << where;
                    EXPECT_EQ(Expr_IsComplete(edit), Expr_IsComplete(fresh)) << where;
                    if (i == whole.count) break;
                    ASSERT_EQ(Append(edit, whole.tokens[i].code), Append(fresh, whole.tokens[i].code)) << where;
                }
            }
        }
}

TEST(FormulaEditor, TheKnobSkipsGreyKeywordsAndWraps) {
    FormulaEdit edit = Opened("CH1");
    edit.selected = Token::Plus;
    Expr_StepKeywordSelection(edit, 1);
    EXPECT_EQ(edit.selected, Token::And) << "back from the first enabled keyword to the last";
    Expr_StepKeywordSelection(edit, -1);
    EXPECT_EQ(edit.selected, Token::Plus);
    edit.selected = Token::Divide;
    Expr_StepKeywordSelection(edit, -1);
    EXPECT_EQ(edit.selected, Token::Less) << "over the brackets";

    // After an operand: the sources and functions, the brackets, and the number parts and measurements are grey.
    EXPECT_EQ(edit.disabledRunCount, 3);
    EXPECT_EQ(std::vector<int>(edit.disabledRuns.begin(), edit.disabledRuns.begin() + 3),
              (std::vector<int>{26, 3, 43}));
    EXPECT_EQ(Expr_CountDisabledRuns(edit, Token::Close), 1);
    EXPECT_EQ(Expr_CountDisabledRuns(edit, Token::Ch1), 0);
    EXPECT_EQ(edit.firstEnabled, Token::Plus);
    EXPECT_EQ(edit.lastEnabled, Token::And);
    edit.selected = Token::And;
    Expr_StepKeywordSelection(edit, -1);
    EXPECT_EQ(edit.selected, Token::Plus) << "on from the last enabled keyword to the first";

    // Past the first keyword of the grid while the last one is grey: round to the last that is offered.
    FormulaEdit channels = Read("Max(");
    EXPECT_EQ(channels.selected, Token::PeakToPeak + 1) << "the tokenizer leaves the last keyword it read selected";
    Expr_UpdateAllowedKeywords(channels);
    ASSERT_EQ(channels.selected, Token::Ch1) << "the editor moves a selection that may not follow";
    Expr_StepKeywordSelection(channels, 1);
    EXPECT_EQ(channels.selected, Token::Ch4);
}

TEST(FormulaCompiler, WritesFormulasInPostfixOrder) {
    const struct {
        const char* formula;
        std::vector<int> codes;
        int kind;
    } cases[] = {
        {"CH1+CH2", {0, 1, 26}, FormulaKind::Plus},
        {"CH1+CH2*CH3", {0, 1, 2, 28, 26}, FormulaKind::Compound},
        {"(CH1+CH2)*CH3", {0, 1, 26, 2, 28}, FormulaKind::Compound},
        {"(CH1+CH2)", {0, 1, 26}, FormulaKind::Bracketed},
        {"-CH1", {84, 0, 27}, FormulaKind::Minus},
        // The kind goes by where the operations stand: a number of several tokens puts its operator beyond the
        // second token, an operator in a formula that a function opens counts while the function's bracket is open.
        {"2.5E-3*CH1", {84, 0, 28}, FormulaKind::Compound},
        {"CH1+Max(CH2)", {0, 1, 55, 26}, FormulaKind::Plus},
        {"sin(CH1+CH2+CH3)", {0, 1, 26, 2, 26, 18}, FormulaKind::Compound},
        {"sin(CH1+CH2)", {0, 1, 26, 18}, FormulaKind::FirstFunction + Token::Sin - Token::Log},
        {"CH1<CH2", {0, 1, 33}, FormulaKind::Less},
        {"Intg(CH1)", {0, 9}, FormulaKind::Integrate},
        {"Max(CH1)", {0, 55}, 33},
        {"FRR(CH1,CH2)", {0, 1, 75}, 53},
        {"CH1", {0}, FormulaKind::SingleOperand},
        {"VAR1", {24}, FormulaKind::SingleOperand},
        {"CH1--CH2", {0, 1, 26}, FormulaKind::Compound},
        {"CH1*-CH2", {0, 84, 1, 27, 28}, FormulaKind::Compound},
        {"CH1-CH2<CH3&&CH4", {0, 1, 27, 2, 33, 3, 40}, FormulaKind::Compound},
        // Comparisons and logic operators share one level and are taken from left to right.
        {"CH1||CH2>CH3", {0, 1, 39, 2, 34}, FormulaKind::Compound},
        {"CH1>CH2==CH3", {0, 1, 34, 2, 37}, FormulaKind::Compound},
        {"Intg(CH1)+CH2", {0, 9, 1, 26}, FormulaKind::Compound},
        {"2+3*(CH1+CH2)", {84, 84, 0, 1, 26, 28, 26}, FormulaKind::Compound},
        // A leading sign subtracts all that binds tighter than it from 0.
        {"-CH1*CH2", {84, 0, 1, 28, 27}, FormulaKind::Compound},
        {"(--CH1)", {84, 0, 26}, FormulaKind::Compound},
        {"!(-CH1)", {84, 0, 27, 32}, FormulaKind::Not},
        {"CH1<-CH2", {0, 84, 1, 27, 33}, FormulaKind::Compound},
        {"CH1*+-CH2", {0, 84, 1, 27, 28}, FormulaKind::Compound},
        {"CH1/-CH2/CH3", {0, 84, 1, 27, 29, 2, 29}, FormulaKind::Compound},
        // A run of leading signs is of the kind of the one sign it folds to.
        {"-+CH1", {84, 0, 27}, FormulaKind::Minus},
        {"--CH1", {84, 0, 26}, FormulaKind::Plus},
        {"Mean(CH1)-FRR(CH2,CH3)", {0, 60, 1, 2, 75, 27}, FormulaKind::Compound},
    };
    for (const auto& c : cases) {
        const ExprProgram program = Compiled(c.formula);
        EXPECT_EQ(Codes(program), c.codes) << c.formula;
        EXPECT_EQ(program.kind, c.kind) << c.formula;
    }
    EXPECT_DOUBLE_EQ(Compiled("2.5E-3*CH1").constants[0], 0.0025);
    EXPECT_EQ(Compiled("2.5E-3*CH1").constantCount, 1);
    const ExprProgram sum = Compiled("2+3*(CH1+CH2)");
    EXPECT_EQ(sum.constants[0], 2.0);
    EXPECT_EQ(sum.constants[1], 3.0);
    EXPECT_TRUE(Compiled("Max(CH1)+VAR1").hasScalarOperand);
    EXPECT_FALSE(Compiled("CH1+CH2").hasScalarOperand);
    EXPECT_EQ(Compiled("").length, 0);
    EXPECT_DOUBLE_EQ(Compiled("12.5E+2").constants[0], 1250);
    EXPECT_DOUBLE_EQ(Compiled("3E1*2E-1").constants[1], 0.2);
}

// The folding takes the exponent's integer part and refuses a number beyond a double; the store refuses a full table.
TEST(FormulaCompiler, FoldsExponentsIntoTheirMantissaAndStoresOnlyWhatFits) {
    const struct {
        double mantissa, exponent;
        std::optional<double> folded;
    } cases[] = {{2, 3, 2000}, {5, -2, 0.05}, {1.5, 2.9, 150}, {-4, -1.7, -0.4}, {1, 400, std::nullopt}};
    for (const auto& c : cases) {
        ExprProgram row;
        ASSERT_FALSE(Expr_StoreLogConstant(row, c.mantissa));
        ASSERT_FALSE(Expr_StoreLogConstant(row, c.exponent));
        const std::optional<CompileError> error = Expr_ApplyLogExponent(row);
        EXPECT_EQ(row.constantCount, 1) << c.exponent;
        if (c.folded) {
            EXPECT_FALSE(error) << c.exponent;
            EXPECT_DOUBLE_EQ(row.constants[0], *c.folded) << c.exponent;
        } else {
            EXPECT_EQ(error, CompileError::Syntax) << c.exponent;
        }
    }
    ExprProgram full;
    EXPECT_EQ(Expr_StoreLogConstant(full, std::nan("")), CompileError::Syntax);
    for (int i = 0; i < MaxProgramCodes; ++i) ASSERT_FALSE(Expr_StoreLogConstant(full, i));
    EXPECT_EQ(Expr_StoreLogConstant(full, 1), CompileError::TooLarge);
    EXPECT_EQ(full.constantCount, MaxProgramCodes);
}

// Beside the program: every channel of the formula in formula order, and its measurements, each with the place of
// its first channel among them.
TEST(FormulaCompiler, ListsTheChannelsAndTheMeasurementsOfTheFormula) {
    const ExprProgram program = Compiled("CH3+Mean(CH1)*FRR(CH2,CH4)-Max(CH1)+REF1");
    EXPECT_EQ(
        std::vector<int>(program.channelSources.begin(), program.channelSources.begin() + program.channelSourceCount),
        (std::vector<int>{2, 0, 1, 3, 0}));
    ASSERT_EQ(program.measurementCount, 3);
    EXPECT_EQ(program.measurements[0], Token::Mean);
    EXPECT_EQ(program.measurements[1], Token::Frr);
    EXPECT_EQ(program.measurements[2], 55) << "Max(";
    EXPECT_EQ(program.measurements[3], 0);
    EXPECT_EQ(program.measurementSources[0], 1);
    EXPECT_EQ(program.measurementSources[1], 2);
    EXPECT_EQ(program.measurementSources[2], 4);
    EXPECT_EQ(Compiled("REF1+VAR1").channelSourceCount, 0);

    std::string many = "Max(CH1)";
    for (int i = 0; i < MaxProgramMeasurements; ++i) many += "+Max(CH1)";
    const CompileResult result = Expr_CompileTokens(Read(many));
    EXPECT_FALSE(result.program) << "more measurements than the list holds";
    EXPECT_EQ(result.error, CompileError::TooLarge);
    std::string channels = "CH1";
    for (int i = 0; i < MaxChannelSources; ++i) channels += "+CH2";
    EXPECT_EQ(Expr_CompileTokens(Read(channels)).error, CompileError::TooLarge) << "more channels than the list holds";
    EXPECT_TRUE(Expr_CompileTokens(Read(channels.substr(4))).program) << "as many as it holds";
}

TEST(FormulaCompiler, RanksOperatorsBelowFunctionsAndBrackets) {
    const struct {
        TokenCode code;
        int precedence;
    } cases[] = {
        {Token::Less, 0},       {40, 0},           {Token::Plus, 1},   {Token::Minus, 1}, {Token::Times, 2},
        {Token::Divide, 2},     {Token::Fft, 8},   {Token::Var2, 8},   {Token::Open, 8},  {Token::Not, 8},
        {Token::PeakToPeak, 8}, {Token::Phase, 8}, {Token::Close, -1}, {Token::Ch1, -1},  {Token::Comma, -1},
        {Token::None, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Expr_Precedence(c.code), c.precedence) << int{c.code};
}

TEST(FormulaCompiler, RefusesFormulasThatAreNotWellFormed) {
    for (const char* text : {"CH1)", "(CH1", "CH1+", "CH1CH2", "*CH1", "Max(Ref1)", "Max(CH1+CH2)", "FRR(CH1)", "1.",
                             "1E", "sin()", "CH1,CH2", "()", "CH1(CH2)"}) {
        const CompileResult result = Expr_CompileTokens(Read(text));
        EXPECT_FALSE(result.program) << text;
        EXPECT_EQ(result.error, CompileError::Syntax) << text;
    }
    std::string deep;
    for (int i = 0; i < 10; ++i) deep += "CH1+(";
    deep += "CH1" + std::string(10, ')');
    const CompileResult result = Expr_CompileTokens(Read(deep));
    EXPECT_FALSE(result.program);
    EXPECT_EQ(result.error, CompileError::TooLarge);
}

// The advanced math takes a compiled formula whole: its program, its math kind and a new auto-range; a formula that
// does not compile, or an empty one, leaves all three as they were.
TEST(FormulaCompiler, TheAdvancedMathTakesTheProgramItsKindAndANewAutoRange) {
    const ExprProgram savedProgram = AdvancedMathProgram;
    const MathSettingsRecord savedMath = MathSettings;
    MathAutoRangeArmed = false;
    MathAutoRangePasses = 0;
    ASSERT_TRUE(Expr_ToPostfix(Read("Intg(CH1)"), AdvancedMathProgram).program);
    EXPECT_EQ(Codes(AdvancedMathProgram), (std::vector<int>{0, 9}));
    EXPECT_EQ(static_cast<int>(MathSettings.advOperator), 6);
    EXPECT_TRUE(MathAutoRangeArmed);
    EXPECT_EQ(MathAutoRangePasses, 2);

    MathAutoRangeArmed = false;
    for (const char* text : {"CH1+", ""}) {
        EXPECT_FALSE(Expr_ToPostfix(Read(text), AdvancedMathProgram).program) << text;
        EXPECT_EQ(Codes(AdvancedMathProgram), (std::vector<int>{0, 9})) << text;
        EXPECT_EQ(static_cast<int>(MathSettings.advOperator), 6) << text;
        EXPECT_FALSE(MathAutoRangeArmed) << text;
    }
    // The program filled is the one given.
    ExprProgram other;
    ASSERT_TRUE(Expr_ToPostfix(Read("CH1+CH2"), other).program);
    EXPECT_EQ(Codes(other), (std::vector<int>{0, 1, 26}));
    EXPECT_EQ(Codes(AdvancedMathProgram), (std::vector<int>{0, 9}));
    AdvancedMathProgram = savedProgram;
    MathSettings = savedMath;
}

TEST(FormulaUnit, FollowsTheOperandsThroughTheFormula) {
    // CH2 carries a current probe; REF1 holds a waveform of neither unit.
    const auto voltsExceptCh2 = [](int source) {
        if (source == 4) return UnitCode::Unknown;
        return source == 1 ? UnitCode::Amperes : UnitCode::Volts;
    };
    const struct {
        const char* formula;
        const char* unit;
        const char* suffix;
    } cases[] = {
        {"CH1", "V", ""},
        {"CH1*CH3", "VV", ""},
        {"CH1*CH2", "W", ""},
        {"CH1/CH2", "V/A", ""},
        {"Intg(CH1)", "V", "s"},
        {"Diff(CH1)", "V", "/s"},
        {"Freq(CH1)", "Hz", ""},
        {"Dutycycle(CH1)", "%", ""},
        {"Area(CH1)", "V", "s"},
        {"sin(CH1)", "?", ""},
        {"atan(CH1)", "°", ""},
        {"CH1+5", "V", ""},
        {"CH1+CH2", "?", ""},
        {"Sqrt(CH1*CH1)", "V", ""},
        {"Intg(CH1)+CH1", "?", ""},
        {"5", "?", ""},
        {"FRR(CH1,CH2)", "s", ""},
        {"CH1*CH2*CH3", "WV", ""},
        {"Intg(Freq(CH1))", "?", ""},
        {"atan(Intg(CH1))", "?", ""},
        {"Diff(CH1*CH2)", "W", "/s"},
        // An operand of no known unit combines as a plain number: it takes the unit of the other operand.
        {"CH1+CH2+CH1", "V", ""},
        {"Ref1+CH1", "V", ""},
        {"Ref1*CH2", "A", ""},
        {"Ref1*2", "?", ""},
        // A pure number from a function, or from constants alone, combines as a constant does.
        {"sin(CH1)*CH2", "A", ""},
        {"CH1+exp(CH3)", "V", ""},
        {"CH1*(2+3)", "V", ""},
        {"sin(Intg(CH1))*CH1", "?", ""},
        {"Abs(CH1)*CH1", "V", ""},
        // An angle scaled by a level or a number stays an angle; a level over an angle has no unit.
        {"atan(CH1)*CH1", "°", ""},
        {"atan(CH1)/CH2", "°", ""},
        {"atan(CH1)*(CH1+CH3)", "°", ""},
        {"atan(CH1)*2", "°", ""},
        {"CH1/atan(CH2)", "?", ""},
        {"atan(CH1)*atan(CH2)", "?", ""},
        // A power over a level is in the power table; a level over a power has no unit.
        {"CH1*CH2/CH3", "W/V", ""},
        {"CH1*CH2/5", "W", ""},
        {"CH1/(CH1*CH2)", "?", ""},
        // Once a function of time has been met, nothing after it combines to a unit; an area only shows its seconds.
        {"Area(CH1)+CH1", "V", ""},
        {"Area(CH1)*2", "V", ""},
        {"Intg(CH1)*2", "?", ""},
        {"asin(Intg(CH1)*2)", "?", ""},
        // After an inverse trigonometric function a square root has no unit.
        {"CH3*Sqrt(CH1*CH1)", "VV", ""},
        {"atan(CH1)*Sqrt(CH3*CH3)", "°", ""},
        // Each operation takes the operands next to it, however deep the saved results lie.
        {"CH1*CH2+(CH3*CH3)*sin(CH1)", "W", ""},
        {"(CH1+CH1)*(CH3*CH2)", "WV", ""},
        // A comparison gives 0 or 1, a plain number.
        {"CH1*(CH3>0)", "V", ""},
    };
    for (const auto& c : cases) {
        const FormulaUnit unit = Expr_ResolveUnit(Compiled(c.formula), voltsExceptCh2);
        EXPECT_STREQ(Expr_UnitText(unit.unit), c.unit) << c.formula;
        EXPECT_STREQ(unit.timeSuffix, c.suffix) << c.formula;
    }
    EXPECT_EQ(Expr_ResolveUnit(ExprProgram{}, voltsExceptCh2).unit, UnitCode::None);
    EXPECT_EQ(Expr_AdvScaleValueText(0), "2p");
    EXPECT_EQ(Expr_AdvScaleValueText(2), "10p");
    EXPECT_EQ(Expr_AdvScaleValueText(34), "500m");
    EXPECT_EQ(Expr_AdvScaleValueText(35), "1");
    EXPECT_EQ(Expr_AdvScaleValueText(79), "500T");
    // Every text names the scale that its index converts at.
    const std::string prefixes = "pnum kMGT";
    for (int index = 0; index < AdvScaleCount; ++index) {
        const std::string text = Expr_AdvScaleValueText(index);
        const std::size_t digits = text.find_first_not_of("0123456789");
        const double exponent =
            digits == std::string::npos ? 0 : 3.0 * (static_cast<double>(prefixes.find(text[digits])) - 4);
        const double value = std::stod(text.substr(0, digits)) * std::pow(10.0, exponent);
        EXPECT_NEAR(value / MathAdvScaleTable[static_cast<std::size_t>(index)], 1.0, 1e-6) << index << " " << text;
    }
}

// The math box's scale: the value of the scale index and the unit that the channel's probe gives.
TEST(FormulaUnit, TheScaleTextTakesTheUnitOfTheChannelsProbe) {
    const auto savedChannels = Channels;
    const ExprProgram savedProgram = AdvancedMathProgram;
    const MathSettingsRecord savedMath = MathSettings;
    MathSettings.advScaleIndex = 35;
    AdvancedMathProgram = Compiled("CH1");
    for (const auto& [probe, text] : {std::pair{ProbeType::Voltage, "1V"}, std::pair{ProbeType::Current, "1A"},
                                      std::pair{static_cast<ProbeType>(2), "1?"}}) {
        Channels[0].probeType = probe;
        Expr_ResolveUnitText();
        EXPECT_EQ(MathScaleText, text);
    }
    AdvancedMathProgram = ExprProgram{};
    EXPECT_EQ(Expr_ResolveUnitText(), static_cast<int>(UnitCode::None));
    EXPECT_EQ(MathScaleText, "1?") << "no formula leaves the text as it was";
    AdvancedMathProgram = savedProgram;
    MathSettings = savedMath;
    Channels = savedChannels;
}

// A formula that is compiled, at start-up, from the menu or from a setup, brings its unit into the scale text at once;
// while another math type is shown its text stays.
TEST(FormulaUnit, ACompiledFormulaWritesItsUnitIntoTheScaleText) {
    const auto savedChannels = Channels;
    const ExprProgram savedProgram = AdvancedMathProgram;
    const MathSettingsRecord savedMath = MathSettings;
    const auto savedFormula = AdvancedMathSettings;
    Channels[0].probeType = Channels[1].probeType = ProbeType::Voltage;
    MathSettings.advScaleIndex = 35;
    MathSettings.type = MathType::Advanced;
    ASSERT_EQ(Expr_ApplyFormula("CH1*CH2"), FormulaApplyError::None);
    EXPECT_EQ(MathScaleText, "1VV");
    MathSettings.type = MathType::Dual;
    MathScaleText = "2V";
    ASSERT_EQ(Expr_ApplyFormula("Intg(CH1)"), FormulaApplyError::None);
    EXPECT_EQ(MathScaleText, "2V");
    // A recalled setup may say that the math data lock was left held; a compile releases it and clears the mark.
    AdvancedMathSettings.lockLeftMark = 1;
    ASSERT_EQ(Expr_ApplyFormula("CH1"), FormulaApplyError::None);
    EXPECT_EQ(AdvancedMathSettings.lockLeftMark, 0);
    AdvancedMathSettings = savedFormula;
    AdvancedMathProgram = savedProgram;
    MathSettings = savedMath;
    Channels = savedChannels;
}

}  // namespace
