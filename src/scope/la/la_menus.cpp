// The logic analyzer's menus: the digital channels on and off, their thresholds by pod, the analog views and the
// height of the traces.
#include <algorithm>
#include <array>
#include <string>

#include "base/casts.h"
#include "base/text.h"
#include "platform/board/la_registers.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/requests.h"
#include "scope/bus/parallel_bus.h"
#include "scope/calibration/cal_tables.h"
#include "scope/core/key_state.h"
#include "scope/core/system_menus.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/label_names.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/hw/windows.h"
#include "scope/la/la_analog_view.h"
#include "scope/la/la_deskew_cal.h"
#include "scope/la/la_deskew_file.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_move.h"
#include "scope/la/la_pattern_menus.h"
#include "scope/la/la_probe.h"
#include "scope/la/la_tags.h"
#include "scope/la/la_threshold.h"
#include "scope/la/la_threshold_cal.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/search/segments.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/source_tags.h"
#include "scope/ui/threshold_presets.h"

namespace {

constexpr GrColour SampleRateTextColour = Rgb(85, 85, 85);  // dimmer than the other values: it is only shown

namespace la = platform::la;

LaSettingsRecord& La() { return LaSettingsBlock; }

// The keys of the digital channel menu.
enum class DigitalKey : std::uint8_t { Select = 1, Switch, LowPods, HighPods };

std::string ItemName(int item) {
    if (IsDigitalGroup(item)) return Format("D%d-D%d", item / 100 - 1, item % 100 - 1);
    return Format("D%d", item);
}

// The position of the selected channel, or of a group's first channel, as its row stands: "-2.00 div". Nothing for a
// channel that has no row.
std::string PositionItemText() {
    const int item = La().selectedItem;
    const int channel = IsDigitalGroup(item) ? item / 100 - 1 : item;
    if (!La_IsChannelShown(channel) || La_RowOfChannel(channel) < 0) return {};
    return Format("%.2f div", static_cast<double>(La_ChannelPositionDiv(channel)));
}

// The list of the selection key: the probe's channels, then the groups of the layout.
int ListCount() { return LaChannelCount + La().groupCount; }

int ListIndexOfSelection() {
    const int item = La().selectedItem;
    if (!IsDigitalGroup(item)) return item;
    for (int g = 0; g < La().groupCount; ++g)
        if (La().groups[g].code == item) return LaChannelCount + g;
    return 0;
}

int ListItem(int row) { return row < LaChannelCount ? row : La().groups[std::clamp(row - LaChannelCount, 0, 7)].code; }

std::string ListText(int row) {
    const int item = ListItem(row);
    if (IsDigitalGroup(item)) return Translate(N_("Group")) + "\t" + ItemName(item);
    return ItemName(item) + "\t" + (La().channels[item].on ? Translate(N_("On")) : "");
}

bool ItemOn(int item) {
    if (!IsDigitalGroup(item)) return La().channels[std::clamp(item, 0, MaxDigitalChannels - 1)].on;
    return La().channels[item % 100 - 1].on;
}

void Select(int item) {
    La().selectedItem = static_cast<std::uint16_t>(item);
    La().selectedOn = ItemOn(item);
    La_ApplyDisplayMode();
}

// A group's channels all go to the new state of its first.
void SwitchGroup() {
    const int code = La().selectedItem;
    auto& first = La().channels[code / 100 - 1];
    first.on = !first.on;
    const std::uint8_t on = first.on;
    int from = -1, to = -1;
    for (int i = 0; i < LayoutRows; ++i) {
        if (La().items[i] == code / 100 - 1 && from < 0) from = i;
        if (La().items[i] == code % 100 - 1) to = i;
    }
    for (int i = std::max(from, 0); from >= 0 && i <= to; ++i) {
        const int channel = La().items[i];
        if (channel < MaxDigitalChannels) La().channels[channel].on = La().channels[channel].selected = on;
    }
}

int GroupIndexOf(int code) {
    for (int g = 0; g < static_cast<int>(La().groups.size()); ++g)
        if (La().groups[g].code == code) return g;
    return -1;
}

// After a switch the selection moves on: to the next channel, or to the group that took the switched group's place.
void AdvanceSelection(int keptGroup) {
    const int last = LaChannelCount - 1;
    const int item = La().selectedItem;
    if (item > last) {
        La_ClearChannelGroups();
        La_BuildChannelGroups();
        const int g = std::max(keptGroup, 0);
        if (La().groups[g].code == 0) {
            La().selectedItem = static_cast<std::uint16_t>(g == 0 ? last : La().groups[g - 1].code);
        } else {
            La().selectedItem = La().groups[g].code;
        }
    } else if (item < last) {
        La().selectedItem = static_cast<std::uint16_t>(item + 1);
    }
    La().selectedOn = ItemOn(La().selectedItem);
}

// What follows every switch: the pods, the row modes, the selected source, the capture and the display; while a
// digital channel is on the knob's LED is lit, the delayed trigger goes back to edge and segmented memory is left.
void AfterSwitch() {
    La_UpdatePodSwitches();
    La_UpdateRowModeLimits();
    La_SelectDigitalSource();
    La_ApplyDigitalPath();
    La_ApplyDisplayMode();
    if (!HwPresence.laModule) return;
    Acq_RestartAndWait();
    const bool on = La_AnyDigitalChannelOn();
    Hor_SetEditLed(on);
    if (!on) return;
    if (Trigger.type == TriggerType::Delay) Trig_ResetToEdge();
    Seg_SetSegmentedOn(false);
}

}  // namespace

