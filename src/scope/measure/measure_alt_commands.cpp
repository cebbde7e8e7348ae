// The measurement commands of the alternative command sets: one immediate measurement, the eight slots MEAS1..MEAS8
// of the selected measurements with their statistics, and the method. A value without a result is "9.9E+37".
#include <algorithm>
#include <array>

#include "base/number_format.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/core/system_settings.h"
#include "scope/display/redraw.h"
#include "scope/hw/presence.h"
#include "scope/measure/item_names.h"
#include "scope/measure/item_texts.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_commands.h"
#include "scope/measure/measure_menus.h"
#include "scope/measure/statistics.h"
#include "scope/remote/commands/shapes.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr std::string_view NoResult = "9.9E+37";

// A result text as an exponent text. The immediate measurement compares with the English channel-off text; the slots
// and their statistics with the one the readouts show in the interface language.
std::string ExponentText(const std::string& text, std::string_view channelOff = NoSourceText) {
    if (text.empty() || text == InvalidText || text == channelOff) return std::string(NoResult);
    return Fmt_SiTextToExponent(text);
}

std::string SlotExponentText(const std::string& text) { return ExponentText(text, Meas_NoSourceText()); }

bool IsNativeSet() { return !Scpi_IsAlternativeSet(); }

// The long keyword, or the short one when VERBose asks for it in an alternative set.
KeywordForm ChoiceForm() { return IsNativeSet() ? KeywordForm::Long : ReplyKeywordForm; }

// ---- Items by keyword

const ScpiChoices& SlotTypeChoices() {
    using enum MeasItemId;
    static const ScpiChoices choices{
        {"PK2pk", PeakToPeak},
        {"MAXimum", Max},
        {"MINImum", Min},
        {"AMPlitude", Amplitude},
        {"HIGH", High},
        {"LOW", Low},
        {"MEAN", Mean},
        {"CMEan", CycleMean},
        {"RMS", Rms},
        {"CRMs", CycleRms},
        {"AREa", Area},
        {"CARea", CycleArea},
        {"ROVShoot", RiseOvershoot},
        {"FOVShoot", FallOvershoot},
        {"RPReshoot", RisePreshoot},
        {"FPReshoot", FallPreshoot},
        {"FREQuency", Frequency},
        {"PERIod", Period},
        {"RISe", RiseTime},
        {"FALL", FallTime},
        {"PWIdth", PositiveWidth},
        {"NWIdth", NegativeWidth},
        {"PDUTy", DutyCycle},
        {"PPULSE", PositivePulses},
        {"NPULSE", NegativePulses},
        {"PEDGE", PositiveEdges},
        {"NEDGE", NegativeEdges},
        {"PFLIcker", PercentFlicker},
        {"FLIcker", FlickerIndex},
        {"FRRDelay", DelayFrr},
        {"FRFDelay", DelayFrf},
        {"FFRDelay", DelayFfr},
        {"FFFDelay", DelayFff},
        {"LRRDelay", DelayLrr},
        {"LRFDelay", DelayLrf},
        {"LFRDelay", DelayLfr},
        {"LFFDelay", DelayLff},
        {"PHAse", Phase},
    };
    return choices;
}

// The immediate measurement offers fewer items.
const ScpiChoices& ImmediateTypeChoices() {
    static const ScpiChoices choices = [] {
        using enum MeasItemId;
        ScpiChoices kept;
        for (const ScpiChoice& c : SlotTypeChoices()) {
            const auto item = static_cast<MeasItemId>(c.value);
            if (item != Area && item != CycleArea && item != CycleMean && !IsFlickerItem(item)) kept.push_back(c);
        }
        return kept;
    }();
    return choices;
}

MeasItemGroup GroupOf(MeasItemId item) {
    if (item <= MeasItemId::FallPreshoot) return MeasItemGroup::Amplitude;
    if (item <= MeasItemId::FlickerIndex) return MeasItemGroup::Time;
    return MeasItemGroup::TwoSource;
}

std::uint8_t IndexInGroup(MeasItemId item) {
    const auto items = Meas_GroupItems(GroupOf(item));
    return static_cast<std::uint8_t>(std::find(items.begin(), items.end(), item) - items.begin());
}

