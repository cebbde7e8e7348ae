// The vertical position of the channels, its readout, and the deskew.
#pragma once

#include <array>
#include <string>

#include "scope/vertical/channel_settings.h"

// Each channel's position as a voltage, and the channel that the position pop-up shows.
inline std::array<std::string, MaxChannels> OffsetText;
inline int OffsetReadoutChannel = 0;
// Set when the last position set met the limit of its scale; the trigger levels do not follow such a step. The
// position knob clears it after each step.
inline bool PositionClamped = false;

// The position knob: the trigger levels stay on the screen. 0 steps apply what is stored.
void Chan_StepPosition(int channel, int steps);

// The bus threshold menus show levels that a position step moves: their values and an open list are repainted.
void Chan_RefreshLevelMenus();

// Sets the position and leaves the trigger levels alone.
void Chan_SetPosition(int channel, int pixels);

// Sets the position to 0 and gives back trigger levels that the screen edge had pushed.
void Chan_ZeroPosition(int channel);

// Stores the position, limited to the range of the scale, and applies it.
void Chan_SetPositionClamped(int channel, int pixels);

// Writes the stored position to the front end.
void Chan_RefreshFrontEnd(int channel);

// After a scale change from `oldIndex` and PreviousFinePercent: keeps the voltage at the centre of the screen.
void Chan_FollowScale(int channel, int oldIndex);

// How much the old scale is of the new one.
float Chan_ScaleRatio(int oldIndex, int newIndex, int newFinePercent);

void Chan_FormatOffsetText(int channel);
int Chan_GetSourcePosition(TraceSource source);

// How much taller the fine adjustment makes a trace.
float Chan_FineScaleFactor(int scaleIndex, int finePercent);

// Sets the deskew, in 10 ps and limited to MaxDeskew. False when it stays as it was.
bool Chan_SetDeskew(int channel, int deskew);
// Applies the channel's deskew to the horizontal offsets that it enters, and waits for the acquisition.
void Chan_ApplyDeskew(int channel);
// The deskew knob of the open probe menu, with accelerated knob steps. DeskewUnchanged when the deskew stays.
inline constexpr int DeskewUnchanged = 16;
int Chan_StepDeskew(int steps);
// The value of the deskew item of the channel's probe menu: "0 s", "-50ps", "1.50ns", "1.00us".
std::string Chan_DeskewText(int channel);
