// The search menus: one bottom menu for each kind of event, and their side menus.
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "base/casts.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/presence.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/event_table.h"
#include "scope/search/search.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/search/search_setup.h"
#include "scope/search/segments.h"
#include "scope/trigger/search_level.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/screen_redraw.h"
#include "scope/ui/source_list.h"
#include "scope/ui/source_tags.h"
#include "scope/ui/value_entry.h"

namespace {

// By SearchType.
constexpr std::array TypeNames{N_("Edge"),     N_("Pulse Width"), N_("Runt"), N_("Rise & Fall"),
                               N_("FFT Peak"), N_("Logic"),       N_("Bus")};
constexpr std::array WhenSigns{"{greater}", "{less}", "{equal}", "{not-equal}"};

bool IsOff() { return !SearchSettings.on; }

// The sign of the time condition, then its time.
std::string ConditionText() {
    return std::string(WhenSigns[static_cast<std::size_t>(Index(SearchSettings.comparison))]) + " " +
           Trig_FormatTime(SearchSettings.timeLimit);
}

std::string TypeName() { return TypeNames[static_cast<std::size_t>(Index(SearchSettings.type))]; }

// The search-source list, by SearchSource code.
const SourceList SearchSources{.size = Index(SearchSource::D15) + 1, .available = Search_IsSourceAvailable};

void StepLevel(int count, LevelKind kind) {
    Trig_StepSearchLevel(-count, SearchSettings.source, kind);
    Search_ConditionChanged();
}

// The knob on the level of the threshold menu, and on the peaks' level.
void Search_KnobMenu138(int count) { StepLevel(count, LevelKind::Main); }

// The search level of the source, as the threshold keys show it under their label; on the single screen a digital
// channel has its logic threshold instead.
std::string LevelValue(LevelKind kind) {
    const SearchSource source = SearchSettings.source;
    if (source >= SearchSource::D0 && !Disp_IsSplitLayout())
        return Format("%.2fV", static_cast<double>(La_ThresholdVolts(Index(source) - Index(SearchSource::D0))));
    return Search_FormatLevelText(source, kind);
}

MenuItemRecord LevelKey(const char* label, LevelKind kind) {
    return {.label = label,
            .value = [kind] { return Search_FormatLevelText(SearchSettings.source, kind); },
            .knob = [kind](int count) { StepLevel(count, kind); }};
}

void DrawInSystemFont(const MenuCanvas& canvas, const MenuValueSpot& at, std::string_view text) {
    Menu_DrawValueTextInFont(canvas, at, text, Menu_SystemFont());
}

// The one level of the threshold menu, shown as the bottom menu's threshold key shows it: a search level in the
// system's fixed font, except in a split layout and for a digital channel's logic threshold.
MenuItemRecord ThresholdLevelKey() {
    MenuItemRecord key = LevelKey(N_("Level"), LevelKind::Main);
    key.value = [] { return LevelValue(LevelKind::Main); };
    key.drawValue = [](const MenuCanvas& canvas, const MenuValueSpot& at) {
        const std::string text = LevelValue(LevelKind::Main);
        if (Disp_IsSplitLayout() || SearchSettings.source >= SearchSource::D0)
            Menu_DrawValueText(canvas, at, text);
        else
            DrawInSystemFont(canvas, at, text);
    };
    return key;
}

// The high and low levels of the two-level menu, always in the system's fixed font.
MenuItemRecord TwoLevelKey(const char* label, LevelKind kind) {
    MenuItemRecord key = LevelKey(label, kind);
    key.drawValue = [kind](const MenuCanvas& canvas, const MenuValueSpot& at) {
        DrawInSystemFont(canvas, at, Search_FormatLevelText(SearchSettings.source, kind));
    };
    return key;
}

// "Set to TTL" with the level it sets under it, as the trigger's preset keys show it.
MenuItemRecord PresetKey(SearchLevelPreset preset, bool both) {
    const bool ttl = preset == SearchLevelPreset::Ttl;
    const auto press = [preset, both] {
        Search_SetLevel(preset, LevelKind::Main);
        if (both) Search_SetLevel(preset, LevelKind::Low);
    };
    return {.label = ttl ? N_("Set to TTL") : N_("Set to ECL"), .note = ttl ? "1.4V" : "-1.3V", .press = press};
}

// The spectrum view marks its own peaks: neither set-up can be handed over there.
bool IsSpectrumView() { return DisplayModeState == DisplayMode::Spectrum; }

// A peak search, or any search of the FFT waveform, has no trigger to become.
bool CannotCopyToTrigger() {
    const bool onFft = SearchSettings.type <= SearchType::FftPeak && SearchSettings.source == SearchSource::Math;
    return IsSpectrumView() || SearchSettings.type == SearchType::FftPeak || onFft;
}

// The delay, video and timeout triggers have no search of their kind, and the external input and the line have no
// samples to search.
bool CannotCopyFromTrigger() {
    const TriggerType type = Trigger.type;
    const bool unsearchedType =
        type == TriggerType::Delay || type == TriggerType::Video || type == TriggerType::Timeout;
    const bool unsampledSource = Trigger.source == TriggerSource::Ext || Trigger.source == TriggerSource::Line;
    return IsSpectrumView() || unsearchedType || (type <= TriggerType::PulseWidth && unsampledSource);
}

SideMenuDef OnOffMenu() {
    return {.id = SideMenu::Search,
            .title = N_("Search"),
            .keys = {{
                {.label = N_("Search"),
                 .choices = N_("Off|On"),
                 .choice = ChoiceOf(SearchSettings.on),
                 .press = [] { Search_SetOn(!SearchSettings.on); }},
                {.label = N_("Save All Marks"), .greyed = IsOff, .press = Search_MarkAllEvents},
                {.label = N_("Clear All Marks"), .greyed = IsOff, .press = Search_ClearMarks},
                {.label = N_("Copy Search to Trigger"),
                 .greyed = CannotCopyToTrigger,
                 .press = [] { Search_CopySettingsKey(CopyToTriggerKey); }},
                {.label = N_("Copy Trigger to Search"),
                 .greyed = CannotCopyFromTrigger,
                 .press = [] { Search_CopySettingsKey(CopyFromTriggerKey); }},
            }}};
}

// The types that the type list offers, in the order of their codes.
const SourceList ListedSearchTypes{.size = static_cast<int>(TypeNames.size()),
                                   .available = Search_IsListEntryAvailable};

constexpr int ListKey = 1;

// The knob over the open type list chooses each type it reaches, and the type's own bottom menu comes under the open
// list.
void Search_StepTypeList(int count) {
    if (Menu_ListKey() != ListKey) return;
    int code = Index(SearchSettings.type);
    int position = Menu_MapSourceListIndex(ListedSearchTypes, code, SourceListMap::PositionOfCode);
    if (!Menu_StepTriggerListKnob(count, ListKey, ListedSearchTypes, code, position)) return;
    const auto type = static_cast<SearchType>(code);
    Search_SelectType(type);
    Menu_SwitchBottomMenu(Search_TypeMenu(type));
}

// The knob over the open source list chooses each source it reaches.
void StepSearchSource(int count) {
    if (Menu_ListKey() != ListKey) return;
    int code = Index(SearchSettings.source);
    int position = Search_SourceListPosition(SearchSettings.source);
    Menu_StepTriggerListKnob(count, ListKey, SearchSources, code, position);
    if (code != Index(SearchSettings.source)) Search_SelectSource(static_cast<SearchSource>(code));
}

std::string TypeRowName(int code) { return TypeNames[static_cast<std::size_t>(code)]; }
std::string SourceRowName(int code) { return Menu_SearchSourceName(static_cast<SearchSource>(code)); }

// An entry of either of the two search lists, the types and the sources: the name of the code that the entry offers.
void Menu_DrawListImage135or136(const MenuCanvas& row, const SourceList& list, std::string (*name)(int code),
                                int entry) {
    Menu_DrawListRowText(row, name(Menu_ListedSourceCodeAt(list, entry)));
}

}  // namespace