void La_DigitalMenuKey(int key) {
    const auto which = static_cast<DigitalKey>(key);
    if (which == DigitalKey::HighPods && LaChannelCount != MaxDigitalChannels) return;
    La_LeaveMoveMode(true);  // a side key acting in move mode commits the moved rows first
    const int kept = La().selectedItem;
    La_PlaceSelectedChannel();
    La_ApplyRowPositions();
    La_BuildItemList();
    int keptGroup = -1;
    if (IsDigitalGroup(kept)) {
        La_ClearChannelGroups();
        La_BuildChannelGroups();
        keptGroup = GroupIndexOf(kept);
    }
    switch (which) {
    case DigitalKey::Select: return Menu_ToggleSideList(key);
    case DigitalKey::Switch:
        if (IsDigitalGroup(kept)) {
            SwitchGroup();
        } else {
            auto& channel = La().channels[kept];
            channel.on = channel.selected = !channel.on;
        }
        La_PlaceSelectedChannel();
        La_ApplyRowPositions();
        La_BuildItemList();
        La_CountGroups();
        AdvanceSelection(keptGroup);
        break;
    case DigitalKey::LowPods: La_ToggleLowPod(); break;
    case DigitalKey::HighPods: La_ToggleHighPod(); break;
    }
    La_BuildItemList();
    La_CountGroups();
    La_ClearChannelGroups();
    La_BuildChannelGroups();
    AfterSwitch();
}

void La_SelectForMenu() { La_SelectDigitalSource(); }

void La_SwitchOnAllPods() {
    La_UpdatePodSwitches();
    if (!La().lowPodsOn) La_DigitalMenuKey(Index(DigitalKey::LowPods));
    if (LaChannelCount == MaxDigitalChannels && !La().highPodsOn) La_DigitalMenuKey(Index(DigitalKey::HighPods));
}

namespace {

constexpr std::array ThresholdPresetNames{N_("User"),      N_("TTL"), N_("5.0V CMOS"), N_("3.3V CMOS"),
                                          N_("2.5V CMOS"), N_("ECL"), N_("PECL"),      N_("0V")};
static_assert(ThresholdPresetNames.size() == ThresholdPresets.size());

}  // namespace

