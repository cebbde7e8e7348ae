// The set-up menus that the B1 and B2 keys open: whether the bus is decoded, its protocol and input kind, and the
// lines and timing of that protocol.
#include <algorithm>
#include <array>
#include <span>

#include "base/casts.h"
#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/bus/bus_condition_steps.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_menu_lookups.h"
#include "scope/bus/bus_menus.h"
#include "scope/bus/bus_rate_steps.h"
#include "scope/bus/bus_trigger.h"
#include "scope/bus/can_fd_settings.h"
#include "scope/bus/decode_windows.h"
#include "scope/bus/event_table.h"
#include "scope/bus/parallel_bus.h"
#include "scope/core/model.h"
#include "scope/core/search_request.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/label_names.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/la/la_threshold.h"
#include "scope/script_apps/py_runner.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segments.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/storage/system_info.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/threshold_presets.h"
#include "scope/vertical/draw_order.h"

namespace {

constexpr std::array<const char*, 5> DataBitsNames{"9", "8", "7", "6", "5"};
constexpr std::array<const char*, 3> ParityLetters{"N", "O", "E"};
constexpr std::array<const char*, 5> EndCharacterNames{"00(NUL)", "0A(LF)", "0D(CR)", "20(SP)", "FF"};
constexpr std::array<const char*, 3> LinStandardNames{"v1.x", "v2.x", N_("Both")};
constexpr int NineDataBits = 0;      // the data-bits code of nine bits, which starts without a parity bit
constexpr int BusEventTableKey = 6;  // the bottom key of every protocol menu that opens the event table
constexpr std::array<const char*, 8> TypeNames{"UART", "I2C", "SPI", N_("Parallel"), "CAN", "LIN", "", "CAN FD"};
constexpr std::array<const char*, 5> OptionalLineNames{N_("Off"), "CH1", "CH2", "CH3", "CH4"};
constexpr std::array<const char*, 4> LineNames{"CH1", "CH2", "CH3", "CH4"};
constexpr std::array<const char*, 4> ProbeNames{"CAN_H", "CAN_L", "Tx", "Rx"};
// The protocols that the Type key steps through. The parallel bus is offered without a logic probe too: choosing it
// then says that it cannot decode, as SPI does on two channels.
constexpr std::array ChoosableBusTypes{BusType::Uart,     BusType::I2c, BusType::Spi,
                                       BusType::Parallel, BusType::Can, BusType::Lin};
std::span<const BusType> ChoosableTypes() { return ChoosableBusTypes; }
constexpr int CanLeastSamplePoint = 5, CanMostSamplePoint = 95, LinLeastSamplePoint = 10, LinMostSamplePoint = 90;

bool IsCanType(int bus) {
    const BusType type = BusDecodeSettings.protocol[Bus_At(bus)].type;
    return type == BusType::Can || type == BusType::CanFd;
}

}  // namespace

BottomMenu Bus_MenuOf(int bus) {
    const BusType type = BusDecodeSettings.protocol[Bus_At(bus)].type;
    if (type == BusType::CanFd) return BottomMenu::Bus1Script + bus;
    return BottomMenu::Bus1Uart + 2 * std::min<int>(Index(type), Index(BusType::Lin)) + bus;
}

void Bus_ApplyMenuChange(int bus) {
    // The CAN menus edit a working copy of the bus's record.
    if (IsCanType(bus)) Bus_SaveCanMenuParams(bus);
    Bus_ExchangeSourceSettings(bus, false);
    Bus_WaitSearchLock();
    Fpga_ApplyBusTrigger(bus);
    Bus_RefreshDecodeLayout();
}

namespace {

// The table keys act on the table bus, which is the bus whose menu is open.
void TableKey(int bus, void (*key)()) {
    BusTableBus = bus;
    key();
}

// A rate from the protocol's list, or the user's own, which the knob changes while the list is closed.
template <std::size_t N>
std::string RateText(const std::array<std::int32_t, N>& rates, std::int32_t rate, std::uint8_t choice) {
    return choice > 0 && choice < N ? std::to_string(rates[choice]) : Format("%ld", static_cast<long>(rate));
}

template <std::size_t N>
MenuItemRecord RateKey(const char* label, PerBus<std::int32_t>& rates, BusBytes& choices, int bus,
                       const std::array<std::int32_t, N>& list, std::int32_t customStart,
                       std::function<std::string(int)> row, std::function<void(const MenuCanvas&, int entry)> painter,
                       KnobAction custom) {
    return {
        .label = label,
        .value = [&rates, &choices, &list, bus] { return RateText(list, rates[Bus_At(bus)], choices[Bus_At(bus)]); },
        .list = {.count = static_cast<int>(N),
                 .index = [&choices, bus] { return static_cast<int>(choices[Bus_At(bus)]); },
                 .text = std::move(row),
                 .choose =
                     [&rates, &choices, &list, customStart, bus](int entry) {
                         choices[Bus_At(bus)] = static_cast<std::uint8_t>(entry);
                         rates[Bus_At(bus)] = entry == 0 ? customStart : list[static_cast<std::size_t>(entry)];
                         Bus_ApplyMenuChange(bus);
                     },
                 .drawText = std::move(painter)},
        .knob = std::move(custom)};
}

template <std::size_t N>
std::function<std::string(int)> Labels(const std::array<const char*, N>& labels) {
    return [&labels](int entry) { return std::string(ClampedAt(labels, entry)); };
}

}  // namespace

std::string Bus_BaudRateEntryText(int entry) {
    return entry == 0 ? std::string(N_("Custom")) : std::to_string(ClampedAt(UartBaudRates, entry));
}
std::string Bus_DataBitsEntryText(int entry) { return ClampedAt(DataBitsNames, entry); }

