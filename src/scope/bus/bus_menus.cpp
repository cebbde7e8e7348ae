// The bottom menus of the bus trigger, one for each protocol: the bus watched, the condition, the count of units
// compared, the threshold of the line and the sweep.
#include "scope/bus/bus_menus.h"

#include <algorithm>

#include "base/casts.h"
#include "base/text.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_trigger.h"
#include "scope/core/search_request.h"
#include "scope/display/redraw.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int MostI2cBytes = 5, MostUartBytes = 10, MostFrameBytes = 8, PatternBits = 128;

// The trigger's menus and the search's work alike on their own records.
struct Role {
    BusConditionRecord& common;
    CanConditionRecord& can;
    LinConditionRecord& lin;
    void (*apply)();
    BottomMenu (*menuOf)();

    std::size_t bus() const { return common.sourceBus % BusCount; }
};

void ReprogramTrigger() {
    Fpga_ApplyBusTrigger();
    PanelPaintFlags.raise(Panel::Trigger);
}
void SearchAgain() { Sys_RequestSearchUpdate(SearchUpdate::Search); }

const Role TriggerRole{BusTriggerSettings, BusCanTriggerSettings, BusLinTriggerSettings, ReprogramTrigger,
                       Bus_TriggerMenu};
const Role SearchRole{BusSearchSettings, BusCanSearchSettings, BusLinSearchSettings, SearchAgain,
                      Bus_SearchMenuForBusType};

// Steps down a list by the knob, kept within it: a positive count moves down.
template <class Setting>
void StepWithin(const Role& role, Setting& setting, int count, int last) {
    const int value = std::clamp(static_cast<int>(setting) + count, 0, last);
    setting = static_cast<Setting>(value);
    role.apply();
}

// The other bus. The trigger needs the bitstream of its protocol.
MenuKey BusKey(const Role& role) {
    return {.label = N_("Bus"), .choices = "B1|B2", .choice = ChoiceOf(role.common.sourceBus), .press = [&role] {
                role.common.sourceBus = static_cast<std::uint8_t>(1 - role.bus());
                if (&role == &TriggerRole) Trig_ApplyType(SharedTriggerSlot, Trigger);
                role.apply();
                Menu_SwitchBottomMenu(role.menuOf());
            }};
}

MenuKey ThresholdKey() {
    return {.label = N_("Threshold"),
            .value = [] { return Trig_LevelText(TriggerSourceOf(Bus_ThresholdChannel())); },
            .knob = [](int count) { Bus_ThresholdStep(-count, Bus_ThresholdChannel()); }};
}

// A condition: a press takes the next one, the knob steps through them.
template <class Condition, std::size_t N>
MenuKey ConditionKey(const Role& role, PerBus<Condition>& conditions, const std::array<const char*, N>& names) {
    return {
        .label = N_("Trigger On"),
        .value = [&role, &conditions, &names] { return std::string(ClampedAt(names, Index(conditions[role.bus()]))); },
        .press =
            [&role, &conditions] {
                Condition& condition = conditions[role.bus()];
                condition = static_cast<Condition>((Index(condition) + 1) % N);
                role.apply();
                // A CAN frame-type condition has a menu of its own.
                if (MenuState.bottom != role.menuOf()) Menu_SwitchBottomMenu(role.menuOf());
            },
        .knob = [&role, &conditions](int count) { StepWithin(role, conditions[role.bus()], count, N - 1); }};
}

