// The segment menu and its side menus: selecting and displaying segments.
#include <algorithm>
#include <array>

#include "base/casts.h"
#include "base/text.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/display/interface_colours.h"
#include "scope/display/label_names.h"
#include "scope/horizontal/run_control.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_save.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_stats.h"
#include "scope/search/segment_views.h"
#include "scope/search/segments.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/save_dispatch.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/ui/key_face.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/side_list.h"
#include "scope/ui/source_list.h"
#include "scope/ui/source_tags.h"
#include "scope/vertical/filter.h"

namespace {

// The key of the selection menu that has the knob when it opens; the presets work on whichever key has it.
constexpr int CurrentKey = 1, TotalKey = 2;
constexpr int AnalyzeKnobKey = 1;  // of the analysis menu

bool IsOff() { return !SegmentStatSettings.on; }
bool IsCapturing() { return SegmentStatSettings.on && Hor_IsRunning(); }
bool IsOffOrCapturing() { return IsOff() || IsCapturing(); }

// A fast turn moves through the segments by up to a hundred at a time.
int SegmentStep(int count) { return Key_CurveStep(KnobCurve::Steady100, count); }
// While the segments play, the knob also turns the play the way that it moves.
void StepCurrent(int count) {
    const int step = -SegmentStep(count);
    if (SegmentStatSettings.playing && step != 0) SegmentStatSettings.playStep = step > 0 ? 1 : 0;
    if (SegmentStatSettings.on) La_RequestSnapshot();  // as the segment play does, before the next segment
    Seg_ShowSegment(SegmentStatSettings.current + step);
}
void StepTotal(int count) { Seg_SetTotal(SegmentStatSettings.total - SegmentStep(count)); }

// Before segmented acquisition runs there is only the segment count to set.
bool NoSegmentToShow() { return IsOffOrCapturing() || SegmentStatSettings.captured == 0; }
bool NoLimitToSet() { return IsCapturing() || (IsOff() && Menu_KnobKey() == CurrentKey); }

// The presets go to whichever value has the knob.
void SetToLimit(bool highest) {
    if (Menu_KnobKey() == TotalKey) return Seg_SetTotal(highest ? Seg_MaxSegments() : 1);
    Seg_ShowSegment(highest ? SegmentStatSettings.captured : 1);
}

std::string CurrentText() { return Format("%d", SegmentStatSettings.current); }

std::string TimeText() {
    const std::string stamp = Seg_FormatTimeStamp(AcqSegState, SegmentStatSettings.current - 1);
    return stamp.empty() ? "-" : stamp;
}

void BackToAcquire() {
    MenuState.acquireKeyMenu = BottomMenu::Acquire;
    Menu_Open(BottomMenu::Acquire);
}

SideMenuDef SelectMenu() {
    return {.id = SideMenu::SelectSegments,
            .title = N_("Select Segments"),
            .keys = {{
                {.label = N_("Current Segment"), .value = CurrentText, .greyed = NoSegmentToShow, .knob = StepCurrent},
                {.label = N_("Segments"),
                 .value = [] { return std::to_string(SegmentStatSettings.total); },
                 .greyed = IsCapturing,
                 .knob = StepTotal},
                // Read only: the stamp is drawn in grey on the key itself.
                {.label = N_("Time Stamp"),
                 .value = TimeText,
                 .valueField = false,
                 .valueColour = std::optional(Colour::Grey),
                 .greyed = NoSegmentToShow},
                {.label = N_("Set to Max"), .greyed = NoLimitToSet, .press = [] { SetToLimit(true); }},
                {.label = N_("Set to Min"), .greyed = NoLimitToSet, .press = [] { SetToLimit(false); }},
            }}};
}

// The segments are analysed on the analog channels that are on; their statistics do not open while a channel filter
// is on.
bool NoChannelToAnalyse() { return IsCapturing() || !Seg_AnyChannelOn(); }
bool FilterInTheWay() { return IsCapturing() || (SegmentStatSettings.on && Chan_GetFilterEnableMask() != 0); }

SideMenuDef AnalyzeMenu() {
    return {.id = SideMenu::AnalyzeSegments,
            .title = N_("Analyze Seg"),
            .keys = {{
                {.label = N_("Display All"),
                 .choices = N_("Off|On"),
                 .choice = ChoiceOf(SegmentStatSettings.displayAll),
                 .greyed = NoChannelToAnalyse,
                 .press = [] { Seg_SetDisplayAll(!SegmentStatSettings.displayAll); }},
                {.label = N_("Statistics"), .greyed = FilterInTheWay, .opens = SideMenu::SegmentMeasure},
                {.label = N_("Information"), .greyed = IsCapturing, .press = Seg_ToggleInfoWindow},
            }}};
}

std::string ChannelName(int channel) { return Save_SlotName(SlotWord::Channel, channel + 1); }

// The save sources on offer: the analog channels of the model, then the digital channels of the probe.
int DigitalSaveSources() { return Hw_LaModulePresent() ? La_ModuleModel() : 0; }
// A digital channel is shown as its source box: blanks under it on a key, nothing in a list row.
bool IsDigitalSaveSource(int source) { return source >= SegmentSaveFirstDigital; }
std::string SaveSourceName(int source) { return IsDigitalSaveSource(source) ? std::string() : ChannelName(source); }
// A channel with a label shows it under its name: "CH2\n(CLK)".
std::string WithChannelLabel(int channel) {
    const LabelRecord& label = AnalogLabelTable[static_cast<std::size_t>(channel)];
    const std::string name = SaveSourceName(channel);
    return label.empty() ? name : name + "\n(" + std::string(label.text()) + ")";
}

// While segments are captured the box is drawn white, as the key is greyed.
void DrawSaveSourceValue(const MenuCanvas& key) {
    const int source = SaveRecallSettings.segmentSaveSource;
    if (IsDigitalSaveSource(source) && DigitalSaveSources() > 0)
        Menu_DrawKeySourceBox(key, source - SegmentSaveFirstDigital);
}
constexpr int SegmentSaveSourceCount = SegmentSaveFirstDigital + MaxDigitalChannels;
constexpr int SaveSourceKey = 1, RangeKey = 2, FileNameKey = 3, SaveKey = 4, FileUtilitiesKey = 5;  // of the save menu
constexpr int StartKey = 1, EndKey = 2;                                                             // of its range page

// The model's channels, and the digital channels of the probe that is plugged in.
bool Save_IsSegmentSourceAvailable(int source) {
    if (!IsDigitalSaveSource(source)) return source < Sys_AnalogChannelCount;
    return source - SegmentSaveFirstDigital < DigitalSaveSources();
}

const SourceList SegmentSaveSources{.size = SegmentSaveSourceCount, .available = Save_IsSegmentSourceAvailable};

// The list position of a segment save source and back.
int Save_SegmentPositionToSource(int position) {
    return Menu_MapSourceListIndex(SegmentSaveSources, position, SourceListMap::CodeAtPosition);
}
int Save_SegmentSourceToPosition(int source) {
    return Menu_MapSourceListIndex(SegmentSaveSources, source, SourceListMap::PositionOfCode);
}

// The segment save source of an entry of its pull-up list, whose page arrows are not entries.
int SegmentSaveSourceOf(int entry) {
    const int entries = static_cast<int>(Menu_ListedSourceCodes(SegmentSaveSources).size());
    return Save_SegmentPositionToSource(Menu_ListPositionOf(entries, entry));
}

}  // namespace

