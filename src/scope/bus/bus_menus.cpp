// The bottom menus of the bus trigger and the bus search, one for each protocol, and their side menus: the condition,
// the identifier or address, the data and its size, the direction and the error type. The trigger's menus and the
// search's are twins on their own records.
#include "scope/bus/bus_menus.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "base/casts.h"
#include "base/text.h"
#include "scope/bus/bus_condition_steps.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_menu_lookups.h"
#include "scope/bus/bus_pattern_editor.h"
#include "scope/bus/bus_patterns.h"
#include "scope/bus/bus_trigger.h"
#include "scope/bus/event_table.h"
#include "scope/core/search_request.h"
#include "scope/display/redraw.h"
#include "scope/hw/presence.h"
#include "scope/search/search_settings.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/source_tags.h"

namespace {

// A name table is read in two ways: NameOf looks up the stored setting's ordinal in it, and a
// pull-up list uses the same position as its row number. The order of the names must therefore
// follow the enum of the setting, and a new enumerator needs its name at the same place.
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
constexpr std::array<const char*, 6> QualifierNames{"=", "!=", "<", ">", "<=", ">="};
constexpr std::array<const char*, 6> AddressTypeNames{N_("General Call"), N_("START byte"), N_("HS-mode"),
                                                      N_("EEPROM"),       N_("CBUS"),       N_("User Address")};

// The type names beside a bus, I2C with a superscript two; the bottom key calls a CAN FD bus CAN.
constexpr const char* I2cTag = "I\u00B2C";
// Indexed by the ordinal of BusType, so the order must match that enum.
constexpr std::array<const char*, 8> BusTypeTags{"UART", I2cTag, "SPI", N_("Parallel"), "CAN", "LIN", "", "CAN FD"};
constexpr bool CanFdAsCan = true;
std::string SourceBusTypeName(int bus, bool canFdAsCan = false) {
    // The type is read from the decode settings at each call, so a label follows a change of
    // protocol without the menus being registered again. The modulo keeps the index inside the
    // settings for a bus number past the last.
    const BusType type = BusDecodeSettings.protocol[Bus_At(bus % BusCount)].type;
    // Only a caller that asks for it gets the short form: a CAN FD bus reads "CAN" on the bottom
    // key, while the Source Bus menu takes the default and shows the table's "CAN FD".
    if (canFdAsCan && type == BusType::CanFd) return "CAN";
    return ClampedAt(BusTypeTags, static_cast<int>(type));
}

// The ids and setters in which the trigger's menus and the search's differ.
struct Role {
    // A reference, so a const Role still lets its menus write to the records behind it. The menus
    // change the conditions through this member.
    const BusConditionRecords& records;
    bool search;
    // Both roles fill these ids by position. Neighbours share a type, so two swapped entries would
    // still compile and would open the wrong menu; a field added here needs its entry at the same
    // place in TriggerRole and in SearchRole.
    struct Ids {
        BottomMenu uart, i2c, spi, can, canFrameType, lin;
        SideMenu uartOn, i2cOn, spiOn, i2cDirection, i2cAddress, i2cData, spiData, uartTx, uartRx;
        SideMenu canOn, canFrameType2, canIdentifier, canData, canDirection;
        SideMenu linOn, linIdentifier, linData, linErrorType;
    } ids;
    // These are filled by position as well, and many share one signature, so the order here must
    // match both role tables. They are plain function pointers, which is why the functions that
    // take a setter or a selector from a role can hand it on without a closure.
    struct Setters {
        void (*uartCondition)(int), (*i2cCondition)(int), (*spiCondition)(int), (*canCondition)(int),
            (*linCondition)(int);
        void (*i2cSize)(int), (*spiSize)(int), (*uartSize)(int), (*addressType)(int);
        void (*canFrameType)(int), (*canIdMode)(int), (*canData)(int), (*canDirection)(int);
        // The second argument says which size is stepped; FrameDataKeys passes DataSizeKind for
        // it.
        void (*canSize)(int, int), (*linSize)(int, int);
        void (*trimValue)(), (*trimMask)();
        BottomMenu (*menuOfType)();
    } set;

