// The Save/Recall menus, and what other menus borrow from them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "scope/storage/files/file_names.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/menu_form.h"

void Save_RegisterMenus();

// The knob of the save and recall menus acts on the key whose list is open, else on the key that was last given it,
// and steps that key's list whether it is open or not.
int Save_KnobOwnerKey();
bool Save_TurnKnobList(int key, int count, const std::function<void(int row)>& choose);

// The VARIABLE knob over the list of the key that has it in a save or recall menu: one entry a turn, and the entry
// reached is stored. Save Waveform; Save Setup and Recall Setup; Recall Waveform; Edit Label; the hardcopy save page;
// Save Other.
void Save_WaveformMenuKnob(int count);
void Save_SetupSlotKnob(int count);
void Recall_WaveformMenuKnob(int count);
void Save_LabelMenuKnob(int count);
void Save_HardcopyKnob(int count);
void Save_OtherMenuKnob(int count);

// The keys of the save and recall side menus, by menu and key 1..5; a key that does not apply does nothing.
// The image format list and the ink saver of Save Image.
void Save_ImageMenuKey(SideMenu menu, int key);
// Where a waveform or setup is saved from or recalled from: a list, or the choice between a slot and a file.
void Save_SourceKey(SideMenu menu, int key);
// Where it goes to.
void Save_TargetKey(SideMenu menu, int key);
// Into the label editor from a setup menu, and back out of it by its last key.
void Save_LabelMenuSwitch(SideMenu menu, int key);
// The label editor's target and preset lists, its keypad and whether the label is drawn.
void Save_LabelMenuKey(SideMenu menu, int key);

// Open in place of the current side menu. The label editor's last key returns to it.
void Save_OpenLabelMenu();
void Save_OpenWaveformMenu(SaveSource source);

// On every opening of a bottom menu that left Save Waveform with a list open: the waveform goes where the reopening
// list points, to a file for the file-type list, to a reference or Wave slot for the target list.
void Save_FollowReopeningList(BottomMenu menu);

// What the keypad starts from: the name's base, and its extension (its last dot and three letters) kept apart, unless
// the name is kept whole.
struct NameEditorText {
    std::string base;
    std::string extension;
};
NameEditorText Save_PrepareNameEditor(bool whole, std::string_view name);

// What the Save and File Utilities keys of a menu that saves or recalls files work with: the kind of file that File
// Utilities lists, and what a file picked there does (without `pick` the browser's own way); for a save, the name it
// suggests, whether it goes to a file, whose name the keypad asks for first, and the save itself.
struct SaveMenuFiles {
    Dynamic<FileKind> filter;
    std::function<void(const std::string& name)> pick;
    Dynamic<SaveName> name;
    Dynamic<bool> toFile;
    MenuAction save;
};
// Given by each such menu as it is built, and read by the key handlers below.
void Save_DeclareMenuFiles(SideMenu menu, SaveMenuFiles files);

// The Save key of a menu: a save into a file asks for the name first, any other runs at once. The segment and the
// spectrum save do nothing while their key is greyed.
void Save_SaveKey(SideMenu menu, int key);
// The keypad with the menu's suggested name, its extension kept apart unless it names a folder; the menu's save waits
// until a name is accepted and finds it there.
void Save_OpenNameEditor(SideMenu menu, int key);
// Once the keypad has accepted the name and its caller's menu is back: the save of the menu that opened the keypad
// (SaveOriginMenu), which waited for the name.
void Save_RunPendingSave();
// Once File Utilities has picked a file for the recall menu that opened it (SaveOriginMenu: Recall Waveform or Recall
// Setup): that menu's recall from the file.
void Recall_RunPendingRecall();
// File Utilities on the menu's kind of file, for the menu that waits for it to close; with File Utilities itself as
// the menu, its way back, which ends the wait.
void Save_FileUtilitiesKey(SideMenu menu, int key);

