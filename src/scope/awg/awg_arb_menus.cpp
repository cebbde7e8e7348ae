// The soft keys of the arbitrary-waveform editor, one bottom menu for each output: edit the existing waveform by one
// of its methods (a level over a range, a line between two points, scale, copy and paste, clear, single points),
// create a new one, and load or save it in the internal slots. The knob steps a position or a level, faster on a
// fast turn; Preview carries the operation out, and Undo takes it back.
#include "scope/awg/awg_arb_menus.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/text.h"
#include "scope/awg/awg_arb.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/awg/awg_steps.h"
#include "scope/awg/awg_value_steps.h"
#include "scope/awg/awg_wave_files.h"
#include "scope/awg/awg_words.h"
#include "scope/core/model.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/seams/awg_hooks.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/save_dispatch.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_messages.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/ui/source_list.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr float LevelStep = 0.001f;  // V a tenth of a detent's table
constexpr std::uint32_t MostPoints = 16384, FewestPoints = 2;
constexpr int MostTenths = 100, FewestTenths = 1, UnitScaleTenths = 10;
constexpr int SlotCount = 4;

using S = SideMenu;

int OutputOfMenu() { return MenuState.bottom == BottomMenu::ArbitraryCh2 ? 1 : 0; }
AwgEditorSettings& Editor() { return Awg_Output(OutputOfMenu()).editor; }
std::int64_t Points() { return std::max<std::int64_t>(Editor().pointCount, FewestPoints); }

// The point/level toggles of the Point / Line and Diagonal keys, shared by both outputs: while one is set its key
// edits the level instead of the position.
std::array<bool, 3> EditsLevel{};
enum Toggle : std::uint8_t { LineToggle = 0, Diagonal1Toggle = 1, Diagonal2Toggle = 2 };

// The editing methods of the Function Edit menu, in the order of its list.
struct Method {
    const char* name;
    SideMenu menu;
};
constexpr std::array<Method, 7> Methods{{{N_("Point / Line"), S::GeneratorArbLine},
                                         {N_("Diagonal"), S::GeneratorArbDiagonal},
                                         {N_("Scale"), S::GeneratorArbScale},
                                         {N_("Copy / Paste"), S::GeneratorArbCopy},
                                         {N_("Clear"), S::GeneratorArbClear},
                                         {N_("Protect"), S::GeneratorArbProtect},
                                         {N_("Normal Edit"), S::GeneratorArbPoint}}};
const Method& MethodOf(int index) { return Methods[static_cast<std::size_t>(std::clamp(index, 0, 6))]; }
// The methods that the Edit Method list offers: protect and normal edit have keys of their own.
constexpr std::size_t ListedMethods = 5;

// How far a knob count moves a position: the coarse table when the method is set to coarse adjustment.
int Steps(int count, bool coarseAllowed) {
    return coarseAllowed && Editor().coarse ? Awg_CoarseKnobSteps(count) : Awg_FineKnobSteps(count);
}

void Send() {
    Awg_SelectChannel(OutputOfMenu());
    Awg_SendFunction();
}

// A start moves within the points that leave room for its length.
std::uint32_t StepStart(std::uint32_t start, std::uint32_t length, int steps) {
    const std::int64_t s = std::int64_t{start} - steps;
    if (s <= 0) return 1;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(s, 1, std::max<std::int64_t>(Points() - length, 1)));
}

std::uint32_t StepLength(std::uint32_t length, std::uint32_t start, int steps) {
    const std::int64_t l = std::int64_t{length} - steps;
    if (l <= 0) return 1;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(l, 1, std::max<std::int64_t>(Points() - start, 1)));
}

float StepLevel(float level, int steps) {
    const int output = OutputOfMenu();
    return std::clamp(level - LevelStep * static_cast<float>(steps), static_cast<float>(Awg_LowLevel(output)),
                      static_cast<float>(Awg_HighLevel(output)));
}

float LevelAt(std::uint32_t point) { return Awg_PointToVolts(OutputOfMenu(), static_cast<int>(point)); }

// The position and level that a Point / Level key edits.
struct Ends {
    std::uint32_t& point;
    float& level;
};
using EndsOf = Ends (*)();