    // The modulo keeps the index inside the per-bus arrays whatever the record holds. The menu
    // closures call this when they run and not when they are built, so one registered menu serves
    // both buses and follows a change of the source bus at once.
    std::size_t bus() const { return records.common.sourceBus % BusCount; }
    int busIndex() const { return static_cast<int>(bus()); }
    // The search flag selects which of the two sets of conditions is put into force. Setters in
    // this document call it after they have written the record.
    void apply() const { Bus_ApplyConditions(search); }
    const char* onLabel() const { return search ? N_("Search On") : N_("Trigger On"); }
};

// The menu closures capture their role by reference and run long after registration has returned.
// That holds because both roles live at namespace scope; a Role built on the stack and passed to
// RegisterRole would leave those references dangling.
const Role TriggerRole{
    BusTriggerRecords,
    false,
    {BottomMenu::TriggerUart,        BottomMenu::TriggerI2c,        BottomMenu::TriggerSpi,
     BottomMenu::TriggerCan,         BottomMenu::TriggerCanFd,      BottomMenu::TriggerLin,
     SideMenu::TriggerUartOn,        SideMenu::TriggerI2cOn,        SideMenu::TriggerSpiOn,
     SideMenu::TriggerI2cDirection,  SideMenu::TriggerI2cAddress,   SideMenu::TriggerI2cData,
     SideMenu::TriggerSpiData,       SideMenu::TriggerUartTxData,   SideMenu::TriggerUartRxData,
     SideMenu::TriggerCanOn,         SideMenu::TriggerCanFrameType, SideMenu::TriggerCanIdentifier,
     SideMenu::TriggerCanData,       SideMenu::TriggerCanDirection, SideMenu::TriggerLinOn,
     SideMenu::TriggerLinIdentifier, SideMenu::TriggerLinData,      SideMenu::TriggerLinErrorType},
    {Bus_UartConditionStep, Bus_I2cConditionStep, Bus_SpiConditionStep, Bus_CanConditionStep, Bus_LinConditionStep,
     Bus_I2cDataSizeStep, Bus_SpiDataSizeStep, Bus_UartDataSizeStep, Bus_I2cAddressTypeStep, Bus_CanFrameTypeSelect,
     Bus_CanIdModeKey, Bus_CanDataKey, Bus_CanIdDirectionSelect, Bus_CanDataSizeStep, Bus_LinDataSizeStep,
     Bus_TrimPatternValue, Bus_TrimPatternMask, Bus_TriggerMenuForBusType}};

// The entries stand in the same order as in TriggerRole. In both tables the frame type's bottom
// menu carries the CAN FD id, so that id leads to the CAN menu with a Frame Type key.
const Role SearchRole{
    BusSearchRecords,
    true,
    {BottomMenu::SearchUart,        BottomMenu::SearchI2c,        BottomMenu::SearchSpi,
     BottomMenu::SearchCan,         BottomMenu::SearchCanFd,      BottomMenu::SearchLin,
     SideMenu::SearchUartOn,        SideMenu::SearchI2cOn,        SideMenu::SearchSpiOn,
     SideMenu::SearchI2cDirection,  SideMenu::SearchI2cAddress,   SideMenu::SearchI2cData,
     SideMenu::SearchSpiData,       SideMenu::SearchUartTxData,   SideMenu::SearchUartRxData,
     SideMenu::SearchCanOn,         SideMenu::SearchCanFrameType, SideMenu::SearchCanIdentifier,
     SideMenu::SearchCanData,       SideMenu::SearchCanDirection, SideMenu::SearchLinOn,
     SideMenu::SearchLinIdentifier, SideMenu::SearchLinData,      SideMenu::SearchLinErrorType},
    {Bus_SearchUartConditionStep, Bus_SearchI2cConditionStep, Bus_SearchSpiConditionStep, Bus_SearchCanConditionStep,
     Bus_SearchLinConditionStep, Bus_SearchI2cDataSizeStep, Bus_SearchSpiDataSizeStep, Bus_SearchUartDataSizeStep,
     Bus_SearchI2cAddressTypeStep, Bus_SearchCanFrameTypeSelect, Bus_SearchCanIdModeKey, Bus_SearchCanDataKey,
     Bus_SearchCanIdDirectionSelect, Bus_SearchCanDataSizeStep, Bus_SearchLinDataSizeStep, Bus_SearchTrimPatternValue,
     Bus_SearchTrimPatternMask, Bus_SearchMenuForBusType}};

// The help has one page for every bus search, and one for the bus triggers of the first four kinds; the others open
// the home page.
const char* HelpTopicOf(const Role& role, BottomMenu id) {
    if (role.search) return "SRBS";
    // The test compares positions in the BottomMenu enum, so the bus trigger menus that share the
    // page must stay next to each other there. An enumerator put between the two ends would get
    // this page too.
    return IsBetween(id, BottomMenu::TriggerI2c, BottomMenu::TriggerParallel) ? "TGBS" : nullptr;
}

template <class Setting>
int Ordinal(Setting setting) {
    return static_cast<int>(setting);
}

template <class Setting, std::size_t N>
std::string NameOf(const std::array<const char*, N>& names, Setting setting) {
    return ClampedAt(names, Ordinal(setting));
}

using RowPainter = void (*)(const MenuCanvas& row, int entry);

template <std::size_t N>
MenuList NamesList(const std::array<const char*, N>& names, Dynamic<int> index, RowPainter painter) {
    // The text closure keeps a reference to the table, not a copy, so the table must outlive the
    // menu. The callers pass the constants of this namespace, which last as long as the program.
    // The row count comes from the table's length, so a longer table lengthens the list by itself.
    return {.count = static_cast<int>(N),
            .index = std::move(index),
            .text = [&names](int row) { return Bus_DrawListImageEntry(names, row); },
            .drawText = painter};
}

// ---- Side menus

// The condition: its list shows them all, the knob steps through them.
template <class Condition, std::size_t N>
SideMenuDef OnMenu(const Role& role, SideMenu id, PerBus<Condition>& conditions,
                   const std::array<const char*, N>& names, RowPainter painter, void (*step)(int)) {
    // The record's array is captured by reference and indexed with the role's bus at each call.
    // The key's value and the highlighted row of its list therefore come from the same stored
    // condition and cannot disagree. The menu has a single key, which is why the bottom key that
    // opens it gives the knob to key 1.
    return {.id = id,
            .title = role.onLabel(),
            .keys = {{{.label = role.onLabel(),
                       .value = [&role, &conditions, &names] { return NameOf(names, conditions[role.bus()]); },
                       .list = NamesList(
                           names, [&role, &conditions] { return Ordinal(conditions[role.bus()]); }, painter),
                       .knob = step}}}};
}

// Keys that share a setting, one value each.
template <class Setting, std::size_t N>
std::array<MenuItemRecord, SideKeyCount> ChoiceKeys(const Role& role, PerBus<Setting>& settings,
                                                    const std::array<const char*, N>& labels, void (*select)(int)) {
    // Position k counts from zero and matches the setting's ordinal, while the select function
    // gets the key's number, which counts from one. For the directions, "Read" has k = 1: its key
    // is marked while the ordinal is 1, and a press calls select(2). Keys past the last label stay
    // blank.
    std::array<MenuItemRecord, SideKeyCount> keys{};
    for (std::size_t k = 0; k < N && k < keys.size(); ++k) {
        const int key = static_cast<int>(k) + 1;
        // k is captured by value because the loop variable no longer exists when the menu asks.
        keys[k] = {.label = labels[k],
                   .chosen = [&role, &settings, k] { return Ordinal(settings[role.bus()]) == static_cast<int>(k); },
                   .press = [select, key] { select(key); }};
    }
    return keys;
}

// The key of a pattern: its hexadecimal text, and its editor in the key's pull-up list.
// Opening or closing a pattern's editor puts both editors back to moving their cursors.
MenuAction ResettingEditors(MenuAction press) {
    // The modes are reset before the wrapped press runs, so the press already finds both editors
    // moving their cursors, and any mode that it sets itself stays.
    return [press = std::move(press)] {
        BusTriggerPatternEditor.mode = CursorMode;
        BusSearchPatternEditor.mode = CursorMode;
        press();
    };
}

MenuItemRecord PatternKey(const Role& role, const char* label, BusPatternKind kind, int key,
                          Dynamic<bool> greyed = {}) {
    // The press opens or closes the pull-up list of side key `key`, so that number must be the
    // place where the caller puts this item: the I2C address is the second item of its menu and
    // passes 2. The list, the knob and the select action all belong to the editor of the role, so
    // the trigger's pattern is not edited through the search's editor.
    return {.label = label,
            .value = [&role, kind] { return Bus_PatternKeyText(role.records, kind, role.busIndex()); },
            .greyed = std::move(greyed),
            .press = ResettingEditors([key] { Menu_ToggleSideList(key); }),
            .list = Bus_PatternEditorList(role.search),
            .knob = role.search ? Bus_SearchPatternEditorKnob : Bus_PatternEditorKnob,
            .marked = true,
            .select = role.search ? Bus_ToggleSearchPatternEditMode : Bus_TogglePatternEditMode};
}

// "3": a count of units that a data pattern compares, stored less one.
std::string Bus_DrawPatternSizeValue(std::uint8_t storedSize) { return std::to_string(storedSize + 1); }

// The knob steps the count through its rows, one to the most that the pattern holds.
MenuItemRecord PatternSizeKey(const Role& role, const char* label, std::uint8_t& (*size)(const Role&),
                              Dynamic<int> rows, void (*step)(int)) {
    // `size` finds the stored count again at each draw, because which field holds it depends on
    // the source bus and, for UART, on the condition. `rows` is a constant for I2C and UART and a
    // function for SPI, whose limit is worked out when it is needed.
    return {.label = label,
            .value = [&role, size] { return Bus_DrawPatternSizeValue(size(role)); },
            .knobRows = std::move(rows),
            .knob = step};
}

// Returns a reference into the record, indexed by the source bus of the moment. The stored number
// is one less than the count shown.
std::uint8_t& I2cSize(const Role& role) { return role.records.common.i2cDataSize[role.bus()]; }
std::uint8_t& SpiSize(const Role& role) { return role.records.common.spiDataSize[role.bus()]; }
// The condition chooses the count, not the menu that is open: TxData gives the Tx size and every
// other condition gives the Rx size.
std::uint8_t& UartSize(const Role& role) {
    BusConditionRecord& common = role.records.common;
    return common.uart[role.bus()] == UartCondition::TxData ? common.uartTxDataSize[role.bus()]
                                                            : common.uartRxDataSize[role.bus()];
}

// The data menus of the I2C, SPI and UART conditions: the count of units on the first key, a pattern on each other
// key that has a value.
constexpr int DataCountKey = 1;

// Must agree with the order in which RegisterI2cMenus, RegisterSpiMenus and RegisterUartMenus lay
// out their keys. If a pattern moves to another key there, its number has to change here too, or
// the painter draws the wrong text. A key without a pattern gives nullopt, such as the addressing
// mode on key 3 of the I2C data.
std::optional<BusPatternKind> DataPatternOf(const Role& role, SideMenu menu, int key) {
    const Role::Ids& ids = role.ids;
    if (menu == ids.i2cData && key == 2) return BusPatternKind::I2cData;
    if (menu == ids.spiData && key == 2) return BusPatternKind::SpiMosi;
    if (menu == ids.spiData && key == 3) return BusPatternKind::SpiMiso;
    if (menu == ids.uartTx && key == 2) return BusPatternKind::UartTx;
    if (menu == ids.uartRx && key == 2) return BusPatternKind::UartRx;
    return std::nullopt;
}

// A painter knows only the menu and the key number, so the text is worked out from those two. It
// has to equal what the key's own `value` returns. A menu or key that is not one of the data
// menus' gives empty text.
std::string DataMenuText(const Role& role, SideMenu menu, int key) {
    const Role::Ids& ids = role.ids;
    if (key == DataCountKey) {
        if (menu == ids.i2cData) return Bus_DrawPatternSizeValue(I2cSize(role));
        if (menu == ids.spiData) return Bus_DrawPatternSizeValue(SpiSize(role));
        if (menu == ids.uartTx || menu == ids.uartRx) return Bus_DrawPatternSizeValue(UartSize(role));
        return {};
    }
    const std::optional<BusPatternKind> kind = DataPatternOf(role, menu, key);
    return kind ? Bus_PatternKeyText(role.records, *kind, role.busIndex()) : std::string();
}

void DrawDataMenuValue(const Role& role, SideMenu menu, const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    Menu_DrawValueText(canvas, at, DataMenuText(role, menu, key));
}

// Every key of a data menu that shows a value has it painted by the menu's painter.
std::array<MenuItemRecord, SideKeyCount> PaintedBy(MenuItemValuePainter paint,
                                                   std::array<MenuItemRecord, SideKeyCount> keys) {
    // Keys are numbered from one for the painter and stored from zero. An item with no value is
    // passed over, and so is one that already has a painter. In the I2C data menu keys 1 and 2 are
    // given one, while key 3, the addressing mode, shows choices instead of a value and stays as
    // it is.
    for (int k = 1; k <= SideKeyCount; ++k)
        if (MenuItemRecord& key = keys[static_cast<std::size_t>(k - 1)]; key.value && !key.drawValue)
            key.drawValue = Menu_ItemValuePainter(paint, k);
    return keys;
}

// The I2C and the CAN direction both index this table, so their enums must keep the same order.
constexpr std::array<const char*, 3> DirectionNames{N_("Write"), N_("Read"), N_("Read or Write")};

void SelectI2cDirection(const Role& role, int key) {
    // The condition is applied only when Menu_SelectSideChoice returns true.
    if (Menu_SelectSideChoice(0, role.records.common.i2cDirection[role.bus()], key)) role.apply();
}

// 7-bit or 10-bit addresses. The trigger's editor goes back to moving its cursor; the search's keeps its mode.
MenuItemRecord AddressModeKey(const Role& role) {
    // The stored flag doubles as the index of the choice: 0 shows "7 bit" and 1 shows "10 bit".
    // The key appears in the address menu and in the data menu, and both work on the same flag.
    return {.label = N_("Addressing Mode"),
            .choices = N_("7 bit|10 bit"),
            .choice = [&role] { return role.records.common.i2cTenBitAddress[role.bus()]; },
            .press =
                [&role] {
                    BusConditionRecord& common = role.records.common;
                    // Passing `== 0` turns the mode over: a stored 0 asks for 10-bit addresses,
                    // anything else for 7-bit ones. This comes before apply(), which has to find
                    // the new mode in the record.
                    Bus_SetI2cAddressMode(common, role.busIndex(), common.i2cTenBitAddress[role.bus()] == 0);
                    if (!role.search) BusTriggerPatternEditor.mode = CursorMode;
                    role.apply();
                }};
}

void ApplyAddressPreset(const Role& role) {
    // The preset is read from the record at the moment of the press, so it is the one that Choose
    // Preset shows for the source bus. The conditions are applied again only when the call returns
    // true.
    const int type = role.records.common.i2cAddressType[role.bus()];
    if (Bus_ApplyI2cAddressPreset(role.records.common, role.busIndex(), type)) role.apply();
}

void RegisterI2cMenus(const Role& role) {
    BusConditionRecord& common = role.records.common;
    const Role::Ids& ids = role.ids;
    Menu_Register(OnMenu(role, ids.i2cOn, common.i2c, I2cNames, Bus_DrawI2cConditionEntry, role.set.i2cCondition));
    // ChoiceKeys takes a plain function pointer, and a lambda that captures the role cannot become
    // one. So there is one lambda for each role, each naming its role outright.
    Menu_Register(SideMenuDef{.id = ids.i2cDirection,
                              .title = N_("I2C Direction"),
                              .keys = ChoiceKeys(
                                  role, common.i2cDirection, DirectionNames,
                                  role.search ? [](int key) { SelectI2cDirection(SearchRole, key); }
                                              : [](int key) { SelectI2cDirection(TriggerRole, key); })});
    // Greys the choice and the application of a preset while the condition compares the address
    // together with data. The addressing mode and the address pattern stay usable then.
    const auto addressAndData = [&role] { return role.records.common.i2c[role.bus()] == I2cCondition::AddressAndData; };
    Menu_Register(SideMenuDef{
        .id = ids.i2cAddress,
        .title = N_("I2C Address"),
        .keys = {
            {AddressModeKey(role),
             PatternKey(role, N_("Address"), BusPatternKind::I2cAddress, 2),
             {.label = N_("Choose Preset"),
              .value = [&role] { return NameOf(AddressTypeNames, role.records.common.i2cAddressType[role.bus()]); },
              .greyed = addressAndData,
              .list = {.count = I2cAddressPresetCount,
                       .index = [&role] { return static_cast<int>(role.records.common.i2cAddressType[role.bus()]); },
                       .text = Bus_DrawI2cAddressTypeEntry,
                       .drawText = Bus_DrawAddressModeEntry},
              .knob = role.set.addressType},
             {.label = N_("Apply Preset"), .greyed = addressAndData, .press = [&role] { ApplyAddressPreset(role); }},
             {}}}});
    // The order of the keys matters here: DataMenuText expects the count on key 1 and
    // DataPatternOf the pattern on key 2. PaintedBy goes around the finished list because it
    // numbers the keys by their places.
    Menu_Register(SideMenuDef{
        .id = ids.i2cData,
        .title = N_("I2C Data"),
        .keys = PaintedBy(role.search ? Bus_DrawI2cSearchDataValue : Bus_DrawI2cTriggerDataValue,
                          {{PatternSizeKey(role, N_("Number of Bytes"), I2cSize, MostI2cDataBytes, role.set.i2cSize),
                            PatternKey(role, N_("Data"), BusPatternKind::I2cData, 2), AddressModeKey(role)}})});
}

void RegisterSpiMenus(const Role& role) {
    BusConditionRecord& common = role.records.common;
    Menu_Register(OnMenu(role, role.ids.spiOn, common.spi, SpiNames, Bus_DrawSpiConditionEntry, role.set.spiCondition));
    // A line's data is greyed unless the condition looks at it: SS Active looks at neither.
    const auto ignores = [&role](SpiCondition other) {
        // `other` is the condition that looks only at the opposite line. The MOSI key passes Miso:
        // it is greyed under SS Active and under MISO, and usable under MOSI and MOSI&MISO. The
        // MISO key passes Mosi and works the other way round. The inner closure reads the
        // condition each time, so a change shows at once.
        return [&role, other] {
            const SpiCondition condition = role.records.common.spi[role.bus()];
            return condition == SpiCondition::SelectActive || condition == other;
        };
    };
    // DataPatternOf relies on MOSI being key 2 and MISO key 3, the same numbers that the two
    // PatternKey calls pass. The number of words has its own limit function for the trigger and
    // for the search.
    Menu_Register(SideMenuDef{
        .id = role.ids.spiData,
        .title = N_("SPI Data"),
        .keys = PaintedBy(
            role.search ? Bus_DrawSpiSearchDataValue : Bus_DrawSpiTriggerDataValue,
            {{PatternSizeKey(role, N_("Number of Words"), SpiSize,
                             role.search ? Bus_SearchSpiPatternWordCount : Bus_SpiPatternWordCount, role.set.spiSize),
              PatternKey(role, N_("MOSI"), BusPatternKind::SpiMosi, 2, ignores(SpiCondition::Miso)),
              PatternKey(role, N_("MISO"), BusPatternKind::SpiMiso, 3, ignores(SpiCondition::Mosi))}})});
}

void RegisterUartMenus(const Role& role) {
    BusConditionRecord& common = role.records.common;
    Menu_Register(
        OnMenu(role, role.ids.uartOn, common.uart, UartNames, Bus_DrawUartConditionEntry, role.set.uartCondition));
    // One painter serves the Tx and the Rx menu. It is not told which of them it draws for and
    // finds out through UartDataMenu.
    const MenuItemValuePainter paint = role.search ? Bus_DrawUartSearchDataValue : Bus_DrawUartTriggerDataValue;
    Menu_Register(SideMenuDef{.id = role.ids.uartTx,
                              .title = N_("Tx Data"),
                              .keys = PaintedBy(paint, {{PatternSizeKey(role, N_("Number of Bytes"), UartSize,
                                                                        MostUartCharacters, role.set.uartSize),
                                                         PatternKey(role, N_("Data"), BusPatternKind::UartTx, 2)}})});
    Menu_Register(SideMenuDef{.id = role.ids.uartRx,
                              .title = N_("Rx Data"),
                              .keys = PaintedBy(paint, {{PatternSizeKey(role, N_("Number of Bytes"), UartSize,
                                                                        MostUartCharacters, role.set.uartSize),
                                                         PatternKey(role, N_("Data"), BusPatternKind::UartRx, 2)}})});
}

// In the order of the frame type's enum. The side menu's keys and the value on the bottom key both
// read it.
constexpr std::array<const char*, 4> FrameTypeNames{N_("Data Frame"), N_("Remote Frame"), N_("Error Frame"),
                                                    N_("Overload Frame")};
// In the order of the error type's enum. The side menu's keys and the last of the condition's
// bottom keys both read it.
constexpr std::array<const char*, 3> LinErrorNames{N_("Sync"), N_("Id Parity"), N_("Checksum")};

// The data of a CAN or LIN frame: its qualifier, its size and its pattern.
constexpr int DataSizeKey = 2;  // of the data conditions of CAN and LIN

// These sizes are stored as the count itself, unlike the I2C, SPI and UART counts, which are
// stored less one: a stored 3 reads "3" here and "4" on an I2C data key. The two kinds of text
// must not be exchanged.
std::string DataSizeText(const Role& role, const BusBytes& sizes) { return std::to_string(sizes[role.bus()]); }

// The qualifier key of a frame's data shows the six qualifiers side by side under its label, the one in force of the
// selected bus on its field; a value outside them has none.
constexpr std::array<const char*, QualifierNames.size()> QualifierSigns{"=", "≠", "<", ">", "≤", "≥"};
// Left edges measured from the key's own corner. With a width of 15 the fields do not touch: the
// first covers 5 to 20 and the second starts at 26, the fifth covers 86 to 101 and the last starts
// at 105. A wider field or a closer edge must keep that gap.
constexpr std::array<int, QualifierNames.size()> QualifierFieldX{5, 26, 48, 66, 86, 105};
constexpr int QualifierFieldY = 43, QualifierFieldWidth = 15, QualifierFieldHeight = 18;

// The caller must pass an index below the number of qualifiers, as there is no check here. The box
// is relative to the key, so whoever draws straight on the drawable has to add the canvas's corner
// first.
GrBox QualifierField(std::size_t qualifier) {
    return {QualifierFieldX[qualifier], QualifierFieldY, QualifierFieldWidth, QualifierFieldHeight};
}

MenuItemRecord QualifierKey(const Role& role, PerBus<DataQualifier>& qualifiers, std::function<void(int)> key) {
    // The key has no `value`: the signs are drawn by `draw` and the frame around the one in force
    // by `specialBoxes`. A press goes to the shared handler as key 1.
    return {.label = N_("Qualifier"),
            .draw =
                [](const MenuCanvas& canvas) {
                    for (std::size_t q = 0; q < QualifierNames.size(); ++q) {
                        GrBox field = QualifierField(q);
                        // Menu_DrawText gets the drawable without the key's canvas, so the key's
                        // corner is added here. Menu_DrawSpecialValueBox receives the canvas
                        // itself and is therefore given the relative field.
                        field.x += canvas.x, field.y += canvas.y;
                        Menu_DrawText(canvas.drawable, field, QualifierSigns[q], Colour::Text);
                    }
                },
            .specialBoxes =
                [&role, &qualifiers](const MenuCanvas& canvas) {
                    const auto qualifier = static_cast<std::size_t>(qualifiers[role.bus()]);
                    // The bound check has to come before QualifierField, which would read past the
                    // end of the positions. The cast to an unsigned type makes a negative value
                    // very large, so this one comparison catches it too.
                    if (qualifier < QualifierNames.size()) Menu_DrawSpecialValueBox(canvas, QualifierField(qualifier));
                    return true;
                },
            .press = [key = std::move(key)] { key(1); }};
}

std::array<MenuItemRecord, SideKeyCount> FrameDataKeys(const Role& role, PerBus<DataQualifier>& qualifiers,
                                                       BusBytes& sizes, BusPatternKind kind,
                                                       std::function<void(int)> key, void (*size)(int, int),
                                                       SideMenu menu, SideItemPainter paint) {
    // The places of the three keys are also the numbers given to the handler: 1 for the qualifier,
    // 2 for the size and 3 for the pattern. DataSizeKey names the second place, and CanItemText
    // and LinItemText compare against it, so the order cannot change in this list alone.
    return {{QualifierKey(role, qualifiers, key),
             {.label = N_("Data Size"),
              .value = [&role, &sizes] { return DataSizeText(role, sizes); },
              .drawValue = [paint, menu](const MenuCanvas& canvas,
                                         const MenuValueSpot& at) { paint(canvas, at, menu, DataSizeKey); },
              .press = [key] { key(2); },
              .knob = [size](int count) { size(count, DataSizeKind); }},
             [&] {
                 // The item is built inside a lambda that is called on the spot, because the press
                 // from PatternKey has to be replaced before the item goes into the list. The
                 // plain press only toggles the pull-up list; here the press goes to the
                 // protocol's handler, still after both editors are reset.
                 MenuItemRecord pattern = PatternKey(role, N_("Data"), kind, ConditionKey::DataPattern);
                 pattern.press = ResettingEditors([key] { key(3); });
                 return pattern;
             }()}};
}

void RegisterCanMenus(const Role& role) {
    CanConditionRecord& can = role.records.can;
    const Role::Ids& ids = role.ids;
    Menu_Register(OnMenu(role, ids.canOn, can.condition, CanNames, Bus_DrawCanConditionEntry, role.set.canCondition));
    Menu_Register(SideMenuDef{.id = ids.canFrameType2,
                              .title = N_("Frame Type"),
                              .keys = ChoiceKeys(role, can.frameType, FrameTypeNames, role.set.canFrameType)});
    // Built ahead of the menu so that its press can be replaced. The format key and the identifier
    // key share the role's canIdMode setter, which tells them apart by the number that it
    // receives.
    MenuItemRecord identifier =
        PatternKey(role, N_("Identifier"), BusPatternKind::CanIdentifier, ConditionKey::IdPattern);
    identifier.press = ResettingEditors([&role] { role.set.canIdMode(ConditionKey::IdPattern); });
    Menu_Register(SideMenuDef{.id = ids.canIdentifier,
                              .title = N_("CAN Identifier"),
                              .keys = {{{.label = N_("Format"),
                                         .choices = N_("Standard|Extended"),
                                         .choice = [&role] { return role.records.can.extendedIdentifier[role.bus()]; },
                                         .press = [&role] { role.set.canIdMode(ConditionKey::IdFormat); }},
                                        std::move(identifier)}}});
    // CAN hands its own setters to FrameDataKeys, so the trigger and the search differ only in the
    // role. The menu's id goes along because Bus_CanMenuItemText needs it to find the size to
    // draw.
    Menu_Register(
        SideMenuDef{.id = ids.canData,
                    .title = N_("CAN Data"),
                    .keys = FrameDataKeys(role, can.qualifier, can.dataSize, BusPatternKind::CanData, role.set.canData,
                                          role.set.canSize, ids.canData, Bus_CanMenuItemText)});
    Menu_Register(SideMenuDef{.id = ids.canDirection,
                              .title = N_("CAN Direction"),
                              .keys = ChoiceKeys(role, can.direction, DirectionNames, role.set.canDirection)});
}

void RegisterLinMenus(const Role& role) {
    LinConditionRecord& lin = role.records.lin;
    const Role::Ids& ids = role.ids;
    Menu_Register(OnMenu(role, ids.linOn, lin.condition, LinNames, Bus_DrawLinConditionEntry, role.set.linCondition));
    // The LIN keys go through one function for both roles, and the menu id passed to it is what
    // separates the trigger from the search. That is why the closures capture the id and not a
    // setter of the role. The identifier is the only key of its menu, hence the 1.
    MenuItemRecord identifier =
        PatternKey(role, N_("Identifier"), BusPatternKind::LinIdentifier, ConditionKey::LinIdPattern);
    identifier.press = ResettingEditors([menu = ids.linIdentifier] { Bus_LinQualifierAndErrorKey(menu, 1); });
    Menu_Register(SideMenuDef{.id = ids.linIdentifier, .title = N_("LIN Identifier"), .keys = {{identifier}}});
    Menu_Register(SideMenuDef{.id = ids.linData,
                              .title = N_("LIN Data"),
                              .keys = FrameDataKeys(
                                  role, lin.qualifier, lin.dataSize, BusPatternKind::LinData,
                                  [menu = ids.linData](int key) { Bus_LinQualifierAndErrorKey(menu, key); },
                                  role.set.linSize, ids.linData, Bus_LinMenuItemText)});
    // ChoiceKeys needs a plain function pointer here as well, so the menu id is written out in
    // each lambda instead of being captured from `ids`.
    const auto selectError = role.search
                                 ? [](int key) { Bus_LinQualifierAndErrorKey(SideMenu::SearchLinErrorType, key); }
                                 : [](int key) { Bus_LinQualifierAndErrorKey(SideMenu::TriggerLinErrorType, key); };
    Menu_Register(SideMenuDef{.id = ids.linErrorType,
                              .title = N_("Error Type"),
                              .keys = ChoiceKeys(role, lin.errorType, LinErrorNames, selectError)});
}

// ---- Bottom menus

// The bottom keys of the trigger (of the search) that show the source bus's type and the condition's direction or
// error type.
constexpr int TriggerBusKey = 2, TriggerDirectionKey = 6;
// The search's frame starts with an on/off key before its type, which moves everything after it
// one place on. The bus is therefore key 2 for the trigger and 3 for the search, and the last of
// the four condition keys is 6 and 7. The two frames in Bus_RegisterMenus must keep to these
// numbers, or BusBottomKeyText answers for the wrong key.
int BusKeyNumber(const Role& role) { return role.search ? TriggerBusKey + 1 : TriggerBusKey; }
int DirectionKeyNumber(const Role& role) { return role.search ? TriggerDirectionKey + 1 : TriggerDirectionKey; }

// What the bus key and the direction key of bottom menu `menu` show.
std::string BusBottomKeyText(const Role& role, BottomMenu menu, int key);

// A bottom key whose value the trigger's or the search's bus painter draws; the same text gives it its room.
MenuItemRecord BusBottomValue(const Role& role, BottomMenu menu, int key, MenuItemRecord definition) {
    // Fills in only the value and its painter; the label, the greying and the menu that the caller
    // has set stay as they are. The text is stored untranslated, and the painter translates it
    // when it draws.
    definition.value = [&role, menu, key] { return BusBottomKeyText(role, menu, key); };
    definition.drawValue = [&role, menu, key](const MenuCanvas& canvas, const MenuValueSpot& at) {
        (role.search ? Bus_DrawSearchBusKeyValue : Bus_DrawTriggerBusKeyValue)(canvas, at, menu, key);
    };
    return definition;
}

// The source bus's key: its type, and the menu that chooses the bus.
MenuItemRecord BusKey(const Role& role) {
    // None is enough as the menu, because BusBottomKeyText recognises the bus key by its number
    // before it looks at the menu. One definition thus serves the bottom menu of every protocol.
    return BusBottomValue(
        role, BottomMenu::None, BusKeyNumber(role),
        {.label = N_("Source Bus"),
         .draw = [&role](const MenuCanvas& key) { Menu_DrawKeyBusTag(key, role.busIndex() == 0 ? "B1" : "B2"); },
         .opens = role.search ? SideMenu::SearchSourceBus : SideMenu::TriggerSourceBus});
}

}  // namespace

