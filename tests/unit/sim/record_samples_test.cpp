// The board makes a record's samples a run at a time, and its noise apart from its arithmetic. The codes must not
// change by that: these digests were taken of records made one sample at a time, for every reduction, for plain and
// thinned reads, and a read in pieces of odd lengths must give the same codes as one read. They were taken again when
// the noise came to be hashed in 32-bit lanes from each sample's number, and again when it came to be read from tables
// a block of samples at a time and a sine to be sampled as a sine: the same distribution, another realisation; and
// again when the codes came to be worked out in 16-bit fixed point, in 1/64 of a code; and again when a sine came to be
// worked out from the rotations of a block's first sample and of each sample from there, nearer the sine than the
// series before it (a tenth of a millionth of its amplitude, not four millionths), which moved a few codes of a sine
// by one. What the noise must be whatever its realisation, white, normal, of its stated size and new in every record,
// is checked apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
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
        {"sine freq=1e3", 0, 1, 0xd24c9d774e0da45cull},
        {"sine freq=1e3", 0, 3, 0xe5066224f770f84aull},
        {"sine freq=1e3", 0, 1000, 0xb40ba92ab967a570ull},
        {"sine freq=1e3", 1, 1, 0x5bec2a6d0759e4a0ull},
        {"sine freq=1e3", 1, 3, 0x9f73de70fee478ceull},
        {"sine freq=1e3", 1, 1000, 0x0eb1585c27c0ffa0ull},
        {"sine freq=1e3", 2, 1, 0x2b8d22a61f682b71ull},
        {"sine freq=1e3", 2, 3, 0x08fefc3a0b679c98ull},
        {"sine freq=1e3", 2, 1000, 0xb082a61072892892ull},
        {"sine freq=1.234e6 noise=0.01", 0, 1, 0x1681391218e07cf8ull},
        {"sine freq=1.234e6 noise=0.01", 0, 3, 0x56ea1fb9f1fc03beull},
        {"sine freq=1.234e6 noise=0.01", 0, 1000, 0xa43b2a12d6e86d6cull},
        {"sine freq=1.234e6 noise=0.01", 1, 1, 0xf2a2d5cd4cac0a16ull},
        {"sine freq=1.234e6 noise=0.01", 1, 3, 0xfb4f5f7909d0ce1bull},
        {"sine freq=1.234e6 noise=0.01", 1, 1000, 0x4aff34bdd0a9fa1dull},
        {"sine freq=1.234e6 noise=0.01", 2, 1, 0xbfaf1de488c92edfull},
        {"sine freq=1.234e6 noise=0.01", 2, 3, 0x302f35308f99d8ebull},
        {"sine freq=1.234e6 noise=0.01", 2, 1000, 0xee0728ed773296ceull},
        {"square freq=2e5", 0, 1, 0x39ac72ba7f40c382ull},
        {"square freq=2e5", 0, 3, 0x99b0cb6cf1131befull},
        {"square freq=2e5", 0, 1000, 0xeb46dfe4fc94c3efull},
        {"square freq=2e5", 1, 1, 0x9105e8e8a6ee468full},
        {"square freq=2e5", 1, 3, 0x4a55c71c277e7b22ull},
        {"square freq=2e5", 1, 1000, 0x4aff34bdd0a9fa1dull},
        {"square freq=2e5", 2, 1, 0x882f972682c4e8bdull},
        {"square freq=2e5", 2, 3, 0x5cac51df787e4f4cull},
        {"square freq=2e5", 2, 1000, 0xf7f034f383f554a3ull},
        {"pulse freq=1e4 duty=10", 0, 1, 0x986df3f498b06055ull},
        {"pulse freq=1e4 duty=10", 0, 3, 0x85c79ab65c100eb7ull},
        {"pulse freq=1e4 duty=10", 0, 1000, 0x0cc007dea7da334full},
        {"pulse freq=1e4 duty=10", 1, 1, 0x89df3d44f5acab79ull},
        {"pulse freq=1e4 duty=10", 1, 3, 0x4587dcd6151c1029ull},
        {"pulse freq=1e4 duty=10", 1, 1000, 0xbf43f293ae35a85dull},
        {"pulse freq=1e4 duty=10", 2, 1, 0xa828d2b3f70f7dd7ull},
        {"pulse freq=1e4 duty=10", 2, 3, 0x56028375639c9b1aull},
        {"pulse freq=1e4 duty=10", 2, 1000, 0x34c41266166116d3ull},
        {"video", 0, 1, 0xd1b1783c427c479dull},
        {"video", 0, 3, 0x74793af0c322ba50ull},
        {"video", 0, 1000, 0x6aaea6161f740ab7ull},
        {"video", 1, 1, 0x4614d1992ae3205full},
        {"video", 1, 3, 0xb41a15eabec2a3d4ull},
        {"video", 1, 1000, 0xe5247ca50d302e09ull},
        {"video", 2, 1, 0xb736be1c7ad59c44ull},
        {"video", 2, 3, 0x1190cfc059e743d0ull},
        {"video", 2, 1000, 0xd98cab15d5dbccd3ull},
        {"triangle freq=3e7", 0, 1, 0x356a182283f70aa6ull},
        {"triangle freq=3e7", 0, 3, 0xa119992c1ea51178ull},
        {"triangle freq=3e7", 0, 1000, 0xad635b2ab6204bacull},
        {"triangle freq=3e7", 1, 1, 0x12a0877dd18e40abull},
        {"triangle freq=3e7", 1, 3, 0x2c9366a9f6287e61ull},
        {"triangle freq=3e7", 1, 1000, 0x982e5e36ec53fee8ull},
        {"triangle freq=3e7", 2, 1, 0x506acf6ed8388c66ull},
        {"triangle freq=3e7", 2, 3, 0x22215b117285dfabull},
        {"triangle freq=3e7", 2, 1000, 0x47ce6a49787bd336ull},
        {"dc offset=0.1", 0, 1, 0x90dfaf38699012c6ull},
        {"dc offset=0.1", 0, 3, 0xd59eeb1b1f8801daull},
        {"dc offset=0.1", 0, 1000, 0xb9546aea71e54627ull},
        {"dc offset=0.1", 1, 1, 0x22426e7d4c09a045ull},
        {"dc offset=0.1", 1, 3, 0x6d274ef8155817b5ull},
        {"dc offset=0.1", 1, 1000, 0xc6776aed72b19dddull},
        {"dc offset=0.1", 2, 1, 0x4fdef01b34f03b98ull},
        {"dc offset=0.1", 2, 3, 0x60d61799ac5a4384ull},
        {"dc offset=0.1", 2, 1000, 0xf04b9c7a3061fd3bull},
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