// The editor's keys that take the knob hand its turns to the editor's value step.
KnobAction Knob() { return Awg_ArbEditValueStep; }

// The Point / Level key of a method: a second press switches what it edits; either way it takes the knob. The line's
// point keeps room for the line's length.
MenuItemRecord PointLevelKey(int key, Toggle toggle, const char* point, const char* level, EndsOf ends) {
    return {.label = [toggle, point, level] { return std::string(EditsLevel[toggle] ? level : point); },
            .value =
                [toggle, ends] {
                    const Ends e = ends();
                    return EditsLevel[toggle] ? Format("%.3fV", double{e.level}) : Format("%u", e.point);
                },
            .press =
                [key, toggle] {
                    if (Menu_KnobKey() == key) EditsLevel[toggle] = !EditsLevel[toggle];
                    Menu_SetKnobKey(key);
                    for (const int k : {ArbKey::FirstEnd, ArbKey::SecondEnd}) Menu_RequestSideItemRedraw(k);
                },
            .knob = Knob()};
}

// A Point / Level key's step: its level within the output's levels, or its point with the level found there.
void StepEnd(Toggle toggle, Ends e, int steps) {
    if (EditsLevel[toggle]) {
        e.level = StepLevel(e.level, steps);
        return;
    }
    if (toggle == LineToggle) {
        e.point = StepStart(e.point, Editor().lineLength, steps);
    } else {
        const std::int64_t p = std::int64_t{e.point} - steps;
        e.point = static_cast<std::uint32_t>(std::clamp<std::int64_t>(p, 1, Points()));
    }
    e.level = LevelAt(e.point);
}

Ends LineEnds() { return {Editor().linePoint, Editor().lineLevel}; }
Ends DiagonalEnd1() { return {Editor().diagonalPoints[0], Editor().diagonalLevels[0]}; }
Ends DiagonalEnd2() { return {Editor().diagonalPoints[1], Editor().diagonalLevels[1]}; }

MenuItemRecord AdjustmentKey() {
    return {.label = N_("Adjustment"),
            .choices = N_("Fine|Coarse"),
            .choice = [] { return int{Editor().coarse}; },
            .press = [] { Editor().coarse ^= 1; }};
}

// A position or length key of the copy, clear and protect methods.
MenuItemRecord RangeKey(const char* label, std::uint32_t AwgEditorSettings::*field) {
    return {.label = label, .value = [field] { return Format("%u", Editor().*field); }, .knob = Knob()};
}

// Carries the open method's edit out and opens its preview; a refused one opens nothing.
MenuItemRecord PreviewKey(SideMenu preview) {
    return {.label = N_("Preview"), .press = [preview] {
                if (Awg_ArbEditExecute()) Menu_GoToSideMenu(preview);
            }};
}

// What Go Back does with the edit on the preview page.
enum class BackFromPreview : std::uint8_t { Undoes, Keeps };

// The edit is kept with Done and taken back with Undo, and with Go Back where that undoes; each returns to the
// method's own menu.
SideMenuDef PreviewMenu(SideMenu id, SideMenu method, BackFromPreview backFromPreview = BackFromPreview::Undoes) {
    const auto undo = [] {
        Awg_ArbEditUndo(OutputOfMenu());
        Send();
    };
    MenuItemRecord back = GoBackKey(method);
    if (backFromPreview == BackFromPreview::Undoes) back.press = undo;
    return {
        .id = id,
        .title = N_("Preview"),
        .keys = {
            {{.label = N_("Undo"), .press = undo}, {.label = N_("Done"), .opens = method}, {}, {}, std::move(back)}}};
}

MenuItemRecord BackToMethods() { return GoBackKey(S::GeneratorArbFunctionEdit); }

