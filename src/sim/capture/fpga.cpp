/*
 * Emulates the capture FPGA's register window: each load or store first runs the capture up to the
 * clock's time, then touches the register file. A write that bears on a capture is not acted on at
 * once; it leaves its time in changedAt_ and may drop the cached trigger, and replan() later turns
 * registers and front end into a new plan for the sequencer. Time before a write therefore runs
 * under the old settings. The private methods take no lock and rely on the caller holding lock_,
 * which is not recursive, so they must not call the public methods that take it.
 */
#include "sim/capture/fpga.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>

#include "base/text.h"

namespace sim {
namespace {

using namespace platform::fpga;
using Run = Sequencer::Run;

constexpr std::uint16_t FpgaRevision = 42;
constexpr std::uint32_t NoOptionFitted = 0xFFFF;
// A clear bit is a fitted option. The standard board has the generator strap, which lets the OPTION key open its menu,
// the multimeter and the power supply.
constexpr std::uint32_t StandardOptions = NoOptionFitted &
                                          ~static_cast<std::uint32_t>(platform::periph::Option::Generator) &
                                          ~static_cast<std::uint32_t>(platform::periph::Option::Multimeter) &
                                          ~static_cast<std::uint32_t>(platform::periph::Option::PowerSupply);
constexpr unsigned AllBanks = (1u << ChannelCount) - 1;

// Relies on the trigger registers lying in one unbroken block; a register placed inside it drops
// the cached trigger whenever it changes.
bool IsTriggerRegister(std::uint32_t offset) {
    return offset >= TrigSelect.offset && offset <= BusSecondMaskWord[BusPatternWords - 1].offset;
}

// Whether a capture depends on the register.
bool IsPlanRegister(std::uint32_t offset) {
    // TrigFlags is here because the plan also takes its auto sweep and autoset bits. Control is
    // left out: store() compares its reduction bits itself, so a write that only starts or stops a
    // run does not date a new plan.
    constexpr std::array Offsets{ClockDivider.offset,   ClockMode.offset,   PreTrigger.offset,
                                 PostTrigger.offset,    RingBlocks.offset,  LastSegmentBase.offset,
                                 ChannelInhibit.offset, CommonDelay.offset, TrigFlags.offset};
    return std::ranges::count(Offsets, offset) != 0 ||
           (offset >= ChannelRegPtrs[0].offset && offset <= ChannelRegPtrs[ChannelCount - 1].offset);
}

double DelaySeconds(std::uint32_t word) { return DelayField.getSigned(word) * 1e-9; }

Reduction ReductionOf(Flags<ControlBit> control) {
    if (control.test(ControlBit::PeakDetect)) return Reduction::PeakDetect;
    return control.test(ControlBit::HighResolution) ? Reduction::Average : Reduction::Drop;
}

Sampling SamplingOf(const RegisterFile& registers, FrontEnd& frontEnd) {
    const std::uint32_t clock = registers[ClockMode];
    Sampling sampling;
    // A divider of zero counts as one, which keeps the interval above zero. An interleave field of
    // 1 doubles the rate, so a divider of 4 then gives an interval of two clock periods.
    sampling.divider = std::max(registers[ClockDivider], 1u);
    sampling.interval = sampling.divider / (ClockRates[ClockSelect.get(clock)] * (1 + ClockInterleave.get(clock)));
    sampling.reduction = ReductionOf(Flags<ControlBit>::fromBits(registers[Control]));
    for (int channel = 0; channel < ChannelCount; ++channel) {
        sampling.channels[channel] = frontEnd.channel(channel);
        sampling.delays[channel] = DelaySeconds(registers[ChannelRegPtrs[channel]]);
    }
    return sampling;
}

// The registers count up to zero.
std::int64_t SampleCount(std::uint32_t word) {
    // The register holds the count negated: 0xFFFFFC18 reads as -1000 and stands for 1000 samples.
    // Widening to 64 bits before the sign change keeps the most negative word from overflowing,
    // and a count below MinTriggerMargin is raised to that margin.
    return std::max<std::int64_t>(-std::int64_t{static_cast<std::int32_t>(word)}, MinTriggerMargin);
}

// The counter gates on whole periods of its input, for at most a second.
void WriteCounter(RegisterFile& registers, double frequency) {
    const auto nanoseconds = [&](double periods) {
        const double time = frequency > 0 ? std::round(periods / frequency * 1e9) : 0;
        return time <= CounterTimeField.mask() ? static_cast<std::uint32_t>(time) : 0;
    };
    // At 2.5 Hz this gives 2 edges, a gate of 0.8 s and a period of 0.4 s. Below 1 Hz no whole
    // period fits: the edges are 0 and the gate is the full second, while the period is still
    // worked out. A time too long for its field reads 0.
    const double edges = std::min<double>(std::floor(frequency), CounterEdgesField.mask());
    registers.set(CounterEdges, static_cast<std::uint32_t>(edges));
    registers.set(CounterGate, edges > 0 ? nanoseconds(edges) : 1'000'000'000);
    registers.set(CounterPeriod, nanoseconds(1));
}

bool IsChannelCounterRegister(std::uint32_t offset) {
    return offset == ChannelCounterStatus.offset ||
           (offset >= ChannelCounterHertz[0].offset && offset <= ChannelCounterHertz[ChannelCount - 1].offset) ||
           (offset >= ChannelCounterEdges[0].offset && offset <= ChannelCounterEdges[ChannelCount - 1].offset);
}

// Each channel that is enabled is counted over the record that the capture takes: it has a result once that record
// holds two of its periods, and none while its signal is faster than half the sample rate.
void WriteChannelCounters(RegisterFile& registers, FrontEnd& frontEnd) {
    constexpr double FewestPeriods = 2, Nyquist = 0.5;
    std::uint32_t status = ChannelCounterReady;
    const bool started = (registers[ChannelCounterControl] & ChannelCounterStart) != 0;
    const Sampling sampling = SamplingOf(registers, frontEnd);
    const double span = (registers[RingBlocks] + 1.0) * BlockSize * sampling.interval;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        double hertz = 0, edges = 0;
        if (started && (registers[ChannelCounterEnable] >> channel & 1u)) {
            hertz = ChannelEdgeRate(registers, frontEnd, channel);
            // At 1 kHz a record of 2.5 ms holds 2 edges and counts as done; one of 1.5 ms holds 1
            // and leaves both flags clear.
            edges = std::floor(hertz * span);
            if (hertz * sampling.interval > Nyquist) {
                status |= 1u << (ChannelCounterOverflowShift + channel);
            } else if (edges >= FewestPeriods) {
                status |= 1u << (ChannelCounterDoneShift + channel);
            }
        }
        registers.set(ChannelCounterHertz[channel], std::bit_cast<std::uint32_t>(static_cast<float>(hertz)));
        // Capped first, since converting a double beyond the range of 32 bits is undefined.
        registers.set(ChannelCounterEdges[channel], static_cast<std::uint32_t>(std::min(edges, 4294967295.0)));
    }
    registers.set(ChannelCounterStatus, status);
}

}  // namespace

constexpr std::size_t KeptOutputChanges = 64;

CaptureFpga::CaptureFpga(Board& board, Clock clock) : clock_(std::move(clock)) {
    Flags<Strap> straps = Strap::StandardBoard | Strap::PeripheralBlock;
    straps.set(Strap::FourChannels, board.channelCount() == 4);
    registers_.set(Straps, straps.bits());
    registers_.set(Revision, FpgaRevision);
    registers_.set(StepStatus, StepReady);
    registers_.store(platform::PeriphRegs.base - platform::FpgaRegs.base + platform::periph::OptionStraps.offset, 4,
                     StandardOptions);
    board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, *this);
    board.addCommand("outputs", [this](Arguments arguments) { return outputsCommand(arguments); });
    board.addCommand("glitch", [this, channels = board.channelCount()](Arguments arguments) {
        return glitchCommand(arguments, channels);
    });
}

