/*
 * Checks the two arguments of a script's reference function and, when both pass, runs the matching
 * REF command through Scpi_ExecInternal. The function's enum value picks a table row with its
 * command id, its name for messages and the display modes that refuse it. The reference check
 * yields the command's suffix; the value check yields either a query or one token to send.
 */
#include "scope/storage/reference/ref_script.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "scope/horizontal/horizontal_settings.h"
#include "scope/remote/command_queue.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_record.h"

namespace {

// Records of exactly this length refuse every function but display.
constexpr int ShortRecord = 1000;

// A row is found by the enum's number, so the table and RefScriptFunction must keep the same
// order; otherwise a call would send another function's command.
struct FunctionRow {
    const char* name;  // as messages name it
    int commandId;
    bool refusedInXy;
    bool refusedInZoom;
};

// By RefScriptFunction; the ids are those of the REF command rows.
constexpr std::array<FunctionRow, 5> Functions{{
    {"dso.ref.display()", 183, false, false},
    {"dso.ref.timebase.position()", 184, true, true},
    {"dso.ref.timebase.scale()", 185, true, true},
    {"dso.ref.scale()", 187, false, true},
    {"dso.ref.offset()", 186, false, true},
}};

// The form must hold exactly two %s. A long string from the script is cut to fit the buffer, not
// written past it.
std::string Message(const char* form, const char* name, const std::string& field) {
    std::array<char, 160> text{};
    std::snprintf(text.data(), text.size(), form, name, field.c_str());
    return text.data();
}

std::string TypeError(const char* name, const std::string& field) {
    return Message("[error]:%s %s parameter type error !", name, field);
}
// For an argument of the right type whose value is not accepted; TypeError covers the wrong type.
std::string NotDefined(const char* name, const std::string& field) {
    return Message("[error]:%s %s parameter not define !", name, field);
}

std::string Refusal(const char* name, const char* state) {
    std::array<char, 160> text{};
    std::snprintf(text.data(), text.size(), "[error]:%s %s Not supported under %s mode!", name, "", state);
    return text.data();
}

// The reference number's error, if any, and the suffix.
std::optional<std::string> CheckReference(RefScriptFunction function, const ScriptArgument& argument, int& suffix) {
    const FunctionRow& row = Functions[static_cast<std::size_t>(function)];
    const double* number = std::get_if<double>(&argument);
    if (!number) return TypeError(row.name, "first");
    // Drops the fraction: 1.9 means REF1, while 0.5 becomes 0 and matches no reference.
    suffix = static_cast<int>(std::trunc(*number));
    const bool exists = suffix >= 1 && suffix <= MaxReferences;
    // The suffix counts from 1 and slots from 0; `exists` keeps a bad number from being used as an
    // index.
    if (exists && !RefSaved(suffix - 1)) {
        std::array<char, 40> text{};
        std::snprintf(text.data(), text.size(), "Please save Ref%d first!", suffix);
        return std::string(text.data());
    }
    if (function != RefScriptFunction::Display) {
        if (row.refusedInXy && DisplayModeState == DisplayMode::Xy) return Refusal(row.name, "XY");
        if (row.refusedInZoom && DisplayModeState == DisplayMode::Zoom) return Refusal(row.name, "ZOOM");
        if (exists && RefRecords[static_cast<std::size_t>(suffix - 1)].memoryLength == ShortRecord)
            return Refusal(row.name, "this");
    }
    // Tested last, so in XY mode a timebase call for reference 9 reports the mode and not the
    // number.
    if (!exists) return NotDefined(row.name, "first");
    return std::nullopt;
}

// The value's error, if any, and what is sent: nothing for a query.
std::optional<std::string> CheckValue(RefScriptFunction function, const ScriptArgument& argument, bool& query,
                                      std::vector<ScpiToken>& tokens) {
    const FunctionRow& row = Functions[static_cast<std::size_t>(function)];
    if (const std::string* text = std::get_if<std::string>(&argument)) {
        query = *text == "?";
        // Leaves before the checks by function, so all five can be queried, and no token is added.
        if (query) return std::nullopt;
        if (function != RefScriptFunction::Display) return TypeError(row.name, *text);
        // Case matters: "on" is refused.
        if (*text != "ON" && *text != "OFF") return NotDefined(row.name, *text);
        tokens.push_back({.text = *text});
        return std::nullopt;
    }
    const double* number = std::get_if<double>(&argument);
    // An empty argument ends here too, as does a number given to the display function.
    if (!number || function == RefScriptFunction::Display) return TypeError(row.name, "second");
    std::array<char, 32> text{};
    // Exponent form with six decimals: 0.0005 is sent as "5.000000E-04".
    std::snprintf(text.data(), text.size(), "%E", *number);
    tokens.push_back({.text = text.data()});
    return std::nullopt;
}

}  // namespace

ScriptOutcome Ref_RunScriptFunction(RefScriptFunction function, const ScriptArgument& reference,
                                    const ScriptArgument& value) {
    int suffix = 0;
    bool query = false;
    std::vector<ScpiToken> tokens;
    // Kept, not returned at once, because an error in the value takes precedence.
    const std::optional<std::string> referenceError = CheckReference(function, reference, suffix);
    // Of two faulty arguments the second is reported.
    if (const std::optional<std::string> valueError = CheckValue(function, value, query, tokens))
        return {.error = *valueError};
    if (referenceError) return {.error = *referenceError};
    // Reached only with a suffix that names a saved reference.
    InternalResult result =
        Scpi_ExecInternal(Functions[static_cast<std::size_t>(function)].commandId, query, suffix, tokens);
    return {.reply = std::move(result.reply)};
}