SideMenuDef FunctionEditMenu() {
    std::vector<std::string> names;
    for (std::size_t m = 0; m < ListedMethods; ++m) names.emplace_back(Methods[m].name);
    return {.id = S::GeneratorArbFunctionEdit,
            .title = N_("Function Edit"),
            .keys = {{{.label = N_("Edit Method"),
                       .value = [] { return std::string(MethodOf(Editor().method).name); },
                       .list = FixedList(
                           names, [] { return int{Editor().method}; },
                           [](int row) { Editor().method = static_cast<std::uint8_t>(row); })},
                      {.label = N_("Action"),
                       // The scale works on the table as it stands, from a scale of 1.
                       .press =
                           [] {
                               if (MethodOf(Editor().method).menu == S::GeneratorArbScale) {
                                   Awg_ArbEditSaveUndo(OutputOfMenu());
                                   Editor().scaleTenths = UnitScaleTenths;
                               }
                               Awg_RequestPreviewRedraw();
                           },
                       .opens = [] { return MethodOf(Editor().method).menu; },
                       .knobKey = 1},
                      {},
                      {},
                      GoBackKey(S::GeneratorArbEditExisting)}}};
}

// An existing waveform is edited point by point, or by one of the methods.
SideMenuDef EditExistingMenu() {
    return {.id = S::GeneratorArbEditExisting,
            .title = N_("Edit Existing"),
            .keys = {{{.label = N_("Normal Edit"),
                       .press = Awg_RequestPreviewRedraw,
                       .opens = S::GeneratorArbPoint,
                       .knobKey = 1},
                      {.label = N_("Function Edit"), .opens = S::GeneratorArbFunctionEdit},
                      {},
                      {},
                      {}}}};
}

SideMenuDef LineMenu() {
    return {.id = S::GeneratorArbLine,
            .title = N_("Point / Line"),
            .keys = {{PointLevelKey(1, LineToggle, N_("Point"), N_("Level"), LineEnds),
                      RangeKey(N_("Length"), &AwgEditorSettings::lineLength), AdjustmentKey(),
                      PreviewKey(S::GeneratorArbLinePreview), BackToMethods()}}};
}

SideMenuDef DiagonalMenu() {
    return {.id = S::GeneratorArbDiagonal,
            .title = N_("Diagonal"),
            .keys = {{PointLevelKey(1, Diagonal1Toggle, N_("Point1"), N_("Level1"), DiagonalEnd1),
                      PointLevelKey(2, Diagonal2Toggle, N_("Point2"), N_("Level2"), DiagonalEnd2), AdjustmentKey(),
                      PreviewKey(S::GeneratorArbDiagonalPreview), BackToMethods()}}};
}

SideMenuDef ScaleMenu() {
    return {.id = S::GeneratorArbScale,
            .title = N_("Scale"),
            .keys = {{{.label = N_("Scale"),
                       .value = [] { return Format("%.1f", Editor().scaleTenths / 10.0); },
                       .knob = Knob()},
                      {},
                      {},
                      {},
                      BackToMethods()}}};
}

SideMenuDef CopyMenu() {
    return {.id = S::GeneratorArbCopy,
            .title = N_("Copy / Paste"),
            .keys = {{RangeKey(N_("Start"), &AwgEditorSettings::copyStart),
                      RangeKey(N_("Length"), &AwgEditorSettings::copyLength),
                      RangeKey(N_("Paste To"), &AwgEditorSettings::pasteTo), PreviewKey(S::GeneratorArbCopyPreview),
                      BackToMethods()}}};
}

SideMenuDef ClearMenu() {
    return {.id = S::GeneratorArbClear,
            .title = N_("Clear"),
            .keys = {{RangeKey(N_("Start"), &AwgEditorSettings::clearStart),
                      RangeKey(N_("Length"), &AwgEditorSettings::clearLength),
                      {.label = N_("Done"), .press = [] { Awg_ArbEditClear(AwgClearRange); }},
                      {.label = N_("All"), .press = [] { Awg_ArbEditClear(AwgClearAll); }},
                      BackToMethods()}}};
}

// The protected range is only shown: its keys change nothing.
SideMenuDef ProtectMenu() {
    return {.id = S::GeneratorArbProtect,
            .title = N_("Protect"),
            .keys = {{RangeKey(N_("Start"), &AwgEditorSettings::protectStart),
                      RangeKey(N_("Length"), &AwgEditorSettings::protectLength),
                      {.label = N_("Done"), .press = [] {}},
                      {.label = N_("All"), .press = [] {}},
                      BackToMethods()}}};
}

