// The factory service commands: the self-calibration, and the identity and service data of an instrument.
#include "scope/calibration/calibration.h"
#include "scope/calibration/vertical_cal.h"
#include "scope/remote/commands/families.h"
#include "scope/ui/menu.h"

namespace {

void RunSelfCalibration(RemoteInterface&) {
    Menu_CloseAll();
    CalRemoteFlag = true;
    Cal_SpcCalibration();
    CalRemoteFlag = false;
    Menu_CloseAll();
}

}  // namespace

ScpiCommands ScpiCmd_ServiceCommands() {
    return {
        {.path = "CALibrate:INTERNal",
         .id = 526,
         .summary = "Runs the signal path compensation",
         .set = RunSelfCalibration},
    };
}
