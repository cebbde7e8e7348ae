#include "scope/measure/measure_menus.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/casts.h"
#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/hw/presence.h"
#include "scope/measure/item_names.h"
#include "scope/measure/measure.h"
#include "scope/measure/statistics.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/ui/key_face.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/ui/source_list.h"
#include "scope/ui/source_tags.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/source_availability.h"

namespace {

constexpr int SourceKey = 4;
constexpr int SecondSourceKey = 5;

// The bottom keys that show what the side menus set, and the statistics menu's switch.
constexpr int GatingBottomKey = 3, DisplayAllBottomKey = 4;
constexpr int StatisticsSwitchKey = 1;

constexpr int CodeOf(MeasSource source) { return static_cast<int>(source); }

// The full lists of the source keys, by measurement source code: the first source and the summary may be any
// source that can be measured, the logic module's digital channels included; the second source is an analog one.
const ::SourceList AnySources{.size = CodeOf(MeasSource::D15) + 1, .available = Chan_IsAnySource};
const ::SourceList AnalogSources{.size = CodeOf(MeasSource::Math) + 1, .available = Chan_IsAnalogOrMathSource};

std::string SourceName(MeasSource source) {
    if (source == MeasSource::Math) return "MATH";
    if (source == MeasSource::None) return Translate(N_("Off"));
    return Format("CH%d", static_cast<int>(source) + 1);
}

std::optional<int> DigitalChannelOf(MeasSource source) {
    if (source < MeasSource::D0 || source > MeasSource::D15) return std::nullopt;
    return static_cast<int>(source) - static_cast<int>(MeasSource::D0);
}

// A digital channel is shown as its source box, over the room that the key keeps for it.
std::string KeySourceName(MeasSource source) {
    return DigitalChannelOf(source) ? Menu_SourceBoxRoom() : SourceName(source);
}

// The source of a side key: an analog source is the key's value text on its field (KeySourceName); a digital
// channel is its box, over the blanks that keep the value's room.
void Menu_DrawMeasSourceBox(const MenuCanvas& key, MeasSource source) {
    if (const auto channel = DigitalChannelOf(source)) Menu_DrawKeySourceBox(key, *channel);
}

// A row of a source list: a digital channel is its box; the other sources are the row's text.
void DrawSourceListRow(const ::SourceList& sources, const MenuCanvas& row, int entry) {
    const std::vector<int> codes = Menu_ListedSourceCodes(sources);
    if (entry < 0 || entry >= std::ssize(codes)) return;
    if (const auto channel = DigitalChannelOf(static_cast<MeasSource>(codes[entry])))
        Menu_DrawListSourceBox(row, *channel);
}

// The knob walks these lists through Menu_StepSourceChoiceKnob, so they choose nothing themselves.
MenuList MeasSourceList(const ::SourceList& sources, Dynamic<int> current) {
    MenuList list = SourceChoiceList(sources, std::move(current),
                                     [](int code) {
                                         const auto source = static_cast<MeasSource>(code);
                                         return DigitalChannelOf(source) ? std::string() : SourceName(source);
                                     },
                                     {});
    list.choose = {};
    list.draw = [sources](const MenuCanvas& row, int entry) { DrawSourceListRow(sources, row, entry); };
    return list;
}

// The source itself while the list offers it, else the list's first.
int OfferedOrFirst(const ::SourceList& sources, int code) {
    const int position = Menu_MapSourceListIndex(sources, code, SourceListMap::PositionOfCode);
    return Menu_MapSourceListIndex(sources, position, SourceListMap::CodeAtPosition);
}

// The source list of a key of the Add menu. A digital channel is drawn as its box, which is not part of the key's
// face, so the knob draws the key again as it moves.
MenuList SourceKeyList(const ::SourceList& sources, const MeasSource& source) {
    return MeasSourceList(sources, [&source] { return CodeOf(source); });
}

}  // namespace

int Menu_StepSourceChoiceKnob(int step, int key, MeasSource& source, std::uint8_t& position) {
    const bool displayAll = MenuState.side == SideMenu::MeasureDisplayAll;
    if (!displayAll && MenuState.side != SideMenu::MeasureAdd) return 0;
    const ::SourceList& sources = key == SecondSourceKey ? AnalogSources : AnySources;
    int code = CodeOf(source);
    int at = position;
    if (!Menu_StepOpenSourceList(step, key, sources, code, at)) return displayAll ? -1 : 0;
    source = static_cast<MeasSource>(code);
    position = static_cast<std::uint8_t>(at);
    return 0;
}