// Stands outside the unnamed namespace so that it has external linkage. The spot is relative to
// the key, so its position is added to the canvas's corner, and the colour depends on whether the
// key is greyed.
void Bus_DrawSourceBusValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus) {
    Menu_DrawLine(canvas.drawable, at.font, canvas.x + at.x, canvas.y + at.middle,
                  Translate(Bus_DrawSourceBusItem(bus)), Menu_SetSideValueColours(canvas.greyed).foreground);
}

namespace {

// B1 and B2, each with its type.
void RegisterSourceBusMenu(const Role& role) {
    std::array<MenuItemRecord, SideKeyCount> keys{};
    // `bus` is captured by value, since the loop variable is gone when the closures run. The
    // handlers number the keys from one, so bus 0 becomes key 1.
    for (int bus = 0; bus < BusCount; ++bus)
        keys[Bus_At(bus)] = {.label = bus == 0 ? "B1" : "B2",
                             .chosen = [&role, bus] { return role.busIndex() == bus; },
                             .note = [bus] { return Bus_DrawSourceBusItem(bus); },
                             .drawNote = [bus](const MenuCanvas& canvas,
                                               const MenuValueSpot& at) { Bus_DrawSourceBusValue(canvas, at, bus); },
                             .press =
                                 [&role, bus] {
                                     if (role.search) {
                                         Bus_SearchSourceBusKey(bus + 1);
                                     } else {
                                         Bus_TriggerSourceBusKey(bus + 1);
                                     }
                                 }};
    Menu_Register(SideMenuDef{.id = role.search ? SideMenu::SearchSourceBus : SideMenu::TriggerSourceBus,
                              .title = N_("Source Bus"),
                              .keys = std::move(keys)});
}

// Makes bus key - 1 the source bus; the bottom menu becomes the one of its type, with this menu still open on it.
void ChooseSourceBus(const Role& role, int key) {
    const int bus = key - 1;
    // A key outside the buses does nothing, and neither does the bus already chosen, which spares
    // the switch of menus and the new set-up of the trigger. Key 2 gives bus 1; key 0 would give
    // -1 and stops here.
    if (bus < 0 || bus >= BusCount || bus == role.busIndex()) return;
    // The record is written first. menuOfType takes no argument, so it can learn the new bus only
    // from stored state, and the role's bus() reads this field for the labels and for the
    // conditions applied below.
    role.records.common.sourceBus = static_cast<std::uint8_t>(bus);
    Menu_SwitchBottomMenu(role.set.menuOfType());
    // The event table moves to the same bus, for a change made from the search as well as from the
    // trigger.
    BusTableBus = bus;
    // The trigger needs the bitstream of the new bus's protocol.
    if (!role.search) Trig_ApplyType(SharedTriggerSlot, Trigger);
    // Comes last, so that the conditions are applied for the new bus and, for the trigger, after
    // its type has been set up again.
    role.apply();
}

// A key that leads to a side menu while the condition has a part that it sets.
MenuItemRecord OpensWhen(const char* label, SideMenu menu, std::function<bool()> holds, MenuText value = {},
                         int knobKey = 0) {
    // The greying alone guards the side menu: `opens` is fixed, and the key is greyed whenever
    // `holds` is false. `knobKey` numbers the side key that takes the knob. The CAN and LIN data
    // pass 2, their size key, while the SPI data passes 1, where its count is.
    return {.label = label,
            .value = std::move(value),
            .greyed = [holds] { return !holds(); },
            .opens = menu,
            .knobKey = knobKey};
}

// A side menu that a key opens only while `holds`; otherwise the press opens nothing.
Dynamic<SideMenu> OnlyWhen(std::function<bool()> holds, SideMenu menu) {
    // Unlike OpensWhen, this leaves the key looking usable and settles the matter at the press.
    // The test runs each time, so it sees the condition of that moment.
    return [holds = std::move(holds), menu] { return holds() ? menu : SideMenu::None; };
}

template <class Condition, std::size_t N>
MenuItemRecord ConditionKey(const Role& role, PerBus<Condition>& conditions, const std::array<const char*, N>& names,
                            SideMenu menu) {
    // Knob key 1 is the single key of the menu that OnMenu builds, so the knob steps the condition
    // as soon as the menu is open.
    return {.label = role.onLabel(),
            .value = [&role, &conditions, &names] { return NameOf(names, conditions[role.bus()]); },
            .opens = menu,
            .knobKey = 1};
}

template <class Condition>
std::function<bool()> Is(const Role& role, PerBus<Condition>& conditions, std::initializer_list<Condition> any) {
    // Copied into a vector that the closure then owns. The array behind an initializer_list lasts
    // only as long as the call, so keeping the list itself would leave the closure reading freed
    // storage.
    std::vector<Condition> wanted(any);
    return [&role, &conditions, wanted] { return std::ranges::count(wanted, conditions[role.bus()]) > 0; };
}

// While the decoded bus reads the read/write bit as part of the address, the address already gives the direction.
bool AddressCarriesDirection(const Role& role) {
    // The flag is stored as an exclusion, so 0 means that the read/write bit is counted in the
    // address. A bus that is switched off gives false, which leaves the direction key usable.
    return Bus_IsOn(role.busIndex()) && BusI2cParams.addressExcludesRw[role.bus()] == 0;
}

// The keys of a condition, put in the trigger's or the search's frame of keys.
using ConditionKeys = std::array<MenuItemRecord, 4>;
using Frame = std::function<std::array<MenuItemRecord, BottomKeyCount>(ConditionKeys)>;

void RegisterBottomMenus(const Role& role, const Frame& frame) {
    BusConditionRecord& common = role.records.common;
    CanConditionRecord& can = role.records.can;
    LinConditionRecord& lin = role.records.lin;
    const Role::Ids& ids = role.ids;
    // The four places are fixed, and a blank item keeps its place empty. A direction or error type
    // must be the fourth argument, since that is where DirectionKeyNumber expects it. The frame is
    // captured by reference, which is fine because it is used only while this function runs.
    const auto keys = [&frame](MenuItemRecord condition, MenuItemRecord a, MenuItemRecord b, MenuItemRecord c) {
        return frame({std::move(condition), std::move(a), std::move(b), std::move(c)});
    };
    const auto RegisterBottom = [&role](BottomMenu id, std::array<MenuItemRecord, BottomKeyCount> keys) {
        Menu_Register(BottomMenuDef{.id = id, .keys = std::move(keys), .helpTopic = HelpTopicOf(role, id)});
    };
    // The address and the direction belong to the conditions with an address, the data to those with data: under
    // another condition a press opens nothing, though the keys stay usable. Only the direction is greyed, while the
    // decoded address carries the read/write bit, which then gives it.
    const auto hasAddress = Is(role, common.i2c, {I2cCondition::Address, I2cCondition::AddressAndData});
    const auto hasData = Is(role, common.i2c, {I2cCondition::Data, I2cCondition::AddressAndData});
    // The data key gives the knob to side key 1, the number of bytes. The direction is put through
    // BusBottomValue with this menu's id, by which its text is looked up.
    RegisterBottom(ids.i2c, keys(ConditionKey(role, common.i2c, I2cNames, ids.i2cOn),
                                 {.label = N_("Address"), .opens = OnlyWhen(hasAddress, ids.i2cAddress)},
                                 {.label = N_("Data"), .opens = OnlyWhen(hasData, ids.i2cData), .knobKey = 1},
                                 BusBottomValue(role, ids.i2c, DirectionKeyNumber(role),
                                                {.label = N_("Direction"),
                                                 .greyed = [&role] { return AddressCarriesDirection(role); },
                                                 .opens = OnlyWhen(hasAddress, ids.i2cDirection)})));
    RegisterBottom(
        ids.spi,
        keys(
            ConditionKey(role, common.spi, SpiNames, ids.spiOn),
            OpensWhen(N_("Data"), ids.spiData,
                      Is(role, common.spi, {SpiCondition::Mosi, SpiCondition::Miso, SpiCondition::MosiAndMiso}), {}, 1),
            {}, {}));
    // Evaluated at the press, so one key leads to the Tx or to the Rx data. Anything but RxData
    // gives the Tx menu, but the greying below leaves only the two data conditions able to open
    // it.
    const auto uartData = [&role] {
        return role.records.common.uart[role.bus()] == UartCondition::RxData ? role.ids.uartRx : role.ids.uartTx;
    };
    RegisterBottom(
        ids.uart,
        keys(ConditionKey(role, common.uart, UartNames, ids.uartOn),
             {.label = N_("Data"),
              .greyed = [f = Is(role, common.uart, {UartCondition::TxData, UartCondition::RxData})] { return !f(); },
              .opens = uartData,
              .knobKey = 1},
             {}, {}));
    // The direction is open only under the plain Identifier condition, not under Id & Data, while
    // the identifier and the data keys each accept the combined condition as well. The data's knob
    // key is 2 because the qualifier comes first in that side menu.
    RegisterBottom(
        ids.can, keys(ConditionKey(role, can.condition, CanNames, ids.canOn),
                      OpensWhen(N_("Identifier"), ids.canIdentifier,
                                Is(role, can.condition, {CanCondition::Identifier, CanCondition::IdentifierAndData})),
                      OpensWhen(N_("Data"), ids.canData,
                                Is(role, can.condition, {CanCondition::Data, CanCondition::IdentifierAndData}), {}, 2),
                      BusBottomValue(role, ids.can, DirectionKeyNumber(role),
                                     OpensWhen(N_("Direction"), ids.canDirection,
                                               Is(role, can.condition, {CanCondition::Identifier})))));
    // Works on the same condition record and opens the same condition menu as the CAN menu above.
    // It differs in offering the frame type, whose current name is shown on the key itself.
    RegisterBottom(ids.canFrameType,
                   keys(ConditionKey(role, can.condition, CanNames, ids.canOn),
                        OpensWhen(
                            N_("Frame Type"), ids.canFrameType2, Is(role, can.condition, {CanCondition::FrameType}),
                            [&role] { return NameOf(FrameTypeNames, role.records.can.frameType[role.bus()]); }, 1),
                        {}, {}));
    // The error type takes the place that the direction has in the I2C and CAN menus, so
    // BusBottomKeyText finds it under the same key number and tells it apart by the menu.
    RegisterBottom(
        ids.lin, keys(ConditionKey(role, lin.condition, LinNames, ids.linOn),
                      OpensWhen(N_("Identifier"), ids.linIdentifier,
                                Is(role, lin.condition, {LinCondition::Identifier, LinCondition::IdentifierAndData})),
                      OpensWhen(N_("Data"), ids.linData,
                                Is(role, lin.condition, {LinCondition::Data, LinCondition::IdentifierAndData}), {}, 2),
                      BusBottomValue(role, ids.lin, DirectionKeyNumber(role),
                                     OpensWhen(N_("Error Type"), ids.linErrorType,
                                               Is(role, lin.condition, {LinCondition::Error})))));
}

// The parallel bus: its value is the only condition, and the pattern is as wide as the bus.
void RegisterParallelMenus(const Role& role, const Frame& frame) {
    // The only key of this side menu is the pattern, so it passes key 1 and the bottom key gives
    // it the knob. No condition record is read here, as there is nothing to choose between.
    const SideMenu data = role.search ? SideMenu::SearchParallelData : SideMenu::TriggerParallelData;
    Menu_Register(SideMenuDef{.id = data,
                              .title = N_("Parallel Data"),
                              .keys = {{PatternKey(role, N_("Data"), BusPatternKind::Parallel, 1)}}});
    MenuItemRecord value{.label = N_("Data"), .opens = data, .knobKey = 1};
    // The trigger names its only condition beside the value; the search's value takes the condition's place.
    MenuItemRecord condition{.label = role.onLabel(), .value = [] { return std::string(N_("Data")); }};
    // The trigger fills two of the four places and the search one. The condition's item has no
    // menu to open and serves as a label only.
    std::array<MenuItemRecord, BottomKeyCount> keys =
        role.search ? frame({std::move(value), MenuItemRecord{}, MenuItemRecord{}, MenuItemRecord{}})
                    : frame({std::move(condition), std::move(value), MenuItemRecord{}, MenuItemRecord{}});
    // A parallel trigger needs the digital channels: without them only its type can be changed.
    if (!role.search) {
        // subspan(1) passes over the type key at index 0, which has to stay usable so that the
        // user can leave this trigger type. Every key after it is greyed while there are no
        // digital channels.
        for (MenuItemRecord& key : std::span(keys).subspan(1))
            key.greyed = [greyed = key.greyed] { return LaChannelCount == 0 || greyed.valueOr(false); };
    }
    const BottomMenu id = role.search ? BottomMenu::SearchParallel : BottomMenu::TriggerParallel;
    Menu_Register(BottomMenuDef{.id = id, .keys = std::move(keys), .helpTopic = HelpTopicOf(role, id)});
}

void RegisterRole(const Role& role, const Frame& frame) {
    RegisterSourceBusMenu(role);
    RegisterParallelMenus(role, frame);
    RegisterI2cMenus(role);
    RegisterSpiMenus(role);
    RegisterUartMenus(role);
    RegisterCanMenus(role);
    RegisterLinMenus(role);
    RegisterBottomMenus(role, frame);
}

bool SearchIsOff() { return !SearchSettings.on; }

constexpr int SearchTypeKey = 2;  // after the search's on/off key; the source bus and the condition's keys follow

// A search key past its type does nothing while the search is off.
MenuItemRecord GreyedWhileOff(MenuItemRecord key) {
    // Adds the search's state to the key's own test instead of replacing it. With the search on, a
    // data key whose condition has no data is still greyed; with the search off, the key is greyed
    // whatever its own test says. Both are looked up each time.
    key.greyed = [greyed = key.greyed] { return SearchIsOff() || greyed.valueOr(false); };
    return key;
}

}  // namespace