// The keys that call the handlers above, as key `key` of the menu.
MenuItemRecord Save_SaveMenuKey(SideMenu menu, int key);
MenuItemRecord Save_FileUtilitiesMenuKey(SideMenu menu, int key);

// A save or recall menu's value on its key's value field; a name with its label under it, "CH2\n(CLK)", has the field
// behind the name alone, the label standing on the key.
void Save_DrawValueText(const MenuCanvas& canvas, const MenuValueSpot& at, std::string_view text,
                        std::optional<GrColour> colour);

// The values of the keys of Save Waveform, Save Setup, Recall Waveform, Recall Setup, Edit Label and Save Other, each
// on its key's value field (`key` 1..5): sources, slots, references and file names, in the colour that a label gives
// them.
void Save_DrawSaveWaveformValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Save_DrawSaveSetupValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Recall_DrawRecallWaveformValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Recall_DrawRecallSetupValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Save_DrawEditLabelValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Save_DrawSaveOtherValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);

// The text colour of a key's value in the save and recall menus: the plain text colour for a trace or setup slot that
// has a label, brown for the file name that a recall reads from; empty leaves the key's own colour.
std::optional<GrColour> Menu_LabelItemColour(SideMenu menu, int key);

// "CH2", or "CH2 (CLK)" on two lines when it has a label.
std::string Save_LabelledName(LabelTarget target);

// After the USB stick was mounted, and after it was pulled out: the keys that show a file name of the current folder
// are painted again, and a pulled stick leaves these menus on the internal disk.
// A channel, reference or slot by its number from 1, in the menus' language: "CH1", "Ref2", "Set3", "Wave4".
enum class SlotWord : std::uint8_t { Channel, Reference, Setup, Waveform };
std::string Save_SlotName(SlotWord word, int number);

void Save_OnDiskMounted();
void Save_OnDiskRemoved();

// The painters of the rows of the save and recall lists, each drawing entry `entry` in its row of the open list: the
// image formats, the sources and targets of a waveform save, the file formats a waveform is saved in and recalled
// from, the setup slots, and the Wave slots and references a waveform is recalled from and into.
void Save_DrawImageFormatEntry(const MenuCanvas& row, int entry);
void Save_DrawWaveSourceEntry(const MenuCanvas& row, int entry);
void Save_DrawWaveTargetEntry(const MenuCanvas& row, int entry);
void Save_DrawFileFormatEntry(const MenuCanvas& row, int entry);
void Save_DrawSetupSlotEntry(const MenuCanvas& row, int entry);
void Recall_DrawWaveSourceEntry(const MenuCanvas& row, int entry);
void Recall_DrawFileKindEntry(const MenuCanvas& row, int entry);
void Recall_DrawWaveTargetEntry(const MenuCanvas& row, int entry);
// The same for the label editor's targets and preset labels, and the formats of the other save.
void Save_DrawLabelTargetEntry(const MenuCanvas& row, int entry);
void Save_DrawLabelPresetEntry(const MenuCanvas& row, int entry);
void Save_DrawOtherTargetEntry(const MenuCanvas& row, int entry);
// The rows of the hardcopy key's destination list: what one press saves.
void Save_DrawDestinationEntry(const MenuCanvas& row, int entry);

// The preset labels, as every label editor lists them, and the text of one of them.
std::string Save_LabelPresetText(int entry);
MenuList Save_LabelPresetList(Dynamic<int> index);

// The list of the image formats, PNG and BMP, in the order of ImageFormat, for every menu that chooses one.
MenuList Save_ImageFormatList(Dynamic<int> index, std::function<void(int row)> choose);
// The list of the file formats a waveform is saved in, that `type` chooses from.
MenuList Save_FileFormatList(const WaveformFileType& type);

// Sets the waveform file type, and its position in the save menu's list of types.
void Save_ChooseWaveFileType(WaveformFileType type);

// On a change to the record of 1000 points, the save source goes back to the head of its list.
void Save_ResetChoicesForShortRecord();
