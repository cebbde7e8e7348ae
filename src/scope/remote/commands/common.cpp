// The IEEE 488.2 common commands, run control, and keys pressed from afar.
#include "base/casts.h"
#include "scope/acq/requests.h"
#include "scope/core/system_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/remote/commands/command_table.h"
#include "scope/remote/commands/families.h"
#include "scope/remote/identification.h"
#include "scope/remote/learn_string.h"

namespace {

// A client's commands run in order, so all that can still be under way is a request to the acquisition thread.
void ReplyWhenComplete(RemoteInterface& remote) {
    // With no request pending the reply goes out at once. Otherwise the wait has to come before
    // it, as the client takes the 1 as its sign to go on.
    if (AcqRequest.any()) Acq_PlainPassAndWait();
    Scpi_Reply(remote, "1");
}

// Each kind of command set has its own flag, and SetHeaderSwitch picks by the same test, so a
// query reads what the command wrote. After a change of command set, HEADer shows and sets the
// other flag.
bool HeaderSwitch() { return Scpi_IsAlternativeSet() ? SystemSettings.altReplyHeaderFlag : WaveformHeaderFlag; }

void SetHeaderSwitch(bool on) {
    if (Scpi_IsAlternativeSet()) {
        SystemSettings.altReplyHeaderFlag = on;
    } else {
        WaveformHeaderFlag = on;
    }
}

void PressKeyCode(RemoteInterface& remote) {
    const int code = Scpi_GetIntParam(remote, 0);
    const int value = Scpi_GetIntParam(remote, 1);
    // Checked before the cast below, which would wrap: code 256 would become 0 and press another
    // key. The count has to lie from -128 to 127.
    if (!std::in_range<std::uint8_t>(code) || !std::in_range<std::int8_t>(value)) {
        return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    }
    ScpiCmd_EmulateKey(static_cast<Key>(code), value);
}

// The key toggles, so it is pressed only when the present state is not the wanted one: RUN passes
// false and presses it only while stopped, and a second STOP does nothing. The state is read when
// the command runs, not when the table is built.
ScpiHandler PressRunStopUnless(bool stopped) {
    return [stopped](RemoteInterface&) {
        if (Hor_IsStopped() != stopped) ScpiCmd_EmulateKey(Key::RunStop);
    };
}

}  // namespace

// *OPC has a query form only, with no handler for setting. KEYBoard:CODe is given its id from
// command_table.h because the dispatch knows the command by that number, so the two must stay tied
// to the same constant.
ScpiCommands ScpiCmd_CommonCommands() {
    return {
        {.path = "*IDN",
         .summary = "Maker, model, serial number and firmware version",
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, Scpi_Identification()); },
         .immediate = true},
        KeyCommand({.path = "*RST", .summary = "The default setup"}, Key::Default),
        {.path = "*LRN",
         .summary = "The commands that set the present setup again, joined by \";\"",
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, Scpi_BuildLearnString()); }},
        {.path = "*CLS",
         .summary = "Empties this client's error queue",
         .set = [](RemoteInterface& remote) { remote.errors.clear(); },
         .immediate = true},
        {.path = "*OPC",
         .summary = "Replies 1 once this client's earlier commands have taken effect",
         .query = ReplyWhenComplete},
        SwitchCommand(
            {.path = "HEADer",
             .summary = "The keyed header of memory transfers; in an alternative command set, the header of replies"},
            HeaderSwitch, SetHeaderSwitch),
        {.path = "KEYBoard:CODe",
         .id = KeyboardCodeCommand,
         .summary = "Presses a key, or turns a knob by a count",
         .takes = {IntegerParam, OptionalParam(IntegerParam)},
         .set = PressKeyCode},
        {.path = "RUN", .summary = "Starts acquiring", .set = PressRunStopUnless(false)},
        {.path = "STOP", .summary = "Stops acquiring", .set = PressRunStopUnless(true)},
        KeyCommand({.path = "SINGle", .summary = "Takes one record at the next trigger"}, Key::Single),
        KeyCommand({.path = "FORCe|TRIGger:FORCe", .summary = "Forces a trigger"}, Key::Force),
    };
}
