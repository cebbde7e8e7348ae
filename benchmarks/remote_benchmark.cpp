// Remote control on the running program, each beside a bare loopback peer in the same run that does nothing but answer:
// queries a second from one client while the scope runs, against an echo of the same lines; and the transfer of a
// 10M-point record, running and held by a stopped scope, against a socket that sends the same bytes from memory. Both
// peers are read by the same client. The board's share of a transfer is the making of the record's samples, measured
// alone beside them.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "base/text.h"
#include "platform/sockets.h"
#include "sim/capture/record.h"
#include "system/instrument.h"

namespace {

constexpr int LongRecord = 10'000'000;
constexpr std::size_t LongBlockBytes = 2 * std::size_t{LongRecord};
constexpr platform::PeerTime PeerLimit = std::chrono::seconds(30);
constexpr platform::PeerTime AcceptLimit = std::chrono::seconds(5);

Instrument& RunningScope() {
    static Instrument scope(Instrument::Options{.speed = 1, .script = {"signal CH1 sine freq=1e3 vpp=2"}});
    return scope;
}

// Answers each line that comes with its reply, from a thread of its own, until its client hangs up. The reply is a
// head, then a piece sent again and again, then a tail, so that a long reply can come from memory that stays in the
// cache, as the program's own pieces do.
class BarePeer {
public:
    struct Reply {
        std::string head;
        std::string piece;
        std::size_t pieces = 0;
        std::string tail;
    };

    explicit BarePeer(Reply reply)
        : listener_(platform::Listener::onTcp("127.0.0.1", 0).value()), reply_(std::move(reply)) {
        thread_ = std::thread([this] { serve(); });
    }
    ~BarePeer() { thread_.join(); }
    int port() const { return listener_.port(); }

private:
    void serve() {
        auto stream = listener_.accept(AcceptLimit);
        if (!stream) return;
        while (const auto line = stream->receiveLine(PeerLimit, 1 << 16)) {
            if (!stream->send(reply_.head, PeerLimit)) return;
            for (std::size_t i = 0; i < reply_.pieces; ++i) {
                if (!stream->send(reply_.piece, PeerLimit)) return;
            }
            if (!stream->send(reply_.tail, PeerLimit)) return;
        }
    }

    platform::Listener listener_;
    Reply reply_;
    std::thread thread_;
};

void QueriesWhileRunning(benchmark::State& state) {
    ScpiClient& client = RunningScope().scpi();
    client.set("RUN;:ACQuire:POINts 10000");
    const std::string version = client.query("SYSTem:VERSion?");
    for (auto _ : state) benchmark::DoNotOptimize(client.query("SYSTem:VERSion?"));
    state.counters["queries_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(QueriesWhileRunning)->Unit(benchmark::kMicrosecond)->MinTime(2)->UseRealTime();

void BareLoopbackEcho(benchmark::State& state) {
    BarePeer peer({.head = RunningScope().scpi().query("SYSTem:VERSion?") + "\n"});
    {
        ScpiClient client(peer.port());
        for (auto _ : state) benchmark::DoNotOptimize(client.query("SYSTem:VERSion?"));
    }
    state.counters["queries_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BareLoopbackEcho)->Unit(benchmark::kMicrosecond)->MinTime(2)->UseRealTime();

// Transfers of the record of CH1 at 10M points, while the scope runs or from a record held by a stopped scope. While
// running, each query waits for the board to capture a new record of 10M points in its own time before it is read,
// which is the board's part, not the program's.
enum class Scope : bool { Running, Stopped };

void TransferLongRecords(benchmark::State& state, Scope scope) {
    ScpiClient& client = RunningScope().scpi();
    client.set("RUN;:ACQuire:POINts 10000000;:HEADer ON");
    std::string header;
    client.write("ACQuire1:MEMory?");
    client.readBlock(&header);  // the first one waits for a record of that length
    if (scope == Scope::Stopped) client.set("STOP");
    for (auto _ : state) {
        client.write("ACQuire1:MEMory?");
        benchmark::DoNotOptimize(client.readBlock(&header));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LongBlockBytes));
    client.set("RUN;:ACQuire:POINts 10000");
}

void Transfer10MPoints(benchmark::State& state) { TransferLongRecords(state, Scope::Running); }
BENCHMARK(Transfer10MPoints)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void Transfer10MPointsHeld(benchmark::State& state) { TransferLongRecords(state, Scope::Stopped); }
BENCHMARK(Transfer10MPointsHeld)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same reply as the transfer's, header and block, from memory: the block is one piece that stays in the cache,
// sent again and again.
void BareLoopbackBlock(benchmark::State& state) {
    constexpr std::size_t Piece = 100'000;
    static_assert(LongBlockBytes % Piece == 0);
    const std::string length = std::to_string(LongBlockBytes);
    std::string head(1000, 'h');  // about the length of the keyed header
    head += "#" + std::to_string(length.size()) + length;
    BarePeer peer(
        {.head = std::move(head), .piece = std::string(Piece, '\x5a'), .pieces = LongBlockBytes / Piece, .tail = "\n"});
    {
        ScpiClient client(peer.port());
        for (auto _ : state) {
            client.write("ACQuire1:MEMory?");
            benchmark::DoNotOptimize(client.readBlock());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LongBlockBytes));
}
BENCHMARK(BareLoopbackBlock)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The board's part of a transfer: the samples of 10M points of the same 1 kHz sine, made a piece of 64k at a time as
// the transfer reads them.
void BoardSamplesOfTransfer(benchmark::State& state) {
    constexpr std::size_t Piece = 64 * 1024;
    const auto source = std::get<sim::Source>(sim::ParseSource(SplitWords("sine freq=1e3 vpp=2")));
    sim::Sampling sampling{.interval = 1e-8};
    sampling.channels[0] = {std::make_shared<const sim::Waveform>(sim::LowPass(*source.shape, 100e6)), 25, 128, 0.4};
    const sim::Record record{.stretches = {{0, 0, std::make_shared<const sim::Sampling>(sampling)}}};
    std::vector<std::uint8_t> codes(Piece);
    for (auto _ : state) {
        for (std::int64_t first = 0; first < LongRecord; first += Piece) record.read(0, first, 1, codes);
        benchmark::DoNotOptimize(codes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LongBlockBytes));
}
BENCHMARK(BoardSamplesOfTransfer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