void Menu_DrawSourceListImage(const MenuCanvas& row, int entry) {
    Menu_DrawListImage135or136(row, ListedSearchTypes, TypeRowName, entry);
}

// As the trigger's source list: a digital channel is its source box behind the rows' text position.
void Trig_DrawSourceEntry2(const MenuCanvas& row, int entry) {
    const int code = Menu_ListedSourceCodeAt(SearchSources, entry);
    if (code >= Index(SearchSource::D0) && code <= Index(SearchSource::D15))
        Menu_DrawListSourceBoxAt(row, ListTextLeft + ListSourceBoxOffset, code - Index(SearchSource::D0));
    else
        Menu_DrawListImage135or136(row, SearchSources, SourceRowName, entry);
}

namespace {

// The knob walks both lists through their menus' knobs, so the lists choose nothing themselves.
SideMenuDef TypeMenu() {
    MenuList list = SourceChoiceList(ListedSearchTypes, [] { return Index(SearchSettings.type); }, TypeRowName, {});
    list.drawText = Menu_DrawSourceListImage;
    return {.id = SideMenu::SearchType,
            .title = N_("Search Type"),
            .keys = {{{.label = N_("Type"), .value = TypeName, .list = list}}},
            .knob = Search_StepTypeList};
}

SideMenuDef SourceMenu() {
    MenuList list = SourceChoiceList(SearchSources, [] { return Index(SearchSettings.source); }, SourceRowName, {});
    list.choose = {};
    list.drawText = Trig_DrawSourceEntry2;
    list.width = ListSourceBoxListWidth;
    return {.id = SideMenu::SearchSource,
            .title = N_("Source"),
            .keys = {{{.label = N_("Source"),
                       .value = [] { return Menu_SearchSourceName(SearchSettings.source); },
                       .drawValue = Gui_DrawSearchSourceItem,
                       .list = list}}},
            .knob = StepSearchSource};
}

// The time of the search condition, also set digit by digit after the Select key; a press gives its key the knob.
ValueEntryRecord SearchTimeEntry;
constexpr int SearchTimeKey = 2;

// A preset or a typed time: stored as it is, then kept within the limits.
void SetTime(std::int64_t nanoseconds) {
    SearchSettings.timeLimit = nanoseconds;
    Search_ApplyTime(0);
}

// A press opens the time's presets, as a trigger time's does. The knob walks them while they are open, and otherwise
// steps the time by its decade.
void Search_KnobMenu137(int count) {
    const auto time = static_cast<double>(SearchSettings.timeLimit);
    if (Menu_ListKey() != SearchTimeKey) return Search_ApplyTime(-count);
    if (const double chosen = Menu_StepEntryValue(count, SearchTimeKey, time); chosen != time)
        SetTime(std::llround(chosen));
}

SideMenuDef WhenMenu() {
    SearchTimeEntry = TimeEntry(
        N_("When"), [] { return static_cast<double>(SearchSettings.timeLimit); },
        [](double time) { SetTime(std::llround(time)); });
    Menu_AddValueEntry(SearchTimeEntry);
    return {.id = SideMenu::SearchWhen,
            .title = N_("When"),
            .keys = {{
                {.choices = "{greater}|{less}|{equal}|{not-equal}",
                 .choice = ChoiceOf(SearchSettings.comparison),
                 .press =
                     [] {
                         Search_SetCondition(SearchSettings.comparison,
                                             Menu_NextKeyValue(SearchSettings.comparison, SearchComparison::Unequal));
                     }},
                {.label = N_("Time"), .value = ConditionText, .knob = Search_KnobMenu137, .entry = &SearchTimeEntry},
            }},
            .select = Menu_OpenValueEntry};
}

SideMenuDef ThresholdMenu() {
    MenuItemRecord level = ThresholdLevelKey();
    level.knob = Search_KnobMenu138;
    return {.id = SideMenu::SearchThreshold,
            .title = N_("Threshold"),
            .keys = {{level,
                      {},
                      PresetKey(SearchLevelPreset::Ttl, false),
                      PresetKey(SearchLevelPreset::Ecl, false),
                      {.label = N_("Set to 50%"), .press = [] { Search_SetLevelTo50(LevelKind::Main); }}}}};
}

SideMenuDef TwoThresholdsMenu() {
    return {.id = SideMenu::SearchTwoThresholds,
            .title = N_("Threshold"),
            .keys = {{TwoLevelKey(N_("High Level"), LevelKind::Main), TwoLevelKey(N_("Low Level"), LevelKind::Low),
                      PresetKey(SearchLevelPreset::Ttl, true), PresetKey(SearchLevelPreset::Ecl, true)}}};
}

// A third threshold page, which no search type leads to; it keeps its id and title.
SideMenuDef SpareThresholdMenu() { return {.id = SideMenu::SearchThresholdSpare, .title = N_("Threshold")}; }

MenuItemRecord CommonKey(int key) {
    switch (key) {
    case 0:
        return {.label = N_("Search"),
                .value = [] { return SearchSettings.on ? N_("On") : N_("Off"); },
                .opens = SideMenu::Search};
    case 1:
        return {.label = N_("Type"), .value = TypeName, .greyed = IsOff, .opens = SideMenu::SearchType, .knobKey = 1};
    default:
        return {.label = N_("Source"),
                .value = [] { return Menu_SearchSourceName(SearchSettings.source); },
                .drawValue = Menu_DrawSearchSourceBox,
                .greyed = IsOff,
                .opens = SideMenu::SearchSource,
                .knobKey = 1};
    }
}

template <class Field>
MenuItemRecord ChoiceKey(const char* label, const char* choices, Field& field, Field last) {
    return {.label = label, .choices = choices, .choice = ChoiceOf(field), .greyed = IsOff, .press = [&field, last] {
                Search_SetCondition(field, Menu_NextKeyValue(field, last));
            }};
}

MenuItemRecord WhenKey() {
    return {.label = N_("When"), .value = ConditionText, .greyed = IsOff, .opens = SideMenu::SearchWhen, .knobKey = 2};
}

// The threshold key of a bottom menu shows the level that its side menu sets; with two levels, both on two lines.
MenuItemRecord ThresholdKey(SideMenu menu, Dynamic<bool> greyed = IsOff) {
    const bool twoLevels = menu == SideMenu::SearchTwoThresholds;
    return {.label = N_("Threshold"),
            .value =
                [twoLevels] {
                    return twoLevels ? LevelValue(LevelKind::Main) + "\n" + LevelValue(LevelKind::Low)
                                     : LevelValue(LevelKind::Main);
                },
            .greyed = std::move(greyed),
            .opens = menu,
            .knobKey = 1};
}

// The threshold key of a search type's menu shows its levels in the system's fixed font, as figures that read alike in
// every language: one level, unless it is a digital channel's logic threshold; two only in the single window.
MenuItemRecord TypeThresholdKey(SideMenu menu, Dynamic<bool> greyed = IsOff) {
    MenuItemRecord key = ThresholdKey(menu, std::move(greyed));
    const bool twoLevels = menu == SideMenu::SearchTwoThresholds;
    key.drawValue = [twoLevels, text = key.value](const MenuCanvas& canvas, const MenuValueSpot& at) {
        const bool digitalThreshold = SearchSettings.source >= SearchSource::D0 && !Disp_IsSplitLayout();
        const bool systemFont = twoLevels ? !Disp_IsSplitLayout() : !digitalThreshold;
        if (systemFont)
            Menu_DrawValueTextInFont(canvas, at, text(), Menu_SystemFont());
        else
            Menu_DrawValueText(canvas, at, text());
    };
    return key;
}

// A digital channel has its logic threshold and no search level of its own.
bool IsOffOrDigital() { return IsOff() || SearchSettings.source >= SearchSource::D0; }
// The peaks above a level: with the highest so many the level plays no part.
bool IsOffOrMaxPeaks() { return IsOff() || SearchSettings.peakMethod == PeakMethod::MaxPeaks; }

MenuItemRecord EventTableKey(SideMenu table) { return {.label = N_("Event Table"), .greyed = IsOff, .opens = table}; }

std::string EventCountText() { return std::to_string(SearchState.total); }

}  // namespace

