// The parallel bus: the values of up to 16 digital channels taken at a clock edge or at every change, as decode
// elements and event-table packets, and the bit assignment that puts each bus bit in its place in the module's words.
#include "scope/bus/parallel_bus.h"

#include <algorithm>
#include <mutex>
#include <numeric>

#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_menu_lookups.h"
#include "scope/bus/bus_trigger.h"
#include "scope/core/search_request.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/la/la_record.h"
#include "scope/la/parallel_decode.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/ui/message_box.h"

namespace {

// The slot of a bus's `lines` that holds the clock source; the data bits fill the slots from 0 up.
constexpr int ClockSourceIndex = 20;
constexpr int NoClockEdge = 3;
constexpr int MaxWidth = 16;

// The stored width forced into 1 to 16, so that loops and indexes built on it stay inside the data
// slots: 0 counts as 1.
int WidthOf(const ParallelBusRecord& record, std::size_t b) { return std::clamp<int>(record.width[b], 1, MaxWidth); }

bool IsDigitalSource(std::uint8_t source) { return source >= FirstDigitalSource; }

}  // namespace

// Reads the applied settings, not the copy being edited. `bus` indexes the record directly here,
// without the wrap by `BusCount` used further down, so it must already be a valid bus.
std::optional<ParallelBus> Bus_ParallelShape(int bus) {
    const auto b = static_cast<std::size_t>(bus);
    const ParallelBusRecord& record = ParallelBusSettings;
    ParallelBus shape{.width = WidthOf(record, b)};
    const int edge = record.clockEdge[b];
    if (edge >= NoClockEdge) {
        // Without a clock every data bit must be a digital channel.
        const auto& lines = record.lines[b];
        // Only the slots within the width are tested; an analog source left in a higher slot does
        // not matter.
        if (!std::all_of(lines.begin(), lines.begin() + shape.width, IsDigitalSource)) return std::nullopt;
        shape.clock = ParallelClock::Off;
        return shape;
    }
    const std::uint8_t clockSource = record.lines[b][ClockSourceIndex];
    // The clock has to be one of the 16 digital channels, since its level is read from a bit of
    // the same words as the data.
    if (!IsDigitalSource(clockSource) || clockSource - FirstDigitalSource >= MaxWidth) return std::nullopt;
    // The stored edge, 0 to 2 here, is cast as it is, so the enumerators of `ParallelClock` must
    // keep the order of the setting.
    shape.clock = static_cast<ParallelClock>(edge);
    shape.clockBit = La_BitOfChannel(clockSource - FirstDigitalSource);
    return shape;
}

// Appends to `result` without clearing it, so the caller hands in an empty one. Without a usable
// shape or without words it adds nothing, and on overflow it only sets the flag.
void Bus_DecodeParallel(int bus, std::span<const std::uint16_t> words, BusDecodeResult& result) {
    result.lines = 1;
    const std::optional<ParallelBus> shape = Bus_ParallelShape(bus);
    if (!shape || words.empty()) return;
    const ParallelDecode decode = La_DecodeParallel(words, *shape);
    if (decode.overflow) {
        result.overflow = true;
        return;
    }
    const int last = static_cast<int>(words.size()) - 1;
    auto& segments = result.segments[0];
    for (std::size_t k = 0; k < decode.values.size(); ++k) {
        // Values taken at 0, 40 and 90 in 100 words give the spans 0 to 40, 40 to 90 and 90 to 99.
        const ParallelValue& v = decode.values[k];
        // A value holds until the next one is taken.
        const int end = k + 1 < decode.values.size() ? decode.values[k + 1].start : last;
        segments.push_back({.start = v.start,
                            .end = std::max(end, v.start),
                            .kind = BusSegmentKind::ParallelValue,
                            .bits = static_cast<std::uint8_t>(shape->width),
                            .value = v.value});
        // Each value becomes a packet of its own with the same span as its element, so elements
        // and table rows correspond one to one.
        BusPacket packet{.start = v.start, .end = std::max(end, v.start)};
        packet.flags.raise(PacketFlag::Begun | PacketFlag::Fields);
        packet.lineValue[0] = v.value;
        packet.lineHas[0] = true;
        packet.valueBits = static_cast<std::uint8_t>(shape->width);
        result.packets.push_back(packet);
    }
}

// ---- The bit assignment

