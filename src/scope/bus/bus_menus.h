// The soft-key menus of the buses.
#pragma once

#include <span>
#include <string>

#include "scope/seams/bus_hooks.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/source_list.h"

void Bus_RegisterSetupMenus();
void Bus_RegisterInputMenus();
// After a bus setting changed in its menus: the CAN menus' working copy goes back to its record, the lines into the
// store of the bus's source kind; the bus is decoded again and the bus trigger programmed.
void Bus_ApplyMenuChange(int bus);
// The lines that a bus's source kind offers (the model's analog channels, or the logic probe's), with Off first for
// a line that may be off. Codes are those of the bus records.
SourceList Bus_LineSourceList(int bus, bool optional);

// The knob on the open lists of the bus set-up menus, one entry a call: in the input menus the line of side key `key`
// and its list position, which pass over the page markers of a long list; in the UART, I2C and SPI threshold menus the
// chosen line itself. Elsewhere it does nothing. Returns 0.
int Menu_StepBusSelection(int step, int key, int& source, int& position);
std::string Bus_LineSourceName(int code, bool optional);
// Analog or digital lines for a bus (the Analog Source and Digital Source keys): the bus takes the lines stored for
// that kind, and the acquisition is armed again. Digital lines need the logic probe.
void Bus_SelectInputKind(int bus, BusSourceKind kind);
// The Select key of a threshold menu: with the list of lines open, closes it and moves the knob from the list to
// the threshold; true when it acted.
bool Bus_ThresholdSelectConfirm();
// The VARIABLE knob in a bus's set-up menus, before the open side menu takes it: with no side menu open it moves the
// table bus's decode rows, as the side menus do where none of their keys takes the knob.
void Bus_KnobStep(int count);
// Whether the bus of the current set-up menu can be decoded with its inputs: its lines exist on this instrument. Keys 2
// to 7 of its menu are greyed while not.
bool Bus_UartDecodable();
bool Bus_I2cDecodable();
bool Bus_SpiDecodable();
bool Bus_CanDecodable();
bool Bus_LinDecodable();
// Steps B1's protocol through the list of protocols, one entry a knob event.
void Bus_TypeValueStep(int count);
// B1's Bus Type key: opens or closes the list of protocols, redraws the bus's label, gives the logic probe the bit
// assignment that the buses' protocols need and selects B1 as the trace while it is on.
void Bus_BusTypeKey();
// The Source Bus menus of the bus trigger and the bus search: key 1 chooses B1, key 2 B2.
void Bus_TriggerSourceBusKey(int key);
void Bus_SearchSourceBusKey(int key);
// A row of a list of fixed names: the conditions of the trigger and the search, the UART's end-of-packet characters.
std::string Bus_DrawListImageEntry(std::span<const char* const> names, int entry);
// The painters of the rows of the condition lists of the trigger and the search, each drawing condition `entry` in its
// row of the open list.
void Bus_DrawI2cConditionEntry(const MenuCanvas& row, int entry);
void Bus_DrawSpiConditionEntry(const MenuCanvas& row, int entry);
void Bus_DrawUartConditionEntry(const MenuCanvas& row, int entry);
void Bus_DrawCanConditionEntry(const MenuCanvas& row, int entry);
void Bus_DrawLinConditionEntry(const MenuCanvas& row, int entry);
// A row of the I2C address presets: the preset and its reserved address, "EEPROM\t(1010 XXX X)".
std::string Bus_DrawI2cAddressTypeEntry(int entry);
void Bus_DrawAddressModeEntry(const MenuCanvas& row, int entry);  // its painter
// The bottom menu of the bus, by the protocol it decodes.
BottomMenu Bus_MenuOf(int bus);
// The type beside a bus in those menus, "(UART)"; nothing for a bus without a type.
std::string Bus_DrawSourceBusItem(int bus);
// The values of the bus trigger's and the bus search's bottom keys, painted on their fields: the type of the source
// bus on the Source Bus key ("UART"; a CAN FD bus is "CAN"), and on the key after the condition's keys the I2C
// direction, the CAN identifier's direction or the LIN error type of bottom menu `menu`.
void Bus_DrawTriggerBusKeyValue(const MenuCanvas& canvas, const MenuValueSpot& at, BottomMenu menu, int key);
void Bus_DrawSearchBusKeyValue(const MenuCanvas& canvas, const MenuValueSpot& at, BottomMenu menu, int key);

