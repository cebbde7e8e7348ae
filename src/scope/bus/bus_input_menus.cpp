// The side menus of a decoded bus's lines and of how its values are shown: the Define Inputs menus of each protocol
// (the source of every line, the UART and LIN polarity, the CAN probe and the sample points), the R/W key of I2C and
// the Bus Display menus.
#include <algorithm>
#include <array>
#include <functional>
#include <span>

#include "base/casts.h"
#include "base/text.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_menu_lookups.h"
#include "scope/bus/bus_menus.h"
#include "scope/bus/bus_rate_steps.h"
#include "scope/bus/can_fd_settings.h"
#include "scope/bus/decode_windows.h"
#include "scope/bus/event_table.h"
#include "scope/core/model.h"
#include "scope/core/search_request.h"
#include "scope/display/display_settings.h"
#include "scope/hw/presence.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/source_list.h"

namespace {

constexpr int AnalogLines = 4, DigitalLines = 16;
constexpr int LinLeastSamplePoint = 10, LinMostSamplePoint = 90;
constexpr std::array<const char*, 4> ProbeNames{"CAN_H", "CAN_L", "Tx", "Rx"};

// Stores a line of a bus, and decodes, saves and programs what follows from it.
template <class Line>
void SetLine(PerBus<Line>& lines, int bus, int code) {
    if (Index(lines[Bus_At(bus)]) == code) return;
    lines[Bus_At(bus)] = static_cast<Line>(code);
    // The line's channel is the one whose threshold the Threshold menu now shows.
    Bus_ThresholdSourceOfMenu();
    Bus_ApplyMenuChange(bus);
}

// The pull-up list of a line: Off first for a line that may be off, then the channels of the bus's source kind. The
// knob walks it through Menu_StepBusSelection, so the list chooses nothing itself.
template <class Line>
MenuList LineList(PerBus<Line>& lines, int bus, bool optional) {
    MenuList list = SourceChoiceList(
        Bus_LineSourceList(bus, optional), [&lines, bus] { return Index(lines[Bus_At(bus)]); },
        [optional](int code) { return Bus_LineSourceName(code, optional); }, {});
    list.choose = {};
    list.text = [bus, optional](int entry) { return Bus_InputEntryText(bus, optional, entry); };
    list.drawText = [bus, optional](const MenuCanvas& row, int entry) {
        Bus_DrawSourceListEntry(row, bus, optional, entry);
    };
    return list;
}

template <class Line>
std::string LineName(const PerBus<Line>& lines, int bus, bool optional) {
    return Bus_LineSourceName(Index(lines[Bus_At(bus)]), optional);
}

// The source of each line of an input menu, by key: "CH1", "D3", or "Off" for a UART or SPI data line left out.
std::string UartInputText(int bus, int key) {
    switch (key) {
    case 1: return LineName(BusUartParams.tx, bus, true);
    case 2: return LineName(BusUartParams.rx, bus, true);
    default: return {};
    }
}

std::string I2cInputText(int bus, int key) {
    switch (key) {
    case 1: return LineName(BusI2cParams.scl, bus, false);
    case 2: return LineName(BusI2cParams.sda, bus, false);
    default: return {};
    }
}

std::string SpiInputText(int bus, int key) {
    switch (key) {
    case 1: return LineName(BusSpiParams.sclk, bus, false);
    case 2: return LineName(BusSpiParams.ss, bus, false);
    case 3: return LineName(BusSpiParams.mosi, bus, true);
    case 4: return LineName(BusSpiParams.miso, bus, true);
    default: return {};
    }
}

}  // namespace

void Bus_DrawUartInputValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus, int key) {
    Menu_DrawValueText(canvas, at, Translate(UartInputText(bus, key)));
}

void Bus_DrawI2cInputValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus, int key) {
    Menu_DrawValueText(canvas, at, Translate(I2cInputText(bus, key)));
}

void Bus_DrawSpiInputValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus, int key) {
    Menu_DrawValueText(canvas, at, Translate(SpiInputText(bus, key)));
}