namespace {

// A digital first source has only the time items, and of those only its five timings.
constexpr std::array DigitalTimeItems{MeasItemId::DigitalFrequency, MeasItemId::DigitalPeriod,
                                      MeasItemId::DigitalPositiveWidth, MeasItemId::DigitalNegativeWidth,
                                      MeasItemId::DigitalDutyCycle};

bool IsDigitalFirstSource() { return DigitalChannelOf(MeasSourceChoice.source).has_value(); }

// The items that a group lists for a first source.
std::span<const MeasItemId> ItemsOf(MeasItemGroup group, MeasSource source) {
    if (group == MeasItemGroup::Time && DigitalChannelOf(source)) return DigitalTimeItems;
    return Meas_GroupItems(group);
}
std::span<const MeasItemId> ItemsOf(MeasItemGroup group) { return ItemsOf(group, MeasSourceChoice.source); }

// The entry chosen in an item list. A digital first source has a time list of its own, with its own choice, so that
// going between analog and digital sources keeps what was chosen in each.
using ItemPosition = std::uint8_t& (*)();
std::uint8_t& AmplitudeItem() { return MeasItemChoice.amplitudeItem; }
std::uint8_t& TimeItem() { return IsDigitalFirstSource() ? MeasItemChoice.digitalTimeItem : MeasItemChoice.timeItem; }
std::uint8_t& TwoSourceItem() { return MeasItemChoice.twoSourceItem; }

// The measurements are taken again for what changed, also while the acquisition is stopped.
void Refresh() {
    Meas_StoreSelectionInSetup();
    PanelPaintFlags.raise(Panel::MeasBars);
    PanelEraseFlags.raise(Panel::MeasBars);
    Acq_RepublishAndWait();
}

// Where the add menu's item rows start, from the list's left.
constexpr int ItemRowLeft = 8;

MenuList ItemList(MeasItemGroup group, ItemPosition position) {
    return {
        .count = [group] { return static_cast<int>(ItemsOf(group).size()); },
        .index = [position] { return int{position()}; },
        .text = [group](int row) { return Translate(Meas_ItemName(ItemsOf(group)[static_cast<std::size_t>(row)])); },
        .choose = [position](int row) { position() = static_cast<std::uint8_t>(row); },
        .drawText = [group](const MenuCanvas& row,
                            int entry) { Menu_DrawMeasItemLabel(row, entry, MeasSource::Ch1, group, ItemRowLeft); }};
}

// The entry that the key shows and adds: a position read from a setup of another instrument may lie past the list.
std::size_t ShownItem(MeasItemGroup group, ItemPosition position) { return position() % ItemsOf(group).size(); }

MenuItemRecord ItemKey(int key, const char* label, MeasItemGroup group, ItemPosition position) {
    return {.label = label,
            .value = [group, position] { return Translate(Meas_ItemName(ItemsOf(group)[ShownItem(group, position)])); },
            .press = [key] { Menu_MeasAddKey(SideMenu::MeasureAdd, key); },
            .list = ItemList(group, position),
            // The list stays open for the next item. The statistics table takes a row for the new one, and the
            // list is laid over it again.
            .select =
                [key, group, position] {
                    const bool added = Meas_AddSelected(
                        group, static_cast<int>(ShownItem(group, position)), MeasSourceChoice.source,
                        group == MeasItemGroup::TwoSource ? MeasSourceChoice.secondSource : MeasSource::None);
                    if (!added || !MeasOptions.statisticsOn) return;
                    Meas_CloseStatisticsPanel();
                    Menu_RequestListReopen(key);
                }};
}

// The split layouts measure one source a window, so they have no pairs and no sources to choose. Otherwise the
// item lists and the second source's list exclude each other while one is open, and a digital first source has only
// its time items.
bool IsItemListBlocked() { return Menu_ListKey() == SecondSourceKey; }
bool IsSecondSourceBlocked() { return Disp_IsSplitLayout() || Menu_ListKey() == 1 || Menu_ListKey() == 2; }

// The add menu's page for an analog first source (a channel, a reference or math), and its page for a digital one,
// which has neither amplitude items nor pairs.
enum class AddPage { Analog, Digital };

// The knob over the open list of a source key. The list keeps the position of its source; a source that the list no
// longer offers starts from the first entry.
void StepAddSource(int count) {
    const int key = Menu_ListKey();
    if (key != SourceKey && key != SecondSourceKey) return;
    const bool first = key == SourceKey;
    MeasSource& source = first ? MeasSourceChoice.source : MeasSourceChoice.secondSource;
    std::uint8_t& position = first ? MeasSourceChoice.sourceListPosition : MeasSourceChoice.secondSourceListPosition;
    position = static_cast<std::uint8_t>(
        Menu_MapSourceListIndex(first ? AnySources : AnalogSources, CodeOf(source), SourceListMap::PositionOfCode));
    Menu_StepSourceChoiceKnob(count, key, source, position);
}

}  // namespace

// Each key opens or closes its list: the items on keys 1 to 3, the sources on keys 4 and 5. The item keys and Source2
// grey each other while one of their lists is open, so those three are painted again. A greyed key never gets here.
void Menu_MeasAddKey(SideMenu menu, int key) {
    if (menu != SideMenu::MeasureAdd) return;
    Menu_ToggleSideList(key);
    for (const int item : {1, 2, SecondSourceKey}) Menu_RequestSideItemRedraw(item);
}

namespace {

SideMenuDef AddMenu(AddPage page) {
    const bool digital = page == AddPage::Digital;
    MenuItemRecord amplitude = ItemKey(1, N_("Voltage/Current"), MeasItemGroup::Amplitude, AmplitudeItem);
    amplitude.greyed = [digital] { return !Disp_IsSplitLayout() && (digital || IsItemListBlocked()); };
    MenuItemRecord time = ItemKey(2, N_("Time"), MeasItemGroup::Time, TimeItem);
    time.greyed = [] { return !Disp_IsSplitLayout() && IsItemListBlocked(); };
    MenuItemRecord delay = ItemKey(3, N_("Delay"), MeasItemGroup::TwoSource, TwoSourceItem);
    delay.greyed = [digital] { return digital || Disp_IsSplitLayout(); };
    return {.id = SideMenu::MeasureAdd,
            .title = N_("Add"),
            .keys = {{
                amplitude,
                time,
                delay,
                {.label = N_("Source1"),
                 .value = [] { return KeySourceName(MeasSourceChoice.source); },
                 .draw = [](const MenuCanvas& key) { Menu_DrawMeasSourceBox(key, MeasSourceChoice.source); },
                 .greyed = Disp_IsSplitLayout,
                 .press = [] { Menu_MeasAddKey(SideMenu::MeasureAdd, SourceKey); },
                 .list = SourceKeyList(AnySources, MeasSourceChoice.source)},
                {.label = N_("Source2"),
                 .value = [] { return KeySourceName(MeasSourceChoice.secondSource); },
                 .draw = [](const MenuCanvas& key) { Menu_DrawMeasSourceBox(key, MeasSourceChoice.secondSource); },
                 .greyed = [digital] { return digital || IsSecondSourceBlocked(); },
                 .press = [] { Menu_MeasAddKey(SideMenu::MeasureAdd, SecondSourceKey); },
                 .list = SourceKeyList(AnalogSources, MeasSourceChoice.secondSource)},
            }},
            .knob = StepAddSource};
}

// The tag that stands for a source in the measurement lists, in the source's colour; empty for none.
std::string SourceTag(MeasSource source) {
    const int code = static_cast<int>(source);
    if (source <= MeasSource::Ch4) return Format("{ch%d}", code + 1);
    if (source <= MeasSource::Ref4) return Format("{ref%d}", code - static_cast<int>(MeasSource::Ref1) + 1);
    if (source == MeasSource::Math) return "{math}";
    if (source >= MeasSource::D0 && source <= MeasSource::D15)
        return Format("{d%d}", code - static_cast<int>(MeasSource::D0));
    if (source >= MeasSource::SecondD0 && source <= MeasSource::SecondD15)
        return Format("{d%d}", code - static_cast<int>(MeasSource::SecondD0));
    return {};
}

constexpr int RowInset = 7;  // the first source tag from the row's left edge
constexpr int RowGap = 4;    // between the tags and the name

int RowMiddle(const MenuCanvas& row) { return row.y + row.height / 2; }

// Draws a tag at x and gives the x after it.
int DrawTag(const MenuCanvas& row, int x, MeasSource source) {
    const std::string tag = SourceTag(source);
    const MenuFont font = MenuFonts().front();
    Menu_DrawLine(row.drawable, font, x, RowMiddle(row), tag, Colour::White);
    return x + Menu_LineWidth(font, tag);
}

}  // namespace