std::string Bus_DrawListImageEntry(std::span<const char* const> names, int entry) {
    // An entry outside the table gives empty text. The negative case has to be caught before the
    // cast below, which would turn it into a huge index.
    if (entry < 0 || entry >= static_cast<int>(names.size())) return "";
    return names[static_cast<std::size_t>(entry)];
}

// A row painter is a plain function pointer and gets only the row and its number, so it cannot
// carry a table with it. Hence one painter for each protocol, each bound to its own names.
void Bus_DrawI2cConditionEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, Bus_DrawListImageEntry(I2cNames, entry));
}
void Bus_DrawSpiConditionEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, Bus_DrawListImageEntry(SpiNames, entry));
}
void Bus_DrawUartConditionEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, Bus_DrawListImageEntry(UartNames, entry));
}
void Bus_DrawCanConditionEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, Bus_DrawListImageEntry(CanNames, entry));
}
void Bus_DrawLinConditionEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, Bus_DrawListImageEntry(LinNames, entry));
}

void Bus_DrawAddressModeEntry(const MenuCanvas& row, int entry) {
    // Draws the full row of a preset, its name and its address pattern, from the same text that
    // the list itself is given.
    Menu_DrawListRowText(row, Bus_DrawI2cAddressTypeEntry(entry));
}

