// The soft-key menus of the buses.
#pragma once

#include <string>

#include "scope/ui/menu_ids.h"

void Bus_RegisterMenus();
void Bus_RegisterSetupMenus();
// The Select key of a threshold menu: with the list of lines open, closes it and gives the knob to the threshold.
bool Bus_ThresholdSelectConfirm();
// Steps B1's protocol through the list of protocols, one entry a knob event.
void Bus_TypeValueStep(int count);
// The B1 key: the set-up menu of its protocol.
void Bus_KeyAction(int bus);

// The value texts of the UART's configuration: a list entry of the baud rate and of the data bits, the values of
// those keys, and the summary on the bottom key ("9600-8-N").
std::string Bus_DrawBaudRateEntry(int entry);
std::string Bus_DrawDataBitsEntry(int entry);
std::string Bus_DrawBaudRateValue(int bus);
std::string Bus_DrawDataBitsValue(int bus);
std::string Bus_DrawUartConfigValue(int bus);
