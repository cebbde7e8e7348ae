// A formula as a list of keywords: read from text, or built one keyword at a time in the editor, which offers only
// the keywords that may follow so that every formula that can be applied is well formed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/flags.h"
#include "scope/math/formula/formula_keywords.h"

inline constexpr int MaxFormulaTokens = 150;
// The editor's text box: 8 pixels a character after a margin of 8. A keyword that would end at this width or beyond
// goes to the second line; a formula wider than the two lines takes no more keywords.
inline constexpr int FormulaCharWidth = 8;
inline constexpr int FormulaSecondLineWidth = 506;
inline constexpr int FormulaMaxWidth = 1002;

enum class NumberFlag : std::uint8_t {
    InNumber = 0x01,  // the number has a "." or an "E"
    AfterPoint = 0x02,
    Fraction = 0x04,  // digits follow the "."
    AfterExponent = 0x08,
    ExponentDigits = 0x10,  // a sign or digits follow the "E"
};
enum class MeasureFlag : std::uint8_t { InArguments = 0x01, Single = 0x02, TwoSource = 0x04 };

// What the keywords since the last operator belong to.
enum class GroupState : std::uint8_t { Operand, SingleArgument, TwoArguments, Fraction, Exponent, Unset = 255 };

// A slot that holds no token has 255 for its code, its class and its length.
inline constexpr std::uint8_t EmptyTokenLength = 255;

struct FormulaToken {
    TokenCode code = Token::None;
    KeywordClass kind = KeywordClass::EmptySlot;  // the class of the keyword
    std::uint8_t length = EmptyTokenLength;       // of its name, in characters
    bool open = true;                             // the formula that ends with this token is not yet complete
};

// The keywords of a formula, with the context that decides what may follow them.
struct FormulaTokenList {
    std::array<FormulaToken, MaxFormulaTokens> tokens{};
    int count = 0;
    int last = -1;  // the index of the last token
    int depth = 0;  // open brackets at the end

    // The state of the number and the measurement that the last tokens belong to.
    std::array<GroupState, MaxFormulaTokens> groups{};
    int group = 0;
    bool groupOpen = false;
    Flags<NumberFlag> number;
    Flags<MeasureFlag> measure;

    FormulaTokenList() { groups.fill(GroupState::Unset); }
};

// The formula in the spelling of the keyword table, and how the editor lays it out: 8 pixels a character after a
// margin of 8, a keyword that would end at pixel 506 or beyond on the second line.
struct FormulaText {
    std::string display;
    int length = 0;  // characters
    int width = FormulaCharWidth;
    std::string line1, line2;
    bool twoLines = false;
    bool relayout = false;  // the editor must swap between its one-line and its two-line layout
};

// What the editor keeps while it builds a formula: the keywords that may follow, and the one the knob has selected.
struct FormulaEditState {
    int openBrackets = 0, closeBrackets = 0;       // keywords that open a bracket, and ")"
    std::array<bool, KeywordCount> enabled{true};  // until the first update, only CH1 (code 0) may be appended
    TokenCode firstEnabled = Token::Ch1, lastEnabled = Token::Ch1;
    // The lengths of the runs of disabled keywords, in code order, which the knob steps over.
    std::array<std::uint8_t, KeywordCount> disabledRuns{};
    int disabledRunCount = 0;
    TokenCode selected = Token::Ch1;
    TokenCode previous = Token::Ch1;
    // Where the editor last drew each keyword in its grid, in characters of 9 pixels from the grid's left edge.
    std::array<std::int16_t, KeywordCount> columns{};
};

// One formula as it is read and edited: the math waveform's and each data-log expression's have their own.
struct FormulaEdit : FormulaTokenList, FormulaEditState {
    FormulaText text;
};

// The formula that the editor and every reading of a stored formula share.
inline FormulaEdit FormulaTokens;

// The class of the keyword that the editor has selected.
KeywordClass Expr_KeywordClass(const FormulaEdit& edit);

// Reads a text, without regard to case or to whether it is complete, into the token list and its text. 0 when the
// whole text was read; -1 when a part of it is not a keyword, when it holds "FFT(" or the channels that this model
// lacks, or when it has too many keywords: the list then holds what was read. The selected keyword is the last one
// read; which keywords may follow is left to the editor (Expr_UpdateAllowedKeywords).
int Expr_Tokenize(FormulaEdit& edit, std::string_view text);

// The formula in the spelling of the keyword table.
const std::string& Expr_FormulaText(const FormulaEdit& edit);

// FFT( is never offered, nor the channels that the model lacks.
bool Expr_IsKeywordUnavailable(TokenCode code);

// Whether the formula may be applied: it has keywords and the last of them completes it.
bool Expr_IsComplete(const FormulaEdit& edit);

// The editing operations of the editor. Appending takes the selected keyword, and refuses one that is not enabled or
// for which there is no room. True when the formula is to be drawn again: always when `append` is clear, which only
// redraws, and after a keyword was appended. Each change opens the side menu again, whose apply key greys while the
// formula is incomplete, and asks the editor to draw the formula and its grid again.
bool Expr_AppendKeyword(FormulaEdit& edit, bool append);
void Expr_DeleteLastKeyword(FormulaEdit& edit);
void Expr_ClearFormula(FormulaEdit& edit);
// An empty list, as a formula is read or cleared; the selection and the layout stay as they are.
void Expr_EmptyTokenList(FormulaEdit& edit);

// Recomputes which keywords may follow, and where each stands in the editor's grid; a selection that is no longer
// allowed moves to the first that is. `paint`, when given, draws each keyword that the model offers as it is visited.
using KeywordPainter = std::function<void(TokenCode code, bool enabled)>;
void Expr_UpdateAllowedKeywords(FormulaEdit& edit, const KeywordPainter& paint = {});
void Expr_SetKeywordEnabled(FormulaEdit& edit, TokenCode code, bool enabled);
// How many runs of disabled keywords end before `code`.
int Expr_CountDisabledRuns(const FormulaEdit& edit, int code);

// Moves the selection by one enabled keyword: a positive step towards the first, wrapping at either end; the editor's
// highlight follows.
void Expr_StepKeywordSelection(FormulaEdit& edit, int step);