std::string La_ThresholdPresetName(int preset) { return ClampedAt(ThresholdPresetNames, preset); }

namespace {

int SelectedPod() { return std::clamp<int>(La().selectedPod, 0, std::max(LaChannelCount / 4, 1) - 1); }
std::string PodName(int pod) { return Format("D%d-D%d", 4 * pod + 3, 4 * pod); }
std::string VoltsText(int pod) { return Format("%.2fV", static_cast<double>(La_ThresholdVolts(4 * pod))); }

void SelectPod(int pod) {
    La().selectedPod = static_cast<std::uint8_t>(pod);
    La().userThreshold = La_ThresholdVolts(4 * pod);
}

int TriggerPod();

// The preset of a pod, shown by its level; the list names the families beside their levels.
MenuItemRecord ChoosePresetKey(int (*pod)()) {
    return {.label = N_("Choose Preset"),
            .value = [pod] { return Menu_PresetLabelText(La().thresholdPreset[pod()]); },
            .drawValue = [pod](const MenuCanvas& key,
                               const MenuValueSpot& at) { Menu_DrawPresetLabel(key, La().thresholdPreset[pod()], at); },
            .list = Menu_ThresholdPresetList([pod] { return int{La().thresholdPreset[pod()]}; },
                                             [pod](int preset) { La_ThresholdPresetKey(pod(), preset); },
                                             [] { return Format("%.2fV", static_cast<double>(La().userThreshold)); }),
            .ringed = true};
}

// The pin of the chosen pod with the boxes of its lowest and highest channel.
void DrawChosenPod(const MenuCanvas& key) {
    constexpr int BoxY = 40, LowestBoxX = 42, HighestBoxX = 68;
    constexpr GrXy Pin{33, 45};
    const int lowest = 4 * SelectedPod();
    La_DrawChannelMarker(key.drawable, {key.x + Pin.x, key.y + Pin.y}, 0);
    Gui_DrawSourceBox(key.drawable, lowest, key.x + LowestBoxX, key.y + BoxY, GreyedIf(key.greyed));
    Gui_DrawSourceBox(key.drawable, lowest + 3, key.x + HighestBoxX, key.y + BoxY, GreyedIf(key.greyed));
}

SideMenuDef ThresholdMenu() {
    return {
        .id = SideMenu::DigitalThresholds,
        .title = N_("Thresholds"),
        .keys = {{
            {.label = N_("Select"),
             .value = Menu_SourceBoxRoom(),
             .valueField = false,
             .draw = DrawChosenPod,
             .list = {.count = [] { return LaChannelCount / 4; },
                      .index = SelectedPod,
                      .text = [](int pod) { return PodName(pod) + "\t" + VoltsText(pod); },
                      .choose = SelectPod},
             .ringed = true},
            {.label = N_("Threshold"),
             .value = [] { return VoltsText(SelectedPod()); },
             .knob = [](int count) { La_SourceThresholdStep(-count, 4 * SelectedPod(), ThresholdAction::PodKnob); }},
            ChoosePresetKey(SelectedPod),
        }}};
}

// A key of a pod of eight channels shows the pin of a group with the boxes of the pod's highest and lowest channel.
void DrawPodKey(const MenuCanvas& key, int lowest) {
    constexpr int PodChannels = 8, BoxTop = 42, HighestBoxX = 42, LowestBoxX = 68;
    constexpr GrXy Pin{33, 47};
    La_DrawChannelMarker(key.drawable, {key.x + Pin.x, key.y + Pin.y}, 0);
    Gui_DrawSourceBox(key.drawable, lowest + PodChannels - 1, key.x + HighestBoxX, key.y + BoxTop,
                      GreyedIf(key.greyed));
    Gui_DrawSourceBox(key.drawable, lowest, key.x + LowestBoxX, key.y + BoxTop, GreyedIf(key.greyed));
}

// The Select key of the channel menu: the selected channel or row on its field, and its place in the order of the
// rows under it.
enum class SelectLine { Item, Position };
void La_DrawChannelSelectValue(const MenuCanvas& key, const MenuValueSpot& at, SelectLine line) {
    if (line == SelectLine::Item) return Menu_DrawValueText(key, at, Translate(ItemName(La().selectedItem)));
    Menu_DrawNoteText(key, at, Translate(PositionItemText()));
}

// One channel or row an event, however fast the knob turns; in select mode the channel menu follows the selection.
// With no channel on there is nothing to select or move. The traces are programmed again after every turn.
void La_KnobMenu122(int count) {
    if (!La_NoDigitalChannelOn()) {
        La_KnobStep(Key_LimitCount(count));
        if (La().moveMode != 1) Select(La().selectedItem);
    }
    La_ApplyDisplayMode();
}

// Select over the channel list confirms the channel or group that the knob reached in it, and closes the list.
void La_ChannelListKey(int key) {
    Select(ListItem(Menu_GetListEntry(key)));
    Menu_RequestListClose();
}

// The page of a probe of 8 channels, and the page of one of 16, which switches the upper pods as well.
enum class ChannelPage { Eight, Sixteen };

SideMenuDef ChannelMenu(ChannelPage page) {
    const auto onOff = [](auto state) {
        return MenuItemRecord{.choices = N_("On|Off"), .choice = [state] { return state() ? 0 : 1; }};
    };
    MenuItemRecord select{
        .label = N_("Select"),
        .value = [] { return ItemName(La().selectedItem); },
        .note = PositionItemText,
        .drawValue = [](const MenuCanvas& key,
                        const MenuValueSpot& at) { La_DrawChannelSelectValue(key, at, SelectLine::Item); },
        .drawNote = [](const MenuCanvas& key,
                       const MenuValueSpot& at) { La_DrawChannelSelectValue(key, at, SelectLine::Position); },
        .list = {.count = ListCount,
                 .index = ListIndexOfSelection,
                 .text = ListText,
                 .choose = [](int row) { Select(ListItem(row)); }},
        // Without the list, Select switches the move mode.
        .select = [] { La_ChannelListKey(1); }};
    MenuItemRecord item = onOff([] { return La().selectedOn != 0; });
    item.press = [] { La_DigitalMenuKey(Index(DigitalKey::Switch)); };
    MenuItemRecord low = onOff([] { return La().lowPodsOn != 0; });
    low.draw = [](const MenuCanvas& key) { DrawPodKey(key, 0); };
    low.press = [] { La_DigitalMenuKey(Index(DigitalKey::LowPods)); };
    MenuItemRecord high{};
    if (page == ChannelPage::Sixteen) {
        high = onOff([] { return La().highPodsOn != 0; });
        high.draw = [](const MenuCanvas& key) { DrawPodKey(key, 8); };
        high.press = [] { La_DigitalMenuKey(Index(DigitalKey::HighPods)); };
    }
    return {
        .id = SideMenu::DigitalChannels,
        .title = N_("D15-D0 On/Off"),
        // The label menu edits what the label file holds.
        .keys = {{select,
                  item,
                  low,
                  high,
                  {.label = N_("Edit Labels"), .press = Label_ReadDigitalLabels, .opens = SideMenu::DigitalEditLabel}}},
        .knob = La_KnobMenu122,
        .select = La_ToggleMoveMode,
        .opened =
            [] {
                La_Relayout();
                if (!La().selectHintPending) return;
                La().selectHintPending = 0;
                Msg_Show(Message::LaSelectKeyHint);
            },
        // The knob has a channel to move once one is on.
        .editLed = La_AnyDigitalChannelOn};
}

// What the knob changes on the analog-view key: the selected view's scale, or its position.
ViewKnob AnalogViewKnob = ViewKnob::Scale;
constexpr int AnalogViewKnobKey = 3;

// The two value lines of the knob key, the one that the knob changes on a field: "1.0 X" (the gain) at (59, 45) and
// "4.0 div" at (59, 63).
void La_DrawAnalogViewInfo(const MenuCanvas& key) {
    constexpr int Left = 59, LineHeight = 17, FieldMargin = 2;
    const int view = La().selectedView % AnalogViewCount;
    const std::array<std::pair<int, std::string>, 2> lines{{
        {45, Format("%.1f X", La().viewScale[static_cast<std::size_t>(view)] * ViewGainPerScale)},
        {63, Format("%.1f div", La().viewPosition[static_cast<std::size_t>(view)] / ViewCodesPerDivision)},
    }};
    const int knobLine = AnalogViewKnob == ViewKnob::Scale ? 0 : 1;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const GrBox box{key.x + Left - FieldMargin, key.y + lines[line].first - FieldMargin,
                        key.width - Left - FieldMargin, LineHeight};
        const int item = static_cast<int>(line);
        Menu_DrawValueField(key, box, Menu_SetValueHighlight(Menu_SetSideValueColours(key.greyed), knobLine, item));
        Menu_DrawText(key.drawable, box, lines[line].second, key.greyed ? GreyedKeyText : Colour::White);
    }
}

