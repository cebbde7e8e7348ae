// The formula editor and compiler: idle answers until they are built.
#pragma once

#include <optional>
#include <string>

inline void Expr_RequestRescale() {}
inline int Expr_ResultUnitCode() { return 0; }
inline void Expr_CompileStoredFormula() {}
inline void Expr_ResetEditor() {}
inline void Expr_WatchEditor() {}
inline void Expr_ServiceEditor() {}
inline void Expr_ServiceEditorClose() {}
inline std::optional<std::string> Expr_BoxText() { return {}; }
inline void Math_EvaluateAdvanced() {}
