#include "scope/remote/command_set.h"

#include "scope/measure/measure.h"

// Only the second alternative set can give the measurement readouts titles.
void Rmt_SelectCommandSet(CommandSet set) {
    SystemSettings.commandSet = set;
    if (set != CommandSet::Alternative2) Disp_ClearSlotTitles();
}
