// The timed-saving menu: start and stop, and the side menu of what is saved and how often.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "scope/apps/timed_save/timed_save.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/hw/presence.h"
#include "scope/script_apps/launcher.h"
#include "scope/seams/script_hooks.h"
#include "scope/seams/timed_save_hooks.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/source_list.h"
#include "scope/ui/source_tags.h"

namespace {

constexpr int ListedSources = TimedSaveSourceAll + 1;
constexpr int SaveKinds = 2;
constexpr int SourceKey = 1, SaveKindKey = 2, IntervalKey = 3, DurationKey = 4, FormatKey = 5;  // of the settings menu
constexpr std::array<const char*, SaveKinds> SaveKindNames{N_("Image"), N_("Waveform")};

bool IsActive() { return TimedSaveSettings.active != 0; }

std::string SourceName(int code) {
    if (code == TimedSaveSourceAll) return "All";
    if (code >= TimedSaveFirstDigital) return "D" + std::to_string(code - TimedSaveFirstDigital);
    return "CH" + std::to_string(code + 1);
}

std::string ClockText(const ClockTime& time) {
    std::array<char, 24> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d.%03ds", time.hours, time.minutes, time.seconds,
                  time.millis);
    return text.data();
}

bool IsDigital(int code) { return code >= TimedSaveFirstDigital && code <= TimedSaveLastDigital; }

// The channels of the model, the logic module's channels while it is plugged in, and all of them.
bool IsSourceAvailable(int code) {
    if (IsDigital(code)) return HwPresence.laModule && code - TimedSaveFirstDigital < LaChannelCount;
    return code < 2 || code > 3 || Sys_IsFourChannelModel();
}

const SourceList Sources{.size = ListedSources, .available = IsSourceAvailable};

// A waveform of a digital channel has no "Lsf" file: it is saved as a detailed CSV.
void KeepFormatForSource() {
    if (IsDigital(TimedSaveSettings.sourceCode) && SaveRecallSettings.waveformFileType == WaveformFileType::Lsf)
        SaveRecallSettings.waveformFileType = WaveformFileType::DetailCsv;
}

void ClampToSaveKind() {
    TimedSave_UpdateShortMinimum();
    Dlog_ClampTimeSettings();
    Dlog_SplitTimeSettings();
}

void ChooseSource(int code) {
    if (code != TimedSaveSettings.sourceCode) {
        TimedSaveSettings.sourceCode = static_cast<std::uint8_t>(code);
        TimedSaveSettings.sourceListPos =
            static_cast<std::uint8_t>(Menu_MapSourceListIndex(Sources, code, SourceListMap::PositionOfCode));
        KeepFormatForSource();
    }
    ClampToSaveKind();
}

// One entry a turn, stopping at the ends of the list, the way the open list moves: a turn clockwise moves its
// highlight up, whether the list is shown or not.
void StepSource(int count) {
    const int at = Menu_MapSourceListIndex(Sources, TimedSaveSettings.sourceCode, SourceListMap::PositionOfCode);
    int reached = at;
    ChooseSource(Menu_StepSourceList(SourceKey, Key_LimitCount(count), Sources, at, reached));
}

// A press shows or hides the key's list and gives the key the knob, which then steps its value with the list closed
// too: the menu remembers the key while its open list has the knob, and gives the knob back to it.
void TakeKnobWithList(int key) {
    Menu_ToggleSideList(key);
    Menu_SetKnobKey(key);
    Menu_AssignKnobForListKey(key);
}

// The source and the format keys show what the kind allows.
void StepSaveKind(int count) {
    int row = TimedSaveSettings.saveKind;
    if (!Menu_StepListValue(count, row)) return;
    TimedSaveSettings.saveKind = static_cast<std::uint8_t>(row);
    Menu_RequestSideItemRedraw(SourceKey);
    Menu_RequestSideItemRedraw(FormatKey);
}

constexpr std::array<const char*, 2> ImageFormatNames{"PNG", "BMP"};
constexpr std::array<const char*, 3> WaveformFormatNames{"Lsf", "Detail Csv", "Fast Csv"};