// A level far outside the converter's range gives its end codes whatever the noise, and a noise larger than the range
// still leaves the level in the middle: the codes are worked out in 16 bits, with fewer fractions for a larger noise.
TEST(RecordSamples, LevelsAndNoisesBeyondTheRangeGiveTheEndCodes) {
    const struct {
        double zeroCode;
        double noise;
        double lowShare;   // of code 0
        double highShare;  // of code 255
    } cases[] = {
        {-2000, 10, 1, 0},    {3000, 10, 0, 1},    {-1e6, 0, 1, 0},         {1e6, 0, 0, 1},
        {-200, 60, 0.999, 0}, {450, 60, 0, 0.999}, {128, 5000, 0.48, 0.48}, {128, 1e6, 0.49, 0.49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zero " << c.zeroCode << ", noise " << c.noise);
        sim::Sampling sampling{.interval = 1e-9};
        sampling.channels[0] = {std::make_shared<const sim::Waveform>(sim::ConstantShape(0)), 200, c.zeroCode, c.noise};
        const sim::Record record{.stretches = {{0, 0, std::make_shared<const sim::Sampling>(sampling)}}, .serial = 3};
        std::vector<std::uint8_t> codes(Samples);
        record.read(0, FirstSample, 1, codes);
        const auto share = [&](std::uint8_t code) {
            return static_cast<double>(std::ranges::count(codes, code)) / static_cast<double>(Samples);
        };
        EXPECT_GE(share(0), c.lowShare);
        EXPECT_GE(share(255), c.highShare);
        if (c.lowShare == 0) {
            EXPECT_EQ(share(0), 0);
        }
        if (c.highShare == 0) {
            EXPECT_EQ(share(255), 0);
        }
    }
}

}  // namespace