Reply CaptureFpga::outputsCommand(Arguments arguments) {
    if (!arguments.empty()) return Error("usage: outputs");
    const std::scoped_lock lock(lock_);
    // The changes come last, as they always have.
    std::string reply =
        Format("passfail=%d pulses=%llu last_pulse=%.6Lf beeper=%d beeps=%llu last_beep=%.6Lf changes=",
               registers_[platform::fpga::PassFailOutput] & 1, static_cast<unsigned long long>(passFailPulses_),
               lastPulseLength_, registers_[platform::fpga::Beeper] & 1, static_cast<unsigned long long>(beeps_),
               lastBeepLength_);
    for (std::size_t n = 0; n < passFailChanges_.size(); ++n) {
        std::array<char, 48> change{};
        std::snprintf(change.data(), change.size(), "%s%.6Lf:%d", n ? "," : "", passFailChanges_[n].at,
                      passFailChanges_[n].level ? 1 : 0);
        reply += change.data();
    }
    return Ok(reply);
}

// Every word is checked before the lock is taken, so a faulty command queues nothing. The words
// after the channel may come in any order, and a repeated one replaces the earlier value.
Reply CaptureFpga::glitchCommand(Arguments arguments, int channelCount) {
    constexpr double MostVolts = 100;
    constexpr double LongestGlitch = 1;  // s
    constexpr std::size_t MostPending = 64;
    const auto usage = [] { return Error("usage: glitch CH1..CH4 width=SECONDS height=VOLTS [at=SECONDS]"); };
    if (arguments.empty()) return usage();
    std::optional<int> channel;
    for (int ch = 0; ch < channelCount; ++ch) {
        if (EqualsIgnoringCase(arguments[0], Format("CH%d", ch + 1))) channel = ch;
    }
    if (!channel) return usage();
    Glitch glitch{.channel = *channel};
    bool hasWidth = false, hasHeight = false;
    for (const std::string_view word : arguments.subspan(1)) {
        const auto parts = Split(word, '=');
        const auto value = parts.size() == 2 ? ParseReal(parts[1]) : std::nullopt;
        if (!value || !std::isfinite(*value)) return usage();
        if (parts[0] == "width" && *value > 0 && *value <= LongestGlitch) {
            glitch.width = *value;
            hasWidth = true;
        } else if (parts[0] == "height" && std::abs(*value) <= MostVolts) {
            glitch.volts = *value;
            hasHeight = true;
        } else if (parts[0] == "at" && std::abs(*value) <= LongestGlitch) {
            glitch.at = *value;
        } else {
            return usage();
        }
    }
    if (!hasWidth || !hasHeight) return usage();
    const std::scoped_lock lock(lock_);
    if (pendingGlitches_.size() == MostPending) return Error("too many glitches wait for a record");
    // Brings the serial of the last record up to date, so that a record finished before the
    // command is not taken for a later one.
    catchUp();
    // Only the first of a waiting batch sets this mark; those that follow join the batch, which
    // goes into one record as a whole.
    if (pendingGlitches_.empty()) glitchAfterSerial_ = sequencer_.lastSerial();
    pendingGlitches_.push_back(glitch);
    return Ok();
}