std::string Bus_DrawI2cAddressTypeEntry(int entry) {
    // The reserved address of each preset, its bits grouped 4 and 3, then the direction bit.
    constexpr std::array<const char*, 5> Patterns{"(0000 000 0)", "(0000 000 1)", "(0000 1XX X)", "(1010 XXX X)",
                                                  "(0000 001 X)"};
    const std::string name = ClampedAt(AddressTypeNames, entry);
    // Only the first five presets have a pattern, parted from the name by a tab. Entry 3 gives
    // "EEPROM", a tab and "(1010 XXX X)"; entry 5, "User Address", falls past the patterns and
    // returns its name alone.
    if (entry < 0 || entry >= static_cast<int>(Patterns.size())) return name;
    return name + "\t" + Patterns[static_cast<std::size_t>(entry)];
}

std::string Bus_DrawSourceBusItem(int bus) {
    const std::string name = SourceBusTypeName(bus);
    // "UART" becomes "(UART)"; a type without a name gives empty text and not a pair of empty
    // brackets.
    return name.empty() ? name : "(" + name + ")";
}
namespace {

// The bottom key of the trigger and of the search names the type of its bus; I2C alone in brackets.
std::string BusKeyValue(int bus) {
    const std::string name = SourceBusTypeName(bus, CanFdAsCan);
    // The comparison is by content, since one side is a std::string. So an I2C bus reads "(I²C)"
    // on the key, an SPI bus "SPI" and a CAN FD bus "CAN".
    return name == I2cTag ? "(" + name + ")" : name;
}

std::string BusBottomKeyText(const Role& role, BottomMenu menu, int key) {
    // Tested before the menu is looked at, because the bus key is registered with None as its
    // menu.
    if (key == BusKeyNumber(role)) return BusKeyValue(role.busIndex());
    if (key != DirectionKeyNumber(role)) return {};
    const std::size_t bus = role.bus();
    // Only three bottom menus show a value on the last condition key. On key 6 of the trigger's
    // LIN menu this gives the error type's name; the same key of the SPI menu gives empty text.
    if (menu == role.ids.i2c) return NameOf(DirectionNames, role.records.common.i2cDirection[bus]);
    if (menu == role.ids.can) return NameOf(DirectionNames, role.records.can.direction[bus]);
    if (menu == role.ids.lin) return NameOf(LinErrorNames, role.records.lin.errorType[bus]);
    return {};
}

}  // namespace
// The role is fixed by the function, as the arguments carry only a menu and a key. Translation
// happens here, after the lookup, which keeps the stored names untranslated.
void Bus_DrawTriggerBusKeyValue(const MenuCanvas& canvas, const MenuValueSpot& at, BottomMenu menu, int key) {
    Menu_DrawValueText(canvas, at, Translate(BusBottomKeyText(TriggerRole, menu, key)));
}
void Bus_DrawSearchBusKeyValue(const MenuCanvas& canvas, const MenuValueSpot& at, BottomMenu menu, int key) {
    Menu_DrawValueText(canvas, at, Translate(BusBottomKeyText(SearchRole, menu, key)));
}

