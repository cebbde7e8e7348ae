// The parallel bus's menus: which channel carries each bit and the clock, how many bits, which clock edge takes a
// value, the thresholds of those channels, and how the values are shown. The menus edit ParallelBusEdit; a set-up in
// which every bit has its own channel is stored at once.
#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string>

#include "base/casts.h"
#include "base/text.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_menu_lookups.h"
#include "scope/bus/parallel_bus.h"
#include "scope/core/key_state.h"
#include "scope/display/interface_colours.h"
#include "scope/display/label_names.h"
#include "scope/hw/presence.h"
#include "scope/la/la_threshold.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/source_tags.h"

namespace {

constexpr std::array<const char*, ParallelEdgeCount> EdgeNames{N_("Rising"), N_("Falling"), N_("Either"), N_("None")};
constexpr int PresetCount = 8;

ParallelBusRecord& Edit() { return ParallelBusEdit; }
int WidthOf(int bus) { return std::clamp<int>(Edit().width[Bus_At(bus)], 1, MaxDigitalChannels); }
bool Clocked(int bus) { return Edit().clockPresent[Bus_At(bus)] != 0; }

// The signal list: the clock first when there is one, then the bits from the highest down to bit 0.
int SignalCount(int bus) { return WidthOf(bus) + (Clocked(bus) ? 1 : 0); }
int SignalOfRow(int bus, int row) {
    if (Clocked(bus)) return row == 0 ? ParallelClockSignal : WidthOf(bus) - row;
    return WidthOf(bus) - 1 - row;
}
int RowOfSignal(int bus, int signal) {
    if (Clocked(bus)) return signal == ParallelClockSignal ? 0 : WidthOf(bus) - signal;
    return WidthOf(bus) - 1 - signal;
}

// The selected signal, kept within the bus as it is now.
int Selected(int bus) {
    const int signal = Edit().selectedSignal[Bus_At(bus)];
    if (signal == ParallelClockSignal && Clocked(bus)) return signal;
    return std::clamp(signal, 0, WidthOf(bus) - 1);
}
void Select(int bus, int signal) { Edit().selectedSignal[Bus_At(bus)] = static_cast<std::uint8_t>(signal); }

int ChannelOf(int bus, int signal) { return La_ParallelSignalSource(bus, signal) - FirstDigitalSource; }

std::string SignalName(int signal) { return signal == ParallelClockSignal ? "Clock" : Format("Bit %d", signal); }
std::string ChannelName(int channel) { return channel < 0 ? Format("CH%d", channel + 5) : Format("D%d", channel); }
// An analog channel of the bus as its number (0 for CH1), from a channel counted from D0.
int AnalogOf(int channel) { return channel + FirstDigitalSource; }
// On a key, over the room that the value leaves: the box of the channel, analog or digital, with its point at (55, y).
void DrawChannelBoxAt(const MenuCanvas& key, int channel, int y) {
    if (channel < 0) return Menu_DrawKeyChannelBoxAt(key, AnalogOf(channel), y);
    Menu_DrawKeySourceBoxAt(key, channel, y);
}
void DrawChannelBox(const MenuCanvas& key, int channel) {
    constexpr int BoxY = 41;
    DrawChannelBoxAt(key, channel, BoxY);
}

// The threshold menu's signal key shows the box of the signal's channel above the signal.
void DrawSignalChannel(const MenuCanvas& key, int channel) {
    constexpr int BoxY = 30;
    DrawChannelBoxAt(key, channel, BoxY);
}
// The threshold of a channel of the bus: an analog channel's trigger level, a digital channel's pod threshold.
std::string ThresholdTextOf(int channel) {
    if (channel < 0) return Trig_SavedLevelText(TriggerSourceOf(AnalogOf(channel)));
    return Format("%.2fV", static_cast<double>(La_ThresholdVolts(channel)));
}

// What a signal list tells of a signal besides its name: its channel, or that channel's threshold.
using SignalDetail = std::function<std::string(int signal)>;

// A row of a signal list: "Bit 3\tD5", the signal's name and then the list's own column.
std::string SignalRowText(int bus, int row, const SignalDetail& detail) {
    const int signal = SignalOfRow(bus, row);
    return SignalName(signal) + "\t" + detail(signal);
}

// Paints an entry of a signal list of the bus, in the list's white text.
void Menu_DrawBusListText(const MenuCanvas& row, int bus, int entry, const SignalDetail& detail) {
    Menu_DrawListRowText(row, SignalRowText(bus, entry, detail));
}

MenuList SignalList(int bus, const SignalDetail& detail) {
    return {
        .count = [bus] { return SignalCount(bus); },
        .index = [bus] { return RowOfSignal(bus, Selected(bus)); },
        .text = [bus, detail](int row) { return SignalRowText(bus, row, detail); },
        .choose = [bus](int row) { Select(bus, SignalOfRow(bus, row)); },
        .drawText = [bus, detail](const MenuCanvas& row, int entry) { Menu_DrawBusListText(row, bus, entry, detail); }};
}

// The knob on a signal list's key walks the list, a row at a time; the channel and the width also move one an event,
// however fast the knob turns.
void StepSelection(int bus, int count) {
    const int row = std::clamp(RowOfSignal(bus, Selected(bus)) + std::clamp(count, -1, 1), 0, SignalCount(bus) - 1);
    Select(bus, SignalOfRow(bus, row));
}

void StepChannel(int bus, int count) {
    const int signal = Selected(bus);
    const int most = std::max(LaChannelCount.load(), 1) - 1;
    La_SetParallelSignalChannel(bus, signal, std::clamp(ChannelOf(bus, signal) - Key_LimitCount(count), 0, most));
}

SideMenuDef InputsMenu(int bus) {
    return {
        .id = SideMenu::Bus1ParallelInputs + bus,
        .title = N_("Define Inputs"),
        .keys = {{
            {.label = N_("Select Signal"),
             .value = [bus] { return SignalName(Selected(bus)); },
             .list = SignalList(bus, [bus](int signal) { return ChannelName(ChannelOf(bus, signal)); }),
             .knob = [bus](int count) { StepSelection(bus, count); }},
            // With the signal list open, the knob shifts the selected signal's channel and the list shows it.
            {.label = N_("Select Ch"),
             .value = Menu_SourceBoxRoom,
             .draw = [bus](const MenuCanvas& key) { DrawChannelBox(key, ChannelOf(bus, Selected(bus))); },
             .knob =
                 [bus](int count) {
                     StepChannel(bus, count);
                     Menu_RequestListRedraw();
                 },
             .knobOverList = true},
            {.label = N_("Number of Bits"),
             .value = [bus] { return std::to_string(WidthOf(bus)); },
             .press = [] { Menu_RequestListClose(); },
             .knobKey = 3,
             .knob = [bus](int count) { La_SetParallelWidth(-Key_LimitCount(count), bus); }},
            {.label = N_("Clock Edge"),
             .value = [bus] { return std::string(ClampedAt(EdgeNames, Edit().clockEdge[Bus_At(bus)])); },
             .press = [bus] { La_SetParallelClockEdge((Edit().clockEdge[Bus_At(bus)] + 1) % ParallelEdgeCount, bus); }},
        }}};
}

// The threshold preset of the selected signal's channel: an analog channel's own, or that of the pod of four digital
// channels that holds it.
int PresetOf(int bus) {
    const int channel = ChannelOf(bus, Selected(bus));
    if (channel < 0) return Index(ClampedAt(ChannelThresholdPresets, AnalogOf(channel)));
    return ClampedAt(LaSettingsBlock.thresholdPreset, channel / 4);
}
void ChoosePreset(int bus, int preset) {
    const int channel = ChannelOf(bus, Selected(bus));
    if (channel < 0) return Trig_SetThresholdPreset(AnalogOf(channel), static_cast<ThresholdPreset>(preset));
    La_ThresholdPresetKey(channel / 4, preset);
}

// The Threshold key's value: the threshold of the selected signal's channel.
void La_DrawParallelThresholdItem(const MenuCanvas& key, const MenuValueSpot& at, int bus) {
    Menu_DrawValueText(key, at, ThresholdTextOf(ChannelOf(bus, Selected(bus))));
}

SideMenuDef ThresholdMenu(int bus) {
    return {.id = SideMenu::Bus1ParallelThreshold + bus,
            .title = N_("Thresholds"),
            .keys = {{
                {.label = N_("Select"),
                 .value = [bus] { return SignalName(Selected(bus)); },
                 .draw = [bus](const MenuCanvas& key) { DrawSignalChannel(key, ChannelOf(bus, Selected(bus))); },
                 .list = SignalList(bus, [bus](int signal) { return ThresholdTextOf(ChannelOf(bus, signal)); }),
                 .knob = [bus](int count) { StepSelection(bus, count); }},
                {.label = N_("Threshold"),
                 .value = [bus] { return ThresholdTextOf(ChannelOf(bus, Selected(bus))); },
                 .drawValue = [bus](const MenuCanvas& key,
                                    const MenuValueSpot& at) { La_DrawParallelThresholdItem(key, at, bus); },
                 .knob =
                     [bus](int count) {
                         La_BusThresholdStep(-count, La_ParallelSignalSource(bus, Selected(bus)),
                                             ThresholdAction::LineKnob);
                     }},
                {.label = N_("Choose Preset"),
                 .value = [bus] { return La_ThresholdPresetName(PresetOf(bus)); },
                 .list = {.count = [] { return PresetCount; },
                          .index = [bus] { return PresetOf(bus); },
                          .text = La_ThresholdPresetName,
                          .choose = [bus](int preset) { ChoosePreset(bus, preset); }},
                 .ringed = true},
            }}};
}

SideMenuDef DisplayMenu(int bus) {
    const auto key = [bus](const char* label, BusDisplayFormat format) {
        return MenuItemRecord{
            .label = label,
            .chosen = WhenEquals(ParallelBusSettings.format[Bus_At(bus)], format),
            .press = [bus, format] { La_ParallelDisplayKey(bus, format == BusDisplayFormat::Hex ? 0 : 1); }};
    };
    return {.id = SideMenu::Bus1ParallelDisplay + bus,
            .title = N_("Display"),
            .keys = {{key(N_("Hex"), BusDisplayFormat::Hex), key(N_("Binary"), BusDisplayFormat::Binary)}}};
}

// The edited copy starts from the stored settings each time one of the menus opens.
void StartEditing() { ParallelBusEdit = ParallelBusSettings; }

// The bus key switches the bus on and off, as for the serial buses.
// A parallel bus is made of the digital channels: without them only its type can be changed.
BottomMenuDef BottomMenuOf(int bus) {
    BottomMenuDef menu{
        .id = BottomMenu::Bus1Parallel + bus,
        .keys = {{
            {.label = N_("Bus B"), .value = N_("Parallel"), .opens = SideMenu::Bus1Type + bus, .knobKey = 1},
            {.label = N_("Define Inputs"),
             .value = [bus] { return Format("%d bits", WidthOf(bus)); },
             .press = StartEditing,
             .opens = SideMenu::Bus1ParallelInputs + bus,
             .knobKey = 1},
            {.label = N_("Thresholds"),
             .value = [bus] { return ThresholdTextOf(ChannelOf(bus, Selected(bus))); },
             .press = StartEditing,
             .opens = SideMenu::Bus1ParallelThreshold + bus,
             .knobKey = 1},
            {},
            {.label = N_("Bus Display"),
             .value =
                 [bus] { return ParallelBusSettings.format[Bus_At(bus)] == BusDisplayFormat::Hex ? "Hex" : "Binary"; },
             .opens = SideMenu::Bus1ParallelDisplay + bus},
            {.label = N_("Event Table"), .opens = SideMenu::Bus1EventTable + bus, .knobKey = 1},
            {.label = N_("Edit Labels"), .press = Label_ReadDigitalLabels, .opens = SideMenu::DigitalEditLabel},
        }},
        .helpTopic = "BSPL"};
    for (MenuItemRecord& key : std::span(menu.keys).subspan(1))
        key.greyed = [greyed = key.greyed] { return LaChannelCount == 0 || greyed.valueOr(false); };
    return menu;
}

}  // namespace

void Bus_RegisterParallelMenus() {
    for (int bus = 0; bus < BusCount; ++bus) {
        Menu_Register(BottomMenuOf(bus));
        Menu_Register(InputsMenu(bus));
        Menu_Register(ThresholdMenu(bus));
        Menu_Register(DisplayMenu(bus));
    }
}