// The sources of a measurement row: the first one's tag and, for a pair with an analog second source, the second
// one's beside it. Gives the x after them.
int Menu_DrawMeasSources(const MenuCanvas& row, MeasSource first, MeasSource second) {
    int x = DrawTag(row, row.x + RowInset, first);
    const bool digitalFirst = first >= MeasSource::D0 && first <= MeasSource::D15;
    if (!digitalFirst && second <= MeasSource::Math) x = DrawTag(row, x + 1, second);
    return x;
}

namespace {

void DrawItemName(const MenuCanvas& row, MeasItemId item, int x) {
    Menu_DrawLine(row.drawable, MenuFonts().front(), x, RowMiddle(row), Translate(Meas_ItemName(item)), Colour::White);
}

}  // namespace

// The remove and segment menus name the row's own first source; the add menu lists the items of the source it has
// chosen.
void Menu_DrawMeasItemLabel(const MenuCanvas& row, int item, MeasSource source, MeasItemGroup group, int x) {
    const bool ownSource = MenuState.side == SideMenu::MeasureRemove || MenuState.side == SideMenu::SegmentMeasure;
    const std::span<const MeasItemId> items = ItemsOf(group, ownSource ? source : MeasSourceChoice.source);
    if (item >= 0 && item < std::ssize(items)) DrawItemName(row, items[static_cast<std::size_t>(item)], x);
}

void Menu_DrawSelectedMeasName(const MenuCanvas& row, const MeasListEntry& entry, int x) {
    const std::span<const MeasItemId> items = ItemsOf(entry.group, entry.source);
    // An entry whose item its group does not list, as from another instrument's setup, is still named.
    const auto found = std::ranges::find(items, entry.item);
    if (found == items.end()) return DrawItemName(row, entry.item, x);
    Menu_DrawMeasItemLabel(row, static_cast<int>(found - items.begin()), entry.source, entry.group, x);
}

void Menu_DrawMeasEntryRow(const MenuCanvas& row, const MeasListEntry& entry) {
    const int x = Menu_DrawMeasSources(row, entry.source,
                                       entry.group == MeasItemGroup::TwoSource ? entry.secondSource : MeasSource::None);
    Menu_DrawSelectedMeasName(row, entry, x + RowGap);
}

namespace {

int RemoveRow = 0;
constexpr int RemoveAllKeyNumber = 5;

// Of the list of a window, or of the single window (below).
int EditedCount(int window);
std::optional<MeasListEntry> EditedEntry(int window, int row);
void RemoveEntryAt(int window, int position);
bool AnyMeasurementSelected();
void RemoveAllOf(int window);

// 128 pixels, or as wide as the longest row needs in the language in use.
int RemoveListWidth(int window) {
    constexpr int Narrowest = 128;
    const MenuFont font = MenuFonts().front();
    int widest = Narrowest;
    for (int row = 0; row < EditedCount(window); ++row) {
        const std::optional<MeasListEntry> entry = EditedEntry(window, row);
        if (!entry) continue;
        int width = 2 * RowInset + RowGap + Menu_LineWidth(font, Translate(Meas_ItemName(entry->item)));
        width += Menu_LineWidth(font, SourceTag(entry->source));
        if (entry->group == MeasItemGroup::TwoSource && entry->secondSource <= MeasSource::Math)
            width += 1 + Menu_LineWidth(font, SourceTag(entry->secondSource));
        widest = std::max(widest, width);
    }
    return widest;
}

void DrawEditedEntry(int window, const MenuCanvas& row, int position) {
    if (const std::optional<MeasListEntry> entry = EditedEntry(window, position)) Menu_DrawMeasEntryRow(row, *entry);
}

// The window whose list Remove All empties: the picked window of the split layout in force, or the single window.
int RemoveAllWindow() { return SelectedWaveWindow(); }

// The keys of windows that the layout does not have are left out, and count as greyed.
bool IsPastTheLayout(int window) { return window >= (Disp_IsSplitLayout() ? Disp_WaveWindowCount() : 1); }

// The single window has one list, on the first key; each split window has its own, on the key of its number, named
// by the channel that it shows.
MenuItemRecord RemoveListKey(int window) {
    return {.label =
                [window] {
                    if (!Disp_IsSplitLayout()) return std::string(N_("Select\nMeasurement"));
                    const TraceSource source = Menu_GetDefaultSource(window);
                    return IsChannel(source) ? Format("CH%d", ChannelOf(source) + 1) : std::string();
                },
            // A split window whose default source is not a channel has no list: its count is 0, and it is greyed.
            .greyed = [window] { return IsPastTheLayout(window) || EditedCount(window) == 0; },
            .hidden = [window] { return IsPastTheLayout(window); },
            .press = [window] { Menu_MeasRemoveKey(SideMenu::MeasureRemove, window + 1); },
            .list = {.count = [window] { return EditedCount(window); },
                     .index = ChoiceOf(RemoveRow),
                     .choose = [](int row) { RemoveRow = row; },
                     .draw = [window](const MenuCanvas& row, int position) { DrawEditedEntry(window, row, position); },
                     .width = [window] { return RemoveListWidth(window); }},
            // The list comes back without the entry while it has any left, and the keys show which lists are empty.
            .select =
                [window] {
                    RemoveEntryAt(window, RemoveRow);
                    RemoveRow = std::clamp(RemoveRow, 0, std::max(EditedCount(window) - 1, 0));
                    if (EditedCount(window) > 0) {
                        Menu_RequestListReopen(window + 1);
                    } else {
                        Menu_RequestListClose();
                        for (int key = 1; key <= RemoveAllKeyNumber; ++key) Menu_RequestSideItemRedraw(key);
                    }
                }};
}

// Empties the list of the window in force, then offers what is left to remove: the list of the first key, where it
// still has entries (the first window's in the two-window layout).
void RemoveAll() {
    RemoveAllOf(RemoveAllWindow());
    RemoveRow = 0;
    Menu_RequestSideItemRedraw(RemoveAllKeyNumber);
    if (EditedCount(0) > 0) {
        Menu_RequestListReopen(1);
    } else {
        Menu_RequestListClose();
    }
}

}  // namespace

