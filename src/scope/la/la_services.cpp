// What other parts of the instrument ask of the logic analyzer: whether a module is plugged, how many channels it
// has, and whether the trigger's or the search's logic pattern is clocked.
#include <algorithm>

#include "scope/hw/presence.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/la_trigger_settings.h"

namespace {

bool IsClocked(const LogicPatternSettings& pattern) {
    return std::ranges::any_of(pattern.inputs, [](DigitalInput input) { return input <= DigitalInput::ClockEither; });
}

}  // namespace

bool Hw_LaModulePresent() { return HwPresence.laModule; }

int La_ModuleModel() {
    const int channels = LaChannelCount;
    return HwPresence.laModule && (channels == 8 || channels == MaxDigitalChannels) ? channels : 0;
}

bool La_TriggerPatternDefined() { return IsClocked(LogicTriggerPattern); }
bool La_SearchPatternDefined() { return IsClocked(LaSearchPattern); }
