// The menu of the Option key. Each option that is fitted adds its own key to it with Menu_RegisterKey.
#pragma once

#include "scope/seams/option_hooks.h"

// The keys of the Option menu, from the left, and who fills each.
namespace OptionKey {
inline constexpr int LogicAnalyzer = 1;      // the logic analyzer
inline constexpr int Generator = 2;          // the built-in generator
inline constexpr int SpectrumAnalyzer = 3;   // this menu's own
inline constexpr int Multimeter = 4;         // the meter
inline constexpr int PowerSupply = 5;        // the supply
inline constexpr int ExternalGenerator = 6;  // greyed here; the generator's companion link fills it
inline constexpr int FunctionGenerator = 7;  // the generator's function module
}  // namespace OptionKey
