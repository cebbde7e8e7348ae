// The factory vertical calibration against the CAL output, and the signal path compensation, which needs no signal.
#pragma once

#include <array>
#include <cstdint>

#include "platform/board/panel.h"
#include "scope/ui/menu_ids.h"

// What became of a channel: a step code, with the procedure's bit.
enum class CalStep : std::uint16_t {
    Pass = 0,
    DcZero = 2,
    AcZero = 3,
    Gain = 5,
    PosFactorP = 6,
    PosFactorN = 7,
    Cancelled = 15,
};
inline constexpr std::uint16_t VerticalCalBit = 0x100;
inline constexpr std::uint16_t SpcBit = 0x400;
inline constexpr std::uint16_t NoCalSignalBit = 0x1000;

// The handler of the vertical calibration key, side key 1 of the self-calibration menu. -1, with nothing changed, while
// the acquisition is stopped.
int Cal_VerticalCalibration(SideMenu menu, int key);
// The OR of the channel codes of the last vertical calibration.
inline std::uint16_t VerticalCalFailures = 0;

// The handler of the SPC key, side key 2 of the first system page. Under remote control `key` is the answer that the
// user would give in the confirmation menu (the start key, or the cancel key); from the front panel the answer is
// waited for. Returns 0.
int Cal_SpcCalibration(SideMenu menu, Key key);
// Whether the stored SPC codes were read whole at start; a missing file counts as read.
inline bool SpcFileLoaded = true;
// At start: reads the SPC codes, and uses them when they were read whole and a channel has them.
void Cal_LoadSpc();
// The pictures of the five keys of the SPC menu, which only shows the state of the run.
enum class CalStatusItem : std::uint8_t { None = 0, Start = 2, Cancel = 3, Running = 4 };
inline std::array<CalStatusItem, 5> CalStatusItemStates{};
// The rows of key pictures that the run loads: none, the start and cancel keys, the run and its cancel key.
enum class CalStatusRow : std::uint8_t { Blank, Ask, Running };
void Ovl_SetCalStatusItems(CalStatusRow row);
// The press of any key of the SPC menu: the keys only show the state, the run reads the keys itself. Gives back the
// menu.
int Ovl_IgnoreSoftKey(int menu, int key);
