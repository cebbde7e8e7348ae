/*
 * Connects the signal path's device nodes and the processor's register range to one shared
 * CaptureFpga. Each object attaches itself to the board in its constructor and from then on
 * answers requests, writes or loads. Words for the converters, amplifiers and I/O FPGA reach the
 * front end through changeFrontEnd, while a configuration write ends in setPersonality, provided
 * partial mode was switched on first. Requests and writes that are turned down return -1.
 */
#include "sim/capture/devices.h"

#include <algorithm>
#include <cstring>

#include "base/casts.h"
#include "base/text.h"

namespace sim {
namespace {

using platform::fpga::TrigMode;
namespace io = platform::io;

// A device whose requests each carry a 32-bit word. The handler says whether it knows the request.
class WordDevice : public platform::Device {
public:
    using Handler = std::function<bool(std::uint32_t request, std::uint32_t word)>;

    WordDevice(Board& board, std::string_view path, Handler handler) : handler_(std::move(handler)) {
        board.attach(path, *this);
    }

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        std::uint32_t word;
        // The argument has to be exactly four bytes; a shorter or longer one fails before the
        // handler sees it. The word is copied out because a byte span promises no alignment, and
        // nothing is written back to the caller.
        if (argument.size() != sizeof word) return -1;
        std::memcpy(&word, argument.data(), sizeof word);
        return handler_(code, word) ? 0 : -1;
    }

private:
    Handler handler_;
};

class PartialModeSwitch : public platform::Device {
public:
    explicit PartialModeSwitch(Board& board) { board.attach(platform::PartialBitstreamSwitch, *this); }

    bool isOn() const { return on_; }
    long write(std::span<const std::uint8_t> bytes, std::uint32_t) override {
        // Only "1", with surrounding blanks trimmed, switches partial mode on. Any other text
        // switches it off, and the write still counts as fully taken.
        on_ = Trim(AsText(bytes)) == "1";
        return std::ssize(bytes);
    }

private:
    std::atomic<bool> on_ = false;
};

// A bitstream of this board is one line of text that names a trigger: "dso-bitstream runt".
class Configuration : public platform::Device {
public:
    Configuration(Board& board, CaptureFpga& fpga) : fpga_(fpga), partialMode_(board) {
        board.attach(platform::FpgaConfigDevice, *this);
    }

    long write(std::span<const std::uint8_t> bytes, std::uint32_t) override {
        struct Personality {
            std::string_view name;
            TrigMode mode;
            std::optional<BusBitstream> bus;
        };
        // The bus protocols share TrigMode::Edge and differ only in the bus field, so mode alone
        // does not tell them apart.
        static constexpr std::array<Personality, 11> Personalities{{{"ab", TrigMode::Delay, {}},
                                                                    {"pwt", TrigMode::PulseWidth, {}},
                                                                    {"video", TrigMode::Video, {}},
                                                                    {"runt", TrigMode::Runt, {}},
                                                                    {"slew", TrigMode::RiseFall, {}},
                                                                    {"time", TrigMode::Timeout, {}},
                                                                    {"uart", TrigMode::Edge, BusBitstream::Uart},
                                                                    {"i2c", TrigMode::Edge, BusBitstream::I2c},
                                                                    {"spi", TrigMode::Edge, BusBitstream::Spi},
                                                                    {"can", TrigMode::Edge, BusBitstream::Can},
                                                                    {"lin", TrigMode::Edge, BusBitstream::Lin}}};
        const auto words = SplitWords(Trim(AsText(bytes)));
        // A refused write leaves the current personality in place. With the switch on,
        // "dso-bitstream runt" splits into two words and selects TrigMode::Runt; a third word
        // would make it fail.
        if (!partialMode_.isOn() || words.size() != 2 || words[0] != "dso-bitstream") return -1;
        const auto found = std::ranges::find(Personalities, words[1], &Personality::name);
        if (found == Personalities.end()) {
            // An unknown name is no error: the write succeeds and the trigger falls back to Edge
            // with no bus named.
            fpga_.setPersonality(TrigMode::Edge);
        } else {
            fpga_.setPersonality(found->mode, found->bus);
        }
        return std::ssize(bytes);
    }

private:
    CaptureFpga& fpga_;
    PartialModeSwitch partialMode_;
};

// The processor's own registers take everything, and its PLL is always locked.
class ProcessorRegisters : public AddressRange {
public:
    explicit ProcessorRegisters(Board& board) { board.attach(platform::PsRegs.base, platform::PsRegs.size, *this); }

