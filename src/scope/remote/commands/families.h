// The rows of each family of commands. Each is defined in the file of that name and listed in command_table.cpp.
#pragma once

#include "scope/remote/commands/shapes.h"

ScpiCommands ScpiCmd_CommonCommands();
ScpiCommands ScpiCmd_SystemCommands();
ScpiCommands ScpiCmd_FormulaCommands();
ScpiCommands ScpiCmd_StorageCommands();
ScpiCommands ScpiCmd_AcquireCommands();
ScpiCommands ScpiCmd_ChannelCommands();
ScpiCommands ScpiCmd_TimebaseCommands();
ScpiCommands ScpiCmd_TriggerCommands();
ScpiCommands ScpiCmd_DisplayCommands();
ScpiCommands ScpiCmd_MeasureCommands();
ScpiCommands ScpiCmd_ServiceCommands();
ScpiCommands ScpiCmd_ReferenceCommands();
ScpiCommands ScpiCmd_MathCommands();
ScpiCommands ScpiCmd_MathAlternativeCommands();
ScpiCommands ScpiCmd_SpectrumCommands();
ScpiCommands ScpiCmd_CursorCommands();
ScpiCommands ScpiCmd_AlternativeCursorCommands();
ScpiCommands ScpiCmd_SearchCommands();
ScpiCommands ScpiCmd_ListerCommands();
ScpiCommands ScpiCmd_NetworkCommands();
ScpiCommands ScpiCmd_ForeignAcquisitionCommands();
ScpiCommands ScpiCmd_ForeignDisplayCommands();
ScpiCommands ScpiCmd_LogicAnalyzerCommands();
ScpiCommands ScpiCmd_LogicPatternCommands();
ScpiCommands ScpiCmd_DigitalMemoryCommands();
ScpiCommands ScpiCmd_LaServiceCommands();
ScpiCommands ScpiCmd_MultimeterCommands();
ScpiCommands ScpiCmd_PowerSupplyCommands();
ScpiCommands ScpiCmd_VoltmeterCommands();
ScpiCommands ScpiCmd_ModuleCommands();
ScpiCommands ScpiCmd_BusCommands();
// Defined by the application that owns them.
ScpiCommands ScpiCmd_DatalogCommands();
ScpiCommands ScpiCmd_MaskCommands();
ScpiCommands ScpiCmd_GoNoGoCommands();
// The script runtime's (scope/script).
ScpiCommands ScpiCmd_ScriptCommands();
// The drawing commands of Python scripts (scope/script_apps).
ScpiCommands ScpiCmd_PyCommands();
