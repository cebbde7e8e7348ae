// The data log's menus: the main and full-screen views, the setup of a recording and of its items, the views'
// adjustments of the record, and the built-in setups. The setup menus edit the live item set, which a start copies
// into the record set; the view menus edit the record set that is shown.
#include "scope/apps/dlog/dlog_menus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/number_format.h"
#include "scope/apps/dlog/builtin_setups.h"
#include "scope/apps/dlog/dlog_axes.h"
#include "scope/apps/dlog/dlog_csv.h"
#include "scope/apps/dlog/dlog_expressions.h"
#include "scope/apps/dlog/dlog_panels.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/gating.h"
#include "scope/apps/dlog/histogram_view.h"
#include "scope/apps/dlog/item_names.h"
#include "scope/apps/dlog/item_tags.h"
#include "scope/apps/dlog/limit_window.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/apps/dlog/prepared_views.h"
#include "scope/apps/dlog/record_file.h"
#include "scope/apps/dlog/stats_table.h"
#include "scope/apps/view/axis_map.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/hw/presence.h"
#include "scope/math/formula_settings.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_settings.h"
#include "scope/seams/app_hooks.h"
#include "scope/storage/app_records.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_dispatch.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

// Also the divisor that wraps the stored mode byte before it picks a name, so a value of 3 or more
// reads an entry of the table instead of running past its end.
constexpr int SampleModes = 3;
constexpr std::uint8_t SigmaBands = 1;  // the histogram's display that marks the sigma bands
constexpr std::array<const char*, SampleModes> SampleModeNames{N_("Timestamp"), N_("Trigger'd"), N_("User Select")};
constexpr int MsStep = 50;  // the editors' milliseconds
constexpr int LeastItemCount = 2;
constexpr int MsPerSecond = 1000;
constexpr int SecondsPerMinute = 60;
constexpr int SecondsPerHour = 3600;
constexpr int LastHour = 23;
constexpr int LastMinute = 59;
// The highest multiple of MsStep below a full second: 950 is the last stop of the milliseconds,
// and the seconds field is not touched from there.
constexpr int LastMillis = 950;
constexpr float LeastZoom = 0.1f, MostZoom = 10.0f, ZoomStep = 0.1f;
// In these units 400 is 4.00 divisions either way and one count of the knob moves 0.04 of a
// division.
constexpr int MostOffset = 400, OffsetStep = 4;  // hundredths of a division
constexpr int MostXOffset = 500;
// In these units the range runs from 0.5 ms to 100 ms; PulseWidthUnit turns the stored integer
// into seconds for display.
constexpr int LeastPulseWidth = 5, MostPulseWidth = 1000;  // 0.1 ms
constexpr double PulseWidthUnit = 0.0001;                  // s
constexpr float LeastLevelAB = 0.7f, MostLevel = 5.0f;     // V, of the built-in setups' parameters
constexpr float LeastLevelC = 0.01f, MostLevelC = 1.0f;
constexpr double LevelStep = 0.001;
constexpr int BuiltInSetupCount = 3;
constexpr int BuiltInParamCount = 2;
constexpr std::array<const char*, 4> XyRoleLabels{"x1", "x2", "y1", "y2"};
constexpr std::array<const char*, 3> RangeModeNames{N_("Record"), N_("Limits"), N_("Window")};
constexpr std::array<const char*, 3> HistDisplayNames{N_("Bars"), N_("Sigma"), N_("Cum.")};

// Live() and Record() hand out references into DlogSettings, and callers compare their addresses
// to learn which set they work on. Pass a set on by reference: a copy matches neither address,
// would be taken for the live set, and edits to it would be lost.
DlogItemSet& Live() { return DlogSettings.liveSet; }
DlogItemSet& Record() { return DlogSettings.recordSet; }
bool IsRecording() { return Dlog_IsRunning(); }
bool NoRecord() { return DlogRecordOrigin == DlogOrigin::None; }
// True outside the three full-screen views. The keys that change how the record is plotted use it
// as their greyed condition, so those adjustments are open only while the plot fills the screen.
bool NotFullScreen() {
    return ViewCode != View::TrendFull && ViewCode != View::DataLogXyFull && ViewCode != View::HistogramFull;
}
// The item under edit, held inside the set even if the stored number is too high: with two items
// and a stored 5 it gives 1. It needs an item count of at least one, since the result is used as
// an array index.
int Current() { return std::min<int>(Live().currentItem, Live().itemCount - 1); }

// The knob marks of the keys that carry two values: 0 the knob adjusts the first, 1 the second. Not saved.
enum class PairKey { TrendZoom, TrendTime, XyY, XyX, IntervalHm, IntervalSms, DurationHm, DurationSms, Levels };
// One entry for each PairKey value, indexed by the enumerator itself. A new pair key needs the
// array to grow with it.
std::array<std::uint8_t, 9> KnobMarks{};
std::uint8_t& MarkOf(PairKey key) { return KnobMarks[static_cast<std::size_t>(key)]; }

// A second press on the key that has the knob moves the knob to its other value.
void PressPairKey(PairKey pair, int key, bool closeList) {
    // The comparison has to come before the knob is handed over. Done afterwards it would hold on
    // each press, and the first press would already jump to the second value instead of just
    // taking the knob.
    if (Menu_KnobKey() == key) MarkOf(pair) ^= 1;
    Menu_SetKnobKey(key);
    Menu_RememberKnobKey(MenuState.side, key);  // an analysis menu's lists give the knob back to it
    if (closeList) Menu_RequestListClose();
    Menu_RequestSideItemRedraw(key);
}

// The marked one of two values is shown in brackets.
std::string PairText(PairKey pair, const std::string& first, const std::string& second) {
    // With mark 0, a zoom of "1.0 X" and an offset of "0.00 div" give "[1.0 X]" above "0.00 div";
    // with mark 1 the brackets move to the lower line.
    const bool marked = MarkOf(pair) != 0;
    return (marked ? first : "[" + first + "]") + "\n" + (marked ? "[" + second + "]" : second);
}

// Builds a key with two values on one knob. `first` and `second` supply the texts, and `step`
// receives the count together with a flag that is true when the second value has the knob. `key`
// must be the key's own place in its menu, counted from 1, because the press hands the knob to
// that number.
MenuItemRecord PairKnobKey(const char* label, PairKey pair, int key, bool closeList, std::function<std::string()> first,
                           std::function<std::string()> second, std::function<void(int count, bool second)> step) {
    // The lambdas hold copies of the functions and numbers, since the menu calls them long after
    // this function has returned. The mark is read at each call, so a press takes effect on the
    // next turn and the next repaint.
    return {.label = label,
            .value = [pair, first, second] { return PairText(pair, first(), second()); },
            .press = [pair, key, closeList] { PressPairKey(pair, key, closeList); },
            .knob = [pair, step](int count) { step(count, MarkOf(pair) != 0); },
            .marked = true};
}

// The format must take exactly one double. A text longer than 47 characters is cut off by
// snprintf, not written past the buffer.
std::string Printf(const char* format, double value) {
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

// --- items and their lists ---

DlogSet WhichSet(const DlogItemSet& set) { return &set == &Record() ? DlogSet::Record : DlogSet::Live; }

// Tries three names in turn: that of the measurement the item holds, the short name of the source,
// and last "Meas_" with the source number less ten, so that source 12 without any other name reads
// "Meas_2".
std::string SourceName(const DlogItemSet& set, int item) {
    // The remainder keeps a stored source number inside the source table.
    const int source = set.source[static_cast<std::size_t>(item)] % DlogSourceCount;
    if (source >= DlogFirstMeasurementSource) {
        // An empty name means that the measurement cannot be named from the item's own data, and
        // the lookup goes on to the general names below.
        if (std::string name = Dlog_MeasurementItemName(item, WhichSet(set)); !name.empty()) return name;
    }
    return std::string(Dlog_ShortSourceName(source).empty() ? "Meas_" + std::to_string(source - 10)
                                                            : Dlog_ShortSourceName(source));
}

// Takes the same remainder as SourceName, so the two agree on whether an item is a measurement
// even for a stored number beyond the table.
bool IsMeasurementItem(const DlogItemSet& set, int item) {
    return set.source[static_cast<std::size_t>(item)] % DlogSourceCount >= DlogFirstMeasurementSource;
}

// The source key of the item setup: a measurement item shows its sources' pictures above the measurement's name.
std::string SourceKeyText(const DlogItemSet& set, int item) {
    // A measurement item without a descriptor has no pictures to show and falls through to the
    // plain name.
    if (IsMeasurementItem(set, item)) {
        if (const auto measure = Dlog_MeasurementItemDescriptor(item, WhichSet(set))) {
            return Dlog_MeasurementKeyText(*measure);
        }
    }
    return SourceName(set, item);
}

// "Item_0  CH1" with what the list marks: shown in the trend, with statistics, or the XY role. A measurement item's
// source is its tag, which Dlog_DrawListEntryText paints in the second column.
std::string ItemRow(const DlogItemSet& set, int item, DlogRowMark mark) {
    // The tab separates the two columns of the row, and the mark goes in front of the item's name.
    // For a source with the short name CH1, item 0 enabled in the trend gives "{check} Item_0", a
    // tab and "CH1".
    const auto i = static_cast<std::size_t>(item);
    std::string prefix;
    if (mark == DlogRowMark::Enabled && set.enabled[i] == 1) prefix = "{check} ";
    if (mark == DlogRowMark::Statistics && set.statsEnabled[i] == 1) prefix = "{check} ";
    // The role less one indexes the labels, so the roles from RoleX1 to RoleY2 must follow one
    // another in the order x1, x2, y1, y2. A role outside that range gets no prefix.
    if (mark == DlogRowMark::XyRole && set.xyRole[i] >= RoleX1 && set.xyRole[i] <= RoleY2)
        prefix = std::string(XyRoleLabels[set.xyRole[i] - 1u]) + " ";
    const bool tagged = IsMeasurementItem(set, item) && Dlog_MeasurementItemDescriptor(item, WhichSet(set));
    return prefix + "Item_" + std::to_string(item) + "\t" + (tagged ? std::string{} : SourceName(set, item));
}

// Places in an item row, from its left: the measurement tag and the square in the item's colour.
constexpr int RowTagX = 73;
constexpr int RowTagTop = 3;
constexpr int RowSquareX = 188;
constexpr int RowSquareTop = 5;
constexpr int RowSquareSize = 10;
// Comes to 206: the square starts at 188, is 10 wide and leaves a margin of 8 to its right. Moving
// the square widens the list with it.
constexpr int ItemListWidth = RowSquareX + RowSquareSize + 8;

}  // namespace

