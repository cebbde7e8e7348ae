// The compiler of formulas: a check of their grammar, then a walk that writes them in postfix order.
//
// From the weakest: the comparisons with "||" and "&&", then "+" and "-", then "*" and "/"; operators of one level
// associate to the left. A sign before an operand subtracts it from, or adds it to, 0; several signs in a row
// count as one.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "scope/math/formula/formula_program.h"

namespace {

// The grammar of a formula, checked before it is compiled: operands joined by operators, a sign before an operand,
// functions and brackets around a formula, measurements around one channel or two, and numbers with an optional
// fraction and exponent. The compiler itself takes any sequence of keywords.
struct FormulaCheck {
    std::span<const FormulaToken> tokens;
    std::size_t at = 0;

    TokenCode peek() const { return at < tokens.size() ? tokens[at].code : Token::None; }
    bool take(TokenCode code) {
        if (peek() != code) return false;
        ++at;
        return true;
    }
    void skipSigns() {
        while (IsSign(peek())) ++at;
    }

    static constexpr int TightestLevel = 2;

    bool expression(int level = 0) {
        if (level > TightestLevel) return unary();
        if (!expression(level + 1)) return false;
        while (Expr_Precedence(peek()) == level) {
            ++at;
            skipSigns();  // a run of signs after an operator folds into it
            if (!expression(level + 1)) return false;
        }
        return true;
    }

    bool unary() {
        skipSigns();
        return primary();
    }

    bool digits() {
        const std::size_t start = at;
        while (IsDigit(peek())) ++at;
        return at > start;
    }

    bool number() {
        digits();
        if (take(Token::Point) && !digits()) return false;
        if (take(Token::Exponent)) {
            if (IsSign(peek())) ++at;
            if (!digits()) return false;
        }
        return true;
    }

    bool channel() { return IsChannel(peek()) && take(peek()); }

    bool primary() {
        const TokenCode code = peek();
        if (IsSource(code) || IsVariable(code)) return take(code);
        if (IsDigit(code)) return number();
        if (code == Token::Open || (IsFunction(code) && code != Token::Fft) || code == Token::Not) {
            ++at;
            return expression() && take(Token::Close);
        }
        if (IsSingleMeasurement(code)) {
            ++at;
            return channel() && take(Token::Close);
        }
        if (IsTwoSourceMeasurement(code)) {
            ++at;
            return channel() && take(Token::Comma) && channel() && take(Token::Close);
        }
        return false;
    }
};

bool IsWellFormed(std::span<const FormulaToken> tokens) {
    FormulaCheck check{.tokens = tokens};
    return check.expression() && check.at == tokens.size();
}

// How many values a code takes from those below it, and leaves one in their place.
int OperandsOf(TokenCode code) {
    if (IsSource(code) || IsVariable(code) || code == Token::Constant) return 0;
    if (IsArithmetic(code) || IsComparison(code) || IsTwoSourceMeasurement(code)) return 2;
    return 1;
}

}  // namespace

std::optional<CompileError> Expr_StoreLogConstant(ExprProgram& row, double value) {
    if (!std::isfinite(value)) return CompileError::Syntax;
    if (row.constantCount >= MaxProgramCodes) return CompileError::TooLarge;
    row.constants[static_cast<std::size_t>(row.constantCount++)] = value;
    return std::nullopt;
}

std::optional<CompileError> Expr_ApplyLogExponent(ExprProgram& row) {
    const int last = row.constantCount - 1;
    const double exponent = std::trunc(row.constants[static_cast<std::size_t>(last)]);
    double& mantissa = row.constants[static_cast<std::size_t>(last - 1)];
    const double power = std::pow(10.0, std::fabs(exponent));
    mantissa = exponent < 0 ? mantissa / power : mantissa * power;
    --row.constantCount;
    if (!std::isfinite(mantissa)) return CompileError::Syntax;
    return std::nullopt;
}

int Expr_Precedence(TokenCode code) {
    if (IsComparison(code)) return 0;
    if (IsSign(code)) return 1;
    if (code == Token::Times || code == Token::Divide) return 2;
    if ((code >= Token::Fft && code <= Token::Var2) || code == Token::Open || code == Token::Not ||
        (code >= Token::PeakToPeak && code != Token::None))
        return BracketPrecedence;
    return -1;
}

// The kind of a formula that begins with the function, "!(" or measurement `code`; 30 for several operations (the
// constant code stands for them), 62 for anything else.
std::uint8_t Expr_FunctionResultKind(TokenCode code) {
    if (code == Token::Fft) return FormulaKind::Fft;
    if (code == Token::Diff) return FormulaKind::Differentiate;
    if (code == Token::Intg) return FormulaKind::Integrate;
    if (code == Token::Not) return FormulaKind::Not;
    if (code == Token::Constant) return FormulaKind::Compound;
    if (IsMeasurement(code)) return static_cast<std::uint8_t>(FormulaKind::FirstMeasurement + code - Token::PeakToPeak);
    if (code >= Token::Log && code <= Token::Atan)
        return static_cast<std::uint8_t>(FormulaKind::FirstFunction + code - Token::Log);
    return FormulaKind::Bracketed;
}

