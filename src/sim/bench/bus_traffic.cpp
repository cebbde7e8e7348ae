#include "sim/bench/bus_traffic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace sim::traffic {
namespace {

// Every list starts with this much idle, so that no edge lies at the start of a period.
constexpr double LeadInBits = 4;
// The least idle after a list, where the caller asks for none.
constexpr double LeastGapBits = 20;

// A line that is written forward in time.
class LineWriter {
public:
    explicit LineWriter(bool idle) { line_.initial = level_ = idle; }

    void setAt(double time, bool level) {
        if (level == level_) return;
        line_.toggles.push_back(time);
        level_ = level;
    }
    bool level() const { return level_; }
    LogicLine take() { return std::move(line_); }

private:
    LogicLine line_;
    bool level_;
};

// One line sent bit after bit, as UART, CAN and LIN are.
class BitWriter {
public:
    BitWriter(bool idle, double bitTime) : line_(idle), bitTime_(bitTime), now_(LeadInBits * bitTime) {}

    void hold(bool level, double bits = 1) {
        line_.setAt(now_, level);
        now_ += bits * bitTime_;
    }
    double bitTime() const { return bitTime_; }
    Timeline finish(const Pace& pace, bool idle) {
        hold(idle, 0);
        return {now_ + (pace.gap > 0 ? pace.gap : LeastGapBits * bitTime_), {line_.take()}};
    }

private:
    LineWriter line_;
    double bitTime_;
    double now_;
};

bool BitOf(std::uint32_t value, int bit) { return (value >> bit & 1) != 0; }

// A character's data bits, least significant first.
void SendLsbFirst(BitWriter& writer, std::uint32_t value, int bits, bool invert = false) {
    for (int bit = 0; bit < bits; ++bit) writer.hold(BitOf(value, bit) != invert);
}

bool OddOnes(std::uint32_t value) { return (std::popcount(value) & 1) != 0; }

}  // namespace

bool LogicLine::levelAt(double time) const {
    const auto passed = std::ranges::upper_bound(toggles, time) - toggles.begin();
    return (passed % 2 == 0) == initial;
}

// ---- UART

Timeline EncodeUart(const UartFormat& format, std::span<const UartCharacter> characters) {
    constexpr bool Mark = true, Space = false;
    // The writer works in mark and space; the polarity decides the wire level.
    BitWriter writer(!format.inverted, format.pace.bitTime());
    const auto send = [&](bool logical, double bits = 1) { writer.hold(logical != format.inverted, bits); };
    for (const UartCharacter& character : characters) {
        const std::uint32_t value = character.value & ((1u << format.dataBits) - 1);
        send(Space);
        for (int bit = 0; bit < format.dataBits; ++bit) send(BitOf(value, bit));
        if (format.parity != Parity::None) {
            // Even parity makes the count of ones even, odd parity odd.
            const bool parity = OddOnes(value) == (format.parity == Parity::Even);
            send(parity != character.badParity);
        }
        send(Mark, format.stopBits + format.idleBits);
    }
    return writer.finish(format.pace, !format.inverted);
}

// ---- I2C

namespace {

// Both lines of I2C, clocked in quarters of a bit: SDA changes in the middle of SCL's low half.
class I2cWriter {
public:
    explicit I2cWriter(double bitTime) : quarter_(bitTime / 4), now_(LeadInBits * bitTime) {}

    void start() {  // from idle, or from SCL low after an acknowledge
        if (!scl_.level()) {
            step();
            sda_.setAt(now_, true);
            step();
            scl_.setAt(now_, true);
            step();
        }
        sda_.setAt(now_, false);
        step(2);
        scl_.setAt(now_, false);
    }
    void bit(bool level) {
        step();
        sda_.setAt(now_, level);
        step();
        scl_.setAt(now_, true);
        step(2);
        scl_.setAt(now_, false);
    }
    void byte(std::uint8_t value) {
        for (int bit = 7; bit >= 0; --bit) this->bit(BitOf(value, bit));
    }
    void stop() {
        step();
        sda_.setAt(now_, false);
        step();
        scl_.setAt(now_, true);
        step();
        sda_.setAt(now_, true);
        step(4);
    }
    Timeline finish(const Pace& pace) {
        const double gap = pace.gap > 0 ? pace.gap : LeastGapBits * 4 * quarter_;
        return {now_ + gap, {scl_.take(), sda_.take()}};
    }

private:
    void step(int quarters = 1) { now_ += quarters * quarter_; }

