// The capture side of the simulated board, worked through its registers and devices alone, on a clock that the test
// moves. It starts at 100 mV/div with 10,000 samples at 100 MSa/s, in normal sweep on a rising edge of CH1 at 0 V.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "base/casts.h"
#include "sim/capture/devices.h"
#include "sim/capture/input_commands.h"
#include "sim/capture/readout.h"
#include "sim/physical_memory.h"

namespace fpga = platform::fpga;
using Codes = std::vector<std::uint8_t>;

// Builds a simulated board, brings it to a known state and drives it by register stores, device
// requests and bench commands. A test sets a signal, calls captures(), which arms and moves the
// clock on, then samples(), which has the copy engine bring the codes into memory. Time stands
// still unless now is changed. The switch word and the record length are also kept here, so change
// them through setSwitch() and setLength() to stay in step with the board.
class CaptureRig {
public:
    static constexpr int Length = 10'000;
    static constexpr int Centre = Length / 2 - 1;
    static constexpr int DacZero = 5800;

    explicit CaptureRig(int channels = 4) : board(channels) {
        sim::AttachPhysicalMemory(board);
        board.attach(platform::DispCtrlRegs.base, platform::DispCtrlRegs.size,
                     board.add<sim::Memory>(platform::DispCtrlRegs.size));
        // The clock lambda holds this, so the rig must stay at the address where it was built.
        capture = &board.add<sim::CaptureFpga>(board, [this] { return now; });
        sim::AttachCaptureDevices(board, *capture);
        sim::AddInputCommands(board, *capture);
        board.add<sim::MemoryWindow>(board, *capture);
        board.add<sim::CopyEngine>(board, *capture);

        for (int channel = 0; channel < 4; ++channel) {
            setRange(channel, platform::io::Attenuator::By10, platform::dvga::Gain::Mv10);
            setDac(platform::io::PositionControl[channel], DacZero);
            // Two channels share a converter: channel 3 goes to device 1, input 1. The register
            // address fills the upper 16 bits and the value the lower 16.
            send(platform::AdcDevices[channel / 2], platform::AdcWriteRequest,
                 platform::adc::GainAddress[channel % 2] << 16 | 256 << 7);
            write(fpga::TrigLevel[channel], 128);
            write(fpga::TrigHysteresis[channel], 10);
        }
        write(fpga::ClockMode, 3);
        // In this clock mode the rate is 200 MSa/s over the divider: 2 gives 100 MSa/s, 20,000
        // gives 10 kSa/s.
        write(fpga::ClockDivider, 2);
        write(fpga::CommonDelay, -83);
        setLength(Length);
    }

    template <class T, class Value>
    void write(platform::Register<T> reg, Value value, platform::RegisterWindow window = platform::FpgaRegs) {
        board.store(window.base + reg.offset, sizeof(T), static_cast<std::uint32_t>(value));
    }
    template <class T>
    std::uint32_t read(platform::Register<T> reg, platform::RegisterWindow window = platform::FpgaRegs) {
        return board.load(window.base + reg.offset, sizeof(T));
    }
    void send(std::string_view device, std::uint32_t request, std::uint32_t word) {
        ASSERT_EQ(board.open(device)->requestWith(request, word), 0);
    }
    void bench(std::string_view command) {
        const sim::Reply reply = board.execute(command);
        ASSERT_TRUE(reply.ok) << command << ": " << reply.text;
    }

    void setSwitch(platform::BitField field, auto value) {
        // All switches travel in one word, so the field is changed in the kept copy; sending the
        // field alone would reset the others.
        field.set(ioControl_, value);
        send(platform::IoFpgaDevice, platform::io::ControlRequest, ioControl_);
    }
    // Leaving out the bandwidth sets it back to 300 MHz, even if an earlier call chose 20 MHz.
    void setRange(int channel, platform::io::Attenuator attenuator, platform::dvga::Gain gain,
                  platform::dvga::Bandwidth bandwidth = platform::dvga::Bandwidth::MHz300) {
        setSwitch(platform::io::AttenuatorField(channel), attenuator);
        send(platform::DvgaDevices[channel], platform::DvgaWriteRequest, Index(gain) | Index(bandwidth) << 6);
    }
    void setDac(platform::io::StateControl dac, int value) {
        send(platform::IoFpgaDevice, platform::io::StateControlRequests[Index(dac)],
             Index(dac) << 16 | (value & 0xFFFF));
    }
    void setLength(int samples) {
        length_ = samples;
        // The register holds the number of 1,024-sample blocks less one: 10,000 samples give 9, a
        // ring of 10,240. Pass whole thousands, since 1,500 would give 0, a ring shorter than the
        // record.
        write(fpga::RingBlocks, samples / 1000 - 1);
        write(fpga::PreTrigger, -samples / 2);
        write(fpga::PostTrigger, -samples / 2);
    }
    void loadBitstream(const std::string& name) {
        board.open(platform::PartialBitstreamSwitch)->write(AsBytes("1\n"));
        ASSERT_GT(board.open(platform::FpgaConfigDevice)->write(AsBytes("dso-bitstream " + name + "\n")), 0);
    }

    // Stepped goes with each command sent here; a test that wants free running writes Control
    // itself.
    void command(Flags<fpga::ControlBit> bits) { write(fpga::Control, (bits | fpga::ControlBit::Stepped).bits()); }
    Flags<fpga::StatusBit> status() { return Flags<fpga::StatusBit>::fromBits(read(fpga::Status)); }

    // Arms, and says whether a record came within a few seconds.
    bool captures(Flags<fpga::ControlBit> mode = {}) {
        command(mode | fpga::ControlBit::Arm);
        // An uneven step, so that successive records meet a periodic signal at different phases:
        // it is 30,123,456.789 cycles of 10 MHz.
        now += 3.0123456789L;
        return status().test(fpga::StatusBit::RecordReady);
    }

    // By the copy engine, from the newest segment.
    Codes samples(int channel, int first = 0, int count = 0, int step = 1) {
        return segmentSamples(read(fpga::NewestSegmentBase), channel, first, count, step);
    }
    // The same from the segment at a base.
    Codes segmentSamples(std::uint32_t base, int channel, int first = 0, int count = 0, int step = 1) {
        const auto block = *board.allocate(count ? count : length_);
        const auto set = [&](auto reg, std::uint32_t value) { write(reg, value, platform::DispCtrlRegs); };
        set(platform::readout::CopyDestination, block.address);
        set(platform::readout::CopyLength, block.bytes.size());
        set(platform::readout::CopyBank, channel);
        set(platform::readout::CopySegmentBase, base);
        set(platform::readout::CopyRingBlocks, read(fpga::RingBlocks));
        set(platform::readout::CopyFirst, first);
        set(platform::readout::CopyStep, step);
        set(platform::readout::CopyStart, 1);
        // Nothing waits after CopyStart, so the copy has to be complete when that store returns.
        // The codes are taken out before the block is released.
        const Codes codes(block.bytes.begin(), block.bytes.end());
        board.release(block.bytes.data());
        return codes;
    }

    sim::Time now = 100;
    sim::Board board;
    sim::CaptureFpga* capture;

private:
    std::uint32_t ioControl_ = 0;
    int length_ = 0;
};
