// Remote commands of the parallel bus: the channel of each bit and of the clock, the clock edge and the width. They
// need the logic probe, and, as the bus type, are refused while the acquisition is stopped.
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_menu_lookups.h"
#include "scope/bus/parallel_bus.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/remote/commands/families.h"

namespace {

// The codes are the bus's own source numbers, the analog channels as 0 to 3 and Dn as 4 + n, so D5
// is 9. Commands store them and queries look them up unchanged, so a name must keep its code.
const ScpiChoices Sources{{"CH1", 0},  {"CH2", 1},  {"CH3", 2},  {"CH4", 3},  {"D0", 4},   {"D1", 5},  {"D2", 6},
                          {"D3", 7},   {"D4", 8},   {"D5", 9},   {"D6", 10},  {"D7", 11},  {"D8", 12}, {"D9", 13},
                          {"D10", 14}, {"D11", 15}, {"D12", 16}, {"D13", 17}, {"D14", 18}, {"D15", 19}};
// The codes are the stored clock edge itself; OFF is ParallelNoClockEdge.
const ScpiChoices Edges{{"RISe", 0}, {"FALL", 1}, {"EITher", 2}, {"OFF", 3}};

// The suffix counts buses from 1 and the settings from 0: BUS1 gives 0.
int BusOf(const RemoteInterface& remote) { return Scpi_GetSuffix(remote) - 1; }
std::size_t At(const RemoteInterface& remote) { return static_cast<std::size_t>(BusOf(remote)); }

ScpiError RefuseWithoutProbe(const RemoteInterface&) {
    return HwPresence.laModule && LaChannelCount > 0 ? ScpiError::None : ScpiError::Hardware;
}

// The path admits bits 0 to 15 whatever the probe has, so the bit, the second suffix, is held to
// the channel count here: with 8 channels bit 7 passes and bit 8 is refused. The probe is checked
// first, so that a missing one is reported as hardware and not as a bad suffix.
ScpiError RefuseOtherBit(const RemoteInterface& remote) {
    if (const ScpiError error = RefuseWithoutProbe(remote); error != ScpiError::None) return error;
    return Scpi_GetSuffix(remote, 1) < LaChannelCount ? ScpiError::None : ScpiError::SuffixOutOfRange;
}

// A digital channel of the probe; the analog channels' codes pass, as their channel would be negative.
bool OnProbe(int source) { return source - FirstDigitalSource < LaChannelCount; }

// The set-up that a command changes, from the stored settings, as the menus start from them.
void StartEditing() { ParallelBusEdit = ParallelBusSettings; }

// Runs `change` before it returns, which lets the callers' lambdas capture their locals by
// reference. Whatever error `change` gives ends the command.
template <class Change>
void Set(RemoteInterface& remote, Change change) {
    if (Hor_IsStopped()) return ScpiCmd_Finish(remote, ScpiError::SettingsConflict);
    // Has to come before `change`, which edits this copy. It also discards any edit that was
    // refused earlier, so that one command's change is not mixed with it.
    StartEditing();
    ScpiCmd_Finish(remote, change());
}

// The decoder takes what was stored; a set-up with two bits on one channel was refused with a message.
ScpiError Refreshed() {
    Bus_RefreshDecodeLayout();
    return ScpiError::None;
}
// After a refusal the queries still give the old channels, as they read the stored settings and
// not the edited copy.
ScpiError Stored(int bus) {
    La_ApplyParallelBitAssignment(bus);
    return Refreshed();
}

}  // namespace

ScpiCommands ScpiCmd_ParallelBusCommands() {
    return {
        {.path = "BUS<1-1>:PARallel:BIT<0-15>:SOURce",
         .id = 357,
         .summary = "The channel of the bit; the bit that had it takes the bit's old one",
         .takes = {ChoiceParam(Sources)},
         .guard = RefuseOtherBit,
         .set =
             [](RemoteInterface& remote) {
                 const int source = Scpi_GetChoiceParam(remote);
                 Set(remote, [&] {
                     // Tested inside Set, so a stopped acquisition is reported before a bad
                     // channel. With 8 channels D8 is refused, since 12 - 4 = 8 is not below 8.
                     if (!OnProbe(source)) return ScpiError::IllegalParameterValue;
                     La_ExchangeParallelBitSource(BusOf(remote), Scpi_GetSuffix(remote, 1), source);
                     return Stored(BusOf(remote));
                 });
             },
         .query =
             [](RemoteInterface& remote) {
                 const auto bit = static_cast<std::size_t>(Scpi_GetSuffix(remote, 1));
                 Scpi_ReplyChoice(remote, ParallelBusSettings.lines[At(remote)][bit]);
             }},
        {.path = "BUS<1-1>:PARallel:CLOCK:EDGe",
         .id = 358,
         .summary = "The clock edge that takes a value; OFF takes one at every change of the bits",
         .takes = {ChoiceParam(Edges)},
         .guard = RefuseWithoutProbe,
         .set =
             [](RemoteInterface& remote) {
                 const int edge = Scpi_GetChoiceParam(remote);
                 Set(remote, [&] {
                     La_SetParallelClockEdge(edge, BusOf(remote));
                     // Setting the edge already applies the assignment, so only the decoder's
                     // refresh is left to do.
                     return Refreshed();
                 });
             },
         .query = [](RemoteInterface& remote) { Scpi_ReplyChoice(remote, ParallelBusSettings.clockEdge[At(remote)]); }},
        {.path = "BUS<1-1>:PARallel:CLOCK:SOURce",
         .id = 359,
         .summary = "The channel of the clock",
         .takes = {ChoiceParam(Sources)},
         .guard = RefuseWithoutProbe,
         .set =
             [](RemoteInterface& remote) {
                 const int source = Scpi_GetChoiceParam(remote);
                 Set(remote, [&] {
                     if (!OnProbe(source)) return ScpiError::IllegalParameterValue;
                     // The clock's line lies at index 20, beyond the bits' 0 to 15, so no bit is
                     // overwritten. This writes only the edited copy; Stored then checks and keeps
                     // it.
                     ParallelBusEdit.lines[At(remote)][ParallelClockSignal] = static_cast<std::uint8_t>(source);
                     return Stored(BusOf(remote));
                 });
             },
         .query =
             [](RemoteInterface& remote) {
                 Scpi_ReplyChoice(remote, ParallelBusSettings.lines[At(remote)][ParallelClockSignal]);
             }},
        {.path = "BUS<1-1>:PARallel:WIDth",
         .id = 360,
         .summary = "The bits of the bus, 1 to the probe's channels",
         .takes = {IntegerParam},
         .guard = RefuseWithoutProbe,
         .set =
             [](RemoteInterface& remote) {
                 const double width = Scpi_GetRealParam(remote);
                 Set(remote, [&] {
                     // Compared before the fraction is cut off: 0.5 is refused, 8.9 becomes 8, and
                     // with 16 channels 16.5 is refused.
                     if (width < 1 || width > LaChannelCount) return ScpiError::IllegalParameterValue;
                     // Set has just reloaded the edited copy, so this is the stored width.
                     // La_SetParallelWidth takes a step and not a width: going from 8 to 12 bits
                     // passes 4.
                     const int now = ParallelBusEdit.width[At(remote)];
                     La_SetParallelWidth(static_cast<int>(width) - now, BusOf(remote));
                     return Refreshed();
                 });
             },
         .query = [](RemoteInterface& remote) { Scpi_ReplyInteger(remote, ParallelBusSettings.width[At(remote)]); }},
    };
}
