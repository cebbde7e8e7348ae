// The Save/Recall bottom menu and its side menus: what is saved or recalled, where to and from, and the labels.
#include "scope/storage/menus/save_menus.h"

#include <array>
#include <functional>
#include <unordered_map>
#include <utility>

#include "base/casts.h"
#include "scope/core/model.h"
#include "scope/cursor/cursor.h"
#include "scope/display/interface_colours.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/presence.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/keypad.h"
#include "scope/storage/save_dispatch.h"
#include "scope/storage/screen_image.h"
#include "scope/storage/setup_files.h"
#include "scope/storage/waveform_actions.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/side_list.h"
#include "scope/ui/source_list.h"
#include "scope/ui/source_tags.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr int SourceKey = 1;
constexpr int TargetKey = 2;
constexpr int FileKey = 3;
constexpr int LabelTargetCount = static_cast<int>(LabelTarget::Math) + 1;
// The keypad of the label menu takes up to 15 characters; the remote commands allow 8.
constexpr std::size_t LongestLabel = 15;

// The save sources of the list, in its order: the channels, math, the references, the digital channels of the logic
// module and all shown waveforms.
constexpr int SaveSourceCount = static_cast<int>(SaveSource::AllDisplayed) + 1;
constexpr std::array<const char*, 3> WaveFileTypeNames{N_("LSF"), N_("Detail CSV"), N_("Fast CSV")};
constexpr std::array<const char*, 2> ImageFormatNames{"PNG", "BMP"};  // in the order of ImageFormat

// The side menu that File Utilities, the file-name keypad and the label editor were opened from and return to: its
// recall waits for the file that File Utilities picks, its save for the name that the keypad accepts.
SideMenu SaveOriginMenu = SideMenu::None;

// While File Utilities or the label editor works for a save, recall or reference menu, which its way back leads to.
void WaitForFileManager(bool waiting) { SaveRecallSettings.fileManagerPending = waiting ? 1 : 0; }
bool WaitsForFileManager() { return SaveRecallSettings.fileManagerPending != 0; }

std::string SourceName(SaveSource source) {
    const int code = static_cast<int>(source);
    if (source <= SaveSource::Ch4) return Save_SlotName(SlotWord::Channel, code + 1);
    if (source == SaveSource::Math) return N_("Math");
    if (source <= SaveSource::Ref4)
        return Save_SlotName(SlotWord::Reference, code - static_cast<int>(SaveSource::Ref1) + 1);
    if (source == SaveSource::AllDisplayed) return N_("All");
    return Format("D%d", code - static_cast<int>(SaveSource::D0));
}

int LabelIndexOfTarget(LabelTarget target) {
    return target == LabelTarget::Math ? MathLabel : static_cast<int>(target);
}

std::string TargetName(LabelTarget target) {
    const int code = static_cast<int>(target);
    if (code < MaxChannels) return Save_SlotName(SlotWord::Channel, code + 1);
    if (code < FirstSetupLabel) return Save_SlotName(SlotWord::Reference, code - FirstRefLabel + 1);
    if (target == LabelTarget::Math) return N_("Math");
    return Save_SlotName(SlotWord::Setup, code - FirstSetupLabel + 1);
}

// A name with its label under it: "CH2\n(CLK)".
std::string WithLabel(std::string name, int labelIndex) {
    const LabelRecord& label = AnalogLabelTable[static_cast<std::size_t>(labelIndex)];
    return label.empty() ? name : name + "\n(" + std::string(label.text()) + ")";
}

bool HasLabel(int labelIndex) { return !AnalogLabelTable[static_cast<std::size_t>(labelIndex)].empty(); }

bool IsDigital(SaveSource source) { return source >= SaveSource::D0 && source <= SaveSource::D15; }
int DigitalChannelOf(SaveSource source) { return static_cast<int>(source) - static_cast<int>(SaveSource::D0); }

// A digital channel is shown as its source box, drawn over the value's row.
std::string SourceValue() {
    const SaveSource source = SaveRecallSettings.saveSource;
    const int code = static_cast<int>(source);
    if (source <= SaveSource::Ch4) return WithLabel(SourceName(source), code);
    if (source >= SaveSource::Ref1 && source <= SaveSource::Ref4) {
        return WithLabel(SourceName(source), FirstRefLabel + code - static_cast<int>(SaveSource::Ref1));
    }
    return IsDigital(source) ? Menu_SourceBoxRoom() : SourceName(source);
}

void DrawSourceValue(const MenuCanvas& key) {
    if (IsDigital(SaveRecallSettings.saveSource))
        Menu_DrawKeySourceBox(key, DigitalChannelOf(SaveRecallSettings.saveSource));
}

// The module's channels are offered while it is plugged in: D0..D7 of an 8-channel probe, D0..D15 of a 16-channel one.
bool Save_IsSaveSourceAvailable(SaveSource source) {
    const int code = static_cast<int>(source);
    if (source <= SaveSource::Ch4) return code < Sys_AnalogChannelCount;
    if (IsDigital(source)) return HwPresence.laModule && code - static_cast<int>(SaveSource::D0) < LaChannelCount;
    return code < SaveSourceCount;
}

const SourceList SaveSources{.size = SaveSourceCount, .available = [](int code) {
                                 return Save_IsSaveSourceAvailable(static_cast<SaveSource>(code));
                             }};

std::vector<SaveSource> AvailableSources() {
    std::vector<SaveSource> sources;
    for (const int code : Menu_ListedSourceCodes(SaveSources)) sources.push_back(static_cast<SaveSource>(code));
    return sources;
}

// A digital channel has CSV files only, and is saved into no reference or slot.
bool DigitalSourceSaved() { return IsDigital(SaveRecallSettings.saveSource) && HwPresence.laModule; }

// Which menu the source list serves: only a waveform save sends what it cannot hold in a reference or slot to a file.
enum class SourceUse : std::uint8_t { WaveformSave, OtherSave };

// A waveform save of the whole set of shown waveforms, or of a digital channel, goes only to a file, and a digital
// channel has CSV files only.
void FollowWaveformSource() {
    if (SaveRecallSettings.saveSource == SaveSource::AllDisplayed || DigitalSourceSaved()) {
        SaveRecallSettings.saveWaveformTo = StoragePlace::File;
        Save_SyncPlaceKeys();
    }
    if (DigitalSourceSaved() && SaveRecallSettings.waveformFileType == WaveformFileType::Lsf)
        Save_ChooseWaveFileType(WaveformFileType::DetailCsv);
}

// Stores the save source of list row `row` with its position, and what it changes in the menu.
void ChooseSaveSourceCode(SourceUse use, SaveSource source) {
    SaveRecallSettings.saveSource = source;
    SaveRecallSettings.saveSourceListPosition = static_cast<std::uint8_t>(Menu_MapSourceListIndex(
        SaveSources, static_cast<int>(SaveRecallSettings.saveSource), SourceListMap::PositionOfCode));
    if (use == SourceUse::WaveformSave) FollowWaveformSource();
    Menu_RequestSideItemRedraw(TargetKey);
    Menu_RequestSideItemRedraw(FileKey);
    Menu_RequestSideItemRedraw(SourceKey);  // a source box is drawn over a value that stays the same
}

void ChooseSaveSource(SourceUse use, int row) {
    ChooseSaveSourceCode(use, AvailableSources().at(static_cast<std::size_t>(row)));
}

// A digital channel's row holds its source box instead of a name.
std::string SaveSourceRowText(int row) {
    const SaveSource source = AvailableSources().at(static_cast<std::size_t>(row));
    return IsDigital(source) ? std::string() : SourceName(source);
}

}  // namespace

void Save_DrawWaveSourceEntry(const MenuCanvas& row, int entry) {
    const SaveSource source = AvailableSources().at(static_cast<std::size_t>(entry));
    if (IsDigital(source)) return Menu_DrawListSourceBox(row, DigitalChannelOf(source));
    Menu_DrawListRowText(row, SourceName(source));
}

namespace {}  // namespace