void Bus_DrawBaudRateEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, Bus_BaudRateEntryText(entry));
}
void Bus_DrawDataBitsEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, Bus_DataBitsEntryText(entry));
}
void Bus_DrawCanBitRateEntry(const MenuCanvas& row, int key, int entry) {
    Menu_DrawListRowText(
        row, key == CanFastRateKey ? ClampedAt(CanFdDataRateLabels, entry) : ClampedAt(CanBitRateLabels, entry));
}
void Bus_DrawPacketEndEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, Bus_DrawListImageEntry(EndCharacterNames, entry));
}
void Bus_DrawLinConfigEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, ClampedAt(LinBitRateLabels, entry));
}
std::string Bus_BaudRateText(int bus) {
    return RateText(UartBaudRates, BusUartParams.bitRate[Bus_At(bus)], BusUartParams.bitRateChoice[Bus_At(bus)]);
}
std::string Bus_DataBitsText(int bus) { return std::to_string(9 - BusUartParams.dataBitsCode[Bus_At(bus)]); }
std::string Bus_UartConfigText(int bus) {
    return Bus_BaudRateText(bus) + "-" + Bus_DataBitsText(bus) + "-" +
           ClampedAt(ParityLetters, BusUartParams.parity[Bus_At(bus)]);
}

void Bus_DrawUartConfigValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus) {
    Menu_DrawValueText(canvas, at, Translate(Bus_UartConfigText(bus)));
}

std::string Bus_WordSizeText(int bus) { return Format("%d bits", BusSpiParams.wordSizeCode[Bus_At(bus)] + 1); }

void Bus_DrawBaudRateValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus) {
    Menu_DrawValueText(canvas, at, Bus_BaudRateText(bus));
}

void Bus_DrawDataBitsValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus) {
    Menu_DrawValueText(canvas, at, Bus_DataBitsText(bus));
}

void Bus_DrawWordSizeValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus) {
    Menu_DrawValueText(canvas, at, Translate(Bus_WordSizeText(bus)));
}

namespace {

// The data bits: nine put the parity to none, and fewer bring back the parity that was chosen before.
void SetDataBits(int bus, int code) {
    std::uint8_t& bits = BusUartParams.dataBitsCode[Bus_At(bus)];
    if (bits == code) return;
    bits = static_cast<std::uint8_t>(code);
    std::uint8_t& parity = BusUartParams.parity[Bus_At(bus)];
    if (code == NineDataBits) {
        BusUartParams.parityCopy[Bus_At(bus)] = parity;
        parity = 0;
    } else {
        parity = BusUartParams.parityCopy[Bus_At(bus)];
    }
    Bus_TrimPatternValue();
    Bus_TrimPatternMask();
    Bus_ApplyMenuChange(bus);
}

using BusValuePaint = void (*)(const MenuCanvas&, const MenuValueSpot&, int bus);

auto BusValuePainter(BusValuePaint paint, int bus) {
    return [paint, bus](const MenuCanvas& canvas, const MenuValueSpot& at) { paint(canvas, at, bus); };
}

MenuItemRecord PaintedBy(MenuItemRecord key, BusValuePaint paint, int bus) {
    key.drawValue = BusValuePainter(paint, bus);
    return key;
}

SideMenuDef UartConfigMenu(int bus) {
    BusUartRecord& uart = BusUartParams;
    return {.id = SideMenu::Bus1UartConfig + bus,
            .title = N_("Configuration"),
            .keys = {{PaintedBy(RateKey(N_("Baud Rate"), uart.bitRate, uart.bitRateChoice, bus, UartBaudRates,
                                        UartCustomStart, Bus_BaudRateEntryText, Bus_DrawBaudRateEntry,
                                        [](int count) { Bus_UartBaudRateStep(Bus_RateStepOf(count)); }),
                                Bus_DrawBaudRateValue, bus),
                      {.label = N_("Data Bits"),
                       .value = [bus] { return Bus_DataBitsText(bus); },
                       .drawValue = BusValuePainter(Bus_DrawDataBitsValue, bus),
                       .list = {.count = static_cast<int>(DataBitsNames.size()),
                                .index = [bus] { return static_cast<int>(BusUartParams.dataBitsCode[Bus_At(bus)]); },
                                .text = Bus_DataBitsEntryText,
                                .choose = [bus](int code) { SetDataBits(bus, code); },
                                .drawText = Bus_DrawDataBitsEntry}},
                      // Nine data bits leave no room for a parity bit.
                      {.label = N_("Parity"),
                       .choices = N_("None|Odd|Even"),
                       .choice = ChoiceOf(uart.parity[Bus_At(bus)]),
                       .greyed = [bus] { return BusUartParams.dataBitsCode[Bus_At(bus)] == NineDataBits; },
                       .press =
                           [bus] {
                               std::uint8_t& parity = BusUartParams.parity[Bus_At(bus)];
                               parity = static_cast<std::uint8_t>((parity + 1) % ParityLetters.size());
                               BusUartParams.parityCopy[Bus_At(bus)] = parity;
                               Menu_RequestListClose();
                               Bus_ApplyMenuChange(bus);
                           }},
                      {.label = N_("Packets"),
                       .choices = N_("Off|On"),
                       .choice = ChoiceOf(uart.packetView[Bus_At(bus)]),
                       .press =
                           [bus] {
                               std::uint8_t& packets = BusUartParams.packetView[Bus_At(bus)];
                               packets = static_cast<std::uint8_t>(packets == 0);
                               Menu_RequestListClose();
                               Menu_RequestBottomItemRedraw(BusEventTableKey);
                               Bus_ApplyMenuChange(bus);
                           }},
                      {.label = N_("End of Packet"),
                       .value =
                           [bus] {
                               return std::string(
                                   ClampedAt(EndCharacterNames, BusUartParams.endCharacterChoice[Bus_At(bus)]));
                           },
                       .list = {.count = static_cast<int>(EndCharacterNames.size()),
                                .index = ChoiceOf(uart.endCharacterChoice[Bus_At(bus)]),
                                .text = [](int row) { return Bus_DrawListImageEntry(EndCharacterNames, row); },
                                .choose =
                                    [bus](int row) {
                                        BusUartParams.endCharacterChoice[Bus_At(bus)] = static_cast<std::uint8_t>(row);
                                        Bus_ApplyMenuChange(bus);
                                    },
                                .drawText = Bus_DrawPacketEndEntry}}}}};
}

// A press toggles a two-way SPI setting.
MenuItemRecord SpiToggleKey(const char* label, const char* choices, BusBytes& setting, int bus) {
    return {.label = label, .choices = choices, .choice = ChoiceOf(setting[Bus_At(bus)]), .press = [&setting, bus] {
                setting[Bus_At(bus)] = static_cast<std::uint8_t>(setting[Bus_At(bus)] == 0);
                Bus_ApplyMenuChange(bus);
            }};
}

// The SPI framing on two pages: B1's are 93 and 94, B2's 95 and 96.
SideMenu SpiConfigPage(int bus, int page) { return SideMenu::Bus1SpiConfig + 2 * bus + page; }
constexpr int SpiConfigPages = 2;
constexpr int SpiWordSizeKey = 1;

// The first bus's second page opens with the knob on the word size; the second bus's leaves the knob where it was.
MenuItemRecord SpiMoreKey(int bus) {
    MenuItemRecord more = MoreKey(
        1, [] { return SpiConfigPages; }, [bus] { return SpiConfigPage(bus, 1); });
    if (bus == 0) more.knobKey = SpiWordSizeKey;
    return more;
}

SideMenuDef SpiEdgeMenu(int bus) {
    return {.id = SpiConfigPage(bus, 0),
            .title = N_("Configuration"),
            .keys = {{SpiToggleKey(N_("SCLK"), N_("Falling|Rising"), BusSpiParams.risingClock, bus),
                      SpiToggleKey(N_("SS"), N_("Active Low|Active High"), BusSpiParams.ssActiveHigh, bus),
                      {},
                      {},
                      SpiMoreKey(bus)}}};
}

MenuItemRecord BitOrderKey(const char* label, int order, int bus) {
    return {.label = label,
            .chosen = [order, bus] { return BusSpiParams.lsbFirst[Bus_At(bus)] == order; },
            .press =
                [order, bus] {
                    // The trigger is programmed again even when the order stays.
                    BusSpiParams.lsbFirst[Bus_At(bus)] = static_cast<std::uint8_t>(order);
                    Bus_ApplyMenuChange(bus);
                }};
}

SideMenuDef SpiWordMenu(int bus) {
    return {.id = SpiConfigPage(bus, 1),
            .title = N_("Configuration"),
            .keys = {{{.label = N_("Word Size"),
                       .value = [bus] { return Bus_WordSizeText(bus); },
                       .drawValue = BusValuePainter(Bus_DrawWordSizeValue, bus),
                       .knob =
                           [bus](int count) {
                               Bus_SpiWordSizeStep(bus, count);
                               Bus_ApplyMenuChange(bus);
                           }},
                      BitOrderKey(N_("Bit Order MS First"), 0, bus),
                      BitOrderKey(N_("Bit Order LS First"), 1, bus),
                      {},
                      MoreKey(
                          2, [] { return SpiConfigPages; }, [bus] { return SpiConfigPage(bus, 0); })}}};
}

bool IsCanFd(int bus) { return BusDecodeSettings.protocol[Bus_At(bus)].type == BusType::CanFd; }

}  // namespace

