// The decoders on traffic from the independent encoders of traffic.h: random data, rates, clock errors, rise times and
// noise, compared frame by frame with what was sent.
#include <gtest/gtest.h>

#include <random>

#include "scope/bus/bus_decoders.h"
#include "unit/bus/traffic.h"

namespace {

using traffic::Analog;
using traffic::Track;

// Every analog line in these tests is cut into levels at this one code. The ramp test also works
// out from it where its edge must fall.
constexpr int Threshold = 128;

// Samples the track and keeps only where it crosses the threshold, since the decoders work on
// edges and not on samples. Edges are sample indices, so all lines of one bus must be taken with
// the same rate and count to be comparable.
LineEdges EdgesOf(const Track& track, const Analog& analog, int count) {
    LineEdges line;
    const std::vector<std::int16_t> samples = traffic::Sample(track, analog, count);
    Bus_AnalogEdges(std::span<const std::int16_t>(samples), Threshold, line);
    return line;
}

// The track's end in seconds, plus a tail, times the rate, with the fraction of a sample cut off.
// It counts from time zero and takes no account of `analog.start`, so a caller that starts its
// record later has to subtract the skipped samples itself.
int SamplesUntil(const Track& track, const Analog& analog, double tail = 0) {
    return static_cast<int>((track.now + tail) * analog.rate);
}

// All packets of a result share the one `words` array and hold an offset and a count into it. The
// packet must therefore come from this same result, or the range points at other data.
std::vector<std::uint32_t> DataOf(const BusDecodeResult& result, const BusPacket& p) {
    return {result.words.begin() + p.data, result.words.begin() + p.data + p.dataCount};
}

// ---- Line edges

TEST(LineEdges, HysteresisKeepsNoiseOnASlowEdgeToOneChange) {
    // A slow ramp through the threshold with a code of noise on it, and digital words of a made-up logic probe.
    std::vector<std::int16_t> samples;
    // The integer division makes steps of four samples, and the noise alternates between +1 and
    // -1. Around the crossing the codes run 126, 128, 126, 128, 127, 129, so a plain comparison
    // with 128 would change level many times.
    for (int i = 0; i < 200; ++i) samples.push_back(static_cast<std::int16_t>(100 + i / 4 + (i % 2 ? 1 : -1)));
    LineEdges line;
    Bus_AnalogEdges(std::span<const std::int16_t>(samples), Threshold, line);
    ASSERT_EQ(line.edges.size(), 1u);
    // The ramp without its noise reaches 128 at sample (128 - 100) * 4 = 112. Four samples either
    // way allow for the noise and the hysteresis.
    EXPECT_NEAR(line.edges[0], (Threshold - 100) * 4, 4);
    EXPECT_FALSE(Bus_LevelAt(line, 0));
    EXPECT_TRUE(Bus_LevelAt(line, 199));
    EXPECT_TRUE(Bus_LevelAt(line, 1'000'000));  // past the record: the last level

    // Bit 1 of these words reads 0, 1, 1, 1, 0, so it changes at samples 1 and 4, while bit 0
    // changes elsewhere. `line` still holds the ramp's edge here, and the exact comparison below
    // fails unless the call replaces it.
    const std::vector<std::uint16_t> words{0b01, 0b11, 0b10, 0b10, 0b01};
    Bus_DigitalEdges(words, 1, line);
    EXPECT_EQ(line.edges, (std::vector<int>{1, 4}));
    EXPECT_FALSE(line.firstLevel);
}

// ---- UART

struct UartCase {
    // `clockError` is the fraction by which the sender runs fast, and the decoder is not told of
    // it. `samplesPerBit` is the nominal figure the decoder gets, and it need not be whole.
    double bitRate, samplesPerBit, clockError;
    bool idleHigh;
    // `parity` goes as a number to the encoder and is cast to `UartParity` for the decoder, so
    // both must number the kinds alike. 1 is odd and 2 is even.
    int dataBits, parity;
    double riseBits, noise;
};

class UartTraffic : public testing::TestWithParam<UartCase> {};

TEST_P(UartTraffic, DecodesEveryFrameAsSent) {
    const UartCase c = GetParam();
    // The seed comes from the case itself, so a failing case fails again with the same bytes and
    // gaps.
    std::mt19937 random(static_cast<unsigned>(c.bitRate + c.dataBits * 7 + c.parity));
    // A positive error shortens the sent bits. At 2 % and 10 samples per bit, a bit really lasts
    // about 9.8 samples, and by the middle of the stop bit, 9.5 bits in, the nominal clock is
    // about 0.19 bit off. That still lies inside the bit, provided each frame is timed from its
    // own start edge.
    const double bitTime = 1 / (c.bitRate * (1 + c.clockError));
    const traffic::UartLine uart{
        .bitTime = bitTime, .idleHigh = c.idleHigh, .dataBits = c.dataBits, .parity = c.parity};
    Track tx(c.idleHigh), rx(c.idleHigh);
    std::vector<unsigned> sentTx, sentRx;
    // Each line rests long enough at the record's start that its first start bit cannot be a bit inside a frame.
    tx.hold(c.idleHigh, 11 * bitTime);
    // The longer rest puts the first Rx frame four bits behind the first Tx frame, and the random
    // gaps below shift the two lines further against each other. The n-th frames of both are still
    // expected together in the n-th packet.
    rx.hold(c.idleHigh, 15 * bitTime);
    for (int i = 0; i < 60; ++i) {
        // The mask keeps as many bits as the frame carries, for example 0x1FF for 9 data bits, so
        // that the sent value can be compared directly with the decoded one.
        sentTx.push_back(random() & ((1u << c.dataBits) - 1));
        sentRx.push_back(random() & ((1u << c.dataBits) - 1));
        traffic::UartFrame(tx, uart, sentTx.back());
        traffic::UartFrame(rx, uart, sentRx.back());
        tx.hold(c.idleHigh, bitTime * (random() % 4));  // idle gaps, none too
        rx.hold(c.idleHigh, bitTime * (random() % 3));
    }
    // The rate follows the nominal bit rate, not the sender's true one, so the clock error shows
    // up in the samples. The rise time is given in bits and becomes seconds here.
    const Analog analog{.rate = c.bitRate * c.samplesPerBit, .rise = c.riseBits / c.bitRate, .noise = c.noise};
    // The record has to reach the end of whichever line finishes later, and both lines get this
    // count. The two extra bits leave room after the last stop bit.
    const int count = SamplesUntil(std::max(tx.now, rx.now) > tx.now ? rx : tx, analog, 2 * bitTime);
    const LineEdges txLine = EdgesOf(tx, analog, count);
    const LineEdges rxLine = EdgesOf(rx, analog, count);
    const UartDecodeSettings settings{.samplesPerBit = c.samplesPerBit,
                                      .idleHigh = c.idleHigh,
                                      .dataBits = c.dataBits,
                                      .parity = static_cast<UartParity>(c.parity)};
    BusDecodeResult result;
    Bus_DecodeUart(&txLine, &rxLine, settings, result);
    ASSERT_FALSE(result.overflow);
    // The loop indexes the packets by sent frame, so a wrong count has to end the test here and
    // not run past the array.
    ASSERT_EQ(result.packets.size(), sentTx.size());
    for (std::size_t i = 0; i < sentTx.size(); ++i) {
        const BusPacket& p = result.packets[i];
        EXPECT_EQ(p.lineValue[0], sentTx[i]) << "frame " << i;
        EXPECT_EQ(p.lineValue[1], sentRx[i]) << "frame " << i;
        EXPECT_TRUE(p.lineHas[0] && p.lineHas[1]);
        EXPECT_FALSE(p.flags.test(PacketFlag::ParityError | PacketFlag::Glitch)) << "frame " << i;
    }
}

// The cases cover 5 to 9 data bits, the three parity settings, both polarities and 5 to 20 samples
// per bit. At 12.3 samples per bit, a decoder that rounded a bit to 12 samples would slip 3
// samples over ten bits, so the fraction has to be carried along. The last case has the fewest
// samples per bit and therefore neither rise time nor noise.
INSTANTIATE_TEST_SUITE_P(
    Rates, UartTraffic,
    testing::Values(UartCase{9600, 10, 0.02, true, 8, 0, 0.1, 2}, UartCase{115200, 12.3, -0.02, true, 8, 2, 0.2, 3},
                    UartCase{1e6, 10, 0.01, false, 7, 1, 0.15, 2}, UartCase{250000, 16, -0.015, true, 9, 1, 0.1, 4},
                    UartCase{19200, 20, 0.02, false, 5, 2, 0.05, 1}, UartCase{57600, 5, 0.02, true, 8, 0, 0, 0}));

TEST(Uart, MarksParityErrorsSpikesAndFramesCutByTheRecord) {
    const double bitTime = 1e-6;
    const traffic::UartLine sent{.bitTime = bitTime, .parity = 1};
    // The same line format except for the parity, so a frame sent with it differs from what the
    // decoder expects in that one bit. 0x42 has two ones: odd parity adds a 1, even parity a 0.
    const traffic::UartLine wrong{.bitTime = bitTime, .parity = 2};
    Track line(true);
    line.hold(true, 10 * bitTime);
    traffic::UartFrame(line, sent, 0x41);
    line.hold(true, 4 * bitTime);
    line.hold(false, 0.2 * bitTime);  // a spike on the idle line is no frame
    line.hold(true, 4 * bitTime);
    traffic::UartFrame(line, wrong, 0x42);  // even parity where odd is expected
    line.hold(true, 3 * bitTime);
    traffic::UartFrame(line, sent, 0x43);
    // Ten samples make a bit, so the spike is two samples wide, and the 40 samples left off below
    // are the last four bits of the third frame.
    const Analog analog{.rate = 10e6};
    // The record ends in the middle of the last frame.
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog) - 40);
    BusDecodeResult result;
    Bus_DecodeUart(&edges, nullptr, {.samplesPerBit = 10, .parity = UartParity::Odd}, result);
    // Three frames were sent and two are expected: the one without its end in the record is left
    // out, and the spike adds none.
    ASSERT_EQ(result.packets.size(), 2u);
    EXPECT_EQ(result.packets[0].lineValue[0], 0x41u);
    EXPECT_FALSE(result.packets[0].flags.test(PacketFlag::ParityError));
    EXPECT_EQ(result.packets[1].lineValue[0], 0x42u);
    EXPECT_TRUE(result.packets[1].flags.test(PacketFlag::ParityError));
    const auto& segments = result.segments[0];
    // One Error element on the whole line, which the wrong parity accounts for. The spike and the
    // cut frame must not add another.
    EXPECT_EQ(std::count_if(segments.begin(), segments.end(),
                            [](const BusSegment& s) { return s.kind == BusSegmentKind::Error; }),
              1);
}

