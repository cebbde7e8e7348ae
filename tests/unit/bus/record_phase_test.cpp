// Each decoder on long random traffic seen through records that begin and end at random moments, as a running
// acquisition cuts the traffic: every frame shown must be one that was sent, at its own place and with its own values,
// and every frame that the record holds whole after the first place where a frame's start can be told is shown.
#include <gtest/gtest.h>

#include <random>

#include "scope/bus/bus_decoders.h"
#include "unit/bus/traffic.h"

namespace {

using traffic::Analog;
using traffic::Track;

// One crossing level turns the samples of each line, whatever the protocol, into edges.
constexpr int Threshold = 128;
// The totals demanded at the end of the tests (more than 500, 150 or 200 matches) are sums over
// this many records, so lowering it can fail them with the decoders unchanged.
constexpr int Records = 40;  // random records of each protocol

// Ties the decoders' sample numbers to the traffic's seconds. With start 0.001 and rate 1e6,
// sample 250 lies at 0.00125 s; Match places each packet through at() before looking for the frame
// that was sent.
struct Window {
    double start;  // s
    int count;     // samples
    double rate;
    // The end is exclusive: the last sample lies one sample period before it.
    double end() const { return start + count / rate; }
    double at(int sample) const { return start + sample / rate; }
};

// A record of random place and length inside the first `span` seconds of the traffic.
Window RandomWindow(std::mt19937& random, double span, double rate, double shortest) {
    // `shortest` must not exceed half the span, or the distribution's bounds are the wrong way
    // round. The UART test asks for 30 bit times, while its 150 characters of at least 7 bits last
    // 1050 or more, half of which is 525.
    std::uniform_real_distribution<double> length(shortest, span / 2);
    const double seconds = length(random);
    // The length is drawn first so that the start can be limited by it, which keeps the whole
    // record inside the traffic. Both draws come from the test's one generator, so adding or
    // reordering draws changes every record after them.
    std::uniform_real_distribution<double> start(0, span - seconds);
    // The count is cut down to whole samples, so end() comes out no later than the length that was
    // drawn.
    return {start(random), static_cast<int>(seconds * rate), rate};
}

// Lines sampled with the same window share their sample grid, so edges of a clock, a select and a
// data line can be compared by sample number.
LineEdges EdgesOf(const Track& track, const Window& window, double rise, double noise, unsigned seed) {
    // Starting the samples at the window's start puts sample 0 there, which Window::at takes for
    // granted.
    const Analog analog{.rate = window.rate, .rise = rise, .noise = noise, .seed = seed, .start = window.start};
    const std::vector<std::int16_t> samples = traffic::Sample(track, analog, window.count);
    LineEdges line;
    Bus_AnalogEdges(std::span<const std::int16_t>(samples), Threshold, line);
    return line;
}

// The words of all packets lie in one array of the result, and a packet holds only an offset and a
// count into it. So `p` must come from this same `result`; a count of zero gives an empty vector.
std::vector<std::uint32_t> DataOf(const BusDecodeResult& result, const BusPacket& p) {
    return {result.words.begin() + p.data, result.words.begin() + p.data + p.dataCount};
}

// The sent frame that starts within `tolerance` of `time`, or -1.
template <typename Frame>
int SentAt(const std::vector<Frame>& sent, double time, double tolerance) {
    // The first frame in range wins, so the tolerance has to stay well below the distance between
    // two starts. The UART test allows 0.3 bit where starts are at least 7 bits apart, so no time
    // fits two characters.
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (std::abs(sent[i].start - time) <= tolerance) return static_cast<int>(i);
    }
    return -1;
}