std::string Bus_CanBitRateText(int bus, int key) {
    const std::size_t b = Bus_At(bus);
    if (key == 1) return RateText(CanBitRates, BusCanMenuParams.bitRate[b], BusCanMenuParams.bitRateChoice[b]);
    if (key == 2 && IsCanFd(bus))
        return RateText(CanFdDataRates, BusCanFdParams.dataRate[b], BusCanFdParams.dataRateChoice[b]);
    return {};
}

std::string Bus_LinBitRateText(int bus, int key) {
    const std::size_t b = Bus_At(bus);
    return key == 1 ? RateText(LinBitRates, BusLinParams.bitRate[b], BusLinParams.bitRateChoice[b]) : "";
}

namespace {

SideMenuDef CanBitRateMenu(int bus) {
    MenuItemRecord fast = RateKey(
        N_("Fast Bit Rate"), BusCanFdParams.dataRate, BusCanFdParams.dataRateChoice, bus, CanFdDataRates,
        CanCustomStart, Labels(CanFdDataRateLabels),
        [](const MenuCanvas& row, int entry) { Bus_DrawCanBitRateEntry(row, CanFastRateKey, entry); },
        [](int count) { Bus_CanBitRateStep(Bus_RateStepOf(count), 2); });
    // Only CAN FD switches to a fast rate; another bus has no fast rates to list.
    fast.hidden = [bus] { return !IsCanFd(bus); };
    fast.list.count = [bus, rates = fast.list.count] { return IsCanFd(bus) ? rates() : 0; };
    const SideMenu id = SideMenu::Bus1CanBitRate + bus;
    return {.id = id,
            .title = N_("CAN Bit Rate"),
            .keys = {{CanLinItem(
                          Bus_CanMenuItemText, Bus_CanBitRateText, id, bus, 1,
                          RateKey(
                              N_("Bit Rate"), BusCanMenuParams.bitRate, BusCanMenuParams.bitRateChoice, bus,
                              CanBitRates, CanCustomStart, Labels(CanBitRateLabels),
                              [](const MenuCanvas& row, int entry) { Bus_DrawCanBitRateEntry(row, CanRateKey, entry); },
                              [](int count) { Bus_CanBitRateStep(Bus_RateStepOf(count), 1); })),
                      CanLinItem(Bus_CanMenuItemText, Bus_CanBitRateText, id, bus, 2, std::move(fast))}}};
}

template <std::size_t N>
MenuList NamesOf(const std::array<const char*, N>& names, Dynamic<int> index) {
    return {.count = static_cast<int>(N), .index = std::move(index), .text = Labels(names)};
}

SideMenuDef LinConfigMenu(int bus) {
    return {
        .id = SideMenu::Bus1LinConfig + bus,
        .title = N_("Configuration"),
        .keys = {
            {CanLinItem(Bus_LinMenuItemText, Bus_LinBitRateText, SideMenu::Bus1LinConfig + bus, bus, 1,
                        RateKey(N_("Bit Rate"), BusLinParams.bitRate, BusLinParams.bitRateChoice, bus, LinBitRates,
                                LinCustomStart, Labels(LinBitRateLabels), Bus_DrawLinConfigEntry,
                                [](int count) { Bus_LinBitRateStep(Bus_RateStepOf(count), 1); })),
             {.label = N_("Standard"),
              .value = [bus] { return std::string(ClampedAt(LinStandardNames, BusLinParams.standard[Bus_At(bus)])); },
              .list = NamesOf(LinStandardNames, [bus] { return static_cast<int>(BusLinParams.standard[Bus_At(bus)]); }),
              .knob = [](int count) { Bus_LinBitRateStep(count, 2); }},
             {.label = N_("Identifier"),
              .choices = N_("Id w/o Parity|Id with Parity"),
              .choice = ChoiceOf(BusLinParams.idWithParity[Bus_At(bus)]),
              .press = [bus] {
                  // The identifier pattern changes its width; the trigger's programming does not depend on it.
                  std::uint8_t& parity = BusLinParams.idWithParity[Bus_At(bus)];
                  parity = static_cast<std::uint8_t>(parity == 0);
                  Sys_RequestSearchUpdate(Bus_IsSearchBusDecoding() ? SearchUpdate::Both : SearchUpdate::Decode);
              }}}}};
}

// B1's protocol, one entry of the list a step; B2 keeps its own.
void TypeStep(int bus, int count) {
    // A record that was taken under one protocol is not decoded as another.
    if (Hor_IsStopped()) return Msg_Show(Message::SettingsConflict);
    const BusType now = BusDecodeSettings.protocol[Bus_At(bus)].type;
    const std::span<const BusType> types = ChoosableTypes();
    const auto at = std::ranges::find(types, now) - types.begin();
    const auto last = static_cast<std::ptrdiff_t>(types.size()) - 1;
    // One entry an event, however fast the knob turns.
    const int step = count > 0 ? 1 : (count < 0 ? -1 : 0);
    const std::ptrdiff_t next = at > last ? 0 : std::clamp<std::ptrdiff_t>(at + step, 0, last);
    if (at <= last && next == at) return;
    const BusType type = types[static_cast<std::size_t>(next)];
    // SPI needs four lines and the parallel bus the digital channels; the type is taken all the same.
    const bool noDigital = LaChannelCount == 0;
    if ((type == BusType::Spi && !Sys_IsFourChannelModel() && noDigital) || (type == BusType::Parallel && noDigital))
        Msg_Show(Message::NotInThisMode);
    Bus_SetBusType(bus, type);
    if (Trigger.type == TriggerType::Bus) Trig_ApplyType(SharedTriggerSlot, Trigger);
    Bus_ApplyMenuChange(bus);
    Menu_SwitchBottomMenu(Bus_MenuOf(bus));
}

// The threshold of a line's source: a channel's trigger level, or the level of a digital channel's pod.
std::string LevelTextOf(int source) {
    if (source == LineOff) return N_("Off");
    if (source < FirstDigitalSource) return Trig_SavedLevelText(TriggerSourceOf(source));
    return Format("%.2fV", static_cast<double>(La_ThresholdVolts(source - FirstDigitalSource)));
}

int OptionalSource(OptionalBusLine line) { return line == OptionalBusLine::Off ? LineOff : Index(line) - 1; }

std::string SourceNameOf(int source) {
    if (source == LineOff) return "";
    return source < FirstDigitalSource ? Format("CH%d", source + 1) : Format("D%d", source - FirstDigitalSource);
}

constexpr std::array<const char*, 2> UartLines{N_("Tx"), N_("Rx")};
constexpr std::array<const char*, 2> I2cLines{"SCLK", "SDA"};
constexpr std::array<const char*, 4> SpiLines{"SCLK", "SS", "MOSI", "MISO"};
constexpr std::array<const char*, 1> CanLines{N_("Source")};

// A row of a Select list: the line, its source and that source's threshold, "Tx\tCH1 1.40V" ("Off" for a line that
// is off).
template <std::size_t N>
std::string ThresholdEntry(const std::array<const char*, N>& lines, int row, int source) {
    const std::string line = std::string(ClampedAt(lines, row)) + "\t";
    if (source == LineOff) return line + LevelTextOf(source);
    return line + SourceNameOf(source) + " " + LevelTextOf(source);
}

// The knob on the threshold of the menu's line: a channel's trigger level, or its digital channel's pod.
void StepThreshold(int count) {
    const int source = Bus_ThresholdSourceOfMenu();
    if (source == LineOff) return;
    if (source < FirstDigitalSource) return Bus_ThresholdStep(-count, source);
    La_SourceThresholdStep(-count, source - FirstDigitalSource, ThresholdAction::LineKnob);
    Sys_RequestSearchUpdate(SearchUpdate::Both);
}

// The pod of four digital channels that holds a digital source (D0 is FirstDigitalSource).
int DigitalPodOf(int source) { return std::clamp((source - FirstDigitalSource) / 4, 0, DigitalPodCount - 1); }

// The preset of the line's source: of its channel, or of the pod of four digital channels that holds it. A line that
// is off has none.
int ThresholdPresetOfMenu() {
    const int source = Bus_ThresholdSourceOfMenu();
    if (source == LineOff) return -1;
    if (source < FirstDigitalSource) return Index(ChannelThresholdPresets[static_cast<std::size_t>(source)]);
    return LaSettingsBlock.thresholdPreset[static_cast<std::size_t>(DigitalPodOf(source))];
}

void ChooseThresholdPreset(int preset) {
    const int source = Bus_ThresholdSourceOfMenu();
    if (source == LineOff) return;
    if (source < FirstDigitalSource) return Trig_SetThresholdPreset(source, static_cast<ThresholdPreset>(preset));
    La_ThresholdPresetKey(DigitalPodOf(source), preset);
}

// The user row of the preset list: the level that the line's threshold has now.
std::string UserThresholdText() {
    const int source = Bus_ThresholdSourceOfMenu();
    if (source < FirstDigitalSource) return LevelTextOf(source);
    return Format("%.2fV", static_cast<double>(La_ThresholdVolts(source - FirstDigitalSource)));
}

MenuItemRecord ChoosePresetKey() {
    return {.label = N_("Choose Preset"),
            .value = [] { return Menu_PresetLabelText(ThresholdPresetOfMenu()); },
            .drawValue = [](const MenuCanvas& key,
                            const MenuValueSpot& at) { Menu_DrawPresetLabel(key, ThresholdPresetOfMenu(), at); },
            .greyed = [] { return Bus_ThresholdSourceOfMenu() == LineOff; },
            .list = Menu_ThresholdPresetList(ThresholdPresetOfMenu, ChooseThresholdPreset, UserThresholdText),
            .ringed = true};
}

// The bottom keys of a CAN bus: its bit rate (the list's rate, or the user's own).
std::string CanRateText(int bus) {
    const std::size_t b = Bus_At(bus);
    if (IsCanFd(bus)) return RateText(CanBitRates, BusCanFdParams.nominalRate[b], BusCanFdParams.nominalRateChoice[b]);
    return RateText(CanBitRates, BusCanParams.bitRate[b], BusCanParams.bitRateChoice[b]);
}

// The LIN bus's configuration key: its standard, and under it the identifier's format.
std::string LinStandardText(int bus) { return ClampedAt(LinStandardNames, BusLinParams.standard[Bus_At(bus)]); }
std::string LinIdFormatText(int bus) {
    return BusLinParams.idWithParity[Bus_At(bus)] ? N_("Id with Parity") : N_("Id w/o Parity");
}

}  // namespace

