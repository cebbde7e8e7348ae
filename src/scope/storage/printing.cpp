#include "scope/storage/printing.h"

#include "platform/log.h"

void Dps_StartPrintThread() { PictBridgeState = PrintState::Waiting; }

void Dps_StopPrintThread() { PictBridgeState = PrintState::Off; }

// No printer protocol runs on the port, so no printer can have said that it is ready.
PrintState Dps_PollStatus() { return PictBridgeState; }

bool Dps_IsPrinterReady() { return PictBridgeState == PrintState::Ready; }

void Ptp_RequestPrint() {
    if (Dps_IsPrinterReady()) platform::Trace("Ptp_RequestPrint: no printer protocol; the snapshot stays on the disk");
}