// Every decoded packet is a sent frame, in order and each once; every frame from `first` on that `whole` accepts is
// among them. `same` compares one pair. Returns the frames matched.
template <typename Frame, typename Whole, typename Same>
int Match(const BusDecodeResult& result, const std::vector<Frame>& sent, const Window& window, double tolerance,
          int first, Whole whole, Same same) {
    // Starting at -1 lets frame 0 pass the order check below.
    int previous = -1, matched = 0;
    std::vector<bool> shown(sent.size());
    for (std::size_t k = 0; k < result.packets.size(); ++k) {
        const BusPacket& p = result.packets[k];
        const int i = SentAt(sent, window.at(p.start), tolerance);
        EXPECT_GE(i, 0) << "packet " << k << " at sample " << p.start << " is no frame that was sent";
        // A packet without a sent frame has already failed the test; skipping it keeps -1 from
        // being used as an index and lets the remaining packets still be checked.
        if (i < 0) continue;
        // Strictly greater, so a frame shown twice fails here as well as one shown out of order.
        EXPECT_GT(i, previous) << "packet " << k;
        previous = i;
        shown[static_cast<std::size_t>(i)] = true;
        same(p, sent[static_cast<std::size_t>(i)], i);
        ++matched;
    }
    // A negative `first` asks for no frame at all: the loop's condition is false at once, and the
    // max only keeps -1 from turning into a huge index. Frames before `first` may be shown or not,
    // but those that are shown had to pass the checks above.
    for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); first >= 0 && i < sent.size(); ++i) {
        if (whole(sent[i])) {
            EXPECT_TRUE(shown[i]) << "frame " << i << " is missing";
        }
    }
    return matched;
}

// ---- UART

struct SentCharacter {
    double start, end, idleSince;  // s; idleSince: when the line last came to its idle level before the start bit
    unsigned value;
};

// The sender's bit time is off the nominal rate while the decoder is told the nominal one, and the
// format, polarity and gaps vary by record. The test works out for itself which character is the
// first that must be found, from the rest before it that the record holds.
TEST(RecordPhase, UartShowsOnlyCharactersItCanFrame) {
    std::mt19937 random(17);
    int matched = 0;
    for (int r = 0; r < Records; ++r) {
        const double rate = std::array{9600.0, 19200.0, 115200.0, 250000.0, 1e6}[random() % 5];
        // Up to 2 % either way. The longest frame has a start bit, 9 data bits and parity, so the
        // middle of its stop bit lies 11.5 bits after the start edge, where the error adds up to
        // 0.23 bit, still inside that bit.
        const double error = std::uniform_real_distribution<double>(-0.02, 0.02)(random);
        const double bitTime = 1 / (rate * (1 + error));
        // 5 to 9 data bits and parity 0 to 2. The parity number is cast to UartParity below, so
        // both must number the kinds alike; 0 stands for no parity bit.
        const traffic::UartLine uart{.bitTime = bitTime,
                                     .idleHigh = random() % 2 == 0,
                                     .dataBits = 5 + static_cast<int>(random() % 5),
                                     .parity = static_cast<int>(random() % 3)};
        Track line(uart.idleHigh);
        std::vector<SentCharacter> sent;
        for (int i = 0; i < 150; ++i) {
            // Mostly back to back, now and then a rest long enough to tell a start bit.
            const unsigned gap = random() % 6 == 0 ? 4 + random() % 12 : random() % 3;
            line.hold(uart.idleHigh, gap * bitTime);
            // Has to be read before the frame is sent, since the frame adds changes of its own.
            // The line can have come to idle before the previous character ended: data bits at the
            // idle level run on into the stop bit and the gap and count as rest.
            const double idleSince = line.changes.empty() ? 0 : line.changes.back();
            const double start = line.now;
            const unsigned value = random() & ((1u << uart.dataBits) - 1);
            traffic::UartFrame(line, uart, value);
            sent.push_back({start, line.now, idleSince, value});
        }
        const double samplesPerBit = std::uniform_real_distribution<double>(10, 25)(random);
        const Window window = RandomWindow(random, line.now, rate * samplesPerBit, 30 * bitTime);
        const LineEdges edges = EdgesOf(line, window, 0.1 * bitTime, 2, static_cast<unsigned>(r));
        const UartDecodeSettings settings{.samplesPerBit = samplesPerBit,
                                          .idleHigh = uart.idleHigh,
                                          .dataBits = uart.dataBits,
                                          .parity = static_cast<UartParity>(uart.parity)};
        BusDecodeResult result;
        Bus_DecodeUart(&edges, nullptr, settings, result);
        ASSERT_FALSE(result.overflow);
        // The first character after a rest longer than any run of idle bits inside a frame.
        const int restBits = uart.dataBits + (uart.parity ? 1 : 0);
        int first = -1;
        for (std::size_t i = 0; i < sent.size() && first < 0; ++i) {
            // Only the rest that lies inside the record counts. If the line went idle 20 bits
            // before the start bit but the record begins 3 bits before it, the decoder has seen 3.
            // With 8 data bits and parity, 9 are needed, because a frame can hold 8 idle bits in a
            // row before an active ninth.
            const double rest = sent[i].start - std::max(sent[i].idleSince, window.start);
            if (sent[i].start > window.start && rest >= restBits * bitTime) first = static_cast<int>(i);
        }
        SCOPED_TRACE(testing::Message() << "record " << r << " rate " << rate << " bits " << uart.dataBits << " parity "
                                        << uart.parity);
        // A character counts as whole when all but the last 0.4 bit of it is in the record, so one
        // cut after the middle of its final stop bit must still be shown. If no character had a
        // long enough rest before it, `first` is -1 and only those shown are checked.
        matched += Match(
            result, sent, window, 0.3 * bitTime, first,
            [&](const SentCharacter& c) { return c.end - 0.4 * bitTime < window.end(); },
            [&](const BusPacket& p, const SentCharacter& c, int i) {
                EXPECT_EQ(p.lineValue[0], c.value) << "character " << i;
                EXPECT_FALSE(p.flags.test(PacketFlag::ParityError | PacketFlag::Glitch)) << "character " << i;
            });
    }
    EXPECT_GT(matched, 500);  // the records held traffic to compare
}

