// Printing over the USB device port. The instrument speaks no printer protocol, so no printer ever answers: the
// port waits for one, the print state never becomes ready, and the print key reports the printer busy. UI thread only.
#pragma once

#include <cstdint>

enum class PrintState : std::uint16_t {
    Off = 0,      // the device port is not a printer port
    Waiting = 1,  // a printer port, with no printer that answers
    Ready = 3,    // a printer took the port and can print
};
inline PrintState PictBridgeState = PrintState::Off;
// The hardcopy key handed its snapshot to the printer; cleared when the last press found no printer ready.
inline bool PrintPending = false;

// The device port becomes a printer port, and stops being one.
void Dps_StartPrintThread();
void Dps_StopPrintThread();
// Once a turn while the port is a printer port: what the printer says of itself.
PrintState Dps_PollStatus();
bool Dps_IsPrinterReady();
// Prints the snapshot that the hardcopy key has just written. Nothing happens unless a printer is ready.
void Ptp_RequestPrint();
