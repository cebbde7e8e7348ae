/*
 * Models the generator module from the host's side: register and serial writes change a
 * ModuleOutput, and its methods turn those raw codes into frequency, volts and duty. When a
 * setting that can change the signal arrives, drive() writes it out as the words of a source, has
 * them parsed and connects the result to the wired channel. A serial write takes two earlier
 * steps: command() picks the output, and the select register of that output's bank picks the
 * device. Both outputs, their flash and the addressed output are shared state under one lock. The
 * flash is held in memory and written to its file after each change.
 */
#include "sim/generator/function_module.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/board/devices.h"
#include "platform/board/function_module.h"
#include "platform/board/registers.h"
#include "platform/files.h"
#include "platform/log.h"
#include "sim/capture/sources.h"

namespace sim {

using namespace platform::fgen;

namespace {

constexpr double SynthClock = 80'530'640;            // Hz
constexpr double VoltsPerLevel = 3.0 / 100;          // peak to peak into 50 ohm
constexpr double OffsetZero = 1.55;                  // V on converter channel C for no offset
constexpr double OffsetGain = 1.3333;                // output volts per converter volt
constexpr double DutySlope = 0.98, DutyBase = 0.09;  // V of the duty threshold
constexpr double LowRangeFactor = 0.1;
// The size of one output's flash; flash_ holds one such stretch after the other, indexed by
// output.
constexpr int FlashWords = FlashSectors * FlashSectorWords;
constexpr std::uint16_t FlashErased = 0xFFFF;
constexpr std::uint16_t ImageHeader = 0x55AA, ImageTrailer = 0xAA55;
constexpr int RecordBytes = 580;

// The record a new module carries, as its maker writes it.
std::array<std::uint8_t, RecordBytes> FactoryRecord() {
    // The offsets are in bytes, and what is not put below stays zero. Several entries repeat the
    // constants above, such as 1550 mV for the 1.55 V of OffsetZero and 0.98 and 0.09 for the duty
    // threshold, so a change to one belongs in the other as well.
    std::array<std::uint8_t, RecordBytes> bytes{};
    const auto put16 = [&](int at, std::uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    const auto putFloat = [&](int at, float v) { std::memcpy(&bytes[at], &v, 4); };
    put16(0, 0x0100);  // version 1.0
    put16(2, 1);
    putFloat(4, static_cast<float>(SynthClock));
    put16(8, 1550);  // offset zero point, mV
    put16(10, 100);  // full-scale levels
    put16(12, 100);
    putFloat(16, 1.333334f);
    putFloat(20, 0.98f);
    putFloat(24, 0.09f);
    put16(36, 1910);  // sine level reference, mV
    putFloat(40, 1.0f);
    put16(308, 1850);  // square level reference, mV
    putFloat(312, 1.0f);
    return bytes;
}

// The state of one output as the host wrote it, kept as raw codes. The volts and hertz are worked
// out on demand, so a write to one register needs no update of the others.
struct ModuleOutput {
    SerialDevice selected = SerialDevice::Level;
    std::uint16_t control = 0;
    std::uint16_t range = 0;
    std::uint32_t tuning = 0;
    // A new output starts in reset and so plays DC until a control word other than the reset word
    // arrives.
    bool synthReset = true;
    bool lowHalfNext = true;
    SynthMode mode = SynthMode::Sine;
    int level = 0;
    std::array<int, 4> converter{};  // codes of channels A..D
    std::uint16_t flashAddress = 0, flashData = 0, flashStatus = 0;
    double faultGain = 1, faultOffset = 0;
    // The channel index, counted from 0; empty while no cable is plugged in.
    std::optional<int> wiredTo;
    bool highLoad = false;

    // The channel's enumerator carries its number from bit 16 up, just as the serial word does, so
    // the shift gives the array index.
    double converterVolts(ConverterChannel channel) const {
        return converter[channel >> 16] * ConverterReference / ConverterCodes;
    }
    // The tuning word is a fraction of the clock in 2^TuningBits steps, divided further by the
    // range's multiplier.
    double frequency() const {
        return tuning * SynthClock / (1u << TuningBits) / RangeMultipliers[std::min<int>(range, 3)];
    }
    double rangeFactor() const { return control & LowRangeBit ? LowRangeFactor : 1; }
    // Level 50 is 1.5 V peak to peak, or 0.15 V with the low range bit set. The gain error scales
    // the amplitude only, not the offset.
    double vpp() const { return level * VoltsPerLevel * rangeFactor() * faultGain; }
    // A converter at 1.85 V is 0.3 V above zero and gives about 0.4 V, or 0.04 V in the low range.
    // The offset error is added last, so the range does not scale it.
    double offset() const { return (converterVolts(Offset) - OffsetZero) * OffsetGain * rangeFactor() + faultOffset; }
    // The threshold runs against the duty: 0.58 V gives 100 * (1 - 0.49 / 0.98) = 50 %, and 0.09 V
    // or less would give 100 % or more and is held at 99.
    double duty() const {
        return std::clamp(100 * (1 - (converterVolts(DutyThreshold) - DutyBase) / DutySlope), 1.0, 99.0);
    }
    // The order matters: a reset or a zero tuning word stops every waveform, and the square bit
    // overrides the synthesiser's mode.
    const char* shape() const {
        if (synthReset || tuning == 0) return "dc";
        if (control & SquareBit) return "square";
        return mode == SynthMode::Sine ? "sine" : "triangle";
    }
};

std::optional<int> OutputNamed(std::string_view name) {
    if (EqualsIgnoringCase(name, "FGEN1")) return 0;
    if (EqualsIgnoringCase(name, "FGEN2")) return 1;
    return std::nullopt;
}

}  // namespace

class FunctionModule : public AddressRange, public platform::Device {
public:
    FunctionModule(Board& board, CaptureFpga& fpga) : fpga_(fpga), channels_(board.channelCount()) {
        // The flash is filled before the device is attached, so that a register read finds it
        // loaded.
        openFlash();
        board.attach(ModuleRegs.base, ModuleRegs.size, *this);
        board.attach(platform::GeneratorDevice, *this);
        // The commands pass this test on their first word, which is why wire() and fault() use
        // words[0] and the result of OutputNamed without a check.
        const auto named = [](Arguments words) { return !words.empty() && OutputNamed(words[0]).has_value(); };
        board.addCommandFor("wire", named, [this](Arguments words) { return wire(words); });
        board.addCommandFor("fault", named, [this](Arguments words) { return fault(words); });
        board.addCommandFor(
            "option", [](Arguments words) { return !words.empty() && EqualsIgnoringCase(words[0], "fgen"); },
            [this](Arguments words) { return fit(words); });
        board.addCommand("fgen", [this](Arguments) { return report(); });
    }