// Matching is asked one way only, since no single character can be said to be the first that must
// be found. Instead, the total over all records has to reach a share of the characters that lay
// inside them.
TEST(RecordPhase, UartFramesBackToBackCharactersOnceTheOtherReadingsFail) {
    // No rest between characters at all, and a break in the middle: nothing tells a start bit but the stop bits.
    std::mt19937 random(19);
    int matched = 0, whole = 0;
    for (int r = 0; r < Records; ++r) {
        const double bitTime = 1 / 115200.0;
        const traffic::UartLine uart{.bitTime = bitTime, .dataBits = 8, .parity = static_cast<int>(random() % 3)};
        Track line(true);
        std::vector<SentCharacter> sent;
        for (int i = 0; i < 120; ++i) {
            if (i == 60) {
                // A break, which reads as a character of zeros, ends every reading that is under way.
                sent.push_back({line.now, line.now + 30 * bitTime, 0, 0});
                // 30 bit times are far longer than a character, which is at most 11 bits with one
                // stop bit, so no reading can find a stop bit in here. The break was entered as a
                // sent character of value 0, so a packet at its start finds a match.
                line.hold(false, 30 * bitTime);
                // Without this return to the idle level the next start bit would have no edge, as
                // it has the same level as the break.
                line.hold(true, 1.5 * bitTime);
            }
            const double start = line.now;
            const unsigned value = random() & 0xFF;
            traffic::UartFrame(line, uart, value);
            sent.push_back({start, line.now, 0, value});
        }
        // 16 samples a bit at exactly the sender's rate, so unlike the test above there is no
        // clock error here.
        const Window window = RandomWindow(random, line.now, 115200 * 16, 40 * bitTime);
        const LineEdges edges = EdgesOf(line, window, 0.1 * bitTime, 2, static_cast<unsigned>(r));
        BusDecodeResult result;
        // The data bits and the idle level are left to the defaults of the settings, which
        // therefore have to agree with the 8 bits and the high idle level sent above.
        Bus_DecodeUart(&edges, nullptr, {.samplesPerBit = 16, .parity = static_cast<UartParity>(uart.parity)}, result);
        SCOPED_TRACE(testing::Message() << "record " << r);
        // With `first` at -1 and a `whole` that accepts nothing, Match checks the packets shown
        // and demands no others.
        matched += Match(
            result, sent, window, 0.3 * bitTime, -1, [](const SentCharacter&) { return false; },
            [&](const BusPacket& p, const SentCharacter& c, int i) { EXPECT_EQ(p.lineValue[0], c.value) << i; });
        // Counts the frames wholly inside the record, the break included; the comparison below
        // multiplies before it divides, so 1203 frames would need more than 962 matches.
        for (const SentCharacter& c : sent) whole += c.start > window.start && c.end < window.end();
    }
    // The readings that begin inside a character die within a few characters.
    EXPECT_GT(matched, whole * 8 / 10);
}