void Search_DrawEventCount(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawValueText(key, at, EventCountText(), Colour::Red);
}

namespace {

// The number of events that the last search found, in red while the search runs; the key does nothing.
MenuItemRecord EventCountKey() {
    return {.label = N_("Events"),
            .value = EventCountText,
            .valueColour = [] { return std::optional<GrColour>(Colour::Red); },
            .drawValue = Search_DrawEventCount,
            .greyed = IsOff};
}

// The peaks: the highest so many, or all above the level.
SideMenuDef PeakMethodMenu(SideMenu id) {
    return {.id = id,
            .title = N_("Method"),
            .keys = {{
                {.label = N_("Max Peaks"),
                 .chosen = WhenEquals(SearchSettings.peakMethod, PeakMethod::MaxPeaks),
                 .value = [] { return std::to_string(SearchSettings.peakCount); },
                 .press = [] { Search_PeakMethodKey(1); },
                 // One peak a knob event, however fast the knob turns. The level's lines go, as the level is no
                 // longer the one being set.
                 .knob =
                     [](int count) {
                         Search_SetPeakCount(SearchSettings.peakCount - Key_LimitCount(count));
                         Search_ClearLevelState();
                     }},
                {.label = N_("Level"),
                 .chosen = WhenEquals(SearchSettings.peakMethod, PeakMethod::Level),
                 .value = [] { return Search_FormatLevelText(SearchSettings.source); },
                 .press = [] { Search_PeakMethodKey(2); },
                 .knob = Search_KnobMenu138},
            }}};
}

// The FFT view shows the peaks of the FFT alone: no other search type can be chosen there.
MenuItemRecord TypeKeyOfFftPeak() {
    MenuItemRecord key = CommonKey(1);
    key.greyed = [] { return IsOff() || DisplayModeState == DisplayMode::Fft; };
    return key;
}

// The peaks are searched on the FFT waveform alone: its source key stays greyed, and so does the spectrum view's type
// key, which has no other type to offer.
MenuItemRecord AlwaysGreyed(MenuItemRecord key) {
    key.greyed = true;
    return key;
}

BottomMenuDef PeakMenu(BottomMenu id, SideMenu method, SideMenu table) {
    const bool spectrumView = id == BottomMenu::SearchSpectrumPeak;
    return {
        .id = id,
        .keys = {
            {CommonKey(0),
             spectrumView ? AlwaysGreyed(CommonKey(1)) : TypeKeyOfFftPeak(),
             AlwaysGreyed({.label = N_("Source")}),
             {.label = N_("Method"),
              .value = [] { return SearchSettings.peakMethod == PeakMethod::MaxPeaks ? N_("Max Peaks") : N_("Level"); },
              .greyed = IsOff,
              .opens = method,
              .knobKey = [] { return Index(SearchSettings.peakMethod) + 1; }},
             ThresholdKey(SideMenu::SearchThreshold, IsOffOrMaxPeaks),
             {.label = N_("Info"),
              .choices = N_("Mark|Peak"),
              .choice = ChoiceOf(SearchSettings.peakInfo),
              .greyed = IsOff,
              .press = [id] { Menu_TogglePeakStateInfo(id, PeakInfoKey); }},
             EventTableKey(table)}}};
}

// By SearchType, up to the last type that has a menu of its own here.
constexpr std::array HelpTopics{"SREG", "SRPW", "SRPR", "SRRF"};

// The edge search's menu has no event count; the searches with a time limit show it on key 7.
void RegisterBottom(SearchType type, MenuItemRecord fourth, MenuItemRecord fifth, MenuItemRecord sixth = {}) {
    Menu_Register(
        BottomMenuDef{.id = BottomMenu::SearchEdge + Index(type),
                      .keys = {{CommonKey(0), CommonKey(1), CommonKey(2), std::move(fourth), std::move(fifth),
                                std::move(sixth), type == SearchType::Edge ? MenuItemRecord{} : EventCountKey()}},
                      .helpTopic = HelpTopics[Index(type)]});
}

}  // namespace

