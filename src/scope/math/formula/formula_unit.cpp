// Units of formula results.
#include "scope/math/formula/formula_unit.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

using enum UnitCode;

struct UnitName {
    UnitCode unit;
    const char* text;
};
constexpr UnitName UnitNames[]{
    {Seconds, "s"},
    {Hertz, "Hz"},
    {Volts, "V"},
    {VoltSquared, "VV"},
    {VoltPerVolt, "V/V"},
    {Degrees, "°"},
    {Amperes, "A"},
    {AmpereSquared, "AA"},
    {VoltPerAmpere, "V/A"},
    {AmperePerAmpere, "A/A"},
    {AmperePerVolt, "A/V"},
    {Percent, "%"},
    {Watts, "W"},
    {WattVolts, "WV"},
    {WattAmperes, "WA"},
    {WattsPerVolt, "W/V"},
    {WattsPerAmpere, "W/A"},
};

struct Pair {
    UnitCode a, b, result;
};
constexpr Pair Products[]{
    {Volts, Volts, VoltSquared},       {Volts, Amperes, Watts},       {Amperes, Volts, Watts},
    {Amperes, Amperes, AmpereSquared}, {Watts, Volts, WattVolts},     {Volts, Watts, WattVolts},
    {Watts, Amperes, WattAmperes},     {Amperes, Watts, WattAmperes},
};
constexpr Pair Quotients[]{
    {Volts, Volts, VoltPerVolt},         {Volts, Amperes, VoltPerAmpere}, {Amperes, Volts, AmperePerVolt},
    {Amperes, Amperes, AmperePerAmpere}, {Watts, Volts, WattsPerVolt},    {Watts, Amperes, WattsPerAmpere},
};

UnitCode Lookup(std::span<const Pair> table, UnitCode a, UnitCode b) {
    for (const Pair& pair : table) {
        if (pair.a == a && pair.b == b) return pair.result;
    }
    return Unknown;
}

bool Timed(const FormulaUnit& unit) { return unit.timeSuffix[0] != '\0'; }

// An angle scaled by a level or a number stays an angle.
bool ScalesAnAngle(UnitCode angle, UnitCode by) {
    return angle == Degrees && (by == Number || by == Volts || by == Amperes);
}

FormulaUnit Combine(TokenCode op, FormulaUnit a, FormulaUnit b) {
    if (Timed(a) || Timed(b) || !(IsArithmetic(op))) return {Unknown};
    const bool aNumber = a.unit == Number, bNumber = b.unit == Number;
    // Two plain numbers make a plain number, which takes the unit of what it is combined with later.
    if (aNumber && bNumber) return {Number};
    switch (op) {
    case Token::Plus:
    case Token::Minus:
        if (aNumber) return b;
        if (bNumber || a.unit == b.unit) return a;
        return {Unknown};
    case Token::Times:
        if (aNumber) return b;
        if (bNumber) return a;
        if (ScalesAnAngle(a.unit, b.unit) || ScalesAnAngle(b.unit, a.unit)) return {Degrees};
        return {Lookup(Products, a.unit, b.unit)};
    default:
        if (bNumber) return a;
        if (aNumber) return {Unknown};
        if (ScalesAnAngle(a.unit, b.unit)) return {Degrees};
        return {Lookup(Quotients, a.unit, b.unit)};
    }
}

FormulaUnit OfFunction(TokenCode code, FormulaUnit x) {
    // Only a level or a power has a meaning over time.
    const bool known = (x.unit == Volts || x.unit == Amperes || x.unit == Watts) && !Timed(x);
    switch (code) {
    case Token::Intg: return known ? FormulaUnit{x.unit, "s"} : FormulaUnit{Unknown};
    case Token::Diff: return known ? FormulaUnit{x.unit, "/s"} : FormulaUnit{Unknown};
    case Token::Sqrt:
        if (Timed(x)) return {Unknown};
        return {x.unit == VoltSquared ? Volts : x.unit == AmpereSquared ? Amperes : Unknown};
    case Token::Asin:
    case Token::Acos:
    case Token::Atan: return Timed(x) ? FormulaUnit{Unknown} : FormulaUnit{Degrees};
    // A ratio, a logarithm or an exponential is a plain number, shown as "?" but combined as a constant is.
    case Token::Sin:
    case Token::Cos:
    case Token::Tan:
    case Token::Log:
    case Token::Ln:
    case Token::Exp: return Timed(x) ? FormulaUnit{Unknown} : FormulaUnit{Number};
    default: return {Unknown};
    }
}

FormulaUnit OfMeasurement(TokenCode code, FormulaUnit argument) {
    switch (Expr_MeasurementItem(code)) {
    case MeasItemId::Area:
    case MeasItemId::CycleArea: return {argument.unit, "s"};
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
    default: return IsTwoSourceMeasurement(code) ? FormulaUnit{Seconds} : argument;
    }
}

}  // namespace

const char* Expr_UnitText(UnitCode unit) {
    for (const UnitName& name : UnitNames) {
        if (name.unit == unit) return name.text;
    }
    return "?";
}

FormulaUnit Expr_OperationUnit(TokenCode code, FormulaUnit left, FormulaUnit right) {
    if (IsFunction(code) || code == Token::Not) return OfFunction(code, left);
    if (IsMeasurement(code)) return OfMeasurement(code, left);
    return Combine(code, left, right);
}

FormulaUnit Expr_ResolveUnit(const ExprProgram& program, const std::function<UnitCode(int source)>& sourceUnit) {
    std::array<FormulaUnit, MaxFormulaDepth> stack{};
    int depth = 0;
    for (TokenCode code : program.program()) {
        if (IsSource(code)) {
            stack[depth++] = {sourceUnit(code)};
        } else if (IsVariable(code) || code == Token::Constant) {
            stack[depth++] = {Number};
        } else if (IsFunction(code) || code == Token::Not || IsSingleMeasurement(code)) {
            stack[depth - 1] = Expr_OperationUnit(code, stack[depth - 1]);
        } else {
            // A delay or a phase is measured between two channels; an operator combines two operands.
            stack[depth - 2] = Expr_OperationUnit(code, stack[depth - 2], stack[depth - 1]);
            --depth;
        }
    }
    if (depth == 0) return {};
    return stack[0].unit == Number ? FormulaUnit{Unknown} : stack[0];
}

std::string Expr_AdvScaleValueText(int index) {
    constexpr std::array<const char*, 9> Prefixes{"p", "n", "u", "m", "", "k", "M", "G", "T"};
    constexpr std::array<int, 3> Mantissas{2, 5, 10};
    // 2e-12 is 2 p; every three steps is a decade, and every three decades the next prefix.
    const int decade = index / 3;
    const int prefix = (decade + (index % 3 == 2 ? 1 : 0)) / 3;
    int value = Mantissas[index % 3];
    if (index % 3 == 2) value = 1;
    for (int d = (decade + (index % 3 == 2 ? 1 : 0)) % 3; d > 0; --d) value *= 10;
    return std::to_string(value) + Prefixes[std::min<std::size_t>(prefix, Prefixes.size() - 1)];
}
