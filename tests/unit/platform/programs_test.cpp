#include "platform/programs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "unit/temporary_root.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

// Long enough for a heavily loaded machine; only a wait that never ends runs into it.
constexpr auto Limit = 60s;

std::optional<int> StartSleeper() {
    const std::string sleep = FindProgram("sleep");
    if (sleep.empty()) return std::nullopt;
    return StartProgram({sleep, "1000"});
}

// The runner waits for its script's end while another thread stops the script: the stop ends the wait.
TEST(Programs, AWaitForTheEndEndsWhenAnotherThreadEndsTheProgram) {
    const TemporaryRoot root;
    const std::optional<int> id = StartSleeper();
    ASSERT_TRUE(id) << "no sleep program";
    std::future<void> waited = std::async(std::launch::async, [id] { WaitForProgramEnd(*id); });
    ASSERT_TRUE(ProgramRunning(*id));
    EndProgram(*id);
    ASSERT_EQ(waited.wait_for(Limit), std::future_status::ready) << "the wait went on after the program ended";
    EXPECT_FALSE(ProgramRunning(*id));
}

TEST(Programs, AWaitForAProgramThatEndsByItselfCollectsIt) {
    const TemporaryRoot root;
    const std::string done = FindProgram("true");
    ASSERT_FALSE(done.empty());
    const std::optional<int> id = StartProgram({done});
    ASSERT_TRUE(id);
    WaitForProgramEnd(*id);
    EXPECT_FALSE(ProgramRunning(*id));
    WaitForProgramEnd(*id);  // collected already: at once
    WaitForProgramEnd(1);    // not one of ours
}

}  // namespace