// The frame is laid out by hand because the low pulse has to fall inside a data bit. All data bits
// are high, so the pulse is the only edge between the start bit and the end of the frame.
TEST(Uart, AGlitchInsideTheDataCutsTheFieldAndMarksTheFrame) {
    const double bitTime = 1e-6;
    Track line(true);
    line.hold(true, 10 * bitTime);
    line.hold(false, 1 * bitTime);  // start
    line.hold(true, 2.3 * bitTime);
    line.hold(false, 0.2 * bitTime);  // the glitch
    // With the 2.3 bits before the glitch and its own 0.2 this makes 9 bits: eight of data and the
    // stop bit. Changing one of the three lengths means changing another, or the frame no longer
    // ends on a bit boundary.
    line.hold(true, 6.5 * bitTime);
    line.hold(true, 5 * bitTime);
    const Analog analog{.rate = 10e6};
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
    BusDecodeResult result;
    Bus_DecodeUart(&edges, nullptr, {.samplesPerBit = 10}, result);
    ASSERT_EQ(result.packets.size(), 1u);
    EXPECT_TRUE(result.packets[0].flags.test(PacketFlag::Glitch));
    // The checks below read the first two elements, so their number is made sure of first.
    ASSERT_GE(result.segments[0].size(), 2u);
    EXPECT_EQ(result.segments[0][0].kind, BusSegmentKind::Start);
    EXPECT_NEAR(result.segments[0][0].start, 105, 1);  // drawn at the middle of the start bit
    EXPECT_EQ(result.segments[0][1].kind, BusSegmentKind::UartGlitchData);
    // It ends at the glitch's last sample: 10 bits of idle, the start bit, 2.3 bits and the glitch.
    EXPECT_NEAR(result.segments[0][1].end, 134, 1);
}

TEST(Uart, AStartRightAfterAGlitchToIdleIsAnErrorRowWithoutData) {
    const double bitTime = 1e-6;
    Track line(true);
    line.hold(true, 10 * bitTime);
    // Longer than a whole character of 10 bits, so the line is still low where a stop bit would
    // have to be high.
    line.hold(false, 14 * bitTime);  // a break
    line.hold(true, 0.2 * bitTime);  // a glitch to idle, then low again: no start
    line.hold(false, 3 * bitTime);
    // The line rests for longer than a character, so the start bit of 0x33 cannot be mistaken for
    // a bit of something begun earlier.
    line.hold(true, 12 * bitTime);
    traffic::UartFrame(line, {.bitTime = bitTime}, 0x33);
    line.hold(true, 5 * bitTime);
    const Analog analog{.rate = 10e6};
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
    BusDecodeResult result;
    Bus_DecodeUart(&edges, nullptr, {.samplesPerBit = 10}, result);
    ASSERT_GE(result.packets.size(), 2u);
    // Counted from the end, because the break may have rows of its own before this one and the
    // test leaves their number open. The last packet is 0x33, the one before it the glitch.
    const BusPacket& glitch = result.packets[result.packets.size() - 2];
    EXPECT_TRUE(glitch.flags.test(PacketFlag::Glitch));
    EXPECT_FALSE(glitch.lineHas[0]);
    EXPECT_NEAR(glitch.start, 242, 2);  // 10 bits of idle, 14 of break, the glitch
    // The row and the element drawn on the line must begin at exactly the same sample, though the
    // position itself is only checked to within two.
    EXPECT_TRUE(std::any_of(result.segments[0].begin(), result.segments[0].end(), [&](const BusSegment& s) {
        return s.kind == BusSegmentKind::Error && s.start == glitch.start;
    }));
    EXPECT_EQ(result.packets.back().lineValue[0], 0x33u);
    EXPECT_FALSE(result.packets.back().flags.test(PacketFlag::Glitch));
}