// ---- I2C

struct SentTransfer {
    double start, end;  // s: the start condition, and the stop or repeated start that ends the transfer
    unsigned addressWithRw;
    std::vector<std::uint32_t> data;
};

// Stops and repeated starts both end transfers, and each transfer's end becomes known only when
// the next one begins, so it is filled in one step later.
TEST(RecordPhase, I2cShowsTransfersFromTheirStartCondition) {
    std::mt19937 random(23);
    int matched = 0;
    for (int r = 0; r < Records; ++r) {
        traffic::I2cBus bus;
        const double clock = std::array{100e3, 400e3, 1e6}[random() % 3];
        bus.quarter = 1 / clock / 4;
        std::vector<SentTransfer> sent;
        bus.idle(8 * bus.quarter);
        for (int i = 0; i < 40; ++i) {
            const bool repeated = i > 0 && random() % 4 == 0;
            if (!repeated) {
                if (i > 0) {
                    bus.stop();
                    // The stop condition is reckoned a quarter clock before the time at which
                    // stop() leaves the line, and the start condition below two quarters before
                    // that of start(). A change of the timing in I2cBus has to be followed in both
                    // places.
                    sent.back().end = bus.sda.now - bus.quarter;
                }
                bus.idle(bus.quarter * (4 + random() % 8));
            }
            bus.start();
            const double at = bus.sda.now - 2 * bus.quarter;
            // A repeated start ends the previous transfer at the moment it begins the new one. The
            // new transfer is not yet in the list, so back() is still the previous one.
            if (repeated) sent.back().end = at;
            const bool read = random() % 2 != 0;
            // Gives 0x08 to 0x77. Shifted and joined with the read bit, address 0x50 read becomes
            // 0xA1, the form in which the packet's address is compared.
            const unsigned address = 0x08 + random() % 0x70;  // not a reserved address
            SentTransfer t{at, 0, address << 1 | (read ? 1u : 0u), {}};
            bus.byte(t.addressWithRw, true);
            // Zero to four bytes, so some transfers are an address alone and must come back with
            // no data.
            for (unsigned n = random() % 5; n > 0; --n) {
                t.data.push_back(random() % 256);
                bus.byte(t.data.back(), true);
            }
            sent.push_back(t);
        }
        // The loop ends a transfer only when the next begins, so the last one is ended here.
        bus.stop();
        sent.back().end = bus.sda.now - bus.quarter;
        bus.idle(8 * bus.quarter);
        const Window window = RandomWindow(random, bus.scl.now, clock * (10 + random() % 20), 40 / clock);
        const LineEdges scl = EdgesOf(bus.scl, window, 0.1 / clock, 2, 1);
        const LineEdges sda = EdgesOf(bus.sda, window, 0.08 / clock, 2, 2);
        BusDecodeResult result;
        Bus_DecodeI2c(scl, sda, result);
        ASSERT_FALSE(result.overflow);
        int first = -1;
        for (std::size_t i = 0; i < sent.size() && first < 0; ++i) {
            // A start condition is an edge, and an edge needs a sample before it; one nearer than
            // a sample to the record's beginning may go unseen and is not demanded.
            if (sent[i].start > window.start + 1 / window.rate) first = static_cast<int>(i);
        }
        SCOPED_TRACE(testing::Message() << "record " << r << " clock " << clock);
        // The data are compared in full for every packet shown, so a transfer cut off by the
        // record's end must not appear with only part of its bytes.
        matched += Match(
            result, sent, window, bus.quarter, first,
            [&](const SentTransfer& t) { return t.end + bus.quarter < window.end(); },
            [&](const BusPacket& p, const SentTransfer& t, int i) {
                EXPECT_EQ(p.address, t.addressWithRw) << "transfer " << i;
                EXPECT_EQ(DataOf(result, p), t.data) << "transfer " << i;
            });
    }
    EXPECT_GT(matched, 150);
}

