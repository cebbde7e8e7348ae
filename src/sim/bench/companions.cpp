/*
 * Plays the USB serial devices that a bench command plugs into the simulated host port. Companions
 * parses the command, picks a port and attaches a Companion to the board at that port's path; the
 * instrument then reaches it through request, command, write and read. Written bytes gather into
 * lines, and a finished line may queue a reply for read or, on the demo board, connect preset
 * sources to the capture inputs. Companions takes its own lock before a device's, and a device
 * never calls back into it, so the two cannot deadlock.
 */
#include "sim/bench/companions.h"

#include <termios.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/board/devices.h"
#include "sim/capture/sources.h"

namespace sim {
namespace {

enum class Kind { Generator, Demo, Other };

// Bytes past this count are dropped until the newline, and the first 200 are then answered as the
// line, so input without newlines cannot grow the buffer without end.
constexpr std::size_t LongestLine = 200;

// What the demo board puts on the inputs for each of its presets.
struct DemoSignals {
    // In upper case, because play compares it exactly with a word that answer has raised to upper
    // case.
    std::string_view preset;
    std::array<std::string_view, 2> inputs;  // CH1, CH2; empty leaves the input
};
constexpr DemoSignals DemoPresets[] = {
    {"AMODE1", {"square freq=1000 vpp=2", "sine freq=1000 vpp=1"}},
    {"AMODE2", {"sine freq=1000 vpp=2", "sine freq=1000 vpp=2 phase=90"}},
    {"AMODE3", {"pulse freq=10000 vpp=2 duty=20", ""}},
    {"AMODE4", {"runt freq=10000 vpp=2", ""}},
    {"AMODE5", {"square freq=100000 vpp=2 rise=0.000001", ""}},
    {"AMODE6", {"pulse freq=1000 vpp=2 duty=10", ""}},
    {"AMODE7", {"pulse freq=100 vpp=2 duty=5", ""}},
    {"AMODE9", {"sine freq=5000 vpp=2 noise=0.05", ""}},
    {"VMODE1", {"video", ""}},
    {"FMODE1", {"sine freq=1000000 vpp=1", ""}},
    {"GMODE1", {"triangle freq=2000 vpp=2", ""}},
};

class Companion : public platform::Device {
public:
    Companion(Kind kind, std::uint16_t vendor, std::uint16_t product, std::string model, CaptureFpga& fpga)
        : kind_(kind), vendor_(vendor), product_(product), model_(std::move(model)), fpga_(fpga) {}

    // Takes only a buffer of exactly one termios. The settings are stored and handed back as they
    // came; nothing here depends on speed or parity.
    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        const std::scoped_lock lock(lock_);
        if (!plugged_ || argument.size() != sizeof(termios)) return -1;
        if (code == platform::SerialGetRequest) std::memcpy(argument.data(), &settings_, sizeof settings_);
        if (code == platform::SerialSetRequest) {
            std::memcpy(&settings_, argument.data(), sizeof settings_);
            ++opened_;
        }
        return code == platform::SerialGetRequest || code == platform::SerialSetRequest ? 0 : -1;
    }

    int command(std::uint32_t code, std::uint32_t) override {
        const std::scoped_lock lock(lock_);
        if (!plugged_ || code != platform::SerialFlushCommand) return -1;
        // A flush drops both directions, replies not yet read and a line not yet ended, so the
        // next exchange starts afresh.
        replies_.clear();
        received_.clear();
        return 0;
    }

    long write(std::span<const std::uint8_t> bytes, std::uint32_t) override {
        const std::scoped_lock lock(lock_);
        if (!plugged_) return -1;
        for (const std::uint8_t byte : bytes) {
            // A newline ends the line and a carriage return is skipped, so either line ending
            // works. A part of a line waits in received_ for the next write.
            if (byte == '\n') {
                answer(std::string(Trim(received_)));
                received_.clear();
            } else if (byte != '\r' && received_.size() < LongestLine) {
                received_ += static_cast<char>(byte);
            }
        }
        return std::ssize(bytes);
    }