void Save_DrawImageFormatEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, ClampedAt(ImageFormatNames, entry));
}

MenuList Save_ImageFormatList(Dynamic<int> index, std::function<void(int row)> choose) {
    return {.count = static_cast<int>(ImageFormatNames.size()),
            .index = std::move(index),
            .text = [](int row) { return std::string(ClampedAt(ImageFormatNames, row)); },
            .choose = std::move(choose),
            .drawText = Save_DrawImageFormatEntry};
}

namespace {

// The menu's knob chooses from it.
MenuList SourceList() {
    return {
        .count = [] { return static_cast<int>(AvailableSources().size()); },
        .index =
            [] {
                const auto sources = AvailableSources();
                return static_cast<int>(std::ranges::find(sources, SaveRecallSettings.saveSource) - sources.begin());
            },
        .text = SaveSourceRowText,
        .drawText = Save_DrawWaveSourceEntry};
}

// Ref1..Ref4, then Wave1..Wave20.
int SaveTargetRow() {
    if (SaveRecallSettings.saveWaveformTo == StoragePlace::Slot) return MaxReferences + SaveRecallSettings.waveformSlot;
    return SaveRecallSettings.targetReference;
}

constexpr int SaveTargetCount = MaxReferences + WaveformSlotCount;

std::uint8_t ListPosition(int count, int row) { return static_cast<std::uint8_t>(Menu_ListPositionOf(count, row)); }

// The Wave slot chosen in one of the save and recall lists shows in the other.
void ChooseWaveformSlot(int slot) {
    SaveRecallSettings.waveformSlot = static_cast<std::uint8_t>(slot);
    SaveRecallSettings.recallWaveformListPosition = ListPosition(WaveformSlotCount, slot);
}

void ChooseSaveTarget(int row) {
    if (row < MaxReferences) {
        SaveRecallSettings.targetReference = static_cast<std::uint8_t>(row);
        SaveRecallSettings.saveWaveformTo = StoragePlace::Reference;
    } else {
        ChooseWaveformSlot(row - MaxReferences);
        SaveRecallSettings.saveWaveformTo = StoragePlace::Slot;
    }
    SaveRecallSettings.saveTargetListPosition = ListPosition(SaveTargetCount, row);
    Save_SyncPlaceKeys();
}

// The target the list had before the file was chosen: a reference by its position, a slot by the slot itself.
int LastListedSaveTarget() {
    const int position = SaveRecallSettings.saveTargetListPosition;
    return position < MaxReferences ? position : MaxReferences + SaveRecallSettings.waveformSlot;
}

std::string SaveTargetName(int row) {
    return row < MaxReferences ? WithLabel(Save_SlotName(SlotWord::Reference, row + 1), FirstRefLabel + row)
                               : Save_SlotName(SlotWord::Waveform, row - MaxReferences + 1);
}

}  // namespace

void Save_DrawWaveTargetEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, SaveTargetName(entry)); }

namespace {

// The name a waveform save into a file takes: all shown waveforms go into a folder of LSF files or one CSV file of
// them all, under the names that the save of all of them uses.
SaveName WaveSaveName() {
    const bool csv = SaveRecallSettings.waveformFileType != WaveformFileType::Lsf;
    if (SaveRecallSettings.saveSource == SaveSource::AllDisplayed) return csv ? SaveName::AllCsv : SaveName::AllFolder;
    return csv ? SaveName::Csv : SaveName::Lsf;
}

std::string WaveFileName() { return Fm_SuggestedName(WaveSaveName()); }

// The file types that the save list offers: no LSF for a digital channel, whose files are CSV only.
bool Save_IsWaveFileTypeAvailable(WaveformFileType type) {
    return type != WaveformFileType::Lsf || !IsDigital(SaveRecallSettings.saveSource);
}

// The recall list leaves out the Detail form, which holds no codes to read back.
bool Recall_IsWaveFileTypeAvailable(WaveformFileType type) { return type != WaveformFileType::DetailCsv; }

constexpr int WaveFileTypeCount = static_cast<int>(WaveFileTypeNames.size());

::SourceList WaveFileTypes(bool (*available)(WaveformFileType)) {
    return {.size = WaveFileTypeCount,
            .available = [available](int code) { return available(static_cast<WaveformFileType>(code)); }};
}

// Stores the file type of list row `row`; `position`, when given, keeps the row with the settings.
void ChooseWaveFileTypeRow(WaveformFileType& type, bool (*available)(WaveformFileType), std::uint8_t* position,
                           int row) {
    type = static_cast<WaveformFileType>(
        Menu_MapSourceListIndex(WaveFileTypes(available), row, SourceListMap::CodeAtPosition));
    if (position) *position = static_cast<std::uint8_t>(row);
    Menu_RequestSideItemRedraw(FileKey);
    Menu_RequestSideItemRedraw(TargetKey);
}

void ChooseSaveFileType(int row) {
    ChooseWaveFileTypeRow(SaveRecallSettings.waveformFileType, Save_IsWaveFileTypeAvailable,
                          &SaveRecallSettings.fileTypeListPosition, row);
}

void ChooseRecallFileType(int row) {
    ChooseWaveFileTypeRow(SaveRecallSettings.recallFileType, Recall_IsWaveFileTypeAvailable, nullptr, row);
}

// The name of the file type of list row `row` among those that `available` lets through.
std::string WaveFileTypeRowText(bool (*available)(WaveformFileType), int row) {
    const int code = Menu_MapSourceListIndex(WaveFileTypes(available), row, SourceListMap::CodeAtPosition);
    return std::string(WaveFileTypeNames[static_cast<std::size_t>(code)]);
}

}  // namespace

void Save_DrawFileFormatEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, WaveFileTypeRowText(Save_IsWaveFileTypeAvailable, entry));
}
void Recall_DrawFileKindEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, WaveFileTypeRowText(Recall_IsWaveFileTypeAvailable, entry));
}

namespace {

// The file types that `available` lets through, for the menu's knob to choose from; the painter of the menu draws
// them.
MenuList WaveFileTypeList(const WaveformFileType& type, bool (*available)(WaveformFileType)) {
    const ::SourceList types = WaveFileTypes(available);
    return {.count = [types] { return Menu_CountSourceListEntries(types); },
            .index =
                [types, &type] {
                    return Menu_MapSourceListIndex(types, static_cast<int>(type), SourceListMap::PositionOfCode);
                },
            .text = [available](int row) { return WaveFileTypeRowText(available, row); }};
}

}  // namespace

MenuList Save_FileFormatList(const WaveformFileType& type) {
    MenuList list = WaveFileTypeList(type, Save_IsWaveFileTypeAvailable);
    list.drawText = Save_DrawFileFormatEntry;
    return list;
}

namespace {

std::string NumberedText(SlotWord word, int row) { return Save_SlotName(word, row + 1); }

constexpr SlotWord SetupWord = SlotWord::Setup, WaveWord = SlotWord::Waveform, RefWord = SlotWord::Reference;

}  // namespace

std::string Save_SlotName(SlotWord word, int number) {
    // In the order of SlotWord.
    constexpr std::array<const char*, 4> Words{N_("CH"), N_("Ref"), N_("Set"), N_("Wave")};
    return Translate(Words[static_cast<std::size_t>(word)]) + std::to_string(number);
}

void Save_DrawSetupSlotEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, NumberedText(SetupWord, entry));
}
void Recall_DrawWaveSourceEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, NumberedText(WaveWord, entry));
}
void Recall_DrawWaveTargetEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, NumberedText(RefWord, entry));
}