TEST(Uart, ARecordThatBeginsInsideTrafficShowsOnlyTheCharactersItCanFrame) {
    struct Case {
        const char* what;
        int skipped;  // samples of the traffic before the record begins
        std::vector<unsigned> before;
    };
    // The record begins inside a character, and each of its data bits' edges begins a reading that holds until
    // the break: there every reading's stop bit is low, the true one's too, so that none of the characters before
    // it can be told from the others' and the characters are read from the first start bit after the break. With
    // characters 55, every other bit of which could be a start bit, no reading fails before the break.
    for (const Case& c : {Case{"inside a character", 14, {0x35, 0xA6}}, Case{"55s", 14, {0x55, 0x55, 0x55}}}) {
        // At 10 samples per bit, the 14 skipped samples put the record's first sample 1.4 bits
        // into the first character, in its first data bit. The true start edge is thus out of
        // sight.
        const double bitTime = 1e-6;
        const traffic::UartLine uart{.bitTime = bitTime};
        Track line(true);
        line.hold(true, bitTime);
        for (const unsigned byte : c.before) traffic::UartFrame(line, uart, byte);
        // Twice the length of a character, so that a reading begun at any edge before the break
        // finds a low stop bit in it.
        line.hold(false, 20 * bitTime);
        line.hold(true, 2 * bitTime);
        // The bytes differ in where their edges lie, and 0x00 stays low from its start bit to its
        // stop bit. A reading that starts at a wrong edge would give other values.
        const std::vector<unsigned> after{0x12, 0xF0, 0x7B, 0x00, 0xC3};
        for (const unsigned byte : after) traffic::UartFrame(line, uart, byte);
        line.hold(true, 2 * bitTime);
        // `start` moves the first sample past the one bit of idle, 10 samples, and the skipped
        // part of the traffic. It is in seconds, hence the division by the rate.
        const Analog analog{.rate = 10e6, .start = (10 + c.skipped) / 10e6};
        // The sample count runs from time zero, so what was skipped at the front is taken off to
        // let the record end where the track ends.
        const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog) - 10 - c.skipped);
        BusDecodeResult result;
        Bus_DecodeUart(&edges, nullptr, {.samplesPerBit = 10}, result);
        std::vector<unsigned> shown;
        for (const BusPacket& p : result.packets) shown.push_back(p.lineValue[0]);
        // The whole list is compared, so an additional row for a character before the break, or
        // for the break itself, fails as well as a missing one.
        EXPECT_EQ(shown, after) << c.what;
    }
}

TEST(Uart, PacketViewGroupsFramesUpToTheEndCharacter) {
    const double bitTime = 1e-6;
    const traffic::UartLine uart{.bitTime = bitTime};
    Track line(true);
    line.hold(true, 10 * bitTime);
    // Two groups, each closed by 0x0A: three characters, then two. The packets are counted by
    // group and not by character.
    for (const unsigned byte : {0x48u, 0x49u, 0x0Au, 0x4Fu, 0x0Au}) {
        traffic::UartFrame(line, uart, byte);
        line.hold(true, bitTime);
    }
    const Analog analog{.rate = 10e6};
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
    BusDecodeResult result;
    Bus_DecodeUart(&edges, nullptr, {.samplesPerBit = 10, .packetView = true, .endCharacter = 0x0A}, result);
    ASSERT_EQ(result.packets.size(), 2u);
    // Each end character gets its own kind of element on the line, so two groups must show two of
    // them.
    const auto ends = std::count_if(result.segments[0].begin(), result.segments[0].end(),
                                    [](const BusSegment& s) { return s.kind == BusSegmentKind::End; });
    EXPECT_EQ(ends, 2);
}

TEST(Uart, RxStaysTheSecondLineWhileTxHasASourceWithoutSamples) {
    const double bitTime = 1e-6;
    Track line(true);
    line.hold(true, 10 * bitTime);
    traffic::UartFrame(line, {.bitTime = bitTime}, 0x52);
    line.hold(true, 3 * bitTime);
    const Analog analog{.rate = 10e6};
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
    // The same edges are decoded twice. With no Tx source, Rx moves up to index 0 and the result
    // has one line. With a Tx source that has no samples, Rx keeps index 1 and the result has two
    // lines.
    for (const bool txAssigned : {false, true}) {
        BusDecodeResult result;
        Bus_DecodeUart(nullptr, &edges, {.samplesPerBit = 10}, result, txAssigned);
        const std::size_t rx = txAssigned ? 1 : 0;
        ASSERT_EQ(result.packets.size(), 1u);
        EXPECT_EQ(result.lines, static_cast<int>(rx) + 1);
        EXPECT_TRUE(result.packets[0].lineHas[rx]);
        EXPECT_EQ(result.packets[0].lineValue[rx], 0x52u);
        EXPECT_FALSE(result.segments[rx].empty());
        // The other index must stay empty in both cases, which would show the frame being written
        // to both lines or to the wrong one.
        EXPECT_EQ(result.segments[1 - rx].empty(), true);
    }
}

// ---- I2C

struct I2cTransfer {
    unsigned address;  // 7 or 10 bits
    bool tenBit, read;
    std::vector<unsigned> data;
    // One entry for each byte on the bus. With a 10-bit address the first two belong to the
    // address, so data byte k has its entry at k + 2, otherwise at k + 1.
    std::vector<bool> acks;  // of the address bytes, then of the data
    bool repeated;           // begun by a repeated start
};

