// The logic-pattern commands, once for the search and once for the trigger: the clock, the levels, the condition
// and the function.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/casts.h"
#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/hw/presence.h"
#include "scope/la/la_pattern_menus.h"
#include "scope/la/la_probe.h"
#include "scope/remote/commands/families.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr std::int8_t DurationKey = -1;

constexpr std::array<std::string_view, MaxDigitalChannels> DigitalNames{
    "D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10", "D11", "D12", "D13", "D14", "D15"};
constexpr std::array<std::string_view, 3> LevelNames{"HIGH", "LOW", "X"};
// As the pattern query spells them.
constexpr std::array<std::string_view, 6> ConditionNames{"TRUE", "FALSE", "MORETHEN", "LESSTHAN", "EQUAL", "UNEQUAL"};

// The command ids of a user's rows, in the order of RowsOf; 0 where nobody needs one.
struct PatternIds {
    int clockEdge = 0, clockSource = 0, pattern = 0, input = 0, timeLimit = 0, when = 0, function = 0;
};

// One of the two users of a pattern. The function is chosen by the key of its menu, which stores it and has the
// pattern looked for again; the menu opened for the key is closed after it, as every other remote set closes them.
struct PatternUser {
    const char* prefix;
    LogicPatternSettings* pattern;
    void (*apply)();
    LogicFunction (*function)();
    BottomMenu menu;
    SideMenu functionMenu;
    void (*functionKey)(int key);
    // Keeps the time limit within the menus' range and gives its text, as a knob step of `count` does.
    std::string (*timeStep)(int count);
    // Whether the pattern is clocked: one of its entries holds an edge.
    bool (*clocked)();
    PatternIds ids;
};

void ApplySearch() {
    Menu_CloseAll();
    Acq_RestartAndWait();
}

// The module takes the new pattern before the next capture begins.
void ApplyTrigger() {
    Menu_CloseAll();
    Acq_RequestTrigger(0);
    Acq_RestartAndWait();
}

const std::array Users{
    PatternUser{"SEARCH:TRIGger:LOGic", &LaSearchPattern, ApplySearch,
                [] { return static_cast<LogicFunction>(LaSearchPattern.logicFunction % 4); }, BottomMenu::SearchLogic,
                SideMenu::LogicSearchFunction, La_SearchLogicFunctionKey, La_SearchPatternTimeStep,
                La_SearchPatternDefined, PatternIds{351, 352, 353, 354, 355, 356, 492}},
    PatternUser{"TRIGger:LOGic", &LogicTriggerPattern, ApplyTrigger, [] { return Trigger.logicFunction; },
                BottomMenu::TriggerLogic, SideMenu::LogicTriggerFunction, La_TriggerClockEdgeKey,
                La_TriggerPatternTimeStep, La_TriggerPatternDefined, PatternIds{}},
};

int Channels() { return std::clamp(LaChannelCount.load(), 0, MaxDigitalChannels); }

ScpiError RefuseWithoutModule(const RemoteInterface&) {
    return HwPresence.laModule ? ScpiError::None : ScpiError::Hardware;
}
ScpiError RefuseWithoutProbe(const RemoteInterface&) {
    return ScpiCmd_LaPresent() ? ScpiError::None : ScpiError::Hardware;
}

void DropClock(LogicPatternSettings& pattern) {
    for (int channel = 0; channel < Channels(); ++channel)
        if (pattern.inputs[channel] <= DigitalInput::ClockEither) pattern.inputs[channel] = DigitalInput::DontCare;
}

// The clock choices: NONe, the analog channels, which no pattern entry stands for, and the digital channels.
constexpr int FirstDigitalClock = 1 + MaxChannels;

ScpiChoices ClockSourceChoices() {
    static const std::array<std::string, MaxChannels> analog{"CH1", "CH2", "CH3", "CH4"};
    ScpiChoices sources{{"NONe", 0}};
    for (int channel = 0; channel < MaxChannels; ++channel) sources.push_back({analog[channel], channel + 1});
    for (int channel = 0; channel < MaxDigitalChannels; ++channel)
        sources.push_back({DigitalNames[channel], FirstDigitalClock + channel});
    return sources;
}

// A set that is carried out whatever the value in force: the row's own refusal first, then the store.
template <class Value>
ScpiCommandDef AlwaysSetChoice(ScpiCommandDef row, ScpiChoices choices, std::function<Value()> get,
                               std::function<ScpiError(Value)> set) {
    row.takes = {ChoiceParam(std::move(choices))};
    row.query = [get](RemoteInterface& remote) { Scpi_ReplyChoice(remote, get()); };
    row.set = [set](RemoteInterface& remote) { ScpiCmd_Finish(remote, set(Scpi_GetChoiceParam<Value>(remote))); };
    return row;
}