bool SavesImages() { return TimedSaveSettings.saveKind == 0; }

std::string FormatText() {
    const SaveRecallRecord& s = SaveRecallSettings;
    return SavesImages()
               ? ImageFormatNames[static_cast<std::size_t>(s.imageFormat) % ImageFormatNames.size()]
               : WaveformFormatNames[static_cast<std::size_t>(s.waveformFileType) % WaveformFormatNames.size()];
}

// A digital channel's waveform has no "Lsf" kind.
const SourceList WaveformFormats{.size = static_cast<int>(WaveformFormatNames.size()), .available = [](int code) {
                                     return code != 0 || !IsDigital(TimedSaveSettings.sourceCode);
                                 }};

}  // namespace

void TimedSave_DrawSourceListEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, SourceName(Menu_ListedSourceCodeAt(Sources, entry)));
}

namespace {

MenuList SourceRows() {
    MenuList list = SourceChoiceList(Sources, [] { return int{TimedSaveSettings.sourceCode}; }, SourceName, {});
    list.drawText = TimedSave_DrawSourceListEntry;
    return list;
}

// The formats of what is saved: the image formats, or the waveform file kinds that the source allows.
MenuList FormatList() {
    const MenuList waveforms = SourceChoiceList(
        WaveformFormats, [] { return static_cast<int>(SaveRecallSettings.waveformFileType); },
        [](int code) { return std::string(WaveformFormatNames[static_cast<std::size_t>(code)]); }, {});
    const MenuList images = Save_ImageFormatList(ChoiceOf(SaveRecallSettings.imageFormat), {});
    return {.count = [images, waveforms] { return SavesImages() ? images.count() : waveforms.count(); },
            .index = [images, waveforms] { return SavesImages() ? images.index() : waveforms.index(); },
            .text = [images, waveforms](int row) { return SavesImages() ? images.text(row) : waveforms.text(row); },
            // The waveform file kinds are drawn as the list's plain texts.
            .drawText =
                [images, waveforms](const MenuCanvas& canvas, int row) {
                    if (SavesImages()) return images.drawText(canvas, row);
                    Menu_DrawListRowText(canvas, waveforms.text(row));
                }};
}

// The format list moves one entry a turn; a digital channel's waveform starts at the detailed CSV.
void StepFormat(int count) {
    int row = Menu_GetListEntry(FormatKey);
    if (!Menu_StepListValue(count, row)) return;
    if (SavesImages()) {
        SaveRecallSettings.imageFormat = static_cast<ImageFormat>(row);
    } else {
        const std::vector<int> codes = Menu_ListedSourceCodes(WaveformFormats);
        if (row < std::ssize(codes))
            SaveRecallSettings.waveformFileType = static_cast<WaveformFileType>(codes[static_cast<std::size_t>(row)]);
    }
}

// The editors of the interval and the duration: hours and minutes on key 1, seconds and half seconds on key 2. A
// second press on the key that has the knob moves the knob to its other field.
constexpr int HourMinuteKey = 1, SecondKey = 2;
std::array<std::uint8_t, 4> KnobMarks{};  // of the interval's two keys, then of the duration's
constexpr int HalfSecondMs = 500;
constexpr int LastIntervalHour = 23, LastDurationHour = 999, LastMinute = 59;

std::uint8_t& MarkOf(bool interval, int key) {
    return KnobMarks[static_cast<std::size_t>((interval ? 0 : 2) + key - HourMinuteKey)];
}

void TimedSave_StepTimeField(bool interval, int key, int count) {
    ClockTime& time = interval ? TimedSaveTimes.interval : TimedSaveTimes.duration;
    const bool second = MarkOf(interval, key) != 0;
    const int step = Key_CurveStep(KnobCurve::Position650, count);
    const auto moved = [step](int value, int last) { return std::clamp(value - step, 0, last); };
    if (key == HourMinuteKey && !second)
        time.hours = static_cast<std::int16_t>(moved(time.hours, interval ? LastIntervalHour : LastDurationHour));
    if (key == HourMinuteKey && second) time.minutes = static_cast<std::uint8_t>(moved(time.minutes, LastMinute));
    if (key == SecondKey && !second) time.seconds = static_cast<std::uint8_t>(moved(time.seconds, LastMinute));
    if (key == SecondKey && second)
        time.millis =
            static_cast<std::int16_t>(std::clamp(time.millis - Key_LimitCount(step) * HalfSecondMs, 0, HalfSecondMs));
    (interval ? TimedSaveSettings.intervalSec : TimedSaveSettings.durationSec) = TimedSave_ClockSeconds(time);
}

std::string FieldsText(bool interval, int key) {
    const ClockTime& time = interval ? TimedSaveTimes.interval : TimedSaveTimes.duration;
    const int first = key == HourMinuteKey ? time.hours : time.seconds;
    const int second = key == HourMinuteKey ? time.minutes : time.millis;
    const bool marked = MarkOf(interval, key) != 0;
    const std::string a = std::to_string(first), b = std::to_string(second);
    return (marked ? a : "[" + a + "]") + "\n" + (marked ? "[" + b + "]" : b);
}

// A key of the time and format settings, whose value the application's item painter draws.
MenuItemRecord ItemTextKey(SideMenu menu, int key, MenuItemRecord definition);

MenuItemRecord ClockKey(SideMenu menu, const char* label, bool interval, int key) {
    return ItemTextKey(menu, key,
                       {.label = label,
                        .press =
                            [interval, key] {
                                if (Menu_KnobKey() == key) MarkOf(interval, key) ^= 1;
                                Menu_SetKnobKey(key);
                            },
                        .marked = true});
}

SideMenuDef ClockEditor(SideMenu id, const char* title, bool interval) {
    return {.id = id,
            .title = title,
            .keys = {{
                ClockKey(id, N_("Hour\nMinute"), interval, HourMinuteKey),
                ClockKey(id, N_("Second\nms"), interval, SecondKey),
                {},
                {.label = N_("Reset"),
                 .press =
                     [interval] {
                         const TimedSaveRecord defaults{};
                         if (interval) {
                             TimedSaveTimes.interval = DefaultInterval;
                             TimedSaveSettings.intervalSec = defaults.intervalSec;
                         } else {
                             TimedSaveTimes.duration = DefaultDuration;
                             TimedSaveSettings.durationSec = defaults.durationSec;
                         }
                     }},
                {.label = N_("Back"), .opens = SideMenu::DataLoggingSetup},
            }},
            .knob = TimedSave_KnobHook};
}

// Back to the application list that timed saving is started from.
void ReturnToApplications() {
    Menu_CloseAll();
    App_ReturnToLauncher();
}

// The texts of the setup's time and format keys and of the two clock editors' fields.
std::string ItemText(SideMenu menu, int key) {
    if (menu == SideMenu::DataLoggingInterval || menu == SideMenu::DataLoggingDuration)
        return key == HourMinuteKey || key == SecondKey ? FieldsText(menu == SideMenu::DataLoggingInterval, key) : "";
    if (menu != SideMenu::DataLoggingSetup) return {};
    switch (key) {
    case IntervalKey: return ClockText(TimedSaveTimes.interval);
    case DurationKey: return ClockText(TimedSaveTimes.duration);
    case FormatKey: return FormatText();
    default: return {};
    }
}

MenuItemRecord ItemTextKey(SideMenu menu, int key, MenuItemRecord definition) {
    definition.value = [menu, key] { return ItemText(menu, key); };
    definition.drawValue = [menu, key](const MenuCanvas& canvas, const MenuValueSpot& at) {
        TimedSave_DrawItemText(canvas, at, menu, key);
    };
    return definition;
}

}  // namespace

