// A long random walk on both models: the instrument keeps answering, its memory stays level when the same walk is
// taken a second time, and the default setup brings back a live trace that is true to the signal.
//
// DSO_WALK_EVENTS sets the length of the walk (2000 by default) and DSO_WALK_SEED its seed; DSO_WALK_LOG names a
// file that every event is written to as it is taken.
#include "endurance/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "base/text.h"
#include "system/channel_trace.h"

namespace {

int FromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    const auto number = value ? ParseInteger(value) : std::nullopt;
    return number ? static_cast<int>(*number) : fallback;
}

WalkSettings SettingsFor(int channels) {
    WalkSettings settings{.seed = static_cast<std::uint32_t>(FromEnvironment("DSO_WALK_SEED", channels)),
                          .events = std::max(1, FromEnvironment("DSO_WALK_EVENTS", 2000))};
    settings.checkEvery = std::clamp(settings.events / 8, 1, 2500);
    if (const char* log = std::getenv("DSO_WALK_LOG")) settings.logPath = log;
    return settings;
}

// Memory may grow while a walk first reaches a feature, but not when the same events come again: the largest
// sample of the repeat against the first time's, with room for the allocator's caches.
[[maybe_unused]] testing::AssertionResult MemoryIsLevel(const std::vector<long>& firstKiB,
                                                        const std::vector<long>& againKiB) {
    if (firstKiB.empty() || againKiB.empty()) return testing::AssertionSuccess() << "too few samples to tell";
    const long first = *std::max_element(firstKiB.begin(), firstKiB.end());
    const long again = *std::max_element(againKiB.begin(), againKiB.end());
    constexpr long SlackKiB = 16 * 1024;
    std::string samples;
    for (const long sample : firstKiB) samples += Format(" %ld", sample);
    samples += ", again:";
    for (const long sample : againKiB) samples += Format(" %ld", sample);
    if (again <= first + first / 10 + SlackKiB) return testing::AssertionSuccess() << "KiB:" << samples;
    return testing::AssertionFailure() << "resident memory grew, KiB:" << samples;
}

// Takes the instrument out of whatever the walk left it in, as far as the default setup does not.
// Carries the commands out on a connection of its own, which no reply to the walk's commands precedes.
void CarryOut(int port, std::initializer_list<const char*> lines) {
    ScpiClient client(port);
    for (const char* line : lines) client.write(line);
    ASSERT_EQ(client.query("*OPC?"), "1");
}

void LeaveTheWalk(Instrument& scope, Walk& walk, int channels) {
    ASSERT_TRUE(Answers(scope, walk.link.port()) || walk.findRemote()) << "the LAN socket is gone";
    // A timed save or a sweep that the walk left running refuses the default setup's key.
    CarryOut(walk.link.port(), {":SYSTem:MODe OSTRIVEL", ":SYSTem:LOCK OFF", ":DATALOG:STATe OFF", ":FRA:STOP"});
    for (int channel = 1; channel <= channels; ++channel) scope.sim(Format("signal CH%d off", channel));
    scope.trySim("signal EXT off");  // only the two-channel model has the input
    for (const char* unwire : {"wire GEN1 off", "wire GEN2 off", "wire PWR1 off", "dut off", "probe remove"})
        scope.trySim(unwire);
    // A compensation that the walk started with a signal connected took the signal's level for the channel's
    // offset; it runs again here with nothing connected, as it asks. Keys wait until it is done.
    ASSERT_TRUE(RemoteLink(walk.link.port(), [&scope] { return ShowsWork(scope); }).carryOut(":CALibrate:INTERNal"));
    scope.sim("signal CH1 square freq=25e3 vpp=0.3");
    scope.texts();
    scope.press("clearmenu clearmenu default");
    // The help viewer takes every key for a topic, the default-setup key too, until the help key closes it.
    const auto showsATrace = [&] { return ExtentOf(scope.screenshot(), -300, 220).has_value(); };
    if (!Eventually(showsATrace, 10s)) scope.press("help clearmenu default");
}

// Keeps the screen for whoever looks into a failure, and says where it is.
std::string KeepScreen(Instrument& scope, std::uint32_t seed) {
    const std::string path = std::filesystem::temp_directory_path() / Format("dso-walk-%u.png", seed);
    scope.sim("screenshot " + path);
    std::string drawn;
    for (const std::string& text : scope.texts()) drawn += " [" + text + "]";
    return "the screen is in " + path + "; drawn since the walk:" + drawn;
}

