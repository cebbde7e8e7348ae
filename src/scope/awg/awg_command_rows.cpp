/*
 * Builds the ScpiCommandDef rows that the generator's command table is made of. Awg_Row gives a
 * row its path and guard, and the number, choice and value builders add a parameter and lambdas
 * that capture the accessors passed in. At run time a query selects the output and replies with
 * its value. A set selects the output, reads the parameter, applies it and closes the menus last,
 * so a refused number leaves them open.
 */
#include "scope/awg/awg_command_rows.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "scope/awg/awg_steps.h"
#include "scope/awg/awg_value_steps.h"
#include "scope/hw/presence.h"
#include "scope/ui/menu.h"

ScpiError Awg_RefuseAbsentGenerator(const RemoteInterface&) {
    return HwPresence.generator ? ScpiError::None : ScpiError::Hardware;
}

// The generator is tested first, so without one the error is Hardware even when the suffix is
// wrong too.
ScpiError Awg_RefuseUnnamedOutput(const RemoteInterface& remote) {
    if (const ScpiError error = Awg_RefuseAbsentGenerator(remote); error != ScpiError::None) return error;
    const int suffix = Scpi_GetSuffix(remote);
    return suffix == 1 || suffix == 2 ? ScpiError::None : ScpiError::InvalidSuffix;
}

// AWG1 gives index 0 and AWG2 index 1. The result is a valid index only for a suffix that
// Awg_RefuseUnnamedOutput accepts.
int Awg_OutputOf(const RemoteInterface& remote) { return Scpi_GetSuffix(remote) - 1; }

void Awg_ReplyNumber(RemoteInterface& remote, double value, const char* format) {
    Scpi_Reply(remote, Format(format, value));
}

ScpiCommandDef Awg_Row(const std::string& path, int id, const char* summary) {
    return {.path = "AWG[<1-2>]:" + path, .id = id, .summary = summary, .guard = Awg_RefuseUnnamedOutput};
}

ScpiCommandDef Awg_NumberRow(const std::string& path, int id, const char* summary, AwgParam param, AwgLimitsOf limits,
                             const char* format) {
    ScpiCommandDef row = Awg_Row(path, id, summary);
    row.takes = {RealParam};
    row.query = [param, format](RemoteInterface& remote) {
        Awg_SelectChannel(Awg_OutputOf(remote));
        Awg_ReplyNumber(remote, Awg_ParamValue(Awg_OutputOf(remote), param), format);
    };
    row.set = [param, limits](RemoteInterface& remote) {
        const int output = Awg_OutputOf(remote);
        Awg_SelectChannel(output);
        const double requested = Scpi_GetRealParam(remote);
        // A NaN compares false with both bounds and would pass through the clamp below unchanged,
        // so it is refused before anything is stored.
        if (!std::isfinite(requested)) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
        // Read before the store below, because the value step is given the old value as well.
        const double old = Awg_ParamValue(output, param);
        double value = requested;
        if (limits) {
            const AwgLimits range = limits(output);
            // std::clamp needs lower <= upper. An inverted range collapses to its lower end:
            // limits of 5 and 3 give 5.
            value = std::clamp(requested, range.lower, std::max(range.lower, range.upper));
        }
        Awg_SetParamValue(output, param, value);
        Awg_RemoteParamStep(output, param, old);
        Menu_CloseAll();
    };
    return row;
}

ScpiCommandDef Awg_ChoiceRow(const std::string& path, int id, const char* summary, ScpiChoices choices,
                             int (*get)(int output), void (*set)(int output, int value)) {
    ScpiCommandDef row = Awg_Row(path, id, summary);
    row.takes = {ChoiceParam(std::move(choices))};
    row.query = [get](RemoteInterface& remote) {
        Awg_SelectChannel(Awg_OutputOf(remote));
        Scpi_ReplyChoiceValue(remote, get(Awg_OutputOf(remote)), KeywordForm::Long);
    };
    row.set = [get, set](RemoteInterface& remote) {
        const int output = Awg_OutputOf(remote);
        Awg_SelectChannel(output);
        const int value = Scpi_GetChoiceParam<int>(remote);
        // Returns before the setter and before the menus are closed, so repeating the present
        // choice has no effect on either.
        if (value == get(output)) return;
        set(output, value);
        Menu_CloseAll();
    };
    return row;
}

ScpiCommandDef Awg_ValueRow(const std::string& path, int id, const char* summary, double (*get)(int output),
                            void (*set)(int output, double value)) {
    ScpiCommandDef row = Awg_Row(path, id, summary);
    row.takes = {RealParam};
    row.query = [get](RemoteInterface& remote) {
        Awg_SelectChannel(Awg_OutputOf(remote));
        Awg_ReplyNumber(remote, get(Awg_OutputOf(remote)));
    };
    row.set = [set](RemoteInterface& remote) {
        const int output = Awg_OutputOf(remote);
        Awg_SelectChannel(output);
        const double value = Scpi_GetRealParam(remote);
        // Only finiteness is checked here; the range is left to the setter.
        if (!std::isfinite(value)) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
        set(output, value);
        Menu_CloseAll();
    };
    return row;
}