namespace {

using InputText = std::string (*)(int bus, int key);
using InputPainter = void (*)(const MenuCanvas&, const MenuValueSpot&, int bus, int key);

// How an input menu shows its lines: the text of a key's line, and the protocol's painter of it.
struct InputKeyForm {
    InputText text;
    InputPainter paint;
};
constexpr InputKeyForm UartInputKey{UartInputText, Bus_DrawUartInputValue};
constexpr InputKeyForm I2cInputKey{I2cInputText, Bus_DrawI2cInputValue};
constexpr InputKeyForm SpiInputKey{SpiInputText, Bus_DrawSpiInputValue};

// The source key of the CAN and LIN signal menus, whose value the face draws.
template <class Line>
MenuItemRecord LineKey(const char* label, PerBus<Line>& lines, int bus, bool optional) {
    return {.label = label,
            .value = [&lines, bus, optional] { return LineName(lines, bus, optional); },
            .list = LineList(lines, bus, optional)};
}

// Key `key` of an input menu: the line's source, painted by the protocol's painter, and the list to choose it from.
template <class Line>
MenuItemRecord LineKey(const char* label, PerBus<Line>& lines, int bus, bool optional, InputKeyForm form, int key) {
    return {.label = label,
            .value = [form, bus, key] { return form.text(bus, key); },
            .drawValue = [form, bus, key](const MenuCanvas& canvas,
                                          const MenuValueSpot& at) { form.paint(canvas, at, bus, key); },
            .list = LineList(lines, bus, optional)};
}

// The line that a key of an input menu sets: its code now, and how a new one is stored. Keys without one set none.
struct InputLine {
    Dynamic<int> code{};
    std::function<void(int code)> set{};
};
using InputLines = std::array<InputLine, SideKeyCount>;

template <class Line>
InputLine LineOf(PerBus<Line>& lines, int bus) {
    return {.code = [&lines, bus] { return Index(lines[Bus_At(bus)]); },
            .set = [&lines, bus](int code) { SetLine(lines, bus, code); }};
}

// Whether the line of a key of an input menu may be off: UART's two lines, SPI's MOSI and MISO.
bool IsOptionalLine(SideMenu menu, int key) {
    if (menu == SideMenu::Bus1UartInput || menu == SideMenu::Bus2UartInput) return key <= 2;
    if (menu == SideMenu::Bus1SpiInput || menu == SideMenu::Bus2SpiInput) return key == 3 || key == 4;
    return false;
}

constexpr std::array InputMenus{SideMenu::Bus1I2cInput,  SideMenu::Bus2I2cInput,  SideMenu::Bus1UartInput,
                                SideMenu::Bus2UartInput, SideMenu::Bus1SpiInput,  SideMenu::Bus2SpiInput,
                                SideMenu::Bus1CanSignal, SideMenu::Bus2CanSignal, SideMenu::Bus1LinSignal,
                                SideMenu::Bus2LinSignal};
constexpr std::array ThresholdSelectMenus{SideMenu::Bus1UartThreshold, SideMenu::Bus2UartThreshold,
                                          SideMenu::Bus1I2cThreshold,  SideMenu::Bus2I2cThreshold,
                                          SideMenu::Bus1SpiThreshold,  SideMenu::Bus2SpiThreshold};

bool IsOneOf(std::span<const SideMenu> menus, SideMenu menu) { return std::ranges::find(menus, menu) != menus.end(); }

// The knob of an input menu: over the open list of a line it walks the list and the line follows; otherwise it moves
// the decode rows, as in the bus's other menus.
void StepInputMenu(const InputLines& lines, int count) {
    const int key = Menu_ListKey();
    const InputLine* line = key >= 1 && key <= SideKeyCount ? &lines[static_cast<std::size_t>(key - 1)] : nullptr;
    if (!line || !line->set) return Bus_StepRowPosition(count);
    const int before = line->code();
    int code = before;
    int position =
        Menu_MapSourceListIndex(Bus_LineSourceList(Bus_MenuBusIndexAny(), IsOptionalLine(MenuState.side, key)), code,
                                SourceListMap::PositionOfCode);
    Menu_StepBusSelection(count, key, code, position);
    if (code != before) line->set(code);
}

// One of two keys that set a polarity; the other shows the setting's complement. The open list closes either way.
MenuItemRecord PolarityKey(const char* label, BusBytes& inverted, BusBytes* complement, int bus, int value) {
    return {.label = label,
            .chosen = [&inverted, bus, value] { return inverted[Bus_At(bus)] == value; },
            .press =
                [&inverted, complement, bus, value] {
                    Menu_RequestListClose();
                    if (inverted[Bus_At(bus)] == value) return;
                    inverted[Bus_At(bus)] = static_cast<std::uint8_t>(value);
                    if (complement) (*complement)[Bus_At(bus)] = static_cast<std::uint8_t>(1 - value);
                    Bus_ApplyMenuChange(bus);
                }};
}

SideMenuDef UartInputMenu(int bus) {
    return {.id = SideMenu::Bus1UartInput + bus,
            .title = N_("UART Input"),
            .keys = {{LineKey(N_("Tx Input"), BusUartParams.tx, bus, true, UartInputKey, 1),
                      LineKey(N_("Rx Input"), BusUartParams.rx, bus, true, UartInputKey, 2),
                      {},
                      PolarityKey(N_("Polarity Normal (High = 0)"), BusUartParams.inverted, nullptr, bus, 0),
                      PolarityKey(N_("Polarity Inverted (High = 1)"), BusUartParams.inverted, nullptr, bus, 1)}},
            .knob = [lines = InputLines{LineOf(BusUartParams.tx, bus), LineOf(BusUartParams.rx, bus)}](int count) {
                StepInputMenu(lines, count);
            }};
}

SideMenuDef I2cInputMenu(int bus) {
    return {.id = SideMenu::Bus1I2cInput + bus,
            .title = N_("I2C Input"),
            .keys = {{LineKey(N_("SCLK Input"), BusI2cParams.scl, bus, false, I2cInputKey, 1),
                      LineKey(N_("SDA Input"), BusI2cParams.sda, bus, false, I2cInputKey, 2)}},
            .knob = [lines = InputLines{LineOf(BusI2cParams.scl, bus), LineOf(BusI2cParams.sda, bus)}](int count) {
                StepInputMenu(lines, count);
            }};
}

SideMenuDef SpiInputMenu(int bus) {
    return {.id = SideMenu::Bus1SpiInput + bus,
            .title = N_("SPI Input"),
            .keys = {{LineKey(N_("SCLK Input"), BusSpiParams.sclk, bus, false, SpiInputKey, 1),
                      LineKey(N_("SS Input"), BusSpiParams.ss, bus, false, SpiInputKey, 2),
                      LineKey(N_("MOSI Input"), BusSpiParams.mosi, bus, true, SpiInputKey, 3),
                      LineKey(N_("MISO Input"), BusSpiParams.miso, bus, true, SpiInputKey, 4)}},
            .knob = [lines = InputLines{LineOf(BusSpiParams.sclk, bus), LineOf(BusSpiParams.ss, bus),
                                        LineOf(BusSpiParams.mosi, bus), LineOf(BusSpiParams.miso, bus)}](int count) {
                StepInputMenu(lines, count);
            }};
}

constexpr int CanSamplePointKey = 4, LinSamplePointKey = 2;

}  // namespace