    // ---- The register banks

    std::uint32_t load(std::uint32_t offset, int) override {
        const std::scoped_lock lock(lock_);
        const ModuleOutput& o = outputs_[offset / BankStride];
        const std::uint32_t reg = offset % BankStride;
        // Just the two flash registers can be read back; the rest of the bank reads as 0.
        if (reg == FlashData.offset) return o.flashData;
        if (reg == FlashStatus.offset) return o.flashStatus;
        return 0;
    }

    void store(std::uint32_t offset, int, std::uint32_t value) override {
        const std::scoped_lock lock(lock_);
        const int index = static_cast<int>(offset / BankStride);
        ModuleOutput& o = outputs_[index];
        const std::uint32_t reg = offset % BankStride;
        const auto word = static_cast<std::uint16_t>(value);
        if (reg == DeviceSelect.offset) o.selected = static_cast<SerialDevice>(word);
        if (reg == Control.offset) o.control = word;
        // Two bits are kept, so the range is 0 to 3 and stays inside the multiplier table.
        if (reg == FrequencyRange.offset) o.range = word & 3;
        if (reg == FlashAddress.offset) o.flashAddress = word;
        if (reg == FlashData.offset) o.flashData = word;
        if (reg == FlashCommand.offset) flashCommand(index, static_cast<FlashOp>(word));
        // Of these registers, control and range alone affect the signal. Selecting a device
        // changes nothing until a word is written to it.
        if (reg == Control.offset || reg == FrequencyRange.offset) drive(o);
    }

