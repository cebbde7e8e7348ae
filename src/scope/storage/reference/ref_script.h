// The reference functions of the script module: argument checks, and one REF command each. The script runtime
// turns its values into ScriptArgument and raises `error` when there is one.
#pragma once

#include <string>
#include <variant>

// What a script passed: nothing usable, a number, or a string.
using ScriptArgument = std::variant<std::monostate, double, std::string>;

struct ScriptOutcome {
    std::string reply;  // of a query
    std::string error;  // empty when the command ran
};

enum class RefScriptFunction { Display, TimebasePosition, TimebaseScale, Scale, Offset };

// Checks the reference number and the value, then runs the command: "?" queries it.
ScriptOutcome Ref_RunScriptFunction(RefScriptFunction function, const ScriptArgument& reference,
                                    const ScriptArgument& value);
