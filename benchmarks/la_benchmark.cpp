// A digital record of a million samples through the seam between instrument and board: read out of the module's
// data port, placed on the columns and loaded into the display controller's digital table. The baseline reads the
// same number of words from plain memory on the same bus.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/board/la_registers.h"
#include "sim/capture/readout.h"
#include "sim/logic/digital_display.h"
#include "sim/logic/logic_module.h"

namespace {

namespace la = platform::la;
namespace fpga = platform::fpga;

// Sets up a simulated board holding one captured digital record, then times moving it from the
// module's data port to the display controller's table. Bench does the whole capture in its
// constructor, so the timed loops only read and write registers or memory. Both benchmarks go
// through the same board's load call, and both count samples rather than words, so their rates
// compare directly. A word carries two samples, which makes 500,000 words.
constexpr int Samples = 1'000'000;
constexpr int Words = Samples / la::SamplesPerRead;

// The capture unit's clock is a lambda that holds this and reads now at each call, so a Bench must
// stay where it was built: a copy or move would leave the clock reading the old object.
struct Bench {
    Bench() {
        board.attach(platform::DispCtrlRegs.base, platform::DispCtrlRegs.size,
                     board.add<sim::Memory>(platform::DispCtrlRegs.size));
        capture = &board.add<sim::CaptureFpga>(board, [this] { return now; });
        module = &board.add<sim::LogicModule>(board, *capture);
        sim::AddLogicCommands(board, *module);
        board.add<sim::DigitalDisplay>(board);
        board.attach(PlainBase, Words * 4, board.add<sim::Memory>(Words * 4));
        board.execute("probe insert 16");
        board.execute("signal D0-D15 counter freq=3e6");
        write(platform::PeriphRegs, la::ProbeBusControl, la::ProbeEnable);
        write(platform::PeriphRegs, platform::periph::ModuleChannelEnable, la::DigitalCaptureOn);
        write(platform::FpgaRegs, fpga::ClockMode, 3);
        write(platform::FpgaRegs, fpga::ClockDivider, 2);
        // The register takes the number of blocks less one: 1,000,000 samples in blocks of 1000
        // give 999.
        write(platform::FpgaRegs, fpga::RingBlocks, Samples / 1000 - 1);
        // The counts are written as negative numbers in 32 bits: -500,000 becomes 4,294,467,296.
        // Half the record lies on each side of the trigger.
        write(platform::FpgaRegs, fpga::PreTrigger, static_cast<std::uint32_t>(-Samples / 2));
        write(platform::FpgaRegs, fpga::PostTrigger, static_cast<std::uint32_t>(-Samples / 2));
        write(platform::FpgaRegs, fpga::TrigFlags, static_cast<std::uint32_t>(fpga::TrigFlag::AutoSweep));
        // Arming comes after the clock, length and trigger settings, so that the capture starts
        // with them in place.
        write(platform::FpgaRegs, fpga::Control, (fpga::ControlBit::Arm | fpga::ControlBit::Stepped).bits());
        now += 5;
        // The value is dropped; the load is made for its effect on the board once the clock has
        // moved on.
        board.load(platform::FpgaRegs.base + fpga::Status.offset, 4);
    }

    template <class T>
    void write(platform::RegisterWindow window, platform::Register<T> reg, std::uint32_t value) {
        // The register's type sets the width of the access, so a 16-bit register is stored with
        // two bytes.
        board.store(window.base + reg.offset, sizeof(T), value);
    }
    template <class T>
    std::uint32_t read(platform::RegisterWindow window, platform::Register<T> reg) {
        return board.load(window.base + reg.offset, sizeof(T));
    }

    static constexpr platform::PhysicalAddress PlainBase = 0x40000000;
    sim::Time now = 100;
    sim::Board board{4};
    sim::CaptureFpga* capture;
    sim::LogicModule* module;
};

void BaselinePlainWords(benchmark::State& state) {
    Bench bench;
    std::vector<std::uint32_t> words(Words);
    for (auto _ : state) {
        for (int i = 0; i < Words; ++i) words[i] = bench.board.load(Bench::PlainBase + 4 * i, 4);
        benchmark::DoNotOptimize(words.data());
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK(BaselinePlainWords)->Unit(benchmark::kMillisecond)->UseRealTime();

// Read out in bursts, placed on the 750 columns, and loaded into the main table.
void DigitalRecordToDisplay(benchmark::State& state) {
    Bench bench;
    // The register holds a block number, and the read address counts in samples.
    const std::uint32_t base = bench.read(platform::FpgaRegs, fpga::NewestSegmentBase) * fpga::BlockSize;
    std::vector<std::uint16_t> samples(Samples);
    for (auto _ : state) {
        // The inner loop advances done by two per word, so Samples must be even: with one sample
        // left, words would be 0 and the loop would never end.
        for (int done = 0; done < Samples;) {
            const int words = std::min((Samples - done) / la::SamplesPerRead, la::MostWordsPerBurst);
            bench.write(platform::PeriphRegs, la::ReadStart, base + done);
            bench.write(platform::PeriphRegs, la::ReadStep, 1);
            bench.write(platform::PeriphRegs, la::ReadEnable, 1);
            for (int word = 0; word < words; ++word) {
                // Successive loads of the same address step through the record, the earlier sample
                // in the low half. An extra or missing load would shift the samples after it.
                const std::uint32_t pair = bench.read(platform::PeriphRegs, la::DataPort);
                samples[done++] = static_cast<std::uint16_t>(pair);
                samples[done++] = static_cast<std::uint16_t>(pair >> 16);
            }
            bench.write(platform::PeriphRegs, la::ReadEnable, 0);
        }
        const auto window = la::MainDigitalWindow;
        bench.write(platform::DispCtrlRegs, window.firstSample, 0);
        // The bounds are inclusive, so a million samples fall on 750 columns, about 1333 to a
        // column. The window is set before the load starts.
        bench.write(platform::DispCtrlRegs, window.lastSample, Samples - 1);
        bench.write(platform::DispCtrlRegs, window.firstColumn, 0);
        bench.write(platform::DispCtrlRegs, window.lastColumn, 749);
        bench.write(platform::DispCtrlRegs, la::TableLoad, 0);
        bench.write(platform::DispCtrlRegs, la::TableLoad, la::TableLoadStart);
        // Packs pairs in the order the port gave them: 0x0001 then 0x0002 becomes 0x00020001. The
        // second sample is widened before the shift, as shifting it as an int could reach the sign
        // bit.
        for (int i = 0; i < Samples; i += 2)
            bench.write(platform::DispCtrlRegs, la::TableData, samples[i] | std::uint32_t{samples[i + 1]} << 16);
        bench.write(platform::DispCtrlRegs, la::TableLoad, 0);
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK(DigitalRecordToDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