// Paints one row of an item list. The text comes first, so that the tag and the coloured square
// lie on top of it.
void Dlog_DrawListEntryText(const MenuCanvas& row, const DlogItemSet& set, DlogRowMark mark, int item) {
    Menu_DrawListRowText(row, ItemRow(set, item, mark));
    const auto i = static_cast<std::size_t>(item);
    if (IsMeasurementItem(set, item))
        Dlog_DrawItemSourceTag(row.drawable, item, row.x + RowTagX, row.y + RowTagTop, WhichSet(set));
    // The remainder lets a stored colour number beyond the palette start again from its beginning.
    const GrColour colour = DlogItemColours[set.colour[i] % DlogItemColours.size()];
    Gui_FillBox(row.drawable, colour, {row.x + RowSquareX, row.y + RowSquareTop, RowSquareSize, RowSquareSize});
}

namespace {

// The highlight is passed as a pointer to member, so one builder serves lists that each keep their
// own place in the set. Choosing a row just moves that highlight; the entry itself is switched by
// the Select key through Dlog_SelectKeyToggle, which reads the same member. The set is captured by
// reference and must outlive the menu, as the two sets in DlogSettings do. The count is a
// function, so the list follows a change of the item count.
MenuList ItemList(DlogItemSet& set, std::uint8_t DlogItemSet::*position, DlogRowMark mark) {
    return {
        .count = [&set] { return static_cast<int>(set.itemCount); },
        .index = [&set, position] { return static_cast<int>(set.*position); },
        .text = [&set, mark](int row) { return ItemRow(set, row, mark); },
        .choose = [&set, position](int row) { set.*position = static_cast<std::uint8_t>(row); },
        .width = ItemListWidth,
        .drawText = [&set, mark](const MenuCanvas& row, int item) { Dlog_DrawListEntryText(row, set, mark, item); }};
}

// The span is copied into the lambda but the strings are not, so the table behind it must have
// static storage. Rows are translated when they are asked for, which lets a change of language
// reach menus that are registered already.
MenuList TextList(std::span<const char* const> rows, std::function<int()> index, std::function<void(int)> choose) {
    return {.count = static_cast<int>(rows.size()),
            .index = std::move(index),
            .text = [rows](int row) { return Translate(rows[static_cast<std::size_t>(row)]); },
            .choose = std::move(choose)};
}

// Reports whether a set shows more than the limit and tells the user so. It changes nothing
// itself: the caller has made its change first and must take it back when the answer is true.
bool TooManyShown(int count) {
    if (count <= DlogMostShownItems) return false;
    Msg_Show(Message::TooManySettings, "(" + std::to_string(DlogMostShownItems) + ")");
    return true;
}

// Any value other than 1 counts as off, so a stored 2 becomes 1 and not 0.
void Flip(std::uint8_t& flag) { flag = flag == 1 ? 0 : 1; }
std::string OffOnText(std::uint8_t on) { return Translate(on ? N_("On") : N_("Off")); }

// Raises requests and draws nothing itself, so calling it several times for one change costs no
// extra drawing here.
void RequestViewRedraws() {
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot | OverlayRefresh::AppLayer0);
    AppView_RequestPanelRedraws();
}

// Select on the trend's item list: at most four items shown, the first of them the current one.
void ToggleTrendItem(DlogItemSet& set) {
    // The highlight of the list, which runs over the whole set. It differs from trendItemPos, the
    // place among the shown items that is reset below.
    std::uint8_t& flag = set.enabled[set.trendListPos % DlogItemCount];
    Flip(flag);
    // The flag is flipped first and counted afterwards, so one entry too many is noticed and put
    // out again. Zero is the right value to go back to, because it was the switching on that went
    // over the limit.
    if (TooManyShown(Dlog_CountEnabledItems(set))) flag = 0;
    // The places among the shown items have shifted, so the old position may now mean another
    // item. It returns to the first one; Dlog_EnabledItemAt counts from 1 while the stored
    // position counts from 0.
    set.trendItemPos = 0;
    set.trendItem = static_cast<std::uint8_t>(Dlog_EnabledItemAt(1, set));
    Menu_RequestSideItemRedraw(3);
    Menu_RequestListRedraw();
    if (&set == &Record()) RequestViewRedraws();
}

void ToggleStatisticsItem(DlogItemSet& set) {
    // The current item and the count are noted before the change, to be compared once it is made.
    const std::uint8_t item = set.histItem;
    const int count = Dlog_CountStatisticsItems(set);
    std::uint8_t& flag = set.statsEnabled[set.histListPos % DlogItemCount];
    Flip(flag);
    // Same order as for the trend: flip, count, and switch off again if that made one too many.
    if (TooManyShown(Dlog_CountStatisticsItems(set))) flag = 0;
    set.histItemPos = 0;
    set.histItem = static_cast<std::uint8_t>(Dlog_StatisticsItemAt(1, set));
    Menu_RequestSideItemRedraw(3);
    Menu_RequestListRedraw();
    // The live set has no view to refresh. In the record set an equal count means that the switch
    // was refused, since an accepted one changes it by one; if the current item also stayed the
    // same, the costly preparation is spared.
    if (&set != &Record() || (item == set.histItem && count == Dlog_CountStatisticsItems(set))) return;
    // Sigma bands and cursors need the prepared data at once. Otherwise it is marked as out of
    // date, and choosing the sigma display later prepares it then.
    if (set.histDisplay == SigmaBands || DlogSettings.cursors.on) {
        Dlog_PrepareHistogramWithProgress();
    } else {
        DlogPrepared.histogram = false;
    }
    AppPanelPaintFlags.raise(AppPanel::DlogStats);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

// The keys of the XY axes menus: the X item, and the Y items.
constexpr int XAxisKey = 1;
constexpr int YAxisKey = 2;

// At most one X item; the Y roles cycle y1, y2, none.
void ToggleXyRole(DlogItemSet& set, int key) {
    // Select on the item that is already X clears its role. On another item it sets the role,
    // whatever Y role the item had, and the loop then takes X away from its former holder.
    if (key == XAxisKey) {
        const int item = set.xyListPos % DlogItemCount;
        const bool becomesX = set.xyRole[static_cast<std::size_t>(item)] != RoleX1;
        set.xyRole[static_cast<std::size_t>(item)] = becomesX ? RoleX1 : NoRole;
        for (int other = 0; other < DlogItemCount && becomesX; ++other)
            if (other != item && set.xyRole[static_cast<std::size_t>(other)] == RoleX1)
                set.xyRole[static_cast<std::size_t>(other)] = NoRole;
    } else {
        // An item that was X or had no role becomes y1 first, then y2, then none. Giving the X
        // item a Y role in this way leaves the set without X until one is chosen again.
        std::uint8_t& role = set.xyRole[set.xyRolePos % DlogItemCount];
        role = role == RoleY1 ? RoleY2 : role == RoleY2 ? NoRole : RoleY1;
    }
    // Has to run before the pair is chosen below, which relies on the new count.
    Dlog_UpdateXyPairCount(set);
    Menu_RequestListRedraw();
    // Pair 0 plots Y1 and pair 1 plots Y2. With an X item and a y2 item alone the count is 1 and
    // no item is y1, so pair 1 is shown; in other cases the view goes back to pair 0.
    set.xyPair = set.xyPairCount == 1 && !Dlog_HasY1Item(set) ? 1 : 0;
    if (&set != &Record()) return;
    // Preparation needs a complete set of roles and is wanted at once only for the cursors.
    // Otherwise the prepared data is marked as out of date.
    if (Dlog_XyRolesValid(set) && DlogSettings.cursors.on) {
        Dlog_PrepareXyWithProgress();
    } else {
        DlogPrepared.xy = false;
    }
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot | OverlayRefresh::AppLayer0 | OverlayRefresh::AppLayer1);
    AppView_RequestPanelRedraws();
}

// The item lists' keys: the Select key toggles their entries through the menus' own Select (below).
constexpr int ItemListKey = 1;

// The setup menu leaves out the greyed condition, so its key stays open; the view menu passes
// NotFullScreen.
MenuItemRecord TrendItemsKey(DlogItemSet& set, Dynamic<bool> greyed = {}) {
    return {.label = N_("Define\nY axis"),
            .greyed = std::move(greyed),
            .list = ItemList(set, &DlogItemSet::trendListPos, DlogRowMark::Enabled)};
}

