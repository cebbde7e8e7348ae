/*
 * Simulates the logic module: bench calls set its signals, probe and errors, and register accesses
 * program it and read its samples. Both the sample readout and the trigger work from a
 * DigitalLines snapshot, which is built on demand from the registers and inputs and dropped when a
 * register that shapes it changes. Samples are not stored at capture; they are computed from the
 * capture FPGA's records as the data port is read. The FPGA asks for the trigger through a
 * callback set in the constructor. Shared state is guarded by lock_, which the longer computations
 * hold only to copy what they need.
 */
#include "sim/logic/logic_module.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "sim/capture/bus_trigger.h"

namespace sim {
namespace {

namespace la = platform::la;
namespace periph = platform::periph;
namespace fpga = platform::fpga;
using platform::fpga::BlockSize;

constexpr std::uint16_t ModuleVersion = 1;
// A clear strap is a fitted option: the module's own.
constexpr std::uint32_t ModuleStrap = static_cast<std::uint32_t>(periph::Option::Module);
// Each hex digit names the channel on one sample bit, the lowest digit for the lowest bit: the
// first word puts channels 0 to 7 on bits 0 to 7, the second channels 8 to 15 on bits 8 to 15.
constexpr std::array<std::uint32_t, 2> IdentityAssignment{0x76543210, 0xFEDCBA98};
constexpr double ChannelLatency = 83e-9;  // as the analog channels' comparators
constexpr double Nanosecond = 1e-9;

// The module's parts of PeriphRegs. The rest of the window belongs to the other options and the main FPGA.
struct Span {
    // Offsets within PeriphRegs; `end` is the first one past the span.
    std::uint32_t first, end;
};
constexpr std::array ModuleSpans{Span{0x000, 0xA00}, Span{0x1000, 0x1100}, Span{0x2000, la::BusEngineEnd},
                                 Span{la::DataPort.offset, la::DataPort.offset + 4}};

int PodOf(int channel) { return channel / la::ChannelsPerPod; }

double VoltsOfCode(int code) { return (code - la::ThresholdZeroCode) / la::ThresholdCodesPerVolt; }

// For registers that hold two's complement numbers: 0xFFFFFFFF becomes -1.
std::int32_t Signed(std::uint32_t word) { return static_cast<std::int32_t>(word); }

// Two periods fit a common one when one is a small multiple of the other's fraction.
constexpr int MostPeriodMultiple = 4096;
// Tries multiples of the longest period until each period fits a whole number of times, within a
// millionth: for 2 and 3 it refuses 3 (1.5 turns) and returns 6. If nothing fits, the result is
// only the longest span tried. The list must not be empty, as its maximum is dereferenced.
double CommonPeriod(std::span<const double> periods) {
    const double longest = *std::ranges::max_element(periods);
    for (int multiple = 1; multiple <= MostPeriodMultiple; ++multiple) {
        const double candidate = longest * multiple;
        const bool fits = std::ranges::all_of(periods, [&](double period) {
            const double turns = candidate / period;
            return std::abs(turns - std::round(turns)) < 1e-6 * turns;
        });
        if (fits) return candidate;
    }
    return longest * MostPeriodMultiple;
}

struct LevelChange {
    double time;  // seconds into the common period
    int channel;
    bool rising;
};

// The edges of each channel in the mask over one common period from absolute time 0.
std::vector<LevelChange> ChangesOver(const DigitalLines& lines, unsigned channels, double period) {
    std::vector<LevelChange> changes;
    for (int channel = 0; channel < DigitalInputs; ++channel) {
        if (!(channels >> channel & 1) || !lines.waves[channel]) continue;
        const Shape& shape = lines.waves[channel]->shape();
        const double own = shape.period();
        const auto repeats = static_cast<int>(std::llround(period / own));
        // Brings the shape's origin into one period of its own, which turns edge times relative to
        // the shape into absolute ones.
        const double start = static_cast<double>(std::fmod(shape.origin, static_cast<Time>(own)));
        for (const Edge& edge : lines.edges(channel)) {
            for (int turn = 0; turn < repeats; ++turn) {
                // Repeats the edge for each turn and folds it into the common period: an edge at
                // 0.5 in a signal of period 2 gives 0.5, 2.5 and 4.5 over a period of 6. A
                // negative origin makes fmod negative, hence the correction after it.
                double time = std::fmod(start + edge.time + turn * own, period);
                if (time < 0) time += period;
                changes.push_back({time, channel, edge.rising});
            }
        }
    }
    // The edges were gathered channel by channel; the logic trigger needs them in time order.
    std::ranges::sort(changes, {}, &LevelChange::time);
    return changes;
}

// Whether a duration meets the time condition of the pulse-width and the logic trigger.
bool MeetsTime(const RegisterFile& registers, double duration) {
    const std::uint32_t condition = registers[la::TrigTimeCondition];
    // With the condition off, any duration is accepted.
    if (!(condition & la::TimeConditionOn)) return true;
    const double time = registers[la::TrigTime] * Nanosecond, tolerance = registers[la::TrigTolerance] * Nanosecond;
    switch (la::TimeCompare{la::TimeConditionCode.get(condition)}) {
    case la::TimeCompare::Shorter: return duration < time;
    case la::TimeCompare::Longer: return duration > time;
    // The tolerance extends upwards only: 100 ns with a tolerance of 10 ns accepts 100 to 110 ns.
    // Unequal is the exact complement.
    case la::TimeCompare::Equal: return duration >= time && duration <= time + tolerance;
    case la::TimeCompare::Unequal: return duration < time || duration > time + tolerance;
    }
    return false;
}

// Slope 0 takes rising edges, 2 takes both, and any other value falling ones.
bool TakesSlope(std::uint32_t slope, bool rising) { return slope == 2 || (slope == 0) == rising; }

// The module's bus-trigger registers at the main engine's places, its source word without the protocol's mark: what
// the engine that both share reads.
RegisterFile AtMainEngine(const RegisterFile& module) {
    RegisterFile main{platform::FpgaRegs.size};
    constexpr int Word = 4;
    for (std::uint32_t offset = la::TrigSelect.offset; offset < la::BusEngineEnd; offset += Word)
        main.store(offset + la::BusEngineTwinOffset, Word, module.load(offset, Word));
    const std::uint32_t source = module[la::TrigSelect];
    // The protocol is read from the copied registers, so the copy loop has to come first. The
    // protocols mark the source word differently: I2C by bits to clear, the serial lines by an
    // amount to subtract, and SPI not at all.
    switch (fpga::BusProtocol{fpga::BusProtocolField.get(main[fpga::TrigBusControl])}) {
    case fpga::BusProtocol::Spi: break;
    case fpga::BusProtocol::I2c: main.set(fpga::TrigSelect, source & ~la::BusI2cMark); break;
    case fpga::BusProtocol::Uart:
    case fpga::BusProtocol::CanOrLin: main.set(fpga::TrigSelect, source - la::BusLineMark); break;
    }
    return main;
}

// The probe's live lines at their comparators.
BusInputs ProbeBusInputs(const DigitalLines& lines) {
    BusInputs inputs;
    for (int channel = 0; channel < DigitalInputs; ++channel) {
        const std::shared_ptr<const Waveform>& wave = lines.waves[channel];
        if (!(lines.live >> channel & 1) || !wave) continue;
        // The pointer refers to the shape inside the wave but shares ownership of the wave, so the
        // shape lives as long as the inputs do. The hysteresis is passed as the full width, 0.04 V
        // for 0.02 V either side.
        inputs[static_cast<std::size_t>(channel)] = {std::shared_ptr<const Shape>(wave, &wave->shape()),
                                                     lines.thresholds[channel], 2 * ComparatorHysteresis};
    }
    return inputs;
}

}  // namespace

// One of the module's spans of PeriphRegs on the address bus.
class LogicModule::Window : public AddressRange {
public:
    // Adds the span's start to each offset, so the module sees offsets within PeriphRegs whichever
    // window was addressed.
    Window(LogicModule& module, std::uint32_t first) : module_(module), first_(first) {}
    std::uint32_t load(std::uint32_t offset, int width) override { return module_.load(first_ + offset, width); }
    void store(std::uint32_t offset, int width, std::uint32_t value) override {
        module_.store(first_ + offset, width, value);
    }

private:
    LogicModule& module_;
    std::uint32_t first_;
};

LogicModule::LogicModule(Board& board, CaptureFpga& fpga) : board_(board), fpga_(fpga) {
    registers_.set(periph::ModuleVersion, ModuleVersion);
    registers_.set(periph::ModuleIdentity, periph::LogicAnalyzerIdentity);
    for (int word = 0; word < 2; ++word) registers_.set(la::BitAssignment[word], IdentityAssignment[word]);
    // An input with nothing connected rests at a constant 0 V. It needs a real shape, because an
    // empty one stands for the calibration output.
    for (int channel = 0; channel < DigitalInputs; ++channel)
        inputs_[channel].shape = std::make_shared<Shape>(ConstantShape(0));
    for (const Span& span : ModuleSpans) {
        board.attach(platform::PeriphRegs.base + span.first, span.end - span.first,
                     board.add<Window>(*this, span.first));
    }
    // The callback keeps `this`, so the module must stay in place for as long as the FPGA may ask
    // for a trigger.
    fpga.setModuleTrigger([this](double calVolts) { return trigger(calVolts); });
}

// ---- The bench

void LogicModule::connect(int channel, Source source) {
    // A source without a shape puts the input on the calibration output: makeLines turns it into a
    // null wave.
    change([&] { inputs_[channel] = std::move(source); });
}

// A probe made for this instrument: pod offset 10 mV, gain 1, a serial number, its checksums and the tag.
void LogicModule::insertProbe(int channels, std::optional<std::string> tag) {
    change([&] {
        probeChannels_ = channels;
        // A new probe starts disabled, and its channels read 0 until ProbeEnable is written to its
        // bus control register.
        probeEnabled_ = false;
        constexpr int SerialWord = 4, ChecksumWord = 14, TagWord = 15, BlockBytes = 20;
        constexpr std::int16_t PodOffset = 1;
        constexpr std::uint16_t PodGain = 10000;
        const std::string serial = "LP" + std::to_string(1000 + channels);
        const std::string text = tag.value_or(std::string(BoardProbeTag));
        for (auto& memory : probeMemory_) {
            memory.fill(0);
            // Words are stored low byte first: 10000, which is 0x2710, becomes 0x10, 0x27.
            const auto put = [&](int word, std::uint16_t value) {
                memory[2 * word] = static_cast<std::uint8_t>(value);
                memory[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
            };
            // The checksum covers the gains and offsets as words and the serial number as signed
            // bytes, but not the tag. For 16 channels the pods give 2 * (10000 + 1) = 20002 and
            // "LP1016" adds 356, which makes 20358.
            std::int16_t sum = 0;
            for (int pod = 0; pod < 2; ++pod) {
                put(2 * pod, static_cast<std::uint16_t>(PodOffset));
                put(2 * pod + 1, PodGain);
                sum = static_cast<std::int16_t>(sum + PodGain + PodOffset);
            }
            // Serial and tag are each padded with zeros to the block size; a longer text is cut
            // there.
            for (int byte = 0; byte < BlockBytes; ++byte) {
                const auto value = byte < std::ssize(serial) ? static_cast<std::uint8_t>(serial[byte]) : 0;
                memory[2 * SerialWord + byte] = value;
                sum = static_cast<std::int16_t>(sum + static_cast<std::int8_t>(value));
                memory[2 * TagWord + byte] = byte < std::ssize(text) ? static_cast<std::uint8_t>(text[byte]) : 0;
            }
            // The second memory's checksum is of its own kind, which sums the same bytes.
            put(ChecksumWord, static_cast<std::uint16_t>(sum));
        }
    });
}

// The DAC codes stay, so the bench still reports the thresholds. No channel is live any more, and
// transfers on the probe's buses end in an error.
void LogicModule::removeProbe() {
    change([&] {
        probeChannels_ = 0;
        probeEnabled_ = false;
    });
}

int LogicModule::probeChannels() {
    const std::scoped_lock lock(lock_);
    return probeChannels_;
}

bool LogicModule::probeEnabled() {
    const std::scoped_lock lock(lock_);
    return probeEnabled_;
}

// The threshold as programmed, without the pod error set on the bench; nullopt until a DAC code
// has been written for the pod.
std::optional<double> LogicModule::podThreshold(int pod) {
    const std::scoped_lock lock(lock_);
    if (!dacCodes_[pod]) return std::nullopt;
    return VoltsOfCode(*dacCodes_[pod]);
}

// ---- Registers

std::uint32_t LogicModule::load(std::uint32_t offset, int width) {
    // Handled before the lock is taken, because nextData locks for itself.
    if (offset == la::DataPort.offset) return nextData();
    const std::scoped_lock lock(lock_);
    // The window's offset is converted to one within FpgaRegs for the main FPGA. Clearing the
    // module's strap in its answer reports the module as fitted.
    if (offset == periph::OptionStraps.offset) {
        // The main FPGA reports the other options.
        return (fpga_.load(platform::PeriphRegs.base - platform::FpgaRegs.base + offset, width) & ~ModuleStrap);
    }
    // Derived from the plugged probe, not from what was stored: 0 without one, ProbePlugged for 8
    // channels, and ProbeWide as well for 16.
    if (offset == periph::ModuleChannels.offset) {
        std::uint32_t status = probeChannels_ ? la::ProbePlugged : 0;
        if (probeChannels_ == DigitalInputs) status |= la::ProbeWide;
        return status;
    }
    return registers_.load(offset, width);
}

void LogicModule::store(std::uint32_t offset, int width, std::uint32_t value) {
    bool changed = false;
    {
        const std::scoped_lock lock(lock_);
        // Compared with the new value so that writing the same one again does not disturb the
        // front end.
        const std::uint32_t before = registers_.load(offset, width);
        registers_.store(offset, width, value);
        changed = before != value;
        // Any nonzero write starts a new burst, even if the value is unchanged. Emptying the
        // buffer makes the next data read fetch samples from the new address; a step of 0 counts
        // as 1, since the readout must advance.
        if (offset == la::ReadEnable.offset && value) {
            burstAddress_ = registers_[la::ReadStart];
            burstStep_ = std::max<std::uint32_t>(registers_[la::ReadStep], 1);
            burst_.clear();
            burstNext_ = 0;
            burstWords_ = 0;
        }
        if (offset == la::ProbeBusControl.offset) {
            // Only these two values switch the probe. Others, such as the start codes below, leave
            // it as it is.
            if (value == la::ProbeEnable || value == 0) {
                changed = probeEnabled_ != (value == la::ProbeEnable);
                probeEnabled_ = value == la::ProbeEnable;
            }
            for (int bus = 0; bus < 2; ++bus)
                if (value == la::ProbeBusStart[bus]) probeTransfer(bus);
            changed = changed || registers_[la::ProbeBusControl] == la::ProbeBusStart[0] ||
                      registers_[la::ProbeBusControl] == la::ProbeBusStart[1];
        }
        // The registers on which the samples or the trigger depend. A write elsewhere, apart from
        // the probe's bus control, ends here without touching the snapshot or the capture.
        const bool shapesSamples = offset == periph::ModuleChannelEnable.offset ||
                                   (offset >= la::FineDelay(0).offset && offset <= la::CoarseDelay.offset) ||
                                   offset == la::BitAssignment[0].offset || offset == la::BitAssignment[1].offset ||
                                   (offset >= la::TrigSelect.offset && offset < la::BusEngineEnd);
        if (!shapesSamples && offset != la::ProbeBusControl.offset) return;
        // Dropped under the lock; the next call of lines() builds a new snapshot. Readers that
        // still hold the old one keep it through their shared pointer.
        if (changed) lines_.reset();
    }
    // The empty function alters no setting of its own; the call tells the FPGA that its inputs are
    // different. It comes after the lock is released because the trigger callback takes lock_ as
    // well.
    if (changed) fpga_.changeFrontEnd([](FrontEnd&) {});
}

// ---- The probe's serial buses

void LogicModule::probeTransfer(int bus) {
    // Runs one transfer at once, under the lock that store() holds. Byte 0 of the data word, its
    // lowest, selects the device, and the following bytes are its arguments.
    const std::uint32_t data = registers_[la::ProbeBusData];
    const auto count = static_cast<int>(registers_[la::ProbeBusCount]);
    const auto byte = [&](int index) { return static_cast<std::uint8_t>(data >> 8 * index); };
    // The second bus exists only on a 16-channel probe; on an 8-channel one it answers with an
    // error, as with no probe at all.
    const bool present = probeChannels_ > 0 && (bus == 0 || probeChannels_ == DigitalInputs);
    std::uint32_t status = 0;
    auto& memory = probeMemory_[bus];
    std::uint8_t& pointer = memoryPointer_[bus];
    if (!present || busFault_) {
        status = la::ProbeBusError;
    } else if (byte(0) == la::ProbeMemoryWrite && count >= 2) {
        // A write of two bytes only sets the read position; a third byte is also stored there,
        // without moving the position.
        pointer = static_cast<std::uint8_t>(byte(1) % memory.size());
        if (count == 3) memory[pointer] = byte(2);
    } else if (byte(0) == la::ProbeMemoryRead) {
        // A read returns two bytes in bits 8 to 23 and leaves the address byte in place. The
        // position then moves on by two and wraps at the memory's end, so repeated reads walk
        // through it.
        const std::uint32_t low = memory[pointer % memory.size()], high = memory[(pointer + 1) % memory.size()];
        registers_.set(la::ProbeBusData, (data & 0xFF) | low << 8 | high << 16);
        pointer = static_cast<std::uint8_t>((pointer + 2) % memory.size());
    } else if (byte(0) == la::ThresholdDacAddress && count == 4 && (byte(2) & 0xF0) == la::ThresholdDacCommand) {
        // The 12-bit code has its top four bits in the low half of byte 2: with 8 there and 0x34
        // in byte 3 it is 0x834.
        const int code = (byte(2) & 0x0F) << 8 | byte(3);
        for (int second = 0; second < 2; ++second) {
            // Each bus serves two pods: the second selector on bus 1 sets pod 3. A selector that
            // matches neither changes no code.
            if (byte(1) == la::ThresholdDacSelector[second]) dacCodes_[2 * bus + second] = code;
        }
    } else {
        status = la::ProbeBusError;
    }
    // Overwrites the start code with the outcome, 0 for success, so the program sees the transfer
    // finished when it reads the register back.
    registers_.set(la::ProbeBusControl, status);
}

// ---- The digital lines and the readout

std::shared_ptr<const DigitalLines> LogicModule::makeLines() const {
    // The caller holds lock_, as this reads registers, inputs and probe state together. The result
    // is one consistent set.
    auto lines = std::make_shared<DigitalLines>();
    const bool capturing = registers_[periph::ModuleChannelEnable] & la::DigitalCaptureOn;
    const int own = registers_[periph::ModuleVersion] != 0 ? la::ModuleOwnSkewSteps : 0;
    const int coarse = Signed(registers_[la::CoarseDelay]);
    for (int channel = 0; channel < DigitalInputs; ++channel) {
        const Source& source = inputs_[channel];
        lines->waves[channel] = source.shape ? std::make_shared<const Waveform>(*source.shape) : nullptr;
        const int pod = PodOf(channel);
        // A pod whose DAC was never written compares at 0 V; the bench's pod error is added in
        // either case.
        const double threshold = dacCodes_[pod] ? VoltsOfCode(*dacCodes_[pod]) : 0.0;
        lines->thresholds[channel] = threshold + podErrors_[pod];
        // One register holds the fine delays of two channels, the even one in the low field and
        // the odd one in the high field: channel 5 uses the high field of register 2.
        const std::uint32_t fine = registers_[la::FineDelay(channel / 2)];
        const auto fineSteps =
            static_cast<int>((channel % 2 ? la::FineDelayHigh : la::FineDelayLow).get(fine) & la::MostFineDelay);
        // Register delays count in steps and the bench's skew in seconds. The module's own steps
        // are part of the sum only while its version register is not 0.
        lines->lags[channel] = (own + coarse + fineSteps) * la::DelayStepSeconds + skews_[channel];
        // Here the loop's index is a sample bit, not a channel: bit 10 takes its channel from
        // digit 2 of the second word.
        const std::uint32_t assignment = registers_[la::BitAssignment[channel / 8]];
        lines->channelOfBit[channel] = static_cast<int>(assignment >> la::BitsPerAssignment * (channel % 8) & 0xF);
        // Capture must be on, the probe enabled and the channel within the probe's width; an
        // 8-channel probe leaves bits 8 to 15 clear.
        if (probeEnabled_ && channel < probeChannels_ && capturing) lines->live |= 1u << channel;
    }
    return lines;
}

std::shared_ptr<const DigitalLines> LogicModule::lines(std::optional<double> calVolts) {
    std::shared_ptr<DigitalLines> copy;
    bool usesCal = false;
    {
        const std::scoped_lock lock(lock_);
        if (!lines_) lines_ = makeLines();
        // Without an input on the calibration output the cached snapshot is shared as it is.
        // Otherwise a copy receives the voltage, since that can differ from call to call and must
        // not end up in the cache.
        usesCal = std::ranges::any_of(lines_->waves, [](const auto& wave) { return !wave; });
        if (!usesCal) return lines_;
        copy = std::make_shared<DigitalLines>(*lines_);
    }
    // Asked of the FPGA only after lock_ is released. The trigger brings its own voltage and skips
    // the call.
    copy->calVolts = calVolts ? *calVolts : fpga_.calOutputVolts();
    return copy;
}

// The ring lies at the analog banks' addresses: a sample is taken with those of the analog channels.
void LogicModule::fillBurst() {
    constexpr std::size_t BurstChunk = 65536;
    std::int64_t address = 0, step = 1;
    {
        // Only the position is taken under the lock; the samples are computed without it and
        // stored at the end.
        const std::scoped_lock lock(lock_);
        address = burstAddress_;
        step = burstStep_;
    }
    const auto lines = this->lines();
    std::vector<DigitalSample> samples(BurstChunk, 0);
    std::span<DigitalSample> rest(samples);
    while (!rest.empty()) {
        const std::int64_t inBank = address % platform::acq_memory::BankSize;
        const auto block = static_cast<std::uint32_t>(inBank / BlockSize);
        // The newest record of any bank at that place; a bank that a capture left out has an older one.
        SegmentMemory::Segment newest{};
        for (int bank = 0; bank < ChannelCount; ++bank) {
            const auto segment = fpga_.segmentAt(bank, block);
            if (segment.record && (!newest.record || segment.record->serial > newest.record->serial)) newest = segment;
        }
        // Where no bank has a record, a single block is treated as the segment and read as zeros,
        // and the search starts again at the next block.
        const std::int64_t start = std::int64_t{newest.record ? newest.base : block} * BlockSize;
        const std::int64_t end = start + (newest.record ? newest.record->ringSize : BlockSize);
        // The samples left before the segment's end, rounded up: from 4090 to 4096 in steps of 4
        // there are two, 4090 and 4094.
        const auto count =
            std::min<std::size_t>(rest.size(), static_cast<std::size_t>((end - inBank + step - 1) / step));
        // At least one sample is taken on each turn, so the loop advances.
        const auto part = rest.first(std::max<std::size_t>(count, 1));
        if (newest.record) {
            lines->readRing(*newest.record, inBank - start, step, part);
        } else {
            std::ranges::fill(part, 0);
        }
        // Round the segment's ring, as the copy engine goes.
        address += std::ssize(part) * step;
        if (newest.record &&
            address - (address / platform::acq_memory::BankSize) * platform::acq_memory::BankSize >= end)
            address -= newest.record->ringSize;
        rest = rest.subspan(part.size());
    }
    // The position after the last sample is kept as well, so the next fill continues the same
    // burst.
    const std::scoped_lock lock(lock_);
    burst_ = std::move(samples);
    burstNext_ = 0;
    burstAddress_ = address;
}

std::uint32_t LogicModule::nextData() {
    std::unique_lock lock(lock_);
    // Reads give 0 while reading is off and once the burst has delivered its limit of words; only
    // a new write to ReadEnable resets the count.
    if (!registers_[la::ReadEnable] || burstWords_ >= la::MostWordsPerBurst) return 0;
    ++burstWords_;
    // fillBurst takes the lock itself, so it has to be released around the call.
    if (burstNext_ + la::SamplesPerRead > burst_.size()) {
        lock.unlock();
        fillBurst();
        lock.lock();
    }
    // Two samples share a word, the earlier one in the low half.
    const std::uint32_t word = burst_[burstNext_] | std::uint32_t{burst_[burstNext_ + 1]} << 16;
    burstNext_ += la::SamplesPerRead;
    return word;
}

// ---- The digital trigger

std::optional<Trigger> LogicModule::trigger(double calVolts) {
    const auto lines = this->lines(calVolts);
    // The registers are copied under the lock, so that the search below runs without it on values
    // that belong together.
    RegisterFile registers{0};
    {
        const std::scoped_lock lock(lock_);
        registers = registers_;
    }
    const double holdoff = registers[la::TrigHoldoff] * Nanosecond;
    const auto mode = la::DigitalTrigMode{registers[la::TrigMode]};
    const std::uint32_t select = registers[la::TrigSelect];
    const std::uint32_t slope = registers[la::TrigSlope];
    // Event times lie within one period and repeat with it; the flat shape serves only to carry
    // that period. Holdoff is applied here for all triggers but the serial bus.
    const auto finish = [&](std::vector<double> times, double period, double frequency) {
        EventTrain train(Shape{{{0, 0}, {period, 0}}, 0}, std::move(times));
        train.applyHoldoff(holdoff);
        return Trigger(std::move(train), holdoff, ChannelLatency, frequency);
    };

    // A serial bus on the probe's lines: the module's twin of the bus-trigger engine.
    const RegisterFile main = AtMainEngine(registers);
    const BusInputs inputs = ProbeBusInputs(*lines);
    // The bus engine is asked first; if it gives no result, the logic and single-channel modes are
    // tried. A bus whose clock line has no live signal yields a trigger without events.
    if (const std::optional<BusEvents> bus = ModuleBusTriggerEvents(main, inputs)) {
        const auto& clock = inputs[static_cast<std::size_t>(bus->clockLine)].shape;
        if (!clock) return finish({}, 1, 0);
        EventTrain train(*clock, bus->times);
        train.applyHoldoff(holdoff);
        return Trigger(std::move(train), holdoff, ChannelLatency, 0);
    }

    if (mode == la::DigitalTrigMode::Logic && select == la::TrigSelectLogic) {
        const std::uint32_t pattern = registers[la::TrigPattern];
        const std::uint32_t clockWord = registers[la::TrigClock];
        const auto clock = static_cast<int>(la::TrigClockChannel.get(clockWord));
        const bool goesFalse = clockWord & la::TrigPatternGoesFalse;
        unsigned used = 0, wantHigh = 0;
        for (int channel = 0; channel < DigitalInputs; ++channel) {
            // Two bits per channel: channel 3 has its code in bits 6 and 7.
            const auto code = la::PatternCode{pattern >> 2 * channel & 3};
            if (code == la::PatternCode::Any) continue;
            used |= 1u << channel;
            if (code == la::PatternCode::High) wantHigh |= 1u << channel;
        }
        // A clock number outside the digital inputs means that the pattern is used without a
        // clock.
        const bool clocked = clock < DigitalInputs;
        const unsigned watched = used | (clocked ? 1u << clock : 0);
        std::vector<double> periods;
        for (int channel = 0; channel < DigitalInputs; ++channel) {
            if (watched >> channel & 1 && lines->waves[channel])
                periods.push_back(lines->waves[channel]->shape().period());
        }
        // With no signal on any watched channel nothing ever changes, so the trigger is one
        // without events.
        if (periods.empty()) return finish({}, 1, 0);
        const double period = CommonPeriod(periods);
        const auto changes = ChangesOver(*lines, watched, period);
        // The levels at the start of the common period.
        unsigned levels = 0;
        // levelAt subtracts the lag, so passing the lag as the time gives the undelayed level at
        // time 0. That matches ChangesOver, which ignores lags too.
        for (int channel = 0; channel < DigitalInputs; ++channel)
            if (watched >> channel & 1 && lines->levelAt(channel, static_cast<Time>(lines->lags[channel])))
                levels |= 1u << channel;
        const auto matches = [&](unsigned state) { return (state & used) == wantHigh; };
        std::vector<double> times;
        std::optional<double> trueSince;
        if (matches(levels)) trueSince = 0;
        // Twice round, so that a span that starts before the period's end is measured whole. Changes at one moment
        // are one change, as those of a counter's bits are.
        constexpr double Together = 1e-12;
        const bool timed = registers[la::TrigTimeCondition] & la::TimeConditionOn;
        // The first round only settles the levels and the start of a true span; events are
        // recorded in the second. With a period of 100 ns, a pattern true from 90 to 10 ends at
        // 110, is measured as 20 and recorded at 10.
        for (int round = 0; round < 2; ++round) {
            for (std::size_t first = 0; first < changes.size();) {
                std::size_t end = first + 1;
                while (end < changes.size() && changes[end].time - changes[first].time < Together) ++end;
                const double at = changes[first].time, time = at + round * period;
                // With a clock, the pattern counts as it stood before this moment's changes, so
                // data that change together with the clock edge are still taken at their old
                // value.
                const bool before = matches(levels);
                bool clockEdge = false;
                for (std::size_t i = first; i < end; ++i) {
                    const LevelChange& change = changes[i];
                    if (clocked && change.channel == clock && TakesSlope(slope, change.rising)) clockEdge = true;
                    levels = change.rising ? levels | 1u << change.channel : levels & ~(1u << change.channel);
                }
                first = end;
                const bool after = matches(levels);
                if (clocked) {
                    if (clockEdge && before && round == 1) times.push_back(at);
                    continue;
                }
                if (before == after) continue;
                if (after) trueSince = time;
                // Without a time condition the event is the pattern turning true, or turning false
                // if goesFalse is set.
                if (round == 1 && !timed && after != goesFalse) times.push_back(at);
                // With one, the event is the end of a true span, as its length is known only then.
                if (round == 1 && timed && !after && trueSince && MeetsTime(registers, time - *trueSince))
                    times.push_back(at);
            }
        }
        return finish(std::move(times), period, 0);
    }

    const int source = static_cast<int>(select) - static_cast<int>(la::TrigSelectBase) - la::FirstDigitalSourceCode;
    // Nullopt means that the selection names no digital input with a signal. An input that has a
    // signal but is not live gets this far and yields no edges, hence a trigger without events.
    if (source < 0 || source >= DigitalInputs || !lines->waves[source]) return std::nullopt;
    const std::vector<Edge> edges = lines->edges(source);
    const double period = lines->waves[source]->shape().period();
    const double origin =
        static_cast<double>(std::fmod(lines->waves[source]->shape().origin, static_cast<Time>(period)));
    std::vector<double> times;
    // Rising edges per second, given to the trigger as the signal's frequency.
    const double rate = static_cast<double>(std::ranges::count(edges, true, &Edge::rising)) / period;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Edge& edge = edges[i];
        // The time to the next edge, with the last edge of the period paired with the first of the
        // following one.
        const double width = Gap(edge.time, edges[(i + 1) % edges.size()].time, period);
        switch (mode) {
        case la::DigitalTrigMode::Edge:
            if (TakesSlope(slope, edge.rising)) times.push_back(origin + edge.time);
            break;
        case la::DigitalTrigMode::PulseWidth: {
            const bool positive = !(registers[la::TrigTimeCondition] & la::TimeConditionNegative);
            // A positive pulse begins with a rising edge, a negative one with a falling edge. The
            // event is placed at the pulse's end, when its width is known.
            if (edge.rising == positive && MeetsTime(registers, width)) times.push_back(origin + edge.time + width);
            break;
        }
        case la::DigitalTrigMode::Timeout: {
            const double timeout = registers[la::TrigTimeout] * Nanosecond;
            const std::uint32_t condition = registers[la::TrigTimeoutCondition];
            // Condition 0 starts the timeout at rising edges, 1 at falling ones, and larger values
            // at both.
            const bool wanted = condition > 1 || (condition == 0) == edge.rising;
            // Fires only if the next edge comes later than the timeout: with 500 ns and a gap of
            // 800 ns, the event is 500 ns after the edge.
            if (wanted && width > timeout) times.push_back(origin + edge.time + timeout);
            break;
        }
        default: break;
        }
    }
    return finish(std::move(times), period, rate);
}

}  // namespace sim
