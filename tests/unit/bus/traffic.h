// Bus traffic as it is on the wire, written independently of the decoders: each protocol's bits from its own rules,
// then levels in time, then samples with a finite rise time, noise and the sender's own clock error.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace traffic {

// A line's level as a function of time: a start level and the times at which it changes.
struct Track {
    bool initial = true;
    std::vector<double> changes;  // s, ascending
    bool level = true;
    double now = 0;

    explicit Track(bool start = true) : initial(start), level(start) {}
    void hold(bool to, double seconds) {
        if (to != level) {
            changes.push_back(now);
            level = to;
        }
        now += seconds;
    }
    bool at(double t) const {
        const auto passed = std::upper_bound(changes.begin(), changes.end(), t) - changes.begin();
        return initial != ((passed & 1) != 0);
    }
};

// How a track becomes samples.
struct Analog {
    double rate = 10e6;        // Sa/s
    double rise = 0;           // s, 10 % to 90 % approximated by a linear ramp of this length
    double noise = 0;          // codes rms
    int low = 78, high = 178;  // codes
    unsigned seed = 1;
    double start = 0;  // s, the time of the first sample
};

// Codes of the track from `analog.start` on, `count` samples.
inline std::vector<std::int16_t> Sample(const Track& track, const Analog& analog, int count) {
    std::mt19937 random(analog.seed);
    std::normal_distribution<double> noise(0, analog.noise > 0 ? analog.noise : 1);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    std::size_t next = 0;
    bool level = track.initial;
    double lastChange = -1e9;
    for (int i = 0; i < count; ++i) {
        const double t = analog.start + i / analog.rate;
        while (next < track.changes.size() && track.changes[next] <= t) {
            lastChange = track.changes[next++];
            level = !level;
        }
        double fraction = level ? 1.0 : 0.0;
        if (analog.rise > 0 && t - lastChange < analog.rise) {
            const double progress = (t - lastChange) / analog.rise;
            fraction = level ? progress : 1 - progress;
        }
        double code = analog.low + (analog.high - analog.low) * fraction;
        if (analog.noise > 0) code += noise(random);
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::clamp(std::lround(code), 0L, 255L));
    }
    return samples;
}

// ---- UART

struct UartLine {
    double bitTime = 1e-6;  // s, with the sender's clock error in it
    bool idleHigh = true;
    int dataBits = 8;
    int parity = 0;  // 0 none, 1 odd, 2 even
};

inline void UartFrame(Track& track, const UartLine& line, unsigned value) {
    const bool idle = line.idleHigh;
    const auto send = [&](bool bit) { track.hold(line.idleHigh ? bit : !bit, line.bitTime); };
    track.hold(!idle, line.bitTime);  // start
    int ones = 0;
    for (int i = 0; i < line.dataBits; ++i) {
        const bool bit = ((value >> i) & 1) != 0;
        ones += bit;
        send(bit);
    }
    if (line.parity == 1) send(ones % 2 == 0);
    if (line.parity == 2) send(ones % 2 == 1);
    track.hold(idle, line.bitTime);  // stop
}

// ---- I2C: SCL and SDA, open drain, idle high

struct I2cBus {
    Track scl{true}, sda{true};
    double quarter = 0.625e-6;  // s, a quarter of a clock period

    void both(bool clock, bool data, double seconds) {
        // Both tracks advance together.
        scl.hold(clock, seconds);
        sda.hold(data, seconds);
    }
    void idle(double seconds) { both(true, true, seconds); }
    void start() {
        if (!scl.level) both(false, true, quarter);  // a repeated start: SDA up while SCL is low
        both(true, true, quarter);
        both(true, false, quarter);  // SDA falls with SCL high
        both(false, false, quarter);
    }
    void bit(bool value) {
        both(false, value, quarter);
        both(true, value, 2 * quarter);
        both(false, value, quarter);
    }
    // A byte and the acknowledge the receiver gives.
    void byte(unsigned value, bool ack) {
        for (int i = 7; i >= 0; --i) bit(((value >> i) & 1) != 0);
        bit(!ack);
    }
    void stop() {
        both(false, false, quarter);
        both(true, false, quarter);
        both(true, true, quarter);  // SDA rises with SCL high
    }
};