    LineWriter scl_{true};
    LineWriter sda_{true};
    double quarter_;
    double now_;
};

constexpr bool Ack = false, Nack = true;
constexpr std::uint8_t TenBitPrefix = 0xF0;  // 11110 and the two high address bits
constexpr int TenBitHighShift = 8;

// Sends the address; false when nobody answered it.
bool SendAddress(I2cWriter& writer, const I2cTransfer& transfer) {
    const auto acknowledged = [&] {
        writer.bit(transfer.addressNack ? Nack : Ack);
        return !transfer.addressNack;
    };
    if (!transfer.tenBit) {
        writer.byte(static_cast<std::uint8_t>((transfer.address & 0x7F) << 1 | (transfer.read ? 1 : 0)));
        return acknowledged();
    }
    const auto prefix = static_cast<std::uint8_t>(TenBitPrefix | ((transfer.address >> TenBitHighShift) & 3) << 1);
    writer.byte(prefix);
    if (!acknowledged()) return false;
    writer.byte(static_cast<std::uint8_t>(transfer.address & 0xFF));
    if (!acknowledged()) return false;
    if (!transfer.read) return true;
    // A read at a ten-bit address turns round with a repeated start and the prefix alone.
    writer.start();
    writer.byte(prefix | 1);
    return acknowledged();
}

}  // namespace

Timeline EncodeI2c(const Pace& pace, std::span<const I2cTransfer> transfers) {
    I2cWriter writer(pace.bitTime());
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        const I2cTransfer& transfer = transfers[i];
        writer.start();
        if (SendAddress(writer, transfer)) {
            for (std::size_t k = 0; k < transfer.data.size(); ++k) {
                writer.byte(transfer.data[k]);
                // The master refuses the last byte it reads; the slave refuses where it is told to.
                const bool refused = transfer.read ? k + 1 == transfer.data.size() : std::cmp_equal(transfer.nackAt, k);
                writer.bit(refused ? Nack : Ack);
                if (refused && !transfer.read) break;
            }
        }
        const bool continues = i + 1 < transfers.size() && transfers[i + 1].repeatedStart;
        if (!continues) writer.stop();
    }
    return writer.finish(pace);
}

// ---- SPI

Timeline EncodeSpi(const SpiFormat& format, std::span<const SpiFrame> frames) {
    const double bit = format.pace.bitTime(), half = bit / 2;
    double now = LeadInBits * bit;
    LineWriter clock(format.clockIdleHigh), select(!format.selectActiveHigh), mosi(false), miso(false);
    const auto wordBit = [&](std::uint32_t word, int k) {
        return BitOf(word, format.lsbFirst ? k : format.wordBits - 1 - k);
    };
    for (const SpiFrame& frame : frames) {
        select.setAt(now, format.selectActiveHigh);
        const std::size_t words = std::max(frame.mosi.size(), frame.miso.size());
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint32_t out = w < frame.mosi.size() ? frame.mosi[w] : 0;
            const std::uint32_t in = w < frame.miso.size() ? frame.miso[w] : 0;
            for (int k = 0; k < format.wordBits; ++k) {
                // Without CPHA the data leads the clock by half a bit; with it, the leading edge shifts it out.
                const double change = format.sampleOnTrailing ? now + half : now;
                mosi.setAt(change, wordBit(out, k));
                miso.setAt(change, wordBit(in, k));
                clock.setAt(now + half, !format.clockIdleHigh);
                clock.setAt(now + bit, format.clockIdleHigh);
                now += bit;
            }
        }
        now += half;
        select.setAt(now, !format.selectActiveHigh);
        mosi.setAt(now, false);
        miso.setAt(now, false);
        now += LeadInBits * bit;
    }
    const double gap = format.pace.gap > 0 ? format.pace.gap : LeastGapBits * bit;
    return {now + gap, {clock.take(), select.take(), mosi.take(), miso.take()}};
}