void Bus_DrawCanBitRateItem(const MenuCanvas& canvas, const MenuValueSpot& at, int bus) {
    Menu_DrawValueText(canvas, at, CanRateText(bus));
}

void Bus_DrawLinStandardItem(const MenuCanvas& canvas, const MenuValueSpot& at, int bus, LinConfigLine line) {
    if (line == LinConfigLine::Standard) return Menu_DrawValueText(canvas, at, Translate(LinStandardText(bus)));
    Menu_DrawNoteText(canvas, at, Translate(LinIdFormatText(bus)));
}

namespace {

// The seven keys of every protocol's menu: the bus and its type, its lines, their thresholds, the protocol's own
// configuration, the format of the values, the event table and the labels.
struct BusMenuKeys {
    bool (*decodable)();  // keys 2 to 7 are greyed while the bus cannot be decoded with its inputs
    SideMenu inputs;
    int inputsKnob;
    SideMenu thresholds;
    const char* thresholdLabel;
    MenuItemRecord fourth;
    SideMenu display;
    bool (*noThresholdLine)(int bus) = nullptr;  // also greys the threshold key
    bool (*noEventTable)(int bus) = nullptr;     // also greys the event table key
};

// A UART bus with neither line chosen has no threshold to set.
bool NoUartLine(int bus) {
    return BusUartParams.tx[Bus_At(bus)] == OptionalBusLine::Off &&
           BusUartParams.rx[Bus_At(bus)] == OptionalBusLine::Off;
}

// A UART bus shown as packets lists them on the screen: it has no event table of bytes.
bool ShowsUartPackets(int bus) { return BusUartParams.packetView[Bus_At(bus)] != 0; }

// The help pages of the decoders; CAN, LIN and the script decoder open the home page.
const char* HelpTopicOf(BottomMenu id) {
    if (IsBetween(id, BottomMenu::Bus1Uart, BottomMenu::Bus2Uart)) return "BSUR";
    if (IsBetween(id, BottomMenu::Bus1I2c, BottomMenu::Bus2I2c)) return "BSIC";
    if (IsBetween(id, BottomMenu::Bus1Spi, BottomMenu::Bus2Spi)) return "BSSP";
    return nullptr;
}

void RegisterBusMenu(BottomMenu id, int bus, BusMenuKeys keys) {
    const auto unusable = [decodable = keys.decodable] { return !decodable(); };
    keys.fourth.greyed = unusable;
    const auto alsoGreyedBy = [unusable, bus](bool (*rule)(int bus)) {
        return [unusable, bus, rule] { return unusable() || (rule != nullptr && rule(bus)); };
    };
    Menu_Register(BottomMenuDef{
        .id = id,
        .keys = {{{.label = N_("Bus B"),
                   .value =
                       [bus] {
                           return std::string(
                               ClampedAt(TypeNames, Index(BusDecodeSettings.protocol[Bus_At(bus)].type)));
                       },
                   .opens = SideMenu::Bus1Type + bus,
                   .knobKey = 1},
                  {.label = N_("Define Inputs"), .greyed = unusable, .opens = keys.inputs, .knobKey = keys.inputsKnob},
                  {.label = keys.thresholdLabel,
                   .greyed = alsoGreyedBy(keys.noThresholdLine),
                   .opens = keys.thresholds,
                   .knobKey = 2},
                  std::move(keys.fourth),
                  {.label = N_("Bus Display"), .greyed = unusable, .opens = keys.display},
                  {.label = N_("Event Table"),
                   .greyed = alsoGreyedBy(keys.noEventTable),
                   .opens = SideMenu::Bus1EventTable + bus,
                   .knobKey = 1},
                  {.label = N_("Edit Labels"),
                   .greyed = unusable,
                   .press = Label_ReadDigitalLabels,
                   .opens = SideMenu::DigitalEditLabel}}},
        // Where no key of the open side menu takes the knob, it moves the table bus's decode rows.
        .knob = Bus_KnobStep,
        .helpTopic = HelpTopicOf(id)});
}

void RegisterBus(int bus) {
    RegisterBusMenu(BottomMenu::Bus1Uart + bus, bus,
                    {Bus_UartDecodable,
                     SideMenu::Bus1UartInput + bus,
                     0,
                     SideMenu::Bus1UartThreshold + bus,
                     N_("Threshold"),
                     {.label = N_("Configure"),
                      .value = [bus] { return Bus_UartConfigText(bus); },
                      .drawValue = BusValuePainter(Bus_DrawUartConfigValue, bus),
                      .opens = SideMenu::Bus1UartConfig + bus,
                      .knobKey = 1},
                     SideMenu::Bus1UartDisplay + bus,
                     NoUartLine,
                     ShowsUartPackets});
    RegisterBusMenu(BottomMenu::Bus1I2c + bus, bus,
                    {Bus_I2cDecodable,
                     SideMenu::Bus1I2cInput + bus,
                     0,
                     SideMenu::Bus1I2cThreshold + bus,
                     N_("Threshold"),
                     {.label = N_("Include R/W in address"), .opens = SideMenu::Bus1I2cRw + bus},
                     SideMenu::Bus1I2cDisplay + bus});
    RegisterBusMenu(BottomMenu::Bus1Spi + bus, bus,
                    {Bus_SpiDecodable,
                     SideMenu::Bus1SpiInput + bus,
                     0,
                     SideMenu::Bus1SpiThreshold + bus,
                     N_("Threshold"),
                     {.label = N_("Configure"), .opens = SpiConfigPage(bus, 0), .knobKey = 1},
                     SideMenu::Bus1SpiDisplay + bus});
    RegisterBusMenu(BottomMenu::Bus1Can + bus, bus,
                    {Bus_CanDecodable,
                     SideMenu::Bus1CanSignal + bus,
                     4,
                     SideMenu::Bus1CanThreshold + bus,
                     N_("Thresholds"),
                     {.label = N_("Bit Rate"),
                      .value = [bus] { return CanRateText(bus); },
                      .drawValue = BusValuePainter(Bus_DrawCanBitRateItem, bus),
                      .opens = SideMenu::Bus1CanBitRate + bus,
                      .knobKey = 1},
                     SideMenu::Bus1CanDisplay + bus});
    RegisterBusMenu(BottomMenu::Bus1Lin + bus, bus,
                    {Bus_LinDecodable,
                     SideMenu::Bus1LinSignal + bus,
                     2,
                     SideMenu::Bus1LinThreshold + bus,
                     N_("Thresholds"),
                     {.label = N_("Configure"),
                      .value = [bus] { return LinStandardText(bus); },
                      .note = [bus] { return LinIdFormatText(bus); },
                      .drawValue =
                          [bus](const MenuCanvas& canvas, const MenuValueSpot& at) {
                              Bus_DrawLinStandardItem(canvas, at, bus, LinConfigLine::Standard);
                          },
                      .drawNote =
                          [bus](const MenuCanvas& canvas, const MenuValueSpot& at) {
                              Bus_DrawLinStandardItem(canvas, at, bus, LinConfigLine::IdFormat);
                          },
                      .opens = SideMenu::Bus1LinConfig + bus,
                      .knobKey = 1},
                     SideMenu::Bus1LinDisplay + bus});
    // A CAN FD bus is the external decoder's: its first key names the bus and its type as the other bus menus do, but
    // leads nowhere, as the decoder fixes the type; the other keys edit the CAN FD record.
    Menu_Register(
        BottomMenuDef{.id = BottomMenu::Bus1Script + bus,
                      .keys = {{{.label = N_("Bus B"), .value = "CAN FD"},
                                {.label = N_("Define Inputs"), .opens = SideMenu::Bus1CanSignal + bus, .knobKey = 4},
                                {},
                                {.label = N_("Bit Rate"),
                                 .value = [bus] { return CanRateText(bus); },
                                 .drawValue = BusValuePainter(Bus_DrawCanBitRateItem, bus),
                                 .opens = SideMenu::Bus1CanBitRate + bus,
                                 .knobKey = 1},
                                {},
                                {.label = N_("Event Table"), .opens = SideMenu::Bus1EventTable + bus, .knobKey = 1},
                                {.label = N_("Go Back"), .press = App_LeaveScriptMenus}}},
                      .knob = Bus_KnobStep});
}

bool IsParallelBus(int bus) { return BusDecodeSettings.protocol[Bus_At(bus)].type == BusType::Parallel; }

MenuItemRecord BusTypeKey(int bus) {
    MenuItemRecord key{
        .label = N_("Bus Type"), .value = [bus] {
            return std::string(ClampedAt(TypeNames, Index(BusDecodeSettings.protocol[Bus_At(bus)].type)));
        }};
    // Only B1's protocol is chosen here; on B2 the key shows its type and a press is ignored.
    if (bus != 0) return key;
    key.press = Bus_BusTypeKey;
    key.list = {.count = [] { return static_cast<int>(ChoosableTypes().size()); },
                .index =
                    [] {
                        const std::span<const BusType> types = ChoosableTypes();
                        const auto at = std::ranges::find(types, BusDecodeSettings.protocol[Bus_At(0)].type);
                        return static_cast<int>(at - types.begin());
                    },
                .text =
                    [](int row) {
                        const std::span<const BusType> types = ChoosableTypes();
                        const auto at =
                            static_cast<std::size_t>(std::clamp<int>(row, 0, static_cast<int>(types.size()) - 1));
                        return std::string(ClampedAt(TypeNames, Index(types[at])));
                    }};
    return key;
}

SideMenuDef BusTypeMenu(int bus) {
    return {.id = SideMenu::Bus1Type + bus,
            .title = N_("Bus B"),
            .keys = {{BusTypeKey(bus),
                      {},
                      {},
                      // A parallel bus decodes the logic probe's lines whatever the kind: the kind keys are blank.
                      {.label = N_("Analog Source"),
                       .chosen = WhenEquals(BusDecodeSettings.sourceKind[Bus_At(bus)], BusSourceKind::Analog),
                       .hidden = [bus] { return IsParallelBus(bus); },
                       .press = [bus] { Bus_SelectInputKind(bus, BusSourceKind::Analog); }},
                      {.label = N_("Digital Source"),
                       .chosen = WhenEquals(BusDecodeSettings.sourceKind[Bus_At(bus)], BusSourceKind::Digital),
                       // The logic probe's lines come with the logic analyzer.
                       .greyed = [] { return LaChannelCount == 0; },
                       .hidden = [bus] { return IsParallelBus(bus); },
                       .press = [bus] { Bus_SelectInputKind(bus, BusSourceKind::Digital); },
                       .refuse = La_ShowModuleNeeded}}},
            // Only B1's type is chosen here, one type a turn.
            .knob = [bus](int count) {
                if (!Menu_IsListShown()) return Bus_StepRowPosition(count);
                if (bus == 0 && Menu_ListKey() == 1) Bus_TypeValueStep(count);
            }};
}

// The knob over the open Select list walks the lines; the threshold shown follows the line.
void StepThresholdLine(std::uint8_t& chosen, int count) {
    constexpr int SelectKey = 1;
    if (Menu_ListKey() != SelectKey) return;
    int line = chosen;
    int position = line;
    Menu_StepBusSelection(count, SelectKey, line, position);
    if (line == chosen) return;
    chosen = static_cast<std::uint8_t>(line);
    Bus_ThresholdSourceOfMenu();
}

// The lines of a protocol (their names are the entries' own), one entry each of the Select list, and the threshold of
// the chosen one.
using ThresholdEntryText = std::string (*)(int bus, int entry);
using ThresholdEntryPainter = void (*)(const MenuCanvas& row, int bus, int entry);
using ThresholdValueText = std::string (*)();

template <std::size_t N>
SideMenuDef ThresholdMenu(SideMenu id, int bus, BusBytes* choice, const std::array<const char*, N>& /*lines*/,
                          ThresholdEntryText entry, ThresholdEntryPainter painter, ThresholdValueText value) {
    // A bus of one line (CAN, LIN) has nothing to select: the key shows the source whose threshold is edited. The
    // other buses' key shows only its ring: the line chosen is named in its list, and its threshold on the next key.
    MenuItemRecord select{.label = N_("Select")};
    if (!choice) select.value = [] { return Bus_DrawTriggerSourceItem(); };
    if (choice) {
        // Each line with its source and that source's threshold: "Tx\tCH1 1.40V".
        select.list = {.count = static_cast<int>(N),
                       .index = [bus, choice] { return static_cast<int>((*choice)[Bus_At(bus)]); },
                       .text = [bus, entry](int row) { return entry(bus, row); },
                       .drawText = [bus, painter](const MenuCanvas& row, int line) { painter(row, bus, line); }};
        select.select = [] { Bus_ThresholdSelectConfirm(); };
        select.ringed = true;
    }
    return {.id = id,
            .title = N_("Threshold"),
            .keys = {{std::move(select),
                      {.label = N_("Threshold"),
                       .value = value,
                       .greyed = [] { return Bus_ThresholdSourceOfMenu() == LineOff; },
                       .knob = [](int count) { StepThreshold(count); }},
                      ChoosePresetKey()}},
            .knob = [bus, choice](int count) {
                if (choice) StepThresholdLine((*choice)[Bus_At(bus)], count);
            }};
}

// The event table of the bus whose menu is open, its export, and the byte view of an I2C packet's data.
SideMenuDef EventTableMenu(int bus) {
    return {.id = SideMenu::Bus1EventTable + bus,
            .title = N_("Event Table"),
            .keys = {{{.label = N_("Event Table"),
                       .choices = N_("Off|On"),
                       .choice = ChoiceOf(BusDecodeSettings.eventTableOn[Bus_At(bus)]),
                       .press = [bus] { TableKey(bus, Bus_EventTableKey); }},
                      {.label = N_("Save Event Table"), .press = [] { Bus_ExportEventTable(); }},
                      {},
                      // The bytes of a packet's data, which only an I2C bus has, below the table that lists it.
                      {.label = N_("Byte View"),
                       .choices = N_("Off|On"),
                       .choice = ChoiceOf(BusDecodeSettings.byteViewOn[Bus_At(bus)]),
                       .greyed =
                           [bus] {
                               return BusDecodeSettings.eventTableOn[Bus_At(bus)] == 0 ||
                                      BusDecodeSettings.protocol[Bus_At(bus)].type != BusType::I2c;
                           },
                       .press = [bus] { TableKey(bus, Bus_ByteViewKey); }}}},
            // The knob moves the table's cursor while the menu is shown, whichever key was pressed last, the way
            // that it moves the highlight of a list.
            // With the table off it moves the decode rows, as in the bus's other menus.
            .knob = [bus](int count) {
                if (BusDecodeSettings.eventTableOn[Bus_At(bus)] == 0) return Bus_StepRowPosition(count);
                Bus_ScrollEventTable(count);
            }};
}

void RegisterThresholdMenus(int bus) {
    Menu_Register(ThresholdMenu(SideMenu::Bus1UartThreshold + bus, bus, &BusUartParams.thresholdLine, UartLines,
                                Bus_DrawUartThresholdEntry, Bus_DrawUartThresholdRow, Bus_DrawUartThresholdValue));
    Menu_Register(ThresholdMenu(SideMenu::Bus1I2cThreshold + bus, bus, &BusI2cParams.thresholdLine, I2cLines,
                                Bus_DrawI2cThresholdEntry, Bus_DrawI2cThresholdRow, Bus_DrawI2cThresholdValue));
    Menu_Register(ThresholdMenu(SideMenu::Bus1SpiThreshold + bus, bus, &BusSpiParams.thresholdLine, SpiLines,
                                Bus_DrawSpiThresholdEntry, Bus_DrawSpiThresholdRow, Bus_DrawSpiThresholdValue));
    Menu_Register(ThresholdMenu(SideMenu::Bus1CanThreshold + bus, bus, nullptr, CanLines, nullptr, nullptr,
                                Bus_DrawThresholdItem));
    Menu_Register(ThresholdMenu(SideMenu::Bus1LinThreshold + bus, bus, nullptr, CanLines, nullptr, nullptr,
                                Bus_DrawThresholdItem));
}

}  // namespace