// The text of an item of the immediate measurement's source or pair; its counts, delays and phase are measured for
// it at once.
std::string ImmediateText(MeasItemId item, MeasSource first, MeasSource second) {
    if (IsCountItem(item)) Meas_ComputeCountsNow(first);
    if (IsDelayItem(item)) Meas_ComputeDelayNow(Index(item) - Index(MeasItemId::DelayFrr));
    if (item == MeasItemId::Phase) Meas_ComputePhaseNow();
    if (GroupOf(item) == MeasItemGroup::TwoSource) return Meas_PairText(item, first, second);
    return Meas_ItemText(first, item);
}

ScpiError RefuseInNativeSet(const RemoteInterface&) {
    return IsNativeSet() ? ScpiError::SettingsConflict : ScpiError::None;
}

int SourceSuffix(const RemoteInterface& remote, int n) {
    const int suffix = Scpi_GetSuffix(remote, n);
    return suffix == 2 ? 1 : 0;
}

// ---- The immediate measurement

enum class ImmediateSource { Ch1, Ch2, Ch3, Ch4, Math, Math1, Ref1, Ref2, Ref3, Ref4 };

MeasSource& ImmediateSourceOf(int which) { return which == 0 ? MeasImmSettings.source : MeasImmSettings.secondSource; }

void SetImmediateSource(RemoteInterface& remote) {
    const auto source = Scpi_GetChoiceParam<ImmediateSource>(remote);
    if (source > ImmediateSource::Ch4) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    if (static_cast<int>(source) >= Sys_AnalogChannelCount) return Scpi_SetError(remote, ScpiError::DeviceSpecific);
    ImmediateSourceOf(SourceSuffix(remote, 0)) = static_cast<MeasSource>(source);
    ScpiCmd_Finish(remote);
}

// The records are published again and measured by a pass that starts after them, so that the value is of now.
void QueryImmediateValue(RemoteInterface& remote) {
    constexpr double Patience = 2;
    Acq_RepublishAndWait();
    Meas_WaitForFreshPass(Patience, FreshPassWaiter::CompatibilitySet);
    Scpi_Reply(remote,
               ExponentText(ImmediateText(MeasImmSettings.item, MeasImmSettings.source, MeasImmSettings.secondSource)));
}

// ---- The slots

int SlotOf(const RemoteInterface& remote) { return std::clamp(Scpi_GetSuffix(remote) - 1, 0, MeasSlotCount - 1); }

MeasListEntry& SlotRecord(int slot) { return MeasSlotSettings.list.entries[static_cast<std::size_t>(slot)]; }

bool InList(int slot) {
    const std::scoped_lock lock(MeasListMutex);
    return MeasList_FindById(MeasSelection.main, slot) != nullptr;
}

enum class SlotSource : std::uint8_t { Ch1, Ch2, Ch3, Ch4, Ref1, Ref2, Ref3, Ref4, Math, Math1, D0, D15 = D0 + 15 };

ScpiChoices SlotSourceChoices() {
    ScpiChoices choices{{"CH1", SlotSource::Ch1},    {"CH2", SlotSource::Ch2},   {"CH3", SlotSource::Ch3},
                        {"CH4", SlotSource::Ch4},    {"REF1", SlotSource::Ref1}, {"REF2", SlotSource::Ref2},
                        {"REF3", SlotSource::Ref3},  {"REF4", SlotSource::Ref4}, {"MATH", SlotSource::Math},
                        {"MATH1", SlotSource::Math1}};
    static const std::array<std::string, 16> Digital = [] {
        std::array<std::string, 16> names;
        for (int n = 0; n < 16; ++n) names[static_cast<std::size_t>(n)] = "D" + std::to_string(n);
        return names;
    }();
    for (int n = 0; n < 16; ++n)
        choices.emplace_back(Digital[static_cast<std::size_t>(n)], static_cast<int>(SlotSource::D0) + n);
    return choices;
}

constexpr int CodeOf(auto source) { return static_cast<int>(source); }

MeasSource MeasSourceOf(SlotSource source) {
    if (source >= SlotSource::D0)
        return static_cast<MeasSource>(CodeOf(MeasSource::D0) + CodeOf(source) - CodeOf(SlotSource::D0));
    return source == SlotSource::Math ? MeasSource::Math : static_cast<MeasSource>(source);
}

