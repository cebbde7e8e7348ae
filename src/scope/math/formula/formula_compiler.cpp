// The compiler of formulas: a recursive-descent parser that checks the formula and writes it in postfix order.
//
// From the weakest: the comparisons with "||" and "&&", then "+" and "-", then "*" and "/"; operators of one level
// associate to the left. A sign before an operand subtracts it from, or adds it to, 0; several signs in a row
// count as one.
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "scope/math/formula/formula_program.h"

namespace {

struct Node {
    TokenCode code = Token::None;  // an operand, function, measurement or operator; Constant for a number
    double value = 0;
    int first = -1, second = -1;  // operands, by index in the node list
    bool bracketed = false;
    bool folded = false;  // a sign run was folded into this operator
};

struct Parser {
    std::span<const FormulaToken> tokens;
    std::size_t at = 0;
    std::vector<Node> nodes;
    bool failed = false;

    TokenCode peek() const { return at < tokens.size() ? tokens[at].code : Token::None; }
    bool take(TokenCode code) {
        if (peek() != code) return false;
        ++at;
        return true;
    }
    int fail() {
        failed = true;
        return -1;
    }
    int add(Node node) {
        nodes.push_back(node);
        return static_cast<int>(nodes.size()) - 1;
    }

    // A run of signs: the sign it amounts to.
    TokenCode signRun() {
        int minus = 0;
        while (IsSign(peek())) minus += tokens[at++].code == Token::Minus;
        return minus % 2 ? Token::Minus : Token::Plus;
    }

    // Comparisons and the logic operators share the weakest level, so that "CH1>0||CH2>0" reads as
    // "((CH1>0)||CH2)>0": operators of one level are taken from left to right.
    static constexpr int TightestLevel = 2;

    int expression(int level = 0) {
        if (level > TightestLevel) return unary();
        int left = expression(level + 1);
        while (!failed && Expr_Precedence(peek()) == level) {
            TokenCode op = tokens[at++].code;
            bool folded = false;
            if (IsSign(op) && IsSign(peek())) {
                --at;
                op = signRun();
                folded = true;
            }
            const int right = expression(level + 1);
            left = add({.code = op, .first = left, .second = right, .folded = folded});
        }
        return failed ? -1 : left;
    }

    int unary() {
        if (!IsSign(peek())) return primary();
        const TokenCode sign = signRun();
        const int zero = add({.code = Token::Constant, .value = 0});
        return add({.code = sign, .first = zero, .second = primary()});
    }

    int number() {
        std::string text;
        const auto digits = [&] {
            const std::size_t start = text.size();
            while (IsDigit(peek())) text += static_cast<char>('0' + tokens[at++].code - Token::Digit0);
            return text.size() > start;
        };
        digits();
        if (take(Token::Point)) {
            text += '.';
            if (!digits()) return fail();
        }
        if (take(Token::Exponent)) {
            text += 'e';
            if (IsSign(peek())) text += tokens[at++].code == Token::Minus ? '-' : '+';
            if (!digits()) return fail();
        }
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{} || end != text.data() + text.size()) return fail();
        return add({.code = Token::Constant, .value = value});
    }

    int channel() { return IsChannel(peek()) ? add({.code = tokens[at++].code}) : fail(); }

    int primary() {
        const TokenCode code = peek();
        if (IsSource(code) || IsVariable(code)) return add({.code = tokens[at++].code});
        if (IsDigit(code)) return number();
        if (code == Token::Open) {
            ++at;
            const int inside = expression();
            if (failed || !take(Token::Close)) return fail();
            nodes[inside].bracketed = true;
            return inside;
        }
        if ((IsFunction(code) && code != Token::Fft) || code == Token::Not) {
            ++at;
            const int argument = expression();
            if (failed || !take(Token::Close)) return fail();
            return add({.code = code, .first = argument});
        }
        if (IsSingleMeasurement(code)) {
            ++at;
            const int argument = channel();
            if (failed || !take(Token::Close)) return fail();
            return add({.code = code, .first = argument});
        }
        if (IsTwoSourceMeasurement(code)) {
            ++at;
            const int first = channel();
            if (failed || !take(Token::Comma)) return fail();
            const int second = channel();
            if (failed || !take(Token::Close)) return fail();
            return add({.code = code, .first = first, .second = second});
        }
        return fail();
    }
};

struct Emitter {
    const std::vector<Node>& nodes;
    ExprProgram& program;
    int depth = 0;
    bool overflow = false;