SideMenuDef PointMenu() {
    // Insert and Delete keep the count within its bounds and send the waveform.
    const auto change = [](void (*edit)(int output, int point)) {
        return [edit] {
            const int output = OutputOfMenu();
            edit(output, static_cast<int>(Editor().editPoint));
            Send();
            for (const int k : {1, 2, 3, 4}) Menu_RequestSideItemRedraw(k);
        };
    };
    return {.id = S::GeneratorArbPoint,
            .title = N_("Normal Edit"),
            .keys = {{RangeKey(N_("Point"), &AwgEditorSettings::editPoint),
                      {.label = N_("Level"),
                       .value = [] { return Format("%.3fV", double{LevelAt(Editor().editPoint)}); },
                       .knob = Knob()},
                      {.label = N_("Insert Point"),
                       .greyed = [] { return Editor().pointCount > AwgLargestTable - 1; },
                       .press = change(Awg_InsertPoint)},
                      {.label = N_("Delete Point"),
                       .greyed = [] { return Editor().pointCount < 3; },
                       .press = change(Awg_DeletePoint)},
                      GoBackKey(S::GeneratorArbEditExisting)}}};
}

SideMenuDef CreateMenu() {
    return {.id = S::GeneratorArbCreate,
            .title = N_("Create New"),
            .keys = {{RangeKey(N_("Initial Points"), &AwgEditorSettings::newPointCount),
                      {.label = N_("Function"),
                       .value =
                           [] {
                               constexpr std::array<const char*, 5> Names{N_("Sine"), N_("Square"), N_("Pulse"),
                                                                          N_("Ramp"), N_("Noise")};
                               return std::string(Names[std::min<std::size_t>(Editor().newShape, 4)]);
                           },
                       .list = FixedList(
                           {N_("Sine"), N_("Square"), N_("Pulse"), N_("Ramp"), N_("Noise")},
                           [] { return int{Editor().newShape}; },
                           [](int row) { Editor().newShape = static_cast<std::uint8_t>(row); })},
                      {.label = N_("OK"),
                       .press =
                           [] {
                               const int output = OutputOfMenu();
                               Awg_ResetEditParams(output);
                               Awg_GenerateShape(output);
                               Awg_ArbEditSaveUndo(output);
                               Send();
                               Menu_RequestSideItemRedraw(ArbKey::Value);
                           }},
                      {},
                      {}}}};
}

std::vector<std::string> SlotNames() { return {"Arb1", "Arb2", "Arb3", "Arb4"}; }

// The lines of the info panel that show a loaded waveform: both outputs' parameters and shapes, and the second
// output's title.
constexpr Flags<AwgPanel> ArbLoadedPanels = AwgPanel::TitleOutput2 | AwgPanel::ParamsOutput1 | AwgPanel::ParamsOutput2 |
                                            AwgPanel::ShapeOutput1 | AwgPanel::ShapeOutput2;

// The sources of a load, in the order of the list: the slots, the channels of this model, the references.
std::vector<int> LoadSources() {
    return Menu_ListedSourceCodes({.size = AwgLoadSourceCount, .available = Awg_IsArbSourceAvailable});
}

std::string SourceName(int source) {
    if (source < SlotCount) return Format("Arb%d", source + 1);
    if (source < SlotCount + MaxChannels) return Format("CH%d", source - SlotCount + 1);
    return Format("Ref%d", source - SlotCount - MaxChannels + 1);
}

// Whether a load from the file manager reads a .CSV rather than a .UAW file, per output; not kept over a restart.
std::array<bool, AwgOutputCount> LoadCsv{};
FileKind LoadFileKind() { return LoadCsv[static_cast<std::size_t>(OutputOfMenu())] ? FileKind::Csv : FileKind::Uaw; }

bool LoadFromFile() { return Editor().loadFromFile != 0; }

// An internal slot that no save has written holds no waveform of its own, whatever file may lie in its place.
bool SlotNeverSaved(int source) {
    return source < SlotCount && AwgSettingsBlock.coupling.arbSlotSaved[static_cast<std::size_t>(source)] == 0;
}
bool SaveToFile() { return Editor().saveToFile != 0; }

}  // namespace

