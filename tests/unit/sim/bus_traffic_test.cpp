// The bench's serial transmitters: each line read back by a plain receiver of its own, sampling at bit centres, gives
// what was sent; the CRC, parity and checksums agree with published values.
#include "sim/bench/bus_traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>

#include "base/text.h"
#include "sim/bench/bus_signals.h"

namespace {

using namespace sim::traffic;

// Reads UART characters by their start edges, at the nominal bit time.
std::vector<std::uint32_t> ReadUart(const LogicLine& line, double bitTime, int bits, bool parity, bool inverted,
                                    std::vector<bool>* parityBits = nullptr) {
    // Walks the toggles in time order. A toggle into space that isn't skipped opens a character,
    // whose bits are then sampled by time alone, so drift between the line and bitTime grows until
    // the next start edge.
    std::vector<std::uint32_t> values;
    // True for mark, the idle level: high on a plain line, low on an inverted one. Called at a
    // toggle's own time it must give the level after that toggle, or start edges and returns to
    // mark would be mixed up.
    const auto mark = [&](double time) { return line.levelAt(time) != inverted; };
    for (std::size_t i = 0; i < line.toggles.size(); ++i) {
        const double start = line.toggles[i];
        if (mark(start) || (!values.empty() && start < 0)) continue;
        std::uint32_t value = 0;
        // The start bit takes the first bit time, so data bit 0 is centred 1.5 bit times after the
        // edge and bit 7 at 8.5. The least significant bit arrives first.
        for (int bit = 0; bit < bits; ++bit) value |= (mark(start + (bit + 1.5) * bitTime) ? 1u : 0u) << bit;
        if (parity && parityBits) parityBits->push_back(mark(start + (bits + 1.5) * bitTime));
        // With 8 data bits the stop bit is centred at 9.5 bit times, or at 10.5 when a parity bit
        // comes before it.
        EXPECT_TRUE(mark(start + (bits + (parity ? 2.5 : 1.5)) * bitTime)) << "stop bit of character " << values.size();
        values.push_back(value);
        // Toggles before the start of the stop bit belong to this character and are passed over,
        // so a falling edge between data bits isn't taken for a new start. Rounding may leave the
        // edge into the stop bit unskipped, but that one leads to mark and is ignored. Going no
        // further than here keeps the next start edge in play.
        const double end = start + (bits + (parity ? 2 : 1)) * bitTime;
        while (i + 1 < line.toggles.size() && line.toggles[i + 1] < end) ++i;
    }
    return values;
}

TEST(BusTraffic, UartCharactersReadBackAtEveryFormat) {
    // A fixed seed gives the same characters on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const int bits : {5, 7, 8, 9}) {
        for (const Parity parity : {Parity::None, Parity::Odd, Parity::Even}) {
            for (const bool inverted : {false, true}) {
                UartFormat format{.pace = {.rate = 115200, .clockError = 0.02},
                                  .dataBits = bits,
                                  .parity = parity,
                                  .inverted = inverted};
                std::vector<UartCharacter> sent;
                std::vector<std::uint32_t> expected;
                for (int i = 0; i < 20; ++i) {
                    // Keeps the low `bits` bits, for example 0x1FF for 9. Nine bits don't fit a
                    // byte, hence the 16-bit type.
                    const auto value = static_cast<std::uint16_t>(random() & ((1u << bits) - 1));
                    sent.push_back({value});
                    expected.push_back(value);
                }
                const Timeline timeline = EncodeUart(format, sent);
                ASSERT_EQ(timeline.lines.size(), 1u);
                // The line has to rest at mark before the first character, otherwise its start bit
                // would make no edge.
                EXPECT_EQ(timeline.lines[0].initial, !inverted);
                std::vector<bool> parities;
                // The receiver takes its bit time from the same pace, clock error included, so the
                // 2 % doesn't add up to a drift over the character.
                EXPECT_EQ(ReadUart(timeline.lines[0], format.pace.bitTime(), bits, parity != Parity::None, inverted,
                                   &parities),
                          expected);
                // Without parity nothing was pushed, so the loop doesn't run.
                for (std::size_t i = 0; i < parities.size(); ++i) {
                    // Data and parity bit are counted together: 0x41 has two ones, so odd parity
                    // must add a third and even parity must add none.
                    const int ones = std::popcount(expected[i]) + (parities[i] ? 1 : 0);
                    EXPECT_EQ(ones % 2, parity == Parity::Odd ? 1 : 0) << "character " << i;
                }
            }
        }
    }
}