bool La_ParallelAssignmentValid(int bus, const ParallelBusRecord& record) {
    // Compares each pair of data bits within the width; the clock slot and the slots above the
    // width are left out. The sources D0 D1 D2 D1 fail at width 4 but pass at width 3.
    const auto b = static_cast<std::size_t>(bus % BusCount);
    const auto& lines = record.lines[b];
    const int width = WidthOf(record, b);
    for (int i = 0; i < width; ++i) {
        for (int j = i + 1; j < width; ++j) {
            if (lines[static_cast<std::size_t>(i)] == lines[static_cast<std::size_t>(j)]) return false;
        }
    }
    return true;
}

// Gives each slot that repeats an earlier one the lowest digital source not used before it, so the
// first holder keeps its source. D0 D1 D1 D2 becomes D0 D1 D2 D2 at the third slot, then D0 D1 D2
// D3 at the fourth.
void La_FixDuplicateBitSources(int bus, ParallelBusRecord& record) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    auto& lines = record.lines[b];
    const int channels = std::clamp<int>(LaChannelCount.load(), 0, MaxWidth);
    for (int i = 0; i < channels; ++i) {
        const auto taken = [&](std::uint8_t source) {
            return std::find(lines.begin(), lines.begin() + i, source) != lines.begin() + i;
        };
        if (!taken(lines[static_cast<std::size_t>(i)])) continue;
        // A free source is always found: at most `i` of the first `i + 1` sources can be taken by
        // the slots before this one, so the pick also stays within the channel count.
        for (int n = 0; n < MaxWidth; ++n) {
            const auto source = static_cast<std::uint8_t>(FirstDigitalSource + n);
            if (taken(source)) continue;
            lines[static_cast<std::size_t>(i)] = source;
            break;
        }
    }
}

// Checks the edited record, then makes it the applied one and loads it into the module. A
// duplicate leaves the applied settings as they were, keeps the edit and marks it as not saved.
bool La_ApplyParallelBitAssignment(int bus) {
    if (Bus_IsOn(bus) && Hor_IsRunning()) {
        Bus_ResetDecodePosition();
        SearchDecodeState.raise(DecodeState::Redraw);
    }
    // The bus given is checked: a call from outside a parallel bus menu names its own bus.
    if (!La_ParallelAssignmentValid(bus, ParallelBusEdit)) {
        ParallelBusNotSaved = true;
        Msg_Show(Message::BitSetupDuplicate);
        return false;
    }
    // The check has shown the slots within the width to be distinct, so only slots above it can
    // change here.
    La_FixDuplicateBitSources(bus, ParallelBusEdit);
    // Copies the whole record, the other buses' entries included. It has to come before the load,
    // which reads the applied settings.
    ParallelBusSettings = ParallelBusEdit;
    La_LoadParallelBitAssignment(bus);
    ParallelBusNotSaved = false;
    return true;
}

void La_LoadParallelBitAssignment(int bus) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    {
        // The lock covers only the filling of the channel list and is released before the
        // assignment is written out.
        const std::scoped_lock lock(LaModuleLock);
        for (std::size_t i = 0; i < LaModuleState.parallelBitChannels.size(); ++i) {
            const int source = ParallelBusSettings.lines[b][i];
            // Slots hold source numbers while the module wants channels 0 to 15; an analog source
            // ends up as channel 0.
            LaModuleState.parallelBitChannels[i] =
                static_cast<std::uint32_t>(std::clamp(source - FirstDigitalSource, 0, MaxWidth - 1));
        }
    }
    La_WriteParallelBitAssignment();
}

// ---- Width, clock and the signals' channels

namespace {

// Selects the clock if there is one, otherwise the top data bit, which is signal 7 at width 8.
// Width and `clockPresent` must be up to date before the call.
void ResetSignalSelection(ParallelBusRecord& record, std::size_t b) {
    record.listRow[b] = 0;
    record.listRowCopy[b] = 0;
    record.selectedSignal[b] =
        static_cast<std::uint8_t>(record.clockPresent[b] ? ParallelClockSignal : WidthOf(record, b) - 1);
}

void RequestDecode() { Sys_RequestSearchUpdate(Bus_IsSearchBusDecoding() ? SearchUpdate::Both : SearchUpdate::Decode); }

}  // namespace

// Changes the edited record first and then applies it. If the assignment is refused, the edge
// stays in the edit only, and a decode is requested all the same.
void La_SetParallelClockEdge(int edge, int bus) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    ParallelBusRecord& record = ParallelBusEdit;
    record.clockEdge[b] = static_cast<std::uint8_t>(std::clamp(edge, 0, ParallelNoClockEdge));
    record.clockPresent[b] = record.clockEdge[b] == ParallelNoClockEdge ? 0 : 1;
    ResetSignalSelection(record, b);
    La_ApplyParallelBitAssignment(bus);
    RequestDecode();
}