namespace {

// "Set1", "Wave1", "Ref1" and on, drawn by `painter`; the menu's knob chooses from it.
MenuList NumberedList(SlotWord word, int count, std::function<int()> index, void (*painter)(const MenuCanvas&, int)) {
    return {.count = count,
            .index = std::move(index),
            .text = [word](int row) { return NumberedText(word, row); },
            .drawText = painter};
}

MenuList RecallFileKindList() {
    MenuList list = WaveFileTypeList(SaveRecallSettings.recallFileType, Recall_IsWaveFileTypeAvailable);
    list.drawText = Recall_DrawFileKindEntry;
    return list;
}

std::string SetupSlotValue() {
    const int slot = SaveRecallSettings.setupSlot;
    return WithLabel(Save_SlotName(SlotWord::Setup, slot + 1), FirstSetupLabel + slot);
}

MenuList SetupSlotList() {
    return NumberedList(
        SetupWord, SetupSlotCount, [] { return static_cast<int>(SaveRecallSettings.setupSlot); },
        Save_DrawSetupSlotEntry);
}

void ChooseSetupSlot(int row) {
    SaveRecallSettings.setupSlot = static_cast<std::uint8_t>(row);
    SaveRecallSettings.setupSlotListPosition = ListPosition(SetupSlotCount, row);
}

// A list key of these menus opens or closes its list and takes the knob, which stays with it once the list closes.
void ToggleKnobList(int key) {
    Menu_ToggleSideList(key);
    Menu_SetKnobKey(key);
}

void SetPlace(StoragePlace& place, StoragePlace to, int listKey) {
    place = to;
    Save_SyncPlaceKeys();
    if (listKey != 0) {
        ToggleKnobList(listKey);
    } else {
        Menu_RequestListClose();
    }
    Menu_RequestSideItemRedraw(TargetKey);
    Menu_RequestSideItemRedraw(FileKey);
}

// The label editor, with the target it had; its last key comes back here.
MenuItemRecord SetupLabelKey(SideMenu menu) {
    return {.label = N_("Edit Label"), .press = [menu] { Save_LabelMenuSwitch(menu, 1); }};
}

constexpr int SaveKeyNumber = 4;
constexpr int FileUtilitiesKeyNumber = 5;

SideMenuDef SaveImageMenu() {
    const auto bmp = [] { return SaveRecallSettings.imageFormat == ImageFormat::Bmp; };
    Save_DeclareMenuFiles(SideMenu::SaveImage, {.filter = [bmp] { return bmp() ? FileKind::Bmp : FileKind::Png; },
                                                .name = [bmp] { return bmp() ? SaveName::Bmp : SaveName::Png; },
                                                .toFile = true,
                                                .save = [] { Save_Execute(SaveItem::Image); }});
    return {.id = SideMenu::SaveImage,
            .title = N_("Save Image"),
            .keys = {MenuItemRecord{
                         .label = N_("File Format"),
                         .value = [] { return SaveRecallSettings.imageFormat == ImageFormat::Bmp ? "BMP" : "PNG"; },
                         .press = [] { Save_ImageMenuKey(SideMenu::SaveImage, 1); },
                         .list = Save_ImageFormatList(
                             ChoiceOf(SaveRecallSettings.imageFormat),
                             [](int row) { SaveRecallSettings.imageFormat = static_cast<ImageFormat>(row); })},
                     MenuItemRecord{.label = N_("Ink Saver"),
                                    .choices = N_("Off|On"),
                                    .choice = ChoiceOf(SaveRecallSettings.imageInkSaver),
                                    .press = [] { Save_ImageMenuKey(SideMenu::SaveImage, 2); }},
                     MenuItemRecord{}, Save_SaveMenuKey(SideMenu::SaveImage, SaveKeyNumber),
                     Save_FileUtilitiesMenuKey(SideMenu::SaveImage, FileUtilitiesKeyNumber)}};
}

// What a key of Save Waveform shows: the source, the reference or Wave slot, and the file name.
std::string SaveWaveformValueText(int key) {
    switch (key) {
    case SourceKey: return SourceValue();
    case TargetKey: return SaveTargetName(SaveTargetRow());
    case FileKey: return WaveFileName();
    default: return {};
    }
}

// A value of a save or recall menu, in the colour that a label gives it; a digital source stands as its box.
void DrawSaveValue(SideMenu menu, const MenuCanvas& canvas, const MenuValueSpot& at, int key, std::string_view text) {
    Save_DrawValueText(canvas, at, Translate(text), Menu_LabelItemColour(menu, key));
    if (key == SourceKey && (menu == SideMenu::SaveWaveform || menu == SideMenu::SaveOther)) DrawSourceValue(canvas);
}

}  // namespace

void Save_DrawValueText(const MenuCanvas& canvas, const MenuValueSpot& at, std::string_view text,
                        std::optional<GrColour> colour) {
    const std::size_t end = text.find('\n');
    const std::string_view label = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (label.size() < 2 || label.front() != '(' || label.back() != ')' || label.find('\n') != std::string_view::npos)
        return Menu_DrawValueText(canvas, at, text, colour);
    const std::string_view name = text.substr(0, end);
    MenuValueSpot nameSpot = at;
    nameSpot.field = {};
    Menu_DrawValueText(canvas, nameSpot, name, colour);
    const ValueColours colours = Menu_SetBottomValueColours(canvas.greyed, canvas.selected);
    const GrColour ink = colour && !canvas.greyed && !canvas.selected ? *colour : colours.foreground;
    const int x = at.x + (Menu_LineWidth(at.font, name) - Menu_LineWidth(at.font, label)) / 2;
    Menu_DrawLine(canvas.drawable, at.font, canvas.x + x, canvas.y + at.middle + at.font.lineHeight, label, ink);
}

void Save_DrawSaveWaveformValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    DrawSaveValue(SideMenu::SaveWaveform, canvas, at, key, SaveWaveformValueText(key));
}

namespace {

// A key of a save or recall menu whose value its menu's painter draws.
MenuItemRecord PaintedKey(MenuItemRecord key, std::string (*text)(int), MenuItemValuePainter paint, int number) {
    key.value = [text, number] { return text(number); };
    key.drawValue = Menu_ItemValuePainter(paint, number);
    return key;
}

SideMenuDef SaveWaveformMenu() {
    const auto toFile = [] { return SaveRecallSettings.saveWaveformTo == StoragePlace::File; };
    MenuList targets{
        .count = SaveTargetCount, .index = SaveTargetRow, .text = SaveTargetName, .drawText = Save_DrawWaveTargetEntry};
    Save_DeclareMenuFiles(SideMenu::SaveWaveform,
                          {.filter =
                               [] {
                                   return SaveRecallSettings.waveformFileType == WaveformFileType::Lsf ? FileKind::Lsf
                                                                                                       : FileKind::Csv;
                               },
                           .name = WaveSaveName,
                           .toFile = toFile,
                           .save = [] { Save_Execute(SaveItem::Waveform); }});
    return {.id = SideMenu::SaveWaveform,
            .title = N_("Save Waveform"),
            .keys = {PaintedKey({.label = N_("From"),
                                 .press = [] { Save_SourceKey(SideMenu::SaveWaveform, SourceKey); },
                                 .list = SourceList()},
                                SaveWaveformValueText, Save_DrawSaveWaveformValue, SourceKey),
                     PaintedKey({.label = N_("To"),
                                 .chosen = [toFile] { return !toFile(); },
                                 // A digital channel and the whole set of shown waveforms go to a file only.
                                 .greyed = [] { return SaveRecallSettings.saveSource > SaveSource::Ref4; },
                                 .press = [] { Save_TargetKey(SideMenu::SaveWaveform, TargetKey); },
                                 .list = targets},
                                SaveWaveformValueText, Save_DrawSaveWaveformValue, TargetKey),
                     PaintedKey({.label = N_("To File"),
                                 .chosen = toFile,
                                 .press = [] { Save_TargetKey(SideMenu::SaveWaveform, FileKey); },
                                 .list = Save_FileFormatList(SaveRecallSettings.waveformFileType)},
                                SaveWaveformValueText, Save_DrawSaveWaveformValue, FileKey),
                     Save_SaveMenuKey(SideMenu::SaveWaveform, SaveKeyNumber),
                     Save_FileUtilitiesMenuKey(SideMenu::SaveWaveform, FileUtilitiesKeyNumber)},
            .knob = Save_WaveformMenuKnob};
}

void ChooseOtherSaveFormat(int row) { SaveRecallSettings.otherSaveFormat = static_cast<OtherSaveFormat>(row); }

bool SavesOtherAsHex() { return SaveRecallSettings.otherSaveFormat == OtherSaveFormat::Hex; }

// All shown waveforms go into a folder of HEX files, or into one CSV file of them all.
SaveName OtherSaveName() {
    const bool hex = SavesOtherAsHex();
    if (SaveRecallSettings.saveSource == SaveSource::AllDisplayed) return hex ? SaveName::AllFolder : SaveName::AllCsv;
    return hex ? SaveName::Hex : SaveName::Csv;
}

// What a key of Save Other shows: the source and the file name.
std::string SaveOtherValueText(int key) {
    switch (key) {
    case SourceKey: return SourceValue();
    case TargetKey: return Fm_SuggestedName(OtherSaveName());
    default: return {};
    }
}

}  // namespace