int Recall_ArbWaveform() {
    const int output = OutputOfMenu();
    Awg_SelectChannel(output);
    if (!LoadFromFile() && SlotNeverSaved(Editor().loadSource)) {
        Msg_Show(Message::SaveNamedWaveformFirst, Format("Arb%d.UAW", Editor().loadSource + 1));
        return ArbRecallRefused;
    }
    bool loaded = false;
    {
        const SaveBusyScope busy;
        loaded = LoadFromFile()
                     ? Awg_LoadArbFile(output, Fm_RecallName(LoadFileKind()), LoadFileKind() == FileKind::Csv)
                     : Awg_LoadArbWave(output, Editor().loadSource);
    }
    Menu_RequestSideItemRedraw(ArbKey::FromFile);
    if (!loaded) return ArbRecallRefused;
    // The editor starts over on the loaded waveform, which the output then plays.
    Awg_ResetEditParams(output);
    Awg_SendFunction();
    Awg_ArbEditSaveUndo(output);
    AwgPanelRequest.raise(ArbLoadedPanels);
    // A file that was loaded but left a file error behind says so; otherwise the list it came from closes.
    if (Fm_ShowFileErrorMessage()) return ArbRecalled;
    Menu_RequestListClose();
    return ArbRecalled;
}

bool Save_ArbWaveform() {
    const int output = OutputOfMenu();
    Awg_SelectChannel(output);
    const int slot = std::min<int>(Editor().saveSlot, SlotCount - 1);
    if (SaveToFile()) FmCurrentFileName = Fm_SuggestedName(SaveName::Uaw);
    const std::string shown =
        SaveToFile() ? FmCurrentFolder.shownPathOf(FmCurrentFileName) : SlotNames()[static_cast<std::size_t>(slot)];
    bool saved = false;
    {
        const SaveBusyScope busy;
        Save_BeginProgress(Message::WaveformSavedToFile, shown);
        saved = Awg_SaveArbWaveform();
        Save_EndProgress();
    }
    if (!saved) {
        Fm_ShowFileErrorMessage();
        return false;
    }
    Menu_RequestSideItemRedraw(ArbKey::FromFile);
    Msg_Show(Message::WaveformSaved, shown);
    Fm_UpdateDefaultFileName(SaveName::Uaw);
    if (SaveToFile()) Fm_SelectNewestFile(FileKind::Uaw);
    return true;
}

namespace {

// The two keys on top choose between the list of the editor's sources or slots and a file of the file manager; the
// key's list opens or closes, and a key without one closes the list that is open.
void ChoosePlace(std::uint8_t& toFile, int key, bool hasList) {
    toFile = key == ArbKey::FromFile ? 1 : 0;
    if (hasList) {
        Menu_ToggleSideList(key);
    } else {
        Menu_RequestListClose();
    }
    Menu_RequestSideItemRedraw(ArbKey::FromList);
    Menu_RequestSideItemRedraw(ArbKey::FromFile);
}

constexpr std::array<const char*, 2> LoadFileKindNames{"Uaw", "Csv"};

std::string LoadSourceText(int entry) {
    const std::vector<int> sources = LoadSources();
    return entry >= 0 && entry < std::ssize(sources) ? SourceName(sources[static_cast<std::size_t>(entry)]) : "";
}
std::string LoadFileKindText(int entry) {
    return LoadFileKindNames[static_cast<std::size_t>(std::clamp<int>(entry, 0, LoadFileKindNames.size() - 1))];
}
std::string SaveSlotText(int entry) {
    return SlotNames()[static_cast<std::size_t>(std::clamp(entry, 0, SlotCount - 1))];
}

}  // namespace

void Awg_DrawArbLoadEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, LoadSourceText(entry)); }
void Awg_DrawArbFileEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, LoadFileKindText(entry)); }
void Awg_DrawArbSaveEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, SaveSlotText(entry)); }