// Random transfers are written to the bus and kept in `sent`, then matched one to one with the
// packets. A missing acknowledge does not end a transfer here: the remaining bytes are sent all
// the same, and the decoder has to read on through them.
TEST(I2c, DecodesRandomTransfersWithTenBitAddressesRepeatedStartsAndNacks) {
    std::mt19937 random(7);
    traffic::I2cBus bus;
    bus.idle(4e-6);
    std::vector<I2cTransfer> sent;
    for (int i = 0; i < 40; ++i) {
        I2cTransfer t;
        t.tenBit = random() % 4 == 0;
        t.address = t.tenBit ? random() % 1024 : random() % 128;
        t.read = random() % 2;
        // The first transfer can never be a repeated start, since no transfer is open before it.
        t.repeated = i > 0 && random() % 5 == 0;
        // From none to five data bytes, so transfers with an address alone occur too.
        for (unsigned n = random() % 6; n > 0; --n) t.data.push_back(random() % 256);
        const int bytes = static_cast<int>(t.data.size()) + (t.tenBit ? 2 : 1);
        for (int k = 0; k < bytes; ++k) t.acks.push_back(random() % 8 != 0);
        // A stop closes the transfer before, and the bus then rests. For a repeated start both are
        // left out, so the next start comes while the bus is still held. The first transfer has
        // nothing to stop.
        if (!t.repeated) {
            if (i > 0) bus.stop();
            bus.idle(3e-6);
        }
        bus.start();
        if (t.tenBit) {
            // The first byte carries the 10-bit prefix, the two top address bits and the R/W bit;
            // the second carries the other eight. Address 0x2A5 with read gives 0xF5 and then
            // 0xA5.
            bus.byte(0xF0 | ((t.address >> 8) & 3) << 1 | t.read, t.acks[0]);
            bus.byte(t.address & 0xFF, t.acks[1]);
        } else {
            bus.byte(t.address << 1 | t.read, t.acks[0]);
        }
        for (std::size_t k = 0; k < t.data.size(); ++k) bus.byte(t.data[k], t.acks[k + (t.tenBit ? 2 : 1)]);
        sent.push_back(t);
    }
    // Closes the last transfer, as the loop only stops the one before. Without a stop it would
    // count as cut by the record.
    bus.stop();
    bus.idle(4e-6);
    // 25 samples to each clock period at 400 kHz, which makes 10 MHz. The rise time of 0.3 us then
    // spreads an edge over three samples.
    const Analog analog{.rate = 400e3 * 25, .rise = 0.3e-6, .noise = 2};
    const int count = SamplesUntil(bus.scl, analog);
    const LineEdges scl = EdgesOf(bus.scl, analog, count);
    // SDA gets another rise time and another noise seed, so its edges are not shifted by the same
    // amounts as those of SCL. Rate and count stay the same, because the decoder compares sample
    // indices between the two.
    const LineEdges sda = EdgesOf(bus.sda, Analog{.rate = analog.rate, .rise = 0.25e-6, .noise = 2, .seed = 3}, count);
    BusDecodeResult result;
    Bus_DecodeI2c(scl, sda, result);
    ASSERT_EQ(result.packets.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const I2cTransfer& t = sent[i];
        const BusPacket& p = result.packets[i];
        // The packet's address includes the R/W bit as its lowest bit. The 10-bit address 0x2A5
        // with read becomes 0x54B, which has 11 bits; a 7-bit address becomes 8 bits.
        const unsigned withRw = t.address << 1 | t.read;
        EXPECT_EQ(p.address, withRw) << "transfer " << i;
        EXPECT_EQ(p.addressBits, t.tenBit ? 11 : 8);
        EXPECT_EQ(p.read, t.read);
        std::vector<std::uint32_t> data(t.data.begin(), t.data.end());
        EXPECT_EQ(DataOf(result, p), data) << "transfer " << i;
        // One missing acknowledge is enough to mark the packet, whether it was on an address byte
        // or on data.
        const bool nack = std::find(t.acks.begin(), t.acks.end(), false) != t.acks.end();
        EXPECT_EQ(p.flags.test(PacketFlag::MissingAck), nack) << "transfer " << i;
        EXPECT_EQ(p.flags.test(PacketFlag::RepeatedStart), t.repeated) << "transfer " << i;
    }
}

TEST(I2c, AnAddressOnlyTransferHasNoDataAndOneCutByTheRecordIsDropped) {
    traffic::I2cBus bus;
    bus.idle(4e-6);
    bus.start();
    bus.byte(0x50 << 1, true);
    bus.stop();
    bus.idle(4e-6);
    // This transfer gets no stop before the record ends. Its bytes are complete, yet it must not
    // appear as a packet.
    bus.start();
    bus.byte(0x51 << 1, true);
    bus.byte(0x12, true);
    const Analog analog{.rate = 10e6};
    const int count = SamplesUntil(bus.scl, analog);
    BusDecodeResult result;
    Bus_DecodeI2c(EdgesOf(bus.scl, analog, count), EdgesOf(bus.sda, analog, count), result);
    ASSERT_EQ(result.packets.size(), 1u);
    EXPECT_EQ(result.packets[0].dataCount, 0);
    EXPECT_EQ(result.packets[0].address, 0xA0u);
    // The row shows the address with its R/W bit, or without it as the bus is set, and the element ends at the clock
    // of its last bit. A clock pulse one sample wide between two bits is no bit.
    LineEdges scl = EdgesOf(bus.scl, analog, count);
    const LineEdges sda = EdgesOf(bus.sda, analog, count);
    std::vector<int> rises;  // SCL rests high: every second edge rises
    // Index 0 is the fall that follows the start condition, so index 1 is the clock of the first
    // bit. The list is made before the extra pulse goes in, so that `rises[k]` stays the clock of
    // bit k.
    for (std::size_t k = 1; k < scl.edges.size(); k += 2) rises.push_back(scl.edges[k]);
    // The falls are at the even indices: 0 after the start, then 2, 4 and 6 after the first three
    // bits. Index 6 thus opens the low phase before the fourth bit.
    const int between = scl.edges[6] + 2;  // SCL low before the fourth bit, before SDA changes
    // The two edges go in as a pair and in sorted place. A single edge would invert the level of
    // everything after it.
    scl.edges.insert(std::lower_bound(scl.edges.begin(), scl.edges.end(), between), {between, between + 1});
    // With R/W the value is 0xA0 and ends at the eighth clock, index 7. Without it the value is
    // 0x50 and ends at the seventh, index 6.
    for (const auto& [excludeRw, shown, lastBit] : {std::tuple{false, 0xA0u, 7}, std::tuple{true, 0x50u, 6}}) {
        // `result` is used again from the earlier calls. The search below takes the first address
        // it finds, so elements left over from the pass before would make the second pass fail.
        Bus_DecodeI2c(scl, sda, result, excludeRw);
        const auto& segments = result.segments[0];
        const auto address = std::find_if(segments.begin(), segments.end(),
                                          [](const BusSegment& s) { return s.kind == BusSegmentKind::I2cAddress; });
        ASSERT_NE(address, segments.end());
        EXPECT_EQ(address->value, shown) << excludeRw;
        EXPECT_EQ(address->end, rises[static_cast<std::size_t>(lastBit)]) << excludeRw;
    }
}

TEST(I2c, DecodesTheSameTransferFromLogicWords) {
    // A made-up logic probe: SCL on D3, SDA on D9, the other bits busy with a counter.
    traffic::I2cBus bus;
    bus.idle(4e-6);
    bus.start();
    bus.byte(0x3C << 1, true);
    bus.byte(0x5A, true);
    bus.stop();
    bus.idle(4e-6);
    const double rate = 10e6;
    // One word for each sample over the length of the SCL track. SDA is read at the same times, so
    // the two stay aligned.
    std::vector<std::uint16_t> words(static_cast<std::size_t>(bus.scl.now * rate));
    for (std::size_t i = 0; i < words.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        words[i] =
            static_cast<std::uint16_t>((i & 0x7) | (bus.scl.at(t) ? 1u << 3 : 0) | (bus.sda.at(t) ? 1u << 9 : 0));
    }
    LineEdges scl, sda;
    // Each call picks one bit out of the same words. The counter on the low three bits changes
    // with every sample, so a wrongly chosen bit gives edges that make no transfer.
    Bus_DigitalEdges(words, 3, scl);
    Bus_DigitalEdges(words, 9, sda);
    BusDecodeResult result;
    Bus_DecodeI2c(scl, sda, result);
    ASSERT_EQ(result.packets.size(), 1u);
    EXPECT_EQ(result.packets[0].address, 0x78u);
    EXPECT_EQ(DataOf(result, result.packets[0]), (std::vector<std::uint32_t>{0x5A}));
}

// ---- SPI

struct SpiCase {
    // The idle level and the sampling edge are set independently, which gives the four SPI clock
    // modes.
    bool idleClock, sampleRising, selectHigh, lsbFirst;
    int wordBits;
};

class SpiTraffic : public testing::TestWithParam<SpiCase> {};

