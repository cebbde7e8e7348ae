// Setups in the internal slots Set1..Set20 and in named files of the current folder. UI thread only.
#pragma once

#include <string>
#include <string_view>

#include "scope/storage/save_settings.h"
#include "scope/storage/setup_image.h"

// "Set3.SET" of slot 2.
std::string Setup_SlotFileName(int slot);

enum class SetupFileKind : std::uint8_t {
    Slot,   // the slot's own file, Set1.SET to Set20.SET
    Named,  // a file of the current folder
};
// Packs the settings in force and writes them into the slot's file, or into the current file name of the current
// folder. 0 when written; 1, with the file-error flags raised, when nothing was written.
int Setup_PackAndWrite(int slot, SetupFileKind kind);

enum class SetupLoad : std::uint8_t {
    Applied,
    Refused,         // a bad checksum or check word; nothing changed
    DefaultsFollow,  // it needs another logic probe, and the next turn loads the default setup
};

// Checks an image read from a file and puts it in force.
SetupLoad Setup_LoadAndApply(SetupImage image);

// What a recalled setup may not change: which slots and references hold data, and where the references lie.
struct SetupSlotState {
    decltype(SaveRecallRecord::refSaved) refSaved;
    decltype(SaveRecallRecord::refPosition) refPosition;
    decltype(SaveRecallRecord::setupSlotSaved) setupSlotSaved;
    decltype(SaveRecallRecord::waveformSlotSaved) waveformSlotSaved;
};
SetupSlotState Setup_KeepSlotState();
void Setup_PutBackSlotState(const SetupSlotState& kept);

// The save and recall of the menus, *SAV and *RCL, by the choices of SaveRecallSettings. The save gives 0 when the
// setup was stored or nothing was asked, 1 when it was not written; the recall 0 when the setup was applied, 1 when
// nothing was.
int Save_SetupAction();
int Recall_SetupAction();

// Enters the view that the recalled settings were saved in, before they are put in force.
void Recall_SelectDisplayMode();

// Why the last Recall_SetupAction failed.
enum class SetupRecallFailure : std::uint8_t {
    None,
    NotSaved,        // the slot was never saved, or no file is chosen
    Missing,         // its file is not there
    Damaged,         // its file is there but unreadable, or its checksum or check word is wrong
    DefaultsFollow,  // it needs another logic probe
};
SetupRecallFailure Recall_SetupFailure();

// Set by the file manager when it picks the setup that the next recall reads; every recall of the dispatcher clears it.
inline bool RecallPickedByBrowser = false;