ScpiCommands RowsOf(const PatternUser& user) {
    LogicPatternSettings& pattern = *user.pattern;
    const auto path = [&](const char* rest) { return std::string(user.prefix) + ":" + rest; };
    const auto module = [&](const char* rest, int id, const char* summary) {
        return ScpiCommandDef{.path = path(rest), .id = id, .summary = summary, .guard = RefuseWithoutModule};
    };
    const auto probe = [&](const char* rest, int id, const char* summary) {
        return ScpiCommandDef{.path = path(rest), .id = id, .summary = summary, .guard = RefuseWithoutProbe};
    };
    const PatternIds& ids = user.ids;

    ScpiCommandDef clockSource =
        module("INPut:CLOCK:SOURce", ids.clockSource,
               "The clock channel of a clocked pattern, or NONe; the analog channels are refused");
    clockSource.takes = {ChoiceParam(ClockSourceChoices())};
    clockSource.set = [&pattern, user](RemoteInterface& remote) {
        const int choice = Scpi_GetChoiceParam<int>(remote);
        const int channel = choice - FirstDigitalClock;
        if (choice != 0 && (channel < 0 || channel >= Channels()))
            return ScpiCmd_Finish(remote, ScpiError::IllegalParameterValue);
        DropClock(pattern);
        if (choice != 0) {
            pattern.inputs[channel] = pattern.clockEdge;
            pattern.clockChannel = static_cast<std::uint8_t>(channel);
        }
        user.apply();
        ScpiCmd_Finish(remote);
    };
    clockSource.query = [&pattern](RemoteInterface& remote) {
        int clock = -1;
        for (int channel = 0; channel < Channels(); ++channel)
            if (pattern.inputs[channel] <= DigitalInput::ClockEither) clock = channel;
        Scpi_Reply(remote, clock < 0 ? "NONE" : DigitalNames[clock]);
    };

    ScpiCommandDef levels = module("PATtern", ids.pattern, "The whole pattern, when no channel is the clock");
    levels.set = DoNothing;
    levels.query = [&pattern, user](RemoteInterface& remote) {
        if (user.clocked()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
        std::string reply = ":SEARCH:TRIGGER:LOGIC:PATTERN:INPUT:";
        for (int channel = 0; channel < Channels(); ++channel) {
            const int level = std::clamp(static_cast<int>(pattern.inputs[channel]) - 4, 0, 2);
            reply += Format("D%d %s;", channel, std::string(LevelNames[level]).c_str());
        }
        const auto seconds = static_cast<float>(static_cast<float>(pattern.timeLimit) * 1e-9f);
        reply += Format(":SEARCH:TRIGGER:LOGIC:PATTERN:WHEN %s;:SEARCH:TRIGGER:LOGIC:PATTERN:DELTATIME %.3E;",
                        std::string(ConditionNames[static_cast<int>(pattern.condition) % 6]).c_str(),
                        static_cast<double>(seconds));
        Scpi_Reply(remote, reply);
    };

    ScpiCommandDef timeLimit =
        probe("PATtern:DELTatime", ids.timeLimit, "The time limit of a timed pattern, in seconds");
    timeLimit.takes = {RealParam};
    timeLimit.set = [&pattern, user](RemoteInterface& remote) {
        if (user.clocked()) return ScpiCmd_Finish(remote, ScpiError::SettingsConflict);
        // Whole nanoseconds of the 32-bit count, then within the limits of the menus' knob.
        pattern.timeLimit = SaturateCast<std::int32_t>(std::trunc(Scpi_GetRealParam(remote) * 1e9));
        user.timeStep(0);
        user.apply();
        ScpiCmd_Finish(remote);
    };
    timeLimit.query = [&pattern, user](RemoteInterface& remote) {
        if (user.clocked()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
        Scpi_Reply(remote, Format("%.3E", static_cast<double>(static_cast<float>(pattern.timeLimit) * 1e-9f)));
    };

    const auto condition = [&pattern](LogicCondition when) {
        pattern.condition = when;
        pattern.timedKeys.fill(1);
        pattern.trueFalseKey = DurationKey;
        if (when == LogicCondition::GoesTrue) pattern.trueFalseKey = 0;
        if (when == LogicCondition::GoesFalse) pattern.trueFalseKey = 1;
        if (when >= LogicCondition::TrueLonger) pattern.timedKeys[static_cast<int>(when) - 2] = 0;
    };
    ScpiCommandDef when = AlwaysSetChoice<LogicCondition>(
        probe("PATtern:WHEn", ids.when,
              "When the pattern counts: TRUE, FALSE, or a time MOREthan, LESSthan, EQual, UNEQual"),
        {{"TRUE", LogicCondition::GoesTrue},
         {"FALSE", LogicCondition::GoesFalse},
         {"MOREthan", LogicCondition::TrueLonger},
         {"THAN", LogicCondition::TrueLonger},
         {"LESSthan", LogicCondition::TrueShorter},
         {"EQual", LogicCondition::TrueEqual},
         {"UNEQual", LogicCondition::TrueUnequal}},
        [&pattern] { return pattern.condition; },
        [condition, user](LogicCondition value) {
            condition(value);
            user.apply();
            return ScpiError::None;
        });
    when.guard = [user](const RemoteInterface& remote) {
        if (const ScpiError error = RefuseWithoutProbe(remote); error != ScpiError::None) return error;
        return user.clocked() ? ScpiError::SettingsConflict : ScpiError::None;
    };

    // Any level, also over the clock channel's edge, which leaves the pattern without a clock.
    ScpiCommandDef input{
        .path = path("PATtern:INPut:D<0-15>"),
        .id = ids.input,
        .summary = "The level that the channel must have: HIGH, LOW or X",
        .takes = {
            ChoiceParam({{"HIGH", DigitalInput::High}, {"LOW", DigitalInput::Low}, {"X", DigitalInput::DontCare}})}};
    input.guard = [](const RemoteInterface& remote) {
        if (!HwPresence.laModule) return ScpiError::Hardware;
        return Scpi_GetSuffix(remote) < Channels() ? ScpiError::None : ScpiError::SuffixOutOfRange;
    };
    input.set = [&pattern, user](RemoteInterface& remote) {
        pattern.inputs[Scpi_GetSuffix(remote)] = Scpi_GetChoiceParam<DigitalInput>(remote);
        user.apply();
        ScpiCmd_Finish(remote);
    };
    // The clock channel holds an edge and no level: its query is refused, as the level queries of a clocked pattern
    // are, for its X would read as a level that it does not have; CLOCK:SOURce and CLOCK:EDGe tell what it holds. It
    // is left out of the learn string, where a level would undo the clock.
    const auto isClock = [&pattern](const RemoteInterface& remote) {
        return pattern.inputs[Scpi_GetSuffix(remote)] <= DigitalInput::ClockEither;
    };
    input.learnt = [isClock](const RemoteInterface& remote) { return !isClock(remote); };
    input.query = [&pattern, isClock](RemoteInterface& remote) {
        if (isClock(remote)) return Scpi_SetError(remote, ScpiError::SettingsConflict);
        Scpi_ReplyChoice(remote, pattern.inputs[Scpi_GetSuffix(remote)]);
    };

    ScpiCommandDef function =
        AlwaysSetChoice<LogicFunction>(module("FUNCtion", ids.function, "How the levels combine: AND, OR, NAND or NOR"),
                                       {{"AND", LogicFunction::And},
                                        {"OR", LogicFunction::Or},
                                        {"NAND", LogicFunction::Nand},
                                        {"NOR", LogicFunction::Nor}},
                                       user.function, [user](LogicFunction chosen) {
                                           MenuState.bottom = user.menu;
                                           MenuState.side = user.functionMenu;
                                           user.functionKey(static_cast<int>(chosen) + 1);
                                           Menu_CloseAll();
                                           return ScpiError::None;
                                       });

    // Only a clocked pattern has an edge to set; an unclocked one refuses even the edge in force, which a clocked one
    // takes again as any other. The learn string holds the edge only while there is a clock, and after the clock
    // channel.
    ScpiCommandDef clockEdge = module("INPut:CLOCK:EDGe", ids.clockEdge, "The edge of the clock channel");
    clockEdge.takes = {ChoiceParam({{"RISe", DigitalInput::ClockRising},
                                    {"FALL", DigitalInput::ClockFalling},
                                    {"EITher", DigitalInput::ClockEither}})};
    clockEdge.set = [&pattern, user](RemoteInterface& remote) {
        if (!user.clocked()) return ScpiCmd_Finish(remote, ScpiError::SettingsConflict);
        const auto edge = Scpi_GetChoiceParam<DigitalInput>(remote);
        pattern.clockEdge = edge;
        for (int channel = 0; channel < Channels(); ++channel)
            if (pattern.inputs[channel] <= DigitalInput::ClockEither) pattern.inputs[channel] = edge;
        user.apply();
        ScpiCmd_Finish(remote);
    };
    clockEdge.query = [&pattern](RemoteInterface& remote) { Scpi_ReplyChoice(remote, pattern.clockEdge); };
    clockEdge.learnt = [user](const RemoteInterface&) { return user.clocked(); };

    return {
        clockEdge, clockSource, levels, input, timeLimit, when, function,
    };
}

}  // namespace

ScpiCommands ScpiCmd_LogicPatternCommands() {
    ScpiCommands rows;
    for (const PatternUser& user : Users) {
        for (ScpiCommandDef& row : RowsOf(user)) rows.push_back(std::move(row));
    }
    return rows;
}