void Save_DrawSaveOtherValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    DrawSaveValue(SideMenu::SaveOther, canvas, at, key, SaveOtherValueText(key));
}

namespace {

constexpr std::array<const char*, 3> OtherFormatNames{N_("Hex"), N_("Plain Text"), N_("S Plain Text")};
std::string OtherFormatText(int row) { return ClampedAt(OtherFormatNames, row); }

}  // namespace

void Save_DrawOtherTargetEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, OtherFormatText(entry)); }

namespace {

SideMenuDef SaveOtherMenu() {
    Save_DeclareMenuFiles(SideMenu::SaveOther,
                          {.filter = [] { return SavesOtherAsHex() ? FileKind::Hex : FileKind::Csv; },
                           .name = OtherSaveName,
                           .toFile = true,
                           .save = [] { Save_Execute(SaveItem::CodeFile); }});
    return {.id = SideMenu::SaveOther,
            .title = N_("Save Other"),
            .keys = {PaintedKey({.label = N_("From"),
                                 .press = [] { Save_SourceKey(SideMenu::SaveOther, SourceKey); },
                                 .list = SourceList()},
                                SaveOtherValueText, Save_DrawSaveOtherValue, SourceKey),
                     PaintedKey({.label = N_("To File"),
                                 .press = [] { Save_TargetKey(SideMenu::SaveOther, TargetKey); },
                                 .list = {.count = static_cast<int>(OtherFormatNames.size()),
                                          .index = ChoiceOf(SaveRecallSettings.otherSaveFormat),
                                          .text = OtherFormatText,
                                          .drawText = Save_DrawOtherTargetEntry}},
                                SaveOtherValueText, Save_DrawSaveOtherValue, TargetKey),
                     MenuItemRecord{}, Save_SaveMenuKey(SideMenu::SaveOther, SaveKeyNumber),
                     Save_FileUtilitiesMenuKey(SideMenu::SaveOther, FileUtilitiesKeyNumber)},
            .knob = Save_OtherMenuKnob};
}

// What a key of Save Setup shows: the setup slot and the file name.
std::string SaveSetupValueText(int key) {
    switch (key) {
    case TargetKey: return SetupSlotValue();
    case FileKey: return Fm_SuggestedName(SaveName::Set);
    default: return {};
    }
}

}  // namespace

void Save_DrawSaveSetupValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    DrawSaveValue(SideMenu::SaveSetup, canvas, at, key, SaveSetupValueText(key));
}

namespace {

SideMenuDef SaveSetupMenu() {
    const auto toFile = [] { return SaveRecallSettings.saveSetupTo == StoragePlace::File; };
    Save_DeclareMenuFiles(SideMenu::SaveSetup,
                          {.filter = FileKind::Set, .name = SaveName::Set, .toFile = toFile, .save = [] {
                               Save_Execute(SaveItem::Setup);
                           }});
    return {.id = SideMenu::SaveSetup,
            .title = N_("Save Setup"),
            .keys = {SetupLabelKey(SideMenu::SaveSetup),
                     PaintedKey({.label = N_("To"),
                                 .chosen = [toFile] { return !toFile(); },
                                 .press = [] { Save_TargetKey(SideMenu::SaveSetup, TargetKey); },
                                 .list = SetupSlotList()},
                                SaveSetupValueText, Save_DrawSaveSetupValue, TargetKey),
                     PaintedKey({.label = N_("To File"),
                                 .chosen = toFile,
                                 .press = [] { Save_TargetKey(SideMenu::SaveSetup, FileKey); }},
                                SaveSetupValueText, Save_DrawSaveSetupValue, FileKey),
                     Save_SaveMenuKey(SideMenu::SaveSetup, SaveKeyNumber),
                     Save_FileUtilitiesMenuKey(SideMenu::SaveSetup, FileUtilitiesKeyNumber)},
            .knob = Save_SetupSlotKnob};
}

std::string RecallFileName(FileKind kind) {
    const std::string& name = Fm_RecallName(kind);
    return name.empty() ? std::string("-") : name;
}

FileKind RecallWaveKind() {
    return SaveRecallSettings.recallFileType == WaveformFileType::Lsf ? FileKind::Lsf : FileKind::Csv;
}

// File Utilities of a recall menu: the file picked is recalled.
void DeclareRecallFiles(SideMenu origin, Dynamic<FileKind> filter) {
    Save_DeclareMenuFiles(origin, {.filter = filter, .pick = [filter](const std::string& name) {
                                       Fm_RecallName(filter()) = name;
                                       Recall_RunPendingRecall();
                                   }});
}

// The Wave slot to recall from; Save Waveform's target list shows it too.
void ChooseRecallSlot(int slot) {
    ChooseWaveformSlot(slot);
    SaveRecallSettings.saveTargetListPosition = ListPosition(SaveTargetCount, MaxReferences + slot);
}

// The reference to recall into; Save Waveform's target list follows while it points at a reference.
void ChooseRecallTarget(int row) {
    SaveRecallSettings.targetReference = static_cast<std::uint8_t>(row);
    if (SaveRecallSettings.saveTargetListPosition < MaxReferences)
        SaveRecallSettings.saveTargetListPosition = static_cast<std::uint8_t>(row);
}

// What a key of Recall Waveform shows: the Wave slot, the file name and the reference it goes to.
std::string RecallWaveformValueText(int key) {
    switch (key) {
    case SourceKey: return Save_SlotName(SlotWord::Waveform, SaveRecallSettings.waveformSlot + 1);
    case TargetKey: return RecallFileName(RecallWaveKind());
    case FileKey: return SaveTargetName(SaveRecallSettings.targetReference);
    default: return {};
    }
}

// What a key of Recall Setup shows: the setup slot and the file name.
std::string RecallSetupValueText(int key) {
    switch (key) {
    case TargetKey: return SetupSlotValue();
    case FileKey: return RecallFileName(FileKind::Set);
    default: return {};
    }
}

}  // namespace

void Recall_DrawRecallWaveformValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    DrawSaveValue(SideMenu::RecallWaveform, canvas, at, key, RecallWaveformValueText(key));
}

void Recall_DrawRecallSetupValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    DrawSaveValue(SideMenu::RecallSetup, canvas, at, key, RecallSetupValueText(key));
}