namespace {

// Of a menu of each bus: the bus whose menu `menu` is, or -1 for a menu of neither.
int BusOfMenu(SideMenu menu, SideMenu first) {
    // Relies on the menus of the buses following one another in the SideMenu enum, in the order of
    // the buses: `first` itself gives 0 and the one after it 1. The result is meant to be tested
    // for being at least 0 before it is used as a bus.
    const int bus = menu - first;
    return bus >= 0 && bus < BusCount ? bus : -1;
}

std::string CanItemText(SideMenu menu, int key) {
    // One painter draws for the bus set-up menus and for the data menus of the conditions, so the
    // menu id decides the source of the text. The first match returns, and a menu or key that
    // matches none gives empty text.
    if (const int bus = BusOfMenu(menu, SideMenu::Bus1CanSignal); bus >= 0) return Bus_CanSignalText(bus, key);
    if (const int bus = BusOfMenu(menu, SideMenu::Bus1CanBitRate); bus >= 0) return Bus_CanBitRateText(bus, key);
    // The size is the only item of the data menu drawn this way. The role that owns the menu also
    // supplies the record, so the search's size is not shown in the trigger's menu.
    for (const Role* role : {&TriggerRole, &SearchRole})
        if (menu == role->ids.canData && key == DataSizeKey) return DataSizeText(*role, role->records.can.dataSize);
    return {};
}

std::string LinItemText(SideMenu menu, int key) {
    // Goes through the same steps as CanItemText, with the LIN menus of each bus first and the
    // data menus of the two roles after them.
    if (const int bus = BusOfMenu(menu, SideMenu::Bus1LinSignal); bus >= 0) return Bus_LinSignalText(bus, key);
    if (const int bus = BusOfMenu(menu, SideMenu::Bus1LinConfig); bus >= 0) return Bus_LinBitRateText(bus, key);
    for (const Role* role : {&TriggerRole, &SearchRole})
        if (menu == role->ids.linData && key == DataSizeKey) return DataSizeText(*role, role->records.lin.dataSize);
    return {};
}

}  // namespace

