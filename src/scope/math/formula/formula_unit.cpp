// Units of formula results.
#include "scope/math/formula/formula_unit.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "scope/math/formula/formula_eval.h"
#include "scope/measure/unit_texts.h"

namespace {

using enum UnitCode;

// The volts (or other units) a division of each advanced-math scale index, in 1-2-5 steps from 2p to 500T.
constexpr std::array<std::string_view, AdvScaleCount> AdvScaleValueTexts{
    "2p",   "5p",   "10p",  "20p",  "50p",  "100p", "200p", "500p", "1n",   "2n",   "5n",   "10n",  "20n",  "50n",
    "100n", "200n", "500n", "1u",   "2u",   "5u",   "10u",  "20u",  "50u",  "100u", "200u", "500u", "1m",   "2m",
    "5m",   "10m",  "20m",  "50m",  "100m", "200m", "500m", "1",    "2",    "5",    "10",   "20",   "50",   "100",
    "200",  "500",  "1k",   "2k",   "5k",   "10k",  "20k",  "50k",  "100k", "200k", "500k", "1M",   "2M",   "5M",
    "10M",  "20M",  "50M",  "100M", "200M", "500M", "1G",   "2G",   "5G",   "10G",  "20G",  "50G",  "100G", "200G",
    "500G", "1T",   "2T",   "5T",   "10T",  "20T",  "50T",  "100T", "200T", "500T",
};

bool Timed(const FormulaUnit& unit) { return unit.timeSuffix[0] != '\0'; }

bool IsLevelOrNumber(UnitCode unit) { return unit == Volts || unit == Amperes || unit == Number; }

// The row or column of a level or a plain number in the tables below.
FormulaOperandKind TableKind(UnitCode unit) {
    switch (unit) {
    case Volts: return FormulaOperandKind::Volts;
    case Amperes: return FormulaOperandKind::Amperes;
    case Number:
    case Unknown: return FormulaOperandKind::Other;
    default: return FormulaOperandKind::Incompatible;
    }
}

// Result units by the kinds of the left (row) and the right (column) operand: volts, amperes, a plain number. Two
// plain numbers make a plain number, which takes the unit of what it is combined with later.
using KindTable = std::array<std::array<UnitCode, 3>, 3>;
constexpr KindTable SumUnits{{
    {Volts, Unknown, Volts},
    {Unknown, Amperes, Amperes},
    {Volts, Amperes, Number},
}};
constexpr KindTable ProductUnits{{
    {VoltSquared, Watts, Volts},
    {Watts, AmpereSquared, Amperes},
    {Volts, Amperes, Number},
}};
constexpr KindTable QuotientUnits{{
    {VoltPerVolt, VoltPerAmpere, Volts},
    {AmperePerVolt, AmperePerAmpere, Amperes},
    {Unknown, Unknown, Number},
}};
// A power times or over a level or a number, by the kind of the other operand.
constexpr std::array<UnitCode, 3> PowerProducts{WattVolts, WattAmperes, Watts};
constexpr std::array<UnitCode, 3> PowerQuotients{WattsPerVolt, WattsPerAmpere, Watts};

std::size_t Index(FormulaOperandKind kind) { return static_cast<std::size_t>(kind); }

UnitCode InTable(const KindTable& table, FormulaOperandKind left, FormulaOperandKind right) {
    return table[Index(left)][Index(right)];
}

// An operand of no known unit ("?") counts as a plain number.
FormulaOperandKind KindForSum(UnitCode unit, UnitCode other) {
    if (IsLevelOrNumber(unit) || unit == Unknown) return TableKind(unit);
    // A power or an angle adds to its own unit, to a number or to an operand of no known unit.
    return unit == other || other == Number || other == Unknown ? FormulaOperandKind::NoTable
                                                                : FormulaOperandKind::Incompatible;
}

FormulaOperandKind KindForProduct(UnitCode unit) {
    if (IsLevelOrNumber(unit) || unit == Unknown) return TableKind(unit);
    return unit == Watts || unit == Degrees ? FormulaOperandKind::NoTable : FormulaOperandKind::Incompatible;
}

// A sum with a power or an angle keeps it; a product or quotient of one by a level or a number is in the power tables,
// except that an angle scaled stays an angle. Nothing defines the unit of two of them combined, nor of a level over
// one: those have none.
UnitCode OfPowerOrAngle(TokenCode op, const UnitState& state) {
    const bool leftOut = state.leftKind == FormulaOperandKind::NoTable,
               rightOut = state.rightKind == FormulaOperandKind::NoTable;
    if (op == Token::Plus || op == Token::Minus) return leftOut ? state.left.unit : state.right.unit;
    if (leftOut && rightOut) return Unknown;
    if (op == Token::Divide && rightOut) return Unknown;
    const UnitCode outside = leftOut ? state.left.unit : state.right.unit;
    if (outside == Degrees) return Degrees;
    const std::size_t other = Index(leftOut ? state.rightKind : state.leftKind);
    return op == Token::Times ? PowerProducts[other] : PowerQuotients[other];
}

FormulaUnit Combine(TokenCode op, const UnitState& state) {
    // A comparison or a logical operation gives 0 or 1.
    if (!IsArithmetic(op)) return {Number};
    if (state.timeSuffixUsed) return {Unknown};
    if (state.leftKind == FormulaOperandKind::Incompatible || state.rightKind == FormulaOperandKind::Incompatible)
        return {Unknown};
    if (state.leftKind == FormulaOperandKind::NoTable || state.rightKind == FormulaOperandKind::NoTable)
        return {OfPowerOrAngle(op, state)};
    const KindTable& table = op == Token::Times ? ProductUnits : op == Token::Divide ? QuotientUnits : SumUnits;
    return {InTable(table, state.leftKind, state.rightKind)};
}

FormulaUnit OfFunction(TokenCode code, const UnitState& state) {
    const FormulaUnit& x = state.left;
    // Only a level or a power has a meaning over time.
    const bool known = (x.unit == Volts || x.unit == Amperes || x.unit == Watts) && !Timed(x);
    switch (code) {
    case Token::Intg: return known ? FormulaUnit{x.unit, "s"} : FormulaUnit{Unknown};
    case Token::Diff: return known ? FormulaUnit{x.unit, "/s"} : FormulaUnit{Unknown};
    case Token::Sqrt:
        if (state.timeSuffixUsed || state.inverseTrigUsed) return {Unknown};
        return {x.unit == VoltSquared ? Volts : x.unit == AmpereSquared ? Amperes : Unknown};
    case Token::Asin:
    case Token::Acos:
    case Token::Atan: return state.timeSuffixUsed ? FormulaUnit{Unknown} : FormulaUnit{Degrees};
    // A ratio, a logarithm or an exponential is a plain number, shown as "?" but combined as a constant is.
    case Token::Sin:
    case Token::Cos:
    case Token::Tan:
    case Token::Log:
    case Token::Ln:
    case Token::Exp: return state.timeSuffixUsed ? FormulaUnit{Unknown} : FormulaUnit{Number};
    case Token::Not: return {Number};
    default: return {Unknown};
    }
}

// A level measured has the unit of its source: volts, amperes or none.
UnitCode OfLevel(const FormulaUnit& x) { return x.unit == Volts || x.unit == Amperes ? x.unit : Unknown; }

FormulaUnit OfMeasurement(TokenCode code, const FormulaUnit& x) {
    switch (Expr_MeasurementItem(code)) {
    // An area is the level times seconds.
    case MeasItemId::Area:
    case MeasItemId::CycleArea: return {OfLevel(x), "s"};
    case MeasItemId::RiseOvershoot:
    case MeasItemId::FallOvershoot:
    case MeasItemId::DutyCycle: return {Percent};
    case MeasItemId::Frequency: return {Hertz};
    case MeasItemId::Phase: return {Degrees};
    case MeasItemId::Period:
    case MeasItemId::RiseTime:
    case MeasItemId::FallTime:
    case MeasItemId::PositiveWidth:
    case MeasItemId::NegativeWidth: return {Seconds};
    default: return {IsTwoSourceMeasurement(code) ? Seconds : OfLevel(x)};
    }
}

bool IsUnary(TokenCode code) { return IsFunction(code) || code == Token::Not || IsSingleMeasurement(code); }

void Push(UnitState& state, FormulaUnit unit) {
    if (state.depth < static_cast<int>(state.stack.size())) state.stack[static_cast<std::size_t>(state.depth++)] = unit;
}

// An operand that is missing counts as a plain number.
FormulaUnit Pop(UnitState& state) {
    if (state.depth == 0) return {Number};
    return state.stack[static_cast<std::size_t>(--state.depth)];
}

// What a function of time or an inverse trigonometric function leaves for the codes after it. An area only shows its
// seconds; what is worked out of it after keeps the unit of its level.
void NoteUsed(TokenCode code, UnitState& state) {
    if (code == Token::Intg || code == Token::Diff) state.timeSuffixUsed = true;
    if (code == Token::Asin || code == Token::Acos || code == Token::Atan) state.inverseTrigUsed = true;
}

}  // namespace

