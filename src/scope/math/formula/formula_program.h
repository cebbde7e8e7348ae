// The compiled formula: its keywords in postfix order, with every number moved into a table of constants.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "scope/math/formula/formula_edit.h"

inline constexpr int MaxProgramCodes = 150;
// The most values that a program may hold at once while it runs; each may be a whole record.
inline constexpr int MaxFormulaDepth = 8;

// The outermost operation of a formula, which the rest of math uses like the operation of dual-source math.
namespace FormulaKind {
inline constexpr std::uint8_t Plus = 0, Minus = 1, Times = 2, Divide = 3, Fft = 4, Differentiate = 5, Integrate = 6;
inline constexpr std::uint8_t FirstFunction = 7;  // log( .. atan(, by code
inline constexpr std::uint8_t SquareRoot = FirstFunction + (Token::Sqrt - Token::Log);
inline constexpr std::uint8_t Not = 21, Less = 22, NotEqual = 27, And = 28, Or = 29;
inline constexpr std::uint8_t Compound = 30;  // several operations
inline constexpr std::uint8_t SingleOperand = 31;
inline constexpr std::uint8_t FirstMeasurement = 32;  // Pk-Pk( .. Phase(, by code
inline constexpr std::uint8_t Bracketed = 62;         // none of the above, as a formula that begins with "("
}  // namespace FormulaKind

struct ExprProgram {
    std::array<TokenCode, MaxProgramCodes> codes{};
    int length = 0;
    std::array<double, MaxProgramCodes> constants{};  // in the order of their codes
    int constantCount = 0;
    int depth = 0;  // the most values it holds at once
    std::uint8_t kind = FormulaKind::SingleOperand;
    bool hasScalarOperand = false;  // a number, a variable or a measurement

    std::span<const TokenCode> program() const { return {codes.data(), static_cast<std::size_t>(length)}; }
};

enum class CompileError : std::uint8_t {
    Syntax,    // not a well-formed formula
    TooLarge,  // more codes, or more values at once, than a program holds
};

struct CompileResult {
    std::optional<ExprProgram> program;
    CompileError error = CompileError::Syntax;
};

// How tightly an operator binds: 0 the comparisons and the logic operators, 1 "+" and "-", 2 "*" and "/";
// BracketPrecedence for a function, a variable, "(", "!(" or a measurement, which an operator never takes apart; -1
// for any other code.
inline constexpr int BracketPrecedence = 8;
int Expr_Precedence(TokenCode code);

// Whose program it is: the advanced math takes the kind of its formula from the program, the data-log rows do not
// have one.
enum class CompileFor : std::uint8_t { AdvancedMath, DataLog };

// Checks the formula and compiles it. An empty formula gives an empty program.
CompileResult Expr_ToPostfix(const FormulaEdit& edit, CompileFor target = CompileFor::AdvancedMath);