// ---- SPI

struct SpiBus {
    Track sclk{false}, ss{true}, mosi{false}, miso{false};
    double half = 0.5e-6;    // s
    bool idleClock = false;  // CPOL
    bool sampleRising = true;
    bool selectActiveHigh = false;
    int wordBits = 8;
    bool lsbFirst = false;

    void all(bool clock, bool select, bool out, bool in, double seconds) {
        sclk.hold(clock, seconds);
        ss.hold(select, seconds);
        mosi.hold(out, seconds);
        miso.hold(in, seconds);
    }
    void idle(double seconds) { all(idleClock, !selectActiveHigh, mosi.level, miso.level, seconds); }
    // One frame of words: data changes on the edge opposite the sampling edge.
    void frame(const std::vector<unsigned>& out, const std::vector<unsigned>& in) {
        const bool active = selectActiveHigh;
        // The level the clock has after the sampling edge.
        const bool sampled = sampleRising;
        all(idleClock, active, mosi.level, miso.level, half);
        for (std::size_t w = 0; w < out.size(); ++w) {
            for (int k = 0; k < wordBits; ++k) {
                const int bit = lsbFirst ? k : wordBits - 1 - k;
                const bool o = ((out[w] >> bit) & 1) != 0;
                const bool i = ((in[w] >> bit) & 1) != 0;
                all(!sampled, active, o, i, half);  // set up before the sampling edge
                all(sampled, active, o, i, half);   // the sampling edge
            }
        }
        all(idleClock, active, mosi.level, miso.level, half);
        all(idleClock, !active, mosi.level, miso.level, half);
    }
};

// ---- CAN, written as the standard gives it: fields, CRC by polynomial division, stuffing, the fixed-form tail

