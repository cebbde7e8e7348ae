// The clock rows of the logic and setup/hold inputs.
#include <gtest/gtest.h>

#include "scope/trigger/trigger_settings.h"

namespace {

using enum LogicInput;

// The first row with a clock edge names the clock; the default has it on CH1; a table with no clock names none.
TEST(ClockRows, TheFirstClockRowIsTheClockSource) {
    struct Case {
        std::array<LogicInput, LevelSourceCount> pattern;
        std::array<HoldRole, LevelSourceCount> roles;
        std::optional<TriggerSource> clock;
    };
    constexpr auto NoRole = HoldRole::NotUsed;
    for (const auto& [pattern, roles, clock] : {
             Case{TriggerSettings{}.logicPattern, TriggerSettings{}.holdRoles, TriggerSource::Ch1},
             Case{{High, Low, DontCare, ClockEither, ClockRising},
                  {HoldRole::Data, NoRole, NoRole, HoldRole::ClockRising, HoldRole::ClockFalling},
                  TriggerSource::Ch4},
             Case{{High, Low, DontCare, DontCare, ClockFalling},
                  {HoldRole::Data, NoRole, NoRole, NoRole, HoldRole::ClockRising},
                  TriggerSource::Ext},
             Case{
                 {High, Low, High, DontCare, DontCare}, {HoldRole::Data, NoRole, NoRole, NoRole, NoRole}, std::nullopt},
         }) {
        TriggerSettings settings;
        settings.logicPattern = pattern;
        settings.holdRoles = roles;
        EXPECT_EQ(LogicClockSource(settings), clock);
        EXPECT_EQ(SetupHoldClockSource(settings), clock);
    }
}

}  // namespace