SlotSource SlotSourceOf(MeasSource code) {
    if (code >= MeasSource::D0 && code <= MeasSource::D15)
        return static_cast<SlotSource>(CodeOf(SlotSource::D0) + CodeOf(code) - CodeOf(MeasSource::D0));
    return code == MeasSource::Math ? SlotSource::Math : static_cast<SlotSource>(code);
}

bool IsDigital(MeasSource source) { return source >= MeasSource::D0 && source <= MeasSource::D15; }

// A digital channel has its own timing items, in the order of its list: the analog item of the same name.
constexpr std::array<MeasItemId, 5> DigitalTwins{MeasItemId::Frequency, MeasItemId::Period, MeasItemId::PositiveWidth,
                                                 MeasItemId::NegativeWidth, MeasItemId::DutyCycle};

std::optional<MeasItemId> DigitalItemOf(MeasItemId item) {
    const auto twin = std::ranges::find(DigitalTwins, item);
    if (twin == DigitalTwins.end()) return std::nullopt;
    return static_cast<MeasItemId>(Index(MeasItemId::DigitalFrequency) + (twin - DigitalTwins.begin()));
}

// The keyword of a slot: that of its analog twin for a digital item.
MeasItemId SlotKeywordItem(const MeasListEntry& record) {
    if (IsDigitalItem(record.item))
        return DigitalTwins[static_cast<std::size_t>(Index(record.item) - Index(MeasItemId::DigitalFrequency))];
    return record.item;
}

// The type of a slot is its group and its index there; the item code may be a digital twin or an older item.
MeasItemId SlotTypeItem(const MeasListEntry& record) {
    const auto items = Meas_GroupItems(record.group);
    if (record.itemIndex < items.size()) return items[record.itemIndex];
    return SlotKeywordItem(record);
}

// The slot's record as an entry of the list, where a digital item goes by its place among the digital items. A
// digital source whose item has no digital form has nothing to measure.
std::optional<MeasListEntry> ListEntryOf(int slot) {
    MeasListEntry entry = SlotRecord(slot);
    entry.slot = slot;
    if (entry.group != MeasItemGroup::TwoSource) entry.secondSource = MeasSource::None;
    if (!IsDigital(entry.source)) {
        entry.item = SlotTypeItem(entry);
        return entry;
    }
    const auto digital = DigitalItemOf(SlotTypeItem(entry));
    if (!digital) return std::nullopt;
    entry.group = MeasItemGroup::Time;
    entry.item = *digital;
    entry.itemIndex = static_cast<std::uint8_t>(Index(*digital) - Index(MeasItemId::DigitalFrequency));
    return entry;
}

void SwitchOn(const MeasListEntry& entry) {
    Menu_SetMeasurementItem(true, entry.item, entry.slot, entry.group, entry.source, entry.secondSource);
}

// A slot that is in the list measures what its record now says.
void UpdateListedSlot(int slot) {
    if (!InList(slot)) return;
    if (const auto entry = ListEntryOf(slot)) SwitchOn(*entry);
}

void SetSlotSource(RemoteInterface& remote) {
    const auto source = Scpi_GetChoiceParam<SlotSource>(remote);
    if (source >= SlotSource::D0) {
        if (!HwPresence.laModule || LaChannelCount == 0) return Scpi_SetError(remote, ScpiError::Hardware);
        if (CodeOf(source) - CodeOf(SlotSource::D0) >= LaChannelCount)
            return Scpi_SetError(remote, ScpiError::SuffixOutOfRange);
    }
    if ((source >= SlotSource::Ref1 && source <= SlotSource::Ref4) || source == SlotSource::Math1) {
        return Scpi_SetError(remote, ScpiError::SettingsConflict);
    }
    if (source <= SlotSource::Ch4 && static_cast<int>(source) >= Sys_AnalogChannelCount) {
        return Scpi_SetError(remote, ScpiError::DeviceSpecific);
    }
    const int slot = SlotOf(remote);
    const MeasSource code = MeasSourceOf(source);
    (SourceSuffix(remote, 1) == 0 ? SlotRecord(slot).source : SlotRecord(slot).secondSource) = code;
    UpdateListedSlot(slot);
    ScpiCmd_Finish(remote);
}