namespace {

// A table of codes played point by point, as the waveform generator's shape is: its knots on a grid of the table's
// points, a few samples apart.
sim::Shape TableOnAGrid(bool onGrid) {
    constexpr int Points = 1000;
    constexpr double PointRate = 10e6;  // a point every few samples of the records below
    sim::Shape shape;
    for (int i = 0; i <= Points; ++i) {
        const double code = std::round(std::sin(2 * std::numbers::pi * (i % Points) / Points) * 900);
        shape.knots.push_back({i / PointRate, code / 1000});
    }
    shape.origin = 1.234e-7;
    shape.gridPoints = onGrid ? Points : 0;
    return sim::LowPass(shape, 100e6);
}

sim::Record RecordOfShape(const sim::Shape& shape, double noise = 0) {
    sim::Sampling sampling{.interval = 1e-8, .divider = 2, .reduction = sim::Reduction::Drop};
    sampling.channels[0] = {std::make_shared<const sim::Waveform>(shape), 200, 128, noise};
    return {.stretches = {{0, 0, std::make_shared<const sim::Sampling>(sampling)}}, .serial = 5};
}

}  // namespace

// Played from its points, a table gives the codes of its straight pieces but for a sample at a rounding edge, one code
// away, and the same codes whole, in pieces and thinned, with its noise or without: a long plain read goes from the
// points straight to codes, and its first and last few samples, and those of a short or thinned read, by way of their
// volts.
TEST(RecordSamples, ATableOnAGridReadsAsItsPieces) {
    const sim::Shape table = TableOnAGrid(true);
    ASSERT_EQ(table.gridPoints, 1000);  // the filter added no knots
    std::vector<std::uint8_t> whole(Samples), pieces(Samples), straight(Samples);
    RecordOfShape(table).read(0, FirstSample, 1, whole);
    RecordOfShape(TableOnAGrid(false)).read(0, FirstSample, 1, straight);
    std::size_t moved = 0;
    for (std::size_t i = 0; i < Samples; ++i) {
        ASSERT_LE(std::abs(whole[i] - straight[i]), 1) << i;
        moved += whole[i] != straight[i];
    }
    EXPECT_LT(moved, Samples / 1000);
    EXPECT_GT(std::ranges::max(whole) - std::ranges::min(whole), 100);

    for (const double noise : {0.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "noise " << noise);
        const sim::Record record = RecordOfShape(table, noise);
        record.read(0, FirstSample, 1, whole);
        for (std::size_t done = 0, piece = 1; done < Samples; done += piece, piece = piece * 3 % 4099 + 1) {
            piece = std::min(piece, Samples - done);
            record.read(0, FirstSample + static_cast<std::int64_t>(done), 1, std::span(pieces).subspan(done, piece));
        }
        EXPECT_EQ(whole, pieces);
        for (const std::int64_t step : {3, 7, 1500}) {
            std::vector<std::uint8_t> thinned(Samples / step);
            record.read(0, FirstSample, step, thinned);
            for (std::size_t i = 0; i < thinned.size(); ++i) ASSERT_EQ(thinned[i], whole[step * i]) << step << " " << i;
        }
    }
}