constexpr int AnalogViewListKey = 1;  // the key of the side menu that lists the two views

SideMenuDef AnalogViewMenu() {
    const auto view = [] { return int{La().selectedView}; };
    const auto refuse = [](ViewChange change) {
        if (change == ViewChange::ReferenceShown) Msg_Show(Message::LaNotInThisMode);
    };
    return {.id = SideMenu::DigitalAnalogView,
            .title = N_("Analog Waveform"),
            .keys = {{
                // The list of the two views, whose knob goes back to the view's scale or position when it closes.
                {.label = N_("Select"),
                 .choices = "A1|A2",
                 .choice = view,
                 .note = [] { return La().selectedView ? "(D15-D8)" : "(D7-D0)"; },
                 .list = {.count = [] { return AnalogViewCount; },
                          .index = view,
                          .text = [](int row) { return std::string(row == 0 ? "A1" : "A2"); },
                          .choose = [](int row) { La().selectedView = static_cast<std::uint8_t>(row); }},
                 .knobAfterList = AnalogViewKnobKey},
                {.choices = N_("On|Off"),
                 .choice = [view] { return La().viewOn[view()] ? 0 : 1; },
                 .press = [view, refuse] { refuse(La_SetAnalogViewOn(view(), !La().viewOn[view()])); }},
                // A press while the key has the knob turns it to the other value.
                {.label = [] { return AnalogViewKnob == ViewKnob::Scale ? N_("Scale") : N_("Position"); },
                 .draw = La_DrawAnalogViewInfo,
                 .press =
                     [] {
                         if (Menu_KnobKey() == AnalogViewKnobKey)
                             AnalogViewKnob = AnalogViewKnob == ViewKnob::Scale ? ViewKnob::Position : ViewKnob::Scale;
                         Menu_SetKnobKey(AnalogViewKnobKey);
                     },
                 // The panel's count is the opposite of the turn: a turn up raises the position and lowers the
                 // scale.
                 .knob =
                     [view](int count) {
                         La_AnalogViewKnobStep(view(), AnalogViewKnob, -count);
                         // The face of a drawn key does not tell a new value from the old one.
                         Menu_RequestSideItemRedraw(AnalogViewKnobKey);
                     }},
                {},
                // The label menu starts on the waveform chosen here, with the labels its file holds.
                {.label = N_("Edit Labels"),
                 .press =
                     [view] {
                         Label_ReadDigitalWaveLabels();
                         La().labelView = static_cast<std::uint8_t>(view());
                     },
                 .opens = SideMenu::AnalogViewEditLabel},
            }}};
}