// The codes are those of the readouts' unit texts, whose entries are literals and so end in a zero.
const char* Expr_UnitText(UnitCode unit) {
    const int code = static_cast<int>(unit);
    const bool listed = code >= 0 && code < static_cast<int>(UnitTexts.size());
    return UnitTexts[static_cast<std::size_t>(listed ? code : static_cast<int>(Unknown))].data();
}

void Expr_OperandKinds(TokenCode code, UnitState& state) {
    const UnitCode left = state.left.unit, right = state.right.unit;
    switch (code) {
    case Token::Plus:
    case Token::Minus:
        state.leftKind = KindForSum(left, right);
        state.rightKind = KindForSum(right, left);
        break;
    case Token::Times:
    case Token::Divide:
        state.leftKind = KindForProduct(left);
        state.rightKind = KindForProduct(right);
        break;
    default: state.leftKind = state.rightKind = FormulaOperandKind::Incompatible;
    }
}

FormulaUnit Expr_OperationUnit(TokenCode code, const UnitState& state) {
    if (IsFunction(code) || code == Token::Not) return OfFunction(code, state);
    if (IsMeasurement(code)) return OfMeasurement(code, state.left);
    return Combine(code, state);
}

FormulaUnit Expr_ResolveUnit(const ExprProgram& program, const std::function<UnitCode(int source)>& sourceUnit) {
    UnitState state;
    for (TokenCode code : program.program()) {
        if (IsSource(code)) {
            Push(state, {sourceUnit(code)});
        } else if (IsVariable(code) || code == Token::Constant) {
            Push(state, {Number});
        } else if (IsUnary(code)) {
            state.left = Pop(state);
            Push(state, Expr_OperationUnit(code, state));
            NoteUsed(code, state);
        } else {
            // A delay or a phase is measured between two channels; an operator combines two operands.
            state.right = Pop(state);
            state.left = Pop(state);
            Expr_OperandKinds(code, state);
            Push(state, Expr_OperationUnit(code, state));
        }
    }
    if (state.depth == 0) return {};
    const FormulaUnit result = state.stack[0];
    return result.unit == Number ? FormulaUnit{Unknown, result.timeSuffix} : result;
}

std::string Expr_AdvScaleValueText(int index) {
    return std::string(AdvScaleValueTexts[static_cast<std::size_t>(std::clamp(index, 0, AdvScaleCount - 1))]);
}