    void emit(TokenCode code, int change) {
        if (program.length >= MaxProgramCodes) {
            overflow = true;
            return;
        }
        program.codes[program.length++] = code;
        depth += change;
        program.depth = std::max(program.depth, depth);
    }

    void node(int index) {
        const Node& n = nodes[index];
        if (n.first >= 0) node(n.first);
        if (n.second >= 0) node(n.second);
        if (overflow) return;
        if (n.code == Token::Constant) {
            program.constants[program.constantCount++] = n.value;
            emit(Token::Constant, 1);
        } else if (IsSource(n.code) || IsVariable(n.code)) {
            emit(n.code, 1);
        } else {
            const int operands = (n.first >= 0) + (n.second >= 0);
            emit(n.code, 1 - operands);
        }
    }
};

}  // namespace

int Expr_Precedence(TokenCode code) {
    if (IsComparison(code)) return 0;
    if (IsSign(code)) return 1;
    if (code == Token::Times || code == Token::Divide) return 2;
    if ((code >= Token::Fft && code <= Token::Var2) || code == Token::Open || code == Token::Not ||
        (code >= Token::PeakToPeak && code != Token::None))
        return BracketPrecedence;
    return -1;
}

namespace {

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

// The kind of a formula by where its operations stand: the function, "!(" or measurement that opens it, overridden
// by the operator at its first or second token; an operation further in, or one after the opening bracket has closed,
// counts as several (the constant code). The result of a single code is the single operand.
std::uint8_t ResultKindOf(std::span<const FormulaToken> tokens, int programLength) {
    constexpr TokenCode None = Token::None;
    TokenCode firstKind = None, topOperator = None;
    bool justOpened = false, tracking = true;
    int nesting = 0, signRun = 0;
    const auto endsTracking = [&] {
        if (!tracking) firstKind = Token::Constant;
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TokenCode t = tokens[i].code;
        const bool afterExponent = i > 0 && tokens[i - 1].code == Token::Exponent;
        if (IsSource(t) || IsVariable(t) || IsDigit(t) || t == Token::Point || t == Token::Exponent) {
            signRun = 0;
        } else if (IsFunction(t) || t == Token::Open || t == Token::Not || IsMeasurement(t)) {
            if (i == 0) firstKind = t;
            if (tracking) ++nesting;
            justOpened = true;
            signRun = 0;
        } else if (t == Token::Close) {
            if (nesting == 1) tracking = false;
            --nesting;
            justOpened = false;
        } else if (IsArithmetic(t)) {
            if (IsSign(t) && afterExponent) {
                signRun = 0;
                continue;
            }
            if (IsSign(t)) ++signRun;
            if (signRun > 1) {
                // A second sign in a row folds into the first.
                if (justOpened) {
                    justOpened = false;
                    continue;
                }
                topOperator = i == 1 ? t : Token::Constant;
                endsTracking();
                continue;
            }
            if (!justOpened) topOperator = i <= 1 ? t : Token::Constant;
            justOpened = false;  // the opener on the stack takes the operator in
            endsTracking();
        } else if (IsComparison(t)) {
            justOpened = false;
            endsTracking();
            topOperator = i == 1 ? t : Token::Constant;
        }
    }
    if (programLength == 1) return FormulaKind::SingleOperand;
    std::uint8_t kind = FormulaKind::Bracketed;
    if (firstKind != None) kind = Expr_FunctionResultKind(firstKind);
    if (topOperator != None) kind = Expr_OperatorResultKind(topOperator);
    return kind;
}

}  // namespace

CompileResult Expr_ToPostfix(const FormulaEdit& edit, CompileFor target) {
    ExprProgram program;
    const std::span<const FormulaToken> tokens(edit.tokens.data(), static_cast<std::size_t>(edit.count));
    if (tokens.empty()) return {program};

    Parser parser{.tokens = tokens};
    const int root = parser.expression();
    if (parser.failed || parser.at != tokens.size()) return {std::nullopt, CompileError::Syntax};

    Emitter emitter{parser.nodes, program};
    emitter.node(root);
    if (emitter.overflow || program.depth > MaxFormulaDepth) return {std::nullopt, CompileError::TooLarge};
    if (target == CompileFor::AdvancedMath) program.kind = ResultKindOf(tokens, program.length);
    program.hasScalarOperand = std::ranges::any_of(tokens, [](const FormulaToken& token) {
        return IsDigit(token.code) || IsVariable(token.code) || IsMeasurement(token.code);
    });
    return {program};
}
