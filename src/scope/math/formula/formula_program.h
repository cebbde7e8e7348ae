// The compiled formula: its keywords in postfix order, with every number moved into a table of constants.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "base/flags.h"
#include "scope/math/formula/formula_edit.h"

inline constexpr int MaxProgramCodes = 150;
// The most values that a program may hold at once while it runs; each may be a whole record.
inline constexpr int MaxFormulaDepth = 8;
// The most channel keywords, and measurements, that the lists beside a program hold.
inline constexpr int MaxChannelSources = 41;
inline constexpr int MaxProgramMeasurements = 20;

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

// What the evaluator writes into the program it runs: the table index of the operation it calls next, and its stack
// of token codes (the marker of the intermediate result among them).
inline constexpr int EvaluatorStackCells = 300;
struct ExprEvaluatorScratch {
    std::uint8_t functionIndex = 0;     // token code - FFT(
    std::uint8_t operatorIndex = 0;     // token code - "+"
    std::uint8_t measurementIndex = 0;  // token code - PK-PK(, or - FRR( for a delay or phase
    std::array<std::int16_t, EvaluatorStackCells> stack{};
};

// A delay or a phase in a formula is read once the measurement thread has ended its next cycle: the evaluator raises
// the request of its kind and waits on its semaphore, which the end of the cycle posts once a request.
enum class MeasurementWait : std::uint8_t {
    Delay = 0x04,  // one of the eight edge delays
    Phase = 0x08,
};
// The request word of a program, which its evaluator and the measurement thread share. It belongs to the program's
// place (advanced math, a data-log row) and not to what was compiled into it: a program copied or compiled into the
// place keeps the word that stands there, with a request that waits on it.
struct ExprRequestFlags {
    FlagWord<MeasurementWait> word;

    ExprRequestFlags() = default;
    ExprRequestFlags(const ExprRequestFlags&) {}
    ExprRequestFlags& operator=(const ExprRequestFlags&) { return *this; }
};

struct ExprProgram {
    std::array<TokenCode, MaxProgramCodes> codes{};
    int length = 0;
    // Written by the evaluator: the operation in progress takes the intermediate result as an operand.
    std::uint8_t intermediateFlag = 0;
    ExprEvaluatorScratch evaluatorScratch;
    std::array<double, MaxProgramCodes> constants{};  // in the order of their codes
    int constantCount = 0;
    ExprRequestFlags requestFlags;
    int depth = 0;  // the most values it holds at once
    std::uint8_t kind = FormulaKind::SingleOperand;
    bool hasScalarOperand = false;  // a number, a variable or a measurement
    // Every CH1..CH4 of the formula, inside measurements or not, in formula order.
    std::array<TokenCode, MaxChannelSources> channelSources{};
    int channelSourceCount = 0;
    // The measurements of the formula in formula order, 0 where there is none, each with the place in
    // `channelSources` of its first channel.
    std::array<std::int16_t, MaxProgramMeasurements> measurements{};
    std::array<std::uint8_t, MaxProgramMeasurements> measurementSources{};
    int measurementCount = 0;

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

// The kind of a formula that begins with the function, "!(" or measurement `code`, and of one whose top-level
// operator is `code`; either gives Compound for the constant code, which stands for several operations, and
// Bracketed for anything else.
std::uint8_t Expr_FunctionResultKind(TokenCode code);
std::uint8_t Expr_OperatorResultKind(TokenCode code);

// The constant store and the exponent folding of the compiler, on the constants of one program: the data-log rows'
// and the advanced math's alike. The store appends a constant: an infinite or NaN value is a syntax error, a full table
// makes the program too large. The folding makes the last two constants, a mantissa and then its exponent, one: the
// mantissa times 10 to the exponent's integer part. The program must hold both; a product beyond the range of a double
// is a syntax error.
std::optional<CompileError> Expr_StoreLogConstant(ExprProgram& row, double value);
std::optional<CompileError> Expr_ApplyLogExponent(ExprProgram& row);

// Checks the formula and compiles it. An empty formula gives an empty program. The advanced math and the data-log
// expressions both compile through it.
CompileResult Expr_CompileTokens(const FormulaEdit& edit);
