// The program's outside: options, switching off, and the simulator socket.
#include <gmock/gmock.h>

#include <filesystem>

#include "system/instrument.h"
#include "system/process.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

TEST(Program, ABadStartIsOneClearLine) {
    // This instrument stays up through all the cases, since two of them need its root directory
    // and its SCPI port to be taken.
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
        // The program and --headless go in front of the words of the case, as RunProgram takes the
        // first word as the program.
        words.insert(words.begin(), {BuiltProgram("dso"), "--headless"});
        const Outcome outcome = RunProgram(words);
        EXPECT_NE(outcome.exitCode, 0);
        EXPECT_THAT(outcome.output, HasSubstr(reason));
        // Exactly one newline: a usage text or a second message after the reason would fail here.
        EXPECT_EQ(std::ranges::count(outcome.output, '\n'), 1) << outcome.output;
    }
    // The refused starts must not have disturbed the instrument that was already running.
    EXPECT_EQ(running.stop(), 0);
}

TEST(Program, TheSimulatorSocketIsPrivateAndRefusesMalformedCommands) {
    Instrument scope;
    using std::filesystem::perms;
    // Compared as a whole, so one bit for the group or for others is enough to fail.
    EXPECT_EQ(std::filesystem::status(scope.path("/sim.sock")).permissions(), perms::owner_read | perms::owner_write);

    for (const char* command :
         {"", "dance", "press", "press 300", "press variable", "turn ch1 1", "turn variable 1e9", "usb sideways",
          "signal CH9 sine", "signal CH1 sine freq=fast", "fault CH1 gain=", "screenshot"}) {
        EXPECT_THAT(scope.trySim(command), StartsWith("error ")) << command;
    }
    // Asked after the refusals, so it also shows that malformed commands leave the socket serving.
    const Outcome leds = RunProgram({BuiltProgram("dso-sim"), "--root", scope.path(), "leds"});
    EXPECT_EQ(leds.exitCode, 0);
    EXPECT_THAT(leds.output, StartsWith("ok"));
}

// A refused client may find the socket closed before its command goes out; the reason is still there to read.
std::optional<std::string> BenchAnswer(platform::Stream& bench, std::string_view command) {
    bench.send(std::string(command) + "\n", 5s);
    return bench.receiveLine(5s, 1000);
}

// Each client holds a thread: past the bound a newcomer is told why, and one that leaves makes room.
TEST(Program, TheSimulatorSocketServesABoundedNumberOfClients) {
    Instrument scope;
    // Holding the streams keeps their connections open; without this each client would leave
    // before the next one came.
    std::vector<platform::Stream> clients;
    for (;;) {
        auto client = platform::ConnectPath(scope.path("/sim.sock"));
        ASSERT_TRUE(client);
        const auto answer = BenchAnswer(*client, "leds");
        ASSERT_TRUE(answer);
        if (answer->starts_with("error")) {
            EXPECT_EQ(*answer, "error too many clients");
            break;
        }
        clients.push_back(std::move(*client));
        // Ends the loop when nobody is refused: the hundredth accepted client fails the test.
        ASSERT_LT(clients.size(), 100u) << "no bound";
    }
    EXPECT_GE(clients.size(), 4u);
    clients.pop_back();
    // Retried because the place may be freed only some time after the stream is destroyed. A
    // refused attempt closes its own connection when the lambda returns, so the attempts do not
    // pile up.
    EXPECT_TRUE(Eventually([&] {
        auto client = platform::ConnectPath(scope.path("/sim.sock"));
        return client && BenchAnswer(*client, "leds").value_or("").starts_with("ok");
    }));
}

}  // namespace
