// The menus that edit the data log's two expressions, Exp1() and Exp2(), keyword by keyword, and their two numbers.
#pragma once

void Dlog_RegisterExpressionMenus();