// PaintedBy hands a painter only the key's number, so the role and the menu have to be fixed in
// the function. This is the reason for a separate painter for each role and protocol.
void Bus_DrawI2cTriggerDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    DrawDataMenuValue(TriggerRole, TriggerRole.ids.i2cData, canvas, at, key);
}
void Bus_DrawI2cSearchDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    DrawDataMenuValue(SearchRole, SearchRole.ids.i2cData, canvas, at, key);
}
void Bus_DrawSpiTriggerDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    DrawDataMenuValue(TriggerRole, TriggerRole.ids.spiData, canvas, at, key);
}
void Bus_DrawSpiSearchDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    DrawDataMenuValue(SearchRole, SearchRole.ids.spiData, canvas, at, key);
}

// The Tx and the Rx menus share their painter: the one shown, or else the one of the frame part in the condition.
namespace {
SideMenu UartDataMenu(const Role& role) {
    // The open menu comes first because it may differ from what the condition would suggest. With
    // neither of them open, the choice follows the same rule as the bottom data key: Rx for
    // RxData, Tx for everything else.
    if (MenuState.side == role.ids.uartTx || MenuState.side == role.ids.uartRx) return MenuState.side;
    return role.records.common.uart[role.bus()] == UartCondition::RxData ? role.ids.uartRx : role.ids.uartTx;
}
}  // namespace