std::string Bus_CanSignalText(int bus, int key) {
    if (key == 1) return LineName(BusCanMenuParams.source, bus, false);
    return key == CanSamplePointKey ? Format("%d%%", BusCanMenuParams.samplePoint[Bus_At(bus)]) : "";
}

std::string Bus_LinSignalText(int bus, int key) {
    if (key == 1) return LineName(BusLinParams.source, bus, false);
    return key == LinSamplePointKey ? Format("%d%%", BusLinParams.samplePoint[Bus_At(bus)]) : "";
}

namespace {

// The CAN line, what it carries and where in a bit it is read, of the menus' working copy (CAN or CAN FD).
SideMenuDef CanSignalMenu(int bus) {
    BusCanRecord& can = BusCanMenuParams;
    // The CAN line steps through the CAN settings, which keep its list position with it.
    InputLine line = LineOf(can.source, bus);
    line.set = [bus](int code) {
        const SourceList lines = Bus_LineSourceList(bus, false);
        const int now = Index(BusCanMenuParams.source[Bus_At(bus)]);
        const int steps = Menu_MapSourceListIndex(lines, code, SourceListMap::PositionOfCode) -
                          Menu_MapSourceListIndex(lines, now, SourceListMap::PositionOfCode);
        if (steps == 0) return;
        Bus_CanSettingStep(steps > 0 ? 1 : -1, 1);
        Bus_ApplyMenuChange(bus);
    };
    return {
        .id = SideMenu::Bus1CanSignal + bus,
        .title = N_("Define Inputs"),
        .keys =
            {{CanLinItem(Bus_CanMenuItemText, Bus_CanSignalText, SideMenu::Bus1CanSignal + bus, bus, 1,
                         LineKey(N_("Source"), can.source, bus, false)),
              {.label = N_("Probe"),
               .value = [bus] { return std::string(ClampedAt(ProbeNames, BusCanMenuParams.probeType[Bus_At(bus)])); },
               .list = {.count = static_cast<int>(ProbeNames.size()),
                        .index = [bus] { return static_cast<int>(BusCanMenuParams.probeType[Bus_At(bus)]); },
                        .text = [](int row) { return std::string(ClampedAt(ProbeNames, row)); },
                        .choose =
                            [bus](int row) {
                                const int now = BusCanMenuParams.probeType[Bus_At(bus)];
                                if (row == now) return;
                                Bus_CanSettingStep(row > now ? 1 : -1, 2);
                                Bus_ApplyMenuChange(bus);
                            }}},
              {},
              // The sample point is set on a CAN FD bus that is the selected source, while its frames are watched.
              CanLinItem(Bus_CanMenuItemText, Bus_CanSignalText, SideMenu::Bus1CanSignal + bus, bus, CanSamplePointKey,
                         {.label = N_("Sample Point"),
                          .greyed =
                              [bus] {
                                  const BusType type = BusDecodeSettings.protocol[Bus_At(bus)].type;
                                  return DisplaySettings.selectedTrace != Nth(TraceSource::Bus1, bus) ||
                                         type != BusType::CanFd;
                              },
                          .knob =
                              [bus](int count) {
                                  Bus_CanSettingStep(count, 4);
                                  Bus_ApplyMenuChange(bus);
                              }})}},
        .knob = [lines = InputLines{std::move(line)}](int count) { StepInputMenu(lines, count); }};
}

SideMenuDef LinSignalMenu(int bus) {
    BusLinRecord& lin = BusLinParams;
    // The LIN line is also the source of its threshold.
    InputLine line = LineOf(lin.source, bus);
    line.set = [bus](int code) {
        BusLinParams.thresholdSource[Bus_At(bus)] = static_cast<BusLine>(code);
        SetLine(BusLinParams.source, bus, code);
    };
    return {.id = SideMenu::Bus1LinSignal + bus,
            .title = N_("Define Inputs"),
            .keys = {{CanLinItem(Bus_LinMenuItemText, Bus_LinSignalText, SideMenu::Bus1LinSignal + bus, bus, 1,
                                 LineKey(N_("Source"), lin.source, bus, false)),
                      // The LIN sample point is shown here and set by its remote command only.
                      CanLinItem(Bus_LinMenuItemText, Bus_LinSignalText, SideMenu::Bus1LinSignal + bus, bus,
                                 LinSamplePointKey,
                                 {.label = N_("Sample Point"),
                                  .greyed = [] { return true; },
                                  .knob =
                                      [bus](int count) {
                                          std::uint8_t& point = BusLinParams.samplePoint[Bus_At(bus)];
                                          point = static_cast<std::uint8_t>(
                                              std::clamp(point - count, LinLeastSamplePoint, LinMostSamplePoint));
                                          Bus_ApplyMenuChange(bus);
                                      }}),
                      {},
                      PolarityKey(N_("Polarity Normal"), lin.inverted, &lin.notInverted, bus, 0),
                      PolarityKey(N_("Polarity Inverted"), lin.inverted, &lin.notInverted, bus, 1)}},
            .knob = [lines = InputLines{std::move(line)}](int count) { StepInputMenu(lines, count); }};
}

// Whether the address that I2C shows includes the R/W bit: "Yes" is 0.
SideMenuDef RwMenu(int bus) {
    std::array<MenuItemRecord, SideKeyCount> keys{};
    constexpr std::array<const char*, 2> Labels{N_("Yes"), N_("No")};
    for (int k = 0; k < 2; ++k)
        keys[Bus_At(k)] = {.label = Labels[Bus_At(k)],
                           .chosen = [bus, k] { return BusI2cParams.addressExcludesRw[Bus_At(bus)] == k; },
                           .press =
                               [bus, k] {
                                   std::uint8_t& excluded = BusI2cParams.addressExcludesRw[Bus_At(bus)];
                                   if (excluded == k) return;
                                   excluded = static_cast<std::uint8_t>(k);
                                   Bus_ApplyMenuChange(bus);
                               }};
    return {.id = SideMenu::Bus1I2cRw + bus,
            .title = N_("Include R/W in address"),
            .keys = std::move(keys),
            .knob = Bus_StepRowPosition};
}

// The format of the values on the decode rows and in the table: hexadecimal, binary and, for UART, ASCII.
SideMenuDef DisplayMenu(SideMenu id, PerBus<BusDisplayFormat>& formats, int bus, int count, void (*after)(int bus)) {
    constexpr std::array<const char*, 3> Labels{N_("Hex"), N_("Binary"), N_("ASCII")};
    std::array<MenuItemRecord, SideKeyCount> keys{};
    for (int k = 0; k < count; ++k)
        keys[Bus_At(k)] = {.label = Labels[Bus_At(k)],
                           .chosen = [&formats, bus, k] { return Index(formats[Bus_At(bus)]) == k; },
                           .press =
                               [&formats, bus, k, after] {
                                   if (Index(formats[Bus_At(bus)]) == k) return;
                                   formats[Bus_At(bus)] = static_cast<BusDisplayFormat>(k);
                                   if (after) after(bus);
                                   SearchDecodeState.raise(DecodeState::Redraw);
                                   Bus_RequestTableRedraw();
                               }};
    return {.id = id, .title = N_("Display"), .keys = std::move(keys), .knob = Bus_StepRowPosition};
}

}  // namespace