    long read(std::span<std::uint8_t> bytes, std::uint32_t) override {
        const std::scoped_lock lock(lock_);
        if (!plugged_) return -1;
        long count = 0;
        // Never waits: with no reply queued the count stays 0. A reply longer than the buffer
        // stays queued for the next read.
        for (; count < std::ssize(bytes) && !replies_.empty(); ++count) {
            bytes[count] = static_cast<std::uint8_t>(replies_.front());
            replies_.pop_front();
        }
        return count;
    }

    // The lock lets a call in progress finish; later ones see the flag and return -1. Nothing sets
    // it back, so plugging in again makes a new Companion.
    void unplug() {
        const std::scoped_lock lock(lock_);
        plugged_ = false;
    }

    // Needs no lock, as the ids do not change after construction.
    platform::UsbHostDevice host(int port) const { return {vendor_, product_, port}; }

    std::string report() {
        const std::scoped_lock lock(lock_);
        std::string text = Format("%04X:%04X opened=%d lines=%zu", vendor_, product_, opened_, lines_.size());
        for (const std::string& line : lines_) text += " [" + line + "]";
        return text;
    }

private:
    void reply(std::string_view text) { replies_.insert(replies_.end(), text.begin(), text.end()); }

    // Runs with lock_ already held by write. Each line that is not blank is recorded for report,
    // even one that gets no reply; a device of Kind::Other does nothing more than record.
    void answer(std::string line) {
        if (line.empty()) return;
        lines_.push_back(line);
        if (EqualsIgnoringCase(line, "*IDN?")) {
            if (kind_ == Kind::Demo) reply("Tuvel,Tuvel-07,DEMO0001,1.00\r\n");
            if (kind_ == Kind::Generator) reply(model_ + ",SN:GEN000002,V1.10,MODE:P\n");
            return;
        }
        if (kind_ != Kind::Demo) return;
        const auto words = SplitWords(line);
        if (words.size() == 2 && EqualsIgnoringCase(words[0], ":DEMo:PRESet")) play(ToUpper(words[1]));
    }

    void play(std::string_view preset) {
        // An unknown preset matches no row and leaves both inputs alone. AMODE3 puts the 10 kHz
        // pulse on CH1 and lets CH2 keep its source, as its text is empty.
        for (const DemoSignals& signals : DemoPresets) {
            if (signals.preset != preset) continue;
            for (int input = 0; input < 2; ++input) {
                if (signals.inputs[input].empty()) continue;
                const auto words = SplitWords(signals.inputs[input]);
                auto parsed = ParseSource(words);
                if (!std::holds_alternative<Source>(parsed)) continue;
                const Source source = std::get<Source>(parsed);
                fpga_.changeFrontEnd([&](FrontEnd& frontEnd) { frontEnd.connect(input, source); });
            }
        }
    }

    Kind kind_;
    std::uint16_t vendor_, product_;
    std::string model_;
    CaptureFpga& fpga_;
    std::mutex lock_;  // for what follows
    bool plugged_ = true;
    termios settings_{};
    std::string received_;
    std::deque<char> replies_;
    std::vector<std::string> lines_;
    int opened_ = 0;  // times the instrument set the line up
};

class Companions {
public:
    // Both callbacks capture this, so the object must outlive every call that the board and the
    // system make.
    Companions(Board& board, CaptureFpga& fpga, OperatingSystem& system) : board_(board), fpga_(fpga) {
        board.addCommand("companion", [this](Arguments words) { return command(words); });
        system.setUsbHostDevices([this] { return devices(); });
    }

private:
    struct Plugged {
        std::shared_ptr<Companion> device;
        int port;
    };

    std::vector<platform::UsbHostDevice> devices() {
        const std::scoped_lock lock(lock_);
        std::vector<platform::UsbHostDevice> list;
        for (const Plugged& p : plugged_) list.push_back(p.device->host(p.port));
        return list;
    }

    static std::string PortPath(int port) { return std::string(platform::AcmDevicePrefix) + std::to_string(port); }

