// The trigger's setters and the search's twins are one function each, run on the records of their role.
#include "scope/bus/bus_condition_steps.h"

#include <algorithm>
#include <array>

#include "base/casts.h"
#include "scope/bus/bus_menu_lookups.h"
#include "scope/bus/bus_patterns.h"
#include "scope/bus/bus_trigger.h"
#include "scope/core/search_request.h"
#include "scope/display/redraw.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int WordBits = 32;
// These are the list lengths that StepEntry clamps to before it casts the number back to the enum.
// Each must match the number of consecutive values, from 0, in its condition enum: too small hides
// the last entries, too large stores a value with no name.
constexpr int UartConditions = 8, I2cConditions = 7, SpiConditions = 4, CanConditions = 8, LinConditions = 7;
constexpr int QualifierCount = 6;

// The menus of a role that its setters reopen or look at.
struct RoleMenus {
    // Trigger and Search fill these members by position, so a change of order here must be
    // repeated in both initialisers.
    BottomMenu can, canFrameType;
    SideMenu linIdentifier, linData, linErrorType;
};

// Bundles what differs between trigger and search, so that one function body serves both. The
// const covers the set, not the settings: the setters take plain references through `records` and
// write to them.
struct Role {
    const BusConditionRecords& records;
    bool search;
    RoleMenus menus;

    // The remainder keeps the index inside the per-bus arrays even if the stored source bus is out
    // of range.
    std::size_t bus() const { return records.common.sourceBus % BusCount; }
    int busIndex() const { return static_cast<int>(bus()); }
    void apply() const { Bus_ApplyConditions(search); }
};

// Both objects refer to the live records and copy nothing, so a setter sees the source bus as it
// is at the time of the call.
const Role Trigger{BusTriggerRecords,
                   false,
                   {BottomMenu::TriggerCan, BottomMenu::TriggerCanFd, SideMenu::TriggerLinIdentifier,
                    SideMenu::TriggerLinData, SideMenu::TriggerLinErrorType}};
const Role Search{BusSearchRecords,
                  true,
                  {BottomMenu::SearchCan, BottomMenu::SearchCanFd, SideMenu::SearchLinIdentifier,
                   SideMenu::SearchLinData, SideMenu::SearchLinErrorType}};

// One list entry in the direction of the count, kept within the list. True if it moved.
template <class Setting>
bool StepEntry(Setting& setting, int count, int entries) {
    // Only the sign of the count matters: a count of 3 still moves one entry. With 8 entries, 7
    // stepped up clamps back to 7 and returns false, so callers skip their update. A stored value
    // past the end, such as 12, lands on 7 whichever way it is stepped, and that counts as a move.
    const int before = static_cast<int>(setting);
    if (count == 0) return false;
    const int after = std::clamp(before + (count > 0 ? 1 : -1), 0, entries - 1);
    setting = static_cast<Setting>(after);
    return after != before;
}

// A CAN frame-type condition has a bottom menu of its own; the condition's side menu and list carry over.
void ShowConditionMenu(BottomMenu menu, BottomMenu twin) {
    // Switches only when the other menu of the pair is showing, so a step made while some
    // unrelated menu is open does not replace that menu.
    if (MenuState.bottom == twin) Menu_SwitchBottomMenu(menu);
}

void CanConditionStep(const Role& role, int count) {
    CanCondition& condition = role.records.can.condition[role.bus()];
    if (!StepEntry(condition, count, CanConditions)) return;
    const RoleMenus& m = role.menus;
    // The menu that suits the new condition becomes the target and the other one of the pair the
    // twin. A step between two conditions that share a menu therefore finds the twin not showing
    // and switches nothing.
    const BottomMenu menu = condition == CanCondition::FrameType ? m.canFrameType : m.can;
    ShowConditionMenu(menu, menu == m.can ? m.canFrameType : m.can);
    role.apply();
}

