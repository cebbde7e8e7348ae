// The logic-pattern commands, once for the search and once for the trigger: the clock, the levels, the condition
// and the function.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/hw/presence.h"
#include "scope/la/la_hooks.h"
#include "scope/la/la_trigger_settings.h"
#include "scope/remote/commands/families.h"
#include "scope/search/search.h"
#include "scope/search/search_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"

namespace {

constexpr std::int64_t ShortestLimit = 1, LongestLimit = 2'000'000'000;  // ns
constexpr std::int8_t DurationKey = -1;

constexpr std::array<std::string_view, MaxDigitalChannels> DigitalNames{
    "D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10", "D11", "D12", "D13", "D14", "D15"};
constexpr std::array<std::string_view, 3> LevelNames{"HIGH", "LOW", "X"};
// As the pattern query spells them.
constexpr std::array<std::string_view, 6> ConditionNames{"TRUE", "FALSE", "MORETHEN", "LESSTHAN", "EQUAL", "UNEQUAL"};

// One of the two users of a pattern.
struct PatternUser {
    const char* prefix;
    LogicPatternSettings* pattern;
    void (*apply)();
    LogicFunction (*function)();
    void (*setFunction)(LogicFunction);
};

void ApplySearch() {
    Menu_CloseAll();
    Acq_RestartAndWait();
    if (SearchSettings.on) Search_Restart();
}

// The module takes the new pattern before the next capture begins.
void ApplyTrigger() {
    Menu_CloseAll();
    Acq_RequestTrigger(0);
    Acq_RestartAndWait();
}

const std::array Users{
    PatternUser{
        "SEARCH:TRIGger:LOGic", &LogicSearchPattern, ApplySearch,
        [] { return static_cast<LogicFunction>(LogicSearchPattern.clockEdgeChoice % 4); },
        [](LogicFunction function) { LogicSearchPattern.clockEdgeChoice = static_cast<std::uint8_t>(function); }},
    PatternUser{"TRIGger:LOGic", &LogicTriggerPattern, ApplyTrigger, [] { return Trigger.logicFunction; },
                [](LogicFunction function) { Trigger.logicFunction = function; }},
};

int Channels() { return std::clamp(LaChannelCount.load(), 0, MaxDigitalChannels); }

bool IsClocked(const LogicPatternSettings& pattern) {
    return std::any_of(pattern.inputs.begin(), pattern.inputs.begin() + Channels(),
                       [](DigitalInput input) { return input <= DigitalInput::ClockEither; });
}

ScpiError RefuseWithoutModule(const RemoteInterface&) {
    return HwPresence.laModule ? ScpiError::None : ScpiError::Hardware;
}
ScpiError RefuseWithoutProbe(const RemoteInterface&) {
    return HwPresence.laModule && LaChannelCount > 0 ? ScpiError::None : ScpiError::Hardware;
}

void DropClock(LogicPatternSettings& pattern) {
    for (int channel = 0; channel < Channels(); ++channel)
        if (pattern.inputs[channel] <= DigitalInput::ClockEither) pattern.inputs[channel] = DigitalInput::DontCare;
}

ScpiCommands RowsOf(const PatternUser& user) {
    LogicPatternSettings& pattern = *user.pattern;
    const auto path = [&](const char* rest) { return std::string(user.prefix) + ":" + rest; };
    const auto module = [&](const char* rest, const char* summary) {
        return ScpiCommandDef{.path = path(rest), .summary = summary, .guard = RefuseWithoutModule};
    };
    const auto probe = [&](const char* rest, const char* summary) {
        return ScpiCommandDef{.path = path(rest), .summary = summary, .guard = RefuseWithoutProbe};
    };

    ScpiChoices sources{{"NONe", 0}};
    for (int channel = 0; channel < MaxDigitalChannels; ++channel)
        sources.push_back({DigitalNames[channel], channel + 1});
    ScpiCommandDef clockSource = module("INPut:CLOCK:SOURce", "The clock channel of a clocked pattern, or NONe");
    clockSource.takes = {ChoiceParam(sources)};
    clockSource.set = [&pattern, user](RemoteInterface& remote) {
        const int choice = Scpi_GetChoiceParam<int>(remote);
        if (choice > Channels()) return ScpiCmd_Finish(remote, ScpiError::IllegalParameterValue);
        DropClock(pattern);
        if (choice > 0) {
            pattern.inputs[choice - 1] = pattern.clockEdge;
            pattern.clockChannel = static_cast<std::uint8_t>(choice - 1);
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

    ScpiCommandDef levels = module("PATtern", "The whole pattern, when no channel is the clock");
    levels.query = [&pattern](RemoteInterface& remote) {
        if (IsClocked(pattern)) return Scpi_SetError(remote, ScpiError::SettingsConflict);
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

    ScpiCommandDef timeLimit = probe("PATtern:DELTatime", "The time limit of a timed pattern, in seconds");
    timeLimit.takes = {RealParam};
    timeLimit.set = [&pattern, user](RemoteInterface& remote) {
        if (IsClocked(pattern)) return ScpiCmd_Finish(remote, ScpiError::SettingsConflict);
        const double nanoseconds = Scpi_GetRealParam(remote) * 1e9;
        const double bounded =
            std::clamp(std::trunc(nanoseconds), static_cast<double>(ShortestLimit), static_cast<double>(LongestLimit));
        pattern.timeLimit = static_cast<std::int32_t>(bounded);
        user.apply();
        ScpiCmd_Finish(remote);
    };
    timeLimit.query = [&pattern](RemoteInterface& remote) {
        if (IsClocked(pattern)) return Scpi_SetError(remote, ScpiError::SettingsConflict);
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
    ScpiCommandDef when = ChoiceCommand(
        probe("PATtern:WHEn", "When the pattern counts: TRUE, FALSE, or a time MOREthan, LESSthan, EQual, UNEQual"),
        {{"TRUE", LogicCondition::GoesTrue},
         {"FALSE", LogicCondition::GoesFalse},
         {"MOREthan", LogicCondition::TrueLonger},
         {"THAN", LogicCondition::TrueLonger},
         {"LESSthan", LogicCondition::TrueShorter},
         {"EQual", LogicCondition::TrueEqual},
         {"UNEQual", LogicCondition::TrueUnequal}},
        [&pattern] { return pattern.condition; },
        [&pattern, condition, user](LogicCondition value) {
            if (IsClocked(pattern)) return ScpiError::SettingsConflict;
            condition(value);
            user.apply();
            return ScpiError::None;
        });
    const auto refuseClocked = when.guard;
    when.guard = [&pattern, refuseClocked](const RemoteInterface& remote) {
        if (const ScpiError error = refuseClocked(remote); error != ScpiError::None) return error;
        return IsClocked(pattern) ? ScpiError::SettingsConflict : ScpiError::None;
    };

    return {
        ChoiceCommand(
            module("INPut:CLOCK:EDGe", "The edge of the clock channel"),
            {{"RISe", DigitalInput::ClockRising},
             {"FALL", DigitalInput::ClockFalling},
             {"EITher", DigitalInput::ClockEither}},
            [&pattern] { return pattern.clockEdge; },
            [&pattern, user](DigitalInput edge) {
                if (!IsClocked(pattern)) return ScpiError::SettingsConflict;
                pattern.clockEdge = edge;
                for (int channel = 0; channel < Channels(); ++channel)
                    if (pattern.inputs[channel] <= DigitalInput::ClockEither) pattern.inputs[channel] = edge;
                user.apply();
                return ScpiError::None;
            }),
        clockSource,
        levels,
        ChoiceCommand(
            {.path = path("PATtern:INPut:D<0-15>"),
             .summary = "The level that the channel must have: HIGH, LOW or X",
             .guard =
                 [](const RemoteInterface& remote) {
                     if (!HwPresence.laModule) return ScpiError::Hardware;
                     return Scpi_GetSuffix(remote) < Channels() ? ScpiError::None : ScpiError::SuffixOutOfRange;
                 }},
            {{"HIGH", DigitalInput::High}, {"LOW", DigitalInput::Low}, {"X", DigitalInput::DontCare}},
            [&pattern](int index) {
                const DigitalInput input = pattern.inputs[index + 1];
                return input <= DigitalInput::ClockEither ? DigitalInput::DontCare : input;
            },
            [&pattern, user](int index, DigitalInput level) {
                pattern.inputs[index + 1] = level;
                user.apply();
            }),
        timeLimit,
        when,
        ChoiceCommand(module("FUNCtion", "How the levels combine: AND, OR, NAND or NOR"),
                      {{"AND", LogicFunction::And},
                       {"OR", LogicFunction::Or},
                       {"NAND", LogicFunction::Nand},
                       {"NOR", LogicFunction::Nor}},
                      user.function,
                      [user](LogicFunction function) {
                          user.setFunction(function);
                          user.apply();
                      }),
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
