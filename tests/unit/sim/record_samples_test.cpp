// The board makes a record's samples a run at a time, and its noise apart from its arithmetic. The codes must not
// change by that: these digests were taken of records made one sample at a time, for every reduction, for plain and
// thinned reads, and a read in pieces of odd lengths must give the same codes as one read. They were taken again when
// the noise came to be hashed in 32-bit lanes from each sample's number, and again when it came to be read from tables
// a block of samples at a time and a sine to be sampled as a sine: the same distribution, another realisation. What
// the noise must be whatever its realisation, white, normal, of its stated size and new in every record, is checked
// apart.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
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
        {"sine freq=1e3", 0, 1, 0xeb707c64ef274bedull},
        {"sine freq=1e3", 0, 3, 0x35504ee6f2e5725eull},
        {"sine freq=1e3", 0, 1000, 0x2f8a54d8527016b5ull},
        {"sine freq=1e3", 1, 1, 0xa81a883340a8604full},
        {"sine freq=1e3", 1, 3, 0x29cd55ceccc72cd6ull},
        {"sine freq=1e3", 1, 1000, 0x6303164dc95db05cull},
        {"sine freq=1e3", 2, 1, 0x5ceb474de6e41e4eull},
        {"sine freq=1e3", 2, 3, 0x4645ed3e29fbc2efull},
        {"sine freq=1e3", 2, 1000, 0xd80d1f0284a910aeull},
        {"sine freq=1.234e6 noise=0.01", 0, 1, 0x3209d78ec7c4c2edull},
        {"sine freq=1.234e6 noise=0.01", 0, 3, 0xa0087eca626ec68dull},
        {"sine freq=1.234e6 noise=0.01", 0, 1000, 0x07a095207f7ffea7ull},
        {"sine freq=1.234e6 noise=0.01", 1, 1, 0x4d21ab3fcd3e6786ull},
        {"sine freq=1.234e6 noise=0.01", 1, 3, 0x7d60f132b7fbf9f4ull},
        {"sine freq=1.234e6 noise=0.01", 1, 1000, 0x3397f168e65fd9e9ull},
        {"sine freq=1.234e6 noise=0.01", 2, 1, 0x6ba38998d2d76080ull},
        {"sine freq=1.234e6 noise=0.01", 2, 3, 0xbf971a3204e8dccaull},
        {"sine freq=1.234e6 noise=0.01", 2, 1000, 0x0030670e46d5c8f8ull},
        {"square freq=2e5", 0, 1, 0xa0d9ea57fed6fbbeull},
        {"square freq=2e5", 0, 3, 0x7b147c353b798204ull},
        {"square freq=2e5", 0, 1000, 0xde11f9b8e327538dull},
        {"square freq=2e5", 1, 1, 0x7f76c7b1519309bfull},
        {"square freq=2e5", 1, 3, 0x455fb70295444c29ull},
        {"square freq=2e5", 1, 1000, 0x5eaf0adf5953e7beull},
        {"square freq=2e5", 2, 1, 0xd974cf3f8df2efb0ull},
        {"square freq=2e5", 2, 3, 0x3f6b8b81def83316ull},
        {"square freq=2e5", 2, 1000, 0x4296b0b2be8efa29ull},
        {"pulse freq=1e4 duty=10", 0, 1, 0x0fbed3f68a7e99b9ull},
        {"pulse freq=1e4 duty=10", 0, 3, 0xf3544bc82afaa552ull},
        {"pulse freq=1e4 duty=10", 0, 1000, 0x34113a6e5a0a45ddull},
        {"pulse freq=1e4 duty=10", 1, 1, 0xf67efcbb40709669ull},
        {"pulse freq=1e4 duty=10", 1, 3, 0x91d918269ac1c8b3ull},
        {"pulse freq=1e4 duty=10", 1, 1000, 0xa1cecd1ee9f0127full},
        {"pulse freq=1e4 duty=10", 2, 1, 0xc6bdeee4055f8455ull},
        {"pulse freq=1e4 duty=10", 2, 3, 0x44e08e2e8644c67bull},
        {"pulse freq=1e4 duty=10", 2, 1000, 0x7accffa70d0e9be9ull},
        {"video", 0, 1, 0x21956c68b9c1d430ull},
        {"video", 0, 3, 0x3aba2c9a3d9efbe8ull},
        {"video", 0, 1000, 0x0f4a89d40cd6651full},
        {"video", 1, 1, 0xa2e7e714f2dbe059ull},
        {"video", 1, 3, 0xbddbec09271f6ad6ull},
        {"video", 1, 1000, 0x5ad42cfd8c59ce3dull},
        {"video", 2, 1, 0xa5fda64a3c445392ull},
        {"video", 2, 3, 0x451849a86712eb0bull},
        {"video", 2, 1000, 0xc53da839ef58031dull},
        {"triangle freq=3e7", 0, 1, 0x1c582c0b82684a25ull},
        {"triangle freq=3e7", 0, 3, 0xf683c8c9af114ef8ull},
        {"triangle freq=3e7", 0, 1000, 0x73c0fbe9a747855cull},
        {"triangle freq=3e7", 1, 1, 0xba2abf8db3150ab5ull},
        {"triangle freq=3e7", 1, 3, 0x0e2c3fa4941b19e9ull},
        {"triangle freq=3e7", 1, 1000, 0x9f5ccbb5d2a7c911ull},
        {"triangle freq=3e7", 2, 1, 0x684c78d0a49e9508ull},
        {"triangle freq=3e7", 2, 3, 0x6ee65fffd39178c2ull},
        {"triangle freq=3e7", 2, 1000, 0x9ce13ada24276bd1ull},
        {"dc offset=0.1", 0, 1, 0x6ff131975bc8fbc9ull},
        {"dc offset=0.1", 0, 3, 0x853b3175c784a486ull},
        {"dc offset=0.1", 0, 1000, 0x0e064a40c18e5f45ull},
        {"dc offset=0.1", 1, 1, 0xf2e7b439ff934b15ull},
        {"dc offset=0.1", 1, 3, 0xc74f3f2777237b62ull},
        {"dc offset=0.1", 1, 1000, 0x25482022205c05ceull},
        {"dc offset=0.1", 2, 1, 0x834aa66d05b7e871ull},
        {"dc offset=0.1", 2, 3, 0x92e19cb67f160687ull},
        {"dc offset=0.1", 2, 1000, 0x6b2f252452557701ull},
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