void LinConditionStep(const Role& role, int count) {
    if (StepEntry(role.records.lin.condition[role.bus()], count, LinConditions)) role.apply();
}

template <class Condition>
void ConditionStep(const Role& role, PerBus<Condition>& conditions, int count, int entries) {
    if (StepEntry(conditions[role.bus()], count, entries)) role.apply();
}

void FrameSizeStep(const Role& role, BusBytes& sizes, int count, int kind) {
    // The caller passes along which value is being turned; anything but the data size is ignored
    // here.
    if (kind != DataSizeKind) return;
    std::uint8_t& size = sizes[role.bus()];
    // Unlike StepEntry, this takes the whole count, and a positive count lowers the size: 3 with a
    // count of 2 gives 1, and a count of 5 is held at 1. The size is stored as the byte count
    // itself, not less one.
    const auto after = static_cast<std::uint8_t>(std::clamp(size - count, 1, MostFrameBytes));
    if (after == size) return;
    size = after;
    role.apply();
}

void CycleQualifier(const Role& role, PerBus<DataQualifier>& qualifiers) {
    DataQualifier& qualifier = qualifiers[role.bus()];
    // A recalled value out of the list stays as it is.
    if (Index(qualifier) >= QualifierCount) return;
    // Wraps round instead of stopping at the end: 5 becomes 6 % 6 = 0.
    qualifier = static_cast<DataQualifier>((Index(qualifier) + 1) % QualifierCount);
    role.apply();
}

// The keys of a data menu: the qualifier, the size, the pattern's editor.
void DataKey(const Role& role, PerBus<DataQualifier>& qualifiers, int key) {
    switch (key) {
    case ConditionKey::DataQualifier: CycleQualifier(role, qualifiers); break;
    case ConditionKey::DataSize:
        Menu_RequestListClose();
        Menu_SetKnobKey(ConditionKey::DataSize);
        break;
    case ConditionKey::DataPattern: {
        // Has to be read before the toggle, which changes the open list. Opening the editor hands
        // the knob to the pattern; closing it gives the knob back to the size.
        const bool opening = Menu_ListKey() != ConditionKey::DataPattern;
        Menu_ToggleSideList(ConditionKey::DataPattern);
        Menu_SetKnobKey(opening ? ConditionKey::DataPattern : ConditionKey::DataSize);
        break;
    }
    default: break;
    }
    // The search asks for an update after any key, even one that only opened a list. The trigger
    // is applied only by a change of qualifier, inside CycleQualifier.
    if (role.search) role.apply();
}

void CanIdModeKey(const Role& role, int key) {
    if (key == ConditionKey::IdFormat) {
        std::uint8_t& extended = role.records.can.extendedIdentifier[role.bus()];
        // Any nonzero value counts as extended and turns to 0; only 0 turns to 1.
        extended = static_cast<std::uint8_t>(extended == 0);
        Menu_RequestListClose();
        // Left to the trigger alone because the last line of the function already applies the
        // search for either key.
        if (!role.search) role.apply();
    } else if (key == ConditionKey::IdPattern) {
        Menu_ToggleSideList(ConditionKey::IdPattern);
    }
    if (role.search) role.apply();
}

// A key n of several that share a setting: stores n - 1, unless it is already so.
template <class Setting>
void SelectKey(const Role& role, PerBus<Setting>& settings, int key) {
    if (Menu_SelectSideChoice(0, settings[role.bus()], key)) role.apply();
}

// The menu decides what key n means, and it is compared with the menus of this role only. A menu
// that is none of the three does nothing.
void LinKey(const Role& role, SideMenu menu, int n) {
    LinConditionRecord& lin = role.records.lin;
    if (menu == role.menus.linIdentifier) {
        if (n == ConditionKey::LinIdPattern) Menu_ToggleSideList(ConditionKey::LinIdPattern);
    } else if (menu == role.menus.linData) {
        DataKey(role, lin.qualifier, n);
    } else if (menu == role.menus.linErrorType) {
        SelectKey(role, lin.errorType, n);
    }
}

