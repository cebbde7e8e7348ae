// The program's own passes over every sample of a screen update with four channels at 1M points, beside a plain copy
// of the same bytes: widening the readout into the 16-bit records, narrowing records that a stage has changed back into
// the readout, and the narrowing of records that no stage has changed, which is left out.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "scope/acq/sample_ops.h"
#include "scope/hw/readout_transfer.h"

namespace {

constexpr int Channels = 4;
constexpr int Samples = 1'000'000;

// Four channels' readout and records, with a signal in them.
struct Update {
    std::array<std::vector<std::uint8_t>, Channels> bytes;
    std::array<std::vector<Code>, Channels> records;
    ReadoutBuffer readout;
    std::array<const std::int16_t*, MaxChannels> samples{};

    Update() {
        for (int channel = 0; channel < Channels; ++channel) {
            bytes[channel].resize(SampleCapacity);
            for (int i = 0; i < SampleCapacity; ++i) bytes[channel][i] = static_cast<std::uint8_t>(i * 7 + channel);
            records[channel].assign(SampleCapacity, 0);
            readout.data[channel] = bytes[channel];
            samples[channel] = records[channel].data();
        }
        readout.listChannels(AllChannelsMask);
        readout.length = Samples;
    }
};

void BaselineCopyRecords(benchmark::State& state) {
    Update update;
    std::array<std::vector<std::uint8_t>, Channels> copies;
    for (auto& copy : copies) copy.resize(Samples);
    for (auto _ : state) {
        for (int channel = 0; channel < Channels; ++channel)
            std::memcpy(copies[channel].data(), update.bytes[channel].data(), Samples);
        benchmark::DoNotOptimize(copies.data());
    }
    state.SetBytesProcessed(state.iterations() * Channels * Samples);
}
BENCHMARK(BaselineCopyRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

void WidenRecords(benchmark::State& state) {
    Update update;
    for (auto _ : state) {
        for (int channel = 0; channel < Channels; ++channel)
            Acq_WidenSamplesNeon(std::span(update.records[channel]).first(Samples), update.readout.samples(channel));
        benchmark::DoNotOptimize(update.records.data());
    }
    state.SetBytesProcessed(state.iterations() * Channels * Samples);
}
BENCHMARK(WidenRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// `unchanged`: the records are noted as the readout widened, as the plain channel stage notes them.
void NarrowRecords(benchmark::State& state) {
    const bool unchanged = state.range(0) != 0;
    Update update;
    for (auto _ : state) {
        if (unchanged) {
            for (int channel = 0; channel < Channels; ++channel)
                Hw_NoteWidened(update.readout, channel, std::span(update.records[channel]).first(Samples));
        }
        benchmark::DoNotOptimize(Hw_ConvertSamples16To8(update.readout, AllChannelsMask, update.samples, Samples));
    }
    state.SetBytesProcessed(state.iterations() * Channels * Samples);
}
BENCHMARK(NarrowRecords)->ArgName("unchanged")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