// The analog-view key selects a shown view, the other one on each press while both are on.
void SelectShownAnalogView() {
    TraceSource& selected = DisplaySettings.selectedTrace;
    for (int view = 0; view < AnalogViewCount; ++view) {
        if (La().viewOn[view] && selected != AnalogViewSource(view)) {
            selected = AnalogViewSource(view);
            OverlayRefreshBits.raise(OverlayRefresh::PositionMarkers);
            return;
        }
    }
}

// The pod of the trigger's digital source, for its level and threshold menus.
int TriggerPod() {
    const int channel = static_cast<int>(Trigger.source) - static_cast<int>(TriggerSource::D0);
    return std::clamp(channel, 0, MaxDigitalChannels - 1) / 4;
}

// The knob of the level and threshold menus of a digital trigger source steps its pod's threshold; a rolling trace has
// no trigger, so the knob rests.
void Trig_BusThresholdKnob(int count) {
    if (!Hor_IsRolling()) La_SourceThresholdStep(-count, 4 * TriggerPod(), ThresholdAction::PodKnob);
}

SideMenuDef TriggerThresholdMenu(SideMenu id, const char* title) {
    return {.id = id,
            .title = title,
            .keys = {{
                {.label = title, .value = [] { return VoltsText(TriggerPod()); }, .knob = Trig_BusThresholdKnob},
                ChoosePresetKey(TriggerPod),
            }}};
}