TEST_P(SpiTraffic, DecodesEveryWordOfBothLines) {
    const SpiCase c = GetParam();
    std::mt19937 random(static_cast<unsigned>(c.wordBits));
    traffic::SpiBus bus;
    bus.idleClock = c.idleClock;
    // The clock and select tracks are built anew because their resting level depends on the case.
    // This has to come before the first `idle`, or the track would begin with the wrong level and
    // an edge that is no clock.
    bus.sclk = Track(c.idleClock);
    bus.ss = Track(!c.selectHigh);
    bus.sampleRising = c.sampleRising;
    bus.selectActiveHigh = c.selectHigh;
    bus.wordBits = c.wordBits;
    bus.lsbFirst = c.lsbFirst;
    bus.idle(2e-6);
    // Worked out in 64 bits so that the shift stays defined for words up to 32 bits wide; the
    // widest case here has 31.
    const std::uint64_t mask = (std::uint64_t{1} << c.wordBits) - 1;
    std::vector<std::vector<unsigned>> outs, ins;
    for (int f = 0; f < 12; ++f) {
        std::vector<unsigned> out, in;
        // One to five words a frame, so that a decoder cannot rely on a fixed frame length.
        for (unsigned n = 1 + random() % 5; n > 0; --n) {
            out.push_back(static_cast<unsigned>(random() & mask));
            in.push_back(static_cast<unsigned>(random() & mask));
        }
        bus.frame(out, in);
        bus.idle(2e-6 * (1 + random() % 3));
        outs.push_back(out);
        ins.push_back(in);
    }
    const Analog analog{.rate = 20e6, .rise = 40e-9, .noise = 2};
    const int count = SamplesUntil(bus.sclk, analog);
    const LineEdges sclk = EdgesOf(bus.sclk, analog, count), ss = EdgesOf(bus.ss, analog, count);
    const LineEdges mosi = EdgesOf(bus.mosi, analog, count), miso = EdgesOf(bus.miso, analog, count);
    BusDecodeResult result;
    // The decoder is told the sampling edge but not the clock's idle level, so it has to find the
    // bits from the edges and the select line alone.
    Bus_DecodeSpi(sclk, ss, &mosi, &miso,
                  {.risingClock = c.sampleRising,
                   .selectActiveHigh = c.selectHigh,
                   .wordBits = c.wordBits,
                   .lsbFirst = c.lsbFirst},
                  result);
    ASSERT_EQ(result.packets.size(), outs.size());
    for (std::size_t f = 0; f < outs.size(); ++f) {
        const BusPacket& p = result.packets[f];
        EXPECT_EQ(DataOf(result, p), std::vector<std::uint32_t>(outs[f].begin(), outs[f].end())) << "frame " << f;
        // The words of the second line lie in the same `words` array under their own offset and
        // count. This local `miso` hides the line of the same name above.
        const std::vector<std::uint32_t> miso(result.words.begin() + p.miso,
                                              result.words.begin() + p.miso + p.misoCount);
        EXPECT_EQ(miso, std::vector<std::uint32_t>(ins[f].begin(), ins[f].end())) << "frame " << f;
    }
}

// The six cases take in the four clock modes, both select polarities, both bit orders and word
// widths from 4 to 31 bits, so widths that fill no whole byte are read too.
INSTANTIATE_TEST_SUITE_P(Modes, SpiTraffic,
                         testing::Values(SpiCase{false, true, false, false, 8}, SpiCase{true, false, false, false, 8},
                                         SpiCase{false, false, true, true, 4}, SpiCase{true, true, false, false, 16},
                                         SpiCase{false, true, false, true, 12}, SpiCase{false, true, true, false, 31}));

// Unlike the cut UART, I2C and CAN frames in these tests, a cut SPI frame still counts: its whole
// words are kept and the begun one is dropped.
TEST(Spi, AFrameCutByTheRecordIsCountedWithItsWholeWords) {
    traffic::SpiBus bus;
    bus.idle(2e-6);
    bus.frame({0xA5, 0x3C, 0x77}, {0, 0, 0});
    const Analog analog{.rate = 20e6};
    // Cut after the second word: 1 half-bit of select lead, 16 bits of two half periods.
    const int count = static_cast<int>((2e-6 + 0.5e-6 + 17 * 1e-6) * analog.rate);
    const LineEdges sclk = EdgesOf(bus.sclk, analog, count), ss = EdgesOf(bus.ss, analog, count);
    const LineEdges mosi = EdgesOf(bus.mosi, analog, count);
    BusDecodeResult result;
    // The second data line is passed as null, which the decoder takes as a line that is not
    // connected.
    Bus_DecodeSpi(sclk, ss, &mosi, nullptr, {.wordBits = 8}, result);
    ASSERT_EQ(result.packets.size(), 1u);
    EXPECT_EQ(DataOf(result, result.packets[0]), (std::vector<std::uint32_t>{0xA5, 0x3C}));
}

// ---- CAN

struct CanCase {
    double bitRate, samplesPerBit, clockError;
    // The electrical level of a dominant bit. The resting bus is recessive, so the idle level
    // throughout is `!dominantHigh`.
    bool dominantHigh;
};

class CanTraffic : public testing::TestWithParam<CanCase> {};

TEST_P(CanTraffic, DecodesRandomFramesWithStuffingAndTheirCrc) {
    const CanCase c = GetParam();
    std::mt19937 random(static_cast<unsigned>(c.bitRate / 1000 + c.samplesPerBit));
    const double bitTime = 1 / (c.bitRate * (1 + c.clockError));
    Track line(!c.dominantHigh);
    // Longer than the 11 recessive bits that mark a free CAN bus, so that the first dominant edge
    // can only be a start of frame.
    line.hold(!c.dominantHigh, 15 * bitTime);
    std::vector<traffic::CanFrame> sent;
    for (int i = 0; i < 30; ++i) {
        traffic::CanFrame f;
        f.extended = random() % 3 == 0;
        // 29 bits for an extended identifier, 11 for a standard one.
        f.id = f.extended ? random() & 0x1FFFFFFF : random() & 0x7FF;
        f.remote = random() % 8 == 0;
        const int dlc = random() % 9;
        // A remote frame states a length but carries no data, so the length has to be set by
        // itself. For the others `dlc` keeps its default, and the check below then expects the
        // number of data bytes.
        if (f.remote) {
            f.dlc = dlc;
        } else {
            // Runs of equal bits that need stuffing as well as random bytes.
            for (int k = 0; k < dlc; ++k)
                f.data.push_back(random() % 3 == 0 ? (random() % 2 ? 0xFF : 0x00) : random() % 256);
        }
        // About one frame in ten goes without an acknowledge. It must be marked but still read to
        // its end.
        f.acked = random() % 10 != 0;
        traffic::CanBits(line, traffic::CanWire(f), bitTime, c.dominantHigh);
        // Nought to four more recessive bits, so some frames follow each other with no added rest.
        line.hold(!c.dominantHigh, bitTime * (random() % 5));
        sent.push_back(f);
    }
    line.hold(!c.dominantHigh, 5 * bitTime);
    const Analog analog{.rate = c.bitRate * c.samplesPerBit, .rise = 0.1 / c.bitRate, .noise = 2};
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
    BusDecodeResult result;
    Bus_DecodeCan(edges, {.samplesPerBit = c.samplesPerBit, .dominantHigh = c.dominantHigh}, result);
    ASSERT_EQ(result.packets.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const traffic::CanFrame& f = sent[i];
        const BusPacket& p = result.packets[i];
        EXPECT_EQ(p.identifier, f.id) << "frame " << i;
        EXPECT_EQ(p.extended, f.extended);
        EXPECT_EQ(p.flags.test(PacketFlag::RemoteFrame), f.remote);
        EXPECT_EQ(p.dlc, f.dlc >= 0 ? f.dlc : static_cast<int>(f.data.size()));
        EXPECT_EQ(DataOf(result, p), std::vector<std::uint32_t>(f.data.begin(), f.data.end())) << "frame " << i;
        // The reference is the encoder's own calculation over the sent frame, so the CRC field is
        // checked by its value and not only by the absence of an error.
        EXPECT_EQ(p.crc, traffic::CanCrcValue(f)) << "frame " << i;
        EXPECT_EQ(p.flags.test(PacketFlag::MissingAck), !f.acked);
        EXPECT_FALSE(p.flags.test(PacketFlag::StuffError | CanErrorFrame)) << "frame " << i;
    }
}

