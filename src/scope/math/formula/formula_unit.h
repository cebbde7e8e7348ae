// The unit of a formula's result, found by running the program over units instead of values.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "scope/math/formula/formula_program.h"

// Codes of the unit texts that the readouts share: indexes into their table.
enum class UnitCode : int {
    Seconds = 4,
    Hertz = 10,
    Volts = 16,
    VoltSquared = 26,
    VoltPerVolt = 31,
    Degrees = 33,
    Amperes = 36,
    AmpereSquared = 49,
    VoltPerAmpere = 54,
    AmperePerAmpere = 58,
    AmperePerVolt = 62,
    Unknown = 66,
    Percent = 123,
    Watts = 129,
    WattVolts = 136,
    WattAmperes = 143,
    WattsPerVolt = 150,
    WattsPerAmpere = 157,
    Number = -2,  // a constant or a variable, which takes the unit of what it is combined with
    None = -1,
};

const char* Expr_UnitText(UnitCode unit);

// A unit, and the time that a function of time multiplied or divided it by ("Vs", "V/s").
struct FormulaUnit {
    UnitCode unit = UnitCode::None;
    const char* timeSuffix = "";
};

// How an operand enters the tables of result units: as a level in volts or amperes, as a plain number (a constant, a
// variable, a ratio), as a power or an angle that the tables leave out, or not at all (an unknown unit, or a unit that
// the operation cannot combine).
enum class FormulaOperandKind : int { Volts = 0, Amperes = 1, Other = 2, NoTable = -2, Incompatible = -1 };

// Operands the walk over units keeps at most; the compiler's programs need no more than MaxFormulaDepth of them.
inline constexpr std::size_t UnitStackDepth = 300;

// What the walk over a program knows at one code: the operands of the operation in hand with their kinds, and
// whether a function of time or an inverse trigonometric function has been met, which leave every later
// combination without a unit.
struct UnitState {
    FormulaUnit left, right;
    FormulaOperandKind leftKind = FormulaOperandKind::Incompatible, rightKind = FormulaOperandKind::Incompatible;
    bool timeSuffixUsed = false;
    bool inverseTrigUsed = false;
    std::array<FormulaUnit, UnitStackDepth> stack{};
    int depth = 0;
};

// Sets the kinds of the two operands of a binary operation `code`, from their units in `state`.
void Expr_OperandKinds(TokenCode code, UnitState& state);

// The unit of what one code of a program gives: a function or a measurement of `state.left`, or an operator between
// `state.left` and `state.right` with the kinds that Expr_OperandKinds gave them.
FormulaUnit Expr_OperationUnit(TokenCode code, const UnitState& state);

// The unit of the result; None for an empty program. `sourceUnit` gives Volts or Amperes for a source 0..7.
FormulaUnit Expr_ResolveUnit(const ExprProgram& program, const std::function<UnitCode(int source)>& sourceUnit);

// "500m", "2k": the volts (or other units) per division of a scale index of advanced math, without the unit.
std::string Expr_AdvScaleValueText(int index);