namespace {

SideMenuDef RecallWaveformMenu() {
    const auto fromFile = [] { return SaveRecallSettings.recallWaveformFrom == StoragePlace::File; };
    const auto recall = [] {
        Recall_Execute(RecallItem::Waveform);
        Menu_RequestSideItemRedraw(FileKey);
    };
    DeclareRecallFiles(SideMenu::RecallWaveform, RecallWaveKind);
    return {.id = SideMenu::RecallWaveform,
            .title = N_("Recall Waveform"),
            .keys = {PaintedKey({.label = N_("From"),
                                 .chosen = [fromFile] { return !fromFile(); },
                                 .press = [] { Save_SourceKey(SideMenu::RecallWaveform, SourceKey); },
                                 .list = NumberedList(
                                     WaveWord, WaveformSlotCount,
                                     [] { return static_cast<int>(SaveRecallSettings.waveformSlot); },
                                     Recall_DrawWaveSourceEntry)},
                                RecallWaveformValueText, Recall_DrawRecallWaveformValue, SourceKey),
                     PaintedKey({.label = N_("From File"),
                                 .chosen = fromFile,
                                 .press = [] { Save_SourceKey(SideMenu::RecallWaveform, TargetKey); },
                                 .list = RecallFileKindList()},
                                RecallWaveformValueText, Recall_DrawRecallWaveformValue, TargetKey),
                     PaintedKey({.label = N_("To"),
                                 .press = [] { Save_TargetKey(SideMenu::RecallWaveform, FileKey); },
                                 .list = NumberedList(
                                     RefWord, MaxReferences,
                                     [] { return static_cast<int>(SaveRecallSettings.targetReference); },
                                     Recall_DrawWaveTargetEntry)},
                                RecallWaveformValueText, Recall_DrawRecallWaveformValue, FileKey),
                     MenuItemRecord{.label = N_("Recall Now"), .press = recall},
                     Save_FileUtilitiesMenuKey(SideMenu::RecallWaveform, FileUtilitiesKeyNumber)},
            .knob = Recall_WaveformMenuKnob};
}

SideMenuDef RecallSetupMenu() {
    const auto fromFile = [] { return SaveRecallSettings.recallSetupFrom == StoragePlace::File; };
    DeclareRecallFiles(SideMenu::RecallSetup, FileKind::Set);
    return {.id = SideMenu::RecallSetup,
            .title = N_("Recall Setup"),
            .keys = {SetupLabelKey(SideMenu::RecallSetup),
                     PaintedKey({.label = N_("From"),
                                 .chosen = [fromFile] { return !fromFile(); },
                                 .press = [] { Save_SourceKey(SideMenu::RecallSetup, TargetKey); },
                                 .list = SetupSlotList()},
                                RecallSetupValueText, Recall_DrawRecallSetupValue, TargetKey),
                     PaintedKey({.label = N_("From File"),
                                 .chosen = fromFile,
                                 .press = [] { Save_SourceKey(SideMenu::RecallSetup, FileKey); }},
                                RecallSetupValueText, Recall_DrawRecallSetupValue, FileKey),
                     MenuItemRecord{.label = N_("Recall Now"), .press = [] { Recall_Execute(RecallItem::Setup); }},
                     Save_FileUtilitiesMenuKey(SideMenu::RecallSetup, FileUtilitiesKeyNumber)},
            .knob = Save_SetupSlotKnob};
}

// Whether the label of a trace is drawn; a setup's label is never drawn and has no such flag.
std::uint8_t* LabelShown(LabelTarget target) {
    const int code = static_cast<int>(target);
    if (target == LabelTarget::Math) return &LabelShownFlags(ShownLabel::Math);
    if (code < MaxChannels + MaxReferences) return &LabelShownFlags(code);
    return nullptr;
}

// The tags of the trace that the label of a target is drawn beside; none for a setup, whose label is never drawn.
Flags<OverlayRefresh> LabelTagsOf(LabelTarget target) {
    const int code = static_cast<int>(target);
    if (target == LabelTarget::Math) return OverlayRefresh::MathLabel;
    if (code < MaxChannels) return OverlayRefresh::ChannelLabels;
    if (code < MaxChannels + MaxReferences) return OverlayRefresh::RefLabels;
    return {};
}

// A label typed on the keypad, never empty. Whether it is drawn stays the Label Display key's choice; a tag that is
// drawn shows the new text at once.
void SetLabel(std::string_view text) {
    const LabelTarget target = SaveRecallSettings.labelTarget;
    Label_WriteAnalog(LabelIndexOfTarget(target), text);
    OverlayRefreshBits.raise(LabelTagsOf(target));
    Disp_RequestFullRepaint();
    Menu_RequestSideItemRedraw(SourceKey);
}

// Shows or hides the label of a trace; its tag is drawn again, and so is the Label Display key that says which.
void ShowLabelTag(LabelTarget target, std::uint8_t shown) {
    std::uint8_t* flag = LabelShown(target);
    if (!flag) return;
    *flag = shown;
    SaveRecallSettings.labelDisplay = shown;
    OverlayRefreshBits.raise(LabelTagsOf(target));
    Menu_RequestSideItemRedraw(4);
}

// The preset becomes the label of the target at once, the label file is written again, and a trace's label is shown.
void Save_ApplyLabelPreset(int preset) {
    SaveRecallSettings.labelPreset = static_cast<std::uint8_t>(preset);
    SaveRecallSettings.labelPresetListPosition = ListPosition(std::ssize(LabelPresets), preset);
    const LabelTarget target = SaveRecallSettings.labelTarget;
    // A label file that cannot be written is not reported: the label holds until power-off.
    (void)Label_WriteAnalog(LabelIndexOfTarget(target), LabelPresets[static_cast<std::size_t>(preset)]);
    // The math label shows at once only from the save and recall menu or a math menu.
    const bool mathShown = MenuState.bottom == BottomMenu::SaveRecall || MenuState.bottom == BottomMenu::Math;
    if (LabelShown(target) && (target != LabelTarget::Math || mathShown)) {
        ShowLabelTag(target, 1);
        // The cursor bar of the window is built anew over the label that appeared.
        Panel_RequestCursorBarRebuild();
    }
    Menu_RequestSideItemRedraw(SourceKey);
}

// Every reference, setup slot and math; the channels of the model.
bool Save_IsLabelTargetAvailable(int code) { return code >= MaxChannels || code < Sys_AnalogChannelCount; }

const ::SourceList LabelTargets{.size = LabelTargetCount, .available = Save_IsLabelTargetAvailable};

}  // namespace

void Save_DrawLabelTargetEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, TargetName(static_cast<LabelTarget>(Menu_ListedSourceCodeAt(LabelTargets, entry))));
}

std::string Save_LabelPresetText(int entry) { return std::string(ClampedAt(LabelPresets, entry)); }

void Save_DrawLabelPresetEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, Save_LabelPresetText(entry));
}

MenuList Save_LabelPresetList(Dynamic<int> index) {
    return {.count = static_cast<int>(LabelPresets.size()),
            .index = std::move(index),
            .text = Save_LabelPresetText,
            .drawText = Save_DrawLabelPresetEntry};
}

namespace {

void ChooseLabelTarget(int code) {
    SaveRecallSettings.labelTarget = static_cast<LabelTarget>(code);
    SaveRecallSettings.labelTargetListPosition =
        static_cast<std::uint8_t>(Menu_MapSourceListIndex(LabelTargets, code, SourceListMap::PositionOfCode));
    // The Label Display key shows whether the new target's label is drawn; a setup's never is.
    const std::uint8_t* shown = LabelShown(SaveRecallSettings.labelTarget);
    SaveRecallSettings.labelDisplay = shown ? *shown : 0;
    Menu_RequestSideItemRedraw(4);
}

bool IsSetupTarget(LabelTarget target) {
    return static_cast<int>(target) >= FirstSetupLabel && target != LabelTarget::Math;
}

// A setup slot's label stands under the slot's name on the soft key's own grey, off the name's field: a setup is
// no trace, and its label is set apart from the labels of the traces, which share their name's field.
void DrawSetupLabelValue(const MenuCanvas& canvas, const MenuValueSpot& at, LabelTarget target, int label) {
    const std::string name = Translate(TargetName(target));
    const std::string second = "(" + std::string(AnalogLabelTable[static_cast<std::size_t>(label)].text()) + ")";
    Menu_DrawValueText(canvas, at, name);
    MenuValueSpot under = at;
    under.x = at.x + (Menu_LineWidth(at.font, name) - Menu_LineWidth(at.font, second)) / 2;
    under.middle = at.middle + at.font.lineHeight;
    under.field = {};
    const GrColour ink = Menu_SetBottomValueColours(canvas.greyed, canvas.selected).foreground;
    Menu_DrawValueText(canvas, under, second,
                       ValueColours{.foreground = ink, .background = Colour::DarkGrey, .painted = true});
}

// What a key of Edit Label shows: the trace or setup slot whose label is edited, with that label.
std::string EditLabelValueText(int key) {
    if (key != SourceKey) return {};
    const LabelTarget target = SaveRecallSettings.labelTarget;
    return WithLabel(TargetName(target), LabelIndexOfTarget(target));
}

}  // namespace