TEST(BusTraffic, UartClockErrorScalesTheBitAndBadParityFlipsOneBit) {
    const UartFormat format{.pace = {.rate = 10000, .clockError = 0.01}, .parity = Parity::Even};
    // A positive error means a fast clock: 10000 × 1.01 = 10100 bits a second, and so a shorter
    // bit.
    EXPECT_DOUBLE_EQ(format.pace.bitTime(), 1 / 10100.0);
    // 0x41 holds two ones, so its even parity bit is 0. The second character asks for bad parity
    // and must carry 1 instead.
    const std::vector<UartCharacter> sent{{0x41}, {0x41, true}};
    const LogicLine line = EncodeUart(format, sent).lines[0];
    std::vector<bool> parities;
    ReadUart(line, format.pace.bitTime(), 8, true, false, &parities);
    EXPECT_EQ(parities, (std::vector<bool>{false, true}));
    // The first start edge comes after the lead-in, 10 bits and a stop bit before the second.
    EXPECT_NEAR(line.toggles.at(0), 4 * format.pace.bitTime(), 1e-12);
}

TEST(BusTraffic, CanCrcLeavesNoRemainderAndStuffingBreaksEveryRun) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 200; ++trial) {
        // The identifier has up to 29 bits even when the frame is a standard one. Length, CRC and
        // stuffing are what is checked here, not which identifier bits go out. Taking `extended`
        // from trial % 2 and `remote` from trial % 7 brings up all four combinations.
        CanFrame frame{.id = static_cast<std::uint32_t>(random()) & CanExtendedIdMask,
                       .extended = trial % 2 == 1,
                       .remote = trial % 7 == 0,
                       .dlc = static_cast<int>(random() % 9)};
        // Remote frames get data as well, and the length check below expects none of it on the
        // wire.
        for (int i = 0; i < frame.dlc; ++i) frame.data.push_back(static_cast<std::uint8_t>(random()));
        const std::vector<bool> bits = CanFrameBits(frame);
        // A standard header is start bit, 11 identifier bits, three control bits and 4 length
        // bits, 19 in all; an extended one has 39. The CRC adds 15, so a standard data frame with
        // two bytes has 19 + 15 + 16 = 50.
        EXPECT_EQ(bits.size(), (frame.extended ? 39u : 19u) + 15u + (frame.remote ? 0u : 8u * frame.dlc));
        EXPECT_EQ(CanCrc(bits), 0) << "the CRC is the remainder of the frame before it";
        const std::vector<bool> stuffed = StuffCanBits(bits);
        int run = 0;
        std::vector<bool> unstuffed;
        for (std::size_t i = 0; i < stuffed.size(); ++i) {
            run = i > 0 && stuffed[i] == stuffed[i - 1] ? run + 1 : 1;
            ASSERT_LE(run, 5);
            // A stuff bit follows five equal bits and is their opposite. The four comparisons
            // cover bits i - 5 to i - 1. They look at the stuffed stream because a stuff bit
            // counts towards the next run: in 00000 1 1111 0 the first 1 was inserted, and with
            // the four ones after it forces the last 0.
            const bool isStuff = i >= 5 && [&] {
                for (std::size_t k = i - 5; k < i - 1; ++k)
                    if (stuffed[k] != stuffed[k + 1]) return false;
                return stuffed[i] != stuffed[i - 1];
            }();
            if (!isStuff) unstuffed.push_back(stuffed[i]);
            if (isStuff) run = 1;
        }
        EXPECT_EQ(unstuffed, bits);
    }
}

// A standard frame worked out by hand: 0x123, two bytes 0x11 0x22.
TEST(BusTraffic, CanFrameFieldsInOrder) {
    const std::vector<bool> bits = CanFrameBits({.id = 0x123, .dlc = 2, .data = {0x11, 0x22}});
    std::string text;
    for (const bool bit : bits) text += bit ? '1' : '0';
    // Compares the 19 header bits and 16 data bits, leaving out the CRC. In order: start of frame,
    // identifier, remote bit, identifier extension, reserved bit, length, data.
    EXPECT_EQ(text.substr(0, 19 + 16),
              "0"
              "00100100011"
              "0"
              "0"
              "0"
              "0010"
              "00010001"
              "00100010");
}

