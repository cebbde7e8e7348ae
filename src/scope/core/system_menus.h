// The ring of system pages of the Utility menu, and the user and education pages that a key sequence opens.
// The calibration code adds the keys of the service levels to the system pages.
#pragma once

void Sys_RegisterSystemPages();

// Select on the first system page: each erases the memories, or the disk, only when the first press of its key armed
// it, and shows its result.
void SysUtil_EraseMemoryConfirm();
void SysUtil_EraseDiskConfirm();

// The keys of the service pages that the options fill: the calibrations of their modules.
namespace ServicePageKey {
inline constexpr int LogicAnalyzerCal = 1;      // page 4
inline constexpr int GeneratorCal = 1;          // page 5
inline constexpr int FunctionGeneratorCal = 2;  // page 5
inline constexpr int MultimeterCal = 3;         // page 5
inline constexpr int PowerSupplyCal = 4;        // page 5
}  // namespace ServicePageKey
