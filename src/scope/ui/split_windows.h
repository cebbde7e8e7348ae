// Two or four waveform windows, each with one source and settings of its own, and which source a window shows.
// Slot n holds channel n or reference n.
#pragma once

#include <array>
#include <string>

#include "platform/kit/types.h"
#include "scope/acq/source.h"
#include "scope/ui/menu_ids.h"

// What entering the four-window layout leaves for the markers to do: the trigger-level places are recomputed once by
// the first refresh of the edge markers, and the windows of the channels shown then (or marked since) lose their
// top-edge marks at the strip refresh that follows the channel's switching off.
struct QuadEntryFlagSet {
    bool levelsPending = false;
    std::array<bool, MaxChannels> channelShown{};
};
inline QuadEntryFlagSet QuadEntryFlags;
// Sets them for the channels that are on, as the four-window layout is entered.
void Menu_NoteQuadEntry();

void Menu_ToggleSplitWindows();
// Splits the screen for the channels that are on, with or without the split-window menu.
void Menu_EnterSplitWindows(bool showMenu);
// The split-window menu's Full Screen key: the screen joins again with the settings of the picked window, whose
// source stays the selected one, in place of those that the single window had before the split.
void Menu_SplitFullScreenKey();
void Menu_RegisterSplitWindowsMenu();
// A channel switched on while the screen is split takes the window that the layout gives its slot, with that window's
// timebase, trigger and acquisition set up as if the channel had been on at the split. The other windows keep theirs.
// In the two-window layout it takes a window whose channel is off when its own is held; with both windows showing
// another channel, the screen is split in four.
void Menu_GiveWindowToChannel(int channel);

// Between the working settings, which menus and knobs edit, and the slot of the picked window. After a change made
// through `bottomMenu` (a key, a knob or the remote command that stands for it), the trigger levels go to every slot,
// and the picked window's slot keeps what that menu edits: the acquisition menu its acquisition block, a trigger menu
// of a type that each window has of its own its trigger record. The times of the pulse, holdoff and timeout keys are
// in that record, and their texts are formatted from it.
void Menu_StoreModeSlotSettings(BottomMenu bottomMenu);
void Menu_LoadModeSlotSettings(BottomMenu menu);

// The channel 0..3 that the split layout in force has picked; -1 in the single layout. With `second`, the two-window
// layout answers with the channel that the picked window shows (its second source, beside the picked one), and the
// four-window layout with the picked channel only while it is on.
int Menu_GetModeChannel(bool second = false);
// The window slot that a change of the working settings goes to: the picked window's in a split layout, else 0.
int Menu_ModeSlot();
bool Menu_IsModeSourceInvalid();  // the picked window shows nothing
// The tab of the acquisition and trigger menus, whose settings are the picked window's while the screen is split:
// that window's channel, in its colour; none in the single layout.
std::string Menu_ModeChannelTab();
GrColour Menu_ModeChannelTabColour();
// The timebase that the horizontal knobs work on: the picked window's in a split layout, else the main one.
struct HorizontalSettings;
const HorizontalSettings& Menu_GetModeTimebase();

// True, with a message that names the channel to turn on, when the picked window shows nothing.
bool Menu_RefuseInvalidModeSource();

int Menu_SlotOfSource(TraceSource source);  // of a channel or a reference, else -1
int Menu_FindShownSlot(int which);          // the first (0) or second (1) slot that shows something, or -1
int Menu_CountShownSlots();
int Menu_GetSelectedSlot();  // the window of the selected source, or -1
TraceSource Menu_GetShownChannelOfSlot(int which);
TraceSource Menu_GetShownRefOfSlot(int which);
TraceSource Menu_GetDefaultSource(int window);
// Picks waveform window 0..3 of the split layout in force, which the knobs and menus then act on, with its source as
// the selected one. False outside a split layout or for a window that the layout does not have.
bool Menu_SelectWaveWindow(int window);
// The same with everything that picking a window by its key brings: the trigger, acquisition and cursor settings of
// that window become the working ones, and the run LEDs show its state.
bool Menu_PickWaveWindow(int window);
// In a split layout the run LEDs show the state of the picked window, or of all windows when they run together.
void Menu_ShowWindowRunState();
// No window is picked in either split layout, as when none is left with a source to show.
void Menu_ClearWaveWindowSelection();
