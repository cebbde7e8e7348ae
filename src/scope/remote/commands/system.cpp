// The error queue, the panel lock, the beeper, the user's QR code and the choice of the command set.
#include "base/casts.h"
#include "platform/board/panel.h"
#include "platform/log.h"
#include "scope/core/key_state.h"
#include "scope/core/system_settings.h"
#include "scope/remote/command_set.h"
#include "scope/remote/commands/command_table.h"
#include "scope/remote/commands/families.h"
#include "scope/remote/session.h"
#include "scope/seams/limit_hooks.h"
#include "scope/storage/system_info.h"
#include "scope/ui/menu.h"

namespace {

// RemoteLockArmed is assigned first and PanelLocked second, with one value, so both flags are
// equal when the call ends. The query of SYSTem:LOCK reads PanelLocked alone.
void SetPanelLock(bool locked) { PanelLocked = RemoteLockArmed = locked; }

// The new setting is stored before the beep is requested. The old value is not compared, so ON
// sent twice requests two beeps, while OFF requests none.
void SetBuzzer(RemoteInterface& remote) {
    SystemSettings.buzzerEnabled = Scpi_GetSwitchParam(remote);
    if (SystemSettings.buzzerEnabled) Gng_RequestBeep();
    Menu_CloseAll();
}

// The last code of the first page is the user's. Its texts can be set but not read.
template <std::size_t N>
ScpiCommandDef QrCodeCommand(ScpiCommandDef row, std::array<FixedText<N>, QrCodesPerBank>& firstPage) {
    // The row arrives with only its path, id and summary; the parameter and both handlers are
    // filled in here.
    row.takes = {TextParam};
    row.query = DoNothing;
    // The reference is bound to the last array element itself, not to the parameter, so it holds
    // after this function returns. The array has to live as long as the command does.
    row.set = [&slot = firstPage.back()](RemoteInterface& remote) {
        // A text that fills the slot exactly is accepted. A longer one is refused whole, and the
        // slot keeps its old text.
        if (Scpi_GetStringParam(remote).size() > slot.capacity())
            return Scpi_SetError(remote, ScpiError::DataOutOfRange);
        slot = Scpi_GetStringParam(remote);
    };
    return row;
}

// A change of command set is written to the trace, so that a host's log shows which set its commands met.
ScpiCommandDef Traced(ScpiCommandDef row) {
    // The capture copies the old handler before row.set is overwritten, so the new one wraps it
    // and does not call itself. The row must therefore come with its handlers in place, which is
    // why ChoiceCommand is applied first.
    row.set = [set = row.set](RemoteInterface& remote) {
        set(remote);
        // The trace comes after the handler has run, so whatever the handler itself writes stands
        // before this line.
        platform::Trace("idSYSTMOD for Set.");
    };
    row.query = [query = row.query](RemoteInterface& remote) {
        query(remote);
        platform::Trace("idSYSTMOD for Query.");
    };
    return row;
}

}  // namespace

ScpiCommands ScpiCmd_SystemCommands() {
    return {
        {.path = "SYSTem:ERRor",
         .id = 171,
         .summary = "Takes the oldest of this client's errors",
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, remote.errors.popText()); }},
        SwitchCommand(
            {.path = "SYSTem:LOCK", .id = SystemLockCommand, .summary = "Locks the front panel"},
            [] { return PanelLocked.load(); }, SetPanelLock),
        {.path = "SYSTem:VERSion",
         .id = 173,
         .summary = "The SCPI version",
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, "1992.0"); }},
        Traced(ChoiceCommand(
            {.path = "SYSTem:MODe", .id = 708, .summary = "The command set"},
            {{"OSTRIVEL", CommandSet::Native}, {"ALT1", CommandSet::Alternative1}, {"ALT2", CommandSet::Alternative2}},
            [] { return SystemSettings.commandSetMode; }, Rmt_SelectCommandSet)),
        {.path = "BUZZER",
         .id = 350,
         .summary = "The beeper; switching it on beeps once",
         .takes = {SwitchParam},
         .set = SetBuzzer,
         .query = [](RemoteInterface& remote) { Scpi_ReplyChoice(remote, SystemSettings.buzzerEnabled != 0); }},
        QrCodeCommand({.path = "QRcode", .id = 624, .summary = "The text of the user's QR code"},
                      SystemInfoRecord.qrTexts.front()),
        QrCodeCommand({.path = "QRcode:TITle", .id = 625, .summary = "Its caption"},
                      SystemInfoRecord.qrCaptions.front()),
        SwitchCommand(
            {.path = "USBDelay|WIN<10-10>",
             .id = 638,
             .summary = "Paces the replies of the USB serial port for slow hosts"},
            [] { return SerialOutputDelay.load(); }, [](bool on) { SerialOutputDelay = on; }),
        {.path = "TEST:BLOck", .id = 674, .summary = "Does nothing", .query = DoNothing},
    };
}