void Save_DrawEditLabelValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    const LabelTarget target = SaveRecallSettings.labelTarget;
    const int label = LabelIndexOfTarget(target);
    if (key == SourceKey && IsSetupTarget(target) && HasLabel(label)) {
        DrawSetupLabelValue(canvas, at, target, label);
    } else {
        DrawSaveValue(SideMenu::EditFileLabel, canvas, at, key, EditLabelValueText(key));
    }
}

namespace {

SideMenuDef EditLabelMenu() {
    MenuList targets = SourceChoiceList(
        LabelTargets, [] { return Index(SaveRecallSettings.labelTarget); },
        [](int code) { return TargetName(static_cast<LabelTarget>(code)); }, {});
    targets.drawText = Save_DrawLabelTargetEntry;
    return {.id = SideMenu::EditFileLabel,
            .title = N_("Edit Label"),
            .keys = {PaintedKey({.label = N_("Label For"),
                                 .press = [] { Save_LabelMenuKey(SideMenu::EditFileLabel, 1); },
                                 .list = targets},
                                EditLabelValueText, Save_DrawEditLabelValue, SourceKey),
                     MenuItemRecord{.label = N_("User Preset"),
                                    .press = [] { Save_LabelMenuKey(SideMenu::EditFileLabel, 2); },
                                    .list = Save_LabelPresetList(ChoiceOf(SaveRecallSettings.labelPreset))},
                     MenuItemRecord{.label = N_("Edit Character"),
                                    .press = [] { Save_LabelMenuKey(SideMenu::EditFileLabel, 3); }},
                     MenuItemRecord{.label = N_("Label Display"),
                                    .choices = N_("Off|On"),
                                    .choice =
                                        [] {
                                            const std::uint8_t* shown = LabelShown(SaveRecallSettings.labelTarget);
                                            return shown && *shown != 0 ? 1 : 0;
                                        },
                                    .greyed = [] { return LabelShown(SaveRecallSettings.labelTarget) == nullptr; },
                                    .press = [] { Save_LabelMenuKey(SideMenu::EditFileLabel, 4); }},
                     MenuItemRecord{.hidden = [] { return !WaitsForFileManager(); },
                                    .press = [] { Save_LabelMenuSwitch(SideMenu::EditFileLabel, 5); }}},
            .knob = Save_LabelMenuKnob,
            .opened = [] {
                // The menu of a reference opens it too, and its last key goes back there.
                const int key = MenuKeyState[BottomMenu::Reference].selectedKey;
                if (MenuState.bottom == BottomMenu::Reference && key >= 1 && key <= MaxReferences) {
                    SaveOriginMenu = SideMenu::Ref1 + (key - 1);
                    WaitForFileManager(true);
                }
            }};
}

// The Save Other key belongs to the English, French and Spanish menus; in the other languages the key is empty.
bool HasSaveOtherKey() {
    return UiLanguage == Language::English || UiLanguage == Language::French || UiLanguage == Language::Spanish;
}

BottomMenuDef SaveRecallMenu() {
    const auto key = [](const char* label, SideMenu side) { return MenuItemRecord{.label = label, .opens = side}; };
    return {
        .id = BottomMenu::SaveRecall,
        .keys = {key(N_("Save Image"), SideMenu::SaveImage),
                 // The spectrum view saves its own traces.
                 MenuItemRecord{.label = N_("Save Waveform"),
                                .opens =
                                    [] {
                                        return DisplayModeState == DisplayMode::Spectrum
                                                   ? SideMenu::SaveSpectrumWaveform
                                                   : SideMenu::SaveWaveform;
                                    }},
                 key(N_("Save Setup"), SideMenu::SaveSetup),
                 // A waveform cannot be recalled into the analog views of the digital channels.
                 MenuItemRecord{
                     .label = N_("Recall Waveform"), .greyed = La_AnyAnalogViewOn, .opens = SideMenu::RecallWaveform},
                 key(N_("Recall Setup"), SideMenu::RecallSetup),
                 MenuItemRecord{.label = N_("Edit Label"),
                                .press =
                                    [] {
                                        SaveOriginMenu = SideMenu::None;
                                        WaitForFileManager(false);
                                    },
                                .opens = SideMenu::EditFileLabel},
                 MenuItemRecord{.label = N_("Save Other"),
                                .greyed = UnlessRegistered(SideMenu::SaveOther),
                                .hidden = [] { return !HasSaveOtherKey(); },
                                .opens = SideMenu::SaveOther}},
        .enter = [] { Save_FollowReopeningList(BottomMenu::SaveRecall); },
        .helpTopic = "SVRC"};
}

constexpr int HardcopyAssignKeyNumber = 4;

// Opens the assignment list, or closes it when it is the one open.
void Save_ToggleHardcopyAssignList() { ToggleKnobList(HardcopyAssignKeyNumber); }

// What one press of the hardcopy key saves, by `HardcopyAssignment`.
constexpr std::array<const char*, 4> HardcopyDestinations{N_("Image"), N_("Waveform"), N_("Setup"), N_("All")};

std::string HardcopyDestinationText(int entry) {
    return HardcopyDestinations[static_cast<std::size_t>(entry) % HardcopyDestinations.size()];
}

// The key of the hardcopy menu that says what the hardcopy key saves.
MenuItemRecord HardcopyAssignKey() {
    return {.label = N_("Assign"),
            .value = [] { return HardcopyDestinationText(Index(SaveRecallSettings.hardcopyAssignment)); },
            .press = Save_ToggleHardcopyAssignList,
            .list = {.count = [] { return static_cast<int>(HardcopyDestinations.size()); },
                     .index = ChoiceOf(SaveRecallSettings.hardcopyAssignment),
                     .text = HardcopyDestinationText,
                     .drawText = Save_DrawDestinationEntry}};
}

constexpr int HardcopyFormatKeyNumber = 3;

}  // namespace

void Save_DrawDestinationEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, HardcopyDestinationText(entry));
}

void Save_RegisterMenus() {
    Menu_RegisterKey(SideMenu::HardcopySave, HardcopyAssignKeyNumber, HardcopyAssignKey());
    Menu_Register(SaveRecallMenu());
    Menu_Register(SaveImageMenu());
    Menu_Register(SaveWaveformMenu());
    Menu_Register(SaveSetupMenu());
    Menu_Register(SaveOtherMenu());
    Menu_Register(RecallWaveformMenu());
    Menu_Register(RecallSetupMenu());
    Menu_Register(EditLabelMenu());
}

// The knob of each menu moves the list of the key that owns the knob by one entry and stores the entry it reached.

int Save_KnobOwnerKey() { return Menu_ListKey() != 0 ? Menu_ListKey() : Menu_KnobKey(); }

bool Save_TurnKnobList(int key, int count, const std::function<void(int row)>& choose) {
    return key != 0 && Save_KnobOwnerKey() == key && Menu_TurnKeyList(key, count, choose);
}

namespace {

// One entry of a source list, over the page arrows, from `code`; true, with the code reached, when it moved. A count
// of 0 chooses the entry again, as on the other lists.
bool StepSourceList(int key, int count, const ::SourceList& list, int& code) {
    if (Save_KnobOwnerKey() != key) return false;
    int position = Menu_MapSourceListIndex(list, code, SourceListMap::PositionOfCode);
    return Menu_StepOpenSourceList(count, key, list, code, position) || count == 0;
}

}  // namespace

void Save_WaveformMenuKnob(int count) {
    switch (const int key = Save_KnobOwnerKey()) {
    case SourceKey:
        if (int code = Index(SaveRecallSettings.saveSource); StepSourceList(key, count, SaveSources, code))
            ChooseSaveSourceCode(SourceUse::WaveformSave, static_cast<SaveSource>(code));
        break;
    case TargetKey: Save_TurnKnobList(key, count, ChooseSaveTarget); break;
    case FileKey: Save_TurnKnobList(key, count, ChooseSaveFileType); break;
    default: break;
    }
}