// ---- SPI

struct SentSpiFrame {
    double start, end;  // s: the select line's active and idle edges
    std::vector<std::uint32_t> mosi, miso;
};

// Clock polarity, sampling edge, select polarity, bit order and word size change with each record,
// and the decoder gets the same choices as the sender. Unlike in the I2C test, a frame that the
// record cuts off may be shown in part.
TEST(RecordPhase, SpiShowsFramesFromTheirSelectEdge) {
    std::mt19937 random(29);
    int matched = 0;
    for (int r = 0; r < Records; ++r) {
        traffic::SpiBus bus;
        bus.idleClock = random() % 2 != 0;
        bus.sampleRising = random() % 2 != 0;
        bus.selectActiveHigh = random() % 2 != 0;
        bus.lsbFirst = random() % 2 != 0;
        bus.wordBits = 4 + static_cast<int>(random() % 29);
        // The two tracks are made anew once the polarities are known, and before any time passes,
        // so that the traffic starts with the clock at rest and the select inactive.
        bus.sclk = Track(bus.idleClock);
        bus.ss = Track(!bus.selectActiveHigh);
        // Words have 4 to 32 bits. The shift is done in 64 bits because shifting a 32-bit one by
        // 32 is undefined; here it gives 0xFFFFFFFF.
        const std::uint64_t mask = (std::uint64_t{1} << bus.wordBits) - 1;
        std::vector<SentSpiFrame> sent;
        bus.idle(4 * bus.half);
        for (int f = 0; f < 30; ++f) {
            SentSpiFrame frame{bus.ss.now, 0, {}, {}};
            for (unsigned n = 1 + random() % 4; n > 0; --n) {
                frame.mosi.push_back(static_cast<std::uint32_t>(random() & mask));
                frame.miso.push_back(static_cast<std::uint32_t>(random() & mask));
            }
            bus.frame({frame.mosi.begin(), frame.mosi.end()}, {frame.miso.begin(), frame.miso.end()});
            // The select goes idle half a clock before the time at which frame() leaves it, and
            // that edge decides whether the record holds the frame whole.
            frame.end = bus.ss.now - bus.half;
            sent.push_back(frame);
            bus.idle(bus.half * (1 + random() % 6));
        }
        const Window window = RandomWindow(random, bus.ss.now, 20e6, 20 * bus.half);
        // At 20e6 samples a second a sample is 50 ns, so the 40 ns rise falls within one sample
        // period. Each line has its own seed.
        const LineEdges sclk = EdgesOf(bus.sclk, window, 40e-9, 2, 1), ss = EdgesOf(bus.ss, window, 40e-9, 2, 2);
        const LineEdges mosi = EdgesOf(bus.mosi, window, 40e-9, 2, 3), miso = EdgesOf(bus.miso, window, 40e-9, 2, 4);
        BusDecodeResult result;
        Bus_DecodeSpi(sclk, ss, &mosi, &miso,
                      {.risingClock = bus.sampleRising,
                       .selectActiveHigh = bus.selectActiveHigh,
                       .wordBits = bus.wordBits,
                       .lsbFirst = bus.lsbFirst},
                      result);
        ASSERT_FALSE(result.overflow);
        int first = -1;
        for (std::size_t i = 0; i < sent.size() && first < 0; ++i) {
            if (sent[i].start > window.start + 1 / window.rate) first = static_cast<int>(i);
        }
        SCOPED_TRACE(testing::Message() << "record " << r << " bits " << bus.wordBits);
        matched += Match(
            result, sent, window, bus.half / 2, first, [&](const SentSpiFrame& f) { return f.end < window.end(); },
            [&](const BusPacket& p, const SentSpiFrame& f, int i) {
                const std::vector<std::uint32_t> mosiWords = DataOf(result, p);
                // The words of the second data line lie in the same array as those of the first,
                // under an offset and count of their own.
                const std::vector<std::uint32_t> misoWords(result.words.begin() + p.miso,
                                                           result.words.begin() + p.miso + p.misoCount);
                // A frame that the record ends in holds the words it has whole.
                const auto cut = std::min(mosiWords.size(), f.mosi.size());
                // The number of words is checked only for a frame whose select went idle inside
                // the record; otherwise the words that are there must be the first ones sent.
                if (f.end < window.end()) {
                    EXPECT_EQ(mosiWords.size(), f.mosi.size()) << "frame " << i;
                }
                EXPECT_TRUE(std::equal(mosiWords.begin(), mosiWords.begin() + cut, f.mosi.begin())) << "frame " << i;
                EXPECT_TRUE(std::equal(misoWords.begin(), misoWords.begin() + cut, f.miso.begin())) << "frame " << i;
            });
    }
    EXPECT_GT(matched, 150);
}