// Keys 1 to 4 open or close the list of the window of their number (the single window's on key 1); key 5 removes all.
void Menu_MeasRemoveKey(SideMenu menu, int key) {
    if (menu != SideMenu::MeasureRemove) return;
    if (key == RemoveAllKeyNumber) return RemoveAll();
    Menu_ToggleSideList(key);
}

namespace {

SideMenuDef RemoveMenu() {
    return {.id = SideMenu::MeasureRemove,
            .title = N_("Remove"),
            .keys = {{
                RemoveListKey(0),
                RemoveListKey(1),
                RemoveListKey(2),
                RemoveListKey(3),
                {.label = N_("Remove All"),
                 .greyed = [] { return EditedCount(RemoveAllWindow()) == 0; },
                 .press = [] { Menu_MeasRemoveKey(SideMenu::MeasureRemove, RemoveAllKeyNumber); }},
            }}};
}

// Gating between the cursors needs cursors: the time lines come on where they are off, in the split layouts in each
// window that shows a channel.
void SwitchCursorsOnForGating() {
    if (!Disp_IsSplitLayout()) {
        if (ActiveCursorSet->mode == CursorMode::Off) Cursor_SetMode(CursorMode::Time);
        return;
    }
    for (int window = 0; window < Disp_WaveWindowCount(); ++window) {
        const TraceSource source = Menu_GetDefaultSource(window);
        if (IsChannel(source)) Cursor_SwitchOnWindowSet(window, CursorSourceOf(source));
    }
}

// Keys 1 to 3 choose the gating of their number less one. Statistics gathered over one span of the record say
// nothing about another, so they start again once the new gating is measured.
void Menu_MeasGatingKey(SideMenu menu, int key) {
    if (menu != SideMenu::MeasureGating) return;
    const auto gating = static_cast<MeasGatingMode>(key - 1);
    if (key < 1 || gating > MeasGatingMode::Cursor || MeasOptions.gating == gating) return;
    if (gating == MeasGatingMode::Cursor) SwitchCursorsOnForGating();
    MeasOptions.gating = gating;
    Refresh();
    if (MeasOptions.statisticsOn) {
        Meas_RequestStatisticsReset();
        Acq_RepublishAndWait();
    }
    Menu_RequestBottomItemRedraw(GatingBottomKey);
    for (int key = 1; key <= static_cast<int>(MeasGatingMode::Cursor) + 1; ++key) Menu_RequestSideItemRedraw(key);
}

MenuItemRecord GatingKey(const char* label, MeasGatingMode gating) {
    return {.label = label, .chosen = WhenEquals(MeasOptions.gating, gating), .press = [gating] {
                Menu_MeasGatingKey(SideMenu::MeasureGating, Index(gating) + 1);
            }};
}

SideMenuDef GatingMenu() {
    return {.id = SideMenu::MeasureGating,
            .title = N_("Gating"),
            .keys = {{
                GatingKey(N_("Off\n(Full Record)"), MeasGatingMode::Off),
                GatingKey(N_("Screen"), MeasGatingMode::Screen),
                GatingKey(N_("Between\nCursors"), MeasGatingMode::Cursor),
            }}};
}

// The method of each key of the high-low menu; the last key sets the default.
constexpr std::array HighLowKeyMethods{MeasTopBaseMethod::Auto, MeasTopBaseMethod::Histogram, MeasTopBaseMethod::MinMax,
                                       MeasTopBaseMethod::Auto};

}  // namespace

void Menu_MeasHighLowKey(SideMenu menu, int key) {
    if (menu != SideMenu::MeasureHighLow) return;
    if (key < 1 || key > std::ssize(HighLowKeyMethods)) return;
    MeasOptions.topBaseMethod = HighLowKeyMethods[static_cast<std::size_t>(key - 1)];
    Refresh();
}

