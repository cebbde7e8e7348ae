// The remote commands of the bus event list, and the external decoder's state flag.
#include "scope/bus/bus_decode.h"
#include "scope/bus/decoder_import.h"
#include "scope/bus/event_table.h"
#include "scope/bus/script_decoder_commands.h"
#include "scope/remote/commands/families.h"
#include "scope/remote/interface.h"

namespace {

void SendEventList(RemoteInterface& remote) {
    // The text of the CSV export, as one definite-length block; nothing while the table bus has no events.
    const std::string text = Bus_BuildTableText(BusTableBus % BusCount);
    if (text.empty()) return Scpi_SetError(remote, ScpiError::BlockNotAllowed);
    Scpi_ReplyBlock(remote, text);
}

void RefuseSet(RemoteInterface& remote) { Scpi_SetError(remote, ScpiError::Parameter); }

DecoderAppState AppState() { return DecoderApp.load(); }

void SetAppState(DecoderAppState state) {
    if (DecoderApp.exchange(state) == state) return;
    // New results of the external decoder are imported on the next decode pass.
    if (state == DecoderAppState::NewResults) Bus_WaitSearchLock();
}

// The decoder reports its state while it holds bus B2's menu, which stays open: unlike other settings, a new state
// closes no menus.
ScpiCommandDef DecoderStateCommand() {
    ScpiCommandDef row =
        ChoiceCommand({.path = "UPYDFlag", .id = 825, .summary = "The state of the external protocol decoder"},
                      {{"PYDClose", DecoderAppState::Off},
                       {"PYDSTandby", DecoderAppState::NewResults},
                       {"PYDEcode", DecoderAppState::Imported}},
                      AppState, SetAppState);
    row.set = [](RemoteInterface& remote) { SetAppState(Scpi_GetChoiceParam<DecoderAppState>(remote)); };
    return row;
}

}  // namespace

ScpiCommands ScpiCmd_ListerCommands() {
    ScpiCommands rows{
        {.path = "LISTer:DATa",
         .id = 255,
         .summary = "The decoded events of the table bus, as the event table's CSV export",
         .set = RefuseSet,
         .query = SendEventList},
        {.path = "LISTer:DISPlay",
         .id = 256,
         .summary = "Accepted and ignored",
         .takes = {OptionalParam(SwitchParam)},
         .set = DoNothing,
         .query = DoNothing},
        {.path = "LISTer:REFerence",
         .id = 257,
         .summary = "Accepted and ignored",
         .takes = {OptionalParam(ChoiceParam({{"TRIGger", 0}, {"PREVious", 1}}))},
         .set = DoNothing,
         .query = DoNothing},
        DecoderStateCommand(),
    };
    for (ScpiCommandDef& row : ScpiCmd_ScriptDecoderCommands()) rows.push_back(std::move(row));
    return rows;
}