// ---- CAN

struct SentCanFrame {
    double start, end;  // s: the start of frame, the end of the end of frame
    traffic::CanFrame frame;
};

// Frames of both identifier lengths, data and remote, follow each other with gaps of 0 to 5 bits
// beyond what the frame itself ends with. The decoder is told the nominal rate, up to 1 % off the
// sender's.
TEST(RecordPhase, CanShowsFramesOnlyAfterTheBusWasIdle) {
    std::mt19937 random(31);
    int matched = 0;
    for (int r = 0; r < Records; ++r) {
        const double rate = std::array{125e3, 250e3, 500e3, 1e6}[random() % 4];
        const double bitTime = 1 / (rate * (1 + std::uniform_real_distribution<double>(-0.01, 0.01)(random)));
        const bool dominantHigh = random() % 2 != 0;
        Track line(!dominantHigh);
        std::vector<SentCanFrame> sent;
        for (int i = 0; i < 40; ++i) {
            line.hold(!dominantHigh, bitTime * (random() % 6));
            traffic::CanFrame f;
            f.extended = random() % 3 == 0;
            f.id = f.extended ? random() & 0x1FFFFFFF : random() & 0x7FF;
            f.remote = random() % 8 == 0;
            const int dlc = random() % 9;
            // A remote frame has a length code but no data, so the code is set by hand and the
            // loop below adds no bytes; its packet must then come back without data.
            if (f.remote) f.dlc = dlc;
            // A third of the bytes are 0xFF or 0x00, whose long runs of equal bits force stuff
            // bits into the frame.
            for (int k = 0; k < dlc && !f.remote; ++k)
                f.data.push_back(random() % 3 == 0 ? (random() % 2 ? 0xFF : 0x00) : random() % 256);
            const std::vector<int> wire = traffic::CanWire(f);
            const double start = line.now;
            traffic::CanBits(line, wire, bitTime, dominantHigh);
            // The wire bits run on through the three bits of intermission, which are taken off so
            // that the end is that of the end of frame.
            sent.push_back({start, start + (static_cast<double>(wire.size()) - 3) * bitTime, f});
        }
        const double samplesPerBit = std::uniform_real_distribution<double>(10, 30)(random);
        const Window window = RandomWindow(random, line.now, rate * samplesPerBit, 150 * bitTime);
        const LineEdges edges = EdgesOf(line, window, 0.1 * bitTime, 2, static_cast<unsigned>(r));
        BusDecodeResult result;
        Bus_DecodeCan(edges, {.samplesPerBit = samplesPerBit, .dominantHigh = dominantHigh}, result);
        ASSERT_FALSE(result.overflow);
        // Every frame is followed by eleven recessive bits, so one whose start of frame lies seven bits into the
        // record can be told; one that the record begins closer to its start may not.
        int first = -1;
        for (std::size_t i = 0; i < sent.size() && first < 0; ++i) {
            // The first frame sent never qualifies: it starts at most 5 bits into the traffic. So
            // the one chosen always has a frame before it, whose acknowledge delimiter, 7 bits of
            // end of frame and 3 of intermission make the eleven.
            if (sent[i].start > window.start + 7 * bitTime) first = static_cast<int>(i);
        }
        SCOPED_TRACE(testing::Message() << "record " << r << " rate " << rate);
        matched += Match(
            result, sent, window, 0.5 * bitTime, first,
            [&](const SentCanFrame& s) { return s.end + bitTime < window.end(); },
            [&](const BusPacket& p, const SentCanFrame& s, int i) {
                const traffic::CanFrame& f = s.frame;
                EXPECT_EQ(p.identifier, f.id) << "frame " << i;
                EXPECT_EQ(p.extended, f.extended) << "frame " << i;
                EXPECT_EQ(p.flags.test(PacketFlag::RemoteFrame), f.remote) << "frame " << i;
                EXPECT_EQ(DataOf(result, p), std::vector<std::uint32_t>(f.data.begin(), f.data.end())) << "frame " << i;
                EXPECT_EQ(p.crc, traffic::CanCrcValue(f)) << "frame " << i;
                EXPECT_FALSE(p.flags.test(PacketFlag::StuffError | PacketFlag::MissingAck | CanErrorFrame));
            });
    }
    EXPECT_GT(matched, 200);
}