// Called under the lock, as the instrument begins to read a record. One whose samples memory keeps as codes has been
// read out already, and takes none.
void CaptureFpga::bindGlitches(const Record& record) {
    if (pendingGlitches_.empty() || !record.glitches || record.keepsCodes() || record.serial <= glitchAfterSerial_)
        return;
    for (Glitch glitch : pendingGlitches_) {
        // From time relative to the trigger to instrument time: -1 us in a record triggered at 2 s
        // becomes 1.999999 s.
        glitch.at += record.triggeredAt;
        record.glitches->add(glitch);
    }
    pendingGlitches_.clear();
}

void CaptureFpga::noteOutputs(std::uint32_t offset, std::uint32_t before, std::uint32_t after, Time now) {
    if (offset == platform::fpga::PassFailOutput.offset && ((after ^ before) & 1)) {
        if (passFailChanges_.size() == KeptOutputChanges) passFailChanges_.erase(passFailChanges_.begin());
        // A pulse is a high level and its end, whichever level is idle under the instrument's polarity.
        if (!passFailChanges_.empty() && passFailChanges_.back().level && !(after & 1)) {
            ++passFailPulses_;
            lastPulseLength_ = now - passFailChanges_.back().at;
        }
        passFailChanges_.push_back({now, (after & 1) != 0});
    }
    if (offset == platform::fpga::Beeper.offset && ((after ^ before) & 1)) {
        if (after & 1) {
            // A beep is counted when it starts but its length is known only at its end, so during
            // a beep the length is still that of the one before.
            ++beeps_;
            beeperOnAt_ = now;
        } else {
            lastBeepLength_ = now - beeperOnAt_;
        }
    }
}