void QuerySlotSource(RemoteInterface& remote) {
    const MeasListEntry& record = SlotRecord(SlotOf(remote));
    const MeasSource code = SourceSuffix(remote, 1) == 0 ? record.source : record.secondSource;
    Scpi_ReplyChoice(remote, SlotSourceOf(code));
}

// With a digital first source a slot measures the digital twin of its keyword, which takes the twin's place among
// the digital items. A keyword without a twin is kept as it is: such a slot cannot be switched on.
void SetSlotType(RemoteInterface& remote) {
    const auto item = Scpi_GetChoiceParam<MeasItemId>(remote);
    const int slot = SlotOf(remote);
    MeasListEntry& record = SlotRecord(slot);
    record.group = GroupOf(item);
    record.itemIndex = IndexInGroup(item);
    // A digital first source takes the digital twin of a time item; a type that has none leaves the item code alone.
    if (!IsDigital(record.source)) {
        record.item = item;
    } else if (const auto digital = DigitalItemOf(item)) {
        record.item = *digital;
    }
    UpdateListedSlot(slot);
    ScpiCmd_Finish(remote);
}

void SetSlotState(RemoteInterface& remote) {
    const int value = Scpi_GetIntParam(remote);
    if (value != 0 && value != 1) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    const int slot = SlotOf(remote);
    if (value == 0) {
        Menu_SetMeasurementItem(false, {}, slot, {}, MeasSource::None, MeasSource::None);
        return ScpiCmd_Finish(remote);
    }
    const auto entry = ListEntryOf(slot);
    if (!entry) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    SwitchOn(*entry);
    ScpiCmd_Finish(remote);
}

// The position of the slot in the measurement thread's copy of the list.
std::optional<int> MeasuredPosition(int slot) {
    const MeasList measured = Meas_SelectedEntries();
    int position = 0;
    if (!MeasList_FindById(measured, slot, &position)) return std::nullopt;
    return position;
}

// A digital slot whose type has no digital form has no result, whatever its entry still measures.
void QuerySlotValue(RemoteInterface& remote) {
    const MeasListEntry& record = SlotRecord(SlotOf(remote));
    if (IsDigital(record.source) && !DigitalItemOf(SlotTypeItem(record))) return Scpi_Reply(remote, NoResult);
    const auto position = MeasuredPosition(SlotOf(remote));
    if (!position || !InList(SlotOf(remote))) return Scpi_Reply(remote, NoResult);
    Scpi_Reply(remote, SlotExponentText(Meas_EntryValueText(*position)));
}

// The statistics name no slot in their header: ":MEASUREMENT:MEAS:MEAN".
std::string StatisticsHeader(const RemoteInterface& remote) {
    return Scpi_BuildReplyHeaderLevel(remote, 0) + Scpi_BuildReplyHeaderLevel(remote, 1, false) +
           Scpi_BuildReplyHeaderLevel(remote, 2);
}

// The second language leaves the number of the source out of the header: ":MEASUREMENT:IMMED:SOURCE".
std::string SourceHeader(const RemoteInterface& remote) {
    const bool numbered = SystemSettings.commandSetMode != CommandSet::Alternative2;
    return Scpi_BuildReplyHeaderLevel(remote, 0) + Scpi_BuildReplyHeaderLevel(remote, 1) +
           Scpi_BuildReplyHeaderLevel(remote, 2, numbered);
}

ScpiCommandDef StatisticsQuery(const char* path, int id, const char* summary, int column) {
    return {.path = path,
            .id = id,
            .summary = summary,
            .family = CommandFamily::Alternative,
            .header = ReplyHeader::InAlternativeSets,
            .headerText = StatisticsHeader,
            .query = [column](RemoteInterface& remote) {
                const auto position = MeasuredPosition(SlotOf(remote));
                if (!position) return Scpi_Reply(remote, NoResult);
                Scpi_Reply(remote, SlotExponentText(Meas_EntryTexts(*position)[static_cast<std::size_t>(column)]));
            }};
}

}  // namespace

