/*
 * Keeps one table of item names, indexed by the item's number, and builds the menu groups as runs
 * of consecutive item numbers. Names and groups therefore both depend on the numeric order of the
 * item enumeration.
 */
#include "scope/measure/item_names.h"

#include <array>

#include "base/text.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"

namespace {

// The order must match the item numbers. A missing entry would still compile but leave a null
// pointer at the end. Entries 29 to 33 repeat timing names for separate items that no group below
// includes.
constexpr std::array<const char*, MeasItemCount> Names{
    N_("Pk-Pk"),    N_("Max"),       N_("Min"),       N_("Amplitude"), N_("High"),        N_("Low"),
    N_("Mean"),     N_("CycleMean"), N_("RMS"),       N_("CycleRMS"),  N_("Area"),        N_("CycleArea"),
    N_("ROVShoot"), N_("FOVShoot"),  N_("RPREShoot"), N_("FPREShoot"), N_("Frequency"),   N_("Period"),
    N_("RiseTime"), N_("FallTime"),  N_("+Width"),    N_("-Width"),    N_("Dutycycle"),   N_("+Pulses"),
    N_("-Pulses"),  N_("+Edges"),    N_("-Edges"),    N_("% Flicker"), N_("Flicker Idx"), N_("Frequency"),
    N_("Period"),   N_("+Width"),    N_("-Width"),    N_("Dutycycle"), N_("FRR"),         N_("FRF"),
    N_("FFR"),      N_("FFF"),       N_("LRR"),       N_("LRF"),       N_("LFR"),         N_("LFF"),
    N_("Phase"),
};

template <std::size_t N>
constexpr std::array<MeasItemId, N> Run(int first) {
    std::array<MeasItemId, N> items{};
    for (std::size_t i = 0; i < N; ++i) items[i] = static_cast<MeasItemId>(first + static_cast<int>(i));
    return items;
}

constexpr auto AmplitudeItems = Run<16>(0);
constexpr auto TimeItems = Run<13>(16);
// Items 34 to 42, from FRR to Phase.
constexpr auto TwoSourceItems = Run<9>(34);

}  // namespace

std::string_view Meas_ItemName(MeasItemId item) {
    // A negative item becomes a huge index here and so gets the empty name too.
    const auto index = static_cast<std::size_t>(item);
    return index < Names.size() ? Names[index] : "";
}

std::span<const MeasItemId> Meas_GroupItems(MeasItemGroup group) {
    switch (group) {
    // The spans point at constants with static storage, so they stay valid after the return.
    case MeasItemGroup::Amplitude: return AmplitudeItems;
    case MeasItemGroup::Time: return TimeItems;
    case MeasItemGroup::TwoSource: return TwoSourceItems;
    default: return {};
    }
}

GrColour Meas_DigitalNameColour(int channel) {
    constexpr int CodeLength = 8;  // the resistor code repeats from D8
    // Channels 0 and 8 come out grey.
    return channel % CodeLength == 0 ? Colour::Grey : DigitalChannelColour(channel);
}