// Uses histListPos for the highlight, the member that ToggleStatisticsItem reads when Select is
// pressed.
MenuItemRecord StatisticsItemsKey(DlogItemSet& set, Dynamic<bool> greyed = {}) {
    return {.label = N_("Define\nInputs"),
            .greyed = std::move(greyed),
            .list = ItemList(set, &DlogItemSet::histListPos, DlogRowMark::Statistics)};
}

// The two keys list the same items but keep separate highlights, xyListPos for X and xyRolePos for
// Y. ToggleXyRole picks between them by the same key numbers, so the two functions must be changed
// together.
MenuItemRecord XyRoleKey(DlogItemSet& set, int key) {
    return {.label = key == XAxisKey ? N_("Define\nX axis") : N_("Define\nY axis"),
            .list = ItemList(set, key == XAxisKey ? &DlogItemSet::xyListPos : &DlogItemSet::xyRolePos,
                             DlogRowMark::XyRole)};
}

// Adapts the toggle to the menus' select hook, which passes no value and expects none back.
void SelectKeyToggle() { Dlog_SelectKeyToggle(0); }

// --- the record settings: sampling, interval, duration, items and the end pulse ---

using Clock = DlogTimeBlock::Interval;

// One hour, two minutes, three seconds and 50 ms read "01:02:03.050s".
std::string ClockText(int hours, int minutes, int seconds, int millis) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d.%03ds", hours, minutes, seconds, millis);
    return text.data();
}

std::string IntervalText() {
    const Clock& i = DlogSettings.timing.interval;
    return ClockText(i.hours, i.minutes, i.seconds, i.millis);
}

std::string DurationText() {
    // The infinite mark outranks the clock fields, which keep their values underneath it.
    if (DlogSettings.timing.durationInfinite == 1) return Translate(N_("Infinite"));
    const DlogTimeBlock& d = DlogSettings.timing;
    return ClockText(d.durationHours, d.durationMinutes, d.durationSeconds, d.durationMillis);
}

// "User Select" keeps the interval of the other modes aside and samples down to 50 ms.
void SetSampleMode(int mode) {
    const auto select = static_cast<std::uint8_t>(DlogSampleMode::UserSelect);
    // More than a shortcut: choosing "User Select" twice would otherwise save its own short
    // interval over the one kept aside, and the user's interval would be lost.
    if (mode == DlogSettings.sampleMode) return;
    if (mode == select) {
        // The clock fields and their value in seconds are two forms of the same interval, so they
        // are saved, replaced and restored together.
        DlogSettings.timing.savedInterval = DlogSettings.timing.interval;
        DlogSettings.timing.savedIntervalSec = DlogSettings.timing.intervalSec;
        DlogSettings.timing.interval = {.hours = 0, .minutes = 0, .seconds = 0, .millis = DlogShortestSelectIntervalMs};
        DlogSettings.timing.intervalSec = DlogShortestSelectInterval;
    } else if (DlogSettings.sampleMode == select) {
        // Reached only on leaving "User Select". A change between the other two modes leaves the
        // interval as it stands.
        DlogSettings.timing.interval = DlogSettings.timing.savedInterval;
        DlogSettings.timing.intervalSec = DlogSettings.timing.savedIntervalSec;
    }
    DlogSettings.sampleMode = static_cast<std::uint8_t>(mode);
    // The third key of the record setup shows the interval and is greyed by the mode, so both its
    // text and its state may have changed.
    Menu_RequestSideItemRedraw(3);
    PanelPaintFlags.raise(Panel::DlogPoints);
}

// Subtracts, so a positive step lowers the field. The sum is made in int, which turns a minute
// field of 0 less 1 into -1 and then 0 instead of wrapping round to 255. Nothing is carried: 59
// minutes stay 59 and the hour does not move.
template <class Field>
void StepField(Field& field, int step, int last) {
    field = static_cast<Field>(std::clamp(static_cast<int>(field) - step, 0, last));
}

// An editor's keys: one holds hours and minutes, the other seconds and milliseconds.
constexpr int HoursKey = 1;
constexpr int SecondsKey = 2;

// The key and the value with the knob together pick one of the four fields; the other three are
// left alone. Hours, minutes and seconds take the step of the knob curve as it comes.
void StepClockField(std::int16_t& hours, std::uint8_t& minutes, std::uint8_t& seconds, std::int16_t& millis, int key,
                    bool second, int count) {
    const int step = Key_CurveStep(KnobCurve::Position650, count);
    if (key == HoursKey && !second) StepField(hours, step, LastHour);
    if (key == HoursKey && second) StepField(minutes, step, LastMinute);
    if (key == SecondsKey && !second) StepField(seconds, step, LastMinute);
    // The step is limited before it is multiplied by 50. As both ends of the range, 0 and 950, are
    // multiples of 50 too, a field that starts on such a multiple stays on one.
    if (key == SecondsKey && second) StepField(millis, Key_LimitCount(step) * MsStep, LastMillis);
}

// The clock fields are what the user edits and intervalSec is derived from them, so the conversion
// has to follow each step.
void StepInterval(int key, bool second, int count) {
    Clock& i = DlogSettings.timing.interval;
    StepClockField(i.hours, i.minutes, i.seconds, i.millis, key, second, count);
    AppView_IntervalToSeconds();
}

// The duration's counterpart of StepInterval, with the same duty to bring durationSec up to date
// after the clock fields.
void StepDuration(int key, bool second, int count) {
    DlogTimeBlock& d = DlogSettings.timing;
    StepClockField(d.durationHours, d.durationMinutes, d.durationSeconds, d.durationMillis, key, second, count);
    AppView_DurationToSeconds();
}

// Builds the editor of the interval or of the duration from one pattern. The two differ in the
// fields they reach, in their knob marks, and in that the duration can be infinite.
SideMenuDef ClockEditor(SideMenu id, const char* title, bool interval) {
    const PairKey hm = interval ? PairKey::IntervalHm : PairKey::DurationHm;
    const PairKey sms = interval ? PairKey::IntervalSms : PairKey::DurationSms;
    // Fetches the four fields anew at each call, so the texts show the current values and not
    // those from the time of registration.
    const auto fields = [interval] {
        const DlogTimeBlock& d = DlogSettings.timing;
        return interval
                   ? std::array<int, 4>{d.interval.hours, d.interval.minutes, d.interval.seconds, d.interval.millis}
                   : std::array<int, 4>{d.durationHours, d.durationMinutes, d.durationSeconds, d.durationMillis};
    };
    // Makes a text function for one of the four fields, numbered from hours at 0 to milliseconds
    // at 3. It captures by value because it outlives this call.
    const auto field = [fields](int n) { return [fields, n] { return std::to_string(fields()[n]); }; };
    const auto step = [interval](int key) {
        return [interval, key](int count, bool second) {
            interval ? StepInterval(key, second, count) : StepDuration(key, second, count);
        };
    };
    // An infinite duration has no clock to turn, so both value keys are greyed; for the interval
    // this is false at all times.
    const Dynamic<bool> infinite = [interval] { return !interval && DlogSettings.timing.durationInfinite == 1; };
    MenuItemRecord hours = PairKnobKey(N_("Hour\nMinute"), hm, HoursKey, false, field(0), field(1), step(HoursKey));
    MenuItemRecord seconds =
        PairKnobKey(N_("Second\nms"), sms, SecondsKey, false, field(2), field(3), step(SecondsKey));
    hours.greyed = infinite;
    seconds.greyed = infinite;
    return {.id = id,
            .title = title,
            .keys = {{
                hours,
                seconds,
                {},
                {.label = N_("Reset"),
                 .press =
                     [interval] {
                         // A freshly made block supplies the defaults. The clock fields and the
                         // seconds are copied together, which keeps them in agreement without a
                         // conversion.
                         const DlogTimeBlock defaults{};
                         DlogTimeBlock& timing = DlogSettings.timing;
                         if (interval) {
                             timing.interval = defaults.interval;
                             timing.intervalSec = defaults.intervalSec;
                         } else {
                             // Reset also ends an infinite duration, which opens the hour and
                             // second keys again.
                             timing.durationInfinite = 0;
                             timing.durationHours = defaults.durationHours;
                             timing.durationMinutes = defaults.durationMinutes;
                             timing.durationSeconds = defaults.durationSeconds;
                             timing.durationMillis = defaults.durationMillis;
                             timing.durationSec = defaults.durationSec;
                         }
                     }},
                {.label = N_("Back"), .opens = SideMenu::DataLogRecordSetup},
            }}};
}