// The XY view has no room for the digital traces.
void OpenMenu() {
    if (!Disp_IsSplitLayout() && Disp_IsXyMode()) return Msg_Show(Message::LaNotInThisMode);
    Opt_OpenOptionPage(BottomMenu::LogicAnalyzer);
    La_SelectForMenu();
}

// A deskew file's version and, at a timebase the tables cover, the coarse delays of both groups there.
MenuItemRecord DeskewInfoKey(const std::array<std::uint8_t, DeskewFileBytes>& file) {
    const auto coarse = [&file](int group) {
        return La_DeskewCoarse(file, DeskewKind::Edge, group, MainTimebase.index);
    };
    const auto covered = [] { return MainTimebase.index < DeskewTimebases; };
    return {.label = [&file] { return Format("ver: %d", La_DeskewVersion(file)); },
            .value = [=] { return covered() ? Format("mtb: %d, %d", MainTimebase.index, coarse(0)) : std::string(); },
            .note = [=] { return covered() ? Format("mtb: %d, %d", MainTimebase.index, coarse(1)) : std::string(); }};
}

// A 20-byte text block up to its first zero.
std::string BlockText(std::span<const std::uint8_t> block) {
    const auto end = std::ranges::find(block, std::uint8_t{0});
    return {block.begin(), end};
}

// "stored, computed" of a checksum.
std::string ChecksumPair(std::uint16_t stored, int kind) { return Format("%d, %d", stored, La_CalDataChecksum(kind)); }

std::uint16_t StoredChecksum(const std::array<std::uint8_t, DeskewFileBytes>& file) {
    return static_cast<std::uint16_t>(file[DeskewChecksumAt] | file[DeskewChecksumAt + 1] << 8);
}

// The service trims of the module's delays: a fine delay for D0-D1 (and the pairs that share its wiring) and the
// coarse delay, each written as it is turned. Their steps are 1 ns and 4 ns.
int FineTrim = 0, CoarseTrim = 0;
constexpr std::array FineTrimPairs{0, 3, 4, 7};
constexpr int NanosecondsPerCoarseStep = 4;

// One step a knob event, however fast the knob turns; as with every value of a knob, a positive count lowers them.
void StepFineTrim(int count) {
    FineTrim = std::clamp(FineTrim - Key_LimitCount(count), 0, la::MostFineDelay);
    for (const int pair : FineTrimPairs) PeriphRegs.write(la::FineDelay(pair), static_cast<std::uint32_t>(FineTrim));
}
void StepCoarseTrim(int count) {
    CoarseTrim = std::clamp(CoarseTrim - Key_LimitCount(count), la::LeastCoarseDelay, la::MostCoarseDelay);
    PeriphRegs.write(la::CoarseDelay, static_cast<std::uint32_t>(CoarseTrim));
}