// What a measurement depends on, for whoever looks into a failure.
std::string MeasurementState(ScpiClient& client) {
    std::string state;
    for (const char* query : {":MEASure:FREQuency?", ":MEASure:PK2Pk?", ":MEASure:SOURce1?", ":MEASure:GATing?",
                              ":MEASure:METHod?", ":ACQuire:POINts?", ":SEGMents:STATe?", ":TIMebase:SCALe?"})
        state += std::string(query) + " " + client.query(query) + "; ";
    return state;
}

void ExpectALiveTrueTrace(Instrument& scope, int port, std::uint32_t seed) {
    // 100 mV/div and 50 rows a division: 0.3 V peak to peak is 75 rows either side.
    EXPECT_TRUE(TraceSpans(scope, {75, -75})) << KeepScreen(scope, seed);
    ScpiClient client(port);
    EXPECT_EQ(client.query(":TIMebase:SCALe?"), "1.000E-05") << "the default timebase";
    client.write(":MEASure:SOURce1 CH1");
    EXPECT_TRUE(Eventually([&] { return client.query(":MEASure:FREQuency?").starts_with("25.0"); }, 20s))
        << MeasurementState(client);
    scope.sim("signal CH1 square freq=25e3 vpp=0.2");
    EXPECT_TRUE(TraceSpans(scope, {50, -50}));
}

void PrintResult(const WalkResult& result) {
    for (const auto& [kind, count] : result.counts) std::printf("  %s: %d\n", kind.c_str(), count);
    std::printf("  resident KiB:");
    for (const long sample : result.residentKiB) std::printf(" %ld", sample);
    std::printf("\n");
}

class Endurance : public testing::TestWithParam<int> {};

TEST_P(Endurance, ARandomWalkLeavesItAnsweringWithLevelMemoryAndALiveTrueTrace) {
    const int channels = GetParam();
    const WalkSettings settings = SettingsFor(channels);
    Instrument scope({.channels = channels});
    Walk walk(scope, channels, settings.seed);
    std::printf("A walk of %d events, seed %u, on the %d-channel model\n", settings.events, settings.seed, channels);

    const WalkResult result = walk.run(settings);
    PrintResult(result);
#ifndef __SANITIZE_ADDRESS__
    // Under the address sanitizer freed memory waits in quarantine, and resident memory says nothing.
    // The same events from the same state: what the first walk left (a 10M record, a probe, wiring) would make them
    // do other work.
    LeaveTheWalk(scope, walk, channels);
    walk.random.seed(settings.seed);
    std::printf("The same walk again\n");
    const WalkResult again = walk.run(settings);
    PrintResult(again);
    EXPECT_TRUE(MemoryIsLevel(result.residentKiB, again.residentKiB)) << walk.history();
#endif

    LeaveTheWalk(scope, walk, channels);
    ExpectALiveTrueTrace(scope, walk.link.port(), settings.seed);
    EXPECT_TRUE(Answers(scope, walk.link.port()));
    EXPECT_EQ(scope.stop(), 0) << walk.history() << scope.console();
    EXPECT_EQ(scope.console().find("runtime error"), std::string::npos) << scope.console();
    EXPECT_EQ(scope.console().find("Sanitizer"), std::string::npos) << scope.console();
}

INSTANTIATE_TEST_SUITE_P(BothModels, Endurance, testing::Values(2, 4),
                         [](const testing::TestParamInfo<int>& model) { return Format("Ch%d", model.param); });

}  // namespace

// A calibration takes longer than a command that shows nothing is waited for, all the more under the sanitizers;
// the walk waits as long as the instrument draws its steps, and sends it once.
TEST(RemoteLink, WaitsThroughACalibrationThatShowsItsSteps) {
    Instrument scope({.channels = 4, .speed = 1});
    int busy = 0;
    const auto working = [&] { return ShowsWork(scope) && ++busy; };
    constexpr auto QuietLimit = 1s;
    RemoteLink link(scope.scpiPort(), working, QuietLimit);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(link.carryOut(":CALibrate:INTERNal"));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(took, 2 * QuietLimit) << "too short to show the wait";
    EXPECT_GT(busy, 1);
    // Sent again, it would have run a second time ahead of the query.
    const auto queried = std::chrono::steady_clock::now();
    ASSERT_TRUE(link.carryOut(":TIMebase:SCALe?"));
    EXPECT_LT(std::chrono::steady_clock::now() - queried, took / 2);
}
