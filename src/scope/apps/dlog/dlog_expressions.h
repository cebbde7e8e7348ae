// The menus that edit the data log's two expressions, Exp1() and Exp2(), keyword by keyword, and their two numbers.
#pragma once

#include <cstdint>

void Dlog_RegisterExpressionMenus();

enum class SideMenu : std::int32_t;
// Keys 1..3 of an expression's editor menu: apply, backspace and clear.
void Expr_LogFormulaMenuKey(int key);
// Keys 1..4 of the menus of the data log's VAR1 and VAR2, on the variable of `menu`.
void Expr_LogVarMenuKey(SideMenu menu, int key);