    // ---- /dev/fg: the request names the output, a write carries one word of the selected device

    int command(std::uint32_t code, std::uint32_t value) override {
        // A refused request leaves the earlier output addressed. The choice holds for later writes
        // until the next request.
        if (code != platform::GeneratorAddressCommand || value >= OutputCount) return -1;
        const std::scoped_lock lock(lock_);
        addressed_ = static_cast<int>(value);
        return 0;
    }

    long write(std::span<const std::uint8_t> bytes, std::uint32_t) override {
        const std::scoped_lock lock(lock_);
        // A word is one to three bytes with the most significant first: 0x12 0x34 becomes 0x1234.
        if (bytes.empty() || bytes.size() > 3) return -1;
        std::uint32_t word = 0;
        for (const std::uint8_t byte : bytes) word = word << 8 | byte;
        ModuleOutput& o = outputs_[addressed_];
        switch (o.selected) {
        case SerialDevice::Level: o.level = static_cast<int>(word & 0x7F); break;
        case SerialDevice::Synthesiser: synthWord(o, static_cast<std::uint16_t>(word)); break;
        case SerialDevice::Converter:
            // The bits outside the channel and the low 16 must be exactly the write command.
            // Another command changes no channel, but the write still counts as taken.
            if ((word & ~(ConverterChannelMask | 0xFFFFu)) == ConverterWrite) {
                o.converter[(word & ConverterChannelMask) >> 16] =
                    static_cast<int>((word & 0xFFFF) >> ConverterCodeShift);
            }
            break;
        }
        drive(o);
        return static_cast<long>(bytes.size());
    }

private:
    // The frequency register takes its low half, then its high half.
    static void synthWord(ModuleOutput& o, std::uint16_t word) {
        // The reset word is compared as a whole before the general control test, since other
        // control words end the reset instead.
        const std::uint16_t kind = word & SynthWordMask;
        if (word == SynthControlReset) {
            o.synthReset = true;
            o.lowHalfNext = true;
        } else if (kind == SynthControl) {
            o.synthReset = false;
            o.mode = (word & static_cast<std::uint16_t>(SynthMode::Triangle)) ? SynthMode::Triangle : SynthMode::Sine;
            // Each control word also sets the order back to the low half, so a host that begins
            // with one cannot get out of step with the toggle below.
            o.lowHalfNext = true;
        } else if ((word & 0xC000) == SynthFrequency) {
            const std::uint32_t half = word & ((1u << TuningHalfBits) - 1);
            // Each word replaces its own half and keeps the other. Between the two words the
            // tuning is the new low half with the old high half, and write() drives that value
            // too.
            if (o.lowHalfNext) {
                o.tuning = (o.tuning & ~((1u << TuningHalfBits) - 1)) | half;
            } else {
                o.tuning = (o.tuning & ((1u << TuningHalfBits) - 1)) | half << TuningHalfBits;
            }
            o.lowHalfNext = !o.lowHalfNext;
        }
    }

    void flashCommand(int index, FlashOp op) {
        ModuleOutput& o = outputs_[index];
        std::uint16_t* words = &flash_[static_cast<std::size_t>(index) * FlashWords];
        // The remainder keeps an address within this output's part of the flash, so it cannot
        // reach the other output's record.
        const int address = o.flashAddress % FlashWords;
        switch (op) {
        case FlashOp::Erase: {
            // Rounds the address down to the start of its sector, so any address inside a sector
            // erases the whole of it.
            const int sector = address / FlashSectorWords * FlashSectorWords;
            std::fill(words + sector, words + sector + FlashSectorWords, FlashErased);
            saveFlash();
            o.flashStatus = FlashDone;
            break;
        }
        case FlashOp::Program:
            // Programming 0x1234 over an erased word stores 0x1234; programming 0x00FF over that
            // leaves 0x0034. New contents therefore need an erase first.
            words[address] &= o.flashData;  // flash bits only clear
            saveFlash();
            o.flashStatus = FlashDone;
            break;
        case FlashOp::Read:
            o.flashData = words[address];
            // The operation is complete when the store returns, so a host that polls the status
            // finds it set at the first read.
            o.flashStatus = FlashReadReady;
            break;
        case FlashOp::Idle: break;
        }
    }