// A standard frame with eight bytes is over 100 bits long, so an error of 1 % adds up to more than
// a whole bit by its end. The decoder passes only if it follows the edges inside the frame. Three
// of the rates give a fraction of a sample per bit, such as 31.25.
INSTANTIATE_TEST_SUITE_P(Rates, CanTraffic,
                         testing::Values(CanCase{500e3, 20, 0.01, true}, CanCase{500e3, 10, -0.01, false},
                                         CanCase{800e3, 31.25, 0.005, true}, CanCase{125e3, 16.4, 0.008, true},
                                         CanCase{1e6, 12.5, -0.006, false}));

TEST(Can, ReadsAtMostEightBytesAndMarksStuffAndCrcErrors) {
    const double bitTime = 2e-6;
    Track line(false);
    line.hold(false, 15 * bitTime);
    // A length code above 8 still means eight data bytes in classic CAN. The packet must show the
    // code as sent, 12, and a data count of 8.
    traffic::CanFrame big{.id = 0x123, .data = {1, 2, 3, 4, 5, 6, 7, 8}, .dlc = 12};
    traffic::CanFrame stuffed{.id = 0x000, .data = {0, 0}, .stuffErrorAt = 2};
    traffic::CanFrame crc{.id = 0x456, .data = {0x55}, .crcError = true};
    traffic::CanFrame good{.id = 0x7FF, .data = {0xAA}};
    // The broken frames come in the middle and a sound one last, so the test also shows that the
    // decoder finds its way back after each error.
    for (const auto* f : {&big, &stuffed, &crc, &good}) {
        traffic::CanBits(line, traffic::CanWire(*f), bitTime, true);
        line.hold(false, 4 * bitTime);
    }
    const Analog analog{.rate = 10e6};
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
    BusDecodeResult result;
    Bus_DecodeCan(edges, {.samplesPerBit = 20}, result);
    ASSERT_EQ(result.packets.size(), 4u);
    EXPECT_EQ(result.packets[0].dlc, 12);
    EXPECT_EQ(result.packets[0].dataCount, 8);
    // A frame cut by an error is named by it in the table, not by its identifier.
    EXPECT_EQ(result.packets[1].flags, PacketFlag::Begun | PacketFlag::StuffError);
    // Compared as a whole and not bit by bit, so any further mark on the frame, such as a missing
    // acknowledge, fails the test.
    EXPECT_EQ(result.packets[2].flags, PacketFlag::Begun | CanErrorFrame);
    EXPECT_EQ(result.packets[3].identifier, 0x7FFu);
    EXPECT_FALSE(result.packets[3].flags.test(PacketFlag::StuffError | CanErrorFrame));
}

// The transmitter sends a frame again at once after the error frame that cut it: the error delimiter and the
// intermission are all the rest the bus gets.
TEST(Can, AFrameSentAgainAfterItsErrorFrameIsReadWhole) {
    const double bitTime = 2e-6;
    Track line(false);
    line.hold(false, 15 * bitTime);
    traffic::CanFrame frame{.id = 0x456, .data = {0x55, 0xAA}, .crcError = true};
    traffic::CanBits(line, traffic::CanWire(frame), bitTime, true);
    frame.crcError = false;
    // The second copy follows without a `hold` between the two, so the only rest is what the
    // encoder itself puts after the first.
    traffic::CanBits(line, traffic::CanWire(frame), bitTime, true);
    line.hold(false, 4 * bitTime);
    const Analog analog{.rate = 10e6};
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
    BusDecodeResult result;
    Bus_DecodeCan(edges, {.samplesPerBit = 20}, result);
    ASSERT_EQ(result.packets.size(), 2u);
    EXPECT_TRUE(result.packets[0].flags.test(CanErrorFrame));
    // The error frame's element spans its flag of six dominant bits from the first one's sample point, where its name
    // is drawn.
    const auto& segments = result.segments[0];
    const auto flag = std::find_if(segments.begin(), segments.end(),
                                   [](const BusSegment& s) { return s.kind == BusSegmentKind::CanErrorFrame; });
    ASSERT_NE(flag, segments.end());
    // From a sample point inside the first bit to the end of the sixth is more than five bits, and
    // at 20 samples per bit that is more than 100 samples.
    EXPECT_GE(flag->end - flag->start, 5 * 20);
    EXPECT_EQ(result.packets[1].identifier, 0x456u);
    EXPECT_EQ(result.packets[1].dataCount, 2);
    EXPECT_FALSE(result.packets[1].flags.test(PacketFlag::StuffError | CanErrorFrame));
}

TEST(Can, AFrameCutByTheRecordIsNotCounted) {
    const double bitTime = 2e-6;
    Track line(false);
    line.hold(false, 15 * bitTime);
    traffic::CanBits(line, traffic::CanWire({.id = 0x10, .data = {1, 2}}), bitTime, true);
    const Analog analog{.rate = 10e6};
    // At 20 samples per bit, the 200 samples taken off are the last ten bits of what was sent.
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog) - 200);
    BusDecodeResult result;
    Bus_DecodeCan(edges, {.samplesPerBit = 20}, result);
    // Neither a packet nor an element may remain, so what was already read of the frame has to be
    // withdrawn when the record runs out.
    EXPECT_TRUE(result.packets.empty());
    EXPECT_TRUE(result.segments[0].empty());
}

// ---- LIN