// Save Setup and Recall Setup: the setup slot.
void Save_SetupSlotKnob(int count) { Save_TurnKnobList(TargetKey, count, ChooseSetupSlot); }

void Recall_WaveformMenuKnob(int count) {
    switch (const int key = Save_KnobOwnerKey()) {
    case SourceKey: Save_TurnKnobList(key, count, ChooseRecallSlot); break;
    case TargetKey: Save_TurnKnobList(key, count, ChooseRecallFileType); break;
    case FileKey: Save_TurnKnobList(key, count, ChooseRecallTarget); break;
    default: break;
    }
}

// The label editor: the trace or setup that the label is for, and the preset that becomes its label.
void Save_LabelMenuKnob(int count) {
    switch (const int key = Save_KnobOwnerKey()) {
    case SourceKey:
        if (int code = Index(SaveRecallSettings.labelTarget); StepSourceList(key, count, LabelTargets, code))
            ChooseLabelTarget(code);
        break;
    case TargetKey: Save_TurnKnobList(key, count, Save_ApplyLabelPreset); break;
    default: break;
    }
}

// The hardcopy key's save page: the image format, and what the key saves.
void Save_HardcopyKnob(int count) {
    switch (const int key = Save_KnobOwnerKey()) {
    case HardcopyFormatKeyNumber:
        Save_TurnKnobList(key, count, [](int row) { SaveRecallSettings.imageFormat = static_cast<ImageFormat>(row); });
        break;
    case HardcopyAssignKeyNumber:
        // What is saved greys the image keys or not.
        Save_TurnKnobList(key, count, [](int row) {
            SaveRecallSettings.hardcopyAssignment = static_cast<HardcopyAssignment>(row);
            Menu_RequestSideItemRedraw(2);
            Menu_RequestSideItemRedraw(HardcopyFormatKeyNumber);
        });
        break;
    default: break;
    }
}

void Save_OtherMenuKnob(int count) {
    switch (const int key = Save_KnobOwnerKey()) {
    case SourceKey: Save_TurnKnobList(key, count, [](int row) { ChooseSaveSource(SourceUse::OtherSave, row); }); break;
    case TargetKey:
        // A digital channel is written in no format of this menu; its choice stays.
        if (!DigitalSourceSaved()) Save_TurnKnobList(key, count, ChooseOtherSaveFormat);
        break;
    default: break;
    }
}

void Save_OpenLabelMenu() {
    SaveOriginMenu = MenuState.side;
    WaitForFileManager(true);
    Menu_GoToSideMenu(SideMenu::EditFileLabel);
}

void Save_FollowReopeningList(BottomMenu menu) {
    const BottomMenuState& state = MenuKeyState[menu];
    if (state.side != SideMenu::SaveWaveform) return;
    StoragePlace& place = SaveRecallSettings.saveWaveformTo;
    if (state.listKey == FileKey) {
        place = StoragePlace::File;
    } else if (state.listKey == TargetKey) {
        place =
            SaveRecallSettings.saveTargetListPosition >= MaxReferences ? StoragePlace::Slot : StoragePlace::Reference;
    } else {
        return;
    }
    Save_SyncPlaceKeys();
}

void Save_OpenWaveformMenu(SaveSource source) {
    SaveRecallSettings.saveSource = source;
    Menu_GoToSideMenu(SideMenu::SaveWaveform);
}

NameEditorText Save_PrepareNameEditor(bool whole, std::string_view name) {
    constexpr std::size_t BaseBytes = 200, ExtensionBytes = 4;  // the dot and three letters
    if (whole) return {.base = std::string(name)};
    // A name typed with dots of its own keeps them: the extension follows the last one.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {.base = std::string(name.substr(0, BaseBytes))};
    return {.base = std::string(name.substr(0, std::min(dot, BaseBytes))),
            .extension = std::string(name.substr(dot, ExtensionBytes))};
}

namespace {

std::unordered_map<SideMenu, SaveMenuFiles>& MenuFiles() {
    static std::unordered_map<SideMenu, SaveMenuFiles> files;
    return files;
}

const SaveMenuFiles* FilesOf(SideMenu menu) {
    const auto found = MenuFiles().find(menu);
    return found == MenuFiles().end() ? nullptr : &found->second;
}

// The menus whose Save key is greyed at times: while the segments are captured, and without the chosen trace.
bool SaveKeyGreysAtTimes(SideMenu menu) {
    return menu == SideMenu::SaveSegments || menu == SideMenu::SaveSpectrumWaveform;
}

}  // namespace

void Save_DeclareMenuFiles(SideMenu menu, SaveMenuFiles files) { MenuFiles().insert_or_assign(menu, std::move(files)); }

void Save_SaveKey(SideMenu menu, int key) {
    const SaveMenuFiles* files = FilesOf(menu);
    if (!files || !files->save) return;
    if (SaveKeyGreysAtTimes(menu) && Menu_IsSideItemGreyed(key)) return;
    if (files->toFile()) return Save_OpenNameEditor(menu, key);
    files->save();
}

MenuItemRecord Save_SaveMenuKey(SideMenu menu, int key) {
    return {.label = N_("Save"), .press = [menu, key] { Save_SaveKey(menu, key); }};
}

void Save_FileUtilitiesKey(SideMenu menu, int key) {
    // The way back from File Utilities, which leads the browser to the side menu that opened it. Opened from its own
    // bottom key, nobody waits for it. The origin stays, for the recall of a file picked there.
    if (menu == SideMenu::FileUtilities) {
        if (WaitsForFileManager()) WaitForFileManager(false);
        return;
    }
    const SaveMenuFiles* files = FilesOf(menu);
    if (!files) return;
    if (menu == SideMenu::SaveSegments && Menu_IsSideItemGreyed(key)) return;
    SaveOriginMenu = menu;
    WaitForFileManager(true);
    constexpr int ReturnKey = 5;
    Fm_OpenBrowser({.filter = files->filter(), .pick = files->pick, .closed = [] {
                        Save_FileUtilitiesKey(SideMenu::FileUtilities, ReturnKey);
                    }});
}

MenuItemRecord Save_FileUtilitiesMenuKey(SideMenu menu, int key) {
    return {.label = N_("File Utilities"), .press = [menu, key] { Save_FileUtilitiesKey(menu, key); }};
}

void Save_OpenNameEditor(SideMenu menu, int /*key*/) {
    const SaveMenuFiles* files = FilesOf(menu);
    if (!files || !files->save) return;
    const SaveName name = files->name();
    // The folder of a save of all waveforms has no extension to keep apart.
    const auto [base, extension] = Save_PrepareNameEditor(name == SaveName::AllFolder, Fm_SuggestedName(name));
    SaveOriginMenu = menu;
    Fm_OpenKeypad({.title = N_("File Name"),
                   .text = base,
                   .suffix = extension,
                   .longest = LongestFileName - extension.size(),
                   .accept = [name, extension](const std::string& text) {
                       Fm_SuggestedName(name) = text + extension;
                       Save_RunPendingSave();
                   }});
}

void Save_RunPendingSave() {
    const SaveMenuFiles* files = FilesOf(std::exchange(SaveOriginMenu, SideMenu::None));
    if (files && files->save) files->save();
}

void Recall_RunPendingRecall() {
    switch (std::exchange(SaveOriginMenu, SideMenu::None)) {
    case SideMenu::RecallWaveform:
        SaveRecallSettings.recallWaveformFrom = StoragePlace::File;
        Save_SyncPlaceKeys();
        Recall_Execute(RecallItem::Waveform);
        break;
    case SideMenu::RecallSetup:
        SaveRecallSettings.recallSetupFrom = StoragePlace::File;
        Save_SyncPlaceKeys();
        RecallPickedByBrowser = true;
        Recall_Execute(RecallItem::Setup);
        break;
    default: break;
    }
}