namespace {

constexpr int SaveKey = 4, FileUtilitiesKey = 5;  // of the load and save menus

SideMenuDef LoadMenu() {
    // A file picked in File Utilities is loaded at once.
    Save_DeclareMenuFiles(S::GeneratorArbLoad, {.filter = LoadFileKind, .pick = [](const std::string& name) {
                                                    Fm_RecallName(LoadFileKind()) = name;
                                                    Editor().loadFromFile = 1;
                                                    Recall_Execute(RecallItem::ArbWaveform);
                                                }});
    return {.id = S::GeneratorArbLoad,
            .title = N_("Load Waveform"),
            .keys = {{{.label = N_("Source"),
                       .chosen = [] { return !LoadFromFile(); },
                       .value = [] { return SourceName(Editor().loadSource); },
                       .press = [] { ChoosePlace(Editor().loadFromFile, ArbKey::FromList, true); },
                       .list = {.count = [] { return static_cast<int>(LoadSources().size()); },
                                .index = [] { return int{Editor().loadSourceListPosition}; },
                                .text = LoadSourceText,
                                .choose =
                                    [](int row) {
                                        const std::vector<int> sources = LoadSources();
                                        const auto at =
                                            static_cast<std::size_t>(std::clamp<int>(row, 0, sources.size() - 1));
                                        Editor().loadSource = static_cast<std::uint8_t>(sources[at]);
                                        Editor().loadSourceListPosition = static_cast<std::uint8_t>(at);
                                    },
                                .drawText = Awg_DrawArbLoadEntry}},
                      {.label = N_("From File"),
                       .chosen = LoadFromFile,
                       .value = [] { return Fm_RecallName(LoadFileKind()); },
                       .press = [] { ChoosePlace(Editor().loadFromFile, ArbKey::FromFile, true); },
                       .list = {.count = static_cast<int>(LoadFileKindNames.size()),
                                .index = [] { return LoadCsv[static_cast<std::size_t>(OutputOfMenu())] ? 1 : 0; },
                                .text = LoadFileKindText,
                                .choose = [](int row) { LoadCsv[static_cast<std::size_t>(OutputOfMenu())] = row == 1; },
                                .drawText = Awg_DrawArbFileEntry}},
                      {},
                      {.label = N_("Recall Now"), .press = [] { Recall_Execute(RecallItem::ArbWaveform); }},
                      Save_FileUtilitiesMenuKey(S::GeneratorArbLoad, FileUtilitiesKey)}},
            // Without a file picked, the newest of each kind in the current folder is the one loaded.
            .opened = [] {
                for (const FileKind kind : {FileKind::Uaw, FileKind::Csv}) {
                    if (Fm_RecallName(kind).empty()) Fm_SelectNewestFile(kind);
                }
            }};
}

SideMenuDef SaveMenu() {
    // A file's name is asked for first, starting from the one suggested.
    Save_DeclareMenuFiles(S::GeneratorArbSave,
                          {.filter = FileKind::Uaw, .name = SaveName::Uaw, .toFile = SaveToFile, .save = [] {
                               Save_Execute(SaveItem::ArbWaveform);
                           }});
    return {.id = S::GeneratorArbSave,
            .title = N_("Save Waveform"),
            .keys = {{{.label = N_("Slot"),
                       .chosen = [] { return !SaveToFile(); },
                       .value = [] { return SlotNames()[std::min<std::size_t>(Editor().saveSlot, SlotCount - 1)]; },
                       .press = [] { ChoosePlace(Editor().saveToFile, ArbKey::FromList, true); },
                       .list = {.count = SlotCount,
                                .index = [] { return int{Editor().saveSlot}; },
                                .text = SaveSlotText,
                                .choose = [](int row) { Editor().saveSlot = static_cast<std::uint8_t>(row); },
                                .drawText = Awg_DrawArbSaveEntry}},
                      {.label = N_("To File"),
                       .chosen = SaveToFile,
                       .value = [] { return Fm_SuggestedName(SaveName::Uaw); },
                       .press = [] { ChoosePlace(Editor().saveToFile, ArbKey::FromFile, false); }},
                      {},
                      Save_SaveMenuKey(S::GeneratorArbSave, SaveKey),
                      Save_FileUtilitiesMenuKey(S::GeneratorArbSave, FileUtilitiesKey)}}};
}

BottomMenuDef EditorMenu(int output) {
    return {.id = output == 0 ? BottomMenu::ArbitraryCh1 : BottomMenu::ArbitraryCh2,
            .keys = {{{.label = N_("Edit Existing"), .opens = S::GeneratorArbEditExisting},
                      {.label = N_("Create New"), .opens = S::GeneratorArbCreate, .knobKey = 1},
                      {.label = N_("Load Waveform"), .press = Fm_RefreshDefaultFileNames, .opens = S::GeneratorArbLoad},
                      {},
                      {},
                      {.label = N_("Save Waveform"), .press = Fm_RefreshDefaultFileNames, .opens = S::GeneratorArbSave},
                      {.label = N_("Go Back"),
                       .press =
                           [output] {
                               const BottomMenu setup =
                                   output == 0 ? BottomMenu::GeneratorCh1 : BottomMenu::GeneratorCh2;
                               MenuState.optionKeyMenu = setup;
                               Menu_OpenAppMenu(setup);
                           }}}},
            .tab = Awg_OutputTab(output),
            .tabColour = Awg_OutputTabColour,
            .enter =
                [output] { Awg_EnterGeneratorMenu(output == 0 ? BottomMenu::ArbitraryCh1 : BottomMenu::ArbitraryCh2); },
            // The badge row gives the editor's picture the room; the waveform as it was entered is the undo copy.
            .opened =
                [output] {
                    MenuState.optionKeyMenu = output == 0 ? BottomMenu::ArbitraryCh1 : BottomMenu::ArbitraryCh2;
                    Awg_ArbEditSaveUndo(output);
                    PanelEraseFlags.raise(Panel::Generator);
                },
            .closed = [] { PanelPaintFlags.raise(Panel::Generator); }};
}

}  // namespace