TEST(Lin, DecodesFramesWithBothChecksumsAndMarksErrors) {
    // One generator runs through all nine combinations of standard and clock error, so each gets
    // different frames. Taking out a combination changes the data of those after it.
    std::mt19937 random(11);
    for (const LinStandard standard : {LinStandard::V1, LinStandard::V2, LinStandard::Both}) {
        for (const double clockError : {-0.02, 0.0, 0.02}) {
            const double bitTime = 1 / (19200 * (1 + clockError));
            Track line(true);
            line.hold(true, 20 * bitTime);
            std::vector<traffic::LinFrame> sent;
            for (int i = 0; i < 12; ++i) {
                traffic::LinFrame f;
                // Identifiers stay below 60, because those above 59 carry the classic checksum
                // whatever the standard, which would break the rule for `enhanced` below.
                f.id = random() % 60;
                for (unsigned n = 1 + random() % 8; n > 0; --n) f.data.push_back(random() % 256);
                // Enhanced for V2, classic for V1, and drawn at random for Both, where the decoder
                // has to accept either.
                f.enhanced = standard == LinStandard::V2 || (standard == LinStandard::Both && random() % 2);
                f.badChecksum = random() % 6 == 0;
                f.headerOnly = random() % 10 == 0;
                traffic::LinSend(line, f, bitTime);
                // Some frames follow the last one's stop bit at once.
                line.hold(true, (random() % 3 == 0 ? 0 : 20 + random() % 10) * bitTime);
                sent.push_back(f);
            }
            line.hold(true, 20 * bitTime);
            const Analog analog{.rate = 19200 * 16, .rise = 2e-6, .noise = 3};
            const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
            BusDecodeResult result;
            Bus_DecodeLin(edges, {.samplesPerBit = 16, .sampleRate = analog.rate, .standard = standard}, result);
            ASSERT_EQ(result.packets.size(), sent.size());
            for (std::size_t i = 0; i < sent.size(); ++i) {
                const traffic::LinFrame& f = sent[i];
                const BusPacket& p = result.packets[i];
                // The packet's identifier is the protected one, with its two parity bits on top,
                // and not the bare six-bit number that was drawn.
                EXPECT_EQ(p.identifier, traffic::LinPid(f.id)) << "frame " << i;
                EXPECT_FALSE(p.flags.test(PacketFlag::LinParityError | PacketFlag::LinSyncError));
                // A frame may be drawn as header only and with a bad checksum at once. Without a
                // response there is no checksum to be wrong, so this case is settled first and the
                // rest skipped.
                if (f.headerOnly) {
                    EXPECT_EQ(p.dataCount, 0);
                    EXPECT_FALSE(p.flags.test(PacketFlag::LinChecksumError));
                    continue;
                }
                EXPECT_EQ(DataOf(result, p), std::vector<std::uint32_t>(f.data.begin(), f.data.end())) << "frame " << i;
                EXPECT_EQ(p.flags.test(PacketFlag::LinChecksumError), f.badChecksum) << "frame " << i;
            }
        }
    }
}

TEST(Lin, ALongDominantPulseWithoutSyncIsAWakeUp) {
    const double bitTime = 1 / 9600.0;
    Track line(true);
    line.hold(true, 20 * bitTime);
    // At 15 bits the pulse is longer than the 13-bit break that `LinSendSpaced` sends, so its
    // length alone does not tell the two apart. The 40 bits of quiet after it, with no sync byte,
    // do.
    line.hold(false, 15 * bitTime);
    line.hold(true, 40 * bitTime);
    traffic::LinSend(line, {.id = 0x10, .data = {1}}, bitTime);
    line.hold(true, 20 * bitTime);
    const Analog analog{.rate = 9600 * 10};
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
    BusDecodeResult result;
    Bus_DecodeLin(edges, {.samplesPerBit = 10, .sampleRate = analog.rate}, result);
    ASSERT_EQ(result.packets.size(), 2u);
    EXPECT_TRUE(result.packets[0].flags.test(PacketFlag::LinWakeUp));
    EXPECT_EQ(result.packets[1].identifier, traffic::LinPid(0x10));
}

// A LIN frame with chosen spaces, in bits, between its fields; `bytes` is the response, the checksum included.
struct LinSpacing {
    // The defaults describe a normal frame. A test case names only the space it stretches, or the
    // sync byte it spoils.
    double delimiter = 1, beforeId = 0, betweenBytes = 1;
    unsigned sync = 0x55;
};
// Writes the break, the delimiter, the sync byte, the identifier and then the response byte by
// byte. The checksum is not worked out here, so the caller can hand over a wrong one.
void LinSendSpaced(Track& line, unsigned pid, const std::vector<unsigned>& bytes, const LinSpacing& spacing,
                   double bitTime) {
    const traffic::UartLine byte{.bitTime = bitTime, .idleHigh = true};
    line.hold(false, 13 * bitTime);
    line.hold(true, spacing.delimiter * bitTime);
    traffic::UartFrame(line, byte, spacing.sync);
    line.hold(true, spacing.beforeId * bitTime);
    traffic::UartFrame(line, byte, pid);
    for (const unsigned b : bytes) {
        // The space comes before each response byte, the first one too, so it also separates the
        // header from the response.
        line.hold(true, spacing.betweenBytes * bitTime);
        traffic::UartFrame(line, byte, b);
    }
}

TEST(Lin, FieldsAndTimesOutOfTheirLimitsAreMarkedAndTheFrameReadOn) {
    const unsigned pid = traffic::LinPid(0x10), diagnostic = traffic::LinPid(0x3E);
    const std::vector<unsigned> data{0x12, 0x34};
    // Takes the bytes by value, so `data` stays without a checksum and can serve for several cases
    // and for the comparison at the end.
    const auto with = [](std::vector<unsigned> bytes, unsigned checksum) {
        bytes.push_back(checksum);
        return bytes;
    };
    const std::vector<unsigned> enhanced = with(data, traffic::LinChecksum(data, pid, true));
    struct Case {
        const char* name;
        unsigned pid;
        std::vector<unsigned> bytes;
        LinSpacing spacing;
        Flags<PacketFlag> flags;  // the frame's error flags
        int dataCount;            // -1: the frame ends after its sync byte
        LinFieldError checksumError;
    };
    // Each case stretches the frame in one place. By default the header takes 13 + 1 + 10 + 10 =
    // 34 bits; with 10 bits in both gaps it takes 53. The three response bytes take 33 bits with
    // one bit before each, and 66 with twelve. The sync byte 0x54 differs from 0x55 in its lowest
    // bit. The enhanced checksum is 0x69, so 0 is a wrong one.
    const Case cases[] = {
        {"good", pid, enhanced, {}, Flags<PacketFlag>{}, 2, LinFieldError::None},
        {"wrong sync byte", pid, enhanced, {.sync = 0x54}, PacketFlag::LinSyncError, 2, LinFieldError::None},
        {"identifier too late", pid, enhanced, {.beforeId = 16}, Flags<PacketFlag>{}, -1, LinFieldError::None},
        {"header too long",
         pid,
         enhanced,
         {.delimiter = 10, .beforeId = 10},
         PacketFlag::LinHeaderTimeError,
         2,
         LinFieldError::None},
        {"response too long",
         pid,
         enhanced,
         {.betweenBytes = 12},
         PacketFlag::LinFrameTimeError,
         2,
         LinFieldError::ResponseTime},
        {"wrong checksum, too long",
         pid,
         with(data, 0),
         {.betweenBytes = 12},
         PacketFlag::LinChecksumError | PacketFlag::LinFrameTimeError,
         2,
         LinFieldError::ChecksumAndResponseTime},
        {"identifiers above 59 are classic",
         diagnostic,
         with(data, traffic::LinChecksum(data, diagnostic, false)),
         {},
         Flags<PacketFlag>{},
         2,
         LinFieldError::None},
    };
    // The packet has other flags as well, such as `Fields`. The mask leaves only the errors, so a
    // case need not list the rest.
    constexpr Flags<PacketFlag> ErrorFlags = PacketFlag::LinSyncError | PacketFlag::LinParityError |
                                             PacketFlag::LinChecksumError | PacketFlag::LinHeaderTimeError |
                                             PacketFlag::LinFrameTimeError;
    const double bitTime = 1 / 19200.0;
    for (const Case& c : cases) {
        Track line(true);
        line.hold(true, 20 * bitTime);
        LinSendSpaced(line, c.pid, c.bytes, c.spacing, bitTime);
        line.hold(true, 30 * bitTime);
        // A correct frame follows each case. It must be read as the second packet, which shows
        // that an error or a wrong time does not upset what comes next.
        traffic::LinSend(line, {.id = 0x21, .data = {7}, .enhanced = true}, bitTime);
        line.hold(true, 30 * bitTime);
        const Analog analog{.rate = 19200 * 16, .rise = 2e-6, .noise = 2};
        const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
        BusDecodeResult result;
        Bus_DecodeLin(edges, {.samplesPerBit = 16, .sampleRate = analog.rate, .standard = LinStandard::V2}, result);
        ASSERT_EQ(result.packets.size(), 2u) << c.name;
        const BusPacket& p = result.packets[0];
        EXPECT_EQ(p.flags.bits() & ErrorFlags.bits(), c.flags.bits()) << c.name;
        EXPECT_EQ(result.packets[1].identifier, traffic::LinPid(0x21)) << c.name;
        // For the late identifier the frame ends after its sync byte. It has no fields, so the
        // checks on identifier, data and checksum below do not apply.
        if (c.dataCount < 0) {
            EXPECT_FALSE(p.flags.test(PacketFlag::Fields)) << c.name;
            continue;
        }
        EXPECT_EQ(p.identifier, c.pid) << c.name;
        EXPECT_EQ(DataOf(result, p), std::vector<std::uint32_t>(data.begin(), data.end())) << c.name;
        const auto& segments = result.segments[0];
        const auto checksum = std::find_if(segments.begin(), segments.end(),
                                           [](const BusSegment& s) { return s.kind == BusSegmentKind::LinChecksum; });
        ASSERT_NE(checksum, segments.end()) << c.name;
        // The error on the checksum element tells a late response from a wrong checksum, and has a
        // value of its own for both together. A header that took too long leaves this element
        // unmarked.
        EXPECT_EQ(checksum->error, c.checksumError) << c.name;
    }
}

