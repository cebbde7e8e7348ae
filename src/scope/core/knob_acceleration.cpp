#include "scope/core/knob_acceleration.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

constexpr int MostCounts = 15;
constexpr int SmallestBound = 4;
constexpr int RunTicks = 100;       // a run of steps is forgotten after a second
constexpr int QuickStepTicks = 50;  // steps within half a second of each other speed up
constexpr int LongestPollTicks = 300;
constexpr int MostTicksCounted = 10000;
constexpr float LatePollTicks = 15;  // a count that waited this much longer for the reader is divided by one more
constexpr float LeastFactor = 1, MostFactor = 2.5f;

// The two directions are tuned a little differently.
struct Tuning {
    int usualPollTicks;
    double growthDivisor;
};
constexpr Tuning Upward{3, 700};
constexpr Tuning Downward{1, 800};

std::mutex KnobAccelLock;
KnobAccelerator KnobAccelState;

}  // namespace

int KnobAccelerator::accelerate(int value) {
    if (value == 0) return previous_ = 0;
    const int sign = value < 0 ? 1 : -1;
    const Tuning& tuning = sign > 0 ? Upward : Downward;
    if (previous_ * sign <= 0) {
        factor_ = 1;
        previous_ = sign;
        bound_ = SmallestBound;
        history_.fill(1);
    }

    pollTicks_ = std::clamp(pollTicks_ - tuning.usualPollTicks, 1, LongestPollTicks);
    const float lateness = static_cast<float>(pollTicks_) / LatePollTicks;
    // A hair over 1 when the panel is read at its usual pace, so that single steps pass unchanged.
    const double damping = lateness + (1 - 1 / static_cast<double>(LatePollTicks) + 0.00001);
    int magnitude = static_cast<int>(std::abs(value) / damping + 0.9);
    history_[nextSlot_] = magnitude;
    nextSlot_ = (nextSlot_ + 1) % history_.size();

    // A count that leaps beyond the recent ones is taken for a glitch.
    const int last = std::abs(previous_);
    if (static_cast<float>(magnitude) > static_cast<float>(last + bound_) + lateness) magnitude = last;
    const int largest = std::ranges::max(history_);
    bound_ = std::max(SmallestBound, largest);

    magnitude += boost(magnitude, largest, tuning.growthDivisor);
    idleCountdown_ = RunTicks;
    previous_ = sign * magnitude;
    return sign * std::min(magnitude, MostCounts);
}

// Up to two extra counts, which only small counts get.
int KnobAccelerator::boost(int magnitude, int largest, double growthDivisor) {
    if (idleCountdown_ <= QuickStepTicks) {
        factor_ = 1;
        return 0;
    }
    const double growth = (idleCountdown_ - QuickStepTicks) / growthDivisor + 1;
    factor_ = std::clamp(static_cast<float>(factor_ * growth), LeastFactor, MostFactor);
    const int mostExtra = std::clamp(5 - magnitude, 0, 2);
    return std::clamp(static_cast<int>(static_cast<float>(largest) * factor_ / 2.0) - 1, 0, mostExtra);
}

void KnobAccelerator::tick() {
    if (idleCountdown_ > 0 && --idleCountdown_ == 0) history_.fill(0);
    if (ticksSinceRead_ < MostTicksCounted) ++ticksSinceRead_;
}

void KnobAccelerator::notePanelRead() {
    pollTicks_ = ticksSinceRead_;
    ticksSinceRead_ = 0;
}

int Key_AccelerateKnob(int value) {
    const std::scoped_lock lock(KnobAccelLock);
    return KnobAccelState.accelerate(value);
}

void Key_TickKnobAcceleration() {
    const std::scoped_lock lock(KnobAccelLock);
    KnobAccelState.tick();
}

void Key_NotePanelRead() {
    const std::scoped_lock lock(KnobAccelLock);
    KnobAccelState.notePanelRead();
}