// ---- Patterns

// Clears the value bits from `width` up.
void TrimValue(std::span<std::uint32_t> value, int width) {
    for (std::size_t word = 0; word < value.size(); ++word) {
        const int low = static_cast<int>(word) * WordBits;
        // Testing this case first keeps the shift below between 1 and 31, as a shift by 32 would
        // be undefined. For a width of 40, word 0 is left whole, word 1 is cut with 0xFF to its
        // low 8 bits, and word 2 becomes 0.
        if (width <= low) {
            value[word] = 0;
        } else if (width < low + WordBits) {
            value[word] &= (1u << (width - low)) - 1;
        }
    }
}

// Sets the mask bits from `width` up: they are not compared.
void TrimMask(std::span<std::uint32_t> mask, int width) {
    for (std::size_t word = 0; word < mask.size(); ++word) {
        const int low = static_cast<int>(word) * WordBits;
        // Same split as in TrimValue, but setting bits: for a width of 40, word 1 gains 0xFFFFFF00
        // and word 2 becomes all ones.
        if (width <= low) {
            mask[word] = ~0u;
        } else if (width < low + WordBits) {
            mask[word] |= ~((1u << (width - low)) - 1);
        }
    }
}

// CAN and LIN patterns are not in this list, so FrameSizeStep changes their size without trimming
// anything.
constexpr std::array TrimmedKinds{BusPatternKind::UartTx, BusPatternKind::UartRx, BusPatternKind::I2cData,
                                  BusPatternKind::SpiMosi, BusPatternKind::SpiMiso};

template <class Trim>
void TrimAll(const Role& role, Trim trim) {
    // Every listed pattern of the current bus is trimmed, not just the one whose size changed. The
    // width is worked out from the records, so a new size must be stored before this runs.
    for (const BusPatternKind kind : TrimmedKinds) {
        const BusPatternField field = Bus_PatternField(role.records, kind, role.busIndex());
        const int width = Bus_PatternWidth(role.records, kind, role.busIndex());
        trim(field, width);
    }
}

void TrimValues(const Role& role) {
    TrimAll(role, [](const BusPatternField& field, int width) { TrimValue(field.value, width); });
}
void TrimMasks(const Role& role) {
    TrimAll(role, [](const BusPatternField& field, int width) { TrimMask(field.mask, width); });
}

// A count of units stored less one, stepped by one within 1..most: a positive count lowers it, as it lowers every
// value. The patterns follow its width.
void PatternSizeStep(const Role& role, std::uint8_t& size, int count, int most) {
    // A stored 3 means four units; a count of 2 is negated and moves it one down to 2, three
    // units. At either end nothing moves, and the patterns and hardware are left alone.
    if (!StepEntry(size, -count, most)) return;
    // Bits cut off here are lost: when the size grows again they come back as zeros that are not
    // compared.
    TrimValues(role);
    TrimMasks(role);
    role.apply();
}

std::uint8_t& UartSize(const Role& role) {
    BusConditionRecord& common = role.records.common;
    // Every condition other than TxData uses the Rx size. A reference is returned so that
    // PatternSizeStep can write the chosen size in place.
    return common.uart[role.bus()] == UartCondition::TxData ? common.uartTxDataSize[role.bus()]
                                                            : common.uartRxDataSize[role.bus()];
}

}  // namespace

void Bus_ApplyConditions(bool search) {
    if (search) {
        // The search only files a request, while the trigger is sent to the FPGA at once and its
        // panel marked for repainting.
        Sys_RequestSearchUpdate(SearchUpdate::Search);
    } else {
        Fpga_ApplyBusTrigger(BusTriggerSettings.sourceBus);
        PanelPaintFlags.raise(Panel::Trigger);
    }
}

