#include "sim/capture/sequencer.h"

#include <algorithm>

#include "base/casts.h"

namespace sim {
namespace {

using platform::fpga::StatusBit;

// Seconds from the end of one capture to the start of the next.
constexpr double BurstDeadTime = 0.5e-6;
constexpr double FreeDeadTime = 10e-6;
// When nobody has looked for a while, a free run makes up for this many records and skips the rest.
constexpr int MostCaughtUp = 32;

// Auto sweep waits long while triggers have been coming, and briefly otherwise.
constexpr double PatientTimeout = 0.12;
constexpr double HastyTimeout = 0.004;

// A record is announced this long after the one before, at the earliest.
constexpr double SteppedPace = 0.008;
constexpr double FreePace = 0.016;

constexpr double TriggeredShownFor = 0.25;

// Samples from the trigger to the record's centre. When the trigger lies before the record, the pre-trigger count rests
// at its least and only the post-trigger count says how far.
std::int64_t CentreOffset(const CapturePlan& plan) {
    if (plan.preTrigger <= platform::fpga::MinTriggerMargin) return plan.postTrigger - plan.recordLength() / 2;
    return (plan.postTrigger - plan.preTrigger) / 2;
}

}  // namespace

void Sequencer::setPlan(CapturePlan plan, Time now) {
    plan_ = std::move(plan);
    plannedAt_ = now;
    if (run_ == Run::Roll) beginStretch(now);
}

void Sequencer::start(Run run, std::uint32_t segments, Time now) {
    acknowledge(now);
    stop();
    run_ = run;
    segmentsLeft_ = segments;
    begun_ = now;
    base_ = segmentAfter(selected_);
    if (run == Run::Roll) beginStretch(now);
}

void Sequencer::setFree(bool free) {
    if (run_ != Run::Free && run_ != Run::Stepped) return;
    if (run_ == Run::Free && !free) {
        segmentsLeft_ = 1;
        live_.reset();
    }
    run_ = free ? Run::Free : Run::Stepped;
}

void Sequencer::stop() {
    run_ = Run::Idle;
    firing_.reset();
    forced_.reset();
    live_.reset();
    ready_ = readySeen_ = false;
}

void Sequencer::restart() {
    stop();
    held_ = 0;
    lastFiring_ = triggeredUntil_ = readyFrom_ = LongAgo;
    timedOut_ = false;
    roll_ = {};
    rolled_ = writePosition_ = 0;
}

void Sequencer::force(Time now) {
    if (run_ != Run::Idle && !firing_ && !forced_) forced_ = now;
}

void Sequencer::acknowledge(Time now) {
    if (!readySeen_) return;
    ready_ = readySeen_ = false;
    readyFrom_ = now + (run_ == Run::Free ? FreePace : SteppedPace);
}

Flags<StatusBit> Sequencer::readStatus(Time now) {
    const bool capturing = run_ == Run::Stepped || run_ == Run::Free;
    const bool triggered = firing_ ? firing_->triggered : now < triggeredUntil_;
    readySeen_ = ready_ && now >= readyFrom_;

    Flags<StatusBit> status;
    status.set(StatusBit::Busy, run_ != Run::Idle);
    status.set(StatusBit::Triggered, triggered);
    status.set(StatusBit::Auto, timedOut_ && !triggered);
    status.set(StatusBit::Waiting, capturing && !plan_.autoSweep && !triggered && now >= filledAt());
    status.set(StatusBit::RecordReady, readySeen_);
    return status;
}

void Sequencer::advance(Time now) {
    if (run_ == Run::Roll) return advanceRoll(now);
    for (int records = 1; run_ != Run::Idle; ++records) {
        if (!firing_) awaitTrigger(now);
        if (!firing_ || firing_->end() > now) return;

        storeRecord(*firing_);
        begun_ = firing_->end() + (run_ == Run::Free ? FreeDeadTime : BurstDeadTime);
        firing_.reset();
        if (run_ == Run::Stepped && --segmentsLeft_ == 0) run_ = Run::Idle;
        if (run_ == Run::Free && records == MostCaughtUp) begun_ = std::max(begun_, now);
    }
}

void Sequencer::awaitTrigger(Time now) {
    const Time from = std::max(filledAt(), plannedAt_);
    std::optional<Time> time = plan_.trigger->next(std::max(from, lastFiring_ + plan_.trigger->holdoff()));
    bool triggered = true;
    const auto fireBy = [&](Time limit, bool counts) {
        if (time && *time <= limit) return;
        time = limit;
        triggered = counts;
    };

    if (plan_.autoSweep) {
        // The wait varies, or an untriggered signal could stand still by chance.
        const double duration = plan_.sampling->interval * static_cast<double>(plan_.recordLength());
        const bool patient = time && !timedOut_ && !plan_.hurry;
        const double timeout = patient ? std::max(PatientTimeout, 2 * duration) : HastyTimeout;
        fireBy(from + timeout * (1 + RandomFraction(~serial_)), false);
    }
    if (forced_) fireBy(std::max(filledAt(), *forced_), true);
    if (!time || *time > now) return;

    firing_ = {*time, triggered, plan_};
    forced_.reset();
}

void Sequencer::storeRecord(const Firing& firing) {
    const CapturePlan& plan = firing.plan;
    const std::int64_t length = plan.recordLength(), centre = length / 2 - 1;
    // The sample clock knows nothing of the trigger: its next tick comes any fraction of an interval later.
    const Time samplesToStart = RandomFraction(++serial_) + static_cast<Time>(CentreOffset(plan) - centre);
    const Time start =
        firing.time + plan.trigger->latency() + plan.commonDelay + samplesToStart * plan.sampling->interval;
    const auto record = std::make_shared<const Record>(Record{.stretches = {{0, start, plan.sampling}},
                                                              .newest = (length + plan.ringSize()) / 2 - 1,
                                                              .ringSize = plan.ringSize(),
                                                              .serial = serial_,
                                                              .triggeredAt = firing.time,
                                                              .glitches = std::make_shared<GlitchList>()});
    const Time ticks = held_ == 0 ? 0 : (firing.time - lastFiring_) / platform::acq_memory::IntervalTick + 0.5;
    memory_.store(base_, plan.channels, record,
                  {static_cast<std::uint32_t>(centre), SaturateCast<std::uint32_t>(ticks)});

    if (run_ == Run::Free) live_ = record;
    selected_ = newestBase_ = base_;
    base_ = segmentAfter(base_);
    held_ = std::min(held_ + 1, plan.lastSegmentBase / plan.ringBlocks + 1);
    lastFiring_ = firing.time;
    timedOut_ = !firing.triggered;
    if (firing.triggered) triggeredUntil_ = firing.end() + TriggeredShownFor + (firing.end() - begun_);
    ready_ = true;
}

std::uint32_t Sequencer::segmentAfter(std::uint32_t base) const {
    const std::uint32_t next = (base / plan_.ringBlocks + 1) * plan_.ringBlocks;
    return next > plan_.lastSegmentBase ? 0 : next;
}

// ---- Roll

void Sequencer::beginStretch(Time now) {
    if (roll_.ringSize != plan_.ringSize()) {
        roll_ = {.ringSize = plan_.ringSize(), .serial = ++serial_};
        rolled_ = 0;
    }
    // Stretches without samples, and those that the ring no longer holds, are of no further use.
    auto& stretches = roll_.stretches;
    if (!stretches.empty() && stretches.back().first == rolled_) stretches.pop_back();
    while (stretches.size() > 1 && stretches[1].first <= rolled_ - roll_.ringSize) stretches.erase(stretches.begin());
    stretches.push_back({rolled_, now, plan_.sampling});
}

void Sequencer::advanceRoll(Time now) {
    const Stretch& stretch = roll_.stretches.back();
    const std::int64_t rolled =
        stretch.first + SaturateCast<std::int64_t>((now - stretch.start) / stretch.sampling->interval);
    if (rolled <= rolled_) return;
    rolled_ = rolled;
    roll_.newest = rolled - 1;
    writePosition_ = static_cast<std::uint32_t>(rolled % roll_.ringSize);
    newestBase_ = 0;
    held_ = 1;
    memory_.store(0, plan_.channels, std::make_shared<const Record>(roll_), {});
}

}  // namespace sim