// The module's page: its text ("Load Default" while its deskew tables are the defaults, as none was ever made), the
// stored and computed checksums of both deskew files, and the two delay trims.
SideMenuDef CardInfoMenu() {
    const auto present = [] { return HwPresence.laModule.load(); };
    return {.id = SideMenu::LaCardInfo,
            .title = N_("Information"),
            .keys = {{{.label =
                           [=] {
                               if (!present()) return std::string("Mivra Uninstall");
                               if (La_DeskewVersion(LaDeskewData) == 0) return std::string("Load Default");
                               return BlockText(std::span(LaDeskewData).first(DeskewTextBytes));
                           },
                       .value = [=] { return present() ? ChecksumPair(StoredChecksum(LaDeskewData), 0) : ""; },
                       .note = [=] { return present() ? ChecksumPair(StoredChecksum(LaDeskewOffsetData), 1) : ""; }},
                      {},
                      {.label = "D0-D1 fine", .value = [] { return Format("%d ns", FineTrim); }, .knob = StepFineTrim},
                      {.label = [] { return std::to_string(CoarseTrim); },
                       .value = [] { return Format("%d ns", NanosecondsPerCoarseStep * CoarseTrim); },
                       .knob = StepCoarseTrim},
                      GoBackKey(SideMenu::LaCal)}}};
}

// "%.4f, %d" of a pod's gain and offset.
std::string PodPair(int pod) {
    const auto p = static_cast<std::size_t>(pod);
    return Format("%.4f, %d", static_cast<double>(LaProbeCalibration.podGain[p]), LaProbeCalibration.podOffset[p]);
}

// The probe's page: its serial text, the stored and computed checksums of each memory, and each pod pair's gains
// and offsets.
SideMenuDef ProbeInfoMenu() {
    const auto present = [] { return LaChannelCount > 0; };
    const auto wide = [] { return LaChannelCount == MaxDigitalChannels; };
    const auto podKey = [=](int first, const char* name, auto shown) {
        return MenuItemRecord{.label = [=] { return shown() ? std::string(name) : std::string(); },
                              .value = [=] { return shown() ? PodPair(first) : std::string(); },
                              .note = [=] { return shown() ? PodPair(first + 1) : std::string(); }};
    };
    return {.id = SideMenu::LaProbeInfo,
            .title = N_("Information"),
            .keys = {{{.label = [=] { return present() ? BlockText(LaProbeCalibration.serial) : "Korim Uninstall"; },
                       .value = [=] { return present() ? ChecksumPair(LaProbeCalibration.storedChecksum1, 2) : ""; },
                       .note = [=] { return wide() ? ChecksumPair(LaProbeCalibration.storedChecksum2, 3) : ""; }},
                      podKey(0, "POD A", present),
                      podKey(2, "POD B", wide),
                      {},
                      GoBackKey(SideMenu::LaCal)}}};
}

