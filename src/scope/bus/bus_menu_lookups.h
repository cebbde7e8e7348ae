// Small questions that the bus menus, their value texts, their knob steps and the remote commands share: which bus a
// menu belongs to, whose threshold it edits, which trigger or search menu a bus type uses, and how many SPI words fit
// into a pattern.
#pragma once

#include <cstdint>

#include "scope/seams/bus_hooks.h"
#include "scope/ui/menu_ids.h"

// A menu that belongs to neither bus.
inline constexpr int NoMenuBus = 2;
// The unified source code of a line that is off.
inline constexpr std::uint8_t LineOff = 255;
// Unified source codes: CH1..CH4, then D0..D15.
inline constexpr std::uint8_t FirstDigitalSource = 4, LastSource = 19;

// 0 when the current bottom menu is `first`, 1 when it is `second`, else NoMenuBus.
int Bus_MenuBusIndex(BottomMenu first, BottomMenu second);
// The bus of the current bus set-up menu, of any protocol; 0 in any other menu.
int Bus_MenuBusIndexAny();

// The unified code of the line chosen in the threshold menu of the current menu's bus, or LineOff. A code is also
// taken as the source whose threshold the trigger-level knob edits.
std::uint8_t Bus_UartThresholdSource();
std::uint8_t Bus_I2cThresholdSource();
std::uint8_t Bus_SpiThresholdSource();
// The one line of a CAN, CAN FD or LIN bus, copied into its threshold source.
std::uint8_t Bus_CanLinThresholdSource();
// The trigger source as a unified code (D0 is 4); unsigned, so an analog trigger source reads high.
std::uint8_t Bus_TriggerSourceThresholdCode();
// The first channel of the selected pod of digital channels.
std::uint8_t Bus_LogicPodThresholdCode();
// The source whose threshold the current bottom menu edits; 0 in a menu that edits none.
std::uint8_t Bus_ThresholdSourceOfMenu();

// SPI words of the bus's word size that fit into the 128-bit pattern.
int Bus_SpiPatternWordCount();
int Bus_SearchSpiPatternWordCount();
// The same for a word-size code (bits - 1).
int Bus_SpiWordsInPattern(int wordSizeCode);