// The kind of a formula whose top-level operator is `code`, with the same two others.
std::uint8_t Expr_OperatorResultKind(TokenCode code) {
    if (code == Token::And) return FormulaKind::And;
    if (code == Token::Or) return FormulaKind::Or;
    if (code == Token::Constant) return FormulaKind::Compound;
    if (code >= Token::Less && code <= Token::NotEqual)
        return static_cast<std::uint8_t>(FormulaKind::Less + code - Token::Less);
    if (IsArithmetic(code)) return static_cast<std::uint8_t>(FormulaKind::Plus + code - Token::Plus);
    return FormulaKind::Bracketed;
}

namespace {

// The compilation: operands go to the program as they come, operators wait on a stack until an operator that binds
// no tighter, or the close of their bracket, comes after them. A number is gathered as text and written, as one
// constant code, when what follows it is taken. Beside the program, the walk tracks where the formula's operations
// stand, which gives its kind: the function or bracket that opens it, overridden by the operator at its first or
// second token; an operation further in, or one after the opening bracket has closed, counts as several (the
// constant code).
struct PostfixCompiler {
    static constexpr std::size_t StackSize = 100;
    // A sign between an operator and its operand takes that operand alone, before any operator after it.
    static constexpr int OperandSignPrecedence = 3;
    struct Entry {
        TokenCode code = Token::None;
        bool operandSign = false;
    };

    std::span<const FormulaToken> tokens;
    ExprProgram& program;
    std::vector<Entry> stack;
    std::string number;
    bool numberPending = false, exponentPending = false;
    int plusCount = 0, minusCount = 0, signRun = 0;
    bool justOpened = false;
    bool tracking = true;  // the opening bracket of the formula is still open
    int nesting = 0;
    TokenCode firstKind = Token::None, topOperator = Token::None;
    int depth = 0;
    std::optional<CompileError> error;

    TokenCode top() const { return stack.empty() ? Token::None : stack.back().code; }
    int topPrecedence() const {
        if (stack.empty()) return Expr_Precedence(Token::None);
        return stack.back().operandSign ? OperandSignPrecedence : Expr_Precedence(stack.back().code);
    }
    TokenCode previous(std::size_t i) const { return i > 0 ? tokens[i - 1].code : Token::None; }

    void fail(CompileError why) {
        if (!error) error = why;
    }

    void emit(TokenCode code) {
        if (program.length >= MaxProgramCodes) return fail(CompileError::TooLarge);
        program.codes[static_cast<std::size_t>(program.length++)] = code;
        depth += 1 - OperandsOf(code);
        program.depth = std::max(program.depth, depth);
    }
    void push(TokenCode code, bool operandSign = false) {
        if (stack.size() >= StackSize) return fail(CompileError::TooLarge);
        stack.push_back({code, operandSign});
    }
    void emitAndPop() {
        emit(top());
        stack.pop_back();
    }

    void storeConstant(double value) {
        if (const auto why = Expr_StoreLogConstant(program, value)) fail(*why);
    }
    double numberValue() const {
        double value = 0;
        const char* end = number.data() + number.size();
        const char* from = number.data() + (!number.empty() && number.front() == '+');
        if (std::from_chars(from, end, value).ptr != end) return std::nan("");
        return value;
    }
    // The mantissa before "E" is a constant of its own until the exponent is read; then the two become one.
    void flush() {
        if (numberPending) {
            storeConstant(numberValue());
            emit(Token::Constant);
            numberPending = false;
            number.clear();
        }
        if (exponentPending && program.constantCount >= 2) {
            exponentPending = false;
            if (const auto why = Expr_ApplyLogExponent(program)) fail(*why);
        }
    }

    void clearSigns() { plusCount = minusCount = signRun = 0; }
    void endsTracking() {
        if (!tracking) firstKind = Token::Constant;
    }

    void operand(TokenCode t) {
        if (IsChannel(t)) {
            if (program.channelSourceCount >= MaxChannelSources) return fail(CompileError::TooLarge);
            program.channelSources[static_cast<std::size_t>(program.channelSourceCount++)] = t;
        }
        flush();
        emit(t);
        clearSigns();
    }

    void open(std::size_t i, TokenCode t) {
        if (IsMeasurement(t)) {
            if (program.measurementCount >= MaxProgramMeasurements) return fail(CompileError::TooLarge);
            const auto entry = static_cast<std::size_t>(program.measurementCount++);
            program.measurements[entry] = t;
            program.measurementSources[entry] = static_cast<std::uint8_t>(program.channelSourceCount);
            program.hasScalarOperand = true;
        }
        if (i == 0) firstKind = t;
        if (tracking) ++nesting;
        justOpened = true;
        push(t);
        clearSigns();
    }