    std::uint32_t load(std::uint32_t offset, int) override {
        // Stores are dropped, so a register never reads back what was written to it; all offsets
        // but the PLL status give 0.
        return offset == platform::ps::PllStatus.offset ? platform::ps::PllLocked : 0;
    }
    void store(std::uint32_t, int, std::uint32_t) override {}
};

// A device with one request, whose word goes to one of several equal parts of the front end.
void AttachPart(Board& board, CaptureFpga& fpga, std::string_view path, std::uint32_t ownRequest,
                void (FrontEnd::*write)(int, std::uint32_t), int part) {
    // The request code, member pointer and part number are copied into the handler, but the FPGA
    // is held by reference and must outlive the handler's use.
    board.add<WordDevice>(board, path, [=, &fpga](std::uint32_t request, std::uint32_t word) {
        if (request != ownRequest) return false;
        fpga.changeFrontEnd([&](FrontEnd& frontEnd) { (frontEnd.*write)(part, word); });
        return true;
    });
}

// The I/O FPGA's node also serves the front panel, which gets the requests that are not for the front end.
class IoFpga : public WordDevice {
public:
    // The handler is made before the base class exists, so serve is static and gets the FPGA
    // through std::ref instead of a copy.
    IoFpga(Board& board, CaptureFpga& fpga, platform::Device* panel)
        : WordDevice(board, platform::IoFpgaDevice, std::bind_front(serve, std::ref(fpga))), panel_(panel) {}

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        // Codes of the front end never reach the panel, even when their word is then refused.
        // Without a panel, the remaining codes fail.
        if (code == io::ControlRequest || std::ranges::count(io::StateControlRequests, code) != 0) {
            return WordDevice::request(code, argument);
        }
        return panel_ ? panel_->request(code, argument) : -1;
    }

private:
    static bool serve(CaptureFpga& fpga, std::uint32_t request, std::uint32_t word) {
        // The result leaves the callback through this local, so changeFrontEnd has to run the
        // callback before it returns. A control word always counts as served; for a state control
        // word, writeStateControl decides.
        bool served = true;
        fpga.changeFrontEnd([&](FrontEnd& frontEnd) {
            if (request == io::ControlRequest) return frontEnd.writeControl(word);
            served = frontEnd.writeStateControl(word);
        });
        return served;
    }

    platform::Device* panel_;
};

}  // namespace

void AttachCaptureDevices(Board& board, CaptureFpga& fpga) {
    board.add<WordDevice>(board, platform::VcoDevice,
                          [](std::uint32_t request, std::uint32_t) { return request == platform::VcoWriteRequest; });
    for (int i = 0; i < std::ssize(platform::AdcDevices); ++i) {
        AttachPart(board, fpga, platform::AdcDevices[i], platform::AdcWriteRequest, &FrontEnd::writeConverter, i);
    }
    for (int i = 0; i < ChannelCount; ++i) {
        AttachPart(board, fpga, platform::DvgaDevices[i], platform::DvgaWriteRequest, &FrontEnd::writeAmplifier, i);
    }
    // The node is opened before IoFpga's constructor attaches to the same path, so the pointer
    // refers to the device that was there before, not to the new one.
    board.add<IoFpga>(board, fpga, board.open(platform::IoFpgaDevice));
    board.add<Configuration>(board, fpga);
    board.add<ProcessorRegisters>(board);
}

}  // namespace sim
