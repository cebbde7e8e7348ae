// The set-up menus that the B1 and B2 keys open: whether the bus is decoded, its protocol and input kind, and the
// lines and timing of that protocol.
#include <algorithm>
#include <array>

#include "base/casts.h"
#include "base/text.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_menus.h"
#include "scope/bus/bus_trigger.h"
#include "scope/horizontal/run_state.h"
#include "scope/pending/bus.h"
#include "scope/storage/system_info.h"
#include "scope/trigger/trigger.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"

namespace {

constexpr std::array<std::int32_t, 9> UartRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 921600};
constexpr std::array<std::int32_t, 8> CanRates{10000, 20000, 50000, 125000, 250000, 500000, 800000, 1000000};
constexpr std::array<std::int32_t, 5> LinRates{2400, 4800, 9600, 10417, 19200};
constexpr std::array<const char*, 8> TypeNames{"UART", "I2C", "SPI", N_("Parallel"), "CAN", "LIN", "", "CAN FD"};
constexpr std::array<const char*, 5> OptionalLineNames{N_("Off"), "CH1", "CH2", "CH3", "CH4"};
constexpr std::array<const char*, 4> LineNames{"CH1", "CH2", "CH3", "CH4"};
constexpr std::array<const char*, 4> ProbeNames{"CAN_H", "CAN_L", "Tx", "Rx"};
// The protocols that the Type key steps through; the parallel bus comes with the logic analyzer.
constexpr std::array SerialTypes{BusType::Uart, BusType::I2c, BusType::Spi, BusType::Can, BusType::Lin};
constexpr std::string_view LaModuleMaker = "VQ";
constexpr int CanLeastSamplePoint = 5, CanMostSamplePoint = 95, LinLeastSamplePoint = 10, LinMostSamplePoint = 90;

std::size_t At(int bus) { return static_cast<std::size_t>(bus); }
BottomMenu MenuOf(int bus) {
    return BottomMenu::Bus1Uart + 2 * std::min<int>(Index(BusDecodeSettings.protocol[At(bus)].type), 5) + bus;
}

void Changed(int bus) {
    Fpga_ApplyBusTrigger(bus);
    Bus_RefreshDecodeLayout();
}

// A press takes the next entry of a list of lines.
template <class Line, std::size_t N>
MenuKey LineKey(const char* label, PerBus<Line>& lines, int bus, const std::array<const char*, N>& names) {
    return {.label = label,
            .value = [&lines, &names, bus] { return std::string(ClampedAt(names, Index(lines[At(bus)]))); },
            .press =
                [&lines, bus] {
                    lines[At(bus)] = static_cast<Line>((Index(lines[At(bus)]) + 1) % N);
                    Changed(bus);
                }};
}

// The knob steps through the usual rates; a rate between them goes to its neighbour.
template <std::size_t N>
MenuKey RateKey(PerBus<std::int32_t>& rates, BusBytes& choices, int bus, const std::array<std::int32_t, N>& list) {
    return {.label = N_("Bit Rate"),
            .value = [&rates, bus] { return Format("%ld", static_cast<long>(rates[At(bus)])); },
            .knob =
                [&rates, &choices, &list, bus](int count) {
                    const auto at = std::ranges::lower_bound(list, rates[At(bus)]) - list.begin();
                    const auto next = std::clamp<std::ptrdiff_t>(at - count, 0, static_cast<std::ptrdiff_t>(N) - 1);
                    rates[At(bus)] = list[static_cast<std::size_t>(next)];
                    choices[At(bus)] = static_cast<std::uint8_t>(next + 1);
                    Changed(bus);
                }};
}

MenuKey PercentKey(BusBytes& points, int bus, int least, int most) {
    return {.label = N_("Sample Point"),
            .value = [&points, bus] { return Format("%d%%", points[At(bus)]); },
            .knob =
                [&points, bus, least, most](int count) {
                    points[At(bus)] = static_cast<std::uint8_t>(std::clamp(points[At(bus)] - count, least, most));
                    Changed(bus);
                }};
}

MenuKey PolarityKey(BusBytes& inverted, int bus, void (*after)(int bus) = nullptr) {
    return {.label = N_("Polarity"),
            .choices = N_("Normal|Inverted"),
            .choice = ChoiceOf(inverted[At(bus)]),
            .press = [&inverted, bus, after] {
                inverted[At(bus)] = static_cast<std::uint8_t>(inverted[At(bus)] == 0);
                if (after) after(bus);
                Changed(bus);
            }};
}

