#include "scope/remote/command_set.h"

#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/measure/measure.h"

// Only the second alternative set can give the measurement readouts titles. The slots of the main list are those
// of the single window's bar.
void Rmt_SelectCommandSet(CommandSet set) {
    SystemSettings.commandSetMode = set;
    if (set == CommandSet::Alternative2 || MeasSelection.main.count == 0 || Disp_IsSplitLayout()) return;
    for (int slot = 0; slot < MeasSelection.main.capacity; ++slot) Disp_ClearSlotTitle(slot, 0);
    PanelPaintFlags.raise(Panel::MeasBars);
}
