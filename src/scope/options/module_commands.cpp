// The remote queries that tell which plug-in module and options the instrument carries: OPTION? and OPTION:LA?.
#include <string>

#include "base/text.h"
#include "scope/hw/presence.h"
#include "scope/la/la_layout.h"
#include "scope/remote/commands/families.h"

namespace {

// One digit a digital channel, the highest first: 1 where it is shown.
std::string ChannelStates() {
    std::string digits;
    for (int channel = LaChannelCount - 1; channel >= 0; --channel) digits += La_IsChannelShown(channel) ? '1' : '0';
    return digits;
}

std::string LaIdentity() {
    if (!HwPresence.laModule) return "No LA option installed.";
    const unsigned version = HwPresence.laVersion;
    return Format("Mivra,%d,V%u.%u,%s", LaChannelCount.load(), version >> 8, version & 0xFF, ChannelStates().c_str());
}

// The fitted modules, each with its separator, in a fixed order.
std::string FittedModules() {
    std::string list;
    if (HwPresence.laModule) list += Format("Logic Analyzer %d;", LaChannelCount.load());
    if (HwPresence.generator) list += "AWG;";
    if (HwPresence.multimeter) list += "DMM;";
    if (HwPresence.powerSupply) list += "Power Supply;";
    return list;
}

}  // namespace

ScpiCommands ScpiCmd_ModuleCommands() {
    return {
        {.path = "OPTION:LA",
         .id = 408,
         .summary = "The logic-analyzer module: channels, version and the channels shown",
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, LaIdentity()); }},
        // Kept for scripts written for other models: the model is the module's own.
        {.path = "OPTION:LA:MODEL",
         .id = 444,
         .summary = "Accepted and ignored",
         .takes = {IntegerParam},
         .set = [](RemoteInterface& remote) { ScpiCmd_Finish(remote); }},
        {.path = "OPTION",
         .id = 689,
         .summary = "The fitted modules and options",
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, FittedModules()); }},
    };
}