// A digital channel is its source box; while images are saved the source is unused, and the box turns white but
// keeps the channel's colour, so that the choice that waveforms will take stays readable.
void TimedSave_DrawSourceKey(const MenuCanvas& key, const MenuValueSpot& at) {
    const int code = TimedSaveSettings.sourceCode;
    if (!IsDigital(code)) return Menu_DrawValueText(key, at, SourceName(code));
    Menu_DrawValueSourceBox(key, at, code - TimedSaveFirstDigital,
                            key.greyed ? SourceBoxLook::Whitened : SourceBoxLook::Plain);
}

void TimedSave_DrawItemText(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key) {
    Menu_DrawValueText(canvas, at, ItemText(menu, key));
}

void TimedSave_KnobStep(int count, int key) {
    switch (key) {
    case SourceKey: StepSource(count); break;
    case SaveKindKey: StepSaveKind(count); break;
    case FormatKey: StepFormat(count); break;
    default: return;
    }
    ClampToSaveKind();
    Menu_RequestSideItemRedraw(IntervalKey);
    Menu_RequestSideItemRedraw(key);
}

void TimedSave_KnobHook(int count) {
    const int key = Menu_KnobKey();
    if (key != HourMinuteKey && key != SecondKey) return;
    TimedSave_StepTimeField(MenuState.side == SideMenu::DataLoggingInterval, key, count);
    Menu_RequestSideItemRedraw(key);
}