// ---- CAN

namespace {

constexpr bool Dominant = false, Recessive = true;
constexpr int CanStandardIdBits = 11;
constexpr int CanExtensionBits = 18;
constexpr int CanDlcBits = 4;
constexpr int CanCrcBits = 15;
constexpr std::uint16_t CanCrcPolynomial = 0x4599;
constexpr int StuffRun = 5;  // equal bits after which the complement is stuffed
constexpr int EndOfFrameBits = 7;
constexpr int IntermissionBits = 3;
constexpr int ErrorFlagBits = 6;
constexpr int ErrorDelimiterBits = 8;
// Where a stuff error is injected: the transmitter leaves out the stuffing from this stuffed bit on.
constexpr std::size_t StuffFaultBit = 1 + CanStandardIdBits;

void AppendBits(std::vector<bool>& bits, std::uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) bits.push_back(BitOf(value, bit));
}

int DataBytesOf(const CanFrame& frame) { return frame.remote ? 0 : std::min(frame.dlc, CanMostDataBytes); }

// The error frame that every node sends once one has seen the error, and the bus's rest after it.
void SendErrorFrame(BitWriter& writer) {
    writer.hold(Dominant, ErrorFlagBits);
    writer.hold(Recessive, ErrorDelimiterBits + IntermissionBits);
}

}  // namespace

std::vector<bool> CanFrameBits(const CanFrame& frame) {
    std::vector<bool> bits{Dominant};
    if (frame.extended) {
        const std::uint32_t id = frame.id & CanExtendedIdMask;
        AppendBits(bits, id >> CanExtensionBits, CanStandardIdBits);
        bits.push_back(Recessive);  // SRR
        bits.push_back(Recessive);  // IDE
        AppendBits(bits, id, CanExtensionBits);
        bits.push_back(frame.remote);
        bits.push_back(Dominant);  // r1
    } else {
        AppendBits(bits, frame.id & CanStandardIdMask, CanStandardIdBits);
        bits.push_back(frame.remote);
        bits.push_back(Dominant);  // IDE
    }
    bits.push_back(Dominant);  // r0
    AppendBits(bits, static_cast<std::uint32_t>(std::clamp(frame.dlc, 0, CanMostDlc)), CanDlcBits);
    for (int i = 0; i < DataBytesOf(frame); ++i) {
        AppendBits(bits, i < std::ssize(frame.data) ? frame.data[i] : 0, 8);
    }
    AppendBits(bits, CanCrc(bits), CanCrcBits);
    return bits;
}

std::uint16_t CanCrc(const std::vector<bool>& bits) {
    std::uint16_t crc = 0;
    constexpr std::uint16_t CrcMask = (1u << CanCrcBits) - 1;
    for (const bool bit : bits) {
        const bool feedback = bit != BitOf(crc, CanCrcBits - 1);
        crc = static_cast<std::uint16_t>((crc << 1) & CrcMask);
        if (feedback) crc ^= CanCrcPolynomial;
    }
    return crc;
}

std::vector<bool> StuffCanBits(const std::vector<bool>& bits) {
    std::vector<bool> stuffed;
    int run = 0;
    for (const bool bit : bits) {
        run = !stuffed.empty() && stuffed.back() == bit ? run + 1 : 1;
        stuffed.push_back(bit);
        if (run == StuffRun) {
            stuffed.push_back(!bit);
            run = 1;
        }
    }
    return stuffed;
}

