// The kinds of row of the generator's commands. Every row but a few names its output as AWG1 or AWG2; a query
// selects that output too.
#pragma once

#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_model.h"
#include "scope/remote/commands/shapes.h"

ScpiError Awg_RefuseAbsentGenerator(const RemoteInterface& remote);
ScpiError Awg_RefuseUnnamedOutput(const RemoteInterface& remote);
int Awg_OutputOf(const RemoteInterface& remote);
void Awg_ReplyNumber(RemoteInterface& remote, double value, const char* format = "%.5E");

using AwgLimitsOf = AwgLimits (*)(int output);

ScpiCommandDef Awg_Row(const std::string& path, int id, const char* summary);
// A number that the row limits itself, then hands to the value step of its parameter.
ScpiCommandDef Awg_NumberRow(const std::string& path, int id, const char* summary, AwgParam param, AwgLimitsOf limits,
                             const char* format = "%.5E");
// A choice, which does nothing when it is the one in force.
ScpiCommandDef Awg_ChoiceRow(const std::string& path, int id, const char* summary, ScpiChoices choices,
                             int (*get)(int output), void (*set)(int output, int value));
// A number that the setter limits and applies.
ScpiCommandDef Awg_ValueRow(const std::string& path, int id, const char* summary, double (*get)(int output),
                            void (*set)(int output, double value));
