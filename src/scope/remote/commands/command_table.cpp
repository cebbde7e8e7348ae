#include "scope/remote/commands/command_table.h"

#include "scope/remote/commands/families.h"

namespace {

constexpr CommandGroup Groups[] = {
    {"Common commands", ScpiCmd_CommonCommands},
    {"System", ScpiCmd_SystemCommands},
    {"Advanced math", ScpiCmd_FormulaCommands},
    {"Cursors", ScpiCmd_CursorCommands},
    {"Cursors, second alternative set", ScpiCmd_AlternativeCursorCommands},
};

}  // namespace

std::span<const CommandGroup> Scpi_CommandGroups() { return Groups; }

const ScpiCommandTree& Scpi_CommandTree() {
    static const ScpiCommandTree tree = [] {
        ScpiCommandTree built;
        for (const CommandGroup& group : Groups) {
            for (ScpiCommandDef& row : group.rows()) built.add(std::move(row));
        }
        return built;
    }();
    return tree;
}
