// The remote commands of the power supply: POWERSupply:*.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "scope/hw/presence.h"
#include "scope/psu/psu_calibration.h"
#include "scope/psu/psu_link.h"
#include "scope/psu/psu_outputs.h"
#include "scope/remote/commands/families.h"

namespace {

constexpr double TenthsPerVolt = 10;

// RunHandler calls the guard before a command's set or query and runs neither when it returns an
// error, so the handlers below can take the supply as present.
ScpiError RefuseWithoutSupply(const RemoteInterface&) {
    return HwPresence.powerSupply ? ScpiError::None : ScpiError::Hardware;
}

ScpiCommandDef Guarded(ScpiCommandDef row) {
    row.guard = RefuseWithoutSupply;
    return row;
}

// A tripped output is refused here, ahead of Psu_SwitchOutput, so that the client gets an error
// code instead of a message box on the screen.
ScpiError SwitchOutput(int output, bool on) {
    if (!Psu_IsConfigured() || Psu_OcpTripped(output)) return ScpiError::SettingsConflict;
    Psu_SwitchOutput(output, on);
    return ScpiError::None;
}

// Volts are cut to tenths, then held to the outputs' range; the code is worked out from the setting.
void SetVoltage(int output, double volts) {
    // The wide limit of 1000 only keeps the conversion to int in range; Psu_SetSetting applies the
    // real one. 3.37 V becomes 33.7, then setting 33; 7 V becomes 70, which Psu_SetSetting holds
    // to 50, or 5.0 V.
    const double tenths = std::trunc(std::clamp(volts * TenthsPerVolt, 0.0, 1000.0));
    Psu_SetSetting(output, static_cast<int>(tenths));
}

}  // namespace

// The handlers take the output from the number in the command's path through ScpiCmd_Index. Each
// row goes through Guarded; a row added without it would run on a model that has no supply.
ScpiCommands ScpiCmd_PowerSupplyCommands() {
    return {
        SwitchCommand(
            Guarded({.path = "POWERSupply:OUTPut<1-2>", .id = 669, .summary = "Output on or off"}),
            [](int output) { return Psu_IsOutputOn(output); }, SwitchOutput),
        Guarded({.path = "POWERSupply:OUTPut<1-2>:VOLTage",
                 .id = 670,
                 .summary = "Output voltage, 1.0 to 5.0 V in tenths",
                 .takes = {RealParam},
                 .set =
                     [](RemoteInterface& remote) {
                         SetVoltage(ScpiCmd_Index(remote), Scpi_GetRealParam(remote));
                         ScpiCmd_Finish(remote);
                     },
                 .query =
                     [](RemoteInterface& remote) {
                         // Answers with the stored setting, not a measured voltage: setting 33
                         // reads "3.300000".
                         Scpi_Reply(remote, Format("%f", Psu_Setting(ScpiCmd_Index(remote)) / TenthsPerVolt));
                     }}),
        Guarded({.path = "POWERSupply:OUTPut<1-2>:OCP",
                 .id = 671,
                 .summary = "Whether the output's over-current protection has tripped",
                 .query =
                     [](RemoteInterface& remote) {
                         Scpi_Reply(remote, Psu_OcpTripped(ScpiCmd_Index(remote)) ? "ON" : "OFF");
                     }}),
        Guarded({.path = "POWERSupply:OUTPut<1-2>:RECONFigure",
                 .id = 672,
                 .summary = "Re-arms the output after an over-current trip",
                 .takes = {ChoiceParam({{"ON", 0}})},
                 .set =
                     [](RemoteInterface& remote) {
                         // On an output that has not tripped this changes nothing, and the command
                         // still finishes without an error.
                         Psu_Reconfigure(ScpiCmd_Index(remote));
                         ScpiCmd_Finish(remote);
                     }}),
        Guarded({.path = "POWERSupply:CONFigure",
                 .id = 673,
                 .summary = "Sets the regulators up; once",
                 .takes = {ChoiceParam({{"ON", 0}})},
                 .set =
                     [](RemoteInterface& remote) {
                         // Psu_Init would silently ignore a second call, so the client is told
                         // here that the regulators are already set up.
                         if (Psu_IsConfigured()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
                         Psu_Init();
                         ScpiCmd_Finish(remote);
                     },
                 .query = [](RemoteInterface& remote) { Scpi_Reply(remote, Psu_IsConfigured() ? "ON" : "OFF"); }}),
    };
}