std::string Bus_DrawUartThresholdEntry(int bus, int entry) {
    const std::size_t b = Bus_At(bus % BusCount);
    return ThresholdEntry(UartLines, entry, OptionalSource(entry == 0 ? BusUartParams.tx[b] : BusUartParams.rx[b]));
}
std::string Bus_DrawI2cThresholdEntry(int bus, int entry) {
    const std::size_t b = Bus_At(bus % BusCount);
    return ThresholdEntry(I2cLines, entry, Index(entry == 0 ? BusI2cParams.scl[b] : BusI2cParams.sda[b]));
}
std::string Bus_DrawSpiThresholdEntry(int bus, int entry) {
    const std::size_t b = Bus_At(bus % BusCount);
    const std::array<int, 4> sources{Index(BusSpiParams.sclk[b]), Index(BusSpiParams.ss[b]),
                                     OptionalSource(BusSpiParams.mosi[b]), OptionalSource(BusSpiParams.miso[b])};
    return ThresholdEntry(SpiLines, entry, ClampedAt(sources, entry));
}
void Bus_DrawUartThresholdRow(const MenuCanvas& row, int bus, int entry) {
    Menu_DrawListRowText(row, Bus_DrawUartThresholdEntry(bus, entry));
}
void Bus_DrawI2cThresholdRow(const MenuCanvas& row, int bus, int entry) {
    Menu_DrawListRowText(row, Bus_DrawI2cThresholdEntry(bus, entry));
}
void Bus_DrawSpiThresholdRow(const MenuCanvas& row, int bus, int entry) {
    Menu_DrawListRowText(row, Bus_DrawSpiThresholdEntry(bus, entry));
}