std::optional<GrColour> Menu_LabelItemColour(SideMenu menu, int key) {
    const GrColour labelled = Disp_InterfaceColour(ColourId::PlainText);
    const auto labelledWhen = [labelled](bool hasLabel) { return hasLabel ? std::optional(labelled) : std::nullopt; };
    const SaveRecallRecord& settings = SaveRecallSettings;
    switch (menu) {
    case SideMenu::SaveWaveform:
        if (key == SourceKey) {
            const int code = static_cast<int>(settings.saveSource);
            if (settings.saveSource <= SaveSource::Ch4) return labelledWhen(HasLabel(code));
            if (settings.saveSource >= SaveSource::Ref1 && settings.saveSource <= SaveSource::Ref4)
                return labelledWhen(HasLabel(FirstRefLabel + code - static_cast<int>(SaveSource::Ref1)));
        }
        if (key == TargetKey && settings.saveWaveformTo == StoragePlace::Reference)
            return labelledWhen(HasLabel(FirstRefLabel + settings.targetReference));
        break;
    case SideMenu::SaveSetup:
    case SideMenu::RecallSetup:
        if (key == TargetKey) return labelledWhen(HasLabel(FirstSetupLabel + settings.setupSlot));
        if (key == FileKey && menu == SideMenu::RecallSetup && settings.recallSetupFrom == StoragePlace::File)
            return Disp_InterfaceColour(ColourId::Brown);
        break;
    case SideMenu::RecallWaveform:
        if (key == FileKey && settings.recallWaveformFrom == StoragePlace::File)
            return Disp_InterfaceColour(ColourId::Brown);
        break;
    case SideMenu::SaveSegments:
        if (key == SourceKey && settings.segmentSaveSource < MaxChannels)
            return labelledWhen(HasLabel(settings.segmentSaveSource));
        break;
    default: break;
    }
    return std::nullopt;
}

std::string Save_LabelledName(LabelTarget target) { return WithLabel(TargetName(target), LabelIndexOfTarget(target)); }

void Save_ChooseWaveFileType(WaveformFileType type) {
    SaveRecallSettings.waveformFileType = type;
    SaveRecallSettings.fileTypeListPosition = static_cast<std::uint8_t>(Menu_MapSourceListIndex(
        WaveFileTypes(Save_IsWaveFileTypeAvailable), static_cast<int>(type), SourceListMap::PositionOfCode));
}

void Save_ResetChoicesForShortRecord() {
    if (SaveRecallSettings.saveSourceListPosition <= 1) return;
    SaveRecallSettings.saveSource = SaveSource::Ch1;
    SaveRecallSettings.saveSourceListPosition = 0;
}

namespace {

// The key of a save or recall menu that shows the file name the next save or recall takes; 0 for none.
int FileNameKey(SideMenu menu) {
    switch (menu) {
    case SideMenu::SaveWaveform:
    case SideMenu::SaveSetup:
    case SideMenu::RecallSetup:
    case SideMenu::SaveSegments: return FileKey;
    case SideMenu::RecallWaveform: return TargetKey;
    default: return 0;
    }
}

}  // namespace

void Save_OnDiskMounted() {
    if (const int key = FileNameKey(MenuState.side)) Menu_RequestSideItemRedraw(key);
}

void Save_OnDiskRemoved() {
    const int key = FileNameKey(MenuState.side);
    if (key != 0) Menu_RequestSideItemRedraw(key);
    if (key != 0 || MenuState.side == SideMenu::SaveImage) FmCurrentFolder = {};
}

void Save_ImageMenuKey(SideMenu menu, int key) {
    if (menu != SideMenu::SaveImage) return;
    if (key == 1) Menu_ToggleSideList(key);
    if (key == 2) Menu_CycleKeyValue(true, SaveRecallSettings.imageInkSaver, std::uint8_t{1}, key);
}

void Save_SourceKey(SideMenu menu, int key) {
    switch (menu) {
    case SideMenu::SaveWaveform:
    case SideMenu::SaveSegments:
    case SideMenu::SaveSpectrumWaveform:
        if (key == SourceKey && !Menu_IsSideItemGreyed(key)) ToggleKnobList(key);
        break;
    case SideMenu::SaveOther:
        if (key == SourceKey) ToggleKnobList(key);
        break;
    case SideMenu::RecallWaveform:
        if (key == SourceKey) SetPlace(SaveRecallSettings.recallWaveformFrom, StoragePlace::Slot, SourceKey);
        if (key == TargetKey) SetPlace(SaveRecallSettings.recallWaveformFrom, StoragePlace::File, TargetKey);
        break;
    case SideMenu::RecallSetup:
        if (key == TargetKey) SetPlace(SaveRecallSettings.recallSetupFrom, StoragePlace::Slot, TargetKey);
        if (key == FileKey) SetPlace(SaveRecallSettings.recallSetupFrom, StoragePlace::File, 0);
        break;
    default: break;
    }
}

void Save_TargetKey(SideMenu menu, int key) {
    switch (menu) {
    case SideMenu::SaveWaveform:
        // A digital channel and the whole set of shown waveforms go to a file only.
        if (key == TargetKey && SaveRecallSettings.saveSource != SaveSource::AllDisplayed && !DigitalSourceSaved()) {
            ChooseSaveTarget(LastListedSaveTarget());
            ToggleKnobList(TargetKey);
            Menu_RequestSideItemRedraw(FileKey);
        }
        if (key == FileKey) SetPlace(SaveRecallSettings.saveWaveformTo, StoragePlace::File, FileKey);
        break;
    case SideMenu::SaveSetup:
        if (key == TargetKey) SetPlace(SaveRecallSettings.saveSetupTo, StoragePlace::Slot, TargetKey);
        if (key == FileKey) SetPlace(SaveRecallSettings.saveSetupTo, StoragePlace::File, 0);
        break;
    case SideMenu::RecallWaveform:
        if (key == FileKey) ToggleKnobList(key);
        break;
    case SideMenu::SaveOther:
        if (key == TargetKey) ToggleKnobList(key);
        break;
    default: break;
    }
}

void Save_LabelMenuSwitch(SideMenu menu, int key) {
    if ((menu == SideMenu::SaveSetup || menu == SideMenu::RecallSetup) && key == 1) return Save_OpenLabelMenu();
    // Back where the label editor came from: under the reference menu, the side menu of the highlighted reference.
    // Opened from the Save/Recall menu it has nowhere to go back to.
    if (menu != SideMenu::EditFileLabel || key != 5 || !WaitsForFileManager()) return;
    WaitForFileManager(false);
    const SideMenu origin = std::exchange(SaveOriginMenu, SideMenu::None);
    const int reference = MenuKeyState[BottomMenu::Reference].selectedKey;
    const bool underReferences =
        MenuState.bottom == BottomMenu::Reference && reference >= 1 && reference <= MaxReferences;
    Menu_GoToSideMenu(underReferences ? SideMenu::Ref1 + (reference - 1) : origin);
}

void Save_LabelMenuKey(SideMenu menu, int key) {
    if (menu != SideMenu::EditFileLabel) return;
    switch (key) {
    case 1:
    case 2: ToggleKnobList(key); break;
    case 3: {
        const LabelRecord& label =
            AnalogLabelTable[static_cast<std::size_t>(LabelIndexOfTarget(SaveRecallSettings.labelTarget))];
        Fm_OpenKeypad({.title = N_("Label"),
                       .text = std::string(label.empty() ? std::string_view{} : label.text()),
                       .longest = LongestLabel,
                       .characters = KeypadCharacters::Name,
                       .accept = [](const std::string& text) { SetLabel(text); }});
        break;
    }
    case 4:
        // A setup's label is never drawn: the key does nothing for it.
        if (const std::uint8_t* shown = LabelShown(SaveRecallSettings.labelTarget))
            ShowLabelTag(SaveRecallSettings.labelTarget, *shown ^ 1);
        break;
    default: break;
    }
}
