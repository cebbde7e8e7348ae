#include "scope/acq/handshake.h"

#include <gtest/gtest.h>

#include <thread>

#include "scope/acq/held_run.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/requests.h"

namespace {

// Each requester must find its own job served when it is released, however the requests and the passes interleave.
TEST(Handshake, NoRequestIsLostAndNobodyIsReleasedEarly) {
    constexpr std::array Jobs{AcqJob::Display, AcqJob::MathSettings, AcqJob::Filters};
    FlagWord<AcqJob> served;
    std::atomic<int> early{0};

    std::jthread server([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            Acq_Idle(1ms);
            if (!Sys_AcqPassPending()) continue;
            const PassTicket ticket = Acq_BeginPass();
            const auto jobs = AcqRequest.take();
            std::this_thread::yield();
            served.raise(jobs);
            Acq_EndPass(ticket, false);
        }
    });
    {
        std::vector<std::jthread> requesters;
        for (AcqJob job : Jobs) {
            requesters.emplace_back([&, job] {
                for (int round = 0; round < 300; ++round) {
                    Acq_PlainPassAndWait(job);
                    if (!served.take(job)) ++early;
                }
            });
        }
    }
    EXPECT_EQ(early, 0);
}

// A digital-snapshot requester waits on its own semaphore, and the end of a pass that saw its request releases it.
// Its job is served by nothing, so it is cleared.
TEST(Handshake, TheSnapshotRequesterIsReleasedByThePassThatSawItsRequest) {
    std::atomic<int> unseen{0};
    std::jthread server([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            Acq_Idle(1ms);
            if (!Sys_AcqPassPending()) continue;
            const PassTicket ticket = Acq_BeginPass();
            if (!AcqRequest.take().test(AcqJob::DigitalSnapshot)) ++unseen;
            Acq_EndPass(ticket, false);
        }
    });
    for (int round = 0; round < 100; ++round) {
        ASSERT_TRUE(Acq_RequestSnapshotAndWait()) << "round " << round;
        EXPECT_FALSE(AcqRequest.test(AcqJob::DigitalSnapshot));
    }
    EXPECT_EQ(unseen, 0);
}

// A script's run control keeps off while the temperature compensation waits for its pass, and is marked while it waits
// for its own, so that the two never wait at once.
TEST(Handshake, ARunControlRequestWaitsUntilTheTemperaturePassIsThrough) {
    AcqTempCompBusy = true;
    std::jthread script([] { Acq_RequestRunStateWait(RunControl::Release, false); });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(Sys_AcqPassPending());
    EXPECT_FALSE(Acq_RunControlPending());

    AcqTempCompBusy = false;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!Sys_AcqPassPending() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(Sys_AcqPassPending());
    EXPECT_TRUE(AcqRunControlWaiting);
    EXPECT_TRUE(Acq_RunControlPending());
    Acq_ApplyRunControl();
    Acq_EndPass(Acq_BeginPass(), false);
    script.join();
    EXPECT_FALSE(AcqRunControlWaiting);
    EXPECT_FALSE(Sys_AcqPassPending());
}

}  // namespace