    // The flash lives in the storage folder, so that it keeps its record from one run to the next.
    void openFlash() {
        // Starts as erased, so the words that the factory image does not cover read 0xFFFF.
        flash_.assign(static_cast<std::size_t>(OutputCount) * FlashWords, FlashErased);
        const std::string path = platform::RootFolder() + "/fgen-flash.bin";
        file_ = platform::Descriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!file_) platform::Fatal("cannot use %s: %s", path.c_str(), std::strerror(errno));
        const std::size_t bytes = flash_.size() * sizeof(std::uint16_t);
        // A new file is empty and gives fewer bytes than asked for, so both outputs get the
        // factory image and the file is written in full. Later starts then return here.
        if (::pread(file_.number(), flash_.data(), bytes, 0) == static_cast<ssize_t>(bytes)) return;
        const auto record = FactoryRecord();
        for (int output = 0; output < OutputCount; ++output) {
            std::uint16_t* words = &flash_[static_cast<std::size_t>(output) * FlashWords];
            words[0] = ImageHeader;
            std::memcpy(words + 1, record.data(), record.size());
            // The 580 bytes fill words 1 to 290, which puts the trailer in word 291.
            words[1 + RecordBytes / 2] = ImageTrailer;
        }
        saveFlash();
    }

    void saveFlash() {
        const std::size_t bytes = flash_.size() * sizeof(std::uint16_t);
        if (::pwrite(file_.number(), flash_.data(), bytes, 0) != static_cast<ssize_t>(bytes)) {
            platform::Fatal("cannot keep the generator module's flash: %s", std::strerror(errno));
        }
    }

    // The caller holds lock_, which the front end's change is made under too. Without a cable
    // there is nothing to do: wire() calls this again when one is plugged in.
    void drive(const ModuleOutput& o) {
        if (!o.wiredTo) return;
        // Into a high load, 3 V peak to peak becomes 6 V. The offset doubles with it, since both
        // lose half across the source's own resistance at 50 ohm.
        const double loadFactor = o.highLoad ? 2 : 1;  // the levels are set for 50 ohm
        const std::string freq = Format("freq=%.9g", o.frequency());
        const std::string vpp = Format("vpp=%.6f", o.vpp() * loadFactor);
        const std::string offset = Format("offset=%.6f", o.offset() * loadFactor);
        const std::string duty = Format("duty=%.3f", o.duty());
        // The words are views of the strings above, which therefore have to stay alive until
        // ParseSource has returned.
        std::vector<std::string_view> words{o.shape()};
        if (words[0] == "dc") {
            words.push_back(offset);
        } else {
            words.insert(words.end(), {freq, vpp, offset});
            if (o.control & SquareBit) words.push_back(duty);
        }
        auto parsed = ParseSource(words);
        // Settings that do not parse as a source leave the channel playing its previous one.
        if (!std::holds_alternative<Source>(parsed)) return;
        const Source source = std::get<Source>(parsed);
        const int channel = *o.wiredTo;
        fpga_.changeFrontEnd([&](FrontEnd& frontEnd) { frontEnd.connect(channel, source); });
    }