std::string Bus_DrawUartThresholdValue() { return LevelTextOf(Bus_UartThresholdSource()); }
std::string Bus_DrawI2cThresholdValue() { return LevelTextOf(Bus_I2cThresholdSource()); }
std::string Bus_DrawSpiThresholdValue() { return LevelTextOf(Bus_SpiThresholdSource()); }
std::string Bus_DrawThresholdItem() { return LevelTextOf(Bus_CanLinThresholdSource()); }
std::string Bus_DrawTriggerSourceItem() { return SourceNameOf(Bus_CanLinThresholdSource()); }

namespace {

// Whether the bus of the current set-up menu can take its lines: digital lines need the logic probe.
bool KindUsable() {
    const int bus = Bus_MenuBusIndexAny();
    return BusDecodeSettings.sourceKind[Bus_At(bus)] != BusSourceKind::Digital || LaChannelCount > 0;
}

}  // namespace

bool Bus_UartDecodable() { return KindUsable(); }
bool Bus_I2cDecodable() { return KindUsable(); }
bool Bus_CanDecodable() { return KindUsable(); }
bool Bus_LinDecodable() { return KindUsable(); }
// SPI has four lines: on analog channels it needs a four-channel model.
bool Bus_SpiDecodable() {
    const int bus = Bus_MenuBusIndexAny();
    switch (BusDecodeSettings.sourceKind[Bus_At(bus)]) {
    case BusSourceKind::Analog: return Sys_IsFourChannelModel();
    case BusSourceKind::Digital: return LaChannelCount > 0;
    }
    return Sys_AnalogChannelCount + LaChannelCount > 2;
}