// The value texts of the UART's configuration: a list entry of the baud rate and of the data bits, the values of
// those keys, and the summary on the bottom key ("9600-8-N").
std::string Bus_BaudRateEntryText(int entry);
std::string Bus_DataBitsEntryText(int entry);
std::string Bus_BaudRateText(int bus);
// The painters of the rows of the bus lists, each drawing entry `entry` in its row of the open list: the UART's baud
// rates and data bits, the CAN bit rates of key `key` (1 the bit rate, 2 the fast rate of CAN FD), the LIN bit rates,
// and the input lines of bus `bus` (led by "Off" for a line that may be off).
void Bus_DrawBaudRateEntry(const MenuCanvas& row, int entry);
void Bus_DrawDataBitsEntry(const MenuCanvas& row, int entry);
inline constexpr int CanRateKey = 1, CanFastRateKey = 2;
void Bus_DrawCanBitRateEntry(const MenuCanvas& row, int key, int entry);
void Bus_DrawLinConfigEntry(const MenuCanvas& row, int entry);
void Bus_DrawPacketEndEntry(const MenuCanvas& row, int entry);  // the UART's end-of-packet characters
void Bus_DrawSourceListEntry(const MenuCanvas& row, int bus, bool optional, int entry);
std::string Bus_DataBitsText(int bus);
std::string Bus_UartConfigText(int bus);
// The rows of the Select lists of the threshold menus, a line with its source and threshold ("Tx\tCH1 1.40V"), and
// the threshold of the chosen line ("Off" for a line that is off; a digital channel's "1.40V"). The value texts
// record the line's source as the one whose threshold is edited. Bus_DrawThresholdItem is that of a CAN or LIN bus.
std::string Bus_DrawUartThresholdEntry(int bus, int entry);
std::string Bus_DrawI2cThresholdEntry(int bus, int entry);
std::string Bus_DrawSpiThresholdEntry(int bus, int entry);
// The painters of those rows, each drawing line `entry` of bus `bus` in its row of the open list.
void Bus_DrawUartThresholdRow(const MenuCanvas& row, int bus, int entry);
void Bus_DrawI2cThresholdRow(const MenuCanvas& row, int bus, int entry);
void Bus_DrawSpiThresholdRow(const MenuCanvas& row, int bus, int entry);
std::string Bus_DrawUartThresholdValue();
std::string Bus_DrawI2cThresholdValue();
std::string Bus_DrawSpiThresholdValue();
std::string Bus_DrawThresholdItem();
// The source whose threshold the CAN and LIN threshold menus edit, "CH1" or "D3".
std::string Bus_DrawTriggerSourceItem();
// Entry `entry` of the list of a line of a bus: "Off", "CH1" .. "CH4", "D0" .. "D15", as the source kind offers them.
std::string Bus_InputEntryText(int bus, bool optional, int entry);
// "8 bits": the SPI word size of a bus.
std::string Bus_WordSizeText(int bus);

// The values of bus `bus`'s menus on their keys' value fields: the source of each line of the input menus (by key),
// the UART's baud rate and data bits, and the SPI word size.
struct MenuCanvas;
struct MenuValueSpot;
void Bus_DrawUartInputValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus, int key);
void Bus_DrawI2cInputValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus, int key);
void Bus_DrawSpiInputValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus, int key);
void Bus_DrawBaudRateValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus);
void Bus_DrawDataBitsValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus);
void Bus_DrawWordSizeValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus);
// The bus menus' bottom keys: the UART's summary on Configure, a CAN bus's bit rate, and a LIN bus's standard with the
// identifier's format under it.
void Bus_DrawUartConfigValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus);
void Bus_DrawCanBitRateItem(const MenuCanvas& canvas, const MenuValueSpot& at, int bus);
enum class LinConfigLine { Standard, IdFormat };
// The values of the CAN and the LIN side keys, painted on their fields: the line's source and the sample point of the
// input menus, the bit rates, and the data size of the trigger's and the search's data conditions. The texts come
// from the menus' owners: Bus_*SignalText (inputs), Bus_*BitRateText (rates).
void Bus_CanMenuItemText(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key);
// The values of the data menus of the I2C, SPI and UART conditions of the trigger and the search, by key: the count
// of bytes or words, and the patterns.
void Bus_DrawI2cTriggerDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Bus_DrawI2cSearchDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Bus_DrawSpiTriggerDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Bus_DrawSpiSearchDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Bus_DrawUartTriggerDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Bus_DrawUartSearchDataValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Bus_LinMenuItemText(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key);
std::string Bus_CanSignalText(int bus, int key);
std::string Bus_LinSignalText(int bus, int key);
std::string Bus_CanBitRateText(int bus, int key);
std::string Bus_LinBitRateText(int bus, int key);
using SideItemPainter = void (*)(const MenuCanvas&, const MenuValueSpot&, SideMenu, int key);
// Key `key` of menu `menu` of bus `bus`, whose value `paint` draws from
// `text`; the same text gives it its room on the key's face.
inline MenuItemRecord CanLinItem(SideItemPainter paint, std::string (*text)(int bus, int key), SideMenu menu, int bus,
                                 int key, MenuItemRecord definition) {
    definition.value = [text, bus, key] { return text(bus, key); };
    definition.drawValue = [paint, menu, key](const MenuCanvas& canvas, const MenuValueSpot& at) {
        paint(canvas, at, menu, key);
    };
    return definition;
}
void Bus_DrawLinStandardItem(const MenuCanvas& canvas, const MenuValueSpot& at, int bus, LinConfigLine line);
// The type of bus `bus` under its key of the trigger's and the search's source-bus menus.
void Bus_DrawSourceBusValue(const MenuCanvas& canvas, const MenuValueSpot& at, int bus);
