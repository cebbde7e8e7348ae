// The lights in the front panel's keys. Any thread may switch them.
#pragma once

#include <cstdint>

#include "platform/board/panel.h"

inline constexpr std::uint32_t AllLeds = 0xFFFFFFFF;

// Each switches one LED in the word and shows the word: -1 when there is no LED device (the word keeps the change for
// the next write that finds one), else 0.
int Key_SetLed(bool on, Led led);
int Key_LedOn(Led led);
int Key_LedOff(Led led);
bool Key_IsLedOn(Led led);

// Shows a whole LED word without remembering it, until the next Key_SetLed or Key_RestoreLeds. -1 when there is no
// LED device, else 0.
int Key_WriteLeds(std::uint32_t word);
void Key_RestoreLeds();

// Lights the LEDs below Autoset (the channels, VARIABLE, SINGLE, RUN and STOP), as the first sign of life.
void Key_InitLeds();