namespace {

MenuItemRecord HighLowKey(int key, const char* label) {
    return {.label = label,
            .chosen = WhenEquals(MeasOptions.topBaseMethod, HighLowKeyMethods[static_cast<std::size_t>(key - 1)]),
            .press = [key] { Menu_MeasHighLowKey(SideMenu::MeasureHighLow, key); }};
}

SideMenuDef HighLowMenu() {
    return {.id = SideMenu::MeasureHighLow,
            .title = N_("High-Low"),
            .keys = {{
                HighLowKey(1, N_("Auto")),
                HighLowKey(2, N_("Histogram")),
                HighLowKey(3, N_("Min-Max")),
                {.label = N_("Set to\nDefaults"), .press = [] { Menu_MeasHighLowKey(SideMenu::MeasureHighLow, 4); }},
            }}};
}

// Reference levels, in tenths of a percent, and the one of them that the knob moves.
enum class LevelKnob { High, Mid, Mid2, Low };
LevelKnob RefLevelKnob = LevelKnob::High;
constexpr int HighLevelKey = 2, MidLevelKey = 3, LowLevelKey = 4;

bool IsMid(LevelKnob which) { return which == LevelKnob::Mid || which == LevelKnob::Mid2; }

// The side key that shows a level.
int KeyOfLevel(LevelKnob which) {
    switch (which) {
    case LevelKnob::High: return HighLevelKey;
    case LevelKnob::Low: return LowLevelKey;
    default: return MidLevelKey;
    }
}

void GiveKnobTo(LevelKnob which) {
    RefLevelKnob = which;
    Menu_SetKnobKey(KeyOfLevel(which));
}

std::int16_t& LevelOf(LevelKnob which) {
    switch (which) {
    case LevelKnob::High: return MeasRefLevels.high;
    case LevelKnob::Mid: return MeasRefLevels.mid;
    case LevelKnob::Mid2: return MeasRefLevels.mid2;
    default: return MeasRefLevels.low;
    }
}

std::string LevelText(LevelKnob which) {
    constexpr double PermillePerPercent = 10;
    return Format("%.1f%%", LevelOf(which) / PermillePerPercent);
}

// A fast turn crosses most of the range in a few events.
void StepLevel(int key, int count) { Menu_SetMeasRefLevel(Key_CurveStep(KnobCurve::Steep900, count), key, false); }

// The level that the knob moves stands on its field; the others are plain.
MenuItemRecord LevelKey(const char* label, LevelKnob which) {
    return {.label = label,
            .value = [which] { return LevelText(which); },
            .valueField = [which] { return RefLevelKnob == which; },
            .press = [which] { Menu_MeasRefLevelsKey(SideMenu::MeasureRefLevels, KeyOfLevel(which)); },
            .knob = [which](int count) { StepLevel(KeyOfLevel(which), count); }};
}

// The mid key's two levels, of source 1 on its upper line and of source 2 on its lower one, each on its field while
// the knob moves it.
void DrawMidLevels(const MenuCanvas& key, const MenuValueSpot& upper) {
    constexpr int LineSpacing = 22;  // between the two lines of the key's place, 41 and 63
    constexpr std::array<LevelKnob, 2> Mids{LevelKnob::Mid, LevelKnob::Mid2};
    for (std::size_t line = 0; line < Mids.size(); ++line) {
        const MenuValueSpot at{upper.x, upper.middle + static_cast<int>(line) * LineSpacing, upper.font};
        const std::string text = LevelText(Mids[line]);
        const ValueColours colours =
            Menu_SetValueHighlight(Menu_SetSideValueColours(key.greyed), Index(RefLevelKnob), Index(Mids[line]));
        GrBox field = Menu_ValueFieldAt(at, text);
        field.x += key.x, field.y += key.y;
        Menu_DrawValueField(key, field, colours);
        Menu_DrawLine(key.drawable, at.font, key.x + at.x, key.y + at.middle, text, colours.foreground);
    }
}

constexpr int StatisticsKnobKey = 2;  // the number of samples of the mean

// The reference-level menu opens with the knob on the level that its selector names.
int RefLevelKnobKey() { return KeyOfLevel(RefLevelKnob); }

// The level of a knob key: the mid key moves the mid level that its selector names.
LevelKnob LevelOfKey(int key) {
    switch (key) {
    case HighLevelKey: return LevelKnob::High;
    case LowLevelKey: return LevelKnob::Low;
    default: return IsMid(RefLevelKnob) ? RefLevelKnob : LevelKnob::Mid;
    }
}

constexpr int RefDefaultsKey = 5;

// The levels that the defaults key gives back.
// The defaults are percentages: levels in another unit keep theirs.
bool LevelsInOtherUnit() { return MeasRefLevels.mode != 0; }

void SetDefaultRefLevels() {
    if (LevelsInOtherUnit()) return;
    const MeasRefLevelsRecord defaults;
    MeasRefLevels.high = defaults.high;
    MeasRefLevels.mid = defaults.mid;
    MeasRefLevels.mid2 = defaults.mid2;
    MeasRefLevels.low = defaults.low;
    Refresh();
}

}  // namespace

// Keys 2 to 4 give the knob to their level. The first press of the mid key gives it the knob; each further press
// hands it to the other mid level, of source 1 or of source 2. Key 5 sets the defaults.
void Menu_MeasRefLevelsKey(SideMenu menu, int key) {
    if (menu != SideMenu::MeasureRefLevels) return;
    switch (key) {
    case HighLevelKey: return GiveKnobTo(LevelKnob::High);
    case LowLevelKey: return GiveKnobTo(LevelKnob::Low);
    case MidLevelKey: {
        const bool again = IsMid(RefLevelKnob) && Menu_KnobKey() == MidLevelKey;
        GiveKnobTo(!again ? LevelKnob::Mid : RefLevelKnob == LevelKnob::Mid ? LevelKnob::Mid2 : LevelKnob::Mid);
        // The key paints its two levels itself: its face does not tell which of them has the field.
        return Menu_RequestSideItemRedraw(MidLevelKey);
    }
    case RefDefaultsKey: return SetDefaultRefLevels();
    default: return;
    }
}

namespace {

// The indicators page, whose keys do nothing; no key of the measurement menu leads to it.
SideMenuDef IndicatorsMenu() { return {.id = SideMenu::MeasureIndicators, .title = N_("Indicators")}; }

SideMenuDef RefLevelsMenu() {
    return {.id = SideMenu::MeasureRefLevels,
            .title = N_("Ref Levels"),
            .keys = {{
                {.note = N_("Percent")},
                LevelKey(N_("High"), LevelKnob::High),
                // Both mid levels, of source 1 over that of source 2.
                {.label = N_("Mid"),
                 .value = [] { return LevelText(LevelKnob::Mid) + "\n" + LevelText(LevelKnob::Mid2); },
                 .drawValue = DrawMidLevels,
                 .press = [] { Menu_MeasRefLevelsKey(SideMenu::MeasureRefLevels, MidLevelKey); },
                 .knob = [](int count) { StepLevel(MidLevelKey, count); }},
                LevelKey(N_("Low"), LevelKnob::Low),
                {.label = N_("Set to\nDefaults"),
                 .greyed = LevelsInOtherUnit,
                 .press = [] { Menu_MeasRefLevelsKey(SideMenu::MeasureRefLevels, RefDefaultsKey); }},
            }}};
}

}  // namespace

void Menu_SetMeasRefLevel(int value, int which, bool absolute) {
    constexpr int Permille = 1000;
    if (absolute && (which < 0 || which > static_cast<int>(LevelKnob::Low))) return;
    const LevelKnob level = absolute ? static_cast<LevelKnob>(which) : LevelOfKey(which);
    std::int16_t& stored = LevelOf(level);
    stored = static_cast<std::int16_t>(std::clamp(absolute ? value : stored - value, 0, Permille));
    Menu_RequestSideItemRedraw(KeyOfLevel(level));
    Refresh();
}