TEST(BusTraffic, CanErrorsEndInAnErrorFlag) {
    const Pace pace{.rate = 500e3};
    // Gives the longest dominant stretch in bit times. Pairing toggles from index 0 relies on the
    // line starting out recessive, so that even toggles begin a dominant stretch and odd ones end
    // it.
    const auto dominantRun = [&](const LogicLine& line) {
        double longest = 0;
        for (std::size_t i = 0; i + 1 < line.toggles.size(); i += 2) {
            longest = std::max(longest, line.toggles[i + 1] - line.toggles[i]);
        }
        return longest / pace.bitTime();
    };
    const std::vector<CanFrame> good{{.id = 0x555, .dlc = 1, .data = {0x55}}};
    // Stuffing holds a run to five bits. An error flag is six dominant bits, which stuffing never
    // allows, so 5.5 tells the two apart, and the 5.99 below leaves room for rounding.
    EXPECT_LT(dominantRun(EncodeCan(pace, good).lines[0]), 5.5);
    for (const CanFault fault : {CanFault::Stuff, CanFault::Form, CanFault::Crc, CanFault::NoAck}) {
        // A fresh copy each time, so the fault is the one difference from the good frame.
        std::vector<CanFrame> bad = good;
        bad[0].fault = fault;
        EXPECT_GE(dominantRun(EncodeCan(pace, bad).lines[0]), 5.99) << static_cast<int>(fault);
    }
}

TEST(BusTraffic, LinProtectedIdsAndChecksums) {
    // Bits 6 and 7 are parity over the six identifier bits. Bit 6 is the exclusive or of bits 0,
    // 1, 2 and 4; bit 7 is the inverse of that of bits 1, 3, 4 and 5. For 0x02 the first gives 1
    // and the second 0, hence 0x42.
    const std::array<std::pair<std::uint8_t, std::uint8_t>, 5> ids{
        {{0x00, 0x80}, {0x01, 0xC1}, {0x02, 0x42}, {0x3C, 0x3C}, {0x3D, 0x7D}}};
    for (const auto& [id, pid] : ids) EXPECT_EQ(LinProtectedId(id), pid) << int(id);
    const std::array<std::uint8_t, 4> data{0x4A, 0x55, 0x93, 0xE5};
    // The sum carries back into itself: 4A + 55 = 9F, + 93 = 132, which becomes 33, + E5 = 118,
    // which becomes 19. Its inverse is E6. Without an identifier this is the classic checksum.
    EXPECT_EQ(LinChecksum(data, std::nullopt), 0xE6);
    // Enhanced: the protected id joins the sum.
    const std::array<std::uint8_t, 1> one{0x01};
    // The sum is 0xC2 and its inverse 0x3D. The inversion works on an int, so the cast is needed
    // to drop the high bits.
    EXPECT_EQ(LinChecksum(one, 0xC1), static_cast<std::uint8_t>(~(0xC1 + 0x01)));
}

TEST(BusTraffic, LinFrameStartsWithBreakAndSync) {
    const LinFormat format{.pace = {.rate = 19200}};
    const std::vector<LinFrame> frames{{.id = 0x10, .data = {0x01, 0x02}}};
    const LogicLine line = EncodeLin(format, frames).lines[0];
    const double bit = format.pace.bitTime();
    ASSERT_GE(line.toggles.size(), 2u);
    // The break is 13 bit times of dominant level, longer than any character, from the first
    // toggle to the second.
    EXPECT_NEAR((line.toggles[1] - line.toggles[0]) / bit, 13, 1e-9);
    // The bytes after the break delimiter: sync, protected id, data, checksum.
    LogicLine bytes = line;
    // Taking out two toggles leaves the level after each later one as it was; taking out one would
    // invert the rest of the line. With the break left in, ReadUart would read it as a zero
    // character whose stop bit fails.
    bytes.toggles.erase(bytes.toggles.begin(), bytes.toggles.begin() + 2);
    const auto values = ReadUart(bytes, bit, 8, false, false);
    const std::uint8_t pid = LinProtectedId(0x10);
    const std::array<std::uint8_t, 2> data{0x01, 0x02};
    EXPECT_EQ(values, (std::vector<std::uint32_t>{0x55, pid, 0x01, 0x02, LinChecksum(data, pid)}));
}