void Bus_DrawUartTriggerDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    DrawDataMenuValue(TriggerRole, UartDataMenu(TriggerRole), canvas, at, key);
}
void Bus_DrawUartSearchDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    DrawDataMenuValue(SearchRole, UartDataMenu(SearchRole), canvas, at, key);
}

void Bus_CanMenuItemText(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key) {
    Menu_DrawValueText(canvas, at, Translate(CanItemText(menu, key)));
}

void Bus_LinMenuItemText(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key) {
    Menu_DrawValueText(canvas, at, Translate(LinItemText(menu, key)));
}

void Bus_TriggerSourceBusKey(int key) { ChooseSourceBus(TriggerRole, key); }
void Bus_SearchSourceBusKey(int key) { ChooseSourceBus(SearchRole, key); }

void Bus_RegisterMenus() {
    Bus_RegisterSetupMenus();
    // The trigger: its type, the bus, the condition's keys and the sweep.
    RegisterRole(TriggerRole, [](ConditionKeys keys) -> std::array<MenuItemRecord, BottomKeyCount> {
        // The place in this list is the key's number. The bus comes second, as TriggerBusKey says,
        // and the last condition key sixth, as TriggerDirectionKey says; a key added before either
        // has to change those constants too.
        return {Trig_TypeKey(), BusKey(TriggerRole), keys[0], keys[1], keys[2], keys[3], Trig_ModeKey()};
    });
    // The search: on or off, its type, the bus and the condition's keys.
    RegisterRole(SearchRole, [](ConditionKeys keys) -> std::array<MenuItemRecord, BottomKeyCount> {
        // One key more stands in front than in the trigger's frame, so the bus is third and the
        // last condition key seventh, which is what BusKeyNumber and DirectionKeyNumber work out
        // for the search. The condition's keys take the rest of the row, with no room for another
        // after them.
        return {{{.label = N_("Search"),
                  .value = [] { return SearchSettings.on ? N_("On") : N_("Off"); },
                  .opens = SideMenu::Search},
                 {.label = N_("Type"),
                  .value = [] { return std::string(N_("Bus")); },
                  .opens = SideMenu::SearchType,
                  .knobKey = 1},
                 BusKey(SearchRole),
                 keys[0],
                 keys[1],
                 keys[2],
                 keys[3]}};
    });
    // The CAN searches keep all their keys usable while the search is off; the other bus searches grey every key from
    // the type on.
    for (const BottomMenu id : {BottomMenu::SearchI2c, BottomMenu::SearchSpi, BottomMenu::SearchUart,
                                BottomMenu::SearchParallel, BottomMenu::SearchLin}) {
        // Must run after the search's menus are registered, since it reads each key back, wraps
        // its greying and registers it again in the same place. It starts at key 2 so that the
        // on/off key stays usable; otherwise the search could not be switched on again from this
        // menu.
        for (int key = SearchTypeKey; key <= BottomKeyCount; ++key)
            Menu_RegisterKey(id, key, GreyedWhileOff(Menu_KeyOf(id, key)));
    }
}