// Upwards the source skips what this instrument lacks: CH3 and CH4 of a two-channel model, the waves of the logic
// channels that are not fitted, and the meter that is not connected.
void StepSource(int count) {
    // A positive count lowers the source number and a negative one raises it. The corrections
    // below test for the exact number that a step lands on, so they rely on steps of one.
    const int k = Key_LimitCount(count);
    const int measurements = static_cast<int>(Meas_SelectedEntries().count);
    const int channels = LaChannelCount.load();
    const bool twoChannels = !Sys_IsFourChannelModel();
    auto& source = Live().source[static_cast<std::size_t>(Current())];
    int c = source - k;
    // On a two-channel model a step up from 1 lands on 2 and is moved on to 4. Without logic
    // channels 7 becomes 9, and with eight of them 8 becomes 9. Without a meter 10 becomes 11 if a
    // measurement is selected, else 9, so the knob stops there.
    if (k < 0) {
        if (c == 2 && twoChannels) c = 4;
        if (c == 7 && channels == 0) c = 9;
        if (c == 8 && channels == 8) c = 9;
        if (c == 10 && !HwPresence.multimeter) c = measurements != 0 ? 11 : 9;
    } else {
        // The way down over the same gaps: from 9 the step lands on 8 and goes on to 6 without
        // logic channels or to 7 with eight of them, and from 4 on a two-channel model it lands on
        // 3 and goes on to 1.
        if (c == 8) c = channels == 0 ? 6 : channels == 8 ? 7 : 8;
        if (c == 3 && twoChannels) c = 1;
    }
    // The measurements follow number 10, so with three of them selected the last source is 13, and
    // with none it is 10.
    source = static_cast<std::uint8_t>(std::clamp(c, 0, measurements + 10));
    if (source >= DlogFirstMeasurementSource) {
        // The number within the selected measurements is counted from 0, hence the subtraction. On
        // any other source the item's measurement is set back to its default, so that no former
        // measurement stays with it.
        Dlog_CopyMeasDescriptor(Meas_SelectedEntries(), source - DlogFirstMeasurementSource);
    } else {
        Live().measure[static_cast<std::size_t>(Current())].item = DlogItemSet::Measurement{}.item;
    }
    Menu_RequestSideItemRedraw(2);
}

// A positive count lowers the number of items, down to two. When it really changes, the item under
// edit goes back to the first, which exists at any allowed count.
void StepItemCount(int count) {
    const int before = Live().itemCount;
    Live().itemCount = static_cast<std::uint8_t>(std::clamp(before - count, LeastItemCount, DlogItemCount));
    if (Live().itemCount != before) Live().currentItem = 0;
}

// The count is negated before it goes through the curve and the result is added, so the knob turns
// the same way as for the other values, where the step is subtracted.
void StepPulseWidth(int count) {
    auto& width = DlogSettings.pulse.width;
    width = static_cast<std::int16_t>(
        std::clamp(width + Key_CurveStep(KnobCurve::Plateau125, -count), LeastPulseWidth, MostPulseWidth));
}

// --- the views' adjustments of the record ---

float StepZoom(float zoom, int count) {
    // A zoom of 1.0 and a count of -1 give 1.1. The result is held between 0.1 and 10, so it
    // cannot reach zero or turn negative.
    return std::clamp(static_cast<float>(zoom - count * static_cast<double>(ZoomStep)), LeastZoom, MostZoom);
}

// The limit is the same on both sides of zero: with a limit of 400, an offset of 398 and a step of
// -4 give 402, which is stored as 400.
std::int16_t StepOffset(std::int16_t offset, int step, int most) {
    return static_cast<std::int16_t>(std::clamp(offset - step, -most, most));
}

std::string ZoomText(float zoom) { return Printf("%.1f X", zoom); }
// The stored hundredths become divisions here: 250 reads "2.50 div".
std::string OffsetText(std::int16_t offset) { return Printf("%.2f div", offset / 100.0); }

void StepTrendZoom(int count, bool offset) {
    // Scale and offset are kept for each item apart, so the knob changes the current trend item
    // and leaves the other curves as they are.
    const auto item = static_cast<std::size_t>(Record().trendItem % DlogItemCount);
    if (offset) {
        Record().offset[item] = StepOffset(Record().offset[item], count * OffsetStep, MostOffset);
    } else {
        Record().scale[item] = StepZoom(Record().scale[item], count);
    }
    AppView_PlotCursorStep(0);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot | OverlayRefresh::AppLayer0 | OverlayRefresh::AppLayer1);
}

void StepTrendTime(int count, bool offset) {
    // The counts are negated to keep the direction of the other steps. The offset runs through a
    // knob curve, while the scale takes a limited count, as it moves along the fixed time settings
    // shown from timeDivIndex.
    if (offset) {
        Dlog_StepTimeOffset(-Key_CurveStep(KnobCurve::Position650, count));
    } else {
        Dlog_StepTimeScale(-Key_LimitCount(count));
        OverlayRefreshBits.raise(OverlayRefresh::AppLayer0 | OverlayRefresh::AppLayer1);
    }
    AppView_PlotCursorStep(0);
}

void StepXyY(int count, bool offset) {
    // The Y adjustments belong to the pair on view; the remainder keeps the pair number within the
    // two entries.
    const auto pair = static_cast<std::size_t>(Record().xyPair % 2);
    if (offset) {
        Record().xyYOffset[pair] = StepOffset(Record().xyYOffset[pair], count * OffsetStep, MostOffset);
    } else {
        Record().xyYScale[pair] = StepZoom(Record().xyYScale[pair], count);
    }
    AppView_PlotCursorStep(0);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot | OverlayRefresh::AppLayer0 | OverlayRefresh::AppLayer1);
}