namespace {

// The statistics start again once the acquisition has taken the request.
void ResetStatistics() {
    Meas_RequestStatisticsReset();
    Acq_PlainPassAndWait();
}

// The single window and the split layouts each keep whether their statistics are on.
std::uint8_t& StatisticsStateOfLayout() {
    return Disp_IsSplitLayout() ? MeasOptions.statisticsOnSplit : MeasOptions.statisticsOnSingle;
}

// Statistics start from nothing, and take the summary's place on the screen: the summary's list goes with it.
void ToggleStatistics() {
    if (!MeasOptions.statisticsOn && !AnyMeasurementSelected()) return Msg_Show(Message::NoMeasurement);
    MeasOptions.statisticsOn = !MeasOptions.statisticsOn;
    StatisticsStateOfLayout() = MeasOptions.statisticsOn;
    if (MeasOptions.statisticsOn) {
        ResetStatistics();
        if (MeasSelection.summarySource != MeasSource::None) {
            MeasSelection.summarySource = MeasSource::None;
            Meas_RequestSummaryClose();
            Menu_RequestListClose();
        }
        Menu_RequestBottomItemRedraw(DisplayAllBottomKey);
        Meas_RequestTablesRedraw();
    } else {
        Meas_CloseStatisticsPanel();
    }
    Refresh();
    Menu_RequestSideItemRedraw(StatisticsSwitchKey);
}

}  // namespace

void Menu_MeasStatisticsKey(SideMenu menu, int key) {
    if (menu != SideMenu::MeasureStatistics) return;
    if (key == StatisticsKey::Switch) return ToggleStatistics();
    if (key == StatisticsKey::Reset) return ResetStatistics();
}

// The panel follows its source: it shows the new source's tag and values, or closes once the source is off.
void Menu_MeasAllValuesSourceKnob() {
    Meas_RequestAllValuesRedraw();
    Meas_StoreSelectionInSetup();
}

namespace {

// One sample a knob event, however fast the knob turns. The statistics start again over the new number, once the
// acquisition has taken it.
void StepStatisticsWeighting(int count) {
    const auto weighting = static_cast<std::int16_t>(
        std::clamp(MeasSelection.statisticsWeighting - Key_LimitCount(count), LeastWeighting, MostWeighting));
    if (weighting == MeasSelection.statisticsWeighting) return;
    MeasSelection.statisticsWeighting = weighting;
    Meas_StoreSelectionInSetup();
    Meas_RequestStatisticsReset();
    Acq_PlainPassAndWait();
    Menu_RequestSideItemRedraw(StatisticsKnobKey);
}

SideMenuDef StatisticsMenu() {
    return {.id = SideMenu::MeasureStatistics,
            .title = N_("Statistics"),
            .keys = {{
                {.label = N_("Statistics"),
                 .choices = N_("On|Off"),
                 .choice = [] { return MeasOptions.statisticsOn ? 0 : 1; },
                 .press = [] { Menu_MeasStatisticsKey(SideMenu::MeasureStatistics, StatisticsKey::Switch); }},
                {.label = N_("Mean & StdDev\nSamples"),
                 .value = [] { return Format("%d", MeasSelection.statisticsWeighting); },
                 .knob = StepStatisticsWeighting},
                {.label = N_("Reset\nStatistics"),
                 .press = [] { Menu_MeasStatisticsKey(SideMenu::MeasureStatistics, StatisticsKey::Reset); }},
            }}};
}

// The summary's source in side item 1 of its menu: off shows the word of the Off key, as KeySourceName gives it.
void Menu_DrawAllValuesSourceItem(const MenuCanvas& key) { Menu_DrawMeasSourceBox(key, MeasSelection.summarySource); }

// A row of the summary's source list.
void Menu_DrawAllValuesListRow(const MenuCanvas& row, int entry) { DrawSourceListRow(AnySources, row, entry); }

// The summary's source on its bottom key: a digital channel's box stands in the value's row.
void Menu_DrawAllValuesSource(const MenuCanvas& key) {
    constexpr int BoxWidth = 20, ValueTop = 34;
    if (const auto channel = DigitalChannelOf(MeasSelection.summarySource))
        Gui_DrawSourceBox(key.drawable, *channel, key.x + (key.width - BoxWidth) / 2, key.y + ValueTop,
                          GreyedIf(key.greyed));
}

// The summary panel and the statistics table are never shown together.
void ShowSummaryOf(int code) {
    MeasSelection.summarySource = static_cast<MeasSource>(code);
    MeasOptions.statisticsOn = StatisticsStateOfLayout() = 0;
    Menu_MeasAllValuesSourceKnob();
    Menu_RequestSideItemRedraw(1);
}

// The knob over the open source list shows the summary of each source it reaches.
void StepSummarySource(int count) {
    constexpr int ListKey = 1;
    if (Menu_ListKey() != ListKey) return;
    MeasSource source = MeasSelection.summarySource;
    auto position =
        static_cast<std::uint8_t>(Menu_MapSourceListIndex(AnySources, CodeOf(source), SourceListMap::PositionOfCode));
    if (Menu_StepSourceChoiceKnob(count, ListKey, source, position) == 0) ShowSummaryOf(CodeOf(source));
}

constexpr int AllValuesSourceKey = 1, AllValuesOffKey = 5;

}  // namespace

// The source key opens or closes its list, and shows the summary at once, of CH1 while it was off. The off key takes
// the summary away.
void Menu_MeasDisplayAllKey(SideMenu menu, int key) {
    if (menu != SideMenu::MeasureDisplayAll) return;
    if (key == AllValuesSourceKey) {
        // From off the list starts on its first entry.
        if (MeasSelection.summarySource == MeasSource::None) MeasSelection.summaryListSelection = 0;
        if (MeasSelection.summarySource == MeasSource::None || MeasOptions.statisticsOn)
            ShowSummaryOf(OfferedOrFirst(AnySources, CodeOf(MeasSelection.summarySource)));
        Menu_ToggleSideList(AllValuesSourceKey);
    } else if (key == AllValuesOffKey && MeasSelection.summarySource != MeasSource::None) {
        MeasSelection.summarySource = MeasSource::None;
        Meas_RequestSummaryClose();
        Menu_RequestListClose();
        Refresh();
    } else {
        return;
    }
    Menu_RequestSideItemRedraw(AllValuesSourceKey);
    Menu_RequestBottomItemRedraw(DisplayAllBottomKey);
}

