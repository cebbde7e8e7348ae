// Decoding the million-sample held copy of a long record, for UART at 1 Mbit/s, I2C at 400 kHz and CAN at 500 kbit/s,
// each from the 8-bit samples to the packets, against one plain histogram pass over the same samples. The figure is
// each decode in at most 5 ms; "ratio" is the decode's time over the plain pass's.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <random>

#include "scope/bus/bus_decoders.h"
#include "unit/bus/traffic.h"

namespace {

// Builds noisy 8-bit samples of three kinds of bus traffic and times the decoders over them.
// Uart(), I2c() and Can() draw their bytes from fixed seeds and state how many packets the lines
// carry. DecodeAgainstPlainPass() times a histogram and then Decode() in the same iteration, and
// at the end compares the packets found with that number. The traffic is built before the timed
// loop, so making it is not measured. At HeldRate the samples span 100 ms, and a line's frames
// have to fit in that time.
constexpr int HeldSamples = 1'000'000;
constexpr double HeldRate = 10e6;  // a 10M record of 1 s at 10 MSa/s, thinned to its overview
constexpr int Threshold = 128;

// The seed sets the noise, so the two I2C lines get different seeds. The iterator pair narrows
// each 16-bit sample to 8 bits modulo 256, so levels and noise must stay within 0 to 255 or a
// sample would wrap to the other side of the threshold.
std::vector<std::uint8_t> Codes(const traffic::Track& track, unsigned seed) {
    const traffic::Analog analog{.rate = HeldRate, .rise = 30e-9, .noise = 2, .seed = seed};
    const std::vector<std::int16_t> samples = traffic::Sample(track, analog, HeldSamples);
    return {samples.begin(), samples.end()};
}

// Bursts of frames with idle between them, as much as the event lists hold.
struct Traffic {
    // One line for UART and CAN, two for I2C with SCL first; Decode() relies on that order and has
    // room for two.
    std::vector<std::vector<std::uint8_t>> lines;
    int packets = 0;
};

Traffic Uart() {
    std::mt19937 random(1);
    const traffic::UartLine uart{.bitTime = 1e-6};
    traffic::Track line(true);
    line.hold(true, 10e-6);
    for (int i = 0; i < 1500; ++i) {
        traffic::UartFrame(line, uart, random() & 0xFF);
        // About a third of the gaps are 50 us and the others 2 us, so frames come both in close
        // succession and after a pause.
        line.hold(true, (random() % 3 == 0 ? 50 : 2) * 1e-6);
    }
    return {{Codes(line, 1)}, 1500};
}

Traffic I2c() {
    std::mt19937 random(2);
    traffic::I2cBus bus;
    bus.idle(10e-6);
    for (int i = 0; i < 500; ++i) {
        bus.start();
        // The mask clears the lowest bit of the address byte, which makes the transfer a write.
        // With the five data bytes this is one packet of six bytes from start to stop, hence 500
        // packets and not 3000.
        bus.byte(random() & 0xFE, true);
        for (int k = 0; k < 5; ++k) bus.byte(random() & 0xFF, true);
        bus.stop();
        bus.idle(40e-6);
    }
    return {{Codes(bus.scl, 1), Codes(bus.sda, 2)}, 500};
}

Traffic Can() {
    std::mt19937 random(3);
    traffic::Track line(false);
    line.hold(false, 40e-6);
    for (int i = 0; i < 280; ++i) {
        traffic::CanFrame frame{.id = static_cast<unsigned>(random() & 0x7FF)};
        for (int k = 0; k < 8; ++k) frame.data.push_back(random() & 0xFF);
        traffic::CanBits(line, traffic::CanWire(frame), 2e-6, true);
        // At 2 us a bit, 60 us is 30 bit times of idle between frames.
        line.hold(false, 60e-6);
    }
    return {{Codes(line, 1)}, 280};
}

std::array<int, 256> Histogram(std::span<const std::uint8_t> samples) {
    std::array<int, 256> counts{};
    for (const std::uint8_t sample : samples) ++counts[sample];
    return counts;
}

int Decode(benchmark::State& state, const Traffic& traffic, BusType type, std::array<LineEdges, 2>& edges,
           BusDecodeResult& result) {
    // The decoders work on edges, not samples, so the threshold pass comes first and is part of
    // the measured time.
    for (std::size_t i = 0; i < traffic.lines.size(); ++i) Bus_AnalogEdges(traffic.lines[i], Threshold, edges[i]);
    switch (type) {
    // 10 MSa/s at 1 Mbit/s gives 10 samples a bit, and CAN at 500 kbit/s gets 20. I2C needs no
    // rate, since its clock line marks the bits.
    case BusType::Uart: Bus_DecodeUart(&edges[0], nullptr, {.samplesPerBit = HeldRate / 1e6}, result); break;
    case BusType::I2c: Bus_DecodeI2c(edges[0], edges[1], result); break;
    case BusType::Can: Bus_DecodeCan(edges[0], {.samplesPerBit = HeldRate / 500e3}, result); break;
    default: state.SkipWithError("no such bus"); break;
    }
    return static_cast<int>(result.packets.size());
}

void DecodeAgainstPlainPass(benchmark::State& state, const Traffic& traffic, BusType type) {
    using Clock = std::chrono::steady_clock;
    // Declared outside the loop so that storage they hold can carry over between iterations.
    std::array<LineEdges, 2> edges;
    BusDecodeResult result;
    Clock::duration plain{}, decode{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const auto& line : traffic.lines) benchmark::DoNotOptimize(Histogram(line));
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(Decode(state, traffic, type, edges, result));
        const auto end = Clock::now();
        plain += middle - start;
        decode += end - middle;
    }
    // Sees the result of the last iteration. A decoder that drops frames would do less work and
    // look faster, so a wrong count is reported as an error.
    if (static_cast<int>(result.packets.size()) != traffic.packets) state.SkipWithError("packets lost");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["decode_ms"] = std::chrono::duration<double, std::milli>(decode).count() / iterations;
    state.counters["plain_ms"] = std::chrono::duration<double, std::milli>(plain).count() / iterations;
    state.counters["ratio"] = std::chrono::duration<double>(decode) / std::chrono::duration<double>(plain);
    state.counters["packets"] = static_cast<double>(result.packets.size());
}

void UartDecode(benchmark::State& state) { DecodeAgainstPlainPass(state, Uart(), BusType::Uart); }
void I2cDecode(benchmark::State& state) { DecodeAgainstPlainPass(state, I2c(), BusType::I2c); }
void CanDecode(benchmark::State& state) { DecodeAgainstPlainPass(state, Can(), BusType::Can); }
// The time the library reports covers both passes of an iteration; the decode alone is in
// decode_ms.
BENCHMARK(UartDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(I2cDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CanDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
