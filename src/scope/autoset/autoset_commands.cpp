// AUTOSet presses the autoset key, which returns once the run has ended; AUTORset:MODe is the fit mode of both.
#include "scope/autoset/autoset.h"
#include "scope/core/system_settings.h"

ScpiCommands Autoset_Commands() {
    return {
        KeyCommand({.path = "AUTOSet", .summary = "Sets the instrument up for the signals, as the AUTOSET key does"},
                   Key::Autoset),
        ChoiceCommand(
            {.path = "AUTORset:MODe", .summary = "What autoset fits: the whole screen or the AC swing"},
            {{"FITScreen", AutosetFitMode::FitScreen}, {"ACPriority", AutosetFitMode::AcPriority}},
            [] { return SystemSettings.fitModeSetting; },
            [](AutosetFitMode mode) { SystemSettings.fitModeSetting = mode; }),
    };
}