int Menu_StepBusSelection(int step, int key, int& source, int& position) {
    const SideMenu menu = MenuState.side;
    if (IsOneOf(InputMenus, menu)) {
        const SourceList lines = Bus_LineSourceList(Bus_MenuBusIndexAny(), IsOptionalLine(menu, key));
        Menu_StepOpenSourceList(step, key, lines, source, position);
    } else if (IsOneOf(ThresholdSelectMenus, menu)) {
        int line = source;
        if (Menu_StepListValue(step, line)) {
            Menu_RequestListSelectionRedraw(key, line, source);
            Menu_RequestSideItemRedraw(key);
            source = position = line;
        }
    }
    return 0;
}

SourceList Bus_LineSourceList(int bus, bool optional) {
    const int first = optional ? 1 : 0;
    return {.size = first + AnalogLines + DigitalLines, .available = [bus, first](int code) {
                if (code < first) return true;
                const int line = code - first;
                if (BusDecodeSettings.sourceKind[Bus_At(bus % BusCount)] == BusSourceKind::Digital)
                    return line >= AnalogLines && line - AnalogLines < LaChannelCount;
                return line < std::min(AnalogLines, Sys_AnalogChannelCount);
            }};
}

std::string Bus_LineSourceName(int code, bool optional) {
    const int line = code - (optional ? 1 : 0);
    if (line < 0) return N_("Off");
    if (line < AnalogLines) return Format("CH%d", line + 1);
    return Format("D%d", line - AnalogLines);
}