namespace {

SideMenuDef DisplayAllMenu() {
    return {.id = SideMenu::MeasureDisplayAll,
            .title = N_("Display All"),
            .keys = {{
                {.label = N_("Source"),
                 .value = [] { return KeySourceName(MeasSelection.summarySource); },
                 .draw = Menu_DrawAllValuesSourceItem,
                 .press = [] { Menu_MeasDisplayAllKey(SideMenu::MeasureDisplayAll, AllValuesSourceKey); },
                 // The digital channels while the logic module is plugged in: D0..D7 of an 8-channel probe, D0..D15
                 // of a 16-channel one.
                 .list =
                     [] {
                         MenuList list = MeasSourceList(AnySources, [] { return CodeOf(MeasSelection.summarySource); });
                         list.draw = Menu_DrawAllValuesListRow;
                         return list;
                     }(),
                 .select = [] { Menu_RequestListClose(); }},
                {},
                {},
                {},
                {.label = N_("Off"),
                 .chosen = WhenEquals(MeasSelection.summarySource, MeasSource::None),
                 .press = [] { Menu_MeasDisplayAllKey(SideMenu::MeasureDisplayAll, AllValuesOffKey); }},
            }},
            .knob = StepSummarySource};
}

const char* GatingName() {
    switch (MeasOptions.gating) {
    case MeasGatingMode::Off: return N_("Off");
    case MeasGatingMode::Cursor: return N_("Cursor");
    default: return N_("Screen");
    }
}

const char* MethodName() {
    switch (MeasOptions.topBaseMethod) {
    case MeasTopBaseMethod::Histogram: return N_("Histogram");
    case MeasTopBaseMethod::MinMax: return N_("Min-Max");
    default: return N_("Auto");
    }
}

}  // namespace

namespace {

// The list that the menu edits: the single window's, or that of the selected window's channel.
struct EditedList {
    MeasList* list = nullptr;
    int capacity = MeasSlotCount;
};

EditedList ListOfWindow(int window) {
    if (!Disp_IsSplitLayout()) return {&MeasSelection.main, MeasSlotCount};
    const TraceSource source = Menu_GetDefaultSource(window);
    if (!IsChannel(source)) return {};
    const int capacity = DisplaySettings.displayLayout == DisplayLayout::FourWindows ? 2 : 4;
    return {&MeasSelection.channels[static_cast<std::size_t>(ChannelOf(source))], capacity};
}

EditedList ListInForce() { return ListOfWindow(SelectedWaveWindow()); }

// Whether any measurement is selected: in the single window's list, or, in the split layouts, in the list of a
// window's channel.
bool AnyMeasurementSelected() {
    if (MeasSelection.main.count > 0) return true;
    if (!Disp_IsSplitLayout()) return false;
    for (int window = 0; window < Disp_WaveWindowCount(); ++window) {
        const EditedList edited = ListOfWindow(window);
        if (edited.list && edited.list->count > 0) return true;
    }
    return false;
}

// The boxes that stand on the measurement bars move with a bar that comes or goes.
void MarkListUse() {
    const auto before = MeasListFlags.load();
    MeasListFlags.set(MeasBar::Main, MeasSelection.main.count > 0);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        MeasListFlags.set(QuadWindowBars[static_cast<std::size_t>(channel)],
                          MeasSelection.channels[static_cast<std::size_t>(channel)].count > 0);
    }
    Menu_UpdateSplitReadoutRows();
    if (MeasListFlags.load() != before) Disp_RequestShownPanelsRepaint(false);
}

}  // namespace

void Menu_UpdateSplitReadoutRows() {
    int lists = 0, last = 0;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        if (!MeasListFlags.test(QuadWindowBars[static_cast<std::size_t>(channel)])) continue;
        ++lists;
        last = channel;
    }
    MeasListFlags.clear(MeasBar::FirstWindow | MeasBar::SecondWindow);
    if (lists >= 2) return MeasListFlags.raise(MeasBar::FirstWindow | MeasBar::SecondWindow);
    if (lists == 0) return;
    // The row of the window that shows the channel; a channel that took a window left empty can stand above one
    // shown before it. Without such a window, the row that the order of the shown channels gives it.
    constexpr std::array<MeasBar, 2> Rows{MeasBar::FirstWindow, MeasBar::SecondWindow};
    if (DisplaySettings.displayLayout == DisplayLayout::TwoWindows) {
        for (const int window : {0, 1}) {
            if (Menu_GetDefaultSource(window) == ChannelSource(last)) return MeasListFlags.raise(Rows[window]);
        }
    }
    const bool shownBefore = std::any_of(Channels.begin(), Channels.begin() + last,
                                         [](const ChannelSettings& channel) { return channel.display != 0; });
    MeasListFlags.raise(shownBefore ? MeasBar::SecondWindow : MeasBar::FirstWindow);
}

bool Meas_AddSelected(MeasItemGroup group, int index, MeasSource first, MeasSource second) {
    const auto items = Meas_GroupItems(group);
    if (index < 0 || index >= static_cast<int>(items.size())) return false;
    // The split layouts measure one source a window, so no pairs.
    if (Disp_IsSplitLayout() && group == MeasItemGroup::TwoSource) return false;
    {
        const std::scoped_lock lock(MeasListMutex);
        const EditedList edited = ListInForce();
        if (!edited.list) return false;
        MeasList& list = *edited.list;
        list.capacity = static_cast<std::uint16_t>(edited.capacity);
        if (list.count >= edited.capacity) {
            Msg_Show(Message::TooManyMeasurements, Format("%d", edited.capacity));
            return false;
        }
        if (Disp_IsSplitLayout())
            first = static_cast<MeasSource>(ChannelOf(Menu_GetDefaultSource(SelectedWaveWindow())));
        int slot = 0;
        while (MeasList_FindById(list, slot)) ++slot;
        const MeasListEntry entry{.source = first,
                                  .secondSource = second,
                                  .group = group,
                                  .itemIndex = static_cast<std::uint8_t>(index),
                                  .slot = slot,
                                  .item = items[static_cast<std::size_t>(index)]};
        if (&list == &MeasSelection.main) {
            // The slot's record keeps a second source that the slot commands can name: CH2 where the item has none.
            MeasListEntry& record = MeasSlotSettings.list.entries[static_cast<std::size_t>(slot)];
            record = entry;
            if (record.secondSource == MeasSource::None) record.secondSource = MeasSource::Ch2;
        }
        MeasList_Add(list, entry);
        // The remove list opens on the newest entry.
        RemoveRow = list.count - 1;
        MarkListUse();
    }
    Refresh();
    // A split window's list is its own: the keys are drawn again for the window that took the item.
    if (Disp_IsSplitLayout())
        for (int key = 1; key <= SideKeyCount; ++key) Menu_RequestSideItemRedraw(key);
    return true;
}