// The statistics table is shown in the measurement menu: with statistics on, that menu comes up as it was first
// opened, and the table is made anew.
void ScpiCmd_RefreshStatistics() {
    if (!MeasOptions.statisticsOn) return;
    MenuState.pendingBottom = BottomMenu::Measure;
    MenuKeyState[BottomMenu::Measure] = {};
    Meas_RequestTablesRedraw();
    PanelEraseFlags.raise(Panel::MeasBars);
    PanelPaintFlags.raise(Panel::MeasBars);
    Menu_RequestBottomMenuSwitch();
}

namespace {

// Without a measurement the switch stays off (the panel says why); the client is told too, with an error.
void SetStatisticsMode(RemoteInterface& remote) {
    const bool on = Scpi_GetSwitchParam(remote);
    if (on != (MeasOptions.statisticsOn != 0))
        Menu_MeasStatisticsKey(SideMenu::MeasureStatistics, StatisticsKey::Switch);
    if (on && !MeasOptions.statisticsOn) Scpi_SetError(remote, ScpiError::SettingsConflict);
    ScpiCmd_Finish(remote);
    ScpiCmd_RefreshStatistics();
}

void SetWeighting(RemoteInterface& remote) {
    MeasSelection.statisticsWeighting =
        static_cast<std::int16_t>(std::clamp(Scpi_GetIntParam(remote), LeastWeighting, MostWeighting));
    Meas_StoreSelectionInSetup();
    Meas_RequestStatisticsReset();
    Acq_PlainPassAndWait();
    Menu_RequestSideItemRedraw(2);
    ScpiCmd_Finish(remote);
    ScpiCmd_RefreshStatistics();
}

// The immediate measurement replies with a header while HEADer is on, in any command set; the slots, statistics and
// method only while an alternative set is in force.
ScpiCommandDef Immediate(ScpiCommandDef row) { return AlternativeCommand(std::move(row), ReplyHeader::WhenSwitchedOn); }
ScpiCommandDef Alternative(ScpiCommandDef row) { return AlternativeCommand(std::move(row)); }

}  // namespace