void Awg_ArbEditRangeAction(int count, int key) {
    if (Menu_IsSideItemGreyed(key)) return;
    AwgEditorSettings& e = Editor();
    const int fine = Steps(count, false), adjusted = Steps(count, true);
    const auto within = [](std::int64_t value) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 1, Points()));
    };
    using namespace ArbKey;
    switch (MenuState.side) {
    case S::GeneratorArbLine:
        if (key == Start) StepEnd(LineToggle, LineEnds(), adjusted);
        if (key == Length) {
            std::int64_t l = std::int64_t{e.lineLength} - adjusted;
            l = l < 0 ? 0 : std::min(l, Points() - 1);
            if (e.linePoint + l > Points()) l = Points() - e.linePoint;
            e.lineLength = static_cast<std::uint32_t>(std::max<std::int64_t>(l, 0));
        }
        break;
    case S::GeneratorArbDiagonal:
        if (key == FirstEnd) StepEnd(Diagonal1Toggle, DiagonalEnd1(), adjusted);
        if (key == SecondEnd) StepEnd(Diagonal2Toggle, DiagonalEnd2(), adjusted);
        break;
    case S::GeneratorArbScale:
        if (key == Value) {
            // One tenth a turn, whatever its speed.
            const int sign = (count > 0) - (count < 0);
            e.scaleTenths = static_cast<std::uint8_t>(std::clamp(e.scaleTenths - sign, FewestTenths, MostTenths));
            Awg_ArbEditScale(Value);
        }
        break;
    case S::GeneratorArbCopy:
        if (key == Start) e.copyStart = StepStart(e.copyStart, e.copyLength, fine);
        if (key == Length) e.copyLength = StepLength(e.copyLength, e.copyStart, fine);
        if (key == PasteTo) e.pasteTo = within(std::int64_t{e.pasteTo} - fine);
        break;
    case S::GeneratorArbClear:
        if (key == Start) e.clearStart = StepStart(e.clearStart, e.clearLength, fine);
        if (key == Length) e.clearLength = StepLength(e.clearLength, e.clearStart, fine);
        break;
    default: break;  // the protected range is only shown
    }
}