void StepType(int bus) {
    // A record that was taken under one protocol is not decoded as another.
    if (Hor_IsStopped()) return Msg_Show(Message::SettingsConflict);
    const BusType now = BusDecodeSettings.protocol[At(bus)].type;
    const auto at = std::ranges::find(SerialTypes, now);
    BusDecodeSettings.protocol[At(bus)].type =
        at == SerialTypes.end()
            ? SerialTypes[0]
            : SerialTypes[static_cast<std::size_t>(at - SerialTypes.begin() + 1) % SerialTypes.size()];
    if (Trigger.type == TriggerType::Bus) Trig_ApplyType(SharedTriggerSlot, Trigger);
    Changed(bus);
    Menu_SwitchBottomMenu(MenuOf(bus));
}

std::array<MenuKey, 3> CommonKeys(int bus) {
    return {
        {{.label = N_("Bus"),
          .choices = N_("Off|On"),
          .choice = ChoiceOf(BusDecodeSettings.on[At(bus)]),
          .press =
              [bus] {
                  BusDecodeSettings.on[At(bus)] = static_cast<std::uint8_t>(!Bus_IsOn(bus));
                  Changed(bus);
              }},
         // Only B1's protocol can be chosen; B2 keeps its own.
         {.label = N_("Type"),
          .value = [bus] { return std::string(ClampedAt(TypeNames, Index(BusDecodeSettings.protocol[At(bus)].type))); },
          .greyed = [bus] { return bus != 0; },
          .press = [bus] { StepType(bus); }},
         {.label = N_("Input"),
          .choices = N_("Analog|Digital"),
          .choice = ChoiceOf(BusDecodeSettings.sourceKind[At(bus)]),
          .press = [] {
              // The logic probe's lines come with the logic analyzer.
              const bool module = SystemInfoRecord.manufacturer == LaModuleMaker;
              Msg_Show(module ? Message::LogicModuleNeeded : Message::LogicCardNeeded);
          }}}};
}

void RegisterBus(int bus) {
    const auto [on, type, input] = CommonKeys(bus);
    const auto menu = [&](BusType kind, MenuKey fourth, MenuKey fifth, MenuKey sixth, MenuKey seventh) {
        Menu_Register(BottomMenuDef{
            .id = BottomMenu::Bus1Uart + 2 * Index(kind) + bus,
            .keys = {on, type, input, std::move(fourth), std::move(fifth), std::move(sixth), std::move(seventh)}});
    };
    menu(BusType::Uart, LineKey(N_("Tx"), BusUartParams.tx, bus, OptionalLineNames),
         LineKey(N_("Rx"), BusUartParams.rx, bus, OptionalLineNames),
         RateKey(BusUartParams.bitRate, BusUartParams.bitRateChoice, bus, UartRates),
         PolarityKey(BusUartParams.inverted, bus));
    menu(BusType::I2c, LineKey(N_("SCLK"), BusI2cParams.scl, bus, LineNames),
         LineKey(N_("SDA"), BusI2cParams.sda, bus, LineNames), {}, {});
    menu(BusType::Spi, LineKey(N_("SCLK"), BusSpiParams.sclk, bus, LineNames),
         LineKey(N_("SS"), BusSpiParams.ss, bus, LineNames),
         LineKey(N_("MOSI"), BusSpiParams.mosi, bus, OptionalLineNames),
         LineKey(N_("MISO"), BusSpiParams.miso, bus, OptionalLineNames));
    menu(BusType::Can, LineKey(N_("Source"), BusCanParams.source, bus, LineNames),
         {.label = N_("Probe"),
          .value = [bus] { return std::string(ClampedAt(ProbeNames, BusCanParams.probeType[At(bus)])); },
          .press =
              [bus] {
                  BusCanParams.probeType[At(bus)] =
                      static_cast<std::uint8_t>((BusCanParams.probeType[At(bus)] + 1) % 4);
                  Changed(bus);
              }},
         RateKey(BusCanParams.bitRate, BusCanParams.bitRateChoice, bus, CanRates),
         PercentKey(BusCanParams.samplePoint, bus, CanLeastSamplePoint, CanMostSamplePoint));
    menu(BusType::Lin, LineKey(N_("Source"), BusLinParams.source, bus, LineNames),
         PolarityKey(BusLinParams.inverted, bus,
                     [](int b) {
                         BusLinParams.notInverted[At(b)] = static_cast<std::uint8_t>(BusLinParams.inverted[At(b)] == 0);
                     }),
         RateKey(BusLinParams.bitRate, BusLinParams.bitRateChoice, bus, LinRates),
         PercentKey(BusLinParams.samplePoint, bus, LinLeastSamplePoint, LinMostSamplePoint));
}

}  // namespace

void Bus_RegisterSetupMenus() {
    for (int bus = 0; bus < BusCount; ++bus) RegisterBus(bus);
}

// B2 keeps the protocol it has and no key of its own leads to its menus, as the bus that the remote commands do not
// reach either; its key stays idle.
void Bus_KeyAction(int bus) {
    if (bus == 0) Menu_Open(MenuOf(bus));
}