void TimedSave_RegisterMenus() {
    Menu_Register(BottomMenuDef{.id = BottomMenu::DataLogging,
                                .keys = {{
                                    {.label = N_("Data Logging"),
                                     .choices = N_("Off|On"),
                                     .choice = [] { return IsActive() ? 1 : 0; },
                                     .press = TimedSave_KeyAction},
                                    {.label = N_("Setup"), .greyed = IsActive, .opens = SideMenu::DataLoggingSetup},
                                    {},
                                    {.label = N_("File\nLocation"),
                                     .greyed = IsActive,
                                     .press = Fm_PrepareFileUtilities,
                                     .opens = SideMenu::FileUtilities},
                                    {},
                                    {},
                                    {.label = N_("Return"), .greyed = IsActive, .press = ReturnToApplications},
                                }}});
    Menu_Register(SideMenuDef{
        .id = SideMenu::DataLoggingSetup,
        .title = N_("Setup"),
        .keys = {{
            {.label = N_("Source"),
             .value = [] { return SourceName(TimedSaveSettings.sourceCode); },
             .drawValue = TimedSave_DrawSourceKey,
             .greyed = [] { return TimedSaveSettings.saveKind == 0; },
             .press = [] { TakeKnobWithList(SourceKey); },
             .list = SourceRows(),
             .knobAfterList = RememberedKnobKey,
             .marked = true},
            {.label = N_("Save"),
             .value = [] { return std::string(SaveKindNames[TimedSaveSettings.saveKind % SaveKinds]); },
             .press = [] { TakeKnobWithList(SaveKindKey); },
             .list = FixedList({SaveKindNames.begin(), SaveKindNames.end()}, ChoiceOf(TimedSaveSettings.saveKind), {}),
             .knobAfterList = RememberedKnobKey,
             .marked = true},
            ItemTextKey(SideMenu::DataLoggingSetup, IntervalKey,
                        {.label = N_("Interval"), .opens = SideMenu::DataLoggingInterval, .knobKey = HourMinuteKey}),
            ItemTextKey(SideMenu::DataLoggingSetup, DurationKey,
                        {.label = N_("Duration"), .opens = SideMenu::DataLoggingDuration, .knobKey = HourMinuteKey}),
            ItemTextKey(SideMenu::DataLoggingSetup, FormatKey,
                        {.label = N_("Format"),
                         .press = [] { TakeKnobWithList(FormatKey); },
                         .list = FormatList(),
                         .knobAfterList = RememberedKnobKey,
                         .marked = true}),
        }},
        // The open list, or else the key with the knob, moves its value.
        .knob = [](int count) { TimedSave_KnobStep(count, Menu_ListKey() != 0 ? Menu_ListKey() : Menu_KnobKey()); },
        .knobMemory = {.initial = IntervalKey, .rule = KnobMemoryRule::OnListOpenWithKnob},
    });
    Menu_Register(ClockEditor(SideMenu::DataLoggingInterval, N_("Interval"), true));
    Menu_Register(ClockEditor(SideMenu::DataLoggingDuration, N_("Duration"), false));
}
