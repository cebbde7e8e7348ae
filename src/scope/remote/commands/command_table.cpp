/*
 * Gathers the command rows that the families' functions return into one tree for looking commands
 * up. A single constant table pairs each function with a title; one accessor hands that table out,
 * and the other walks it at its first call, moves the rows into the tree and keeps the tree until
 * the program ends. A new family takes part once its function stands in the table. Titles and tree
 * come from the same list, so a listing made from the groups covers the same families as the tree.
 */
#include "scope/remote/commands/command_table.h"

#include "scope/remote/commands/families.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/sweep_hooks.h"

namespace {

// clang-format off
constexpr CommandGroup Groups[] = {
    {"Common commands", ScpiCmd_CommonCommands},
    {"System", ScpiCmd_SystemCommands},
    {"Acquisition", ScpiCmd_AcquireCommands},
    {"Channels", ScpiCmd_ChannelCommands},
    {"Timebase", ScpiCmd_TimebaseCommands},
    {"Trigger", ScpiCmd_TriggerCommands},
    {"Display", ScpiCmd_DisplayCommands},
    {"Advanced math", ScpiCmd_FormulaCommands},
    {"Save and recall", ScpiCmd_StorageCommands},
    {"Measurements and autoset", ScpiCmd_MeasureCommands},
    {"Factory service", ScpiCmd_ServiceCommands},
    {"Reference waveforms", ScpiCmd_ReferenceCommands},
    {"Math", ScpiCmd_MathCommands},
    {"Other instruments' commands: math position and scale", ScpiCmd_MathAlternativeCommands},
    {"Spectrum view", ScpiCmd_SpectrumCommands},
    {"Cursors", ScpiCmd_CursorCommands},
    {"Network and clock", ScpiCmd_NetworkCommands},
    {"Other instruments' commands: acquisition, channels, timebase and holdoff", ScpiCmd_ForeignAcquisitionCommands},
    {"Search, marks and segments", ScpiCmd_SearchCommands},
    {"Bus event list and external decoder", ScpiCmd_ListerCommands},
    {"Other instruments' commands: view, panel keys, single sequence and trigger type", ScpiCmd_ForeignDisplayCommands},
    {"Cursors, second alternative set", ScpiCmd_AlternativeCursorCommands},
    {"Digital channels", ScpiCmd_LogicAnalyzerCommands},
    {"Logic patterns of the search and the trigger", ScpiCmd_LogicPatternCommands},
    {"Digital records", ScpiCmd_DigitalMemoryCommands},
    {"Logic-analyzer module and probe texts", ScpiCmd_LaServiceCommands},
    {"Multimeter", ScpiCmd_MultimeterCommands},
    {"Power supply", ScpiCmd_PowerSupplyCommands},
    {"Voltmeter", ScpiCmd_VoltmeterCommands},
    {"Fitted modules", ScpiCmd_ModuleCommands},
    {"Timed saving", ScpiCmd_DatalogCommands},
    {"Mask test", ScpiCmd_MaskCommands},
    {"Go/No-Go test", ScpiCmd_GoNoGoCommands},
    {"Waveform generator", Awg_Commands},
    {"Function generator module", Awg_FgenCommands},
    {"Serial buses and the bus trigger", ScpiCmd_BusCommands},
    {"Parallel bus", ScpiCmd_ParallelBusCommands},
    {"Script applications", ScpiCmd_ScriptCommands},
    {"Drawing of Python scripts", ScpiCmd_PyCommands},
    {"Frequency response", Fra_Commands},
};
// clang-format on

}  // namespace

// The span refers to a constant table and stays valid for the whole run. Calling a group's `rows`
// builds its rows anew, apart from those in the tree.
std::span<const CommandGroup> Scpi_CommandGroups() { return Groups; }

const ScpiCommandTree& Scpi_CommandTree() {
    // The language runs this initialiser once and makes other threads wait for it, which is what
    // allows a first call from any thread; afterwards the tree is only read. A `rows` function
    // must not call Scpi_CommandTree itself, since entering the initialiser again from within is
    // undefined.
    static const ScpiCommandTree tree = [] {
        ScpiCommandTree built;
        for (const CommandGroup& group : Groups) {
            // The list returned by `rows` is a temporary that lives until the loop ends and that
            // nobody else holds, so its rows can be moved out, handlers and texts included, rather
            // than copied.
            for (ScpiCommandDef& row : group.rows()) built.add(std::move(row));
        }
        return built;
    }();
    return tree;
}
