// The capture state machine: fill the pre-trigger part, wait for the trigger, fill the rest, store the record. It has
// no thread: whoever looks at the board first brings it up to the present with advance().
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "base/flags.h"
#include "sim/capture/segment_memory.h"
#include "sim/capture/trigger.h"

namespace sim {

// What the registers ask for.
struct CapturePlan {
    std::shared_ptr<const Sampling> sampling;
    std::shared_ptr<const Trigger> trigger;
    std::uint32_t ringBlocks = 1;
    std::uint32_t lastSegmentBase = 0;
    unsigned channels = 0;  // whose banks are written
    std::int64_t preTrigger = 0;
    std::int64_t postTrigger = 0;
    double commonDelay = 0;  // seconds
    bool autoSweep = false;
    bool hurry = false;  // auto sweep does not wait for slow signals

    // A ring has a little more room than its record needs.
    std::int64_t ringSize() const { return std::int64_t{ringBlocks} * platform::fpga::BlockSize; }
    std::int64_t recordLength() const { return std::int64_t{ringBlocks} * 1000; }
};

class Sequencer {
public:
    enum class Run { Idle, Stepped, Free, Roll };

    explicit Sequencer(SegmentMemory& memory) : memory_(memory) {}

    Run run() const { return run_; }

    // The others take the state as it is, so advance() to `now` comes before them.
    void advance(Time now);
    // A capture that has had its trigger ends by the plan that it began with.
    void setPlan(CapturePlan plan, Time now);
    // `segments` counts only for Run::Stepped.
    void start(Run run, std::uint32_t segments, Time now);
    // From running freely to ending with the capture under way, or the other way.
    void setFree(bool free);
    void stop();
    void restart();
    void force(Time now);
    void selectSegment(std::uint32_t base) { selected_ = base; }
    // The program has begun to read the record of which it was told.
    void acknowledge(Time now);

    Flags<platform::fpga::StatusBit> readStatus(Time now);
    std::uint32_t segmentsHeld() const { return held_; }
    std::uint32_t newestBase() const { return newestBase_; }
    std::uint32_t writePosition() const { return writePosition_; }
    // Records are numbered as they are taken; this is the number of the latest.
    std::uint64_t lastSerial() const { return serial_; }
    // The newest record of the present free run.
    const std::shared_ptr<const Record>& liveRecord() const { return live_; }

private:
    static constexpr Time LongAgo = -std::numeric_limits<double>::max();

    struct Firing {
        Time time;
        bool triggered;  // and not timed out
        CapturePlan plan;

        Time end() const { return time + plan.sampling->interval * static_cast<Time>(plan.postTrigger); }
    };

    Time filledAt() const { return begun_ + plan_.sampling->interval * static_cast<Time>(plan_.preTrigger); }
    void awaitTrigger(Time now);
    void storeRecord(const Firing& firing);
    void beginStretch(Time now);
    void advanceRoll(Time now);
    std::uint32_t segmentAfter(std::uint32_t base) const;

    SegmentMemory& memory_;
    CapturePlan plan_;
    Run run_ = Run::Idle;
    std::uint32_t segmentsLeft_ = 0;

    // The capture under way
    Time begun_ = 0;
    Time plannedAt_ = 0;  // no trigger is looked for before this
    std::optional<Time> forced_;
    std::optional<Firing> firing_;
    std::uint32_t base_ = 0;

    // The captures before it
    std::uint64_t serial_ = 0;
    Time lastFiring_ = LongAgo;
    Time triggeredUntil_ = LongAgo;
    bool timedOut_ = false;
    std::uint32_t selected_ = 0;
    std::uint32_t newestBase_ = 0;
    std::uint32_t held_ = 0;
    std::shared_ptr<const Record> live_;

    bool ready_ = false;
    bool readySeen_ = false;
    Time readyFrom_ = LongAgo;

    Record roll_;
    std::int64_t rolled_ = 0;  // samples since the restart
    std::uint32_t writePosition_ = 0;
};

}  // namespace sim
