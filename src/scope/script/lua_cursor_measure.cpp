// The cursor and measurement functions: settings, positions and readouts, one command each.
#include <array>
#include <optional>
#include <span>

#include "scope/script/lua_functions.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search_settings.h"

namespace {

using enum SelectorShape;
using enum ValueShape;

// Each word list below is named by a row of Table, and the row holds a view of it. They are
// constants at namespace scope because Table is built at compile time and is used for as long as
// the program runs.
constexpr const char* CursorModes[] = {"OFF", "H", "HV"};
// Wider than Channels, since cursors can also sit on a reference waveform. The row sets
// channelWords, as the other two rows whose words name channels do.
constexpr const char* CursorSources[] = {"CH1", "CH2", "CH3", "CH4", "REF1", "REF2", "REF3", "REF4"};
// PERCENT is in this list and in LevelUnits, but each belongs to its own row, so a change to one
// list leaves the other unit setting as it is.
constexpr const char* TimeUnits[] = {"SECONDS", "HERTZ", "DEGREES", "PERCENT"};
constexpr const char* LevelUnits[] = {"BASE", "PERCENT"};
// A list of one word, shared by cursorhuse and cursorvuse. Both rows are marked as not queryable,
// so CURRENT is the one word they offer.
constexpr const char* Current[] = {"CURRENT"};
constexpr const char* Gatings[] = {"OFF", "SCREEN", "CURSOR"};
constexpr const char* Methods[] = {"AUTO", "HISTOGRAM", "MINMAX"};
// For measuresource, which offers no reference waveforms; to let it take them, extend this list
// and not CursorSources.
constexpr const char* Channels[] = {"CH1", "CH2", "CH3", "CH4"};

constexpr const char* OnOff[] = {"ON", "OFF"};
// The row for these words is not queryable and sets questionIsWord, the only row in Table to do
// so.
constexpr const char* SearchCopies[] = {"SEARCHTOTRIGGER", "TRIGGERTOSEARCH"};
// LogicNeedsModule compares LOGIC and BUS by spelling, so a word renamed here must be renamed
// there too, or the module check no longer catches it. The position of a word is not its
// SearchType value: the FFT peak search has a name in SearchTypeNames but no word here.
constexpr const char* SearchTypes[] = {"EDGE", "PULSEWIDTH", "RUNT", "RISEFALL", "LOGIC", "BUS"};
// Four analog channels, then sixteen digital ones. LogicNeedsModule tells them apart by the first
// letter alone, so a digital source has to start with D and an analog one must not.
constexpr const char* SearchSources[] = {"CH1", "CH2", "CH3", "CH4", "D0",  "D1",  "D2",  "D3",  "D4",  "D5",
                                         "D6",  "D7",  "D8",  "D9",  "D10", "D11", "D12", "D13", "D14", "D15"};
constexpr const char* NoLogicModule = "Please use the Korim-D8/D16 Card, enable the option!";

// The logic and bus searches and the digital sources need the logic-analyzer module.
std::optional<LuaRefusal> LogicNeedsModule(const LuaCall& call) {
    // One guard serves both the type and the source row, because their words do not collide: no
    // search type starts with D, and no source is called LOGIC or BUS. So D7 and BUS count as
    // digital, while CH1 and EDGE do not.
    const bool digital = call.text.starts_with('D') || call.text == "LOGIC" || call.text == "BUS";
    // A query passes whether the module is there or not, so a script can still ask for the type or
    // source in force. The module is looked up last, and only when a digital word is being set.
    if (!call.query && digital && !Hw_LaModulePresent()) return LuaRefusal{NoLogicModule, {}, true};
    return std::nullopt;
}

// Shared by the edge and the rise/fall slope rows; a word added here becomes available to both.
constexpr const char* Slopes[] = {"RISE", "FALL", "EITHER"};
constexpr const char* Polarities[] = {"POSITIVE", "NEGATIVE"};
// Separate from Polarities because a runt search also takes EITHER, which the pulse-width row does
// not offer.
constexpr const char* RuntPolarities[] = {"POSITIVE", "NEGATIVE", "EITHER"};
// Shared by the when rows of the pulse-width, runt and rise/fall searches. A script has to use
// these spellings, THAN included.
constexpr const char* Conditions[] = {"THAN", "LESSTHAN", "EQUAL", "UNEQUAL"};

// Indexed by the numeric value of SearchType, so the order has to follow that enum and a new type
// needs its name at the matching place. The index is not checked. LOGIC shows why the word list
// cannot serve instead: it is the fifth word in SearchTypes but the sixth name here.
constexpr std::array<const char*, 7> SearchTypeNames{"SEARCH EDGE",      "SEARCH PULSE WIDTH", "SEARCH PULSE RUNT",
                                                     "SEARCH RISE FALL", "SEARCH FFT PEAK",    "SEARCH LOGIC",
                                                     "SEARCH BUS"};

// Each search's own settings are set and asked only under its type; the refusal names the type in force.
template <SearchType Type>
std::optional<LuaRefusal> UnderSearch(const LuaCall&) {
    // The wanted type is a template argument because a guard is handed nothing but the call. Each
    // instantiation is a function of its own, which a row can name. The type in force is read at
    // each call, so a script that changes the type changes at once which rows are open to it.
    if (SearchSettings.type == Type) return std::nullopt;
    // Example: with a runt search in force, dso.search.trigger.pulse.time() goes through
    // UnderSearch<PulseWidth> and is refused with "SEARCH PULSE RUNT", the type that is set and
    // not the one the function needs.
    return LuaRefusal{SearchTypeNames[static_cast<std::size_t>(SearchSettings.type)], " "};
}

// The words come as a span so that lists of different lengths fit one parameter, such as three
// slopes or two polarities. The span does not own them, so pass an array that lasts as long as
// Table.
constexpr LuaFunction SearchKeyword(const char* lua, const char* message, const char* path,
                                    std::span<const char* const> words, LuaGuard guard) {
    // The guard goes into guardBefore here and in SearchTime, while the rows written out in Table
    // use guard. The two are separate fields, so moving a check from one to the other is not a
    // neutral change.
    return {.lua = lua, .message = message, .path = path, .value = Keyword, .words = words, .guardBefore = guard};
}
// Gives the three search times one common range, so a new limit reaches the pulse-width, runt and
// rise/fall rows together. The value shape is not named and stays at the default of LuaFunction.
constexpr LuaFunction SearchTime(const char* lua, const char* message, const char* path, LuaGuard guard) {
    return {.lua = lua,
            .message = message,
            .path = path,
            .lowest = LuaShortestTime,
            .highest = LuaLongestTime,
            .singlePrecision = true,
            .guardBefore = guard};
}

// USER is the only word here that depends on the search type, see HighPresetChecks. Its row also
// names it as unsentWord, so a renamed USER has to change in the list, the row and the check.
constexpr const char* HighPresets[] = {"TTL", "ECL", "USER"};
constexpr const char* LowPresets[] = {"TTL", "ECL"};

// Looks the type up at the moment of the call, for the two preset checks. The pointer is to a
// string literal and stays valid after the type changes.
const char* SearchTypeName() { return SearchTypeNames[static_cast<std::size_t>(SearchSettings.type)]; }

// The level that the user set stays for the edge and pulse-width searches only.
std::optional<LuaRefusal> HighPresetChecks(const LuaCall& call) {
    const bool oneLevel = SearchSettings.type == SearchType::Edge || SearchSettings.type == SearchType::PulseWidth;
    // TTL and ECL pass under every type; USER needs a search with one level. USER under a runt
    // search is refused with "SEARCH PULSE RUNT", under an edge search it passes.
    if (call.text != "USER" || oneLevel) return std::nullopt;
    return LuaRefusal{SearchTypeName(), " "};
}

// Only the runt and rise/fall searches have a low level.
std::optional<LuaRefusal> LowPresetChecks(const LuaCall& call) {
    // Unlike the high preset, the word plays no part in the decision: under a search with one
    // level, TTL and ECL are both refused.
    if (HasTwoLevels(SearchSettings.type)) return std::nullopt;
    // The refusal carries the rejected word beside the type, so TTL under an edge search gives
    // "SEARCH EDGE" and "TTL". The word is copied into a string of its own.
    return LuaRefusal{SearchTypeName(), std::string(call.text)};
}

// Names neither limits nor a guard, so the three level rows keep the defaults there and, unlike
// the time rows, are not tied to a search type in this table.
constexpr LuaFunction SearchLevel(const char* lua, const char* message, const char* path) {
    return {.lua = lua, .message = message, .path = path, .singlePrecision = true};
}

// A readout: "?" only.
constexpr LuaFunction Readout(const char* lua, const char* message, const char* path) {
    // QueryOnly is what sets a readout apart from a setting. The cursorddt row is also QueryOnly
    // but is written out in full, because it needs everyFaultTheType as well.
    return {.lua = lua, .message = message, .path = path, .value = QueryOnly};
}
// For readouts that exist once per cursor. The Pair selector and the "<n>" at the end of the path
// belong together: each row in Table that has one has the other, and a new row should keep to
// that.
constexpr LuaFunction PairReadout(const char* lua, const char* message, const char* path) {
    return {.lua = lua, .message = message, .path = path, .selector = Pair, .value = QueryOnly};
}

using enum SearchType;

// clang-format off
constexpr LuaFunction Table[] = {
    SearchLevel("searchtriggerlevel", "dso.search.trigger.level()", "SEARCH:TRIGger:LEVel"),
    SearchLevel("searchtriggerhlevel", "dso.search.trigger.hlevel()", "SEARCH:TRIGger:HLEVel"),
    SearchLevel("searchtriggerllevel", "dso.search.trigger.llevel()", "SEARCH:TRIGger:LLEVel"),
    {.lua = "searchtriggerhlevelmode", .message = "dso.search.trigger.hlevel.mode()", .path = "SEARCH:TRIGger:HLEVel:MODe",
     .value = Keyword, .words = HighPresets, .queryable = false, .otherTextNotDefined = true, .unsentWord = "USER",
     .guard = HighPresetChecks},
    {.lua = "searchtriggerllevelmode", .message = "dso.search.trigger.llevel.mode()", .path = "SEARCH:TRIGger:LLEVel:MODe",
     .value = Keyword, .words = LowPresets, .queryable = false, .otherTextNotDefined = true, .guard = LowPresetChecks},
    SearchKeyword("searchtriggeredgeslope", "dso.search.trigger.edge.slope()", "SEARCH:TRIGger:EDGe:SLOP", Slopes,
                  UnderSearch<Edge>),
    SearchKeyword("searchtriggerrisefallslope", "dso.search.trigger.risefall.slope()", "SEARCH:TRIGger:RISEFall:SLOP",
                  Slopes, UnderSearch<RiseFall>),
    SearchKeyword("searchtriggerpulsepolarity", "dso.search.trigger.pulse.polarity()",
                  "SEARCH:TRIGger:PULSEWidth:POLarity", Polarities, UnderSearch<PulseWidth>),
    SearchKeyword("searchtriggerruntpolarity", "dso.search.trigger.runt.polarity()", "SEARCH:TRIGger:RUNT:POLarity",
                  RuntPolarities, UnderSearch<Runt>),
    SearchKeyword("searchtriggerpulsewhen", "dso.search.trigger.pulse.when()", "SEARCH:TRIGger:PULSe:WHEn", Conditions,
                  UnderSearch<PulseWidth>),
    SearchKeyword("searchtriggerruntwhen", "dso.search.trigger.runt.when()", "SEARCH:TRIGger:RUNT:WHEn", Conditions,
                  UnderSearch<Runt>),
    SearchKeyword("searchtriggerrisefallwhen", "dso.search.trigger.risefall.when()", "SEARCH:TRIGger:RISEFall:WHEn",
                  Conditions, UnderSearch<RiseFall>),
    SearchTime("searchtriggerpulsetime", "dso.search.trigger.pulse.time()", "SEARCH:TRIGger:PULSe:TIMe",
               UnderSearch<PulseWidth>),
    SearchTime("searchtriggerrunttime", "dso.search.trigger.runt.time()", "SEARCH:TRIGger:RUNT:TIMe", UnderSearch<Runt>),
    SearchTime("searchtriggerrisefalltime", "dso.search.trigger.risefall.time()", "SEARCH:TRIGger:RISEFall:TIMe",
               UnderSearch<RiseFall>),
    {.lua = "cursormode", .message = "dso.cursor.mode()", .path = "CURSor:MODe", .value = Keyword, .words = CursorModes},
    {.lua = "cursorsource", .message = "dso.cursor.source()", .path = "CURSor:SOURce", .value = Keyword,
     .words = CursorSources, .channelWords = true},
    {.lua = "cursorh1position", .message = "dso.cursor.h1position()", .path = "CURSor:H1Position"},
    {.lua = "cursorh2position", .message = "dso.cursor.h2position()", .path = "CURSor:H2Position"},
    Readout("cursorhdelta", "dso.cursor.hdelta()", "CURSor:HDELta"),
    {.lua = "cursorv1position", .message = "dso.cursor.v1position()", .path = "CURSor:V1Position"},
    {.lua = "cursorv2position", .message = "dso.cursor.v2position()", .path = "CURSor:V2Position"},
    Readout("cursorvdelta", "dso.cursor.vdelta()", "CURSor:VDELta"),
    {.lua = "cursorxyrectangularxposition", .message = "dso.cursor.xyrectangular.xposition()",
     .path = "CURSor:XY:RECTangular:X:POSition<n>", .selector = Pair},
    Readout("cursorxyrectangularxdelta", "dso.cursor.xyrectangular.xdelta()", "CURSor:XY:RECTangular:X:DELta"),
    {.lua = "cursorxyrectangularyposition", .message = "dso.cursor.xyrectangular.yposition()",
     .path = "CURSor:XY:RECTangular:Y:POSition<n>", .selector = Pair},
    Readout("cursorxyrectangularydelta", "dso.cursor.xyrectangular.ydelta()", "CURSor:XY:RECTangular:Y:DELta"),
    PairReadout("cursorxypolarradiusposition", "dso.cursor.xypolarradius.position()", "CURSor:XY:POLar:RADIUS:POSition<n>"),
    Readout("cursorxypolarradiusdelta", "dso.cursor.xypolarradius.delta()", "CURSor:XY:POLar:RADIUS:DELta"),
    PairReadout("cursorxypolarthetaposition", "dso.cursor.xypolartheta.position()", "CURSor:XY:POLar:THETA:POSition<n>"),
    Readout("cursorxypolarthetadelta", "dso.cursor.xypolartheta.delta()", "CURSor:XY:POLar:THETA:DELta"),
    PairReadout("cursorxyproductposition", "dso.cursor.xyproduct.position()", "CURSor:XY:PRODuct:POSition<n>"),
    Readout("cursorxyproductdelta", "dso.cursor.xyproduct.delta()", "CURSor:XY:PRODuct:DELta"),
    PairReadout("cursorxyratioposition", "dso.cursor.xyratio.position()", "CURSor:XY:RATio:POSition<n>"),
    Readout("cursorxyratiodelta", "dso.cursor.xyratio.delta()", "CURSor:XY:RATio:DELta"),
    {.lua = "cursorhunit", .message = "dso.cursor.hunit()", .path = "CURSor:HUNIts", .value = Keyword, .words = TimeUnits},
    {.lua = "cursorvunit", .message = "dso.cursor.vunit()", .path = "CURSor:VUNIts", .value = Keyword, .words = LevelUnits},
    {.lua = "cursorddt", .message = "dso.cursor.ddt()", .path = "CURSor:DDT", .value = QueryOnly, .everyFaultTheType = true},
    {.lua = "cursorhuse", .message = "dso.cursor.huse()", .path = "CURSor:HUSE", .value = Keyword, .words = Current,
     .queryable = false},
    {.lua = "cursorvuse", .message = "dso.cursor.vuse()", .path = "CURSor:VUSE", .value = Keyword, .words = Current,
     .queryable = false},

    {.lua = "searchstate", .message = "dso.search.state()", .path = "SEARCH:STATe", .value = Keyword, .words = OnOff},
    {.lua = "searchcopy", .message = "dso.search.copy()", .path = "SEARCH:COPY", .value = Keyword, .words = SearchCopies,
     .queryable = false, .questionIsWord = true},
    {.lua = "setsearchtotal", .message = "dso.search.total()", .path = "SEARCH:TOTal", .value = Keyword},
    {.lua = "searchtriggertype", .message = "dso.search.trigger.type()", .path = "SEARCH:TRIGger:TYPe", .value = Keyword,
     .words = SearchTypes, .guard = LogicNeedsModule},
    {.lua = "searchtriggersource", .message = "dso.search.trigger.source()", .path = "SEARCH:TRIGger:SOURce",
     .value = Keyword, .words = SearchSources, .channelWords = true, .guard = LogicNeedsModule},
    {.lua = "measuregating", .message = "dso.measure.gating()", .path = "MEASure:GATing", .value = Keyword, .words = Gatings},
    {.lua = "measuresource", .message = "dso.measure.source()", .path = "MEASure:SOURce<n>", .selector = Pair,
     .value = Keyword, .words = Channels, .channelWords = true},
    Readout("measurefall", "dso.measure.fall()", "MEASure:FALL"),
    Readout("measurefrequency", "dso.measure.frequency()", "MEASure:FREQuency"),
    Readout("measurenwidth", "dso.measure.nwidth()", "MEASure:NWIDth"),
    Readout("measurepduty", "dso.measure.pduty()", "MEASure:PDUTy"),
    Readout("measureperiod", "dso.measure.period()", "MEASure:PERIod"),
    Readout("measurepwidth", "dso.measure.pwidth()", "MEASure:PWIDth"),
    Readout("measurerise", "dso.measure.rise()", "MEASure:RISe"),
    Readout("measureppulse", "dso.measure.ppulse()", "MEASure:PPULSE"),
    Readout("measurenpulse", "dso.measure.npulse()", "MEASure:NPULSE"),
    Readout("measurepedge", "dso.measure.pedge()", "MEASure:PEDGE"),
    Readout("measurenedge", "dso.measure.nedge()", "MEASure:NEDGE"),
    Readout("measureamplitude", "dso.measure.amplitude()", "MEASure:AMPlitude"),
    Readout("measureaverage", "dso.measure.average()", "MEASure:AVERage"),
    Readout("measurehigh", "dso.measure.high()", "MEASure:HIGH"),
    Readout("measurelow", "dso.measure.low()", "MEASure:LOW"),
    Readout("measuremax", "dso.measure.max()", "MEASure:MAXimum"),
    Readout("measuremin", "dso.measure.min()", "MEASure:MINimum"),
    Readout("measurepk2pk", "dso.measure.pk2pk()", "MEASure:PK2Pk"),
    Readout("measurerms", "dso.measure.rms()", "MEASure:RMS"),
    Readout("measurecrms", "dso.measure.crms()", "MEASure:CRMS"),
    Readout("measurefovshoot", "dso.measure.fovshoot()", "MEASure:FOVShoot"),
    Readout("measurefpreshoot", "dso.measure.fpreshoot()", "MEASure:FPReshoot"),
    Readout("measurerovshoot", "dso.measure.rovshoot()", "MEASure:ROVShoot"),
    Readout("measurerpreshoot", "dso.measure.rpreshoot()", "MEASure:RPReshoot"),
    Readout("measurefrrdelay", "dso.measure.frrdelay()", "MEASure:FRRDelay"),
    Readout("measurefrfdelay", "dso.measure.frfdelay()", "MEASure:FRFDelay"),
    Readout("measureffrdelay", "dso.measure.ffrdelay()", "MEASure:FFRDelay"),
    Readout("measurefffdelay", "dso.measure.fffdelay()", "MEASure:FFFDelay"),
    Readout("measurelrrdelay", "dso.measure.lrrdelay()", "MEASure:LRRDelay"),
    Readout("measurelrfdelay", "dso.measure.lrfdelay()", "MEASure:LRFDelay"),
    Readout("measurelfrdelay", "dso.measure.lfrdelay()", "MEASure:LFRDelay"),
    Readout("measurelffdelay", "dso.measure.lffdelay()", "MEASure:LFFDelay"),
    Readout("measurephase", "dso.measure.phase()", "MEASure:PHAse"),
    {.lua = "measuremethod", .message = "dso.measure.method()", .path = "MEASure:METHod", .value = Keyword, .words = Methods},
};
// clang-format on

}  // namespace

// Hands out a view and not a copy. Table is a compile-time constant with static storage, so the
// view is valid at any time, and a function is added by adding its row.
std::span<const LuaFunction> LuaDso_CursorMeasureFunctions() { return Table; }
