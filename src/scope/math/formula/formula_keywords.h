// The vocabulary of formulas: 84 keywords, each a token code, with the spelling that the editor shows and stores.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "scope/measure/measure_items.h"

using TokenCode = std::uint8_t;

// Token codes. A keyword's code is its index in the keyword table; the last three are only used by programs.
namespace Token {
inline constexpr TokenCode Ch1 = 0, Ch2 = 1, Ch3 = 2, Ch4 = 3, Ref1 = 4, Ref4 = 7;
inline constexpr TokenCode Fft = 8, Intg = 9, Diff = 10, Log = 11, Ln = 12, Exp = 13, Sqrt = 14, Abs = 15, Rad = 16,
                           Deg = 17, Sin = 18, Cos = 19, Tan = 20, Asin = 21, Acos = 22, Atan = 23;
inline constexpr TokenCode Var1 = 24, Var2 = 25;
inline constexpr TokenCode Plus = 26, Minus = 27, Times = 28, Divide = 29, Open = 30, Close = 31, Not = 32;
inline constexpr TokenCode Less = 33, Greater = 34, LessOrEqual = 35, GreaterOrEqual = 36, Equal = 37, NotEqual = 38,
                           Or = 39, And = 40;
inline constexpr TokenCode Digit0 = 41, Digit9 = 50, Point = 51, Exponent = 52, Comma = 53;
inline constexpr TokenCode PeakToPeak = 54, Mean = 60, DutyCycle = 74;
inline constexpr TokenCode Frr = 75, Lff = 82, Phase = 83;
inline constexpr TokenCode Constant = 84;  // a number of a compiled program, whose value is in its constant table
inline constexpr TokenCode None = 255;
}  // namespace Token

inline constexpr int KeywordCount = 84;

// What a keyword is, in the order of the rows of the editor's grid.
enum class KeywordClass : std::uint8_t {
    None = 0,
    Source = 3,
    Function = 4,
    Variable = 5,
    Operator = 6,  // arithmetic, brackets, comparison and logic
    Number = 7,    // digits, the decimal point, the exponent and the comma of two-source measurements
    Measurement = 8,
    EmptySlot = 255,  // the class byte of a slot of a token list that holds no token
};

struct FormulaKeyword {
    std::string_view name;  // as shown and stored; matched without regard to case
    std::uint8_t row;       // of the editor's grid, 0..9
    std::uint8_t slot;      // 1-based place in its row
};

extern const std::array<FormulaKeyword, KeywordCount> FormulaKeywordTable;

// The names in upper case, in a table of their own in code order: a text is read by matching it, its letters put in
// upper case, against these. Each fits in 15 bytes with its terminating zero.
inline constexpr std::size_t KeywordMatchSize = 15;
std::string_view Expr_MatchText(TokenCode code);
constexpr char Expr_UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr KeywordClass KeywordClassOf(TokenCode code) {
    if (code <= Token::Ref4) return KeywordClass::Source;
    if (code <= Token::Atan) return KeywordClass::Function;
    if (code <= Token::Var2) return KeywordClass::Variable;
    if (code <= Token::And) return KeywordClass::Operator;
    if (code <= Token::Comma) return KeywordClass::Number;
    if (code < KeywordCount) return KeywordClass::Measurement;
    return KeywordClass::None;
}

constexpr bool IsChannel(TokenCode code) { return code <= Token::Ch4; }
constexpr bool IsSource(TokenCode code) { return code <= Token::Ref4; }
constexpr bool IsFunction(TokenCode code) { return code >= Token::Fft && code <= Token::Atan; }
constexpr bool IsVariable(TokenCode code) { return code == Token::Var1 || code == Token::Var2; }
constexpr bool IsArithmetic(TokenCode code) { return code >= Token::Plus && code <= Token::Divide; }
constexpr bool IsSign(TokenCode code) { return code == Token::Plus || code == Token::Minus; }
constexpr bool IsComparison(TokenCode code) { return code >= Token::Less && code <= Token::And; }
constexpr bool IsDigit(TokenCode code) { return code >= Token::Digit0 && code <= Token::Digit9; }
constexpr bool IsMeasurement(TokenCode code) { return code >= Token::PeakToPeak && code < KeywordCount; }
constexpr bool IsSingleMeasurement(TokenCode code) { return code >= Token::PeakToPeak && code <= Token::DutyCycle; }
constexpr bool IsTwoSourceMeasurement(TokenCode code) { return code >= Token::Frr && code <= Token::Phase; }
// Every keyword whose name ends in "(".
constexpr bool OpensBracket(TokenCode code) {
    return IsFunction(code) || code == Token::Open || code == Token::Not || IsMeasurement(code);
}

// The measurement item that a measurement keyword reads.
MeasItemId Expr_MeasurementItem(TokenCode code);