void Bus_CanConditionStep(int count) { CanConditionStep(Trigger, count); }
void Bus_SearchCanConditionStep(int count) { CanConditionStep(Search, count); }
void Bus_LinConditionStep(int count) { LinConditionStep(Trigger, count); }
void Bus_SearchLinConditionStep(int count) { LinConditionStep(Search, count); }
// The role supplies the bus and the update, the second argument the setting, so both must come
// from the same side; nothing checks that they do.
void Bus_I2cConditionStep(int count) { ConditionStep(Trigger, BusTriggerSettings.i2c, count, I2cConditions); }
void Bus_SpiConditionStep(int count) { ConditionStep(Trigger, BusTriggerSettings.spi, count, SpiConditions); }
void Bus_UartConditionStep(int count) { ConditionStep(Trigger, BusTriggerSettings.uart, count, UartConditions); }
void Bus_SearchI2cConditionStep(int count) { ConditionStep(Search, BusSearchSettings.i2c, count, I2cConditions); }
void Bus_SearchSpiConditionStep(int count) { ConditionStep(Search, BusSearchSettings.spi, count, SpiConditions); }
void Bus_SearchUartConditionStep(int count) { ConditionStep(Search, BusSearchSettings.uart, count, UartConditions); }

// The frame type is stored as pressed: the menu offers only its four keys.
void Bus_CanFrameTypeSelect(int key) {
    // Keys count from 1, so key 3 stores 2. Pressing the current type applies it again.
    BusCanTriggerSettings.frameType[Trigger.bus()] = static_cast<std::uint8_t>(key - 1);
    Trigger.apply();
}
void Bus_SearchCanFrameTypeSelect(int key) {
    BusCanSearchSettings.frameType[Search.bus()] = static_cast<std::uint8_t>(key - 1);
    Search.apply();
}

void Bus_CanIdModeKey(int key) { CanIdModeKey(Trigger, key); }
void Bus_SearchCanIdModeKey(int key) { CanIdModeKey(Search, key); }
void Bus_CanDataKey(int key) { DataKey(Trigger, BusCanTriggerSettings.qualifier, key); }
void Bus_SearchCanDataKey(int key) { DataKey(Search, BusCanSearchSettings.qualifier, key); }
void Bus_CanIdDirectionSelect(int key) { SelectKey(Trigger, BusCanTriggerSettings.direction, key); }
void Bus_SearchCanIdDirectionSelect(int key) { SelectKey(Search, BusCanSearchSettings.direction, key); }

void Bus_CanDataSizeStep(int count, int kind) { FrameSizeStep(Trigger, BusCanTriggerSettings.dataSize, count, kind); }
void Bus_SearchCanDataSizeStep(int count, int kind) {
    FrameSizeStep(Search, BusCanSearchSettings.dataSize, count, kind);
}
void Bus_LinDataSizeStep(int count, int kind) { FrameSizeStep(Trigger, BusLinTriggerSettings.dataSize, count, kind); }
void Bus_SearchLinDataSizeStep(int count, int kind) {
    FrameSizeStep(Search, BusLinSearchSettings.dataSize, count, kind);
}

void Bus_LinQualifierAndErrorKey(SideMenu menu, int n) {
    // Relies on the enum order: the three search LIN menus that LinKey knows must lie within this
    // range. One outside it would be compared with the trigger's menus and ignored.
    const bool search = IsBetween(menu, SideMenu::SearchLinOn, SideMenu::SearchLinErrorType);
    LinKey(search ? Search : Trigger, menu, n);
}

// These four edit the patterns and apply nothing; a caller that needs the change to take effect
// must call Bus_ApplyConditions itself.
void Bus_TrimPatternValue() { TrimValues(Trigger); }
void Bus_TrimPatternMask() { TrimMasks(Trigger); }
void Bus_SearchTrimPatternValue() { TrimValues(Search); }
void Bus_SearchTrimPatternMask() { TrimMasks(Search); }

