// The program's outside: options, switching off, and the simulator socket.
#include <gmock/gmock.h>

#include <filesystem>

#include "system/instrument.h"
#include "system/process.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

TEST(Program, ABadStartIsOneClearLine) {
    Instrument running;
    const std::string other = running.path("/../other");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bogus"}, "unknown option"},
        {{"--channels", "3"}, "2 or 4"},
        {{"--speed"}, "--speed needs"},
        {{"--root", running.path()}, "in use by another instrument"},
        {{"--root", other, "--scpi-port", std::to_string(running.scpiPort())}, "in use"},
        {{"--root", other, "--sim-script", other + "/missing"}, "cannot read"},
    };
    for (auto [words, reason] : cases) {
        words.insert(words.begin(), {BuiltProgram("dso"), "--headless"});
        const Outcome outcome = RunProgram(words);
        EXPECT_NE(outcome.exitCode, 0);
        EXPECT_THAT(outcome.output, HasSubstr(reason));
        EXPECT_EQ(std::ranges::count(outcome.output, '\n'), 1) << outcome.output;
    }
    EXPECT_EQ(running.stop(), 0);
}

TEST(Program, TheSimulatorSocketIsPrivateAndRefusesMalformedCommands) {
    Instrument scope;
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(scope.path("/sim.sock")).permissions(), perms::owner_read | perms::owner_write);

    for (const char* command :
         {"", "dance", "press", "press 300", "press variable", "turn ch1 1", "turn variable 1e9", "usb sideways",
          "signal CH9 sine", "signal CH1 sine freq=fast", "fault CH1 gain=", "screenshot"}) {
        EXPECT_THAT(scope.trySim(command), StartsWith("error ")) << command;
    }
    const Outcome leds = RunProgram({BuiltProgram("dso-sim"), "--root", scope.path(), "leds"});
    EXPECT_EQ(leds.exitCode, 0);
    EXPECT_THAT(leds.output, StartsWith("ok"));
}

}  // namespace
