// The capture FPGA and the devices around it, as the instrument and the bench reach them.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "sim/board.h"
#include "sim/capture/sequencer.h"

namespace sim {

class CaptureFpga : public AddressRange {
public:
    // Instrument time. Tests bring a clock of their own.
    using Clock = std::function<Time()>;

    CaptureFpga(Board& board, Clock clock);

    std::uint32_t load(std::uint32_t offset, int width) override;
    void store(std::uint32_t offset, int width, std::uint32_t value) override;

    // Changes the analog side as of now: what was captured until now keeps what it had.
    void changeFrontEnd(const std::function<void(FrontEnd&)>& change);
    // What a meter at the CAL output reads now, in volts.
    double calOutputVolts();
    // What a partial bitstream does.
    void setPersonality(platform::fpga::TrigMode personality, std::optional<BusBitstream> busBitstream = {});

    // What fires the capture while TrigFlag::BusFromModule is set; the module's own trigger, when it has one.
    // Asked under the capture's lock, with the CAL output's volts, which a digital input may carry.
    using ModuleTrigger = std::function<std::optional<Trigger>(double calVolts)>;
    void setModuleTrigger(ModuleTrigger trigger) { moduleTrigger_ = std::move(trigger); }

    // Steps of the converter clock's phase since the last restart of the stepper, signed by direction.
    int clockPhaseSteps();

    SegmentMemory::Segment segmentAt(int channel, std::uint32_t block);
    SegmentHeader header(std::uint32_t base);
    std::shared_ptr<const Record> liveRecord();

    // The bench command "outputs": the level of each output the instrument drives and the times it changed.
    Reply outputsCommand(Arguments arguments);
    // The bench command "glitch": a pulse on an input, in the next record that the instrument reads.
    Reply glitchCommand(Arguments arguments, int channelCount);

private:
    Time catchUp();
    void replan(Time now);
    const Trigger& trigger();
    void control(Time now);
    void refresh(std::uint32_t offset, Time now);
    void noteOutputs(std::uint32_t offset, std::uint32_t before, std::uint32_t after, Time now);
    void bindGlitches(const Record& record);

    Clock clock_;
    std::mutex lock_;  // for all that follows
    RegisterFile registers_{platform::FpgaRegs.size};
    FrontEnd frontEnd_;
    platform::fpga::TrigMode personality_ = platform::fpga::TrigMode::Edge;
    std::optional<BusBitstream> busBitstream_;
    SegmentMemory memory_;
    Sequencer sequencer_{memory_};

    // Registers are written by the dozen, so what follows from them is worked out only when it is needed.
    std::optional<Time> changedAt_ = 0;
    std::shared_ptr<const Trigger> trigger_;  // null when out of date
    ModuleTrigger moduleTrigger_;

    // The pass/fail output's changes, oldest first, in instrument seconds; only the latest are kept.
    struct OutputChange {
        Time at;
        bool level;
    };
    std::vector<OutputChange> passFailChanges_;
    int clockPhaseSteps_ = 0;
    std::uint64_t passFailPulses_ = 0;
    Time lastPulseLength_ = 0;
    std::uint64_t beeps_ = 0;
    Time lastBeepLength_ = 0;
    Time beeperOnAt_ = 0;

    // Glitches asked for and not yet in a record, with their moments relative to the trigger, and the number of the
    // last record taken when they were asked for: only a later one may hold them.
    std::vector<Glitch> pendingGlitches_;
    std::uint64_t glitchAfterSerial_ = 0;
};

}  // namespace sim