namespace {

// A frame as sent, and the bus's rest after it. A frame that meets an error is cut by the error frame of the node
// that saw it, and its transmitter sends it again, as it would on a real bus: the injected error does not recur.
void SendCanFrame(BitWriter& writer, const CanFrame& frame) {
    std::vector<bool> bits = CanFrameBits(frame);
    if (frame.fault == CanFault::Crc) bits.back() = !bits.back();
    const std::vector<bool> stuffed = StuffCanBits(bits);
    const auto resend = [&] {
        SendErrorFrame(writer);
        CanFrame again = frame;
        again.fault = CanFault::None;
        SendCanFrame(writer, again);
    };

    if (frame.fault == CanFault::Stuff) {
        // Six dominant bits where the stuffing should have broken the run: every node flags it at the sixth.
        for (std::size_t i = 0; i < std::min(StuffFaultBit, stuffed.size()); ++i) writer.hold(stuffed[i]);
        writer.hold(Dominant, StuffRun + 1);
        return resend();
    }
    for (const bool bit : stuffed) writer.hold(bit);
    // A CRC error is answered at the bit after the acknowledge delimiter, a missing acknowledge by the
    // transmitter at the delimiter, and a dominant CRC delimiter (a form error) at the bit after it.
    switch (frame.fault) {
    case CanFault::Form: writer.hold(Dominant); return resend();
    case CanFault::Crc: writer.hold(Recessive, 3); return resend();
    case CanFault::NoAck: writer.hold(Recessive, 2); return resend();
    default: break;
    }
    writer.hold(Recessive);  // CRC delimiter
    writer.hold(Dominant);   // acknowledged by the receivers
    writer.hold(Recessive, 1 + EndOfFrameBits + IntermissionBits);
}

}  // namespace

Timeline EncodeCan(const Pace& pace, std::span<const CanFrame> frames) {
    BitWriter writer(Recessive, pace.bitTime());
    for (const CanFrame& frame : frames) SendCanFrame(writer, frame);
    return writer.finish(pace, Recessive);
}

// ---- CAN FD

namespace {

constexpr int CanFdLengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};
constexpr int CanFdShortCrcBytes = 16;  // up to this, CRC-17
constexpr int CanFdShortCrcBits = 17, CanFdLongCrcBits = 21;
constexpr std::uint32_t CanFdShortPolynomial = 0x1685B;  // x^17 + x^16 + x^14 + x^13 + x^11 + x^6 + x^4 + x^3 + x + 1
constexpr std::uint32_t CanFdLongPolynomial = 0x102899;  // x^21 + x^20 + x^13 + x^11 + x^7 + x^4 + x^3 + 1
constexpr int StuffCountBits = 3;
constexpr int StuffCountModulo = 8;
constexpr int FixedStuffSpacing = 4;  // the CRC field gets a fixed stuff bit before every four bits

// The bits up to the end of the data field, and where BRS lies among them.
std::vector<bool> CanFdHeadBits(const CanFdFrame& frame, std::size_t& bitRateSwitch) {
    std::vector<bool> bits{Dominant};
    if (frame.extended) {
        const std::uint32_t id = frame.id & CanExtendedIdMask;
        AppendBits(bits, id >> CanExtensionBits, CanStandardIdBits);
        bits.push_back(Recessive);  // SRR
        bits.push_back(Recessive);  // IDE
        AppendBits(bits, id, CanExtensionBits);
        bits.push_back(Dominant);  // RRS
    } else {
        AppendBits(bits, frame.id & CanStandardIdMask, CanStandardIdBits);
        bits.push_back(Dominant);  // RRS
        bits.push_back(Dominant);  // IDE
    }
    bits.push_back(Recessive);  // FDF
    bits.push_back(Dominant);   // res
    bitRateSwitch = bits.size();
    bits.push_back(frame.bitRateSwitch ? Recessive : Dominant);
    bits.push_back(frame.errorPassive ? Recessive : Dominant);
    const int dlc = CanFdDlcOf(static_cast<int>(frame.data.size()));
    AppendBits(bits, static_cast<std::uint32_t>(dlc), CanDlcBits);
    for (int i = 0; i < CanFdBytesOf(dlc); ++i) AppendBits(bits, i < std::ssize(frame.data) ? frame.data[i] : 0, 8);
    return bits;
}

