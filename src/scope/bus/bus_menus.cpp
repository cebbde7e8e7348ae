// The bottom menus of the bus trigger, one for each protocol: the bus watched, the condition, the count of units
// compared, the threshold of the line and the sweep.
#include "scope/bus/bus_menus.h"

#include <algorithm>

#include "base/casts.h"
#include "base/text.h"
#include "scope/bus/bus_trigger.h"
#include "scope/display/redraw.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int MostI2cBytes = 5, MostUartBytes = 10, MostFrameBytes = 8, PatternBits = 128;

std::size_t TriggerBus() { return BusTriggerSettings.sourceBus % BusCount; }

void Reprogram() {
    Fpga_ApplyBusTrigger();
    PanelPaintFlags.raise(Panel::Trigger);
}

// Steps down a list by the knob, kept within it: a positive count moves down.
template <class Setting>
void StepWithin(Setting& setting, int count, int last) {
    const int value = std::clamp(static_cast<int>(setting) + count, 0, last);
    setting = static_cast<Setting>(value);
    Reprogram();
}

// The other bus, with the bitstream of its protocol.
void ToggleBus() {
    BusTriggerSettings.sourceBus = static_cast<std::uint8_t>(1 - TriggerBus());
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    Menu_SwitchBottomMenu(Bus_TriggerMenu());
    PanelPaintFlags.raise(Panel::Trigger);
}

MenuKey BusKey() {
    return {
        .label = N_("Bus"), .choices = "B1|B2", .choice = ChoiceOf(BusTriggerSettings.sourceBus), .press = ToggleBus};
}

MenuKey ThresholdKey() {
    return {.label = N_("Threshold"),
            .value = [] { return Trig_LevelText(TriggerSourceOf(Bus_ThresholdChannel())); },
            .knob = [](int count) { Bus_ThresholdStep(-count, Bus_ThresholdChannel()); }};
}

// A condition: a press takes the next one, the knob steps through them.
template <class Condition, std::size_t N>
MenuKey ConditionKey(PerBus<Condition>& conditions, const std::array<const char*, N>& names) {
    return {.label = N_("Trigger On"),
            .value = [&conditions, &names] { return std::string(ClampedAt(names, Index(conditions[TriggerBus()]))); },
            .press =
                [&conditions] {
                    Condition& condition = conditions[TriggerBus()];
                    condition = static_cast<Condition>((Index(condition) + 1) % N);
                    Reprogram();
                    // A CAN frame-type condition has a menu of its own.
                    if (MenuState.bottom != Bus_TriggerMenu()) Menu_SwitchBottomMenu(Bus_TriggerMenu());
                },
            .knob = [&conditions](int count) { StepWithin(conditions[TriggerBus()], count, N - 1); }};
}

// A count of units compared, stored less one or as it is.
MenuKey SizeKey(BusBytes& sizes, int (*most)(), int offset) {
    return {.label = N_("Data Size"),
            .value = [&sizes, offset] { return std::to_string(sizes[TriggerBus()] + offset); },
            .knob =
                [&sizes, most, offset](int count) {
                    const int value = std::clamp(sizes[TriggerBus()] + offset - count, 1, most());
                    sizes[TriggerBus()] = static_cast<std::uint8_t>(value - offset);
                    Reprogram();
                }};
}

constexpr std::array<const char*, 8> UartNames{N_("Tx Start Bit"),     N_("Rx Start Bit"),   N_("Tx End of Packet"),
                                               N_("Rx End of Packet"), N_("Tx Data"),        N_("Rx Data"),
                                               N_("Tx Parity Error"),  N_("Rx Parity Error")};
constexpr std::array<const char*, 7> I2cNames{N_("Start"),   N_("Repeat"), N_("Stop"),        N_("Missing Ack"),
                                              N_("Address"), N_("Data"),   N_("Address/Data")};
constexpr std::array<const char*, 4> SpiNames{N_("SS Active"), N_("MOSI"), N_("MISO"), N_("MOSI&MISO")};
constexpr std::array<const char*, 8> CanNames{N_("Start of Frame"), N_("Type of Frame"), N_("Identifier"),
                                              N_("Data"),           N_("Id & Data"),     N_("End of Frame"),
                                              N_("Missing Ack"),    N_("Bit Stuffing")};
constexpr std::array<const char*, 7> LinNames{N_("Sync"),         N_("Identifier"),  N_("Data"), N_("Id & Data"),
                                              N_("Wakeup Frame"), N_("Sleep Frame"), N_("Error")};

bool UartSizeMatters() {
    const UartCondition condition = BusTriggerSettings.uart[TriggerBus()];
    return condition == UartCondition::TxData || condition == UartCondition::RxData;
}

BusBytes& UartSizes() {
    return Index(BusTriggerSettings.uart[TriggerBus()]) % 2 == 1 ? BusTriggerSettings.uartRxDataSize
                                                                 : BusTriggerSettings.uartTxDataSize;
}

}  // namespace

// clang-format off
void Bus_RegisterMenus() {
    const MenuKey type = Trig_TypeKey(), bus = BusKey(), threshold = ThresholdKey(), mode = Trig_ModeKey();
    const auto menu = [](BottomMenu id, std::array<MenuKey, BottomKeyCount> keys) {
        Menu_Register(BottomMenuDef{.id = id, .keys = std::move(keys), .helpTopic = "TGBS"});
    };
    MenuKey uartSize{.label = N_("Data Size"), .value = [] { return std::to_string(UartSizes()[TriggerBus()] + 1); },
                     .greyed = [] { return !UartSizeMatters(); },
                     .knob = [](int count) {
                         BusBytes& sizes = UartSizes();
                         sizes[TriggerBus()] = static_cast<std::uint8_t>(
                             std::clamp(sizes[TriggerBus()] + 1 - count, 1, MostUartBytes) - 1);
                         Reprogram();
                     }};
    menu(BottomMenu::TriggerUart, {type, bus, ConditionKey(BusTriggerSettings.uart, UartNames), uartSize, threshold,
                                   mode, {}});
    menu(BottomMenu::TriggerI2c, {type, bus, ConditionKey(BusTriggerSettings.i2c, I2cNames),
                                  SizeKey(BusTriggerSettings.i2cDataSize, [] { return MostI2cBytes; }, 1), threshold,
                                  mode, {}});
    menu(BottomMenu::TriggerSpi, {type, bus, ConditionKey(BusTriggerSettings.spi, SpiNames),
                                  SizeKey(BusTriggerSettings.spiDataSize,
                                          [] { return PatternBits / (BusSpiParams.wordSizeCode[TriggerBus()] + 1); },
                                          1),
                                  threshold, mode, {}});
    for (const BottomMenu id : {BottomMenu::TriggerCan, BottomMenu::TriggerCanFd}) {
        menu(id, {type, bus, ConditionKey(BusCanTriggerSettings.condition, CanNames),
                  SizeKey(BusCanTriggerSettings.dataSize, [] { return MostFrameBytes; }, 0), threshold, mode, {}});
    }
    menu(BottomMenu::TriggerLin, {type, bus, ConditionKey(BusLinTriggerSettings.condition, LinNames),
                                  SizeKey(BusLinTriggerSettings.dataSize, [] { return MostFrameBytes; }, 0),
                                  threshold, mode, {}});
}
// clang-format on