// The address type only picks the preset that the menu's Apply key writes into the address.
void Bus_I2cAddressTypeStep(int count) {
    // The trigger's address is unchanged by this step, so Bus_ApplyConditions is not called.
    if (StepEntry(BusTriggerSettings.i2cAddressType[Trigger.bus()], count, I2cAddressPresetCount))
        Sys_RequestSearchUpdate(SearchUpdate::Decode);
}
void Bus_SearchI2cAddressTypeStep(int count) {
    StepEntry(BusSearchSettings.i2cAddressType[Search.bus()], count, I2cAddressPresetCount);
    // Requested even when the step did not move the type.
    Sys_RequestSearchUpdate(SearchUpdate::Search);
}

void Bus_I2cDataSizeStep(int count) {
    PatternSizeStep(Trigger, BusTriggerSettings.i2cDataSize[Trigger.bus()], count, MostI2cDataBytes);
}
void Bus_SpiDataSizeStep(int count) {
    // The limit is worked out afresh from the word size at each step. If it has dropped below the
    // stored size, say to 4 words with 7 stored, a step either way lands on 3, which is four
    // words.
    PatternSizeStep(Trigger, BusTriggerSettings.spiDataSize[Trigger.bus()], count,
                    Bus_MostSpiWords(Trigger.busIndex()));
}
// The UART condition picks which size is stepped, but the trimming that follows covers both the Tx
// and the Rx pattern.
void Bus_UartDataSizeStep(int count) { PatternSizeStep(Trigger, UartSize(Trigger), count, MostUartCharacters); }
void Bus_SearchI2cDataSizeStep(int count) {
    PatternSizeStep(Search, BusSearchSettings.i2cDataSize[Search.bus()], count, MostI2cDataBytes);
}
void Bus_SearchSpiDataSizeStep(int count) {
    PatternSizeStep(Search, BusSearchSettings.spiDataSize[Search.bus()], count, Bus_MostSpiWords(Search.busIndex()));
}
void Bus_SearchUartDataSizeStep(int count) { PatternSizeStep(Search, UartSize(Search), count, MostUartCharacters); }

int Bus_MostSpiWords(int bus) {
    return Bus_SpiWordsInPattern(BusSpiParams.wordSizeCode[static_cast<std::size_t>(bus) % BusCount]);
}

namespace {

// The address presets: value, bits not compared, direction.
struct AddressPreset {
    std::uint32_t value;
    // Set bits are ignored in the comparison: 0x50 with mask 0x07 matches 0x50 to 0x57, and 0x04
    // with 0x03 matches 0x04 to 0x07.
    std::uint32_t mask;
    BusDirection direction;
};
// The general call address is written to; the START byte reads as 0000 0001.
constexpr std::array<AddressPreset, 5> AddressPresets{{{0x00, 0, BusDirection::Write},
                                                       {0x00, 0, BusDirection::Read},
                                                       {0x04, 0x03, BusDirection::Either},
                                                       {0x50, 0x07, BusDirection::Either},
                                                       {0x01, 0, BusDirection::Either}}};

}  // namespace

// Fills in the address, mask, direction and address length of one bus. It only writes the given
// record, so applying the change is left to the caller.
bool Bus_ApplyI2cAddressPreset(BusConditionRecord& conditions, int bus, int type) {
    // An unknown type returns before anything is written. The position in the table is the stored
    // address type, so the table order must follow that list and its length I2cAddressPresetCount.
    if (type < 0 || type >= static_cast<int>(AddressPresets.size())) return false;
    const auto b = static_cast<std::size_t>(bus) % BusCount;
    const AddressPreset& preset = AddressPresets[static_cast<std::size_t>(type)];
    // The presets are 7-bit addresses, so a 10-bit setting left from before must be cleared for
    // them to be read rightly.
    conditions.i2cTenBitAddress[b] = 0;
    conditions.i2cAddress.value[b][0] = preset.value;
    conditions.i2cAddress.mask[b][0] = preset.mask;
    conditions.i2cDirection[b] = preset.direction;
    return true;
}
