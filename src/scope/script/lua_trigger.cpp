// The trigger functions: one command each, refused while the trigger's type, source or the view does not fit.
#include <array>
#include <cstdint>

#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/display/layout.h"
#include "scope/horizontal/run_state.h"
#include "scope/script/lua_functions.h"
#include "scope/seams/la_hooks.h"
#include "scope/trigger/trigger_settings.h"

namespace {

using enum ValueShape;
using Type = TriggerType;
using Refused = std::optional<LuaRefusal>;

constexpr double SmallestRatio = 0.001, LargestRatio = 1000;
constexpr double FewestEvents = 1, MostEvents = 65535;
constexpr double LargestDelayLevel = 15;  // V

constexpr const char* Types[] = {"EDGE", "DELAY", "PULSEWIDTH", "VIDEO", "RUNT", "RISEFALL", "BUS", "LOGIC"};
constexpr const char* Sources[] = {"CH1", "CH2", "CH3", "CH4", "EXT", "LINE"};
constexpr const char* Sweeps[] = {"AUTO", "NORMAL"};
constexpr const char* Couplings[] = {"DC", "AC"};
constexpr const char* OffOn[] = {"OFF", "ON"};
constexpr const char* Rejects[] = {"OFF", "HF", "LF"};
constexpr const char* HighPresets[] = {"TTL", "ECL", "USER"};
constexpr const char* LowPresets[] = {"TTL", "ECL"};
constexpr const char* ProbeKinds[] = {"VOLTAGE", "CURRENT"};
constexpr const char* Slopes[] = {"RISE", "FALL", "EITHER"};
constexpr const char* Polarities[] = {"POSITIVE", "NEGATIVE"};
constexpr const char* RuntPolarities[] = {"POSITIVE", "NEGATIVE", "EITHER"};
constexpr const char* Conditions[] = {"THAN", "LESSTHAN", "EQUAL", "UNEQUAL"};
constexpr const char* DelayKinds[] = {"TIME", "EVENT"};
constexpr const char* VideoStandards[] = {"NTSC",     "PAL",      "SECAM",     "EDTV480P",
                                          "EDTV576P", "HDTV720P", "HDTV1080I", "HDTV1080P"};
constexpr const char* VideoFields[] = {"FIELD1", "FIELD2", "ALLFIELDS", "ALLLINES"};

// A trigger type's name in refusals, in the two spellings that the functions use.
struct TypeName {
    const char* title;
    const char* upper;
};
constexpr std::array<TypeName, 10> TypeNames{{
    {"Trigger EDGE", "TRIGGER EDGE"},
    {"Trigger DELAY", "TRIGGER DELAY"},
    {"Trigger PULSE WIDTH", "TRIGGER PULSE WIDTH"},
    {"Trigger VIDEO", "TRIGGER VIDEO"},
    {"Trigger SETUP HOLD", "TRIGGER SETUP HOLD"},
    {"Trigger PULSE RUNT", "TRIGGER PULSE RUNT"},
    {"Trigger RISE FALL", "TRIGGER RISE FALL"},
    {"Trigger BUS", "TRIGGER BUS"},
    {"Trigger LOGIC", "TRIGGER LOGIC"},
    {"Trigger TIMEOUT", "TRIGGER TIMEOUT"},
}};

constexpr std::uint16_t Bit(Type type) { return static_cast<std::uint16_t>(1u << static_cast<int>(type)); }
constexpr std::uint16_t WidthTypes = Bit(Type::PulseWidth) | Bit(Type::Runt) | Bit(Type::RiseFall);
constexpr std::uint16_t TwoLevelTypes = Bit(Type::Runt) | Bit(Type::RiseFall);

bool IsType(Type type) { return Trigger.type == type; }
bool IsSource(TriggerSource source) { return Trigger.source == source; }

// The message's second field.
enum class Field { Text, Blank, Empty, BlankOrText, EmptyOrText, BlankOrEmpty };
std::string FieldOf(Field field, const LuaCall& call) {
    switch (field) {
    case Field::Text: return std::string(call.text);
    case Field::Blank: return " ";
    case Field::Empty: return "";
    case Field::BlankOrText: return call.query ? " " : std::string(call.text);
    case Field::EmptyOrText: return call.query ? "" : std::string(call.text);
    case Field::BlankOrEmpty: return call.query ? "" : " ";
    }
    return {};
}

// Allowed only under the trigger types of `Allowed`; elsewhere refused with the type's name.
template <std::uint16_t Allowed, bool Upper, Field F>
Refused UnderTypes(const LuaCall& call) {
    if (Bit(Trigger.type) & Allowed) return std::nullopt;
    const TypeName& name = TypeNames[static_cast<std::size_t>(Trigger.type)];
    return LuaRefusal{Upper ? name.upper : name.title, FieldOf(F, call)};
}

Refused TypeChecks(const LuaCall& call) {
    if (call.text == "DELAY" && Disp_IsSplitLayout()) return LuaRefusal{"SPLIT", std::string(call.text)};
    if (call.text == "LOGIC" && !Hw_LaModulePresent())
        return LuaRefusal{"Please use the Korim-D8/D16 Card, enable the option!!", {}, true};
    return std::nullopt;
}

Refused DelayTakesExt(const LuaCall& call) {
    if (IsType(Type::Delay) && call.text != "EXT") return LuaRefusal{"Trigger delay source must use EXT!!", {}, true};
    return std::nullopt;
}

Refused SourceChecks(const LuaCall& call) {
    if (call.query || (call.text != "EXT" && call.text != "LINE")) return std::nullopt;
    if (Trigger.type > Type::PulseWidth || Trigger.alternate)
        return LuaRefusal{IsType(Type::Video) ? "Trigger Video" : "Trigger ALT", std::string(call.text)};
    return std::nullopt;
}

Refused NoiseRejectChecks(const LuaCall& call) {
    if (call.query || IsChannel(Trigger.source)) return std::nullopt;
    return LuaRefusal{IsSource(TriggerSource::Ext) ? "trigger source EXT" : "trigger source Line",
                      std::string(call.text)};
}

Refused RejectChecks(const LuaCall& call) {
    if (call.query) return std::nullopt;
    const std::string text(call.text);
    if (call.text == "LF") {
        if (Trigger.coupling == TriggerCoupling::Dc) return LuaRefusal{"trigger couple DC", text};
        return std::nullopt;
    }
    if (!IsSource(TriggerSource::Ext)) return std::nullopt;
    const bool off = call.text == "OFF";
    if (!Sys_IsFourChannelModel())
        return LuaRefusal{off ? "2 channel source EXT" : "2 channel trigger source EXT", text};
    if (Trigger.coupling == TriggerCoupling::Ac)
        return LuaRefusal{off ? "4 channel source EXT couple AC" : "4 channel trigger source EXT couple AC", text};
    return std::nullopt;
}

// Roll mode, the video trigger and the line source have no levels to set.
Refused HighLevelStateFirst(const LuaCall&) {
    if (Hor_IsRolling()) return LuaRefusal{"ROLL", " "};
    if (IsType(Type::Video)) return LuaRefusal{"Trigger VIDEO", " "};
    if (IsSource(TriggerSource::Line)) return LuaRefusal{"trigger source Line", " "};
    return std::nullopt;
}

Refused HighPresetChecks(const LuaCall& call) {
    if (call.text != "USER") return std::nullopt;
    if (IsType(Type::RiseFall)) return LuaRefusal{"Trigger RISE&FALL", std::string(call.text)};
    if (IsType(Type::Runt)) return LuaRefusal{"Trigger PULSE RUNT", std::string(call.text)};
    return std::nullopt;
}

Refused LowLevelStateFirst(const LuaCall&) {
    if (Hor_IsRolling()) return LuaRefusal{"ROLL", " "};
    if (IsSource(TriggerSource::Line)) return LuaRefusal{"trigger source Line", " "};
    return std::nullopt;
}

Refused HighLevelChecks(const LuaCall& call) {
    if (auto refused = HighLevelStateFirst(call)) {
        refused->field = FieldOf(Field::BlankOrEmpty, call);
        return refused;
    }
    return std::nullopt;
}

Refused LowLevelChecks(const LuaCall& call) {
    if (auto refused = LowLevelStateFirst(call)) return refused;
    return UnderTypes<TwoLevelTypes, false, Field::BlankOrEmpty>(call);
}

Refused ExternalOnly(const LuaCall& call) {
    if (call.query || IsSource(TriggerSource::Ext)) return std::nullopt;
    return LuaRefusal{"Trigger source not in EXT", call.isNumber ? " " : std::string(call.text)};
}

Refused AlternateChecks(const LuaCall& call) {
    if (call.text != "ON") return std::nullopt;
    const char* mode = nullptr;
    if (Disp_IsSplitLayout()) {
        mode = " SPLIT";
    } else if (DisplayModeState != DisplayMode::Normal) {
        mode = " Zoom";
    } else if (IsType(Type::Delay)) {
        mode = "Trigger Delay";
    } else if (!IsChannel(Trigger.source)) {
        mode = "Trigger source in EXT or Line";
    }
    return mode ? Refused(LuaRefusal{mode, std::string(call.text)}) : std::nullopt;
}

Refused DelayTypeChecks(const LuaCall& call) {
    if (!call.query) return std::nullopt;
    if (Disp_IsSplitLayout()) return LuaRefusal{"SPLIT", " "};
    if (!IsType(Type::Delay)) return LuaRefusal{"other trigger type", " "};
    return std::nullopt;
}

template <DelayBy Needed>
Refused DelayChecks(const LuaCall&) {
    if (Disp_IsSplitLayout()) return LuaRefusal{"SPLIT", " "};
    if (!IsType(Type::Delay)) return LuaRefusal{"other trigger type", " "};
    if (Trigger.delayBy != Needed) return LuaRefusal{Needed == DelayBy::Time ? "delay event" : "delay time", " "};
    return std::nullopt;
}

Refused DelayLevelChecks(const LuaCall&) {
    if (Hor_IsRolling()) return LuaRefusal{"ROLL", " "};
    if (Disp_IsSplitLayout()) return LuaRefusal{"SPLIT", " "};
    if (Trigger.alternate) return LuaRefusal{"ALT", " "};
    if (!IsType(Type::Delay)) return LuaRefusal{"other trigger type", " "};
    return std::nullopt;
}

Refused VideoTypeChecks(const LuaCall& call) {
    if (call.query && !IsType(Type::Video)) return LuaRefusal{"other trigger type", " "};
    return std::nullopt;
}

constexpr auto UnderVideo = UnderTypes<Bit(Type::Video), false, Field::Empty>;

// The progressive standards have no second field, and name themselves so.
Refused VideoFieldChecks(const LuaCall& call) {
    if (auto refused = UnderVideo(call)) return refused;
    if (call.text != "FIELD2") return std::nullopt;
    switch (Trigger.videoStandard) {
    case VideoStandard::Edtv480p: return LuaRefusal{"video ECTV480P", "FIELD2"};
    case VideoStandard::Edtv576p: return LuaRefusal{"video ECTV576P", "FIELD2"};
    case VideoStandard::Hdtv720p: return LuaRefusal{"video HDTV720P", "FIELD2"};
    case VideoStandard::Hdtv1080p: return LuaRefusal{"video HDTV1080P", "FIELD2"};
    default: return std::nullopt;
    }
}

// A line is chosen only within one field.
Refused VideoLineChecks(const LuaCall& call) {
    if (auto refused = UnderVideo(call)) return refused;
    if (Trigger.videoField == VideoField::AllFields) return LuaRefusal{"Trigger on All Fields", ""};
    if (Trigger.videoField == VideoField::AllLines) return LuaRefusal{"Trigger on All Lines", ""};
    return std::nullopt;
}

// clang-format off
constexpr LuaFunction Table[] = {
    {.lua = "triggervideotype", .message = "dso.trigger.video.type()", .path = "TRIGger:VIDeo:TYPe", .value = Keyword,
     .words = VideoStandards, .guard = VideoTypeChecks},
    {.lua = "triggervideofield", .message = "dso.trigger.video.field()", .path = "TRIGger:VIDeo:FIELd", .value = Keyword,
     .words = VideoFields, .guard = VideoFieldChecks},
    {.lua = "triggervideoline", .message = "dso.trigger.video.line()", .path = "TRIGger:VIDeo:LINe", .value = Integer,
     .guard = VideoLineChecks},
    {.lua = "triggervideopolarity", .message = "dso.trigger.video.polarity()", .path = "TRIGger:VIDeo:POLarity",
     .value = Keyword, .words = Polarities, .guard = UnderVideo},
    {.lua = "triggertype", .message = "dso.trigger.type()", .path = "TRIGger:TYPe", .value = Keyword, .words = Types,
     .guard = TypeChecks},
    {.lua = "triggersource", .message = "dso.trigger.source()", .path = "TRIGger:SOURce", .value = Keyword,
     .words = Sources, .channelWords = true, .guard = SourceChecks, .guardFirst = DelayTakesExt},
    {.lua = "triggermode", .message = "dso.trigger.mode()", .path = "TRIGger:MODe", .value = Keyword, .words = Sweeps},
    {.lua = "triggercouple", .message = "dso.trigger.couple()", .path = "TRIGger:COUPle", .value = Keyword,
     .words = Couplings},
    {.lua = "triggernrej", .message = "dso.trigger.nrej()", .path = "TRIGger:NREJ", .value = Keyword, .words = OffOn,
     .guard = NoiseRejectChecks},
    {.lua = "triggerrej", .message = "dso.trigger.rej()", .path = "TRIGger:REJect", .value = Keyword, .words = Rejects,
     .guard = RejectChecks},
    {.lua = "triggerhlevelmode", .message = "dso.trigger.hlevel.mode()", .path = "TRIGger:HLEVel:MODe", .value = Keyword,
     .words = HighPresets, .queryable = false, .otherTextNotDefined = true, .unsentWord = "USER", .guard = HighPresetChecks,
     .guardFirst = HighLevelStateFirst},
    {.lua = "triggerllevelmode", .message = "dso.trigger.llevel.mode()", .path = "TRIGger:LLEVel:MODe", .value = Keyword,
     .words = LowPresets, .queryable = false, .otherTextNotDefined = true,
     .guard = UnderTypes<TwoLevelTypes, false, Field::Text>, .guardFirst = LowLevelStateFirst},
    {.lua = "triggerhlevel", .message = "dso.trigger.highlevel()", .path = "TRIGger:HLEVel", .singlePrecision = true,
     .guard = HighLevelChecks},
    {.lua = "triggerllevel", .message = "dso.trigger.lowlevel()", .path = "TRIGger:LLEVel", .singlePrecision = true,
     .guard = LowLevelChecks},
    {.lua = "triggerholdoff", .message = "dso.trigger.holdoff()", .path = "TRIGger:HOLDoff", .lowest = LuaShortestTime,
     .highest = LuaLongestTime},
    {.lua = "triggerfrequency", .message = "dso.trigger.frequency()", .path = "TRIGger:FREQuency", .value = Nil},
    {.lua = "triggerexternalprobetyp", .message = "dso.trigger.ext_probe.type()", .path = "TRIGger:EXTERnal:PROBe:TYPe",
     .value = Keyword, .words = ProbeKinds, .guard = ExternalOnly},
    {.lua = "triggerexternalproberatio", .message = "dso.trigger.ext_probe.ratio()",
     .path = "TRIGger:EXTERnal:PROBe:RATio", .lowest = SmallestRatio, .highest = LargestRatio,
     .otherTextNotDefined = true, .guard = ExternalOnly},
    {.lua = "triggerstate", .message = "dso.trigger.state()", .path = "TRIGger:STATe", .value = QueryOnly,
     .everyFaultTheType = true},
    {.lua = "triggeralt", .message = "dso.trigger.alt()", .path = "TRIGger:ALTernate", .value = Keyword, .words = OffOn,
     .guard = AlternateChecks},

    {.lua = "triggeredgeslop", .message = "dso.trigger.edge.slope()", .path = "TRIGger:EDGe:SLOP", .value = Keyword,
     .words = Slopes, .guard = UnderTypes<Bit(Type::Edge), false, Field::BlankOrText>},
    {.lua = "triggerriseslop", .message = "dso.trigger.risefall.slope()", .path = "TRIGger:RISEFall:SLOP",
     .value = Keyword, .words = Slopes, .guard = UnderTypes<Bit(Type::RiseFall), false, Field::EmptyOrText>},
    {.lua = "triggerdelayslop", .message = "dso.trigger.delay.slope()", .path = "TRIGger:DELay:SLOP", .value = Keyword,
     .words = Slopes, .guard = UnderTypes<Bit(Type::Delay), true, Field::Blank>},
    {.lua = "triggerpulsepolarity", .message = "dso.trigger.pulse.polarity()", .path = "TRIGger:PULSEWidth:POLarity",
     .value = Keyword, .words = Polarities, .guard = UnderTypes<Bit(Type::PulseWidth), false, Field::Empty>},
    {.lua = "triggerruntpolarity", .message = "dso.trigger.runt.polarity()", .path = "TRIGger:RUNT:POLarity",
     .value = Keyword, .words = RuntPolarities, .guard = UnderTypes<Bit(Type::Runt), false, Field::Empty>},
    {.lua = "triggerpulsewhen", .message = "dso.trigger.pulse.when()", .path = "TRIGger:PULSe:WHEn", .value = Keyword,
     .words = Conditions, .guard = UnderTypes<WidthTypes, false, Field::Empty>},
    {.lua = "triggerruntwhen", .message = "dso.trigger.runt.when()", .path = "TRIGger:PULSe:WHEn", .value = Keyword,
     .words = Conditions, .guard = UnderTypes<WidthTypes, false, Field::Empty>},
    {.lua = "triggerrisewhen", .message = "dso.trigger.risefall.when()", .path = "TRIGger:PULSe:WHEn", .value = Keyword,
     .words = Conditions, .guard = UnderTypes<WidthTypes, false, Field::Empty>},
    {.lua = "triggerpulsetime", .message = "dso.trigger.pulse.time()", .path = "TRIGger:PULSe:TIMe",
     .lowest = LuaShortestTime, .highest = LuaLongestTime, .guard = UnderTypes<WidthTypes, false, Field::Blank>},
    {.lua = "triggerrunttime", .message = "dso.trigger.runt.time()", .path = "TRIGger:PULSe:TIMe",
     .lowest = LuaShortestTime, .highest = LuaLongestTime, .guard = UnderTypes<WidthTypes, false, Field::Blank>},
    {.lua = "triggerrisetime", .message = "dso.trigger.risefall.time()", .path = "TRIGger:PULSe:TIMe",
     .lowest = LuaShortestTime, .highest = LuaLongestTime, .guard = UnderTypes<WidthTypes, false, Field::Blank>},
    {.lua = "triggerdelaytype", .message = "dso.trigger.delay.type()", .path = "TRIGger:DELay:TYPe", .value = Keyword,
     .words = DelayKinds, .guard = DelayTypeChecks},
    {.lua = "triggerdelaytime", .message = "dso.trigger.delay.time()", .path = "TRIGger:DELay:TIMe",
     .lowest = LuaShortestTime, .highest = LuaLongestTime, .guard = DelayChecks<DelayBy::Time>},
    {.lua = "triggerdelayevent", .message = "dso.trigger.delay.event()", .path = "TRIGger:DELay:EVENt", .value = Integer,
     .lowest = FewestEvents, .highest = MostEvents, .guard = DelayChecks<DelayBy::Events>},
    {.lua = "triggerdelaylevel", .message = "dso.trigger.delay.level()", .path = "TRIGger:DELay:LEVel",
     .lowest = -LargestDelayLevel, .highest = LargestDelayLevel, .singlePrecision = true, .guard = DelayLevelChecks},
};
// clang-format on

}  // namespace

std::span<const LuaFunction> LuaDso_TriggerFunctions() { return Table; }