void Bus_KnobStep(int count) {
    // The rows' markers follow the rows.
    OverlayRefreshBits.raise(OverlayRefresh::Bus1 | OverlayRefresh::Bus2 | OverlayRefresh::BusLabel);
    if (MenuState.side == SideMenu::None) Bus_StepRowPosition(count);
}

bool Bus_ThresholdSelectConfirm() {
    if (Menu_ListKey() != 1) return false;
    if (Menu_KnobKey() == 1) Menu_SetKnobKey(2);
    Menu_RequestListClose();
    return true;
}

void Bus_TypeValueStep(int count) { TypeStep(0, count); }

void Bus_BusTypeKey() {
    Menu_ToggleSideList(1);
    OverlayRefreshBits.raise(OverlayRefresh::BusLabel);
    // The module's one bit assignment serves a parallel bus; any other protocol reads the probe's channels as they
    // are. B2, whose type this menu does not choose, keeps the assignment of its own parallel bus.
    if (BusDecodeSettings.protocol[0].type == BusType::Parallel) {
        La_LoadParallelBitAssignment(0);
    } else if (BusDecodeSettings.protocol[1].type == BusType::Parallel) {
        La_LoadParallelBitAssignment(1);
    } else {
        La_SetDefaultParallelBitAssignment();
    }
    DisplaySettings.selectedTrace = Bus_IsOn(0) ? TraceSource::Bus1 : Chan_GetFirstShownTrace();
}