inline std::vector<int> CanCrcBits(const std::vector<int>& bits) {
    // The remainder of bits · x^15 divided by x^15 + x^14 + x^10 + x^8 + x^7 + x^4 + x^3 + 1, by long division.
    const std::vector<int> generator{1, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    std::vector<int> work = bits;
    work.insert(work.end(), 15, 0);
    for (std::size_t i = 0; i + 15 < work.size(); ++i) {
        if (!work[i]) continue;
        for (std::size_t k = 0; k < generator.size(); ++k) work[i + k] ^= generator[k];
    }
    return {work.end() - 15, work.end()};
}

struct CanFrame {
    unsigned id = 0;
    bool extended = false;
    bool remote = false;
    std::vector<unsigned> data;
    int dlc = -1;  // -1: the data's length
    bool acked = true;
    bool crcError = false;  // flips a CRC bit; the receivers answer with an error flag after the ACK delimiter
    int stuffErrorAt = -1;  // a stuffed bit index at which the sender breaks the stuffing; an error flag follows
};

inline void Push(std::vector<int>& bits, unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back(static_cast<int>((value >> i) & 1));
}

// The unstuffed bits from the start of frame to the end of the data, and the CRC.
inline std::vector<int> CanHead(const CanFrame& f) {
    std::vector<int> bits{0};
    const int dlc = f.dlc >= 0 ? f.dlc : static_cast<int>(f.data.size());
    if (f.extended) {
        Push(bits, f.id >> 18, 11);
        bits.push_back(1);  // SRR
        bits.push_back(1);  // IDE
        Push(bits, f.id & 0x3FFFF, 18);
        bits.push_back(f.remote ? 1 : 0);
        bits.push_back(0);  // r1
        bits.push_back(0);  // r0
    } else {
        Push(bits, f.id, 11);
        bits.push_back(f.remote ? 1 : 0);
        bits.push_back(0);  // IDE
        bits.push_back(0);  // r0
    }
    Push(bits, static_cast<unsigned>(dlc), 4);
    if (!f.remote) {
        for (const unsigned byte : f.data) Push(bits, byte, 8);
    }
    return bits;
}

inline unsigned CanCrcValue(const CanFrame& f) {
    unsigned crc = 0;
    for (const int bit : CanCrcBits(CanHead(f))) crc = crc << 1 | static_cast<unsigned>(bit);
    return crc;
}

// Bits on the wire, 0 dominant, as the sender and the receivers together drive them.
inline std::vector<int> CanWire(const CanFrame& f) {
    std::vector<int> head = CanHead(f);
    std::vector<int> crc = CanCrcBits(head);
    if (f.crcError) crc[7] ^= 1;
    head.insert(head.end(), crc.begin(), crc.end());
    std::vector<int> wire;
    int run = 0, previous = -1, stuffed = 0;
    for (const int bit : head) {
        wire.push_back(bit);
        run = bit == previous ? run + 1 : 1;
        previous = bit;
        if (run == 5) {
            const bool breakIt = stuffed++ == f.stuffErrorAt;
            wire.push_back(breakIt ? bit : 1 - bit);
            if (breakIt) {
                wire.insert(wire.end(), 6, 0);  // the error flag
                wire.insert(wire.end(), 8, 1);  // the error delimiter
                wire.insert(wire.end(), 3, 1);  // intermission
                return wire;
            }
            run = 1;
            previous = 1 - bit;
        }
    }
    wire.push_back(1);                // CRC delimiter
    wire.push_back(f.acked ? 0 : 1);  // ACK slot
    wire.push_back(1);                // ACK delimiter
    if (f.crcError) {
        wire.insert(wire.end(), 6, 0);  // the receivers' error flag
        wire.insert(wire.end(), 8, 1);
        wire.insert(wire.end(), 3, 1);
        return wire;
    }
    wire.insert(wire.end(), 7, 1);  // end of frame
    wire.insert(wire.end(), 3, 1);  // intermission
    return wire;
}

// A wire bit on a track: dominant high on CAN-H, low on CAN-L and Tx.
inline void CanBits(Track& track, const std::vector<int>& bits, double bitTime, bool dominantHigh) {
    for (const int bit : bits) track.hold((bit == 0) == dominantHigh, bitTime);
}

// ---- LIN: recessive high

inline unsigned LinPid(unsigned id) {
    const auto b = [id](int n) { return (id >> n) & 1u; };
    const unsigned p0 = b(0) ^ b(1) ^ b(2) ^ b(4);
    const unsigned p1 = ~(b(1) ^ b(3) ^ b(4) ^ b(5)) & 1u;
    return (id & 0x3F) | p0 << 6 | p1 << 7;
}

inline unsigned LinChecksum(const std::vector<unsigned>& data, unsigned pid, bool enhanced) {
    unsigned sum = enhanced ? pid : 0;
    for (const unsigned byte : data) {
        sum += byte;
        if (sum >= 256) sum -= 255;
    }
    return 255 - sum;
}

struct LinFrame {
    unsigned id = 0;
    std::vector<unsigned> data;
    bool enhanced = false;
    bool badChecksum = false;
    bool headerOnly = false;
};

inline void LinSend(Track& track, const LinFrame& f, double bitTime) {
    const UartLine byte{.bitTime = bitTime, .idleHigh = true};
    track.hold(false, 13 * bitTime);  // break
    track.hold(true, bitTime);        // break delimiter
    UartFrame(track, byte, 0x55);
    const unsigned pid = LinPid(f.id);
    UartFrame(track, byte, pid);
    if (f.headerOnly) return;
    for (const unsigned d : f.data) {
        track.hold(true, bitTime);  // inter-byte space
        UartFrame(track, byte, d);
    }
    unsigned checksum = LinChecksum(f.data, pid, f.enhanced);
    if (f.badChecksum) checksum ^= 0x01;
    track.hold(true, bitTime);
    UartFrame(track, byte, checksum);
}

}  // namespace traffic
