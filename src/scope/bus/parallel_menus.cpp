// The parallel bus's menus: which channel carries each bit and the clock, how many bits, which clock edge takes a
// value, the thresholds of those channels, and how the values are shown. The menus edit ParallelBusEdit; a set-up in
// which every bit has its own channel is stored at once.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "base/casts.h"
#include "base/text.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_menu_lookups.h"
#include "scope/bus/parallel_bus.h"
#include "scope/core/key_state.h"
#include "scope/display/interface_colours.h"
#include "scope/hw/presence.h"
#include "scope/la/la_threshold.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_pictures.h"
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
// On a key: an analog channel as its tag, a digital channel as its box, drawn over the room that this leaves.
std::string ChannelTag(int channel) { return channel < 0 ? Format("{ch%d}", channel + 5) : Menu_SourceBoxRoom(); }
void DrawChannelBox(const MenuCanvas& key, int channel) {
    constexpr int BoxY = 41;
    if (channel >= 0) Menu_DrawKeySourceBoxAt(key, channel, BoxY);
}

// The threshold menu's signal key shows the box of the signal's channel above the signal: the tag of an analog
// channel, the source box of a digital one.
void DrawSignalChannel(const MenuCanvas& key, int channel) {
    constexpr int BoxY = 30, BoxX = 55, BoxMiddle = 8;  // the middle of a source box below its point
    if (channel >= 0) return Menu_DrawKeySourceBoxAt(key, channel, BoxY);
    const MenuPicture* tag = Menu_FindPicture(Format("ch%d", channel + 5));
    if (tag) Menu_DrawPicture(key.drawable, *tag, key.x + BoxX, key.y + BoxY + BoxMiddle, Colour::Text);
}
std::string VoltsOf(int channel) {
    return channel < 0 ? std::string("-") : Format("%.2fV", static_cast<double>(La_ThresholdVolts(channel)));
}

MenuList SignalList(int bus, std::function<std::string(int signal)> detail) {
    return {.count = [bus] { return SignalCount(bus); },
            .index = [bus] { return RowOfSignal(bus, Selected(bus)); },
            .text =
                [bus, detail](int row) {
                    const int signal = SignalOfRow(bus, row);
                    return SignalName(signal) + "\t" + detail(signal);
                },
            .choose = [bus](int row) { Select(bus, SignalOfRow(bus, row)); }};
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
             .value = [bus] { return ChannelTag(ChannelOf(bus, Selected(bus))); },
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

// The preset of the selected signal's pod; nothing for a signal on an analog channel.
int PodOf(int bus) {
    const int channel = ChannelOf(bus, Selected(bus));
    return channel < 0 ? -1 : channel / 4;
}

SideMenuDef ThresholdMenu(int bus) {
    return {.id = SideMenu::Bus1ParallelThreshold + bus,
            .title = N_("Thresholds"),
            .keys = {{
                {.label = N_("Select"),
                 .value = [bus] { return SignalName(Selected(bus)); },
                 .draw = [bus](const MenuCanvas& key) { DrawSignalChannel(key, ChannelOf(bus, Selected(bus))); },
                 .list = SignalList(bus, [bus](int signal) { return VoltsOf(ChannelOf(bus, signal)); }),
                 .knob = [bus](int count) { StepSelection(bus, count); }},
                {.label = N_("Threshold"),
                 .value = [bus] { return VoltsOf(ChannelOf(bus, Selected(bus))); },
                 .greyed = [bus] { return PodOf(bus) < 0; },
                 .knob =
                     [bus](int count) {
                         La_BusThresholdStep(-count, La_ParallelSignalSource(bus, Selected(bus)),
                                             ThresholdAction::LineKnob);
                     }},
                {.label = N_("Choose Preset"),
                 .value =
                     [bus] {
                         return PodOf(bus) < 0
                                    ? std::string("-")
                                    : La_ThresholdPresetName(LaSettingsBlock.thresholdPreset[Bus_At(PodOf(bus))]);
                     },
                 .greyed = [bus] { return PodOf(bus) < 0; },
                 .list = {.count = [] { return PresetCount; },
                          .index =
                              [bus] {
                                  return PodOf(bus) < 0 ? 0 : int{LaSettingsBlock.thresholdPreset[Bus_At(PodOf(bus))]};
                              },
                          .text = La_ThresholdPresetName,
                          .choose =
                              [bus](int preset) {
                                  if (PodOf(bus) >= 0) La_ThresholdPresetKey(PodOf(bus), preset);
                              }}},
            }}};
}

SideMenuDef DisplayMenu(int bus) {
    const auto key = [bus](const char* label, BusDisplayFormat format) {
        return MenuKey{.label = label,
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
             .value = [bus] { return VoltsOf(ChannelOf(bus, Selected(bus))); },
             .press = StartEditing,
             .opens = SideMenu::Bus1ParallelThreshold + bus,
             .knobKey = 1},
            {},
            {.label = N_("Bus Display"),
             .value =
                 [bus] { return ParallelBusSettings.format[Bus_At(bus)] == BusDisplayFormat::Hex ? "Hex" : "Binary"; },
             .opens = SideMenu::Bus1ParallelDisplay + bus},
            {.label = N_("Event Table"), .opens = SideMenu::Bus1EventTable + bus, .knobKey = 1},
            {.label = N_("Edit Labels"), .opens = SideMenu::DigitalEditLabel},
        }},
        .helpTopic = "BSPL"};
    for (MenuKey& key : std::span(menu.keys).subspan(1))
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
