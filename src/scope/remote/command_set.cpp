#include "scope/remote/command_set.h"

#include "scope/display/redraw.h"
#include "scope/measure/measure.h"

// Only the second alternative set can give the measurement readouts titles.
void Rmt_SelectCommandSet(CommandSet set) {
    SystemSettings.commandSet = set;
    if (set == CommandSet::Alternative2 || MeasSelection.main.count == 0) return;
    for (int slot = 0; slot < MeasSelection.main.capacity; ++slot) Disp_ClearSlotTitle(slot);
    PanelPaintFlags.raise(Panel::MeasBars);
}