// A receiver of both I2C lines: starts, stops, and the bits on SCL's rising edges.
std::string ReadI2c(const Timeline& timeline, double bitTime) {
    const LogicLine &scl = timeline.lines[I2cScl], &sda = timeline.lines[I2cSda];
    // Both lines' edges are merged into one time order, since the meaning of an edge depends on
    // the other line's level at that moment.
    std::vector<double> times = scl.toggles;
    times.insert(times.end(), sda.toggles.begin(), sda.toggles.end());
    std::ranges::sort(times);
    std::string text;
    std::string bits;
    for (const double time : times) {
        // Looking a hundredth of a bit to either side tells which line moved and which way,
        // without depending on the level at the edge itself.
        const double before = time - bitTime / 100, after = time + bitTime / 100;
        if (scl.levelAt(before) && scl.levelAt(after) && sda.levelAt(before) != sda.levelAt(after)) {
            text += sda.levelAt(after) ? "P" : "S";
            // The clock rise just before a stop or repeated start has already added a bit that
            // belongs to no byte. Without this it would shift the next one.
            bits.clear();
        } else if (!scl.levelAt(before) && scl.levelAt(after)) {
            bits += sda.levelAt(after) ? '1' : '0';
            // Eight bits, most significant first, then the acknowledge: low is printed as "a",
            // high as "n".
            if (bits.size() == 9) {
                text += Format("%02X%s", std::stoi(bits.substr(0, 8), nullptr, 2), bits[8] == '0' ? "a" : "n");
                bits.clear();
            }
        }
    }
    return text;
}

TEST(BusTraffic, I2cTransfersReadBack) {
    const Pace pace{.rate = 400e3};
    const std::vector<I2cTransfer> transfers{
        {.address = 0x50, .data = {0x00, 0x11}},
        {.address = 0x50, .read = true, .data = {0xAA, 0xBB}, .repeatedStart = true},
        {.address = 0x51, .addressNack = true},
        {.address = 0x123, .tenBit = true, .data = {0x7E}},
        {.address = 0x22, .data = {0x01, 0x02, 0x03}, .nackAt = 1},
    };
    // 0x50 shifted left with the direction bit gives A0 for writes and A1 for reads. The repeated
    // start shows as an S with no P before it, and the reader ends its read by not acknowledging
    // BB. Ten-bit 0x123 goes out as F2, which is 11110, the top bits 01 and write, then 23. In the
    // last transfer byte 1 is refused, so 03 is never sent.
    EXPECT_EQ(ReadI2c(EncodeI2c(pace, transfers), pace.bitTime()),
              "SA0a00a11aSA1aAAaBBnP"
              "SA2nP"
              "SF2a23a7EaP"
              "S44a01a02nP");
}

TEST(BusTraffic, SpiWordsReadBackInEveryMode) {
    // Bit 0 of the mode picks the word length, bits 1 to 3 the bit order, clock idle level and
    // sampling edge. The select polarity goes by thirds, so it isn't tied to any one of them.
    for (int mode = 0; mode < 16; ++mode) {
        const SpiFormat format{.pace = {.rate = 1e6},
                               .wordBits = mode % 2 == 0 ? 12 : 32,
                               .lsbFirst = (mode & 2) != 0,
                               .clockIdleHigh = (mode & 4) != 0,
                               .sampleOnTrailing = (mode & 8) != 0,
                               .selectActiveHigh = mode % 3 == 0};
        // Shifting a 32-bit one by 32 is undefined, so the full-width mask is written out.
        const std::uint32_t most = format.wordBits == 32 ? ~0u : (1u << format.wordBits) - 1;
        // Each frame lists its MOSI words, then its MISO words. The first gives one MISO word for
        // two MOSI words and the second none, so only that one MISO word is compared at the end.
        const std::vector<SpiFrame> frames{{{0x123456 & most, 0xABCDEF01 & most}, {0x0F0F0F0F & most}},
                                           {{0x00000FFF & most}, {}}};
        const Timeline timeline = EncodeSpi(format, frames);
        const LogicLine &clock = timeline.lines[SpiClock], &select = timeline.lines[SpiSelect];
        // Data is taken on the leading edge (idle to active) without CPHA, on the trailing one with it.
        const bool samplingLevel = format.clockIdleHigh == format.sampleOnTrailing;
        std::vector<std::vector<std::uint32_t>> mosi, miso;
        std::string bits, misoBits;
        // The select line's toggles pair up: active, then idle again.
        ASSERT_EQ(select.toggles.size(), 2 * frames.size());
        for (std::size_t f = 0; f < frames.size(); ++f) {
            mosi.emplace_back();
            miso.emplace_back();
            for (const double time : clock.toggles) {
                if (time < select.toggles[2 * f] || time > select.toggles[2 * f + 1]) continue;
                // The level just after an edge gives its direction. With the clock idle low and
                // sampling on the leading edge, samplingLevel is true and rising edges count.
                if (clock.levelAt(time + 1e-12) != samplingLevel) continue;
                bits += timeline.lines[SpiMosi].levelAt(time) ? '1' : '0';
                misoBits += timeline.lines[SpiMiso].levelAt(time) ? '1' : '0';
                if (std::ssize(bits) < format.wordBits) continue;
                if (format.lsbFirst) {
                    // The strings hold the bits in wire order. Sent least significant first, they
                    // have to be turned round before they are parsed as binary.
                    std::ranges::reverse(bits);
                    std::ranges::reverse(misoBits);
                }
                // A 32-bit word with its top bit set is out of range for std::stoi.
                mosi.back().push_back(static_cast<std::uint32_t>(std::stoull(bits, nullptr, 2)));
                miso.back().push_back(static_cast<std::uint32_t>(std::stoull(misoBits, nullptr, 2)));
                bits.clear();
                misoBits.clear();
            }
        }
        ASSERT_EQ(mosi.size(), 2u) << "mode " << mode;
        EXPECT_EQ(mosi[0], frames[0].mosi) << "mode " << mode;
        EXPECT_EQ(miso[0][0], frames[0].miso[0]) << "mode " << mode;
        EXPECT_EQ(mosi[1], frames[1].mosi) << "mode " << mode;
    }
}

