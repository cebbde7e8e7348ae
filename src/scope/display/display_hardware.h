// Brings the display settings to the display controller and the backlight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/board/board.h"

// Maps the screen memory and the display controller. Early in the start-up. A part that cannot be mapped is said on
// the console and start-up goes on; nothing of the display controller is written then, and the window kit, which
// draws into the screen memory, refuses to open without it.
void Disp_MapDisplayMemory();

// Both the screen memory and the display controller's registers are there.
inline bool DisplayMapped = false;

// The board's memory at a physical address, `length` bytes from it; empty when nothing is there.
std::span<std::uint8_t> Disp_MapPhysical(platform::PhysicalAddress address, std::size_t length);

// Programs the controller, applies the settings and asks for the first layout. After the settings are restored and
// before the other threads start.
void Disp_InitDisplay();

// True until Disp_InitDisplay has finished: there is no acquisition thread to wait for yet.
inline bool DisplayStartingUp = true;

// Tells the display controller where each window of the split layout in force lies, how it scales the codes, and
// which channels and references it shows. Acquisition thread, as the layout is entered.
void Disp_WriteSplitWindows();

// After a recall or the default setup. The graticule colour is not its business: the system-wide apply that follows
// it brings that up to date.
void Disp_ApplyAllSettings();

// The grey of a graticule intensity in percent, 0..255.
std::uint8_t GreyRamp(int percent);
// The grey the graticule is drawn in: the ramp's, but never the one grey the controller blends.
std::uint8_t GraticuleGrey(int percent);

// Sets GraticuleColour from the graticule intensity: at start, in the system-wide apply and when the intensity changes.
void Disp_UpdateGraticuleColour();

// The backlight device's level, 5..255, for 0..100 percent.
std::uint32_t BacklightLevel(int percent);

void Disp_SetBacklightPercent(int percent);

// 0 when written; 1 when the device cannot be opened or refused the level.
int Disp_WriteBacklight(std::uint32_t level);

// Ask the acquisition thread to write a setting in its next settings pass. They do not wait.
void Disp_RequestWaveStyleUpdate();
void Disp_RequestPersistenceUpdate();
void Disp_RequestLayerPriorityUpdate();
void Disp_RequestIntensityUpdate();
