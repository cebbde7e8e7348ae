// The board makes a record's samples a run at a time, and its noise apart from its arithmetic. The codes must not
// change by that: these digests were taken of records made one sample at a time, for every reduction, for plain and
// thinned reads, and a read in pieces of odd lengths must give the same codes as one read. They were taken again when
// the noise came to be hashed in 32-bit lanes from each sample's number: the same distribution, another realisation.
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
        {"sine freq=1e3", 0, 1, 0x1d5a29a655b14b09ull},
        {"sine freq=1e3", 0, 3, 0xcb9850f0047a2080ull},
        {"sine freq=1e3", 0, 1000, 0x894eef178f14bb85ull},
        {"sine freq=1e3", 1, 1, 0x9f49140b00e19592ull},
        {"sine freq=1e3", 1, 3, 0x733eaf85c5dfc3faull},
        {"sine freq=1e3", 1, 1000, 0xd9153ea1c188dce2ull},
        {"sine freq=1e3", 2, 1, 0xea4074160422254full},
        {"sine freq=1e3", 2, 3, 0x945979b798daaef9ull},
        {"sine freq=1e3", 2, 1000, 0xa3a95829912d75a7ull},
        {"sine freq=1.234e6 noise=0.01", 0, 1, 0x9413c126ba8c48dbull},
        {"sine freq=1.234e6 noise=0.01", 0, 3, 0xfde32304ad41e2d1ull},
        {"sine freq=1.234e6 noise=0.01", 0, 1000, 0x07e4f1677a5b49b6ull},
        {"sine freq=1.234e6 noise=0.01", 1, 1, 0xd82a54e1ab6665e4ull},
        {"sine freq=1.234e6 noise=0.01", 1, 3, 0x045776e745918713ull},
        {"sine freq=1.234e6 noise=0.01", 1, 1000, 0x6eb9edb94e860c03ull},
        {"sine freq=1.234e6 noise=0.01", 2, 1, 0x44856ff0b3d5eb2bull},
        {"sine freq=1.234e6 noise=0.01", 2, 3, 0xc69eeeb43198d982ull},
        {"sine freq=1.234e6 noise=0.01", 2, 1000, 0x166a82497f87a43bull},
        {"square freq=2e5", 0, 1, 0x9c40ba8d1dbb1982ull},
        {"square freq=2e5", 0, 3, 0x72518b9583246011ull},
        {"square freq=2e5", 0, 1000, 0x24fac2f9ca06a0c1ull},
        {"square freq=2e5", 1, 1, 0x0f05c94331588539ull},
        {"square freq=2e5", 1, 3, 0xe0bd91251901a72aull},
        {"square freq=2e5", 1, 1000, 0x4e53a8361f6e95bbull},
        {"square freq=2e5", 2, 1, 0x5ea857af9cfc04b9ull},
        {"square freq=2e5", 2, 3, 0x9d4aded2cb810d84ull},
        {"square freq=2e5", 2, 1000, 0xf0cb3c27ddfc7493ull},
        {"pulse freq=1e4 duty=10", 0, 1, 0x90d1ccfc9dafeb22ull},
        {"pulse freq=1e4 duty=10", 0, 3, 0x0ccbd98a26953c48ull},
        {"pulse freq=1e4 duty=10", 0, 1000, 0xfeae2c0354f5cb61ull},
        {"pulse freq=1e4 duty=10", 1, 1, 0xd470bb28dd4e199aull},
        {"pulse freq=1e4 duty=10", 1, 3, 0xd939dcd32e0560a9ull},
        {"pulse freq=1e4 duty=10", 1, 1000, 0x511c3d475d2e86b6ull},
        {"pulse freq=1e4 duty=10", 2, 1, 0xa4629a06b4778072ull},
        {"pulse freq=1e4 duty=10", 2, 3, 0xdb01ff7226d8aaf2ull},
        {"pulse freq=1e4 duty=10", 2, 1000, 0xf663b50ba08e98e3ull},
        {"video", 0, 1, 0xd845479139ef2653ull},
        {"video", 0, 3, 0x136edd9c99fc3adbull},
        {"video", 0, 1000, 0x571306fe4ea1d8dcull},
        {"video", 1, 1, 0xe2fab92fdbc11542ull},
        {"video", 1, 3, 0xd68271f11b0a924dull},
        {"video", 1, 1000, 0x6fbaacad36539450ull},
        {"video", 2, 1, 0x33d9a91e18d69076ull},
        {"video", 2, 3, 0x0e8b6b8c85958589ull},
        {"video", 2, 1000, 0xf5be16132c66f9f6ull},
        {"triangle freq=3e7", 0, 1, 0xcae5d5f7b63fde41ull},
        {"triangle freq=3e7", 0, 3, 0xb1823aa6406e4408ull},
        {"triangle freq=3e7", 0, 1000, 0x87b01a789fadd713ull},
        {"triangle freq=3e7", 1, 1, 0x6c2aa32b52714a9eull},
        {"triangle freq=3e7", 1, 3, 0xe4a7fa8b47078a14ull},
        {"triangle freq=3e7", 1, 1000, 0x7a6d6be0c801567eull},
        {"triangle freq=3e7", 2, 1, 0x0224091d2cffa746ull},
        {"triangle freq=3e7", 2, 3, 0x4364229ef6449a9aull},
        {"triangle freq=3e7", 2, 1000, 0x2b316fbceab84d66ull},
        {"dc offset=0.1", 0, 1, 0x23e60ce191a3a3b6ull},
        {"dc offset=0.1", 0, 3, 0x8b55bcc462e072a4ull},
        {"dc offset=0.1", 0, 1000, 0xa0cbf820c53f5729ull},
        {"dc offset=0.1", 1, 1, 0xa817bd01d45b79a2ull},
        {"dc offset=0.1", 1, 3, 0xd84da4e7b4085675ull},
        {"dc offset=0.1", 1, 1000, 0x7fa52637d774fe8bull},
        {"dc offset=0.1", 2, 1, 0x02ab6af9c0ac977aull},
        {"dc offset=0.1", 2, 3, 0x3338cbc0bf451b80ull},
        {"dc offset=0.1", 2, 1000, 0xdc70d08397a5a11bull},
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
        // A thinned read keeps every step-th sample, noise and all.
        std::vector<std::uint8_t> thinned(Samples / 7);
        record.read(0, FirstSample, 7, thinned);
        for (std::size_t i = 0; i < thinned.size(); ++i) ASSERT_EQ(thinned[i], whole[7 * i]) << signal << " " << i;
    }
}

}  // namespace