// A digital channel stands as its box, every other source as its name.
void Save_DrawSegSourceEntry(const MenuCanvas& row, int entry) {
    const int source = SegmentSaveSourceOf(entry);
    if (IsDigitalSaveSource(source)) return Menu_DrawListSourceBox(row, source - SegmentSaveFirstDigital);
    Menu_DrawListRowText(row, SaveSourceName(source));
}

namespace {

// The range key shows the first segment left of its middle and the last one right of it, each centred on its place,
// on the row of the value.
constexpr int StartSegmentX = 31;
constexpr int EndSegmentX = 87;
constexpr const char* RangeLabel = N_("Select Segments");
constexpr int RangeBoxWidth = 96;  // centred in the key, it holds both numbers

// Blanks as wide as the value box, which keep the value's row open.
std::string RangeRoom() {
    std::string room;
    while (Menu_LineWidth(MenuFonts().front(), room) < RangeBoxWidth) room += ' ';
    return room;
}

// A bound of the range above the number of segments captured is lowered to it, and kept so, before it is shown.
int LowerToCaptured(std::uint16_t& bound) {
    bound = static_cast<std::uint16_t>(std::min<int>(bound, std::max<int>(SegmentStatSettings.captured, 1)));
    return bound;
}

// The empty field of the range key, and the two numbers on it.
void DrawRange(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawValueText(key, at, RangeRoom());
    const GrColour colour = Menu_SetSideValueColours(key.greyed).foreground;
    for (const auto& [x, segment] : {std::pair{StartSegmentX, &SaveRecallSettings.segmentSaveStart},
                                     std::pair{EndSegmentX, &SaveRecallSettings.segmentSaveEnd}}) {
        const std::string text = std::to_string(LowerToCaptured(*segment));
        Menu_DrawLine(key.drawable, at.font, key.x + x - Menu_LineWidth(at.font, text) / 2, key.y + at.middle, text,
                      colour);
    }
}

// Segments a knob event moves by, for counts of 1 to 16: a quick turn runs through many captured segments.
constexpr std::array<int, 16> SegmentKnobSteps{1, 3, 5, 10, 20, 30, 40, 50, 60, 60, 70, 70, 80, 80, 100, 100};

int SegmentKnobStep(int magnitude) {
    return SegmentKnobSteps[static_cast<std::size_t>(std::clamp(magnitude, 1, 16) - 1)];
}

void SetSegmentSaveSource(int source) {
    SaveRecallSettings.segmentSaveSource = static_cast<std::uint8_t>(source);
    SaveRecallSettings.segmentSourceListPosition = static_cast<std::uint8_t>(Save_SegmentSourceToPosition(source));
    Trig_RefreshSoftKey1();  // a source box is drawn over a value that stays the same
}

void ChooseSegmentSaveSource(int entry) {
    const std::vector<int> codes = Menu_ListedSourceCodes(SegmentSaveSources);
    if (entry < 0 || entry >= std::ssize(codes)) return;
    SetSegmentSaveSource(codes[static_cast<std::size_t>(entry)]);
}

// What a key of the segment save menu shows: the channel, the room of the range, the file name.
std::string SaveSegmentsValueText(int key) {
    switch (key) {
    case SaveSourceKey: {
        const int source = SaveRecallSettings.segmentSaveSource;
        if (!IsDigitalSaveSource(source)) return WithChannelLabel(source);
        return DigitalSaveSources() > 0 ? Menu_SourceBoxRoom() : std::string();
    }
    case RangeKey: return RangeRoom();
    case FileNameKey: return Fm_SuggestedName(SaveName::Csv);
    default: return {};
    }
}

// The bounds of the range page: the first and the last segment saved.
std::string SegmentRangeValueText(int key) {
    const bool start = key == StartKey;
    if (!start && key != EndKey) return {};
    return std::to_string(
        LowerToCaptured(start ? SaveRecallSettings.segmentSaveStart : SaveRecallSettings.segmentSaveEnd));
}

}  // namespace