// `step` is relative, and the result is held between 1 and the channel count: 8 plus 20 gives 16
// with 16 channels. A step of 0 still pulls in a stored width that is out of range.
void La_SetParallelWidth(int step, int bus) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    ParallelBusRecord& record = ParallelBusEdit;
    const int most = std::clamp(LaChannelCount.load(), 1, MaxWidth);
    const int width = std::clamp(WidthOf(record, b) + step, 1, most);
    // Compared with the raw stored width, so an out-of-range value is rewritten, while a step
    // against a limit leaves the signal selection alone.
    if (width != record.width[b]) {
        record.width[b] = static_cast<std::uint8_t>(width);
        record.widthListPosition[b] = static_cast<std::uint8_t>(width - 1);
        ResetSignalSelection(record, b);
    }
    La_ApplyParallelBitAssignment(bus);
    RequestDecode();
}

// Puts channel i at bit i in the module alone; the bus settings keep their own assignment.
void La_SetDefaultParallelBitAssignment() {
    {
        const std::scoped_lock lock(LaModuleLock);
        std::iota(LaModuleState.parallelBitChannels.begin(), LaModuleState.parallelBitChannels.end(), 0u);
    }
    La_WriteParallelBitAssignment();
}

bool La_IsIdentityBitAssignment() {
    const auto bits = La_BitAssignment();
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i] != i) return false;
    return true;
}

int La_ParallelSignalSource(int bus, int signal) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    return ParallelBusEdit.lines[b][static_cast<std::size_t>(std::clamp(signal, 0, ParallelClockSignal))];
}

void La_SetParallelSignalChannel(int bus, int signal, int channel) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    // A channel count of 0 is treated as 1, so the upper limit never falls below channel 0.
    const int most = std::max(LaChannelCount.load(), 1) - 1;
    ParallelBusEdit.lines[b][static_cast<std::size_t>(std::clamp(signal, 0, ParallelClockSignal))] =
        static_cast<std::uint8_t>(FirstDigitalSource + std::clamp(channel, 0, most));
    La_ApplyParallelBitAssignment(bus);
    RequestDecode();
}

// Swaps two slots rather than overwriting one, so no duplicate can arise: asking for D3 at bit 0
// of D0 D1 D2 D3 gives D3 D1 D2 D0. Only the edit changes, and it still has to be applied. False
// means that the bit is out of range or no slot holds the source.
bool La_ExchangeParallelBitSource(int bus, int bit, int source) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    auto& lines = ParallelBusEdit.lines[b];
    const int channels = std::clamp(LaChannelCount.load(), 0, MaxWidth);
    const auto end = lines.begin() + channels;
    const auto holder = std::find(lines.begin(), end, static_cast<std::uint8_t>(source));
    if (holder == end || bit < 0 || bit >= channels) return false;
    std::swap(*holder, lines[static_cast<std::size_t>(bit)]);
    return true;
}

void La_ParallelDisplayKey(int bus, int choice) {
    const auto b = static_cast<std::size_t>(bus % BusCount);
    ParallelBusEdit.format[b] = choice == 0 ? BusDisplayFormat::Hex : BusDisplayFormat::Binary;
    // The format has no part in the duplicate check, so it goes straight into both records and
    // takes effect even while the assignment is not saved.
    ParallelBusSettings.format[b] = ParallelBusEdit.format[b];
    RequestDecode();
}

// Returns a source number, not a channel counted from 0. Outside the two parallel menus it answers
// for the first bus.
int La_ParallelSelectedBitChannel() {
    const int menuBus = Bus_MenuBusIndex(BottomMenu::Bus1Parallel, BottomMenu::Bus2Parallel);
    const int bus = menuBus == NoMenuBus ? 0 : menuBus;
    const auto b = static_cast<std::size_t>(bus);
    const int signal = ParallelBusEdit.selectedSignal[b];
    const bool clock = signal == ParallelClockSignal && ParallelBusEdit.clockPresent[b];
    // A clock selection left over without a clock falls back to the top data bit.
    return La_ParallelSignalSource(bus, clock ? signal : std::clamp(signal, 0, WidthOf(ParallelBusEdit, b) - 1));
}

// Digital sources are passed on as channel numbers with the action; for the others the action is
// not used.
void La_BusThresholdStep(int step, int source, ThresholdAction action) {
    if (source >= FirstDigitalSource) {
        La_SourceThresholdStep(step, source - FirstDigitalSource, action);
        return;
    }
    Bus_ThresholdStep(step, source);
}