// A level signal in the middle of the range, with noise of 10 codes rms, in records of a million samples.
constexpr double NoiseCodes = 10;
constexpr std::size_t NoiseSamples = 1'000'000;

std::vector<double> NoiseOf(std::uint64_t serial) {
    sim::Sampling sampling{.interval = 1e-9};
    sampling.channels[0] = {std::make_shared<const sim::Waveform>(sim::ConstantShape(0)), 200, 128, NoiseCodes};
    const sim::Record record{.stretches = {{0, 0, std::make_shared<const sim::Sampling>(sampling)}}, .serial = serial};
    std::vector<std::uint8_t> codes(NoiseSamples);
    record.read(0, FirstSample, 1, codes);
    // A code is the noise rounded, 128 + 0.5 truncated.
    return {codes.begin(), codes.end()};
}

double Mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double Deviation(const std::vector<double>& values) {
    const double mean = Mean(values);
    double squares = 0;
    for (const double value : values) squares += (value - mean) * (value - mean);
    return std::sqrt(squares / static_cast<double>(values.size()));
}

// Of the deviations from their means, `lag` apart.
double Correlation(const std::vector<double>& a, const std::vector<double>& b, std::size_t lag) {
    const double meanA = Mean(a), meanB = Mean(b);
    double products = 0, squaresA = 0, squaresB = 0;
    for (std::size_t i = 0; i + lag < a.size(); ++i) {
        products += (a[i] - meanA) * (b[i + lag] - meanB);
        squaresA += (a[i] - meanA) * (a[i] - meanA);
        squaresB += (b[i + lag] - meanB) * (b[i + lag] - meanB);
    }
    return products / std::sqrt(squaresA * squaresB);
}

TEST(RecordSamples, NoiseIsNormalWhiteOfItsStatedSizeAndNewInEachRecord) {
    const std::vector<double> noise = NoiseOf(1);
    EXPECT_NEAR(Mean(noise), 128, 0.05);
    // Rounding to whole codes adds a twelfth of a code squared.
    EXPECT_NEAR(Deviation(noise), std::sqrt(NoiseCodes * NoiseCodes + 1.0 / 12), 0.05);

    // Normal: the shares within a little over one deviation and beyond three.
    const auto share = [&](auto test) {
        return static_cast<double>(std::ranges::count_if(noise, test)) / static_cast<double>(NoiseSamples);
    };
    EXPECT_NEAR(share([](double code) { return std::abs(code - 128) <= 10; }), std::erf(1.05 / std::sqrt(2)), 0.003);
    EXPECT_NEAR(share([](double code) { return std::abs(code - 128) >= 30; }), std::erfc(2.95 / std::sqrt(2)), 5e-4);

    // White: no correlation at any lag, across the blocks of samples that the noise is made in too.
    for (std::size_t lag = 1; lag <= 600; ++lag) ASSERT_LT(std::abs(Correlation(noise, noise, lag)), 0.01) << lag;

    // Another record's noise is another: the average of 64 records has an eighth of the noise.
    EXPECT_LT(std::abs(Correlation(noise, NoiseOf(2), 0)), 0.01);
    constexpr int Records = 64;
    std::vector<double> average(NoiseSamples);
    for (std::uint64_t serial = 1; serial <= Records; ++serial) {
        const std::vector<double> record = NoiseOf(serial);
        for (std::size_t i = 0; i < NoiseSamples; ++i) average[i] += record[i] / Records;
    }
    EXPECT_NEAR(Deviation(average), NoiseCodes / 8, 0.06);
}

}  // namespace
