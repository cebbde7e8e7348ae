/*
 * Builds the command reference as Markdown: one section and table for each command group, one
 * table row for each command. Every cell is derived from the same table rows that the commands are
 * declared by, so a changed declaration changes the text with it.
 */
#include "scope/remote/reference.h"

#include "base/text.h"
#include "scope/remote/commands/command_table.h"

namespace {

void Append(std::string& list, std::string_view separator, std::string_view item) {
    if (!list.empty()) list += separator;
    list += item;
}

// Choices come first, then the type names. SwitchParam gives "OFF \| ON \| *integer*", in square
// brackets if it is optional. The bar is escaped because a bare one would end the table cell.
std::string Describe(const ScpiParamDescriptor& param) {
    constexpr std::pair<ScpiType, const char*> TypeNames[] = {{ScpiType::Integer, "*integer*"},
                                                              {ScpiType::Real, "*real*"},
                                                              {ScpiType::Text, "*text*"},
                                                              {ScpiType::Block, "*block*"}};
    std::string text;
    for (const ScpiChoice& choice : param.choices) Append(text, " \\| ", choice.keyword);
    for (const auto& [type, name] : TypeNames) {
        if (param.types.test(type)) Append(text, " \\| ", name);
    }
    return param.optional ? "[" + text + "]" : text;
}

std::string Row(const ScpiCommandDef& command) {
    std::string paths, forms, params;
    for (const std::string_view path : Split(command.path, '|')) Append(paths, "<br>", "`" + std::string(path) + "`");
    if (command.set) forms = "set";
    if (command.query) Append(forms, ", ", command.silentQuery ? "query (no reply)" : "query");
    // A command with a set form shows the parameters of that form only; those of its query appear
    // when it can only be asked.
    for (const ScpiParamDescriptor& param : command.set ? command.takes : command.queryTakes)
        Append(params, ", ", Describe(param));
    return "| " + paths + " | " + forms + " | " + params + " | " + command.summary + " |\n";
}

}  // namespace

std::string Scpi_CommandReference() {
    std::string text;
    for (const CommandGroup& group : Scpi_CommandGroups()) {
        text += Format("\n### %s\n\n| command | forms | parameters | meaning |\n|---|---|---|---|\n", group.title);
        for (const ScpiCommandDef& command : group.rows()) text += Row(command);
    }
    return text;
}