// The searched sources that the list offers are those with a level: the channels of the model and math.
bool Search_IsSourceAvailable(int code) {
    const auto source = static_cast<SearchSource>(code);
    return (IsChannel(source) && Index(source) < Sys_AnalogChannelCount) || source == SearchSource::Math;
}

int Search_SourceListPosition(SearchSource source) {
    return Menu_MapSourceListIndex(SearchSources, Index(source), SourceListMap::PositionOfCode);
}

// The logic search needs the probe's channels; the others are always on offer.
bool Search_IsListEntryAvailable(int code) {
    if (static_cast<SearchType>(code) == SearchType::Logic) return HwPresence.laModule && LaChannelCount > 0;
    return code >= 0 && code < static_cast<int>(TypeNames.size());
}

// The marks of the peaks show where they are, or what they are; the whole screen shows them again, since their
// readouts lie over the waveforms.
void Menu_TogglePeakStateInfo(BottomMenu menu, int key) {
    if (Menu_IsBottomKeyGreyed(key)) return;
    Search_SetPeakInfo(SearchSettings.peakInfo == PeakInfo::Mark ? PeakInfo::Peak : PeakInfo::Mark);
    Menu_SelectBottomKey(menu, key);
    Gui_RequestScreenRedraw(ScreenRedraw::WithoutDialogs);
}

