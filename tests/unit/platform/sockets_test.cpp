#include "platform/sockets.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

// Holds every descriptor that the process may still open, and gives them back at the end.
class DescriptorsTaken {
public:
    DescriptorsTaken() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int taken; (taken = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(taken);
    }
    ~DescriptorsTaken() {
        for (const int taken : taken_) ::close(taken);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

// With no descriptor left the waiting peer keeps the socket ready: an accept loop must not spin on it.
TEST(Sockets, AnAcceptWithoutDescriptorsWaitsBeforeItReturns) {
    auto listener = platform::Listener::onTcp("127.0.0.1", 0);
    ASSERT_TRUE(listener);
    auto peer = platform::ConnectTcp("127.0.0.1", listener->port());
    ASSERT_TRUE(peer);
    {
        const DescriptorsTaken exhausted;
        constexpr int Tries = 5;
        const auto start = std::chrono::steady_clock::now();
        for (int tries = 0; tries < Tries; ++tries) EXPECT_FALSE(listener->accept(platform::PeerTime{0}));
        EXPECT_GE(std::chrono::steady_clock::now() - start, Tries * std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(listener->accept(platform::PeerTime{1000}));
}

}  // namespace