    Reply command(Arguments words) {
        const std::scoped_lock lock(lock_);
        if (words.empty()) {
            std::string text;
            for (const Plugged& p : plugged_)
                text += Format("%sttyACM%d ", text.empty() ? "" : "; ", p.port) + p.device->report();
            return Ok(text);
        }
        if (words[0] == "unplug") {
            if (plugged_.empty()) return Error("nothing is plugged in");
            // detach goes by the path that attach was given, so it needs the port before the entry
            // is popped. The copy into retired_ comes before the pop too, or the last owner could
            // vanish while a handle is open.
            board_.detach(PortPath(plugged_.back().port));
            plugged_.back().device->unplug();
            retired_.push_back(plugged_.back().device);  // the instrument may still hold it
            plugged_.pop_back();
            return Ok();
        }
        if (words[0] != "plug" || words.size() < 2)
            return Error("companion plug generator|demo|VID:PID [model=TEXT], companion unplug");
        std::string model = "Tolva-M2";  // a model that the instrument drives
        // model= is accepted for each kind, but only the generator's identity reply uses it. Given
        // twice, the last one counts.
        for (const std::string_view word : words.subspan(2)) {
            const auto parts = Split(word, '=');
            if (parts.size() != 2 || parts[0] != "model" || parts[1].empty() || parts[1].size() > 40)
                return Error("a companion takes model=TEXT, not " + std::string(word));
            model = std::string(parts[1]);
        }
        Kind kind = Kind::Other;
        std::uint16_t vendor = CompanionVendor, product = 0;
        if (words[1] == "generator") {
            kind = Kind::Generator;
            product = GeneratorProduct;
        } else if (words[1] == "demo") {
            kind = Kind::Demo;
            product = DemoBoardProduct;
        } else {
            const auto ids = Split(words[1], ':');
            const auto parse = [](std::string_view hex) -> std::optional<std::uint16_t> {
                // Four digits at most fit 16 bits, so the cast below loses nothing: "7B" gives 7 *
                // 16 + 11 = 123.
                if (hex.empty() || hex.size() > 4) return std::nullopt;
                unsigned value = 0;
                for (const char c : hex) {
                    const int digit = std::isdigit(static_cast<unsigned char>(c))    ? c - '0'
                                      : std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                                     : -1;
                    if (digit < 0) return std::nullopt;
                    value = value * 16 + static_cast<unsigned>(digit);
                }
                return static_cast<std::uint16_t>(value);
            };
            const auto v = ids.size() == 2 ? parse(ids[0]) : std::nullopt;
            const auto p = ids.size() == 2 ? parse(ids[1]) : std::nullopt;
            if (!v || !p) return Error("a companion is generator, demo or VID:PID in hexadecimal");
            vendor = *v;
            product = *p;
            // Ids typed out get the behaviour of the device they name: F0E1:710B answers as the
            // generator does.
            kind = vendor == CompanionVendor && product == GeneratorProduct   ? Kind::Generator
                   : vendor == CompanionVendor && product == DemoBoardProduct ? Kind::Demo
                                                                              : Kind::Other;
        }
        // Takes the lowest port that no plugged device holds: with 0 and 1 in use, port 2. When
        // all are held the loop ends at AcmPortCount, which the check after it refuses.
        int port = 0;
        while (port < platform::AcmPortCount &&
               std::ranges::any_of(plugged_, [&](const Plugged& p) { return p.port == port; }))
            ++port;
        if (port == platform::AcmPortCount) return Error("every ttyACM port is taken");
        auto device = std::make_shared<Companion>(kind, vendor, product, model, fpga_);
        // The board is given a reference, so the device must stay alive at this address; the
        // shared_ptr stored next sees to that, even when plugged_ reallocates.
        board_.attach(PortPath(port), *device);
        plugged_.push_back({device, port});
        return Ok(Format("ttyACM%d", port));
    }

    Board& board_;
    CaptureFpga& fpga_;
    std::mutex lock_;  // for what follows
    std::vector<Plugged> plugged_;
    // Not emptied, so a retired device lasts as long as this object.
    std::vector<std::shared_ptr<Companion>> retired_;
};

}  // namespace

void AttachCompanions(Board& board, CaptureFpga& fpga, OperatingSystem& system) {
    board.add<Companions>(board, fpga, system);
}

}  // namespace sim
