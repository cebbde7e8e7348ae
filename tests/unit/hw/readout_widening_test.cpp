// A record that owes its 16-bit samples: every reader, and whatever writes its bytes first, gets the samples that
// widening the bytes at once would have given.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "scope/acq/sample_ops.h"
#include "scope/hw/readout.h"
#include "scope/hw/readout_transfer.h"

namespace {

constexpr int Channel = 2;

// The main and the zoom buffer over the same bytes, as the instrument lays them out, with random bytes.
class OwedWidening : public testing::TestWithParam<int> {
protected:
    OwedWidening() : bytes(2 * static_cast<std::size_t>(length())), samples(bytes.size(), Untouched) {
        std::mt19937 random(static_cast<unsigned>(length()));
        std::ranges::generate(bytes, [&] { return static_cast<std::uint8_t>(random()); });
        AcqMainStream = AcqZoomStream = {};
        AcqMainStream.data[Channel] = bytes;
        // The zoom buffer starts inside the main buffer's readout.
        AcqZoomStream.data[Channel] = std::span(bytes).subspan(static_cast<std::size_t>(length() / 2));
        AcqMainStream.listChannels(ChannelBit(Channel));
        AcqMainStream.length = length();
        Hw_OweWidening(AcqMainStream, Channel, owedSamples());
    }
    ~OwedWidening() override { AcqMainStream = AcqZoomStream = {}; }

    int length() const { return GetParam(); }
    std::span<Code> owedSamples() { return std::span(samples).first(static_cast<std::size_t>(length())); }

    // What the record held before: its bytes widened at once.
    std::vector<Code> widenedNow() const {
        std::vector<Code> widened(static_cast<std::size_t>(length()));
        Acq_WidenSamples(widened, std::span(bytes).first(widened.size()));
        return widened;
    }

    static constexpr Code Untouched = -1;
    std::vector<std::uint8_t> bytes;
    std::vector<Code> samples;
};

TEST_P(OwedWidening, AReaderGetsTheBytesWidenedAndNothingIsWidenedBefore) {
    const std::vector<Code> expected = widenedNow();
    EXPECT_TRUE(std::ranges::all_of(samples, [](Code code) { return code == Untouched; }));
    EXPECT_EQ(Hw_OwedBytes(AcqMainStream, Channel).size(), static_cast<std::size_t>(length()));

    Hw_PayWidening(AcqMainStream, ChannelBit(Channel));
    EXPECT_TRUE(std::ranges::equal(owedSamples(), expected));
    EXPECT_EQ(samples[static_cast<std::size_t>(length())], Untouched);
    EXPECT_TRUE(Hw_OwedBytes(AcqMainStream, Channel).empty());
}

// Writers of the bytes: narrowing other samples into either buffer, and copying the main buffer into the zoom one.
TEST_P(OwedWidening, WritingTheBytesPaysFirst) {
    const std::vector<Code> expected = widenedNow();
    const std::vector<std::uint8_t> original = bytes;
    const std::vector<std::int16_t> other(bytes.size(), 7);
    std::array<const std::int16_t*, MaxChannels> narrowed{};
    narrowed[Channel] = other.data();
    const std::array<std::function<void()>, 3> writers{
        [&] { Hw_ConvertSamples16To8(AcqMainStream, ChannelBit(Channel), narrowed, length()); },
        [&] { Hw_ConvertSamples16To8(AcqZoomStream, ChannelBit(Channel), narrowed, length()); },
        [&] { Hw_CopyReadoutBuffer(AcqZoomStream, AcqMainStream); }};
    for (std::size_t writer = 0; writer < writers.size(); ++writer) {
        std::ranges::copy(original, bytes.begin());
        std::ranges::fill(samples, Untouched);
        AcqMainStream.listChannels(ChannelBit(Channel));
        AcqMainStream.length = length();
        Hw_OweWidening(AcqMainStream, Channel, owedSamples());
        writers[writer]();
        EXPECT_NE(bytes, original) << "writer " << writer;
        EXPECT_TRUE(std::ranges::equal(owedSamples(), expected)) << "writer " << writer;
    }
}

// Drawing the bytes as they stand reads no samples, so it pays nothing.
TEST_P(OwedWidening, NarrowingTheNotedSamplesIsLeftOut) {
    const std::vector<std::uint8_t> before = bytes;
    std::array<const std::int16_t*, MaxChannels> noted{};
    noted[Channel] = samples.data();
    EXPECT_EQ(Hw_ConvertSamples16To8(AcqMainStream, ChannelBit(Channel), noted, length()), length());
    EXPECT_EQ(bytes, before);
    EXPECT_EQ(samples.front(), Untouched);
}

// The readout of the record that replaces the owed one leaves the debt to it; any other readout pays.
TEST_P(OwedWidening, OnlyACarriedReadoutLeavesTheDebt) {
    const std::vector<Code> expected = widenedNow();
    Hw_CarryWidening(AcqMainStream, ChannelBit(Channel));
    Hw_PayBeforeReadout(AcqMainStream, ChannelBit(Channel));
    EXPECT_EQ(samples.front(), Untouched);
    Hw_PayBeforeReadout(AcqMainStream, ChannelBit(Channel));
    EXPECT_TRUE(std::ranges::equal(owedSamples(), expected));

    // A reader pays what is carried too, and the readout then finds nothing owed.
    Hw_OweWidening(AcqMainStream, Channel, owedSamples());
    std::ranges::fill(owedSamples(), Untouched);
    Hw_CarryWidening(AcqMainStream, ChannelBit(Channel));
    Hw_PayWidening(AcqMainStream, ChannelBit(Channel));
    EXPECT_TRUE(std::ranges::equal(owedSamples(), expected));
    Hw_PayBeforeReadout(AcqZoomStream, ChannelBit(Channel));
    EXPECT_TRUE(Hw_OwedBytes(AcqMainStream, Channel).empty());
}

// Below and above the length from which the widening goes straight to memory.
INSTANTIATE_TEST_SUITE_P(Lengths, OwedWidening, testing::Values(1000, 300'001));

}  // namespace
