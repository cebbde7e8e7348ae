// CAN FD frames of the bench, read back bit by bit as a receiver would: dynamic stuffing up to the data, the stuff
// count and the CRC with their fixed stuff bits, and the data phase at its own rate.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "sim/bench/bus_signals.h"
#include "sim/bench/bus_traffic.h"

namespace {

using namespace sim::traffic;

// What a receiver takes from the line bits of one frame.
struct Received {
    std::uint32_t id = 0;
    bool extended = false, fdf = false, brs = false, esi = false;
    int dlc = 0;
    std::vector<std::uint8_t> data;
    int stuffBitsSeen = 0;
    std::uint32_t stuffCountField = 0;  // gray code and parity, 4 bits
    std::uint32_t crc = 0;
    std::vector<bool> crcCovered;  // the stuffed bits up to the data, and the stuff count
    bool fixedStuffBitsGood = true;
};

class Reader {
public:
    explicit Reader(const std::vector<bool>& line) : line_(line) {}

    // A bit of the dynamically stuffed part: a bit after five equal ones is dropped.
    bool dynamic() {
        if (run_ == 5) {
            covered_.push_back(line_[at_]);
            last_ = line_[at_++];
            run_ = 1;
            ++stuffBits_;
        }
        const bool bit = line_[at_++];
        covered_.push_back(bit);
        run_ = bit == last_ ? run_ + 1 : 1;
        last_ = bit;
        return bit;
    }
    // Five equal bits at the end of the data are still followed by their stuff bit.
    void endDynamic() {
        if (run_ != 5) return;
        covered_.push_back(line_[at_++]);
        ++stuffBits_;
    }
    std::uint32_t dynamicValue(int bits) {
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i) value = value << 1 | (dynamic() ? 1u : 0u);
        return value;
    }
    // A field with a fixed stuff bit, the complement of the bit before, ahead of every four bits.
    std::uint32_t fixed(int bits, bool& good) {
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i) {
            if (fixedCount_++ % 4 == 0) good = good && line_[at_] != line_[at_ - 1], ++at_;
            value = value << 1 | (line_[at_++] ? 1u : 0u);
        }
        return value;
    }
    std::vector<bool> covered_;
    int stuffBits_ = 0;
    std::size_t at_ = 0;

private:
    const std::vector<bool>& line_;
    int run_ = 0;
    bool last_ = true;
    int fixedCount_ = 0;
};

Received Receive(const std::vector<bool>& line) {
    constexpr int Lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};
    Reader reader(line);
    Received frame;
    EXPECT_FALSE(reader.dynamic());  // start of frame
    frame.id = reader.dynamicValue(11);
    const bool rrsOrSrr = reader.dynamic();
    frame.extended = reader.dynamic();
    if (frame.extended) {
        EXPECT_TRUE(rrsOrSrr);  // SRR
        frame.id = frame.id << 18 | reader.dynamicValue(18);
        EXPECT_FALSE(reader.dynamic());  // RRS
    } else {
        EXPECT_FALSE(rrsOrSrr);  // RRS
    }
    frame.fdf = reader.dynamic();
    EXPECT_FALSE(reader.dynamic());  // res
    frame.brs = reader.dynamic();
    frame.esi = reader.dynamic();
    frame.dlc = static_cast<int>(reader.dynamicValue(4));
    for (int i = 0; i < Lengths[frame.dlc]; ++i)
        frame.data.push_back(static_cast<std::uint8_t>(reader.dynamicValue(8)));
    reader.endDynamic();
    frame.stuffBitsSeen = reader.stuffBits_;
    frame.crcCovered = reader.covered_;
    frame.stuffCountField = reader.fixed(4, frame.fixedStuffBitsGood);
    for (int bit = 3; bit >= 0; --bit) frame.crcCovered.push_back((frame.stuffCountField >> bit & 1) != 0);
    const int crcBits = Lengths[frame.dlc] <= 16 ? 17 : 21;
    frame.crc = reader.fixed(crcBits, frame.fixedStuffBitsGood);
    EXPECT_EQ(reader.at_, line.size());
    return frame;
}

// The CRC by long division of the covered bits, the register starting as a 1 and zeros.
std::uint32_t Divide(const std::vector<bool>& bits, std::uint64_t generator, int degree) {
    std::vector<bool> message(bits);
    message.insert(message.end(), static_cast<std::size_t>(degree), false);
    message[0] = !message[0];  // the 1 of the starting register, shifted in
    for (std::size_t i = 0; i + static_cast<std::size_t>(degree) < message.size(); ++i) {
        if (!message[i]) continue;
        for (int k = 0; k <= degree; ++k)
            message[i + static_cast<std::size_t>(k)] =
                message[i + static_cast<std::size_t>(k)] != ((generator >> (degree - k) & 1) != 0);
    }
    std::uint32_t remainder = 0;
    for (std::size_t i = message.size() - static_cast<std::size_t>(degree); i < message.size(); ++i)
        remainder = remainder << 1 | (message[i] ? 1u : 0u);
    return remainder;
}