    void close() {
        while (!stack.empty() && topPrecedence() != BracketPrecedence) {
            flush();
            emitAndPop();
        }
        flush();
        if (!stack.empty()) {
            if (top() != Token::Open) emit(top());
            stack.pop_back();
        }
        if (nesting == 1) tracking = false;
        --nesting;
        justOpened = false;
    }

    // The operators on the stack that bind as tightly as `t` or tighter go to the program; a bracket or a function
    // below them stays.
    void popWhileAsTight(TokenCode t) {
        while (Expr_Precedence(t) <= topPrecedence()) {
            if (justOpened || topPrecedence() == BracketPrecedence) {
                justOpened = false;
                return;
            }
            flush();
            emitAndPop();
        }
    }

    // A sign where an operand is due subtracts its operand from, or adds it to, 0: at the start of the formula and
    // after a bracket or a function opens, what follows up to the next operator as weak as it; after another operator,
    // its one operand.
    enum class Leading : std::uint8_t { No, Opening, AfterOperator };
    Leading leadingSign(std::size_t i) const {
        const TokenCode before = previous(i);
        if (i == 0 || OpensBracket(before)) return Leading::Opening;
        if (before == Token::Times || before == Token::Divide || IsComparison(before)) return Leading::AfterOperator;
        return Leading::No;
    }

    void sign(std::size_t i, TokenCode t) {
        (t == Token::Minus ? minusCount : plusCount) += 1;
        const Leading leading = leadingSign(i);
        if (leading != Leading::No) {
            storeConstant(0);
            emit(Token::Constant);
        }
        if (previous(i) == Token::Exponent) {
            exponentPending = true;
            number = t == Token::Minus ? "-" : "+";
            clearSigns();
            return;
        }
        ++signRun;
        if (signRun > 1) {
            // A second sign in a row folds into the operator on the stack.
            const bool opened = justOpened;
            if (opened) push(t);
            if (!stack.empty()) stack.back().code = minusCount % 2 ? Token::Minus : Token::Plus;
            if (opened) {
                justOpened = false;
                return;
            }
            topOperator = i == 1 ? top() : Token::Constant;
            endsTracking();
            return;
        }
        binary(i, t, leading);
    }

    void binary(std::size_t i, TokenCode t, Leading leading = Leading::No) {
        if (!justOpened) topOperator = i <= 1 ? t : Token::Constant;
        if (leading == Leading::No) {
            popWhileAsTight(t);
        } else {
            justOpened = false;  // its 0 is the operand before it: nothing on the stack is complete yet
        }
        push(t, leading == Leading::AfterOperator);
        flush();
        endsTracking();
    }

    void comparison(std::size_t i, TokenCode t) {
        popWhileAsTight(t);
        push(t);
        flush();
        endsTracking();
        if (!justOpened) topOperator = i == 1 ? t : Token::Constant;
    }

    void digit(std::size_t i, TokenCode t) {
        number += static_cast<char>('0' + t - Token::Digit0);
        clearSigns();
        numberPending = true;
        if (previous(i) == Token::Exponent) exponentPending = true;
        program.hasScalarOperand = true;
    }

    void take(std::size_t i, TokenCode t) {
        if (IsSource(t)) return operand(t);
        if (IsVariable(t)) {
            emit(t);
            clearSigns();
            program.hasScalarOperand = true;
            return;
        }
        if (OpensBracket(t)) return open(i, t);
        if (t == Token::Close) return close();
        if (IsSign(t)) return sign(i, t);
        if (IsArithmetic(t)) return binary(i, t);
        if (IsComparison(t)) return comparison(i, t);
        if (IsDigit(t)) return digit(i, t);
        if (t == Token::Point) {
            number += '.';
            clearSigns();
        } else if (t == Token::Exponent) {
            storeConstant(numberValue());
            number.clear();
            numberPending = false;
            clearSigns();
        }
        // A comma separates the channels of a two-source measurement and writes nothing.
    }

    void run() {
        for (std::size_t i = 0; i < tokens.size() && !error; ++i) take(i, tokens[i].code);
        flush();
        while (!stack.empty() && !error) emitAndPop();
        if (program.length == 1)
            program.kind = FormulaKind::SingleOperand;
        else {
            program.kind = FormulaKind::Bracketed;
            if (firstKind != Token::None) program.kind = Expr_FunctionResultKind(firstKind);
            if (topOperator != Token::None) program.kind = Expr_OperatorResultKind(topOperator);
        }
    }
};

}  // namespace

CompileResult Expr_CompileTokens(const FormulaEdit& edit) {
    ExprProgram program;
    const std::span<const FormulaToken> tokens(edit.tokens.data(), static_cast<std::size_t>(edit.count));
    if (tokens.empty()) return {program};
    if (!IsWellFormed(tokens)) return {std::nullopt, CompileError::Syntax};

    PostfixCompiler compiler{.tokens = tokens, .program = program};
    compiler.run();
    if (compiler.error) return {std::nullopt, *compiler.error};
    if (program.depth > MaxFormulaDepth) return {std::nullopt, CompileError::TooLarge};
    return {program};
}
