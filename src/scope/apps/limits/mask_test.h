// The mask test: its masks, its run on every acquisition, its counts and what it does on a violation. The menus, the
// commands and the UI turn call these; Mask_TestAcquisition runs on the acquisition thread, all else on the UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/flags.h"
#include "scope/apps/limits/mask_file.h"
#include "scope/apps/limits/mask_limits.h"

// What the UI turn is asked to draw, erase or follow up.
enum class MaskRequest : std::uint16_t {
    DrawBand = 0x1,
    EraseBand = 0x2,
    DrawRatio = 0x4,
    EraseRatio = 0x8,
    DrawAreas = 0x10,
    EraseAreas = 0x20,
    StopFollowUp = 0x40,  // a violation stopped the test: stop the acquisition
    SaveFollowUp = 0x80,  // a violation asks for a quick save
    DrawVertices = 0x100,
    Repaint = 0x200,  // the mask in force again, where a menu that lay over it has gone
};
inline FlagWord<MaskRequest> MaskRequests;

// What a channel shows across the screen, as the limit tests judge it (UI thread).
ScreenSamples Limits_ScreenOf(int channel);

void Mask_ToggleTest();
void Mask_CreateToleranceMask();
void Mask_CreateUserMask();
void Mask_ResetRatio();
// Counts a result and gives both counts as text, the fails first.
void Mask_CountResult(TestResult result, std::string& failText, std::string& totalText);
// Rebuilds the band from the tolerance source, aside from the one the test uses, and puts it in force.
void Mask_BuildToleranceMask(bool show);
void Mask_BuildAreaLimits();
void Mask_ReleaseRefMirror();
void Mask_RequestAcqRestart();

// Whether a mask is in force, and whether the mask menu is open.
bool Mask_HasMask();
bool Mask_IsMenuOpen();
// Brings the mask menu up, fresh; when it is up already it stays, with the mask and the test.
void Mask_OpenMenu();
// The display states and modes in which masks cannot be made or run.
bool Mask_IsRefusedView();
bool Mask_IsChannelShown(int channel);
void Mask_StopRunningTest();

// The mask file of the user mask, in the current folder. False with the message shown when nothing was written or
// loaded; a refused file leaves the mask in force as it was.
bool Mask_SaveFile(std::string_view name);
bool Mask_LoadFile(std::string_view name);

// The vertex key of the vertex menu, and the point command's: toggles whether the selected point is used.
void Mask_ToggleSelectedPoint();
