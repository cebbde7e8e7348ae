// The remote commands of the waveform search, its FFT-peak list and the marks.
#include <cmath>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/remote/commands/families.h"
#include "scope/search/peak_search.h"
#include "scope/search/search.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/search/search_setup.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segments.h"
#include "scope/trigger/search_level.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"

namespace {

// Both tests are needed: the module flag alone does not say that there are channels to search.
// SetSource uses the same count as the upper bound for a digital source.
bool LaPresent() { return HwPresence.laModule && LaChannelCount > 0; }

const ScpiChoices TypeChoices{{"EDGe", SearchType::Edge},       {"PULSEWidth", SearchType::PulseWidth},
                              {"RUNT", SearchType::Runt},       {"RISEFall", SearchType::RiseFall},
                              {"FFTPeak", SearchType::FftPeak}, {"LOGic", SearchType::Logic},
                              {"BUS", SearchType::Bus}};

// Lists every source keyword, including ones that SetSource goes on to refuse, so that a known but
// unusable source gets an error that tells why. The query reads the stored source, which can be
// any channel the search has been given.
ScpiChoices SourceChoices() {
    ScpiChoices choices{{"CH1", SearchSource::Ch1},
                        {"CH2", SearchSource::Ch2},
                        {"CH3", SearchSource::Ch3},
                        {"CH4", SearchSource::Ch4},
                        {"EXT", SearchSource::Ext},
                        {"LINe", SearchSource::Line},
                        {"MATH", SearchSource::Math},
                        {"REF1", SearchSource::Ref1},
                        {"REF2", SearchSource::Ref2},
                        {"REF3", SearchSource::Ref3},
                        {"REF4", SearchSource::Ref4},
                        // the list also takes the slope keywords, as the channels of the same codes
                        {"RISe", SearchSource::Ch1},
                        {"FALL", SearchSource::Ch2},
                        {"EITher", SearchSource::Ch3}};
    // The names are built once, on the first call, and live as long as the program, so an entry
    // that only refers to its name stays valid after this function has returned.
    static const std::vector<std::string> digital = [] {
        std::vector<std::string> names;
        for (int bit = 0; bit < 16; ++bit) names.push_back(Format("D%d", bit));
        return names;
    }();
    // The code of a digital channel is D0's code plus its number, so "D5" gets Index(D0) + 5. This
    // needs the sixteen codes to be consecutive. All sixteen are listed whatever the probe has;
    // SetSource turns away those beyond LaChannelCount.
    for (int bit = 0; bit < 16; ++bit)
        choices.push_back({digital[static_cast<std::size_t>(bit)], Index(SearchSource::D0) + bit});
    return choices;
}

const ScpiChoices SlopeChoices{
    {"RISe", SearchSlope::Rise}, {"FALL", SearchSlope::Fall}, {"EITher", SearchSlope::Either}};
// THAN is a second keyword for MoreThan. The pulse, runt and rise/fall rows share this list, and
// they also share one stored comparison: setting it through one row changes what the other two
// report.
const ScpiChoices WhenChoices{{"MOREthan", SearchComparison::MoreThan},
                              {"LESSthan", SearchComparison::LessThan},
                              {"EQual", SearchComparison::Equal},
                              {"UNEQual", SearchComparison::Unequal},
                              {"THAN", SearchComparison::MoreThan}};
// SETTO50 has to stay the last entry: LevelCommand and PresetCommand leave it out for the low
// level by dropping the last element.
const ScpiChoices LevelPresetChoices{
    {"TTL", SearchLevelPreset::Ttl}, {"ECL", SearchLevelPreset::Ecl}, {"SETTO50", SearchLevelPreset::Half}};

// Tests the source step by step and selects it only when no test has refused it, so a refused
// command leaves the source as it was. The order decides which error is reported: during an FFT
// peak search even a source that the model lacks gives SettingsConflict. The slope keywords arrive
// here as channels, so EITher is tested as CH3 and refused on a model without four channels.
ScpiError SetSource(SearchSource source) {
    if (SearchSettings.type == SearchType::FftPeak) return ScpiError::SettingsConflict;
    if ((source == SearchSource::Ch3 || source == SearchSource::Ch4) && !Sys_IsFourChannelModel())
        return ScpiError::DeviceSpecific;
    // This is a comparison of codes, so it depends on the order of the enum between Ext and Ref4.
    // Math is let through by name because it can be searched.
    if (source >= SearchSource::Ext && source <= SearchSource::Ref4 && source != SearchSource::Math)
        return ScpiError::IllegalParameterValue;
    if (source >= SearchSource::D0) {
        if (!LaPresent()) return ScpiError::Hardware;
        // With 8 probe channels, D7 gives 7 and passes, while D8 gives 8 and is refused.
        if (Index(source) - Index(SearchSource::D0) >= LaChannelCount) return ScpiError::IllegalParameterValue;
        // A digital channel has no pair of levels to offer a search that needs two.
        if (HasTwoLevels(SearchSettings.type)) return ScpiError::SettingsConflict;
    }
    Search_SelectSource(source);
    return ScpiError::None;
}

// The logic and the bus search are the logic probe's: without its channels both are refused.
ScpiError SetType(SearchType type) {
    if ((type == SearchType::Logic || type == SearchType::Bus) && !LaPresent()) return ScpiError::Hardware;
    // Reached also when the type is already the one in force; CheckedChoiceCommand compares the
    // values only after this call.
    Search_SelectType(type);
    return ScpiError::None;
}

// A choice whose refusals come before the test for the value in force: a refused value is refused even when it is
// the stored one. With `closeAlways` there is no such test: the set acts, as its menu key would, and closes.
template <class Value>
ScpiCommandDef CheckedChoiceCommand(ScpiCommandDef row, ScpiChoices choices, Value (*get)(), ScpiError (*set)(Value),
                                    bool closeAlways = false) {
    row.takes = {ChoiceParam(std::move(choices))};
    row.query = [get](RemoteInterface& remote) { Scpi_ReplyChoice(remote, get()); };
    row.set = [get, set, closeAlways](RemoteInterface& remote) {
        const auto value = Scpi_GetChoiceParam<Value>(remote);
        // Has to be read before the set, which may store the new value. Read afterwards, it would
        // equal the requested value and an accepted change would look like no change.
        const Value before = get();
        const ScpiError error = set(value);
        // With Edge in force, RUNT finishes because the value differs, and a refused type finishes
        // with its error. EDGe again passes through the set but skips the finish, unless
        // closeAlways is given.
        if (error != ScpiError::None || before != value || closeAlways) ScpiCmd_Finish(remote, error);
    };
    return row;
}

// The levels have a value only for the channels and math, and not while the trace rolls.
ScpiError LevelGuard(const RemoteInterface&) {
    if (Hor_IsRolling()) return ScpiError::SettingsConflict;
    const SearchSource source = SearchSettings.source;
    // The condition covers the whole "or": a channel or math passes, and the remaining sources,
    // the digital channels among them, give SettingsConflict.
    return IsChannel(source) || source == SearchSource::Math ? ScpiError::None : ScpiError::SettingsConflict;
}

// A preset acts as the key of the search type's menu would: that menu becomes the current one, with the knob on the
// level that the preset moves (1 the main level, 2 the low one). A preset that does not apply to the source or the
// search type is ignored, and leaves the menus open.
void PresetLevel(RemoteInterface& remote, SearchLevelPreset preset, LevelKind kind) {
    // The bottom menus follow the order of the type codes from SearchEdge on: Edge gives
    // SearchEdge itself, and Runt, with code 2, the second menu after it. The menu and the knob
    // are set before the level is tried.
    MenuState.bottom = BottomMenu::SearchEdge + Index(SearchSettings.type);
    Menu_SetKnobKey(kind == LevelKind::Low ? 2 : 1);
    // The 50% level is worked out by a call of its own and needs no preset value; TTL and ECL go
    // in as presets. Both calls tell whether the level was applied.
    const bool applied = preset == SearchLevelPreset::Half ? Search_SetLevelTo50(kind) : Search_SetLevel(preset, kind);
    if (!applied) return;
    Disp_RequestFullRepaint();
    ScpiCmd_Finish(remote);
}

// Builds a row whose parameter is either a number or a preset keyword. LEVel and HLEVel are both
// made with LevelKind::Main, so they read and write the same level; only LLEVel reaches the low
// one.
ScpiCommandDef LevelCommand(ScpiCommandDef row, LevelKind kind, bool withHalf) {
    ScpiChoices presets = LevelPresetChoices;
    // Works on the local copy, so the shared list keeps all its entries for the other rows.
    if (!withHalf) presets.pop_back();
    row.takes = {RealOrChoiceParam(presets)};
    row.guard = LevelGuard;
    row.set = [kind](RemoteInterface& remote) {
        // The keyword has to be recognised before the parameter is read as a number. PresetLevel
        // finishes the command itself, hence the return.
        if (Scpi_IsChoiceParam(remote))
            return PresetLevel(remote, Scpi_GetChoiceParam<SearchLevelPreset>(remote), kind);
        Search_SetLevelValue(Scpi_GetRealParam(remote), kind);
        ScpiCmd_Finish(remote);
    };
    row.query = [kind](RemoteInterface& remote) {
        // The reply is made from the text that the menus show for the level, turned into exponent
        // form, and so follows the source's own formatting.
        Scpi_Reply(remote, Fmt_SiTextToExponent(Search_FormatLevelText(SearchSettings.source, kind)));
    };
    return row;
}

// Without a preset the command does nothing.
ScpiCommandDef PresetCommand(ScpiCommandDef row, LevelKind kind, bool withHalf) {
    ScpiChoices presets = LevelPresetChoices;
    if (!withHalf) presets.pop_back();
    row.takes = {OptionalParam(ChoiceParam(presets))};
    row.guard = LevelGuard;
    row.set = [kind](RemoteInterface& remote) {
        // The count is tested first because the parameter is optional and there may be none to
        // read.
        if (Scpi_GetParamCount(remote) == 0) return;
        PresetLevel(remote, Scpi_GetChoiceParam<SearchLevelPreset>(remote), kind);
    };
    return row;
}

// The pulse, runt and rise/fall time rows all use this one time limit, so a time set through one
// of them is the time of all three.
ScpiCommandDef TimeCommand(ScpiCommandDef row) {
    row.takes = {RealParam};
    row.set = [](RemoteInterface& remote) {
        // The limit is kept in whole nanoseconds and a fraction is cut off, not rounded: 1.5e-9 s
        // is stored as 1. The saturating cast keeps a huge number from overflowing the 64-bit
        // integer.
        SearchSettings.timeLimit = SaturateCast<std::int64_t>(std::trunc(Scpi_GetRealParam(remote) * 1e9));
        // Zero steps leave the stored time where it is and only bring it within the limits, so
        // this has to follow the assignment.
        Search_ApplyTime(0);
        ScpiCmd_Finish(remote);
    };
    row.query = [](RemoteInterface& remote) {
        // Back from nanoseconds to seconds in single precision. The format then leaves four
        // significant digits: 2000 ns replies 2.000E-06, and 123456 ns replies 1.235E-04.
        const float seconds = static_cast<float>(static_cast<float>(SearchSettings.timeLimit) * 1e-9);
        Scpi_Reply(remote, Format("%.3E", static_cast<double>(seconds)));
    };
    return row;
}

// The pointer to member names the setting, so one helper serves conditions of different enum
// types. The set goes through Search_SetCondition, the call that the menu keys also make, and does
// not write the field directly.
template <class Field>
ScpiCommandDef FieldCommand(ScpiCommandDef row, ScpiChoices choices, Field SearchSettingsRecord::*field) {
    return ChoiceCommand(
        std::move(row), std::move(choices), [field] { return SearchSettings.*field; },
        [field](Field value) { Search_SetCondition(SearchSettings.*field, value); });
}

// Guard of the MARK rows: marks can be visited, made or deleted by command only while the search
// is on.
ScpiError RefuseWhileOff(const RemoteInterface&) {
    return SearchSettings.on ? ScpiError::None : ScpiError::SettingsConflict;
}

enum class MarkScope { Current, All };
const ScpiChoices MarkScopeChoices{{"CURRent", MarkScope::Current}, {"ALL", MarkScope::All}};

// Takes one action for the mark at the centre and one for all marks, and picks between them by the
// optional keyword.
ScpiCommandDef MarkCommand(ScpiCommandDef row, void (*current)(), void (*all)()) {
    row.takes = {OptionalParam(ChoiceParam(MarkScopeChoices))};
    row.guard = RefuseWhileOff;
    row.set = [current, all](RemoteInterface& remote) {
        // No parameter means CURRent. The count comes first in the condition so that a missing
        // parameter is never read.
        const bool everything =
            Scpi_GetParamCount(remote) > 0 && Scpi_GetChoiceParam<MarkScope>(remote) == MarkScope::All;
        everything ? all() : current();
    };
    return row;
}

// As the method keys do: the knob goes to the key of the method, the count or the level.
ScpiError SetPeakMethod(PeakMethod method) {
    // The key numbers of the method menu start at 1, so MaxPeaks goes to key 1 and Level to key 2,
    // the same numbers that the menu's own presses pass.
    Search_PeakMethodKey(Index(method) + 1);
    return ScpiError::None;
}

// As the information key of the FFT-peak menu does, which becomes its selected key.
constexpr int PeakInfoKey = 6;
// Sets the requested value where the menu key toggles between the two. It never refuses; the error
// result is there to fit CheckedChoiceCommand.
ScpiError SetPeakInfo(PeakInfo info) {
    Search_SetPeakInfo(info);
    Menu_SelectBottomKey(BottomMenu::SearchFftPeak, PeakInfoKey);
    Gui_RequestScreenRedraw(ScreenRedraw::WithoutDialogs);
    return ScpiError::None;
}

// As the count key does: its value is painted again.
constexpr int PeakCountKey = 1;
// The count arrives already clamped to 1..MaxPeakCount by the row that uses this function.
void SetPeakCount(int count) {
    Search_SetPeakCount(count);
    Menu_RequestSideItemRedraw(PeakCountKey);
}

// Shared by SEARCH:FFTPeak:LIST and SA:LIST, so the two replies cannot drift apart.
void ReplyPeakList(RemoteInterface& remote) { Scpi_Reply(remote, Search_BuildPeakList()); }

}  // namespace