// Gray-coded count of the dynamic stuff bits, modulo 8, and an even parity bit.
std::vector<bool> StuffCountField(int stuffCount) {
    const auto value = static_cast<std::uint32_t>(stuffCount % StuffCountModulo);
    const std::uint32_t gray = value ^ (value >> 1);
    std::vector<bool> bits;
    AppendBits(bits, gray, StuffCountBits);
    bits.push_back((std::popcount(gray) & 1) != 0);
    return bits;
}

}  // namespace

int CanFdDlcOf(int bytes) {
    const auto* found = std::ranges::lower_bound(CanFdLengths, std::clamp(bytes, 0, CanFdMostDataBytes));
    return static_cast<int>(found - std::begin(CanFdLengths));
}

int CanFdBytesOf(int dlc) { return CanFdLengths[std::clamp(dlc, 0, CanMostDlc)]; }

std::uint32_t CanFdCrc(const std::vector<bool>& bits, int crcBits) {
    const std::uint32_t polynomial = crcBits == CanFdShortCrcBits ? CanFdShortPolynomial : CanFdLongPolynomial;
    const std::uint32_t mask = (1u << crcBits) - 1;
    std::uint32_t crc = 1u << (crcBits - 1);  // the register starts as a 1 and zeros
    for (const bool bit : bits) {
        const bool feedback = bit != BitOf(crc, crcBits - 1);
        crc = (crc << 1) & mask;
        if (feedback) crc ^= polynomial;
    }
    return crc;
}

CanFdBits CanFdFrameBits(const CanFdFrame& frame) {
    std::size_t bitRateSwitch = 0;
    const std::vector<bool> head = CanFdHeadBits(frame, bitRateSwitch);
    CanFdBits result;
    // Dynamic stuffing up to the end of the data field, counting the stuff bits and finding BRS on the line.
    int run = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        run = !result.bits.empty() && result.bits.back() == head[i] ? run + 1 : 1;
        result.bits.push_back(head[i]);
        if (i == bitRateSwitch) result.dataPhaseBegin = result.bits.size();
        if (run == StuffRun) {
            result.bits.push_back(!head[i]);
            ++result.stuffCount;
            run = 1;
        }
    }
    const std::vector<bool> stuffCount = StuffCountField(result.stuffCount);
    std::vector<bool> covered = result.bits;
    covered.insert(covered.end(), stuffCount.begin(), stuffCount.end());
    const int dataBytes = CanFdBytesOf(CanFdDlcOf(static_cast<int>(frame.data.size())));
    const int crcBits = dataBytes <= CanFdShortCrcBytes ? CanFdShortCrcBits : CanFdLongCrcBits;
    result.crc = CanFdCrc(covered, crcBits);
    std::vector<bool> field = stuffCount;
    AppendBits(field, result.crc, crcBits);
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (i % FixedStuffSpacing == 0) result.bits.push_back(!result.bits.back());
        result.bits.push_back(field[i]);
    }
    return result;
}

Timeline EncodeCanFd(const Pace& pace, double dataRate, std::span<const CanFdFrame> frames) {
    BitWriter writer(Recessive, pace.bitTime());
    const double dataBits = dataRate > 0 ? pace.rate / dataRate : 1;  // a data bit, in nominal bits
    for (const CanFdFrame& frame : frames) {
        const CanFdBits bits = CanFdFrameBits(frame);
        for (std::size_t i = 0; i < bits.bits.size(); ++i)
            writer.hold(bits.bits[i], frame.bitRateSwitch && i >= bits.dataPhaseBegin ? dataBits : 1);
        writer.hold(Recessive);  // CRC delimiter
        writer.hold(Dominant);   // acknowledged by the receivers
        writer.hold(Recessive, 1 + EndOfFrameBits + IntermissionBits);
    }
    return writer.finish(pace, Recessive);
}

