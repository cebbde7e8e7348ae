// The plug-in logic-analyzer module: its identity and straps, the probe and its serial buses, the digital capture that
// follows the main sequencer, the readout through the data port, and the digital trigger. It knows only what the
// instrument writes to its registers.
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "sim/board.h"
#include "sim/capture/fpga.h"
#include "sim/capture/register_file.h"
#include "sim/logic/logic_inputs.h"

namespace sim {

// The identification that a probe made for this instrument carries in its memory.
inline constexpr std::string_view BoardProbeTag = "[DSO-4LA][0100]";

class LogicModule {
public:
    LogicModule(Board& board, CaptureFpga& fpga);

    // Bench side.
    void connect(int channel, Source source);
    void insertProbe(int channels, std::optional<std::string> tag);
    void removeProbe();
    void setSkew(int channel, double seconds) {
        change([&] { skews_[channel] = seconds; });
    }
    void setPodError(int pod, double volts) {
        change([&] { podErrors_[pod] = volts; });
    }
    void setBusFault(bool fault) {
        change([&] { busFault_ = fault; });
    }
    int probeChannels();
    bool probeEnabled();
    // The threshold that a pod's converter was last set to, in volts; none before the first write.
    std::optional<double> podThreshold(int pod);

    // What fires the capture while the trigger flag word hands it to the module; none for an analog source. The
    // capture asks it under its own lock, and so gives the CAL output's volts.
    std::optional<Trigger> trigger(double calVolts);

    // The register windows, by byte offset from the base of PeriphRegs.
    std::uint32_t load(std::uint32_t offset, int width);
    void store(std::uint32_t offset, int width, std::uint32_t value);

private:
    class Window;

    template <class Change>
    void change(Change&& action) {
        {
            const std::scoped_lock lock(lock_);
            action();
            lines_.reset();
        }
        fpga_.changeFrontEnd([](FrontEnd&) {});
    }
    // The lines as they are; the CAL output's volts are read from the capture unless given.
    std::shared_ptr<const DigitalLines> lines(std::optional<double> calVolts = std::nullopt);
    std::shared_ptr<const DigitalLines> makeLines() const;
    void probeTransfer(int bus);
    std::uint32_t nextData();
    void fillBurst();

    Board& board_;
    CaptureFpga& fpga_;
    std::recursive_mutex lock_;  // for what follows; never held while calling the capture FPGA
    RegisterFile registers_{platform::PeriphRegs.size};
    std::array<Source, DigitalInputs> inputs_{};
    std::array<double, DigitalInputs> skews_{};
    std::array<double, platform::la::Pods> podErrors_{};
    std::array<std::optional<int>, platform::la::Pods> dacCodes_{};
    int probeChannels_ = 0;
    bool probeEnabled_ = false;
    bool busFault_ = false;
    std::array<std::array<std::uint8_t, 2 * platform::la::ProbeMemoryWords>, 2> probeMemory_{};
    std::array<std::uint8_t, 2> memoryPointer_{};
    std::shared_ptr<const DigitalLines> lines_;  // null when out of date

    // The read burst under way.
    std::int64_t burstAddress_ = 0, burstStep_ = 1;
    std::vector<DigitalSample> burst_;
    std::size_t burstNext_ = 0;
    int burstWords_ = 0;  // words given since the burst started; a burst gives at most MostWordsPerBurst
};

void AddLogicCommands(Board& board, LogicModule& module);

}  // namespace sim