void Awg_ArbEditValueStep(int count) {
    AwgEditorSettings& e = Editor();
    const int key = Menu_KnobKey();
    const int fine = Steps(count, false);
    const auto redraw = [](int lastKey) {
        for (int k = 1; k <= lastKey; ++k) Menu_RequestSideItemRedraw(k);
    };
    using namespace ArbKey;
    switch (MenuState.side) {
    case S::GeneratorArbLine:
    case S::GeneratorArbDiagonal:
    case S::GeneratorArbClear:
        if (key != Start && key != Length) return;
        Awg_ArbEditRangeAction(count, key);
        Awg_RequestPreviewRedraw();
        redraw(Length);
        break;
    case S::GeneratorArbScale:
        if (key != Value) return;
        Awg_ArbEditRangeAction(count, key);  // scales and sends
        Awg_RequestPreviewRedraw();
        redraw(Value);
        break;
    case S::GeneratorArbCopy:
        if (key < Start || key > PasteTo) return;
        Awg_ArbEditRangeAction(count, key);
        if (!Awg_RemoteApply) Awg_RequestPreviewRedraw();
        redraw(PasteTo);
        break;
    case S::GeneratorArbPoint:
        if (key == Index) {
            e.editPoint =
                static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{e.editPoint} - fine, 1, Points()));
            e.editLevel = LevelAt(e.editPoint);
        } else if (key == Level) {
            Awg_SetPoint(OutputOfMenu(), static_cast<int>(e.editPoint), StepLevel(LevelAt(e.editPoint), fine));
            Send();
        } else {
            return;
        }
        if (!Awg_RemoteApply) Awg_RequestPreviewRedraw();
        redraw(Level);
        break;
    case S::GeneratorArbCreate:
        if (key != Value) return;
        e.newPointCount = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(std::int64_t{e.newPointCount} - fine, FewestPoints, MostPoints));
        redraw(Value);
        break;
    default: break;
    }
}

bool Awg_ArbEditExecute() {
    const int output = OutputOfMenu();
    const AwgEditorSettings& e = Editor();
    const auto at = [](std::uint32_t point) { return static_cast<int>(point); };
    switch (MenuState.side) {
    case S::GeneratorArbLine: Awg_FillPoints(output, at(e.linePoint), at(e.lineLength), e.lineLevel); break;
    case S::GeneratorArbDiagonal:
        Awg_DrawLine(output, at(e.diagonalPoints[0]), e.diagonalLevels[0], at(e.diagonalPoints[1]),
                     e.diagonalLevels[1]);
        break;
    case S::GeneratorArbCopy:
        if (!Awg_CopyPoints(output, at(e.copyStart), at(e.copyLength), at(e.pasteTo))) return false;
        break;
    default: return false;
    }
    Send();
    return true;
}

void Awg_ArbEditClear(int kind) {
    const int output = OutputOfMenu();
    if (kind == AwgClearRange) {
        // A range clear cannot be undone: the cleared table becomes the undo copy.
        Awg_ClearPoints(output, static_cast<int>(Editor().clearStart), static_cast<int>(Editor().clearLength));
        Awg_ArbEditSaveUndo(output);
    } else if (kind == AwgClearAll) {
        Awg_ClearAllPoints(output);
    } else {
        return;
    }
    Send();
}

void Awg_ArbEditScale(int key) {
    if (MenuState.side != S::GeneratorArbScale || key != ArbKey::Value) return;
    Awg_ScalePoints(OutputOfMenu(), Editor().scaleTenths);
    Send();
}

std::string Awg_OutputTab(int output) { return output == 0 ? "G1" : "G2"; }

GrColour Awg_OutputTabColour() { return AwgBackend == AwgBackendKind::Companion ? Colour::Amber : Colour::Text; }

void Awg_RegisterArbMenus() {
    for (int output = 0; output < AwgOutputCount; ++output) Menu_Register(EditorMenu(output));
    for (const SideMenuDef& menu :
         {EditExistingMenu(), FunctionEditMenu(), LineMenu(), DiagonalMenu(), ScaleMenu(), CopyMenu(), ClearMenu(),
          ProtectMenu(), PointMenu(), CreateMenu(), LoadMenu(), SaveMenu(),
          PreviewMenu(S::GeneratorArbLinePreview, S::GeneratorArbLine),
          PreviewMenu(S::GeneratorArbDiagonalPreview, S::GeneratorArbDiagonal),
          PreviewMenu(S::GeneratorArbCopyPreview, S::GeneratorArbCopy),
          PreviewMenu(S::GeneratorArbScalePreview, S::GeneratorArbScale, BackFromPreview::Keeps)}) {
        Menu_Register(menu);
    }
}
