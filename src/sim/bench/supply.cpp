/*
 * Models a bus master and the two regulators behind it at the level of registers. Stores latch a
 * control word and a byte, and a store to the go register then carries out one bus step on the
 * selected regulator. After a step the overloads are settled and the probes wired to the outputs
 * are fed, so the front end follows the registers. The bench commands change the same regulators
 * under the same mutex, which the private helpers expect to be held already.
 */
#include "sim/bench/supply.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "base/text.h"
#include "platform/board/supply.h"
#include "sim/capture/sources.h"

namespace sim {

using namespace platform::supply;

namespace {

constexpr int OutputCount = 2;
// How long the status reads busy after a step. The step's effect is there at once; only the flag
// waits for the clock.
constexpr double BusySeconds = 20e-6;

// `pointer` stays within the 16 registers because every change of it is taken modulo their number.
// `gain` bends only the output volts, so the code read back over the bus still looks right while
// the output is off.
struct Regulator {
    std::array<std::uint8_t, 16> registers{};
    int pointer = 0;
    bool addressed = false;  // the register byte has come
    bool reading = false;
    double gain = 1;
    bool overload = false;
    std::optional<int> wiredTo;  // the channel of a probe on the output

    // The shift binds tighter than the OR: the high register supplies the bits above the
    // VoutLowBits that come from the low one.
    int code() const { return (registers[VoutLow] & VoutLowMask) | registers[VoutHigh] << VoutLowBits; }
    bool on() const { return registers[Control1] & OutputOnBit; }
    double volts() const { return on() ? code() * VoltsPerCode * gain : 0; }
};

}  // namespace

class PowerSupply : public AddressRange {
public:
    PowerSupply(Board& board, CaptureFpga& fpga, std::function<double()> clock)
        : fpga_(fpga), clock_(std::move(clock)), channels_(board.channelCount()) {
        // The range runs from the go register through the two bytes of the status register.
        // Offsets arrive counted from its start, which is why load() and store() add BusGo.offset
        // before they compare.
        board.attach(platform::PeriphRegs.base + BusGo.offset, BusStatus.offset - BusGo.offset + 2, *this);
        // Claims `fault` and `wire` only when the first word names an output. fault() relies on
        // this when it takes the value of outputNamed() without a test.
        const auto isOutput = [](Arguments words) { return !words.empty() && outputNamed(words[0]).has_value(); };
        board.addCommandFor("fault", isOutput, [this](Arguments words) { return fault(words); });
        board.addCommandFor("wire", isOutput, [this](Arguments words) { return wire(words); });
        board.addCommand("supply", [this](Arguments) { return report(); });
    }

    std::uint32_t load(std::uint32_t offset, int) override {
        const std::scoped_lock lock(lock_);
        const std::uint32_t reg = offset + BusGo.offset;
        if (reg == BusStatus.offset) return clock_() < busyUntil_ ? StatusBusy : 0;
        if (reg == BusReceive.offset) return received_;
        return 0;
    }

    void store(std::uint32_t offset, int, std::uint32_t value) override {
        const std::scoped_lock lock(lock_);
        const std::uint32_t reg = offset + BusGo.offset;
        if (reg == BusControl.offset) control_ = static_cast<std::uint16_t>(value);
        if (reg == BusTransmit.offset) transmit_ = static_cast<std::uint8_t>(value);
        // Control and transmit are only latched, so they must be written before this store, which
        // acts on what they hold at that moment. Another value in the go register does nothing.
        if (reg == BusGo.offset && value == BusGoValue) step();
    }

    // For callers outside; `output` must be 0 or 1, as the index is not checked. Helpers that hold
    // the lock use Regulator::volts() instead, because taking this mutex twice would deadlock.
    double volts(int output) {
        const std::scoped_lock lock(lock_);
        return regulators_[output].volts();
    }

private:
    static std::optional<int> outputNamed(std::string_view name) {
        if (EqualsIgnoringCase(name, "PWR1")) return 0;
        if (EqualsIgnoringCase(name, "PWR2")) return 1;
        return std::nullopt;
    }

    Regulator& selected() { return regulators_[control_ & SelectSecond ? 1 : 0]; }

    // One step of a transfer. A write is a start, the register byte, then data. A read names the
    // register in the same way, then restarts with ReadAddress and receives from there.
    void step() {
        busyUntil_ = clock_() + BusySeconds;
        Regulator& r = selected();
        const auto kind = static_cast<Step>(control_ & StepMask);
        switch (kind) {
        case Step::StartTransmit:
        case Step::RestartTransmit:
            r.reading = transmit_ == ReadAddress;
            // Cleared for a write, so that the next byte is taken as the register and not as data.
            // The pointer itself survives the start.
            r.addressed = r.reading;  // a read goes on from the register that the write named
            break;
        case Step::Transmit:
        case Step::TransmitStop:
            if (!r.addressed) {
                // The first byte after the address picks the register, modulo 16: 18 means
                // register 2. Later bytes are data.
                r.pointer = transmit_ % static_cast<int>(r.registers.size());
                r.addressed = true;
            } else {
                writeRegister(r, transmit_);
            }
            if (kind == Step::TransmitStop) r.addressed = false;
            break;
        case Step::Receive:
        case Step::ReceiveLast:
            // Each byte received moves the pointer on, so a longer read walks through the
            // registers and goes from 15 back to 0.
            received_ = r.registers[r.pointer];
            r.pointer = (r.pointer + 1) % static_cast<int>(r.registers.size());
            if (kind == Step::ReceiveLast) r.addressed = false;
            break;
        }
        settle();
    }