// ---- LIN

namespace {

constexpr double BreakBits = 13;
constexpr double BreakDelimiterBits = 1;
constexpr std::uint8_t SyncByte = 0x55;
constexpr std::uint8_t ClassicOnlyIds[] = {0x3C, 0x3D};  // the diagnostic frames
constexpr double WakeUpSeconds = 300e-6;                 // within the 250 us to 5 ms of the standard
constexpr double WakeUpRestSeconds = 2e-3;               // more than the 1.4 ms of quiet that tell it from a break
constexpr double SleepBits = 30;  // before a wake-up the bus sleeps longer than any response rests
constexpr double InterFrameBits = 10;
constexpr double ResponseSpaceBits = 1;

void SendLinByte(BitWriter& writer, std::uint8_t value, bool inverted) {
    writer.hold(Dominant != inverted);
    SendLsbFirst(writer, value, 8, inverted);
    writer.hold(Recessive != inverted);
}

}  // namespace

std::uint8_t LinProtectedId(std::uint8_t id) {
    id &= LinIdMask;
    const auto bit = [&](int k) { return static_cast<unsigned>(BitOf(id, k)); };
    const unsigned p0 = bit(0) ^ bit(1) ^ bit(2) ^ bit(4);
    const unsigned p1 = ~(bit(1) ^ bit(3) ^ bit(4) ^ bit(5)) & 1;
    return static_cast<std::uint8_t>(id | p0 << 6 | p1 << 7);
}

std::uint8_t LinChecksum(std::span<const std::uint8_t> data, std::optional<std::uint8_t> protectedId) {
    unsigned sum = protectedId.value_or(0);
    for (const std::uint8_t byte : data) {
        sum += byte;
        if (sum > 0xFF) sum -= 0xFF;  // the carry goes round
    }
    return static_cast<std::uint8_t>(~sum & 0xFF);
}

Timeline EncodeLin(const LinFormat& format, std::span<const LinFrame> frames) {
    const bool inverted = format.inverted;
    BitWriter writer(!inverted, format.pace.bitTime());
    const auto hold = [&](bool logical, double bits) { writer.hold(logical != inverted, bits); };
    for (const LinFrame& frame : frames) {
        if (frame.wakeUp) {
            hold(Recessive, std::max(SleepBits, WakeUpRestSeconds / writer.bitTime()));
            hold(Dominant, WakeUpSeconds / writer.bitTime());
            hold(Recessive, WakeUpRestSeconds / writer.bitTime());
            continue;
        }
        hold(Dominant, BreakBits);
        hold(Recessive, BreakDelimiterBits);
        SendLinByte(writer, frame.fault == LinFault::Sync ? SyncByte ^ 1 : SyncByte, inverted);
        std::uint8_t pid = LinProtectedId(frame.id);
        if (frame.fault == LinFault::Parity) pid ^= 0x80;
        SendLinByte(writer, pid, inverted);
        if (!frame.data.empty()) {
            hold(Recessive, ResponseSpaceBits);
            const std::size_t count = std::min<std::size_t>(frame.data.size(), LinMostDataBytes);
            const std::span<const std::uint8_t> data(frame.data.data(), count);
            for (const std::uint8_t byte : data) SendLinByte(writer, byte, inverted);
            const bool classic = !frame.enhanced || std::ranges::count(ClassicOnlyIds, frame.id & LinIdMask) != 0;
            std::uint8_t checksum = LinChecksum(data, classic ? std::nullopt : std::optional(LinProtectedId(frame.id)));
            if (frame.fault == LinFault::Checksum) checksum ^= 0xFF;
            SendLinByte(writer, checksum, inverted);
        }
        hold(Recessive, InterFrameBits);
    }
    return writer.finish(format.pace, !inverted);
}

}  // namespace sim::traffic
