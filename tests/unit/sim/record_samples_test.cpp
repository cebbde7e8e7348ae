// The board makes a record's samples a run at a time, and its noise apart from its arithmetic. The codes must not
// change by that: these digests were taken of records made one sample at a time, for every reduction, for plain and
// thinned reads, and a read in pieces of odd lengths must give the same codes as one read.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/text.h"
#include "sim/capture/record.h"

namespace {

std::uint64_t Digest(const std::vector<std::uint8_t>& codes) {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (const std::uint8_t code : codes) hash = (hash ^ code) * 1099511628211ull;
    return hash;
}

sim::Record RecordOf(const char* signal, sim::Reduction reduction) {
    const auto source = std::get<sim::Source>(sim::ParseSource(SplitWords(signal)));
    sim::Sampling sampling{.interval = 1e-8, .divider = 2, .reduction = reduction};
    sampling.channels[0] = {std::make_shared<const sim::Waveform>(sim::LowPass(*source.shape, 100e6)), 200, 128, 0.4};
    return {.stretches = {{0, 0, std::make_shared<const sim::Sampling>(sampling)}}, .serial = 5};
}

constexpr std::int64_t FirstSample = 12345;
constexpr std::size_t Samples = 100'003;

TEST(RecordSamples, CodesAreThoseOfTheSampleBySampleBoard) {
    const struct {
        const char* signal;
        int reduction;
        int step;
        std::uint64_t digest;
    } cases[] = {
        {"sine freq=1e3", 0, 1, 0x5b1f5439328768f5ull},
        {"sine freq=1e3", 0, 3, 0xe06aa0606dd987edull},
        {"sine freq=1e3", 0, 1000, 0x97ff0985dc4f8b42ull},
        {"sine freq=1e3", 1, 1, 0x81e786e920e8aeffull},
        {"sine freq=1e3", 1, 3, 0x0e9482339bdf9c2full},
        {"sine freq=1e3", 1, 1000, 0xd9a89947b34304d0ull},
        {"sine freq=1e3", 2, 1, 0x3da22420169abe87ull},
        {"sine freq=1e3", 2, 3, 0x17e4fc2867eb5ee5ull},
        {"sine freq=1e3", 2, 1000, 0x43d56bc1701c41d1ull},
        {"sine freq=1.234e6 noise=0.01", 0, 1, 0xffadc4e66f3eb019ull},
        {"sine freq=1.234e6 noise=0.01", 0, 3, 0xafba60cfd5780f73ull},
        {"sine freq=1.234e6 noise=0.01", 0, 1000, 0x420a8180e2092d0eull},
        {"sine freq=1.234e6 noise=0.01", 1, 1, 0x61d1033cabca9786ull},
        {"sine freq=1.234e6 noise=0.01", 1, 3, 0xa909cb0340e4afb4ull},
        {"sine freq=1.234e6 noise=0.01", 1, 1000, 0x59bb0c242e714000ull},
        {"sine freq=1.234e6 noise=0.01", 2, 1, 0x0bfa5f23aa3590b9ull},
        {"sine freq=1.234e6 noise=0.01", 2, 3, 0x9bee9743a2bb2fbfull},
        {"sine freq=1.234e6 noise=0.01", 2, 1000, 0x590981ebc83b5ff7ull},
        {"square freq=2e5", 0, 1, 0x052d28ae04db17bcull},
        {"square freq=2e5", 0, 3, 0xb0298012aae02359ull},
        {"square freq=2e5", 0, 1000, 0x751cb8ecc4004230ull},
        {"square freq=2e5", 1, 1, 0xa43831dce1e79c2dull},
        {"square freq=2e5", 1, 3, 0x0ead651b41728cceull},
        {"square freq=2e5", 1, 1000, 0xea7182d873826ac4ull},
        {"square freq=2e5", 2, 1, 0xc428771df3b70c79ull},
        {"square freq=2e5", 2, 3, 0x93b97ac6684858ecull},
        {"square freq=2e5", 2, 1000, 0x0d02c3e24f0c7569ull},
        {"pulse freq=1e4 duty=10", 0, 1, 0xbb8113165030532full},
        {"pulse freq=1e4 duty=10", 0, 3, 0x355454fe64879bbaull},
        {"pulse freq=1e4 duty=10", 0, 1000, 0x46ed31b718f10960ull},
        {"pulse freq=1e4 duty=10", 1, 1, 0x7e044937c3c04ef5ull},
        {"pulse freq=1e4 duty=10", 1, 3, 0x7e1427607ac1b0aeull},
        {"pulse freq=1e4 duty=10", 1, 1000, 0xcf332c41ad4ffe64ull},
        {"pulse freq=1e4 duty=10", 2, 1, 0xbb79da5fbd600282ull},
        {"pulse freq=1e4 duty=10", 2, 3, 0x317588a5354c12d9ull},
        {"pulse freq=1e4 duty=10", 2, 1000, 0xd1dee3e707bf10d9ull},
        {"video", 0, 1, 0xe9c175d95e681d10ull},
        {"video", 0, 3, 0x8ac72071508ed614ull},
        {"video", 0, 1000, 0x7299979895ab8813ull},
        {"video", 1, 1, 0x172460c619db7d84ull},
        {"video", 1, 3, 0x670e4a165c4554fbull},
        {"video", 1, 1000, 0xa09408f1c715963eull},
        {"video", 2, 1, 0x76d66ee9e25b1d0dull},
        {"video", 2, 3, 0x8f305c15a1500ef4ull},
        {"video", 2, 1000, 0x222b60b7339f4a0aull},
        {"triangle freq=3e7", 0, 1, 0xeba9f8468e0a7c0cull},
        {"triangle freq=3e7", 0, 3, 0x218a4f81e6a53a91ull},
        {"triangle freq=3e7", 0, 1000, 0x6c9b66f48cb61bd0ull},
        {"triangle freq=3e7", 1, 1, 0x27c236164940837aull},
        {"triangle freq=3e7", 1, 3, 0x8d8ab21760b8a0edull},
        {"triangle freq=3e7", 1, 1000, 0x8e6f3b8fe67dd99eull},
        {"triangle freq=3e7", 2, 1, 0x6e66a7ce4e03e984ull},
        {"triangle freq=3e7", 2, 3, 0xc8e177bd99335f61ull},
        {"triangle freq=3e7", 2, 1000, 0x061f545f492a9cbfull},
        {"dc offset=0.1", 0, 1, 0x2646fbba8cb42ce7ull},
        {"dc offset=0.1", 0, 3, 0x41e5bc3f842040d5ull},
        {"dc offset=0.1", 0, 1000, 0xa8e71b8217a7ca18ull},
        {"dc offset=0.1", 1, 1, 0x30119b00380d79b2ull},
        {"dc offset=0.1", 1, 3, 0xc10749dbf06ed302ull},
        {"dc offset=0.1", 1, 1000, 0x7543b8f735d22e04ull},
        {"dc offset=0.1", 2, 1, 0xec9586e55fb96291ull},
        {"dc offset=0.1", 2, 3, 0xbfbb14944a3e2748ull},
        {"dc offset=0.1", 2, 1000, 0xce8f5e59c6744b21ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signal << ", reduction " << c.reduction << ", step " << c.step);
        const sim::Record record = RecordOf(c.signal, static_cast<sim::Reduction>(c.reduction));
        std::vector<std::uint8_t> codes(Samples);
        record.read(0, FirstSample, c.step, codes);
        EXPECT_EQ(Digest(codes), c.digest);
    }
}

TEST(RecordSamples, ReadInPiecesGivesTheSameCodes) {
    for (const char* signal : {"sine freq=1.234e6", "square freq=2e5"}) {
        const sim::Record record = RecordOf(signal, sim::Reduction::Drop);
        std::vector<std::uint8_t> whole(Samples), pieces(Samples);
        record.read(0, FirstSample, 1, whole);
        for (std::size_t done = 0, piece = 1; done < Samples; done += piece, piece = piece * 3 % 4099 + 1) {
            piece = std::min(piece, Samples - done);
            record.read(0, FirstSample + static_cast<std::int64_t>(done), 1, std::span(pieces).subspan(done, piece));
        }
        EXPECT_EQ(whole, pieces) << signal;
    }
}

}  // namespace