void Bus_SelectInputKind(int bus, BusSourceKind kind) {
    if (bus < 0 || bus >= BusCount) return;
    const BusType type = BusDecodeSettings.protocol[Bus_At(bus)].type;
    BusSourceKind& stored = BusDecodeSettings.sourceKind[Bus_At(bus)];
    if (type != BusType::Parallel) {
        if (kind == BusSourceKind::Digital && LaChannelCount == 0) {
            // The logic probe's lines come with the logic analyzer.
            return La_ShowModuleNeeded();
        }
        if (kind == stored) return;
        stored = kind;
        // The lines that the bus had on this kind of input come back.
        Bus_ExchangeSourceSettings(bus, true);
        Bus_LoadCanMenuParams(bus);
    }
    // A parallel bus always decodes the logic probe's lines: its type is only applied again.
    Bus_SetBusType(bus, type);
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    SearchDecodeState.raise(DecodeState::Redraw | DecodeState::Restart);
    Acq_RestartAndWait();
}

void Bus_RegisterSetupMenus() {
    Bus_RegisterInputMenus();
    for (int bus = 0; bus < BusCount; ++bus) {
        RegisterBus(bus);
        Menu_Register(UartConfigMenu(bus));
        Menu_Register(SpiEdgeMenu(bus));
        Menu_Register(SpiWordMenu(bus));
        Menu_Register(CanBitRateMenu(bus));
        Menu_Register(LinConfigMenu(bus));
        Menu_Register(BusTypeMenu(bus));
        Menu_Register(EventTableMenu(bus));
        RegisterThresholdMenus(bus);
    }
}

void Bus_LoadDecodedParallelAssignment() {
    const auto decodesParallel = [](int bus) {
        return Bus_IsOn(bus) && BusDecodeSettings.protocol[Bus_At(bus)].type == BusType::Parallel;
    };
    if (decodesParallel(0)) return La_LoadParallelBitAssignment(0);
    if (decodesParallel(1)) return La_LoadParallelBitAssignment(1);
    La_SetDefaultParallelBitAssignment();
}

namespace {

// A bus that is decoded becomes the selected source, and the cursors measure on it; else the first shown trace.
void SelectSourceAfterBusKey(int bus) {
    DisplaySettings.selectedTrace = Bus_IsOn(bus) ? Nth(TraceSource::Bus1, bus) : Chan_GetFirstShownTrace();
    Cursor_SetSource(CursorSourceOf(DisplaySettings.selectedTrace));
}

}  // namespace

// A bus key opens its bus's menu and decodes the bus, or, when the menu was open and closes, switches the bus off.
void Bus_KeyAction(int bus) {
    // Without the logic module a bus on its lines comes back to the analog channels it had.
    BusSourceKind& kind = BusDecodeSettings.sourceKind[Bus_At(bus)];
    if (!HwPresence.laModule && kind == BusSourceKind::Digital) {
        kind = BusSourceKind::Analog;
        Bus_ExchangeSourceSettings(bus, true);
    }
    if (Disp_IsXyMode()) return Msg_Show(Message::BusNotInXyMode, MessageTime::Brief);
    // The decode rows run across the whole waveform area, which the split windows divide.
    if (Disp_IsSplitLayout() || DisplaySettings.xyActiveFlag) return;
    // Segments are not decoded; leaving them restarts the acquisition.
    if (SegmentStatSettings.on) Seg_LeaveSegmentedMode();

    Bus_LoadCanMenuParams(bus);
    Menu_Open(Bus_MenuOf(bus));
    Bus_SetBusOn(bus, MenuState.pendingBottom != BottomMenu::None);
    OverlayRefreshBits.raise(NthFlag(OverlayRefresh::Bus1, bus) | OverlayRefresh::BusLabel);
    SelectSourceAfterBusKey(bus);
    Bus_LoadDecodedParallelAssignment();
}
