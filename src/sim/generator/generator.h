// The two-output waveform generator: its registers in PeriphRegs, its analog stages, and the wires from its sockets
// to the channel inputs (`wire GEN1 CH1`, `fault GEN1`).
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/board.h"
#include "sim/capture/fpga.h"
#include "sim/generator/device_under_test.h"
#include "sim/generator/output_shape.h"

namespace sim {

// The level stages of an output, by its two range bits, for the waveforms and for noise.
struct LevelStage {
    double referenceVolts;  // the amplitude at referenceCode
    double referenceCode;
    double codesPerVolt;
    double noiseReferenceCode;
    double noiseCodesPerVolt;
    double offsetZeroCode;  // of the offset DAC, at 0 V
    double offsetCodesPerVolt;
};
const LevelStage& LevelStageOf(bool smallRange, bool largeRange);

class WaveformGenerator : public AddressRange {
public:
    WaveformGenerator(Board& board, CaptureFpga& fpga, CaptureFpga::Clock clock);

    std::uint32_t load(std::uint32_t offset, int width) override;
    void store(std::uint32_t offset, int width, std::uint32_t value) override;

    // An output as its registers now describe it.
    GeneratorPlan plan(int output);
    // What it puts on an open input, its fault included.
    Shape openVolts(int output);
    // Drives `input` directly and `output` through a network, both unloaded; a null network takes them off.
    void connectNetwork(int output, int inputChannel, int outputChannel, Network network);

private:
    struct Wire {
        int channel;
        bool fiftyOhms;
        std::shared_ptr<const Shape> driven;  // what it last put on the channel
        bool underTest = false;               // a side of the device under test
        Network network;                      // between the output and the channel, when there is one
    };
    struct Output {
        std::vector<std::uint16_t> carrier = std::vector<std::uint16_t>(platform::gen::LargestCarrierTable);
        std::vector<std::uint16_t> modulation = std::vector<std::uint16_t>(platform::gen::LargestModTable);
        std::uint32_t carrierAddress = 0;
        std::uint32_t modAddress = 0;
        std::uint32_t periodAddress = 0;
        Time start = 0;
        GeneratorPlan played;
        std::shared_ptr<const Shape> shape = std::make_shared<const Shape>(ConstantShape(0));
        std::vector<Wire> wires;
        double faultGain = 1;
        double faultOffset = 0;  // V
    };

    std::uint32_t reg(platform::Register<std::uint32_t> reg) const;
    GeneratorPlan planOf(int output) const;
    void rebuild(int output);
    void drive(Output& output);
    Reply wire(Arguments words, const CommandHandler& others);
    Reply fault(Arguments words, const CommandHandler& others);

    CaptureFpga& fpga_;
    CaptureFpga::Clock clock_;
    int channelCount_;
    std::mutex lock_;  // for what follows
    std::vector<std::uint8_t> registers_;
    std::array<Output, platform::gen::OutputCount> outputs_;
};

}  // namespace sim