// Builds the trigger when the cached one was dropped. With BusFromModule set the module is asked
// first, and if it gives none the registers decide.
const Trigger& CaptureFpga::trigger() {
    if (trigger_) return *trigger_;
    const auto flags = Flags<TrigFlag>::fromBits(registers_[TrigFlags]);
    if (moduleTrigger_ && flags.test(TrigFlag::BusFromModule)) {
        if (auto digital = moduleTrigger_(frontEnd_.calOutputVolts()))
            trigger_ = std::make_shared<const Trigger>(std::move(*digital));
    }
    if (!trigger_) trigger_ = std::make_shared<const Trigger>(registers_, frontEnd_, personality_, busBitstream_);
    return *trigger_;
}

void CaptureFpga::replan(Time now) {
    if (!changedAt_) return;
    trigger();
    const auto flags = Flags<TrigFlag>::fromBits(registers_[TrigFlags]);
    auto sampling = std::make_shared<const Sampling>(SamplingOf(registers_, frontEnd_));
    // Must come before the plan, which moves the pointer away.
    memory_.setSignals(sampling);
    // The plan is dated to the change that called for it, so samples since then follow the new
    // settings though replan() runs later.
    sequencer_.setPlan({.sampling = std::move(sampling),
                        .trigger = trigger_,
                        .ringBlocks = registers_[RingBlocks] + 1u,
                        .lastSegmentBase = registers_[LastSegmentBase],
                        .channels = AllBanks & ~registers_[ChannelInhibit],
                        .preTrigger = SampleCount(registers_[PreTrigger]),
                        .postTrigger = SampleCount(registers_[PostTrigger]),
                        .commonDelay = DelaySeconds(registers_[CommonDelay]),
                        .autoSweep = flags.test(TrigFlag::AutoSweep),
                        .hurry = flags.test(TrigFlag::Autoset)},
                       std::min(*changedAt_, now));
    changedAt_.reset();
}

// Callers use the returned time for whatever they do next, so one access has one moment. While
// idle, or held by MemoryHold outside a roll, the capture stands still and changedAt_ waits for a
// later replan().
Time CaptureFpga::catchUp() {
    const Time now = clock_();
    // A roll only adds to its ring, so it goes on while memory is held.
    if (sequencer_.run() == Run::Roll || (sequencer_.run() != Run::Idle && !registers_[MemoryHold])) {
        replan(now);
        sequencer_.advance(now);
    }
    return now;
}

// Brings a register that the board drives up to date.
void CaptureFpga::refresh(std::uint32_t offset, Time now) {
    if (offset == Status.offset) registers_.set(Status, sequencer_.readStatus(now).bits());
    if (offset == SegmentsHeld.offset) registers_.set(SegmentsHeld, sequencer_.segmentsHeld());
    if (offset == NewestSegmentBase.offset) registers_.set(NewestSegmentBase, sequencer_.newestBase());
    if (offset == WritePosition.offset) registers_.set(WritePosition, sequencer_.writePosition());
    // Reading the counter may build the trigger even while the capture is idle; changedAt_ is
    // untouched, so the next replan() still happens.
    if (offset >= CounterEdges.offset && offset <= CounterPeriod.offset)
        WriteCounter(registers_, trigger().frequency());
    if (IsChannelCounterRegister(offset)) WriteChannelCounters(registers_, frontEnd_);
}

std::uint32_t CaptureFpga::load(std::uint32_t offset, int width) {
    const std::scoped_lock lock(lock_);
    refresh(offset, catchUp());
    return registers_.load(offset, width);
}