TEST(Lin, TheIdentifierWithoutParityIsTwoElements) {
    const double bitTime = 1 / 9600.0;
    Track line(true);
    line.hold(true, 20 * bitTime);
    traffic::LinSend(line, {.id = 0x2A, .data = {1}}, bitTime);
    line.hold(true, 20 * bitTime);
    const Analog analog{.rate = 9600 * 10};
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
    for (const bool withParity : {true, false}) {
        BusDecodeResult result;
        Bus_DecodeLin(edges, {.samplesPerBit = 10, .idWithParity = withParity}, result);
        std::vector<std::pair<BusSegmentKind, std::uint32_t>> ids;
        for (const BusSegment& s : result.segments[0]) {
            // The other elements of the frame are passed over, so only the way the identifier is
            // split is compared.
            if (s.kind == BusSegmentKind::LinIdentifier || s.kind == BusSegmentKind::LinParity)
                ids.emplace_back(s.kind, s.value);
        }
        // The protected identifier of 0x2A is 0x6A. In one piece the element shows 0x6A; split, it
        // shows 0x2A and the parity bits 0x6A >> 6 = 1.
        const unsigned pid = traffic::LinPid(0x2A);
        const std::vector<std::pair<BusSegmentKind, std::uint32_t>> expected =
            withParity ? std::vector<std::pair<BusSegmentKind, std::uint32_t>>{{BusSegmentKind::LinIdentifier, pid}}
                       : std::vector<std::pair<BusSegmentKind, std::uint32_t>>{{BusSegmentKind::LinIdentifier, 0x2A},
                                                                               {BusSegmentKind::LinParity, pid >> 6}};
        EXPECT_EQ(ids, expected) << withParity;
    }
}

TEST(Lin, AWakeUpIsAPulseOfItsLengthFollowedByQuiet) {
    const double bitTime = 1 / 19200.0;
    struct Case {
        // Both are absolute times, since a wake-up is judged by its duration and not in bits. The
        // cases place the shortest pulse between 200 and 300 us, the longest between 1 and 6 ms
        // and the quiet needed between 0.5 and 2 ms.
        double pulse, quiet;  // s
        bool wakeUp;
    };
    // 300 us is shorter than a break at this rate; 200 us is too short for a wake-up.
    for (const Case c : {Case{1e-3, 2e-3, true}, Case{6e-3, 2e-3, false}, Case{1e-3, 0.5e-3, false},
                         Case{300e-6, 2e-3, true}, Case{300e-6, 0.5e-3, false}, Case{200e-6, 2e-3, false}}) {
        Track line(true);
        // A rest longer than any inside a response: the pulse cannot be a byte's bits.
        line.hold(true, 30 * bitTime);
        line.hold(false, c.pulse);
        line.hold(true, c.quiet);
        // At 19200 bit/s a bit lasts about 52 us, so the pulse of 300 us is nearly 6 bits and that
        // of 1 ms about 19. With only 0.5 ms of quiet, this frame begins less than 10 bits after
        // the pulse.
        traffic::LinSend(line, {.id = 0x10, .data = {1}}, bitTime);
        line.hold(true, 20 * bitTime);
        const Analog analog{.rate = 19200 * 10};
        const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog));
        BusDecodeResult result;
        Bus_DecodeLin(edges, {.samplesPerBit = 10, .sampleRate = analog.rate}, result);
        ASSERT_FALSE(result.packets.empty()) << c.pulse << " " << c.quiet;
        EXPECT_EQ(result.packets[0].flags.test(PacketFlag::LinWakeUp), c.wakeUp) << c.pulse << " " << c.quiet;
        // The frame that follows is read whole when the pulse was a wake-up; else the pulse was taken as its break.
        if (c.wakeUp) {
            // The wake-up has a packet of its own before the frame's.
            ASSERT_EQ(result.packets.size(), 2u);
            EXPECT_EQ(result.packets[1].identifier, traffic::LinPid(0x10));
        } else if (c.pulse < 12 * bitTime) {
            // A pulse shorter than a break is no frame of its own.
            ASSERT_EQ(result.packets.size(), 1u);
            EXPECT_EQ(result.packets[0].identifier, traffic::LinPid(0x10));
        }
    }
}

// ---- Bounds

TEST(Bounds, TooManyFramesEndInTheOverflowStateWithNothingShown) {
    const double bitTime = 1e-6;
    const traffic::UartLine uart{.bitTime = bitTime};
    Track line(true);
    line.hold(true, 2 * bitTime);
    // Ten frames more than a result can hold, sent back to back. The bytes simply count up, as
    // only their number matters.
    for (int i = 0; i < MaxBusPackets + 10; ++i) traffic::UartFrame(line, uart, i & 0xFF);
    // Five samples per bit keep the record short, which matters with this many frames. The UART
    // cases above show that the decoder manages with so few.
    const Analog analog{.rate = 5e6};
    const LineEdges edges = EdgesOf(line, analog, SamplesUntil(line, analog, bitTime));
    BusDecodeResult result;
    Bus_DecodeUart(&edges, nullptr, {.samplesPerBit = 5}, result);
    // On overflow the result is emptied and not cut off at the limit, so a caller has to look at
    // `overflow` to tell this from a line without traffic.
    EXPECT_TRUE(result.overflow);
    EXPECT_TRUE(result.packets.empty());
    EXPECT_TRUE(result.segments[0].empty());
}

}  // namespace