TEST(BusTraffic, BenchWordsPutLinesOnTheirInputs) {
    const auto lookup = [](std::string_view name) -> std::optional<int> {
        if (name.size() == 3 && name.starts_with("CH") && name[2] >= '1' && name[2] <= '4') return name[2] - '1';
        return std::nullopt;
    };
    const auto parse = [&](std::vector<std::string_view> words) { return sim::ParseBusSignal(0, words, lookup); };
    const auto i2c = parse({"i2c", "rate=100000", "sda=CH3", "frames=50w:00+50r:01;51w!"});
    // The message is evaluated only when the assertion fails, and then the variant holds the error
    // text.
    ASSERT_TRUE(std::holds_alternative<std::vector<sim::BusConnection>>(i2c)) << std::get<std::string>(i2c);
    const auto& connections = std::get<std::vector<sim::BusConnection>>(i2c);
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[1].input, 2);
    // Both lines must repeat after the same time, or SDA would slide against SCL from one period
    // to the next.
    EXPECT_EQ(connections[0].source.shape->period(), connections[1].source.shape->period());

    const auto can = parse({"can", "line=canh", "canl=CH2", "frames=123:11;1ABCDEF0xr#4;7FF:!crc"});
    ASSERT_TRUE(std::holds_alternative<std::vector<sim::BusConnection>>(can)) << std::get<std::string>(can);
    // The second connection is CAN_L, which rests at 2.5 V and is pulled down to 1.5 V when
    // dominant.
    const auto range = sim::RangeOf(*std::get<std::vector<sim::BusConnection>>(can)[1].source.shape);
    EXPECT_FLOAT_EQ(range.low, 1.5f);
    EXPECT_FLOAT_EQ(range.high, 2.5f);

    // Each pair breaks one rule. Among them, 1FF doesn't fit 8 bits, sda=CH1 falls on the input
    // SCL already has, 100 needs 9 bits, 800 is past 11 bits without the x, a remote frame can't
    // carry data, and LIN identifiers end at 3F.
    for (const std::vector<std::string_view>& bad : {
             std::vector<std::string_view>{"uart", "bits=4"},
             {"uart", "bytes=1FF"},
             {"uart", "parity=mark"},
             {"uart", "color=red"},
             {"i2c", "frames=50x"},
             {"i2c", "sda=CH9"},
             {"i2c", "sda=CH1"},
             {"spi", "width=8", "words=100"},
             {"can", "frames=800"},
             {"can", "frames=123r:01"},
             {"lin", "frames=40:01"},
             {"lin", "clock=20%"},
         }) {
        EXPECT_TRUE(std::holds_alternative<std::string>(parse(bad))) << bad[0] << " " << bad[1];
    }
}

TEST(BusTraffic, LineShapeCrossesItsMiddleAtEachToggle) {
    // The second and third toggles are 1 µs apart while edges of 100 µs are asked for, so edges at
    // full length would overlap.
    const LogicLine line{true, {1e-3, 2e-3, 2.001e-3, 3e-3}};
    const sim::Shape shape = sim::LineShape(line, 4e-3, 0, 5, 1e-4);
    // One knot at each end of the period and two for each toggle, ten here. Toggle i therefore has
    // knots 1 + 2i and 2 + 2i.
    ASSERT_EQ(shape.knots.size(), 2 + 2 * line.toggles.size());
    for (std::size_t i = 0; i < line.toggles.size(); ++i) {
        const sim::Knot &from = shape.knots[1 + 2 * i], &to = shape.knots[2 + 2 * i];
        EXPECT_NEAR((from.time + to.time) / 2, line.toggles[i], 1e-15);
        EXPECT_LT(to.time - from.time, 1e-6) << "the edge shrinks to fit the short pulse";
    }
}

}  // namespace