void CaptureFpga::store(std::uint32_t offset, int width, std::uint32_t value) {
    const std::scoped_lock lock(lock_);
    // Has to come before the write, so that time up to now is captured with the old value.
    const Time now = catchUp();
    const std::uint32_t before = registers_.load(offset, width);
    registers_.store(offset, width, value);
    // Read back at the same width rather than taken from `value`, so the comparisons see what the
    // register holds. `raised` has the bits that went from 0 to 1; writing a 1 again raises
    // nothing.
    const std::uint32_t after = registers_.load(offset, width), raised = after & ~before;

    noteOutputs(offset, before, after, now);
    if (after != before && (IsTriggerRegister(offset) || offset == TrigFlags.offset)) trigger_.reset();
    if (after != before && (IsTriggerRegister(offset) || IsPlanRegister(offset))) changedAt_ = now;

    if (offset == Control.offset) {
        const auto reduction = [](std::uint32_t word) { return ReductionOf(static_cast<ControlBit>(word)); };
        // Marked before control() runs, since that may plan and start a run at once.
        if (reduction(after) != reduction(before)) changedAt_ = now;
        control(now);
    }
    if (offset == TrigFlags.offset && raised & static_cast<std::uint32_t>(TrigFlag::Force)) sequencer_.force(now);
    if (offset == SegmentSelect.offset) sequencer_.selectSegment(registers_[SegmentSelect]);
    if ((offset == ProbeCompDivider.offset || offset == ProbeCompDuty.offset) && after != before) {
        if (offset == ProbeCompDivider.offset) frontEnd_.writeProbeCompDivider(after);
        if (offset == ProbeCompDuty.offset) frontEnd_.writeProbeCompDuty(after);
        trigger_.reset();
        changedAt_ = now;
    }
    if (offset == MemoryHold.offset && raised) sequencer_.acknowledge(now);
    if (offset == StepCommand.offset && raised & StepTogglePhase) {
        registers_.set(StepStatus, registers_[StepStatus] ^ StepPhase);
    }
    // Handled before the strobe: a write that raises both ends one step from zero, not one step
    // from the old count.
    if (offset == StepCommand.offset && raised & StepRestart) clockPhaseSteps_ = 0;
    // Each step needs the strobe to rise anew, so the bit must be cleared between steps.
    if (offset == StepCommand.offset && raised & StepStrobe && StepCode.get(after) == StepClockPhase) {
        clockPhaseSteps_ += StepDirection.get(after) ? 1 : -1;
    }
}

// Restart outranks Stop, and Stop outranks Arm. Without Stepped an idle sequencer starts on a
// write to Control even with Arm clear; with Stepped it waits for Arm.
void CaptureFpga::control(Time now) {
    const auto control = Flags<ControlBit>::fromBits(registers_[Control]);
    const bool free = !control.test(ControlBit::Stepped);
    if (control.test(ControlBit::Restart)) {
        sequencer_.restart();
    } else if (control.test(ControlBit::Stop)) {
        sequencer_.stop();
    } else if (control.test(ControlBit::Arm) || (free && sequencer_.run() == Run::Idle)) {
        // catchUp() plans nothing while idle, so changes made since then are taken in here before
        // the start.
        replan(now);
        const Run run = control.test(ControlBit::Roll) ? Run::Roll : free ? Run::Free : Run::Stepped;
        sequencer_.start(run, registers_[BurstLength] + 1u, now);
    } else {
        sequencer_.setFree(free);
    }
}

// `change` runs under the lock and must not call back into the methods that take it. The capture
// is run up to now first, so earlier samples keep the old front end, and the trigger is dropped
// because it is built from the front end.
void CaptureFpga::changeFrontEnd(const std::function<void(FrontEnd&)>& change) {
    const std::scoped_lock lock(lock_);
    changedAt_ = catchUp();
    trigger_.reset();
    change(frontEnd_);
}

double CaptureFpga::calOutputVolts() {
    const std::scoped_lock lock(lock_);
    return frontEnd_.calOutputVolts();
}

void CaptureFpga::setPersonality(TrigMode personality, std::optional<BusBitstream> busBitstream) {
    changeFrontEnd([&](FrontEnd&) {
        personality_ = personality;
        busBitstream_ = busBitstream;
    });
}

SegmentMemory::Segment CaptureFpga::segmentAt(int channel, std::uint32_t block) {
    const std::scoped_lock lock(lock_);
    SegmentMemory::Segment segment = memory_.segmentAt(channel, block);
    // Reading a record's samples is what binds the waiting glitches to it, so they are in place
    // before the segment is handed out.
    if (segment.record) bindGlitches(*segment.record);
    return segment;
}

SegmentHeader CaptureFpga::header(std::uint32_t base) {
    const std::scoped_lock lock(lock_);
    return memory_.header(base);
}

int CaptureFpga::clockPhaseSteps() {
    const std::scoped_lock hold(lock_);
    return clockPhaseSteps_;
}

std::shared_ptr<const Record> CaptureFpga::liveRecord() {
    const std::scoped_lock lock(lock_);
    catchUp();
    return sequencer_.liveRecord();
}

}  // namespace sim