void Save_DrawSaveSegmentsValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    if (key == RangeKey) return DrawRange(canvas, at);
    Save_DrawValueText(canvas, at, SaveSegmentsValueText(key), Menu_LabelItemColour(SideMenu::SaveSegments, key));
    if (key == SaveSourceKey) DrawSaveSourceValue(canvas);
}

void Save_DrawSegmentRangeValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    Menu_DrawValueText(canvas, at, SegmentRangeValueText(key));
}

namespace {

MenuItemRecord SaveSegmentsKey(MenuItemRecord key, int number) {
    key.value = [number] { return SaveSegmentsValueText(number); };
    key.drawValue = Menu_ItemValuePainter(Save_DrawSaveSegmentsValue, number);
    return key;
}

// The save menus of the segments are closed to every key while segments are being captured, their way out included.
MenuItemRecord GreyedWhileCapturing(MenuItemRecord key) {
    key.greyed = IsCapturing;
    return key;
}

SideMenuDef SaveMenu() {
    Save_DeclareMenuFiles(SideMenu::SaveSegments,
                          {.filter = FileKind::Csv, .name = SaveName::Csv, .toFile = true, .save = [] {
                               Save_Execute(SaveItem::Segments);
                           }});
    MenuList sources = SourceChoiceList(SegmentSaveSources, [] { return int{SaveRecallSettings.segmentSaveSource}; },
                                        SaveSourceName, {});
    sources.drawText = Save_DrawSegSourceEntry;
    return {
        .id = SideMenu::SaveSegments,
        .title = N_("Save Segments"),
        .keys = {{
            SaveSegmentsKey({.label = N_("From"),
                             .greyed = IsCapturing,
                             .press = [] { Save_SourceKey(SideMenu::SaveSegments, SaveSourceKey); },
                             .list = sources},
                            SaveSourceKey),
            SaveSegmentsKey(
                {.label = RangeLabel, .greyed = IsCapturing, .opens = SideMenu::SaveSegmentsRange, .knobKey = StartKey},
                RangeKey),
            // Segments are saved as CSV files only: the key shows the file and is greyed, as there is nothing to
            // choose.
            SaveSegmentsKey({.label = N_("To File"), .chosen = true, .greyed = true}, FileNameKey),
            GreyedWhileCapturing(Save_SaveMenuKey(SideMenu::SaveSegments, SaveKey)),
            GreyedWhileCapturing(Save_FileUtilitiesMenuKey(SideMenu::SaveSegments, FileUtilitiesKey)),
        }},
        .knob = Save_SegmentSourceKnob,
        // Segments are saved as CSV only, so an LSF choice of the waveform save becomes the Detail form here.
        .opened = [] {
            if (SaveRecallSettings.waveformFileType == WaveformFileType::Lsf)
                Save_ChooseWaveFileType(WaveformFileType::DetailCsv);
        }};
}

// The presets move the bound whose key has the knob.
void SetKnobBoundPreset(bool upper) {
    if (const std::optional<SaveBound> bound = Seg_KnobSaveBound()) Seg_SetSaveBoundPreset(*bound, upper);
}

MenuItemRecord BoundKey(const char* label, SaveBound bound) {
    const int key = bound == SaveBound::Start ? StartKey : EndKey;
    return {.label = label,
            .value = [key] { return SegmentRangeValueText(key); },
            .drawValue = Menu_ItemValuePainter(Save_DrawSegmentRangeValue, key),
            .greyed = IsCapturing,
            .press = [bound] { Seg_SelectSaveBound(bound); },
            .knob = Save_SegmentRangeKnob};
}

SideMenuDef SaveRangeMenu() {
    return {.id = SideMenu::SaveSegmentsRange,
            .title = N_("Segments Select"),
            .keys = {{
                BoundKey(N_("Start"), SaveBound::Start),
                BoundKey(N_("End"), SaveBound::End),
                {.label = N_("Set to Min"), .greyed = IsCapturing, .press = [] { SetKnobBoundPreset(false); }},
                {.label = N_("Set to Max"), .greyed = IsCapturing, .press = [] { SetKnobBoundPreset(true); }},
                GreyedWhileCapturing(GoBackKey(SideMenu::SaveSegments)),
            }}};
}

BottomMenuDef SegmentsMenu() {
    return {
        .id = BottomMenu::Segments,
        .keys = {{
            {.label = N_("Segments"),
             .choices = N_("Off|On"),
             .choice = ChoiceOf(SegmentStatSettings.on),
             .press = [] { Seg_SetSegmentedOn(!SegmentStatSettings.on); }},
            {.label = N_("Capture"),
             .choices = N_("Run|Stop"),
             .choice = [] { return Hor_IsRunning() ? 0 : 1; },
             .greyed = IsOff,
             .press = [] { Hor_RunStop(RunRequest::Toggle); }},
            // The segment count is set before segmented acquisition is switched on; nothing is chosen while it runs.
            {.label = N_("Select Segments"),
             .greyed = IsCapturing,
             .opens = SideMenu::SelectSegments,
             .knobKey = TotalKey},
            // The analysis measures the items of the measurement list as it is now; its first key has the knob.
            {.label = N_("Analyze Segments"),
             .greyed = IsOffOrCapturing,
             .press = Seg_SyncMeasList,
             .opens = SideMenu::AnalyzeSegments,
             .knobKey = AnalyzeKnobKey},
            // The file name offered is the next free one of the folder as it is now.
            {.label = N_("Save Segments"),
             .greyed = IsOffOrCapturing,
             .press = Fm_RefreshDefaultFileNames,
             .opens = SideMenu::SaveSegments},
            {},
            {.label = N_("Go Back"), .press = BackToAcquire},
        }},
        .helpTopic = "AQSG"};
}

}  // namespace