    Reply wire(Arguments words) {
        constexpr const char* Usage = "wire FGEN1|FGEN2 CH1..CH4|off [load=50|high]";
        if (words.size() < 2 || words.size() > 3) return Error(Usage);
        const std::scoped_lock lock(lock_);
        ModuleOutput& o = outputs_[*OutputNamed(words[0])];
        bool high = false;
        // Without a load word the cable counts as ending in 50 ohm.
        if (words.size() == 3) {
            if (words[2] != "load=50" && words[2] != "load=high") return Error(Usage);
            high = words[2] == "load=high";
        }
        if (EqualsIgnoringCase(words[1], "off")) {
            o.wiredTo.reset();
            return Ok();
        }
        for (int channel = 0; channel < channels_; ++channel) {
            if (!EqualsIgnoringCase(words[1], Format("CH%d", channel + 1))) continue;
            o.wiredTo = channel;
            o.highLoad = high;
            drive(o);
            return Ok();
        }
        return Error(Usage);
    }

    Reply fault(Arguments words) {
        const std::scoped_lock lock(lock_);
        ModuleOutput& o = outputs_[*OutputNamed(words[0])];
        // A key that is not named keeps its earlier value: `gain=1.1` and later `offset=0.1` leave
        // both errors in force.
        for (const std::string_view word : words.subspan(1)) {
            const auto parts = Split(word, '=');
            const std::optional<double> value = parts.size() == 2 ? ParseReal(parts[1]) : std::nullopt;
            if (value && parts[0] == "gain" && *value >= 0.5 && *value <= 2) {
                o.faultGain = *value;
            } else if (value && parts[0] == "offset" && std::abs(*value) <= 1) {
                o.faultOffset = *value;
            } else {
                return Error("a module fault is gain=0.5..2 or offset=-1..1, not " + std::string(word));
            }
        }
        drive(o);
        return Ok();
    }

    // The straps are read at power-on, so this belongs in a script.
    Reply fit(Arguments words) {
        using platform::periph::Option;
        constexpr const char* Usage = "option fgen fitted|absent|fgen1";
        if (words.size() != 2) return Error(Usage);
        const auto both =
            static_cast<std::uint32_t>(Option::FunctionOutput1) | static_cast<std::uint32_t>(Option::FunctionOutput2);
        // A set strap bit means that the output is missing, so `fitted` leaves this at 0 and
        // `fgen1` sets the bit of the second output.
        std::uint32_t absent = 0;
        if (words[1] == "absent") {
            absent = both;
        } else if (words[1] == "fgen1") {
            absent = static_cast<std::uint32_t>(Option::FunctionOutput2);
        } else if (words[1] != "fitted") {
            return Error(Usage);
        }
        // The FPGA takes offsets from its own base, so the distance between the two register
        // blocks is added.
        const std::uint32_t strapOffset =
            platform::PeriphRegs.base - platform::FpgaRegs.base + platform::periph::OptionStraps.offset;
        // Clears both output bits before setting the absent ones, and keeps the straps of the
        // other options as they are.
        fpga_.store(strapOffset, 4, (fpga_.load(strapOffset, 4) & ~both) | absent);
        return Ok();
    }

    // The levels are those into 50 ohm whatever the cable's load, but they include the errors set
    // by `fault`: level 50 with gain=1.1 shows 1.65 V.
    Reply report() {
        const std::scoped_lock lock(lock_);
        std::string text;
        for (int n = 0; n < OutputCount; ++n) {
            const ModuleOutput& o = outputs_[n];
            text += Format("%sFGEN%d %s tuning=%u range=%d freq=%.6f level=%d vpp=%.4f offset=%.4f duty=%.1f low=%d",
                           n ? " " : "", n + 1, o.shape(), o.tuning, o.range, o.frequency(), o.level, o.vpp(),
                           o.offset(), o.duty(), o.control & LowRangeBit ? 1 : 0);
        }
        return Ok(text);
    }

    CaptureFpga& fpga_;
    int channels_;
    std::mutex lock_;  // for what follows
    std::array<ModuleOutput, OutputCount> outputs_{};
    // The output that write() acts on, set by command(); the first one until then.
    int addressed_ = 0;
    std::vector<std::uint16_t> flash_;
    platform::Descriptor file_;
};

// The module keeps a reference to the FPGA, which must outlive it.
FunctionModule& AttachFunctionModule(Board& board, CaptureFpga& fpga) { return board.add<FunctionModule>(board, fpga); }

}  // namespace sim