// ---- LIN

struct SentLinFrame {
    double start, end;  // s: the break, the end of the checksum's stop bit
    traffic::LinFrame frame;
};

// Every packet shown must have the right identifier and no error flags, but its data are compared
// only if the record goes on long enough after the frame to show that the response has ended.
TEST(RecordPhase, LinShowsFramesFromTheirBreak) {
    std::mt19937 random(37);
    int matched = 0;
    for (int r = 0; r < Records; ++r) {
        const double rate = std::array{2400.0, 9600.0, 19200.0}[random() % 3];
        const double bitTime = 1 / (rate * (1 + std::uniform_real_distribution<double>(-0.02, 0.02)(random)));
        Track line(true);
        std::vector<SentLinFrame> sent;
        for (int i = 0; i < 30; ++i) {
            line.hold(true, (2 + random() % 10) * bitTime);
            traffic::LinFrame f;
            // Identifiers 0 to 59; LIN keeps 60 and above for diagnostic and reserved frames.
            f.id = random() % 60;
            for (unsigned n = 1 + random() % 8; n > 0; --n) f.data.push_back(random() % 256);
            const double start = line.now;
            traffic::LinSend(line, f, bitTime);
            sent.push_back({start, line.now, f});
        }
        const double samplesPerBit = std::uniform_real_distribution<double>(10, 30)(random);
        const Window window = RandomWindow(random, line.now, rate * samplesPerBit, 150 * bitTime);
        // The rise is a fixed 2 µs rather than a share of the bit, about 4 % of the shortest bit,
        // 52 µs at 19200.
        const LineEdges edges = EdgesOf(line, window, 2e-6, 2, static_cast<unsigned>(r));
        BusDecodeResult result;
        // The standard has to fit the checksum that LinSend writes, since a checksum error on any
        // packet shown fails the test.
        Bus_DecodeLin(edges, {.samplesPerBit = samplesPerBit, .sampleRate = window.rate, .standard = LinStandard::V1},
                      result);
        ASSERT_FALSE(result.overflow);
        int first = -1;
        for (std::size_t i = 0; i < sent.size() && first < 0; ++i) {
            if (sent[i].start > window.start + 1 / window.rate) first = static_cast<int>(i);
        }
        SCOPED_TRACE(testing::Message() << "record " << r << " rate " << rate);
        // A response is over once the line has rested longer than a gap between bytes, or a break has begun.
        const double over = 24 * bitTime;
        // The identifier comes early in a frame, so one that the record cuts off can be shown with
        // its identifier and fewer bytes than were sent. Such a frame is not demanded, but if
        // shown it must lie at its break.
        matched += Match(
            result, sent, window, 0.5 * bitTime, first,
            [&](const SentLinFrame& s) { return s.end + over < window.end(); },
            [&](const BusPacket& p, const SentLinFrame& s, int i) {
                EXPECT_EQ(p.identifier, traffic::LinPid(s.frame.id)) << "frame " << i;
                if (s.end + over < window.end()) {
                    EXPECT_EQ(DataOf(result, p), std::vector<std::uint32_t>(s.frame.data.begin(), s.frame.data.end()))
                        << "frame " << i;
                }
                EXPECT_FALSE(
                    p.flags.test(PacketFlag::LinParityError | PacketFlag::LinSyncError | PacketFlag::LinChecksumError))
                    << "frame " << i;
            });
    }
    EXPECT_GT(matched, 150);
}

}  // namespace