// Both pairs share the X axis.
void StepXyX(int count, bool offset) {
    if (offset) {
        // One count is a hundredth of a division here, four times finer than the Y offset, and the
        // range is 5.00 divisions either way.
        Record().xyXOffset[0] = StepOffset(Record().xyXOffset[0], count, MostXOffset);
    } else {
        Record().xyXScale[0] = StepZoom(Record().xyXScale[0], count);
    }
    // The first entry is the one that is edited and displayed, and the second is a copy. Without
    // it the X axis would jump when the user changes the pair.
    Record().xyXOffset[1] = Record().xyXOffset[0];
    Record().xyXScale[1] = Record().xyXScale[0];
    AppView_PlotCursorStep(0);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

void RedrawHistogram() {
    AppPanelPaintFlags.raise(AppPanel::DlogStats);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

// Bins are counted from 1, so the cursor runs from 1 to the bin count. To be called after each
// change of the histogram's range setting, which decides that count.
void LimitBinCursor(DlogItemSet& set) {
    set.histBinCursor = static_cast<std::uint8_t>(std::clamp<int>(set.histBinCursor, 1, Dlog_HistogramBinCount(set)));
}

void StepBinCursor(int count) {
    DlogItemSet& set = Record();
    const std::uint8_t before = set.histBinCursor;
    set.histBinCursor =
        static_cast<std::uint8_t>(std::clamp(set.histBinCursor - count, 1, Dlog_HistogramBinCount(set)));
    // Turning on against either end changes nothing and asks for no redraw.
    if (set.histBinCursor != before) RedrawHistogram();
}

// The knob steps through three settings, numbered 0 to 2, and Dlog_HistogramBinCount gives the
// number of bins that goes with them. The cursor is limited afterwards, since it may stand on a
// bin that the new setting no longer has.
void StepBins(DlogItemSet& set, int count) {
    const std::uint8_t before = set.histRange;
    set.histRange = static_cast<std::uint8_t>(std::clamp(set.histRange - count, 0, 2));
    LimitBinCursor(set);
    if (&set == &Record() && set.histRange != before) RedrawHistogram();
}

// The kinds are numbered as in viewKind: 0 is the trend, 1 is XY and anything else the histogram.
// The reference lets the list both read and write the mode.
std::uint8_t& RangeModeOf(int kind) {
    return kind == 0 ? Record().trendRangeMode : kind == 1 ? Record().xyRangeMode : Record().histRangeMode;
}

// The window range is the trend's alone: for XY and the histogram it is empty, so their lists stop before it.
MenuItemRecord RangeModeKey(int kind) {
    // One builder for the three views. The list's functions capture the number of the view and not
    // its mode, so they look the mode up again at each call.
    constexpr int TrendKind = 0, ModesWithoutWindow = 2;
    MenuList list = TextList(
        RangeModeNames, [kind] { return static_cast<int>(RangeModeOf(kind)); },
        [kind](int row) {
            RangeModeOf(kind) = static_cast<std::uint8_t>(row);
            OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
            Menu_RequestBottomItemRedraw(3);
        });
    // The window is the third name in the table, so a count of two cuts it off without moving the
    // others.
    if (kind != TrendKind) list.count = ModesWithoutWindow;
    return {.label = N_("Range"),
            .value = [kind] { return Translate(RangeModeNames[RangeModeOf(kind) % RangeModeNames.size()]); },
            .greyed = NotFullScreen,
            .list = std::move(list)};
}

// The shown items of a set in order: the trend's enabled ones, the histogram's statistics ones. A choice in the
// record moves the view to it; in the live set it is the item that the next recording starts on.
MenuList ShownItemList(DlogItemSet& (*set)(), std::uint8_t DlogItemSet::*position, int (*count)(const DlogItemSet&),
                       int (*itemAt)(int, const DlogItemSet&), std::uint8_t DlogItemSet::*item) {
    // With items 0, 2 and 5 shown, row 1 asks itemAt for the second one and reads "Item_2". The
    // position in this short list and the item's number are both stored, because they differ as
    // soon as an item in between is hidden.
    return {.count = [set, count] { return count(set()); },
            .index = [set, position] { return static_cast<int>(set().*position); },
            .text = [set, itemAt](int row) { return "Item_" + std::to_string(itemAt(row + 1, set())); },
            .choose =
                [set, position, itemAt, item](int row) {
                    set().*position = static_cast<std::uint8_t>(row);
                    set().*item = static_cast<std::uint8_t>(itemAt(row + 1, set()));
                    // This key's own text names the item just chosen.
                    Menu_RequestSideItemRedraw(2);
                    // A choice in the live set is complete at this point, as no plot or statistics
                    // are drawn from it.
                    if (&set() != &Record()) return;
                    AppView_PlotCursorStep(0);
                    OverlayRefreshBits.raise(OverlayRefresh::AppPlot | OverlayRefresh::AppLayer0);
                    AppPanelPaintFlags.raise(AppPanel::DlogStats);
                    // The fourth key of the trend view shows the scale and offset of the current
                    // item, which is now another one.
                    Menu_RequestSideItemRedraw(4);
                }};
}

// The trend's current item among the enabled ones of a set.
MenuItemRecord TrendItemKey(DlogItemSet& (*set)()) {
    // Greyed while no item is enabled, since the list would then be empty.
    return {.label = N_("Item"),
            .value = [set] { return "Item_" + std::to_string(set().trendItem); },
            .greyed = [set] { return Dlog_CountEnabledItems(set()) == 0; },
            .list = ShownItemList(set, &DlogItemSet::trendItemPos, Dlog_CountEnabledItems, Dlog_EnabledItemAt,
                                  &DlogItemSet::trendItem)};
}

void ChooseHistogramItem(int row) {
    DlogItemSet& set = Record();
    // Choosing the row that is already current must not start the preparation again.
    if (set.histItemPos == row) return;
    set.histItemPos = static_cast<std::uint8_t>(row);
    set.histItem = static_cast<std::uint8_t>(Dlog_StatisticsItemAt(row + 1, set));
    // The same rule as after a change of the inputs: prepare at once for sigma bands or cursors,
    // otherwise mark the data as out of date.
    if (set.histDisplay == SigmaBands || DlogSettings.cursors.on) {
        Dlog_PrepareHistogramWithProgress();
    } else {
        DlogPrepared.histogram = false;
    }
    if (DlogSettings.cursors.on) {
        // The new item may have fewer valid samples than the former one. A gate at sample 900
        // moves to 499 if the item has 500, and to 0 if it has none. The finer position and the
        // value at the gate belonged to the former item and start again from zero.
        const auto valid = static_cast<std::int32_t>(Dlog_Record().run.validCount[set.histItem % DlogItemCount]);
        DlogSettings.gateIndex = std::clamp(DlogSettings.gateIndex, 0, std::max(0, valid - 1));
        DlogSettings.gatePermille = 0;
        DlogSettings.gateValue = 0;
        OverlayRefreshBits.raise(OverlayRefresh::AppCursors);
    }
    RedrawHistogram();
}

void ChooseHistogramDisplay(int row) {
    if (Record().histDisplay == row) return;
    Record().histDisplay = static_cast<std::uint8_t>(row);
    // The sigma bands are the one display here that waits for prepared data, and data that is
    // still valid is used again.
    if (row == SigmaBands && !DlogPrepared.histogram) Dlog_PrepareHistogramWithProgress();
    RedrawHistogram();
}

// How the histogram of a set is drawn: bars, sigma bands or cumulated.
MenuItemRecord HistDisplayKey(DlogItemSet& (*set)(), std::function<void(int row)> choose) {
    // The caller passes what a choice does: the live set just stores it, while the record set also
    // prepares and redraws. The text and the list read the set through its function each time.
    return {.label = N_("Display"),
            .value = [set] { return Translate(HistDisplayNames[set().histDisplay % HistDisplayNames.size()]); },
            .list = TextList(
                HistDisplayNames, [set] { return static_cast<int>(set().histDisplay); }, std::move(choose))};
}

// The rows of the pair list are the pairs the record set has: both, or only the one it shows (the Y2 pair when the
// set has no Y1 item).
int XyPairOfRow(int row) { return Record().xyPairCount < 2 ? Record().xyPair : row; }

void ChooseXyPair(int row) {
    if (Record().xyPair == row) return;
    // Stored before the preparation, which is to work on the new pair.
    Record().xyPair = static_cast<std::uint8_t>(row);
    if (DlogSettings.cursors.on) {
        Dlog_PrepareXyWithProgress();
    } else {
        DlogPrepared.xy = false;
    }
    OverlayRefreshBits.raise(OverlayRefresh::AppLayer0 | OverlayRefresh::AppLayer1 | OverlayRefresh::AppPlot);
    AppView_PlotCursorStep(0);
}

// --- the bottom menus ---

// The menu that the APP key opens again, as long as the data log is the application last used.
void RememberAppMenu(BottomMenu menu) { MenuState.applicationKeyMenu = menu; }

// Switches to the view that viewKind and fullScreen describe and asks for a full repaint. Set both
// before calling it.
void ShowCurrentView() {
    AppView_SwitchView(DlogSettings.fullScreen != 0);
    AppView_RequestRedraw();
    AppView_RequestPanelRedraws();
}

// The kind is stored first because the functions called below go by it. Gating belongs to the
// histogram, so its panel and live value are taken down on any change of view. With cursors on,
// the new view's data is prepared last.
void ChooseViewKind(int kind) {
    if (DlogSettings.viewKind == kind) return;
    DlogSettings.viewKind = static_cast<std::uint8_t>(kind);
    if (DlogSettings.legendShown) AppPanelPaintFlags.raise(AppPanel::DlogReadout);
    Dlog_DestroyGatingPanel();
    Dlog_DestroyHistLiveValue();
    ShowCurrentView();
    if (DlogSettings.cursors.on) Dlog_PrepareViewKind(kind);
}

// The histogram view redraws its own statistics with the plot, while the trend and XY views use a
// separate table window, which has to be built or destroyed.
void ToggleStatistics() {
    DlogSettings.statsShown = DlogSettings.statsShown ? 0 : 1;
    if (!DlogSettings.statsShown) OverlayRefreshBits.raise(OverlayRefresh::AppCursors);
    if (DlogSettings.viewKind == 2) {
        RedrawHistogram();
    } else {
        Dlog_RequestStatsWindow(DlogSettings.statsShown ? DlogTableRebuild : Flags(DlogTableRequest::Destroy));
    }
    AppView_RequestPanelRedraws();
}

MenuItemRecord ViewKindKey(const char* label, int kind) {
    return {.label = label,
            .chosen = [kind] { return DlogSettings.viewKind == kind; },
            .press = [kind] { ChooseViewKind(kind); }};
}

// Given to the Adjust keys as a function, so the menu to open is decided by the view that is
// current at the press.
SideMenu AdjustMenu() {
    return DlogSettings.viewKind == 0   ? SideMenu::DataLogTrendAdjust
           : DlogSettings.viewKind == 1 ? SideMenu::DataLogXyAdjust
                                        : SideMenu::DataLogHistAdjust;
}

void SwitchLayoutMenu(BottomMenu menu, bool fullScreen) {
    // Set before the menu opens: the opening hooks of both menus call ShowCurrentView, which reads
    // it to choose the layout.
    DlogSettings.fullScreen = fullScreen ? 1 : 0;
    Menu_OpenAppMenu(menu);
    ShowCurrentView();
}

// The statistics table and the overview panel give way to the setup menus and come back after them.
void RequestTables(Flags<DlogTableRequest> requests) {
    // Windows that the user has not switched on are left alone. The marks are not changed here, so
    // a window that was destroyed can be brought back later by a rebuild.
    if (DlogSettings.statsShown) Dlog_RequestStatsWindow(requests);
    if (DlogSettings.infoShown) Dlog_RequestOverviewWindow(requests);
}

// Entering any of the application's pages brings back the floating windows marked shown; each shows only on the
// pages that it belongs to.
void ReshowShownWindows() { RequestTables(DlogTableRebuild); }

void OpenSetupMenu() {
    RequestTables(DlogTableRequest::Destroy);
    Menu_OpenAppMenu(BottomMenu::DataLogSetup);
}

// The main menu is opened before the windows are asked for, because each of them shows only on its
// own pages.
void LeaveSetupMenu() {
    Menu_OpenAppMenu(BottomMenu::DataLogMain);
    RequestTables(DlogTableRebuild);
    ShowCurrentView();
}

// The record file of the current folder under the current file name, picked in the file list, replaces the record in
// memory. False when the folder was refused.
bool Recall_DataLogRecord() {
    const bool read = Recall_AppRecordFile(FmCurrentFileName, [](std::string_view path) {
        Dlog_LoadRecordFile(path);
        return true;
    });
    if (read) ShowCurrentView();
    return read;
}

// The application's records, picked as from the file utilities: the browser's Go Back key leads nowhere back.
void RecallRecordFile() {
    // The browser is limited to one kind of file, and the picked name is put into
    // FmCurrentFileName first, since that is where Recall_DataLogRecord looks for it.
    Fm_OpenBrowser({.filter = FileKind::Acp,
                    .pick =
                        [](const std::string& name) {
                            FmCurrentFileName = name;
                            Recall_DataLogRecord();
                        },
                    .returns = false});
}

void ExportRecordCsv() { Save_Execute(SaveItem::DataLogCsv); }

// Back to the scope view, with the application list in which the data log was started.
void LeaveApplication() {
    // From now on the APP key opens the application list again and not the data log. The scope
    // view is brought back before that list is opened, and the last call acts on the list's first
    // key as a press would.
    RememberAppMenu(BottomMenu::Applications);
    AppView_ReturnToScope();
    Menu_Open(BottomMenu::Applications);
    Menu_BottomKeyAction(BottomMenu::Applications, 1);
}

// --- the built-in setups ---

std::string BuiltInName(int setup) { return Printf("CA_BuiltIn_%03.0f", setup + 1.0); }

// Wraps the stored number, so the arrays with one entry for each parameter can be indexed without
// a further check.
int ParamIndex() { return DlogSettings.builtInParamIndex % BuiltInParamCount; }

// Changes the level of the parameter on view by one millivolt a count, held within the given
// limits: 0.700 V and a count of -5 give 0.705 V.
void StepLevel(std::array<float, 2>& levels, int count, float least, float most) {
    float& level = levels[static_cast<std::size_t>(ParamIndex())];
    level = std::clamp(static_cast<float>(level - count * LevelStep), least, most);
}

// The keys that have the knob when the view menus open: the first value of the view, and the bin count of the
// histogram setup.
constexpr int ViewKnobKey = 4, HistogramBinsKey = 5;

// A list key that leaves the knob to its open list alone, and gives it back to `to` when the list closes: by
// default to the key that the menu remembers, the last of its value keys to take the knob.
MenuItemRecord HandingKnobBack(MenuItemRecord key, int to = RememberedKnobKey) {
    // The record comes in by value, so this changes a copy and leaves the caller's own record as
    // it was.
    key.knobAfterList = to;
    return key;
}

// Texts, choices and greyed states are given as functions wherever they depend on the settings, so
// registration is needed only once and the menus follow later changes. Setup and Return are greyed
// during a recording, which keeps the setup pages and the way out closed while it runs.
void RegisterBottomMenus() {
    Menu_Register(BottomMenuDef{
        .id = BottomMenu::DataLogMain,
        .keys = {{
            {.label = N_("Data Logging"),
             .choices = N_("Off|On"),
             .choice = [] { return IsRecording() ? 1 : 0; },
             .greyed = IsRecording,
             .press = Dlog_StartStopKey},
            {.label = N_("Full Screen"), .press = [] { SwitchLayoutMenu(BottomMenu::DataLogAnalyze, true); }},
            {.label = N_("Setup"), .greyed = IsRecording, .press = OpenSetupMenu},
            {.label = N_("View"),
             .choices = N_("Trend|XY|Hist."),
             .choice = ChoiceOf(DlogSettings.viewKind),
             .opens = SideMenu::DataLogPlotMode},
            {.label = N_("Adjust"),
             .greyed = [] { return NoRecord() || !IsRecording(); },
             .opens = AdjustMenu,
             .knobKey = ViewKnobKey},
            {},
            {.label = N_("Return"), .greyed = IsRecording, .press = LeaveApplication},
        }},
        .enter = ReshowShownWindows,
        .opened = [] {
            // Noted on opening, so that the APP key comes back to this page and not to the one
            // used before it.
            RememberAppMenu(BottomMenu::DataLogMain);
            ShowCurrentView();
        }});
    Menu_Register(
        BottomMenuDef{.id = BottomMenu::DataLogAnalyze,
                      .keys = {{
                          // Both pages open with the knob on their fourth key: the gate's centre, which hands
                          // the turns to the plot cursor while there is no gate, and the view's first value.
                          {.label = N_("Cursor"),
                           .greyed = [] { return NoRecord() || NotFullScreen(); },
                           .opens = SideMenu::DataLogCursors,
                           .knobKey = ViewKnobKey},
                          {.label = N_("Adjust"), .greyed = NoRecord, .opens = AdjustMenu, .knobKey = ViewKnobKey},
                          {},
                          {.label = N_("View"),
                           .choices = N_("Trend|XY|Hist."),
                           .choice = ChoiceOf(DlogSettings.viewKind),
                           .opens = SideMenu::DataLogPlotMode},
                          {},
                          {.label = N_("Save/Recall"), .opens = SideMenu::DataLogRecall},
                          {.label = N_("Back"),
                           .press =
                               [] {
                                   SwitchLayoutMenu(BottomMenu::DataLogMain, false);
                                   // The statistics panel belongs to the full-screen layout and is
                                   // not covered by the switch of the view alone, so its erasure
                                   // is requested here.
                                   AppPanelEraseFlags.raise(AppPanel::DlogStats);
                               }},
                      }},
                      .enter = ReshowShownWindows,
                      .opened = [] {
                          RememberAppMenu(BottomMenu::DataLogAnalyze);
                          ShowCurrentView();
                      }});
    // Its opening hook remembers the page but does not switch the view, unlike those of the two
    // pages above; LeaveSetupMenu brings the view back. The histogram key names the bin count as
    // the key to get the knob, as that is the one value there to turn.
    Menu_Register(BottomMenuDef{
        .id = BottomMenu::DataLogSetup,
        .keys = {{
            {.label = N_("Record\nSetup"), .opens = SideMenu::DataLogRecordSetup},
            {.label = N_("Trend\nSetup"), .opens = SideMenu::DataLogTrendSetup},
            {.label = N_("XY\nSetup"), .opens = SideMenu::DataLogXySetup},
            {.label = N_("Hist\nSetup"), .opens = SideMenu::DataLogHistSetup, .knobKey = HistogramBinsKey},
            {.label = N_("Built-in\nSetup"), .opens = SideMenu::DataLogBuiltIn},
            {.label = N_("File\nLocation"), .press = Fm_PrepareFileUtilities, .opens = SideMenu::FileUtilities},
            {.label = N_("Back"), .press = LeaveSetupMenu},
        }},
        .enter = ReshowShownWindows,
        .opened = [] { RememberAppMenu(BottomMenu::DataLogSetup); }});
}

// The keys that have the knob when their pages open: the item count of the item setup, the levels of the built-in
// setup's parameters, the width of the pulse output.
constexpr int ItemCountKey = 4;
constexpr int BuiltInLevelsKey = 3;
constexpr int PulseWidthKey = 2;

void RegisterSetupMenus() {
    // The interval is greyed under "User Select", where SetSampleMode has put in a fixed one and
    // keeps the user's aside. The duration stays open in each mode.
    Menu_Register(SideMenuDef{
        .id = SideMenu::DataLogRecordSetup,
        .title = N_("Logging Setup"),
        .keys = {{
            {.label = N_("Item\nSetup"), .opens = SideMenu::DataLogItemSetup, .knobKey = ItemCountKey},
            {.label = N_("Sample Mode"),
             .value = [] { return Translate(SampleModeNames[DlogSettings.sampleMode % SampleModes]); },
             .list = TextList(
                 SampleModeNames, [] { return static_cast<int>(DlogSettings.sampleMode); }, SetSampleMode)},
            {.label = N_("Interval"),
             .value = IntervalText,
             .greyed = [] { return DlogSettings.sampleMode == static_cast<std::uint8_t>(DlogSampleMode::UserSelect); },
             .opens = SideMenu::DataLogIntervalEdit,
             .knobKey = 1},
            {.label = N_("Duration"), .value = DurationText, .opens = SideMenu::DataLogDurationEdit, .knobKey = 1},
            {.label = N_("Pulse\nOutput"), .opens = SideMenu::DataLogPulse, .knobKey = PulseWidthKey},
        }}});
    // The source and the expressions edited here belong to the item that the first key shows. That
    // key's list gives the knob back to the item count when it closes.
    Menu_Register(SideMenuDef{
        .id = SideMenu::DataLogItemSetup,
        .title = N_("Define Sources"),
        .keys = {{
            {.label = N_("Item"),
             .value = [] { return std::to_string(Current()); },
             .list = {.count = [] { return static_cast<int>(Live().itemCount); },
                      .index = [] { return Current(); },
                      .text = [](int row) { return ItemRow(Live(), row, DlogRowMark::None); },
                      .choose =
                          [](int row) {
                              // Items are picked only while the record is kept as a file.
                              if (DlogSettings.saveMode == 2) Live().currentItem = static_cast<std::uint8_t>(row);
                              // The second key shows the source of the current item, so it has to
                              // follow the choice.
                              Menu_RequestSideItemRedraw(2);
                          },
                      .width = ItemListWidth,
                      .drawText = [](const MenuCanvas& row,
                                     int item) { Dlog_DrawListEntryText(row, Live(), DlogRowMark::None, item); }},
             .knobAfterList = ItemCountKey,
             .keepsKnobWithList = true},
            {.label = N_("Source"),
             .value = [] { return SourceKeyText(Live(), Current()); },
             .knobRows = DlogFirstMeasurementSource + MeasSlotCount,
             .knob = StepSource},
            {.label = N_("Expression\nSetup"), .opens = SideMenu::DataLogExpressions},
            {.label = N_("Items"),
             .value = [] { return std::to_string(Live().itemCount); },
             .knobRows = DlogItemCount,
             .knob = StepItemCount},
            {.label = N_("Back"), .opens = SideMenu::DataLogRecordSetup},
        }}});
    // The width can be turned only while the output is on. A stored 100 is 0.01 s and is handed to
    // the formatter in seconds.
    Menu_Register(
        SideMenuDef{.id = SideMenu::DataLogPulse,
                    .title = N_("Output Setup"),
                    .keys = {{
                        {.label = N_("Output"),
                         .value = [] { return OffOnText(DlogSettings.pulse.on); },
                         .list = FixedList({N_("Off"), N_("On")}, ChoiceOf(DlogSettings.pulse.on),
                                           [](int row) { DlogSettings.pulse.on = static_cast<std::uint8_t>(row); })},
                        {.label = N_("Pulse\nWidth"),
                         .value = [] { return Fmt_SiValue(DlogSettings.pulse.width * PulseWidthUnit, "s", 3); },
                         .greyed = [] { return DlogSettings.pulse.on == 0; },
                         .knob = StepPulseWidth},
                        {},
                        {},
                        {.label = N_("Back"), .opens = SideMenu::DataLogRecordSetup},
                    }}});
    // One builder makes both editors; the last argument tells the interval from the duration.
    Menu_Register(ClockEditor(SideMenu::DataLogIntervalEdit, N_("Interval"), true));
    Menu_Register(ClockEditor(SideMenu::DataLogDurationEdit, N_("Duration"), false));
    // Works on the live set, so a choice here affects the next recording and not the record on
    // view. Select switches the highlighted item on or off in the first key's list.
    Menu_Register(SideMenuDef{.id = SideMenu::DataLogTrendSetup,
                              .title = N_("Trend Setup"),
                              .keys = {{TrendItemsKey(Live()), TrendItemKey(Live)}},
                              .select = SelectKeyToggle});
    Menu_Register(SideMenuDef{.id = SideMenu::DataLogXySetup,
                              .title = N_("XY Setup"),
                              .keys = {{XyRoleKey(Live(), XAxisKey), XyRoleKey(Live(), YAxisKey)}},
                              .select = SelectKeyToggle});
    // Both lists edit the live set, and a choice of display is just stored, with nothing prepared
    // or redrawn. The inputs' list returns the knob to the bin count, named outright because this
    // menu keeps no knob memory.
    Menu_Register(
        SideMenuDef{.id = SideMenu::DataLogHistSetup,
                    .title = N_("Hist. Setup"),
                    .keys = {{
                        HandingKnobBack(StatisticsItemsKey(Live()), HistogramBinsKey),
                        HistDisplayKey(Live, [](int row) { Live().histDisplay = static_cast<std::uint8_t>(row); }),
                        {},
                        {},
                        {.label = N_("Bins"),
                         .value = [] { return std::to_string(Dlog_HistogramBinCount(Live())); },
                         .knob = [](int count) { StepBins(Live(), count); }},
                    }},
                    .select = SelectKeyToggle});
    Menu_Register(SideMenuDef{
        .id = SideMenu::DataLogBuiltIn,
        .title = N_("Built-in Setup"),
        .keys = {{
            {.label = N_("Setup"),
             .value = [] { return BuiltInName(DlogSettings.builtInSetup); },
             .press =
                 [] {
                     // Read before the list is toggled, since afterwards the answer would be
                     // reversed and the picture would close when the list opens.
                     const bool opening = Menu_ListKey() != 1;
                     Menu_ToggleSideList(1);
                     Dlog_RequestSetupPicture(opening ? DlogPicture::Open : DlogPicture::Close);
                 },
             .list = {.count = BuiltInSetupCount,
                      .index = [] { return static_cast<int>(DlogSettings.builtInSetup); },
                      .text = BuiltInName,
                      .choose =
                          [](int row) {
                              // The same row again leaves the picture alone; another row asks for
                              // it anew, so that it matches the new setup.
                              if (DlogSettings.builtInSetup == row) return;
                              DlogSettings.builtInSetup = static_cast<std::uint8_t>(row);
                              Dlog_RequestSetupPicture(DlogPicture::Open);
                          }}},
            {.label = N_("Parameters"), .opens = SideMenu::DataLogBuiltInParams, .knobKey = BuiltInLevelsKey},
            {},
            {.label = N_("Load"), .press = Dlog_BuiltInSetupKey},
            {},
        }},
        .closed = [] { Dlog_RequestSetupPicture(DlogPicture::Close); }});
    // Both values are looked up through ParamIndex at each call, so the key changes its numbers
    // with the chosen parameter. Level A comes first and level B second, with the same limits from
    // 0.7 V to 5 V.
    MenuItemRecord levels = PairKnobKey(
        N_("Levels"), PairKey::Levels, BuiltInLevelsKey, true,
        [] { return Printf("%.3fV", DlogSettings.builtInLevelA[static_cast<std::size_t>(ParamIndex())]); },
        [] { return Printf("%.3fV", DlogSettings.builtInLevelB[static_cast<std::size_t>(ParamIndex())]); },
        [](int count, bool second) {
            StepLevel(second ? DlogSettings.builtInLevelB : DlogSettings.builtInLevelA, count, LeastLevelAB, MostLevel);
        });
    Menu_Register(SideMenuDef{
        .id = SideMenu::DataLogBuiltInParams,
        .title = N_("Power Setup"),
        .keys = {{
            {.label = N_("Parameter"),
             .value = [] { return std::to_string(ParamIndex() + 1); },
             .list = {.count = BuiltInParamCount,
                      .index = ParamIndex,
                      .text = [](int row) { return std::to_string(row + 1); },
                      .choose =
                          [](int row) {
                              // The parameter on view has a copy of its state in
                              // builtInParamOnShown. It is refreshed here on a change of parameter
                              // and in the State key on a change of state; any new way of changing
                              // either has to do the same.
                              DlogSettings.builtInParamIndex = static_cast<std::uint8_t>(row);
                              DlogSettings.builtInParamOnShown =
                                  DlogSettings.builtInParamOn[static_cast<std::size_t>(row)];
                          }}},
            {.label = N_("State"),
             .choices = N_("Off|On"),
             .choice = [] { return DlogSettings.builtInParamOn[static_cast<std::size_t>(ParamIndex())] ? 1 : 0; },
             .press =
                 [] {
                     Menu_RequestListClose();
                     // A reference to the entry of the parameter on view, so that the flip reaches
                     // the settings and the copy below gets the new state.
                     std::uint8_t& on = DlogSettings.builtInParamOn[static_cast<std::size_t>(ParamIndex())];
                     Flip(on);
                     DlogSettings.builtInParamOnShown = on;
                 }},
            levels,
            {.label = N_("Level C"),
             .value =
                 [] { return Printf("%.3fV", DlogSettings.builtInLevelC[static_cast<std::size_t>(ParamIndex())]); },
             .press = [] { Menu_RequestListClose(); },
             .knob = [](int count) { StepLevel(DlogSettings.builtInLevelC, count, LeastLevelC, MostLevelC); }},
            {.label = N_("Back"), .opens = SideMenu::DataLogBuiltIn},
        }}});
}

void RegisterViewMenus() {
    // Gives the knob to the fourth key until another value key takes it. PressPairKey then records
    // the last one pressed, and lists made by HandingKnobBack return the knob to that key.
    constexpr KnobMemory ValueKeys{.initial = ViewKnobKey};
    // These menus edit the record set, so a change shows in the plot at once and leaves the setup
    // of the next recording untouched.
    Menu_Register(SideMenuDef{
        .id = SideMenu::DataLogTrendAdjust,
        .title = N_("Trend Analyze"),
        .keys = {{
            HandingKnobBack(TrendItemsKey(Record(), NotFullScreen)),
            HandingKnobBack(TrendItemKey(Record)),
            HandingKnobBack(RangeModeKey(0)),
            [] {
                // The shared builder takes no greyed condition, so the record is made first,
                // completed here and returned; the lambda is called on the spot.
                MenuItemRecord key = PairKnobKey(
                    N_("Scale\nOffset"), PairKey::TrendZoom, 4, true,
                    [] { return ZoomText(Record().scale[Record().trendItem % DlogItemCount]); },
                    [] { return OffsetText(Record().offset[Record().trendItem % DlogItemCount]); }, StepTrendZoom);
                // Mode 1 is the range by limits. The limits then decide the vertical range, so the
                // scale and offset are not offered.
                key.greyed = [] { return NotFullScreen() || Record().trendRangeMode == 1; };
                return key;
            }(),
            [] {
                MenuItemRecord key = PairKnobKey(
                    N_("Time/Div\nOffset"), PairKey::TrendTime, 5, true,
                    [] { return std::string(AppView_TimeScaleText(DlogSettings.timeDivIndex)); }, Dlog_PositionText,
                    StepTrendTime);
                // The time axis does not depend on the vertical range, so full screen is the one
                // condition here.
                key.greyed = NotFullScreen;
                return key;
            }(),
        }},
        .knobMemory = ValueKeys,
        .select = SelectKeyToggle});
    // The pair list shows the pairs that exist. With one pair its highlight stays on row 0, and
    // XyPairOfRow turns that row into the pair, so a record with just a y2 item still reads
    // "x1y2".
    Menu_Register(SideMenuDef{
        .id = SideMenu::DataLogXyAdjust,
        .title = N_("XY Analyze"),
        .keys = {{
            {.label = N_("Define\nAxes"), .greyed = NotFullScreen, .opens = SideMenu::DataLogXyAxes},
            {.label = N_("Pair"),
             .value = [] { return "x1y" + std::to_string(Record().xyPair + 1); },
             .list = {.count = [] { return static_cast<int>(Record().xyPairCount); },
                      .index = [] { return Record().xyPairCount < 2 ? 0 : static_cast<int>(Record().xyPair); },
                      .text = [](int row) { return "x1y" + std::to_string(XyPairOfRow(row) + 1); },
                      .choose = [](int row) { ChooseXyPair(XyPairOfRow(row)); }},
             .knobAfterList = RememberedKnobKey},
            HandingKnobBack(RangeModeKey(1)),
            [] {
                MenuItemRecord key = PairKnobKey(
                    N_("Y Scale\nOffset"), PairKey::XyY, 4, true,
                    [] { return ZoomText(Record().xyYScale[Record().xyPair % 2u]); },
                    [] { return OffsetText(Record().xyYOffset[Record().xyPair % 2u]); }, StepXyY);
                // As in the trend view, the range by limits takes over the Y axis and closes its
                // scale and offset.
                key.greyed = [] { return NotFullScreen() || Record().xyRangeMode == 1; };
                return key;
            }(),
            [] {
                // Reads the first entry whichever pair is on view, which is right because StepXyX
                // keeps the two equal.
                MenuItemRecord key = PairKnobKey(
                    N_("X Scale\nOffset"), PairKey::XyX, 5, true, [] { return ZoomText(Record().xyXScale[0]); },
                    [] { return OffsetText(Record().xyXOffset[0]); }, StepXyX);
                key.greyed = NotFullScreen;
                return key;
            }(),
        }},
        .knobMemory = ValueKeys});
    // The item key is greyed when no item has statistics, which would leave its list empty. Its
    // choice goes through ChooseHistogramItem, so that the prepared data and the gate follow the
    // new item.
    Menu_Register(SideMenuDef{
        .id = SideMenu::DataLogHistAdjust,
        .title = N_("Hist. Analyze"),
        .keys = {{
            {.label = N_("Define\nInputs"), .greyed = NotFullScreen, .opens = SideMenu::DataLogHistInputs},
            {.label = N_("Item"),
             .value = [] { return "Item_" + std::to_string(Record().histItem); },
             .greyed = [] { return Dlog_CountStatisticsItems(Record()) == 0; },
             .list = {.count = [] { return Dlog_CountStatisticsItems(Record()); },
                      .index = [] { return static_cast<int>(Record().histItemPos); },
                      .text =
                          [](int row) { return "Item_" + std::to_string(Dlog_StatisticsItemAt(row + 1, Record())); },
                      .choose = ChooseHistogramItem},
             .knobAfterList = RememberedKnobKey},
            HandingKnobBack(RangeModeKey(2)),
            {.label = N_("Bin\nCursor"),
             .value = [] { return std::to_string(Record().histBinCursor); },
             .greyed = NotFullScreen,
             .knob = StepBinCursor},
            {.label = N_("Bins"),
             .value = [] { return std::to_string(Dlog_HistogramBinCount(Record())); },
             .greyed = NotFullScreen,
             .knob = [](int count) { StepBins(Record(), count); }},
        }},
        .knobMemory = ValueKeys});
    // The same two keys as in the XY setup, but on the record set: a change of role redraws the
    // plot at once. Dlog_SelectKeyToggle must list this menu among the views, or Select would
    // change the live set instead.
    Menu_Register(SideMenuDef{.id = SideMenu::DataLogXyAxes,
                              .title = N_("Define Setup"),
                              .keys = {{XyRoleKey(Record(), XAxisKey),
                                        XyRoleKey(Record(), YAxisKey),
                                        {},
                                        {},
                                        {.label = N_("Back"), .opens = SideMenu::DataLogXyAdjust}}},
                              .select = SelectKeyToggle});
    // The second key's list has no entries to toggle: Dlog_SelectKeyToggle answers to the first
    // key's list here and ignores the other.
    Menu_Register(SideMenuDef{.id = SideMenu::DataLogHistInputs,
                              .title = N_("Define Setup"),
                              .keys = {{StatisticsItemsKey(Record()),
                                        HistDisplayKey(Record, ChooseHistogramDisplay),
                                        {},
                                        {},
                                        {.label = N_("Back"), .opens = SideMenu::DataLogHistAdjust}}},
                              .select = SelectKeyToggle});
    // The first three keys share one choice, and each is marked when viewKind has its number.
    // Statistics are greyed for the histogram.
    Menu_Register(SideMenuDef{.id = SideMenu::DataLogPlotMode,
                              .title = N_("Plot Mode"),
                              .keys = {{
                                  ViewKindKey(N_("Trend"), 0),
                                  ViewKindKey(N_("XY"), 1),
                                  ViewKindKey(N_("Histogram"), 2),
                                  {},
                                  {.label = N_("Statistics"),
                                   .choices = N_("Off|On"),
                                   .choice = ChoiceOf(DlogSettings.statsShown),
                                   .greyed = [] { return DlogSettings.viewKind == 2; },
                                   .press = ToggleStatistics},
                              }}});
}

void RegisterRecordMenus() {
    // While gating is on, the gate's keys; else the second cursor's.
    const auto noGating = [] { return !DlogSettings.cursors.on || DlogSettings.viewKind != 2; };
    // The gate keys work only for the histogram with cursors on. In the other cases they are
    // greyed, and a greyed key passes the knob on to the menu's own handler, which moves the plot
    // cursor, so the knob is useful in each view.
    Menu_Register(SideMenuDef{.id = SideMenu::DataLogCursors,
                              .title = N_("Cursor Measure"),
                              .keys = {{
                                  {.label = N_("Cursor"),
                                   .value = [] { return OffOnText(DlogSettings.cursors.on); },
                                   .list = FixedList({N_("Off"), N_("On")}, ChoiceOf(DlogSettings.cursors.on),
                                                     [](int row) {
                                                         // Choosing the present state again must not start
                                                         // another preparation. Switching on prepares the
                                                         // data of the view, while switching off just redraws
                                                         // the plot.
                                                         if (DlogSettings.cursors.on == row) return;
                                                         DlogSettings.cursors.on = static_cast<std::uint8_t>(row);
                                                         OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
                                                         if (row != 0) Dlog_PrepareFullScreenView();
                                                     })},
                                  {.label = N_("Select"),
                                   .choices = N_("1|2"),
                                   .choice = [] { return DlogSettings.cursors.selected == 2 ? 1 : 0; },
                                   .greyed = [] { return !DlogSettings.cursors.on || DlogSettings.viewKind == 2; },
                                   .press =
                                       [] {
                                           // Any stored value other than 1 leads to cursor 1, so
                                           // the choice cannot get stuck on an invalid number.
                                           DlogSettings.cursors.selected = DlogSettings.cursors.selected == 1 ? 2 : 1;
                                           Menu_RequestListClose();
                                           OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
                                       }},
                                  {},
                                  {.label = N_("Gate Center"),
                                   .value = Dlog_GateCentreText,
                                   .greyed = noGating,
                                   .knob = Dlog_StepGatePosition},
                                  {.label = N_("Gate Width"),
                                   .value = Dlog_GateWidthText,
                                   .greyed = noGating,
                                   .press = Dlog_GateWidthKey,
                                   .knob = Dlog_StepGateWidth},
                              }},
                              .knob = AppView_PlotCursorStep,
                              .greyedKeyPassesKnob = true});
    // Export and information need a record in memory and are greyed without one; recalling a file
    // is open at any time, as it is a way to get one.
    Menu_Register(SideMenuDef{.id = SideMenu::DataLogRecall,
                              .title = N_("Recall Data Log"),
                              .keys = {{
                                  {.label = N_("Recall"), .press = RecallRecordFile},
                                  {},
                                  {},
                                  {.label = N_("Export CSV"), .greyed = NoRecord, .press = ExportRecordCsv},
                                  {.label = N_("Information"),
                                   .value = [] { return NoRecord() ? Translate(N_("None")) : DlogLastRecordName; },
                                   .greyed = NoRecord,
                                   .press = Dlog_OpenInfoPopup},
                              }}});
}

}  // namespace

// To be called after each change of the interval's clock fields, so that the seconds agree with
// them. One minute, 30 seconds and 500 ms give 90.5.
void AppView_IntervalToSeconds() {
    const auto& i = DlogSettings.timing.interval;
    // In double precision, stored as float, as the interval editor keeps it.
    DlogSettings.timing.intervalSec =
        static_cast<float>(i.hours * 3600.0 + i.minutes * 60.0 + i.seconds + i.millis / 1000.0);
}

// The duration's counterpart, with the same rule. The longest clock value, 23:59:59.950, is
// 86399.95 s; a float holds that to within about 4 ms, well below the editor's step of 50 ms.
void AppView_DurationToSeconds() {
    const DlogTimeBlock& d = DlogSettings.timing;
    DlogSettings.timing.durationSec = static_cast<float>(d.durationHours * 3600.0 + d.durationMinutes * 60.0 +
                                                         d.durationSeconds + d.durationMillis / 1000.0);
}

// The Select key on the data log's item lists: toggles the entry under the highlight of the list that is open, in the
// record's set for the views' menus and in the live set for the setup menus. Another key's list: nothing.
int Dlog_SelectKeyToggle(int value) {
    const SideMenu menu = MenuState.side;
    // The menus named here edit the record on view, and the remaining ones the live set. A new
    // view menu with an item list has to be added both here and in the switch below.
    const bool views =
        menu == SideMenu::DataLogTrendAdjust || menu == SideMenu::DataLogXyAxes || menu == SideMenu::DataLogHistInputs;
    DlogItemSet& set = views ? Record() : Live();
    // The number of the key whose list is open. It is compared with the list keys below, so Select
    // does nothing while another key's list is open.
    const int key = Menu_ListKey();
    switch (menu) {
    case SideMenu::DataLogTrendAdjust:
    case SideMenu::DataLogTrendSetup:
        if (key == ItemListKey) ToggleTrendItem(set);
        break;
    case SideMenu::DataLogXyAxes:
    case SideMenu::DataLogXySetup:
        if (key == XAxisKey || key == YAxisKey) ToggleXyRole(set, key);
        break;
    case SideMenu::DataLogHistInputs:
    case SideMenu::DataLogHistSetup:
        if (key == ItemListKey) ToggleStatisticsItem(set);
        break;
    default: break;
    }
    // The value is handed back unchanged, whether or not an entry was toggled.
    return value;
}

// Registers the whole application's menus, those for limits and expressions included. The pages
// open one another by identifier, so each of these calls is needed for the keys that lead to its
// pages.
void Dlog_RegisterMenus() {
    Dlog_RegisterLimitMenus();
    Dlog_RegisterExpressionMenus();
    RegisterBottomMenus();
    RegisterSetupMenus();
    RegisterViewMenus();
    RegisterRecordMenus();
}