ScpiCommands Meas_AlternativeCommands() {
    return {
        Immediate({.path = "MEASUrement:IMMed:SOUrce[<1-2>]",
                   .id = 274,
                   .summary = "The source of the immediate measurement, or its second source",
                   .headerText = SourceHeader,
                   .takes = {ChoiceParam({{"CH1", ImmediateSource::Ch1},
                                          {"CH2", ImmediateSource::Ch2},
                                          {"CH3", ImmediateSource::Ch3},
                                          {"CH4", ImmediateSource::Ch4},
                                          {"MATH", ImmediateSource::Math},
                                          {"MATH1", ImmediateSource::Math1},
                                          {"REF1", ImmediateSource::Ref1},
                                          {"REF2", ImmediateSource::Ref2},
                                          {"REF3", ImmediateSource::Ref3},
                                          {"REF4", ImmediateSource::Ref4}})},
                   .guard = [](const RemoteInterface&) { return IsNativeSet() ? ScpiError::Command : ScpiError::None; },
                   .set = SetImmediateSource,
                   .query =
                       [](RemoteInterface& remote) {
                           Scpi_ReplyChoice(remote, ImmediateSourceOf(SourceSuffix(remote, 0)));
                       }}),
        Immediate(
            {.path = "MEASUrement:IMMed:TYPe",
             .id = 275,
             .summary = "What the immediate measurement measures",
             .takes = {ChoiceParam(ImmediateTypeChoices())},
             .guard = RefuseInNativeSet,
             .set =
                 [](RemoteInterface& remote) {
                     const auto item = Scpi_GetChoiceParam<MeasItemId>(remote);
                     MeasImmSettings.group = GroupOf(item);
                     MeasImmSettings.itemIndex = IndexInGroup(item);
                     MeasImmSettings.item = item;
                     ScpiCmd_Finish(remote);
                 },
             .query =
                 [](RemoteInterface& remote) { Scpi_ReplyChoice(remote, MeasImmSettings.item, ReplyKeywordForm); }}),
        Immediate({.path = "MEASUrement:IMMed:VALue",
                   .id = 276,
                   .summary = "The immediate measurement, taken from a fresh acquisition",
                   .guard = RefuseInNativeSet,
                   .set = DoNothing,
                   .query = QueryImmediateValue}),
        Alternative({.path = "MEASUrement:MEAS<1-8>:SOUrce[<1-2>]",
                     .id = 285,
                     .summary = "The source of a measurement slot, or its second source",
                     .headerText = SourceHeader,
                     .takes = {ChoiceParam(SlotSourceChoices())},
                     .set = SetSlotSource,
                     .query = QuerySlotSource}),
        Alternative({.path = "MEASUrement:MEAS<1-8>:TYPe",
                     .id = 286,
                     .summary = "What a measurement slot measures",
                     .takes = {ChoiceParam(SlotTypeChoices())},
                     .set = SetSlotType,
                     .query =
                         [](RemoteInterface& remote) {
                             Scpi_ReplyChoice(remote, SlotTypeItem(SlotRecord(SlotOf(remote))), ReplyKeywordForm);
                         }}),
        Alternative(
            {.path = "MEASUrement:MEAS<1-8>:STATe",
             .id = 280,
             .summary = "Whether a measurement slot is shown and measured",
             .takes = {{ScpiType::Choice | ScpiType::Integer, {{"OFF", 0}, {"ON", 1}, {"ALL", 1}}}},
             .set = SetSlotState,
             .query = [](RemoteInterface& remote) { Scpi_ReplyInteger(remote, InList(SlotOf(remote)) ? 1 : 0); }}),
        Alternative({.path = "MEASUrement:MEAS<1-8>:VALue",
                     .id = 282,
                     .summary = "The latest value of a measurement slot",
                     .set = DoNothing,
                     .query = QuerySlotValue}),
        StatisticsQuery("MEASUrement:MEAS<1-8>:MEAN", 396, "The weighted mean of a slot", 1),
        StatisticsQuery("MEASUrement:MEAS<1-8>:MINImum", 397,
                        "The smallest value of a slot since the statistics restarted", 2),
        StatisticsQuery("MEASUrement:MEAS<1-8>:MAXimum", 395,
                        "The largest value of a slot since the statistics restarted", 3),
        StatisticsQuery("MEASUrement:MEAS<1-8>:STDdev", 398, "The weighted standard deviation of a slot", 4),
        Alternative(
            {.path = "MEASUrement:METHod",
             .id = 281,
             .summary = "How the top and base levels are found",
             .takes = {ChoiceParam({{"AUTO", MeasTopBaseMethod::Auto},
                                    {"HIStogram", MeasTopBaseMethod::Histogram},
                                    {"MINMax", MeasTopBaseMethod::MinMax}})},
             .set =
                 [](RemoteInterface& remote) {
                     Meas_SetTopBaseMethod(Scpi_GetChoiceParam<MeasTopBaseMethod>(remote));
                     ScpiCmd_Finish(remote);
                 },
             .query =
                 [](RemoteInterface& remote) { Scpi_ReplyChoice(remote, MeasOptions.topBaseMethod, ChoiceForm()); }}),
        Alternative({.path = "MEASUrement:STATIstics",
                     .id = 399,
                     .summary = "RESET starts the statistics again",
                     .takes = {ChoiceParam({{"RESET", 0}})},
                     .set =
                         [](RemoteInterface& remote) {
                             Menu_MeasStatisticsKey(SideMenu::MeasureStatistics, StatisticsKey::Reset);
                             ScpiCmd_Finish(remote);
                             ScpiCmd_RefreshStatistics();
                         }}),
        Alternative(
            {.path = "MEASUrement:STATIstics:MODe",
             .id = 400,
             .summary = "The statistics of the measurement slots",
             .takes = {{ScpiType::Choice | ScpiType::Integer, {{"OFF", 0}, {"ON", 1}, {"ALL", 1}}}},
             .set = SetStatisticsMode,
             .query = [](RemoteInterface& remote) { Scpi_Reply(remote, MeasOptions.statisticsOn ? "ON" : "OFF"); }}),
        Alternative(
            {.path = "MEASUrement:STATIstics:WEIghting",
             .id = 401,
             .summary = "How many values the mean and deviation follow: 2 to 1000",
             .takes = {IntegerParam},
             .set = SetWeighting,
             .query = [](RemoteInterface& remote) { Scpi_ReplyInteger(remote, MeasSelection.statisticsWeighting); }}),
    };
}
