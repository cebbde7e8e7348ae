// What it costs the board to make a channel's samples from the generator's registers, beside the plain sine source
// of the bench, both read as 10M-point records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/text.h"
#include "platform/board/generator_registers.h"
#include "platform/board/registers.h"
#include "sim/capture/record.h"
#include "sim/generator/generator.h"

namespace {

namespace gen = platform::gen;

constexpr int Samples = 10'000'000;
constexpr int ChunkSamples = 1'000'000;  // read as the copy engine does, a block at a time

struct GeneratorBoard {
    sim::Board board{4};
    sim::CaptureFpga& fpga = board.add<sim::CaptureFpga>(board, [] { return sim::Time{1}; });
    sim::WaveformGenerator& generator = board.add<sim::WaveformGenerator>(board, fpga, [] { return sim::Time{1}; });
};

// A 1 kHz sine of 1 Vpp, as the instrument's driver writes it, then stopped so that the next one starts anew.
sim::GeneratorPlan ProgrammedSine(GeneratorBoard& bench) {
    sim::Board& board = bench.board;
    const auto write = [&](platform::Register<std::uint32_t> reg, std::uint32_t value) {
        board.store(platform::PeriphRegs.base + reg.offset, 4, value);
    };
    constexpr int Points = 10000;
    write(gen::CarrierAddress[0], 0);
    for (int i = 0; i < Points; ++i) {
        write(gen::CarrierData[0],
              static_cast<std::uint32_t>((std::sin(6.2831854820251465 * i / Points) + 1) * gen::CodesPerAmplitude / 2) +
                  820);
    }
    write(gen::CarrierLength[0], (Points - 1) << gen::CarrierLengthShift);
    write(gen::AmplitudeCode[0], 34406 + static_cast<std::uint32_t>((1 - 0.16) / 1.43 * 14746));
    write(gen::OffsetCode[0], 32100);
    write(gen::CarrierIncrementLow[0], 214748364);
    write(gen::Enable, 1);
    write(gen::Run, 1);
    sim::GeneratorPlan plan = bench.generator.plan(0);
    write(gen::Run, 0);
    return plan;
}

void ReadRecord(benchmark::State& state, const sim::Shape& shape, GeneratorBoard* board) {
    sim::Sampling sampling{.interval = 1e-8, .divider = 2, .reduction = sim::Reduction::Drop};
    std::vector<std::uint8_t> codes(ChunkSamples);
    for (auto _ : state) {
        const sim::Shape made = board ? sim::GeneratorShape(ProgrammedSine(*board)) : shape;
        sampling.channels[0] = {std::make_shared<const sim::Waveform>(sim::LowPass(made, 100e6)), 200, 128, 0.4};
        const sim::Record record{.stretches = {{0, 0, std::make_shared<const sim::Sampling>(sampling)}}};
        for (int first = 0; first < Samples; first += ChunkSamples) record.read(0, first, 1, codes);
        benchmark::DoNotOptimize(codes.data());
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}

void PlainSineRecord(benchmark::State& state) {
    const auto source = std::get<sim::Source>(sim::ParseSource(SplitWords("sine freq=1e3 vpp=1")));
    ReadRecord(state, *source.shape, nullptr);
}
BENCHMARK(PlainSineRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

// The registers are written and the output made anew for every record, so the cost of both is counted.
void GeneratorSineRecord(benchmark::State& state) {
    GeneratorBoard board;
    ReadRecord(state, {}, &board);
}
BENCHMARK(GeneratorSineRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