// The service pages of the module and the probe.
void RegisterCalibrationMenus() {
    Menu_Register(
        SideMenuDef{.id = SideMenu::LaCal,
                    .title = N_("LA Cal"),
                    .keys = {{{.label = N_("LA Card Cal"), .note = "(Delay)", .opens = SideMenu::LaCardCal},
                              {.label = N_("LA Probe Cal"), .note = "(Threshold)", .opens = SideMenu::LaProbeCal},
                              {.label = "Delay Info.", .opens = SideMenu::LaCardInfo, .knobKey = 4},
                              {.label = "Probe Info.", .opens = SideMenu::LaProbeInfo},
                              GoBackKey(SideMenu::SystemPage4)}}});
    Menu_Register(CardInfoMenu());
    Menu_Register(ProbeInfoMenu());
    Menu_Register(SideMenuDef{.id = SideMenu::LaCardCal,
                              .title = N_("LA Card Cal"),
                              .keys = {{{.label = N_("Deskew Cal"), .press = La_DeskewCalibration},
                                        {},
                                        DeskewInfoKey(LaDeskewData),
                                        DeskewInfoKey(LaDeskewOffsetData),
                                        GoBackKey(SideMenu::LaCal)}}});
    Menu_Register(SideMenuDef{.id = SideMenu::LaProbeCal,
                              .title = N_("LA Probe Cal"),
                              .keys = {{{.label = N_("Threshold Cal"), .press = La_ThresholdCalibration},
                                        {},
                                        {},
                                        {},
                                        GoBackKey(SideMenu::LaCal)}}});
    Menu_RegisterKey(SideMenu::SystemPage4, ServicePageKey::LogicAnalyzerCal,
                     {.label = N_("LA Cal"), .hidden = [] { return !HwPresence.laModule; }, .opens = SideMenu::LaCal});
}

}  // namespace

void La_RegisterMenus() {
    RegisterCalibrationMenus();
    Bus_RegisterParallelMenus();
    Label_InitEditorGeometry();
    Label_RegisterEditorMenus();
    // The page follows the probe that is plugged in; without one, it stays as it was.
    Menu_RegisterPageVariants(SideMenu::DigitalChannels,
                              {ChannelMenu(ChannelPage::Eight), ChannelMenu(ChannelPage::Sixteen)}, [] {
                                  if (LaChannelCount == MaxDigitalChannels / 2) return Index(ChannelPage::Eight);
                                  if (LaChannelCount == MaxDigitalChannels) return Index(ChannelPage::Sixteen);
                                  return -1;
                              });
    Menu_Register(ThresholdMenu());
    Menu_Register(TriggerThresholdMenu(SideMenu::TriggerDigitalLevel, N_("Level")));
    Menu_Register(TriggerThresholdMenu(SideMenu::TriggerDigitalThreshold, N_("Threshold")));
    Menu_Register(AnalogViewMenu());
    La_RegisterPatternMenus();
    Menu_Register(BottomMenuDef{
        .id = BottomMenu::LogicAnalyzer,
        .keys = {{
            {.label = [] { return LaChannelCount == MaxDigitalChannels ? "D15-D0" : "D7-D0"; },
             .press = La_SelectForMenu,
             .opens = SideMenu::DigitalChannels},
            {.label = N_("Thresholds"), .opens = SideMenu::DigitalThresholds, .knobKey = 1},
            {},
            {.label = N_("Analog Waveform"),
             .press = SelectShownAnalogView,
             .opens = SideMenu::DigitalAnalogView,
             // While the view list is open the knob steps the list, and gets the key back when it closes.
             .knobKey = [] { return MenuKeyState[BottomMenu::LogicAnalyzer].listKey == AnalogViewListKey ? 0 : 3; }},
            // The heights that cannot hold the channels shown are grey.
            {.label = N_("Height"),
             .choices = "20|16|8",
             .choice = ChoiceOf(La().rowMode),
             .greyedChoices = [] { return La().rowModeLimits; },
             .press = La_RowModeKey},
            {.label = N_("Sample Rate"),
             .value = Acq_FormatSampleRate,
             .valueColour = std::optional(SampleRateTextColour)},
            {.label = N_("Back"), .press = [] { Opt_OpenOptionPage(BottomMenu::Options); }},
        }},
        .helpTopic = "OPLA",
    });
    // The logic analyzer holds the first key of the option menu, the generator the second.
    Menu_RegisterKey(BottomMenu::Options, OptionKey::LogicAnalyzer,
                     {.label = N_("Logic Analyzer"),
                      .greyed = [] { return !HwPresence.laModule || LaChannelCount == 0; },
                      .press = OpenMenu});
}