void Seg_RegisterMenus() {
    Menu_Register(SegmentsMenu());
    Menu_Register(SelectMenu());
    Menu_Register(AnalyzeMenu());
    Menu_Register(SaveMenu());
    Menu_Register(SaveRangeMenu());
    Seg_RegisterStatisticsMenu();
}

// With a logic module's channels the knob walks the listed sources, page markers and all; without, the analog
// channels by their list positions.
void Save_SegmentSourceKnob(int count) {
    if (DigitalSaveSources() > 0) {
        Save_TurnKnobList(SaveSourceKey, count, ChooseSegmentSaveSource);
        return;
    }
    if (Save_KnobOwnerKey() != SaveSourceKey) return;
    int position = Save_SegmentSourceToPosition(SaveRecallSettings.segmentSaveSource);
    if (Menu_StepListValue(count, position)) SetSegmentSaveSource(Save_SegmentPositionToSource(position));
}

// The bound whose key has the knob on the range page; turning the knob forward lowers the segment number. The bound's
// key shows the new value.
void Save_SegmentRangeKnob(int count) {
    const std::optional<SaveBound> bound = Seg_KnobSaveBound();
    if (!bound) return;
    Seg_StepSaveBound(*bound, count > 0 ? -SegmentKnobStep(count) : SegmentKnobStep(-count));
    Menu_RequestSideItemRedraw(static_cast<int>(*bound));
}