namespace {

// Statistics of nothing are switched off, in both layouts; otherwise their table is made again without the row.
void RemoveEntryAt(int window, int position) {
    {
        const std::scoped_lock lock(MeasListMutex);
        const EditedList edited = ListOfWindow(window);
        if (!edited.list) return;
        if (edited.list == &MeasSelection.main) Dlog_OnMeasurementRemoved(position);
        MeasList_RemoveAt(*edited.list, position);
        MarkListUse();
        if (!AnyMeasurementSelected())
            MeasOptions.statisticsOn = MeasOptions.statisticsOnSingle = MeasOptions.statisticsOnSplit = 0;
    }
    Refresh();
    Meas_CloseStatisticsPanel();
}

void RemoveAllOf(int window) {
    {
        const std::scoped_lock lock(MeasListMutex);
        const EditedList edited = ListOfWindow(window);
        if (!edited.list) return;
        if (edited.list == &MeasSelection.main) Dlog_ClearMeasurementItems();
        MeasList_Clear(*edited.list);
        MarkListUse();
        if (MeasSelection.main.count == 0) MeasOptions.statisticsOn = MeasOptions.statisticsOnSingle = 0;
    }
    Refresh();
}

}  // namespace

// The rows and the place of the table follow the layout: a table that is shown is made anew.
void Meas_TakeStatisticsStateOfLayout() {
    MeasOptions.statisticsOn = StatisticsStateOfLayout();
    Meas_CloseStatisticsPanel();
    Meas_RequestTablesRedraw();
}

void Menu_DropDigitalMeasurements() {
    bool dropped = false;
    {
        const std::scoped_lock lock(MeasListMutex);
        // Always the single window's list, whichever list the menu edits: the windows measure only channels.
        MeasList& list = MeasSelection.main;
        for (int position = list.count; position-- > 0;) {
            const MeasSource source = MeasList_GetAt(list, position)->source;
            if (source <= MeasSource::Math || source == MeasSource::None) continue;
            Dlog_OnMeasurementRemoved(position);
            MeasList_RemoveAt(list, position);
            dropped = true;
        }
        MarkListUse();
        if (list.count == 0) MeasOptions.statisticsOn = MeasOptions.statisticsOnSingle = 0;
    }
    if (!dropped) return;
    Refresh();
    // The statistics table goes with the last entry, and is made again without the dropped rows otherwise.
    Meas_CloseStatisticsPanel();
}

void Menu_SetMeasurementItem(bool on, MeasItemId item, int displaySlot, MeasItemGroup group, MeasSource source1,
                             MeasSource source2) {
    if (Disp_IsSplitLayout()) return;  // the split windows keep lists of their own, edited from their menus
    // The item's place in the list that the group offers its first source: a digital source has its own time list.
    const std::span<const MeasItemId> offered = ItemsOf(group, source1);
    const auto place = std::ranges::find(offered, item);
    const MeasListEntry entry{
        .source = source1,
        .secondSource = group == MeasItemGroup::TwoSource ? source2 : MeasSource::None,
        .group = group,
        .itemIndex = static_cast<std::uint8_t>(place != offered.end() ? place - offered.begin() : 0),
        .slot = displaySlot,
        .item = item};
    {
        const std::scoped_lock lock(MeasListMutex);
        MeasList& list = MeasSelection.main;
        list.capacity = MeasSlotCount;
        if (on) {
            // A slot that the list holds takes the new item in its place, also when the list is full.
            MeasList_RemoveById(list, entry.slot);
            MeasList_Add(list, entry);
        } else {
            MeasList_RemoveById(list, entry.slot);
            // The remove list's choice stays on an entry that is left.
            RemoveRow = std::clamp(RemoveRow, 0, std::max(list.count - 1, 0));
        }
        MeasListFlags.set(MeasBar::Main, list.count > 0);
    }
    // Also called by the default setup, so it does not wait for the acquisition.
    Meas_StoreSelectionInSetup();
    PanelPaintFlags.raise(Panel::MeasBars);
    PanelEraseFlags.raise(Panel::MeasBars);
}

namespace {

int EditedCount(int window) {
    const std::scoped_lock lock(MeasListMutex);
    const EditedList edited = ListOfWindow(window);
    return edited.list ? std::min<int>(edited.list->count, edited.capacity) : 0;
}

std::optional<MeasListEntry> EditedEntry(int window, int row) {
    const std::scoped_lock lock(MeasListMutex);
    const EditedList edited = ListOfWindow(window);
    if (!edited.list || row < 0 || row >= edited.list->count) return {};
    return edited.list->entries[static_cast<std::size_t>(row)];
}

}  // namespace

void Meas_RegisterMenus() {
    Menu_RegisterPageVariants(SideMenu::MeasureAdd, {AddMenu(AddPage::Analog), AddMenu(AddPage::Digital)},
                              [] { return Index(IsDigitalFirstSource() ? AddPage::Digital : AddPage::Analog); });
    Menu_Register(RemoveMenu());
    Menu_Register(GatingMenu());
    Menu_Register(DisplayAllMenu());
    Menu_Register(HighLowMenu());
    Menu_Register(RefLevelsMenu());
    Menu_Register(IndicatorsMenu());
    Menu_Register(StatisticsMenu());
    // clang-format off
    Menu_Register(BottomMenuDef{.id = BottomMenu::Measure, .keys = {{
        {.label = N_("Add\nMeasurement"), .opens = SideMenu::MeasureAdd},
        {.label = N_("Remove\nMeasurement"), .opens = SideMenu::MeasureRemove},
        {.label = N_("Gating"), .value = [] { return Translate(GatingName()); }, .opens = SideMenu::MeasureGating},
        {.label = N_("Display All"), .value = [] { return KeySourceName(MeasSelection.summarySource); },
         .draw = Menu_DrawAllValuesSource, .opens = SideMenu::MeasureDisplayAll},
        {.label = N_("High-Low"), .value = [] { return Translate(MethodName()); }, .opens = SideMenu::MeasureHighLow},
        {.label = N_("Statistics"), .value = [] { return Translate(MeasOptions.statisticsOn ? N_("On") : N_("Off")); },
         .opens = SideMenu::MeasureStatistics, .knobKey = StatisticsKnobKey},
        {.label = N_("Reference\nLevels"), .opens = SideMenu::MeasureRefLevels, .knobKey = RefLevelKnobKey},
    }},
    // The value tables that the menu shows are painted afresh on every opening.
    .enter = Meas_RequestTablesRedraw, .helpTopic = "MEAS"});
    // clang-format on
}
