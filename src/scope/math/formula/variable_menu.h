// The side menu that edits VAR1 or VAR2 of a formula, which advanced math and the data log each have two of.
#pragma once

#include "scope/math/formula_settings.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"

// Keys 1 and 2 move the mantissa's edited digit while the knob edits it; key 3 holds the mantissa, key 4 the exponent.
inline constexpr int VariableMantissaKey = 3, VariableExponentKey = 4;

// The variable that side menu `id` edits, and the handler of that menu's keys 1..4.
using VariableOfMenu = ExprVariable& (*)(SideMenu id);
using VariableKeyHandler = void (*)(SideMenu id, int key);

// Keys 1..4 as above, each press handed to `press`, and `back` on key 5.
SideMenuDef Expr_VariableMenu(SideMenu id, const char* title, VariableOfMenu variable, VariableKeyHandler press,
                              MenuItemRecord back);