std::string Bus_InputEntryText(int bus, bool optional, int entry) {
    return Bus_LineSourceName(Menu_ListedSourceCodeAt(Bus_LineSourceList(bus, optional), entry), optional);
}

void Bus_DrawSourceListEntry(const MenuCanvas& row, int bus, bool optional, int entry) {
    Menu_DrawListRowText(row, Bus_InputEntryText(bus, optional, entry));
}

void Bus_RegisterInputMenus() {
    for (int bus = 0; bus < BusCount; ++bus) {
        Menu_Register(UartInputMenu(bus));
        Menu_Register(I2cInputMenu(bus));
        Menu_Register(SpiInputMenu(bus));
        Menu_Register(CanSignalMenu(bus));
        Menu_Register(LinSignalMenu(bus));
        Menu_Register(RwMenu(bus));
        Menu_Register(DisplayMenu(SideMenu::Bus1UartDisplay + bus, BusUartParams.format, bus, 3, nullptr));
        Menu_Register(DisplayMenu(SideMenu::Bus1I2cDisplay + bus, BusI2cParams.format, bus, 2, nullptr));
        Menu_Register(DisplayMenu(SideMenu::Bus1SpiDisplay + bus, BusSpiParams.format, bus, 2, nullptr));
        Menu_Register(
            DisplayMenu(SideMenu::Bus1CanDisplay + bus, BusCanMenuParams.format, bus, 2, Bus_SaveCanMenuParams));
        Menu_Register(DisplayMenu(SideMenu::Bus1LinDisplay + bus, BusLinParams.format, bus, 2, nullptr));
    }
}
