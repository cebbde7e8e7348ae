// A thread that waits on a flag word is woken by whatever raises one of its bits, and not by other bits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <thread>

#include "base/flags.h"

namespace {

using namespace std::chrono_literals;

enum class Work : std::uint16_t { Wanted = 0x1, Other = 0x2, Also = 0x4 };

// Long enough for a heavily loaded machine; only a lost wake-up runs into it.
constexpr auto Limit = 60s;

bool Within(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + Limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// Whether the thread sleeps in the kernel, and no longer spins on the word: only a wake-up gets it out.
bool Asleep(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

struct Raiser {
    const char* name;
    void (*raise)(FlagWord<Work>&);
};
void PrintTo(const Raiser& raiser, std::ostream* out) { *out << raiser.name; }

class WaitingThread : public testing::TestWithParam<Raiser> {};

TEST_P(WaitingThread, TakesARequestRaisedWhileItWaits) {
    // Left to leak: a thread that is never woken must not outlive the word it waits on.
    auto* word = new FlagWord<Work>(Work::Also);
    std::promise<Flags<Work>> taken;
    std::future<Flags<Work>> result = taken.get_future();
    std::atomic<pid_t> waiter{0};
    std::thread([word, &waiter, taken = std::move(taken)]() mutable {
        waiter = ::gettid();
        word->wait(Work::Wanted);
        taken.set_value(word->take());
    }).detach();

    ASSERT_TRUE(Within([&] { return word->waiting() == 1 && Asleep(waiter); }));
    GetParam().raise(*word);
    ASSERT_EQ(result.wait_for(Limit), std::future_status::ready) << "the waiting thread was not woken";
    const Flags<Work> seen = result.get();
    EXPECT_TRUE(seen.test(Work::Wanted));
    EXPECT_EQ(word->waiting(), 0);
    EXPECT_FALSE(word->any()) << "the thread took the whole word";
    delete word;
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOfRaising, WaitingThread,
    testing::Values(Raiser{"raise", [](FlagWord<Work>& w) { w.raise(Work::Wanted); }},
                    Raiser{"set", [](FlagWord<Work>& w) { w.set(Work::Wanted | Work::Other, true); }},
                    Raiser{"store", [](FlagWord<Work>& w) { w.store(Work::Wanted); }},
                    // An unrelated bit first: the thread sleeps on and still takes the wanted one afterwards.
                    Raiser{"other then wanted",
                           [](FlagWord<Work>& w) {
                               w.raise(Work::Other);
                               w.clear(Work::Also);
                               w.raise(Work::Wanted);
                           }}),
    [](const testing::TestParamInfo<Raiser>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(FlagWordWait, ReturnsAtOnceForABitRaisedBeforeAndTakesNothing) {
    FlagWord<Work> word;
    word.raise(Work::Other | Work::Wanted);
    EXPECT_EQ(word.wait(Work::Wanted | Work::Also), Work::Other | Work::Wanted);
    EXPECT_EQ(word.load(), Work::Other | Work::Wanted);
    EXPECT_EQ(word.waiting(), 0);
}

// Requests raised as soon as the last one is served, so that they land before, while and after the thread begins to
// wait again: none of them is lost.
TEST(FlagWordWait, NoRequestIsLostAroundTheStartOfAWait) {
    constexpr int Requests = 2000;
    auto* word = new FlagWord<Work>(Work::Other);
    std::promise<int> served;
    std::future<int> result = served.get_future();
    std::thread([word, served = std::move(served)]() mutable {
        int count = 0;
        while (count < Requests) {
            word->wait(Work::Wanted);
            if (word->take(Work::Wanted)) ++count;
            word->raise(Work::Other);  // the answer: served
        }
        served.set_value(count);
    }).detach();

    for (int request = 0; request < Requests; ++request) {
        ASSERT_TRUE(Within([word] { return word->take(Work::Other).any(); })) << "request " << request << " was lost";
        word->raise(Work::Wanted);
    }
    ASSERT_EQ(result.wait_for(Limit), std::future_status::ready);
    EXPECT_EQ(result.get(), Requests);
    delete word;
}

}  // namespace