TEST(CanFdTraffic, FramesReadBackWithTheirStuffCountAndCrc) {
    const CanFdFrame frames[] = {
        {.id = 0x123, .data = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}},  // padded to 12 bytes
        {.id = 0x0, .data = std::vector<std::uint8_t>(16, 0x00)},  // long runs: many stuff bits, CRC-17
        {.id = 0x1ABCDEF0,
         .extended = true,
         .bitRateSwitch = false,
         .errorPassive = true,
         .data = std::vector<std::uint8_t>(64, 0xFF)},  // CRC-21
        {.id = 0x7FF, .data = {}},
    };
    for (const CanFdFrame& sent : frames) {
        SCOPED_TRACE(sent.id);
        const CanFdBits bits = CanFdFrameBits(sent);
        const Received got = Receive(bits.bits);
        EXPECT_EQ(got.id, sent.extended ? sent.id : sent.id & 0x7FF);
        EXPECT_EQ(got.extended, sent.extended);
        EXPECT_TRUE(got.fdf);
        EXPECT_EQ(got.brs, sent.bitRateSwitch);
        EXPECT_EQ(got.esi, sent.errorPassive);
        EXPECT_EQ(static_cast<int>(got.data.size()), CanFdBytesOf(CanFdDlcOf(static_cast<int>(sent.data.size()))));
        EXPECT_TRUE(std::equal(sent.data.begin(), sent.data.end(), got.data.begin()));
        EXPECT_TRUE(got.fixedStuffBitsGood);
        // Gray code of the stuff bits modulo 8, and even parity over all four bits.
        const std::uint32_t count = static_cast<std::uint32_t>(got.stuffBitsSeen % 8);
        EXPECT_EQ(got.stuffCountField >> 1, count ^ (count >> 1));
        EXPECT_EQ(std::popcount(got.stuffCountField) % 2, 0);
        const bool longCrc = got.data.size() > 16;
        const std::uint32_t expected =
            longCrc ? Divide(got.crcCovered, 0x302899, 21) : Divide(got.crcCovered, 0x3685B, 17);
        EXPECT_EQ(got.crc, expected);
    }
    EXPECT_EQ(CanFdDlcOf(9), 9);
    EXPECT_EQ(CanFdDlcOf(13), 10);
    EXPECT_EQ(CanFdDlcOf(64), 15);
}

TEST(CanFdTraffic, TheDataPhaseGoesAtItsOwnRate) {
    const Pace pace{.rate = 500e3};
    const std::vector<CanFdFrame> switched{{.id = 0x55, .data = std::vector<std::uint8_t>(8, 0xA5)}};
    std::vector<CanFdFrame> plain = switched;
    plain[0].bitRateSwitch = false;
    const double fast = EncodeCanFd(pace, 2e6, switched).period;
    const double slow = EncodeCanFd(pace, 2e6, plain).period;
    EXPECT_LT(fast, slow);
    const CanFdBits bits = CanFdFrameBits(switched[0]);
    const double dataBits = static_cast<double>(bits.bits.size() - bits.dataPhaseBegin);
    EXPECT_NEAR(slow - fast, dataBits * (1 / 500e3 - 1 / 2e6), 1e-9);
}

TEST(CanFdTraffic, BenchWordsAreCheckedAndPutTheBusOnItsInputs) {
    const auto lookup = [](std::string_view name) -> std::optional<int> {
        return name == "CH2" ? std::optional<int>(1) : std::nullopt;
    };
    const auto parse = [&](std::vector<std::string_view> words) { return sim::ParseBusSignal(0, words, lookup); };
    const auto good = parse({"canfd", "rate=500000", "datarate=2000000", "canl=CH2", "frames=123:01,02;1ABCDxnp:FF"});
    ASSERT_TRUE(std::holds_alternative<std::vector<sim::BusConnection>>(good)) << std::get<std::string>(good);
    EXPECT_EQ(std::get<std::vector<sim::BusConnection>>(good).size(), 2u);
    std::string bytes = "frames=1:00";
    for (int i = 1; i < 65; ++i) bytes += ",00";
    for (const std::vector<std::string_view>& bad : {std::vector<std::string_view>{"canfd", "frames=800"},
                                                     {"canfd", std::string_view(bytes)},
                                                     {"canfd", "datarate=20000000"}})
        EXPECT_TRUE(std::holds_alternative<std::string>(parse(bad))) << bad.back();
}

}  // namespace