BottomMenu Search_TypeMenu(SearchType type) {
    return type == SearchType::Bus ? Bus_SearchMenuForBusType() : BottomMenu::SearchEdge + Index(type);
}

void Search_RegisterMenus() {
    RegisterBottom(
        SearchType::Edge,
        ChoiceKey(N_("Slope"), "{rising}|{falling}|{either-edge}", SearchSettings.edgeSlope, SearchSlope::Either),
        TypeThresholdKey(SideMenu::SearchThreshold, IsOffOrDigital));
    RegisterBottom(SearchType::PulseWidth,
                   ChoiceKey(N_("Polarity"), "{positive-pulse}|{negative-pulse}", SearchSettings.pulsePolarity,
                             SearchPolarity::Negative),
                   WhenKey(), TypeThresholdKey(SideMenu::SearchThreshold, IsOffOrDigital));
    RegisterBottom(SearchType::Runt,
                   ChoiceKey(N_("Polarity"), "{positive-runt}|{negative-runt}|{either-runt}",
                             SearchSettings.runtPolarity, SearchPolarity::Either),
                   WhenKey(), TypeThresholdKey(SideMenu::SearchTwoThresholds));
    RegisterBottom(SearchType::RiseFall,
                   ChoiceKey(N_("Slope"), "{slow-rise}|{slow-fall}|{slow-either}", SearchSettings.riseFallSlope,
                             SearchSlope::Either),
                   WhenKey(), TypeThresholdKey(SideMenu::SearchTwoThresholds));
    // The logic analyzer puts the pattern keys into the logic search's menu.
    Menu_Register(
        BottomMenuDef{.id = BottomMenu::SearchLogic, .keys = {{CommonKey(0), CommonKey(1)}}, .helpTopic = "SRLA"});
    Menu_Register(PeakMenu(BottomMenu::SearchFftPeak, SideMenu::SearchPeakMethod, SideMenu::SearchPeakTable));
    Menu_Register(PeakMenu(BottomMenu::SearchSpectrumPeak, SideMenu::SpectrumPeakMethod, SideMenu::SpectrumPeakTable));
    Search_RegisterEventTableMenus();
    for (SideMenuDef menu : {OnOffMenu(), TypeMenu(), SourceMenu(), WhenMenu(), ThresholdMenu(), TwoThresholdsMenu(),
                             PeakMethodMenu(SideMenu::SearchPeakMethod), PeakMethodMenu(SideMenu::SpectrumPeakMethod),
                             SpareThresholdMenu()})
        Menu_Register(std::move(menu));
    Seg_RegisterMenus();
}