    void writeRegister(Regulator& r, std::uint8_t byte) {
        // Writing the clear value to the interrupt register empties it and does not store the
        // value. The pointer moves on in either case, so a block write stays in step.
        if (r.pointer == Interrupt && byte == ClearInterrupts)
            r.registers[Interrupt] = 0;
        else
            r.registers[r.pointer] = byte;
        r.pointer = (r.pointer + 1) % static_cast<int>(r.registers.size());
    }

    // An overload trips the output's regulator as soon as it is on; it switches off by itself.
    void settle() {
        // Trips come before the probes are fed, so a probe never sees the voltage of an output
        // that an overload switches off in the same step. The overcurrent flag then stays until it
        // is written over.
        for (Regulator& r : regulators_) {
            if (r.overload && r.on()) {
                r.registers[Interrupt] |= OvercurrentBit;
                r.registers[Control1] &= static_cast<std::uint8_t>(~OutputOnBit);
            }
        }
        feedProbes();
    }

    void feedProbes() {
        for (const Regulator& r : regulators_) {
            if (!r.wiredTo) continue;
            const std::string offset = Format("offset=%.6f", r.volts());
            const std::string_view words[] = {"dc", offset};
            auto parsed = ParseSource(words);
            if (!std::holds_alternative<Source>(parsed)) continue;
            const Source source = std::get<Source>(parsed);
            const int channel = *r.wiredTo;
            // A front end change is made only when the voltage differs from the last one fed,
            // since settle() comes here after every bus step, also those that leave the outputs
            // alone.
            if (fed_[channel] == r.volts()) continue;
            fed_[channel] = r.volts();
            fpga_.changeFrontEnd([&](FrontEnd& frontEnd) { frontEnd.connect(channel, source); });
        }
    }

    Reply fault(Arguments words) {
        const std::scoped_lock lock(lock_);
        Regulator& r = regulators_[*outputNamed(words[0])];
        for (const std::string_view word : words.subspan(1)) {
            const auto parts = Split(word, '=');
            // A word without a readable number counts as 0, which the gain limits refuse. "ok"
            // ends the overload but leaves the gain and the interrupt flags alone.
            const double value = parts.size() == 2 ? ParseReal(parts[1]).value_or(0) : 0;
            if (word == "overcurrent")
                r.overload = true;
            else if (word == "ok")
                r.overload = false;
            else if (parts.size() == 2 && parts[0] == "gain" && value >= 0.5 && value <= 2)
                r.gain = value;
            else
                return Error("a supply fault is overcurrent, ok or gain=0.5..2, not " + std::string(word));
        }
        // An output that is already on must trip now, not at the next bus step.
        settle();
        return Ok();
    }

    Reply wire(Arguments words) {
        if (words.size() != 2 || !outputNamed(words[0])) return Error("wire PWR1|PWR2 CH1..CH4|off");
        const std::scoped_lock lock(lock_);
        Regulator& r = regulators_[*outputNamed(words[0])];
        if (EqualsIgnoringCase(words[1], "off")) {
            r.wiredTo.reset();
            return Ok();
        }
        for (int channel = 0; channel < channels_; ++channel) {
            if (!EqualsIgnoringCase(words[1], Format("CH%d", channel + 1))) continue;
            r.wiredTo = channel;
            // Forgets what was fed, so the source is connected even when the voltage is unchanged;
            // another source, such as the generator's on CH1, may have taken the channel
            // meanwhile.
            fed_[channel] = -1;
            feedProbes();
            return Ok();
        }
        return Error("wire PWR1|PWR2 CH1..CH4|off");
    }

    Reply report() {
        const std::scoped_lock lock(lock_);
        std::string text;
        for (int n = 0; n < OutputCount; ++n) {
            const Regulator& r = regulators_[n];
            text += Format("%sPWR%d code=%d %s interrupt=0x%02X volts=%.3f", n ? " " : "", n + 1, r.code(),
                           r.on() ? "on" : "off", r.registers[Interrupt], r.volts());
        }
        return Ok(text);
    }

    CaptureFpga& fpga_;
    std::function<double()> clock_;
    int channels_;
    std::mutex lock_;  // for what follows
    std::array<Regulator, OutputCount> regulators_{};
    // The volts last fed to each channel, with -1 for none. It has four entries, so channels_ must
    // not exceed 4.
    std::array<double, 4> fed_{-1, -1, -1, -1};
    std::uint16_t control_ = 0;
    std::uint8_t transmit_ = 0, received_ = 0;
    double busyUntil_ = 0;
};

PowerSupply& AttachPowerSupply(Board& board, CaptureFpga& fpga, std::function<double()> clock) {
    return board.add<PowerSupply>(board, fpga, std::move(clock));
}

double SupplyOutputVolts(PowerSupply& supply, int output) { return supply.volts(output); }

}  // namespace sim