// Builds the whole table afresh on each call. Rows of a common shape come from the helpers above,
// and the others are written out in place. The ids do not follow the order of the rows: 383 and
// 384 stand between 323 and 324.
ScpiCommands ScpiCmd_SearchCommands() {
    ScpiCommands rows{
        {.path = "SEARCH:COPY",
         .id = 315,
         .summary = "Copies the search settings to the trigger, or the trigger's to the search",
         .takes = {ChoiceParam({{"SEARCHtotrigger", 0}, {"TRIGgertosearch", 1}})},
         .set =
             [](RemoteInterface& remote) {
                 // Keyword code 0 copies to the trigger and 1 from it, through the same function
                 // as the two copy keys of the search menu.
                 Search_CopySettingsKey(Scpi_GetChoiceParam<int>(remote) == 0 ? CopyToTriggerKey : CopyFromTriggerKey);
                 // The copy changes what is triggered on or searched for, so the acquisition
                 // restarts, and is waited for, before the command finishes.
                 Acq_RestartAndWait();
                 ScpiCmd_Finish(remote);
             },
         .query = DoNothing,
         .silentQuery = true},
        {.path = "SEARCH:STATe",
         .id = 316,
         .summary = "The waveform search",
         .takes = {SwitchParam},
         .set =
             [](RemoteInterface& remote) {
                 // The stored switch is compared with zero to make it a bool like the parameter.
                 // Only a real change switches the search and restarts the acquisition.
                 if (Scpi_GetSwitchParam(remote) != (SearchSettings.on != 0)) {
                     Search_SetOn(Scpi_GetSwitchParam(remote));
                     Acq_RestartAndWait();
                 } else {
                     // ON while the search is already on comes here: nothing is switched, but the
                     // command still waits for a pass before it finishes.
                     Acq_PlainPassAndWait();
                 }
                 ScpiCmd_Finish(remote);
             },
         .query = [](RemoteInterface& remote) { Scpi_ReplyChoice(remote, SearchSettings.on != 0); }},
        {.path = "SEARCH:TOTal",
         .id = 317,
         .summary = "The number of events that the search found",
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, Format("%d", SearchState.total)); }},
        CheckedChoiceCommand<SearchType>(
            {.path = "SEARCH:TRIGger:TYPe", .id = 318, .summary = "What the search looks for"}, TypeChoices,
            [] { return SearchSettings.type; }, SetType),
        CheckedChoiceCommand<SearchSource>(
            {.path = "SEARCH:TRIGger:SOURce",
             .id = 319,
             .summary = "The searched source",
             // the FFT peak search takes its source from the FFT, and its set is refused
             .learnt = [](const RemoteInterface&) { return SearchSettings.type != SearchType::FftPeak; }},
            SourceChoices(), [] { return SearchSettings.source; }, SetSource),
        FieldCommand({.path = "SEARCH:TRIGger:EDGe:SLOP", .id = 320, .summary = "The slope of the edge search"},
                     SlopeChoices, &SearchSettingsRecord::edgeSlope),
        LevelCommand({.path = "SEARCH:TRIGger:LEVel", .id = 321, .summary = "The level of the source"}, LevelKind::Main,
                     true),
        LevelCommand({.path = "SEARCH:TRIGger:HLEVel", .id = 322, .summary = "The high level of the source"},
                     LevelKind::Main, true),
        LevelCommand({.path = "SEARCH:TRIGger:LLEVel", .id = 323, .summary = "The low level of the source"},
                     LevelKind::Low, false),
        PresetCommand({.path = "SEARCH:TRIGger:HLEVel:MODe", .id = 383, .summary = "Presets the high level"},
                      LevelKind::Main, true),
        PresetCommand({.path = "SEARCH:TRIGger:LLEVel:MODe", .id = 384, .summary = "Presets the low level"},
                      LevelKind::Low, false),
        FieldCommand({.path = "SEARCH:TRIGger:PULSEWidth:POLarity", .id = 324, .summary = "The searched pulses"},
                     {{"POSitive", SearchPolarity::Positive}, {"NEGative", SearchPolarity::Negative}},
                     &SearchSettingsRecord::pulsePolarity),
        FieldCommand({.path = "SEARCH:TRIGger:PULSe:WHEn", .id = 325, .summary = "How a pulse width compares"},
                     WhenChoices, &SearchSettingsRecord::comparison),
        TimeCommand({.path = "SEARCH:TRIGger:PULSe:TIMe", .id = 326, .summary = "The pulse width compared with"}),
        FieldCommand({.path = "SEARCH:TRIGger:RUNT:POLarity", .id = 327, .summary = "The searched runts"},
                     {{"POSitive", SearchPolarity::Positive},
                      {"NEGative", SearchPolarity::Negative},
                      {"EITher", SearchPolarity::Either}},
                     &SearchSettingsRecord::runtPolarity),
        FieldCommand({.path = "SEARCH:TRIGger:RUNT:WHEn", .id = 328, .summary = "How a runt width compares"},
                     WhenChoices, &SearchSettingsRecord::comparison),
        TimeCommand({.path = "SEARCH:TRIGger:RUNT:TIMe", .id = 329, .summary = "The runt width compared with"}),
        FieldCommand({.path = "SEARCH:TRIGger:RISEFall:SLOP", .id = 330, .summary = "The searched transitions"},
                     SlopeChoices, &SearchSettingsRecord::riseFallSlope),
        FieldCommand({.path = "SEARCH:TRIGger:RISEFall:WHEn", .id = 331, .summary = "How a transition time compares"},
                     WhenChoices, &SearchSettingsRecord::comparison),
        TimeCommand(
            {.path = "SEARCH:TRIGger:RISEFall:TIMe", .id = 332, .summary = "The transition time compared with"}),
        CheckedChoiceCommand<PeakMethod>(
            {.path = "SEARCH:FFTPeak:METHod", .id = 534, .summary = "Highest peaks, or all above the level"},
            {{"MPEak", PeakMethod::MaxPeaks}, {"LEVel", PeakMethod::Level}}, [] { return SearchSettings.peakMethod; },
            SetPeakMethod, true),
        CheckedChoiceCommand<PeakInfo>(
            {.path = "SEARCH:FFTPeak:SINFo", .id = 535, .summary = "Whether the readout shows the peak"},
            {{"MARK", PeakInfo::Mark}, {"PEAK", PeakInfo::Peak}}, [] { return SearchSettings.peakInfo; }, SetPeakInfo,
            true),
        IntegerCommand(
            {.path = "SEARCH:FFTPeak:METHod:MPEak", .id = 536, .summary = "How many peaks are marked"},
            {1, MaxPeakCount, OutOfRange::Clamp}, [] { return SearchSettings.peakCount; }, SetPeakCount),
        {.path = "SEARCH:FFTPeak:LIST",
         .id = 553,
         .summary = "The peaks found: number, frequency and value",
         .set = DoNothing,
         .query = ReplyPeakList},
        {.path = "SA:LIST",
         .id = 709,
         .summary = "The peaks found, as SEARCH:FFTPeak:LIST? gives them",
         .set = DoNothing,
         .query = ReplyPeakList},
        {.path = "MARK",
         .id = 312,
         .summary = "Centres the previous or the next event or mark",
         .takes = {ChoiceParam({{"PREVious", MarkDirection::Previous}, {"NEXT", MarkDirection::Next}})},
         .guard = RefuseWhileOff,
         .set = [](RemoteInterface& remote) { Search_GoToMark(Scpi_GetChoiceParam<MarkDirection>(remote)); }},
        MarkCommand({.path = "MARK:CREATE", .id = 313, .summary = "Marks the centre, or every event"},
                    Search_CreateMark, Search_MarkAllEvents),
        MarkCommand({.path = "MARK:DELEte", .id = 314, .summary = "Deletes the mark at the centre, or all"},
                    Search_DeleteMark, Search_ClearMarks),
    };
    // The segment commands are moved in behind the search rows, so the caller gets both families
    // in one table.
    for (ScpiCommandDef& row : Seg_Commands()) rows.push_back(std::move(row));
    return rows;
}