// A count of units compared, stored less `offset`.
MenuKey SizeKey(const Role& role, BusBytes& sizes, int (*most)(std::size_t bus), int offset,
                bool (*matters)(const Role&) = nullptr) {
    MenuKey key{.label = N_("Data Size"),
                .value = [&role, &sizes, offset] { return std::to_string(sizes[role.bus()] + offset); },
                .knob =
                    [&role, &sizes, most, offset](int count) {
                        const int value = std::clamp(sizes[role.bus()] + offset - count, 1, most(role.bus()));
                        sizes[role.bus()] = static_cast<std::uint8_t>(value - offset);
                        role.apply();
                    }};
    if (matters) key.greyed = [&role, matters] { return !matters(role); };
    return key;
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

bool UartSizeMatters(const Role& role) {
    const UartCondition condition = role.common.uart[role.bus()];
    return condition == UartCondition::TxData || condition == UartCondition::RxData;
}

int MostI2c(std::size_t) { return MostI2cBytes; }
int MostUart(std::size_t) { return MostUartBytes; }
int MostFrame(std::size_t) { return MostFrameBytes; }
int MostSpi(std::size_t bus) { return PatternBits / (BusSpiParams.wordSizeCode[bus] + 1); }

// The UART's sizes are kept apart for Tx and Rx; the condition says which one the key shows.
MenuKey UartSizeKey(const Role& role) {
    MenuKey key = SizeKey(role, role.common.uartTxDataSize, MostUart, 1, UartSizeMatters);
    const auto sizes = [&role]() -> BusBytes& {
        return Index(role.common.uart[role.bus()]) % 2 == 1 ? role.common.uartRxDataSize : role.common.uartTxDataSize;
    };
    key.value = [&role, sizes] { return std::to_string(sizes()[role.bus()] + 1); };
    key.knob = [&role, sizes](int count) {
        BusBytes& chosen = sizes();
        chosen[role.bus()] =
            static_cast<std::uint8_t>(std::clamp(chosen[role.bus()] + 1 - count, 1, MostUartBytes) - 1);
        role.apply();
    };
    return key;
}

struct Menus {
    BottomMenu uart, i2c, spi, can, canFrameType, lin;
};

// Without help pages of their own yet, the menus open the help's home page.
void RegisterRole(const Role& role, const Menus& ids, MenuKey first, MenuKey last) {
    const MenuKey bus = BusKey(role), threshold = ThresholdKey();
    const auto menu = [](BottomMenu id, std::array<MenuKey, BottomKeyCount> keys) {
        Menu_Register(BottomMenuDef{.id = id, .keys = std::move(keys)});
    };
    menu(ids.uart,
         {first, bus, ConditionKey(role, role.common.uart, UartNames), UartSizeKey(role), threshold, last, {}});
    menu(ids.i2c, {first,
                   bus,
                   ConditionKey(role, role.common.i2c, I2cNames),
                   SizeKey(role, role.common.i2cDataSize, MostI2c, 1),
                   threshold,
                   last,
                   {}});
    menu(ids.spi, {first,
                   bus,
                   ConditionKey(role, role.common.spi, SpiNames),
                   SizeKey(role, role.common.spiDataSize, MostSpi, 1),
                   threshold,
                   last,
                   {}});
    for (const BottomMenu id : {ids.can, ids.canFrameType}) {
        menu(id, {first,
                  bus,
                  ConditionKey(role, role.can.condition, CanNames),
                  SizeKey(role, role.can.dataSize, MostFrame, 0),
                  threshold,
                  last,
                  {}});
    }
    menu(ids.lin, {first,
                   bus,
                   ConditionKey(role, role.lin.condition, LinNames),
                   SizeKey(role, role.lin.dataSize, MostFrame, 0),
                   threshold,
                   last,
                   {}});
}

}  // namespace

void Bus_RegisterMenus() {
    Bus_RegisterSetupMenus();
    RegisterRole(TriggerRole,
                 {BottomMenu::TriggerUart, BottomMenu::TriggerI2c, BottomMenu::TriggerSpi, BottomMenu::TriggerCan,
                  BottomMenu::TriggerCanFd, BottomMenu::TriggerLin},
                 Trig_TypeKey(), Trig_ModeKey());
    RegisterRole(SearchRole,
                 {BottomMenu::SearchUart, BottomMenu::SearchI2c, BottomMenu::SearchSpi, BottomMenu::SearchCan,
                  BottomMenu::SearchCanFd, BottomMenu::SearchLin},
                 {.label = N_("Type"), .value = [] { return std::string(N_("Bus")); }, .opens = SideMenu::SearchType},
                 {});
}
