/*
 * Works out at which times within a period of the clock line a bus trigger fires, from the shapes
 * of the input lines and the trigger registers. The two functions at the end check the control
 * word and let EngineOf pick a protocol from the Engines table; EventsOf then runs that decoder
 * over two periods and keeps what falls in the second. A decoder turns its lines into Wires, which
 * answer questions about level and next toggle at a given time, rebuilds characters, segments,
 * words or frames from them, and compares these with the register patterns. Nothing is kept from
 * one call to the next.
 */
#include "sim/capture/bus_trigger.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

#include "base/flags.h"
#include "platform/board/registers.h"
#include "sim/capture/events.h"

namespace sim {
namespace {

using namespace platform::fpga;

// ---- Lines

constexpr std::size_t MostToggles = 1 << 20;

// A line as the comparator reports it over the window of two periods of the clock line, so that a frame that
// straddles the end of a period is seen whole once.
class Wire {
public:
    // A line that is low throughout, as it has no toggles and starts low. Lines gives this for a
    // channel that is out of range or has no shape.
    Wire() = default;
    Wire(const BusInput& input, Time origin, double window) {
        const Shape& shape = *input.shape;
        const double half = input.hysteresis / 2;
        const std::vector<Edge> edges = EdgesOf(shape, {input.level, input.level - half, input.level + half});
        // A line that never crosses the thresholds keeps one level, so its first knot decides for
        // the whole window. A voltage equal to the level counts as high.
        if (edges.empty()) {
            initial_ = shape.knots.front().volts >= input.level;
            return;
        }
        // The line's own periods, placed on the window's time.
        const double period = shape.period();
        double shift = std::fmod(static_cast<double>(shape.origin - origin), period);
        // fmod keeps the sign of its first argument, so a positive shift is moved back by a period
        // to have the first copy begin at or before 0. With a period of 10 and a shift of 3, the
        // copies begin at -7, 3, 13 and so on.
        if (shift > 0) shift -= period;
        std::optional<bool> firstRising;
        // A line much faster than the clock line would repeat without end: the engine takes that many edges of a
        // line and no more, as its buffer holds.
        for (double start = shift; start < window && toggles_.size() < MostToggles; start += period) {
            for (const Edge& edge : edges) {
                const double time = start + edge.time;
                // The window includes its start and excludes its end, so an edge where two windows
                // meet belongs to just one of them.
                if (time < 0 || time >= window) continue;
                // The first toggle inside the window also tells the level before it: if it rises,
                // the line was low until then.
                if (!firstRising) firstRising = edge.rising;
                toggles_.push_back(time);
            }
        }
        initial_ = firstRising ? !*firstRising : edges.back().rising;
    }

    // The level follows from whether the number of toggles passed is even or odd. With a low start
    // and toggles at 2 and 5, time 3 has passed one and reads high, and time 5 has passed both and
    // reads low; a toggle thus takes effect at its own time.
    bool at(double time) const { return (Passed(time) % 2 == 0) == initial_; }
    std::optional<double> lastToggleBefore(double time) const {
        // Passed includes a toggle at exactly `time`, so that one is returned too.
        const auto passed = Passed(time);
        return passed > 0 ? std::optional(toggles_[static_cast<std::size_t>(passed - 1)]) : std::nullopt;
    }
    const std::vector<double>& toggles() const { return toggles_; }
    // The first toggle after `time` to `level`.
    std::optional<double> nextTo(bool level, double time) const {
        // The search begins at the first toggle strictly later than `time`. Callers can therefore
        // feed a result back in as the next `time` and move on without seeing the same edge twice.
        for (auto i = static_cast<std::size_t>(Passed(time)); i < toggles_.size(); ++i) {
            if (at(toggles_[i]) == level) return toggles_[i];
        }
        return std::nullopt;
    }

private:
    // How many toggles lie at or before `time`. This is a binary search, so toggles_ must stay in
    // ascending order.
    std::ptrdiff_t Passed(double time) const { return std::ranges::upper_bound(toggles_, time) - toggles_.begin(); }

    bool initial_ = false;
    std::vector<double> toggles_;
};

struct Lines {
    const BusInputs& inputs;
    Time origin;
    double window;

    // Builds a new Wire at each call, walking the shape's edges over the whole window, so the
    // decoders fetch each line once and keep it.
    Wire operator[](std::uint32_t channel) const {
        return channel < BusInputCount && inputs[channel].shape ? Wire(inputs[channel], origin, window) : Wire();
    }
};

std::uint32_t Bit(std::uint32_t word, int bit) { return word >> bit & 1; }

// ---- Patterns

using Words = std::array<std::uint32_t, BusPatternWords>;
struct Pattern {
    Words value{};
    Words mask{};  // a set bit is not compared
};

Pattern ReadPattern(const RegisterFile& registers, platform::Register<std::uint32_t> value,
                    platform::Register<std::uint32_t> mask) {
    Pattern pattern;
    for (int i = 0; i < BusPatternWords; ++i) {
        pattern.value[i] = registers[value[i]];
        pattern.mask[i] = registers[mask[i]];
    }
    return pattern;
}

// Whether `unit`, a word in the order it came off the wire (the first bit the most significant), matches unit `index`
// of `width` bits. Of the units compared, the first on the wire is the most significant. Contiguous units follow each
// other through all four words; otherwise each word holds as many as start in it, the last one cut at the word's end.
bool UnitMatches(const Pattern& pattern, int index, int width, bool contiguous, std::uint32_t unit) {
    for (int bit = 0; bit < width; ++bit) {
        int position = 0;
        if (contiguous) {
            // Bit 0 is the last bit of the unit on the wire and lies lowest. For units of 12 bits,
            // unit 2 covers positions 24 to 35 and so runs on from word 0 into word 1.
            position = index * width + bit;
        } else {
            // Rounded up, so that a unit cut by the word's end still counts. With 9 bits there are
            // (32 + 8) / 9 = 4 units per word, at offsets 0, 9, 18 and 27; of the last one, just 5
            // bits are compared and the other 4 are skipped.
            const int perWord = (32 + width - 1) / width, offset = index % perWord * width;
            if (offset + bit >= 32) continue;
            position = index / perWord * 32 + offset + bit;
        }
        // Positions grow with `bit`, so once one lies past the four words the rest do too. What
        // the pattern cannot hold counts as matching: with contiguous 8-bit units, unit 16 starts
        // at position 128 and matches any value.
        if (position >= BusPatternWords * 32) return true;
        const std::size_t word = static_cast<std::size_t>(position / 32);
        const int at = position % 32;
        if (Bit(pattern.mask[word], at) == 0 && Bit(pattern.value[word], at) != Bit(unit, bit)) return false;
    }
    return true;
}

// The frame's data as one number of `bytes` bytes, the first byte the most significant.
struct Number {
    std::uint64_t value = 0;
    std::uint64_t mask = 0;  // set: not compared
};

bool Compare(Number data, Number pattern, DataComparison comparison) {
    // Bits that are not compared become 0 on both sides, which makes the ordered comparisons
    // ignore them as well. Data 0x12F4 against pattern 0x1200 with mask 0x00FF is equal, not
    // greater.
    const std::uint64_t compared = ~pattern.mask, value = data.value & compared, wanted = pattern.value & compared;
    switch (comparison) {
    case DataComparison::Equal: return value == wanted;
    case DataComparison::Unequal: return value != wanted;
    case DataComparison::Less: return value < wanted;
    case DataComparison::Greater: return value > wanted;
    case DataComparison::LessOrEqual: return value <= wanted;
    case DataComparison::GreaterOrEqual: return value >= wanted;
    }
    // Reached when the register holds a code outside the enumeration; such a comparison matches
    // nothing.
    return false;
}

// The bytes 12 34 give 0x1234. Eight bytes fill the number, and the mask stays 0 because received
// bits are all known; the pattern's mask alone decides what is compared.
Number DataNumber(std::span<const std::uint8_t> bytes) {
    Number number;
    for (const std::uint8_t byte : bytes) number.value = number.value << 8 | byte;
    return number;
}

// Where byte k of n lies. CAN keeps the bytes as one number in words 0 and 1, the first byte the most significant;
// LIN keeps them from the top byte down, the first n - 4 of more than four in word 0 and the next four in word 1.
struct BytePlace {
    std::size_t word;
    int shift;
};
// For 6 bytes, byte 0 is at position 40, which is word 1 shift 8, and byte 5 is at word 0 shift 0.
BytePlace CanBytePlace(int k, int n) {
    const int position = 8 * (n - 1 - k);
    return {static_cast<std::size_t>(position / 32), position % 32};
}
// For 6 bytes, bytes 0 and 1 are in word 0 at shifts 24 and 16, and bytes 2 to 5 fill word 1 from
// shift 24 down. Up to four bytes use word 1 alone, also from the top.
BytePlace LinBytePlace(int k, int n) {
    if (n <= 4) return {1, 24 - 8 * k};
    return k < n - 4 ? BytePlace{0, 24 - 8 * k} : BytePlace{1, 24 - 8 * (k - (n - 4))};
}

// Brings either register layout into the byte order of DataNumber, so that Compare serves both CAN
// and LIN. `place` must give the place of byte k of `bytes`, and the mask is gathered in step with
// the value.
Number PatternNumber(const Pattern& pattern, int bytes, BytePlace (*place)(int, int)) {
    Number number;
    for (int k = 0; k < bytes; ++k) {
        const BytePlace at = place(k, bytes);
        number.value = number.value << 8 | (pattern.value[at.word] >> at.shift & 0xFF);
        number.mask = number.mask << 8 | (pattern.mask[at.word] >> at.shift & 0xFF);
    }
    return number;
}

double Seconds(std::uint32_t counts) { return counts * BusTimeUnit; }

// ---- Asynchronous characters, for UART and LIN

struct Character {
    double start;
    double stop;             // the middle of the stop bit, where the receiver has it all
    std::uint32_t value;     // first bit the least significant
    std::uint32_t wireBits;  // first bit the most significant
    bool parityBit;
    bool framed;  // a stop bit at the mark level
};

struct CharacterFormat {
    double bitTime;
    double samplePoint;  // into each bit
    int dataBits;
    bool parity;
};

// Reads the character whose start edge is at `start`; nothing where the start bit does not hold to its middle.
std::optional<Character> ReadCharacter(const Wire& wire, bool mark, double start, const CharacterFormat& format) {
    // Bit 0 is the start bit and the data begins at bit 1. With a bit time of 100 us and a sample
    // point of 50 us, the first data bit is read 150 us after the start edge. The result is true
    // at the mark level, which makes it independent of the line's polarity.
    const auto sample = [&](int bit) { return wire.at(start + bit * format.bitTime + format.samplePoint) == mark; };
    if (sample(0)) return std::nullopt;
    Character character{start, 0, 0, 0, false, false};
    for (int bit = 0; bit < format.dataBits; ++bit) {
        const bool one = sample(1 + bit);
        // The same bits are gathered in both directions: 1, 0, 0 on the wire gives value 1 and
        // wireBits 4. UnitMatches needs the wire order, while parity and the LIN bytes use the
        // value.
        character.value |= static_cast<std::uint32_t>(one) << bit;
        character.wireBits = character.wireBits << 1 | static_cast<std::uint32_t>(one);
    }
    // Counted from the start bit: 9 for eight data bits without parity, 10 with it.
    const int stopBit = 1 + format.dataBits + (format.parity ? 1 : 0);
    if (format.parity) character.parityBit = sample(stopBit - 1);
    character.framed = sample(stopBit);
    character.stop = start + stopBit * format.bitTime + format.samplePoint;
    return character;
}

// Every character on the line, each found by its start edge after the one before.
std::vector<Character> ReadCharacters(const Wire& wire, bool mark, const CharacterFormat& format, double from = 0,
                                      double until = INFINITY) {
    std::vector<Character> characters;
    // After a character the search resumes in the middle of its stop bit, so edges inside the data
    // are not taken for start bits, yet a character that follows at once is found. A start bit
    // that does not hold moves the search on by that one edge only.
    for (auto edge = wire.nextTo(!mark, from); edge && *edge < until; edge = wire.nextTo(!mark, from)) {
        if (const auto character = ReadCharacter(wire, mark, *edge, format)) {
            characters.push_back(*character);
            from = character->stop;
        } else {
            from = *edge;
        }
    }
    return characters;
}

// ---- UART

std::vector<double> UartEvents(const RegisterFile& registers, const Lines& lines) {
    const std::uint32_t select = registers[TrigSelect], format = registers[BusUartFormat];
    const double bitTime = Seconds(registers[BusUartBitTime]);
    // Without a bit time there are no bits to place, so nothing is decoded.
    if (bitTime <= 0) return {};
    const Wire wire = lines[BusLineField.get(select)];
    const bool mark = BusIdleHighField.get(select) != 0;
    const auto parity = UartParity{UartParityField.get(format)};
    // Only odd and even parity add a bit to the character; with any other code the stop bit comes
    // right after the data.
    const bool hasParity = parity == UartParity::Odd || parity == UartParity::Even;
    const CharacterFormat shape{bitTime, bitTime / 2, static_cast<int>(UartDataBitsField.get(format)) + 1, hasParity};
    const std::vector<Character> characters = ReadCharacters(wire, mark, shape);

    const Pattern pattern = ReadPattern(registers, BusPatternWord, BusMaskWord);
    // Like the number of data bits, the register holds the count less one, so a field of 0 asks
    // for one character.
    const int count = static_cast<int>(UartCountField.get(format)) + 1;
    std::vector<double> events;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const Character& character = characters[i];
        switch (UartMatch{UartMatchField.get(format)}) {
        case UartMatch::Start: events.push_back(character.start); break;
        case UartMatch::EndOfPacket:
            if (UnitMatches(pattern, 0, shape.dataBits, false, character.wireBits)) events.push_back(character.stop);
            break;
        case UartMatch::Data: {
            // The pattern is compared with the last `count` characters ending at this one, so
            // there must be that many. cmp_less is used because i is unsigned and count is not.
            if (std::cmp_less(i + 1, count)) break;
            bool all = true;
            for (int unit = 0; unit < count && all; ++unit) {
                // The oldest character of the run goes with the highest unit. With a count of 3
                // and i = 4, characters 2, 3 and 4 are compared with units 2, 1 and 0. The run
                // slides by one character at a time, so matches may overlap.
                all = UnitMatches(pattern, count - 1 - unit, shape.dataBits, false,
                                  characters[i + 1 - count + unit].wireBits);
            }
            if (all) events.push_back(character.stop);
            break;
        }
        case UartMatch::ParityError: {
            // The ones of the data and the parity bit are counted together. For even parity, data
            // 0x07 with a parity bit of 1 has four ones and is right; with a parity bit of 0 it
            // has three and is an error.
            const bool odd = (std::popcount(character.value) + (character.parityBit ? 1 : 0)) % 2 == 1;
            if (hasParity && odd != (parity == UartParity::Odd)) {
                // `stop` is the middle of the stop bit, so one bit earlier is the middle of the
                // parity bit.
                events.push_back(character.stop - shape.bitTime);
            }
            break;
        }
        }
    }
    return events;
}

// ---- I2C

struct I2cByte {
    std::uint32_t value;
    bool acknowledged;
    double ackClock;  // the rising edge of SCL of the acknowledge bit
};
struct I2cSegment {  // from a start to the next start or stop
    double start;
    bool repeated;
    std::vector<I2cByte> bytes;
    std::optional<double> stop;
};

// Walks through the toggles of both lines in time order. A change of SDA while SCL stays high is a
// start or a stop; a rising SCL inside a transfer clocks in a bit.
std::vector<I2cSegment> ReadI2c(const Wire& scl, const Wire& sda) {
    std::vector<double> times = scl.toggles();
    times.insert(times.end(), sda.toggles().begin(), sda.toggles().end());
    std::ranges::sort(times);
    // When both lines toggle at the same time, that moment must be handled once, or the bit would
    // be clocked in twice.
    times.erase(std::unique(times.begin(), times.end()), times.end());

    std::vector<I2cSegment> segments;
    bool inTransfer = false;
    int bits = 0;
    std::uint32_t byte = 0;
    for (const double time : times) {
        // The closest earlier time that a double can hold gives the levels just before this
        // toggle.
        const double before = std::nextafter(time, -INFINITY);
        const bool sclHigh = scl.at(time), sclBefore = scl.at(before), sdaHigh = sda.at(time);
        // SCL must be high both before and after. If SCL moves at the same moment, the SDA change
        // does not count as a start or stop.
        if (sclHigh && sclBefore && sdaHigh != sda.at(before)) {
            if (!sdaHigh) {
                segments.push_back({time, inTransfer, {}, std::nullopt});
                inTransfer = true;
            } else if (inTransfer) {
                segments.back().stop = time;
                inTransfer = false;
            }
            // The rising SCL that leads up to a stop or a repeated start was counted as a data
            // bit. Clearing the count drops it, along with any byte cut short.
            bits = 0;
            byte = 0;
            continue;
        }
        if (!inTransfer || sclBefore || !sclHigh) continue;
        // The first eight rising edges bring the byte, the most significant bit first. The ninth
        // is the acknowledge bit, where a low SDA means acknowledged.
        if (++bits <= 8) {
            byte = byte << 1 | static_cast<std::uint32_t>(sdaHigh);
            continue;
        }
        segments.back().bytes.push_back({byte, !sdaHigh, time});
        bits = 0;
        byte = 0;
    }
    return segments;
}

std::vector<double> I2cEvents(const RegisterFile& registers, const Lines& lines) {
    constexpr std::uint32_t TenBitPrefix = 0xF0, PrefixMask = 0xF8, AddressBits = 0xFFFF;
    const std::uint32_t select = registers[TrigSelect], format = registers[BusI2cFormat];
    const auto match = I2cMatch{I2cConditionField.get(format)};
    const bool tenBitMode = I2cTenBitField.get(format) != 0;
    const std::uint32_t addressPattern = registers[BusI2cAddress], addressMask = registers[BusI2cAddressMask];
    const Pattern data = ReadPattern(registers, BusPatternWord, BusMaskWord);
    const std::size_t count = I2cCountField.get(format) + 1;

    std::vector<double> events;
    // Kept across segments: a 10-bit read repeats just the upper address bits after its repeated
    // start, and the lower eight come from the write before it.
    std::uint32_t lastTenBit = 0;
    for (const I2cSegment& segment : ReadI2c(lines[I2cSclField.get(select)], lines[I2cSdaField.get(select)])) {
        if ((match == I2cMatch::Start && !segment.repeated) || (match == I2cMatch::RepeatedStart && segment.repeated)) {
            events.push_back(segment.start);
        }
        // A segment ended by a repeated start, or still open when the window ends, has no stop and
        // gives no event here.
        if (match == I2cMatch::Stop && segment.stop) events.push_back(*segment.stop);
        const std::vector<I2cByte>& bytes = segment.bytes;
        if (match == I2cMatch::MissingAck) {
            for (const I2cByte& byte : bytes) {
                // Any byte without an acknowledge counts, including the last byte of a read, which
                // the master leaves unacknowledged.
                if (!byte.acknowledged) events.push_back(byte.ackClock);
            }
        }
        if (bytes.empty()) continue;

        // The address, as address << 1 | read, and how many bytes it took.
        std::optional<std::uint32_t> address;
        std::size_t addressBytes = 1;
        const std::uint32_t first = bytes[0].value;
        if (!tenBitMode) {
            // With 7-bit addresses the first byte already has the wanted form: a write to 0x50 is
            // 0xA0 and a read is 0xA1.
            address = first;
        } else if ((first & PrefixMask) == TenBitPrefix && (first & 1) == 0 && bytes.size() >= 2) {
            // Bits 1 and 2 of the first byte are the top of the address. The bytes F2 34 give
            // 0x134, and with the write bit the address is 0x268.
            lastTenBit = (first >> 1 & 3) << 8 | bytes[1].value;
            address = lastTenBit << 1;
            addressBytes = 2;
        } else if ((first & PrefixMask) == TenBitPrefix && (first & 1) == 1) {
            // After a write to 0x134, the single byte F3 gives 0x134 again and, with the read bit,
            // 0x269. No second address byte follows in this form, so addressBytes stays 1 and the
            // data starts at byte 1.
            address = ((first >> 1 & 3) << 8 | (lastTenBit & 0xFF)) << 1 | 1;  // a read turned round by a start
        }
        // In 10-bit mode a first byte without the prefix, or a write that lacks its second byte,
        // gives no address and the segment is passed over.
        if (!address) continue;
        const bool addressMatches = ((*address ^ addressPattern) & ~addressMask & AddressBits) == 0;
        // Fires at the acknowledge clock of the last address byte, which is the second one for a
        // 10-bit write.
        if (match == I2cMatch::Address && addressMatches) events.push_back(bytes[addressBytes - 1].ackClock);
        if (match != I2cMatch::Data && match != I2cMatch::AddressAndData) continue;
        if (match == I2cMatch::AddressAndData && !addressMatches) continue;
        // Only the bytes right after the address are compared, unlike the sliding run of
        // UartEvents, so a transfer with fewer than `count` data bytes cannot match.
        if (bytes.size() < addressBytes + count) continue;
        bool all = true;
        for (std::size_t k = 0; k < count && all; ++k) {
            // The first byte after the address goes with the highest unit, as the first on the
            // wire is the most significant.
            all = UnitMatches(data, static_cast<int>(count - 1 - k), 8, true, bytes[addressBytes + k].value);
        }
        if (all) events.push_back(bytes[addressBytes + count - 1].ackClock);
    }
    return events;
}

// ---- SPI

std::vector<double> SpiEvents(const RegisterFile& registers, const Lines& lines) {
    const std::uint32_t select = registers[TrigSelect], format = registers[BusSpiFormat];
    const Wire ss = lines[SpiSelectField.get(select)], clock = lines[SpiClockField.get(select)];
    const std::array<Wire, 2> data{lines[SpiMosiField.get(select)], lines[SpiMisoField.get(select)]};
    const bool active = SpiSelectHighField.get(select) != 0, sampling = SpiRisingClockField.get(select) != 0;
    const auto match = SpiMatch{SpiConditionField.get(format)};
    const int width = static_cast<int>(SpiWordBitsField.get(format)) + 1;
    const std::size_t count = SpiCountField.get(format) + 1;
    const bool contiguous = SpiLsbFirstField.get(format) == 0;
    const std::array<Pattern, 2> patterns{ReadPattern(registers, BusPatternWord, BusMaskWord),
                                          ReadPattern(registers, BusSecondPatternWord, BusSecondMaskWord)};
    // Which line each pattern block is compared with.
    const auto lineOf = [&](int block) { return match == SpiMatch::Miso || block == 1 ? 1 : 0; };
    // When both lines are asked for, each has its own pattern block, and both must match over the
    // same run of words.
    const int blocks = match == SpiMatch::MosiAndMiso ? 2 : 1;

    std::vector<double> events;
    // Starting at -1 includes a select edge at time 0, since nextTo looks strictly later. A select
    // line that is active without an edge in the window starts no transfer.
    for (auto begin = ss.nextTo(active, -1); begin; begin = ss.nextTo(active, *begin)) {
        // A select that is not released within the window leaves the transfer open, and the clock
        // edges alone limit it.
        const double end = ss.nextTo(!active, *begin).value_or(INFINITY);
        if (match == SpiMatch::Select) {
            events.push_back(*begin);
            continue;
        }
        struct Word {
            std::array<std::uint32_t, 2> lines{};
            double last;  // the clock edge of its last bit
        };
        std::vector<Word> words;
        Word word{};
        int bits = 0;
        for (auto edge = clock.nextTo(sampling, *begin); edge && *edge < end; edge = clock.nextTo(sampling, *edge)) {
            for (int line = 0; line < 2; ++line) {
                // Both data lines are sampled at the same clock edge, the first bit ending up the
                // most significant. A data line that toggles exactly at the edge is read at its
                // new level.
                word.lines[line] = word.lines[line] << 1 | static_cast<std::uint32_t>(data[line].at(*edge));
            }
            // Bits that do not fill a word by the time the select is released are dropped, because
            // `word` and `bits` start afresh with each transfer.
            if (++bits < width) continue;
            word.last = *edge;
            words.push_back(word);
            word = {};
            bits = 0;
        }
        // Looks at each run of `count` words within this transfer; runs do not reach across a
        // release of the select. With a count of 2 and four words, the runs end at words 1, 2 and
        // 3.
        for (std::size_t last = count - 1; last < words.size(); ++last) {
            bool all = true;
            for (int block = 0; block < blocks && all; ++block) {
                for (std::size_t k = 0; k < count && all; ++k) {
                    all = UnitMatches(patterns[block], static_cast<int>(count - 1 - k), width, contiguous,
                                      words[last + 1 - count + k].lines[lineOf(block)]);
                }
            }
            if (all) events.push_back(words[last].last);
        }
    }
    return events;
}

// ---- CAN

constexpr std::uint32_t CanIdBits = 0x1FFFFFFF;
constexpr int CanStandardIdBits = 11;
constexpr int CanExtendedIdBits = 29;
constexpr int CanCrcBits = 15;
// After this many equal bits the sender inserts one of the opposite level, which the receiver has
// to take out again.
constexpr int CanStuffRun = 5;
constexpr int CanEndOfFrameBits = 7;
constexpr int CanDataBytes = 8;
constexpr int CanIdleBits = 10;  // recessive bits before a start of frame counts
// The generator without its x^15 term; that term is the bit shifted out at the top of the 15-bit
// register.
constexpr std::uint16_t CanCrcPolynomial = 0x4599;

// What the receiver made of one frame. Times are those of the sample points that decided each thing.
struct CanRead {
    // The optional times stay empty for whatever the receiver did not reach or did not see, and
    // the conditions in CanEvents rely on that.
    double start = 0;
    std::uint32_t id = 0;
    bool extended = false;
    bool remote = false;
    std::optional<double> control;  // the last bit of the DLC
    std::vector<std::uint8_t> data;
    std::vector<double> byteEnds;
    std::optional<double> missingAck;
    std::optional<double> stuffError;
    std::optional<double> error;  // where an error was seen: stuff, form, CRC, or another node's flag
    std::optional<double> endOfFrame;
    double resume = 0;  // where to look for the next start of frame
};

class CanReceiver {
public:
    CanReceiver(const Wire& wire, bool dominantLevel, double bitTime, double samplePoint)
        : wire_(wire), dominant_(dominantLevel), bitTime_(bitTime), samplePoint_(samplePoint) {}

    // The frame whose start of frame is the dominant edge at `start`.
    CanRead read(double start) {
        // A receiver is used for many frames, so the bit timing is set back to the new start edge
        // here.
        anchor_ = start;
        index_ = 0;
        lastSample_ = start;
        CanRead frame{.start = start};
        if (!next()) return finish(frame);  // a spike is no start of frame
        std::vector<bool> bits{false};
        // The start of frame is itself a dominant bit: it counts as the first of a run for
        // stuffing, and it goes into the CRC.
        int run = 1;
        bool previous = false;
        std::uint16_t crc = Crc(0, false);
        const auto field = [&](int count) -> std::optional<std::uint32_t> {
            std::uint32_t value = 0;
            for (int i = 0; i < count; ++i) {
                // Gathers the field with its first bit the most significant. A stuff error ends
                // the field at once and, as each later field depends on the one before, the whole
                // frame.
                const auto bit = destuffed(run, previous, frame);
                if (!bit) return std::nullopt;
                value = value << 1 | static_cast<std::uint32_t>(*bit);
                bits.push_back(*bit);
                if (crcOpen_) crc = Crc(crc, *bit);
            }
            return value;
        };
        crcOpen_ = true;
        const auto id = field(CanStandardIdBits);
        // Chained so that nothing is sampled after a failure. lastSample_ then still marks the
        // failing bit, which finish passes on as the place to resume.
        const auto rtr = id ? field(1) : std::nullopt;
        const auto ide = rtr ? field(1) : std::nullopt;
        if (!ide) return finish(frame);
        frame.id = *id;
        frame.remote = *rtr != 0;
        if (*ide) {
            frame.extended = true;
            const auto extension = field(CanExtendedIdBits - CanStandardIdBits);
            const auto realRtr = extension ? field(1) : std::nullopt;
            // The extended format has two reserved bits, of which r1 is read here and r0 below,
            // together with the standard format.
            if (!realRtr || !field(1)) return finish(frame);  // and r1
            // The 11 bits read first are the upper part: 0x123 with an extension of 0 becomes
            // 0x123 << 18 = 0x48C0000. The remote flag is replaced as well, since the real one
            // follows the extension.
            frame.id = frame.id << (CanExtendedIdBits - CanStandardIdBits) | *extension;
            frame.remote = *realRtr != 0;
        }
        const auto r0 = field(1);
        const auto dlc = r0 ? field(4) : std::nullopt;
        if (!dlc) return finish(frame);
        // Set once identifier, format and length are all in, so a frame that has this time has a
        // complete header.
        frame.control = lastSample_;
        // A remote frame names a length but carries no bytes, and a length code from 9 to 15 still
        // means 8 bytes.
        const int bytes = frame.remote ? 0 : std::min(static_cast<int>(*dlc), CanDataBytes);
        for (int i = 0; i < bytes; ++i) {
            const auto byte = field(8);
            if (!byte) return finish(frame);
            frame.data.push_back(static_cast<std::uint8_t>(*byte));
            frame.byteEnds.push_back(lastSample_);
        }
        // The sum covers everything from the start of frame to the last data bit. Closing it here
        // keeps the received CRC field, which goes through the same `field`, out of it.
        const std::uint16_t computed = crc;
        crcOpen_ = false;
        const auto received = field(CanCrcBits);
        if (!received) return finish(frame);
        // Stuffing reaches to the end of the CRC. If the CRC ends in a run of five, one more
        // inserted bit comes before the delimiter, and without this step the later bits would be
        // read one too early.
        if (run == CanStuffRun) sample();  // the stuff bit after the CRC

        // Past the CRC no bits are stuffed.
        const bool delimiter = sample();
        if (!delimiter) return error(frame);  // a form error
        const bool ack = !sample();
        // A missing acknowledge is only noted and reading goes on, so such a frame can still reach
        // its end.
        if (!ack) frame.missingAck = lastSample_;
        if (!sample()) return error(frame);  // the acknowledge delimiter
        // The sums are compared after the acknowledge delimiter, so a CRC error carries the time
        // of that bit and not of the CRC field.
        if (*received != computed) return error(frame);
        for (int i = 0; i < CanEndOfFrameBits; ++i) {
            if (!sample()) return error(frame);  // another node's error flag
        }
        frame.endOfFrame = lastSample_;
        return finish(frame);
    }

private:
    static std::uint16_t Crc(std::uint16_t crc, bool bit) {
        // One step of the CRC register: the incoming bit is combined with the top bit, and a 1
        // brings in the polynomial after the shift. From 0, a dominant bit leaves 0 and a
        // recessive one gives 0x4599.
        const bool feedback = bit != ((crc >> (CanCrcBits - 1) & 1) != 0);
        crc = static_cast<std::uint16_t>((crc << 1) & ((1u << CanCrcBits) - 1));
        return feedback ? crc ^ CanCrcPolynomial : crc;
    }

    // The next bit, true when recessive. Every edge from recessive to dominant since the last sample starts a bit.
    bool sample() {
        double time = anchor_ + index_ * bitTime_ + samplePoint_;
        // Following the edges keeps a sender with a slightly different clock in step. With a bit
        // time of 2 us and a sample point of 1.5 us, index 3 from anchor 0 is due at 7.5 us; an
        // edge at 6.2 us moves it to 7.7 us and the next bit to 9.7 us.
        if (const auto edge = wire_.nextTo(dominant_, lastSample_); edge && *edge < time) {
            anchor_ = *edge;
            index_ = 0;
            time = anchor_ + samplePoint_;
        }
        ++index_;
        lastSample_ = time;
        return wire_.at(time) != dominant_;
    }
    // The start of frame's own sample: it must be dominant.
    bool next() {
        // Leaves anchor, index and last sample as `sample` needs them for the bit after the start
        // of frame.
        lastSample_ = anchor_ + samplePoint_;
        index_ = 1;
        return wire_.at(lastSample_) == dominant_;
    }

    std::optional<bool> destuffed(int& run, bool& previous, CanRead& frame) {
        // After five equal bits, the next one must differ. It is dropped, but it counts as the
        // first of the new run: in 0 0 0 0 0 1 1 the first 1 goes, and the second is a data bit
        // that makes the run 2.
        bool bit = sample();
        if (run == CanStuffRun) {
            if (bit == previous) {
                frame.stuffError = lastSample_;
                return std::nullopt;
            }
            run = 1;
            previous = bit;
            bit = sample();
        }
        run = bit == previous ? run + 1 : 1;
        previous = bit;
        return bit;
    }

    CanRead& error(CanRead& frame) {
        frame.error = lastSample_;
        return finish(frame);
    }
    CanRead& finish(CanRead& frame) {
        // A stuff error also counts as the frame's error, so the error frame condition of
        // CanEvents sees it too.
        if (frame.stuffError) frame.error = frame.stuffError;
        frame.resume = lastSample_;
        return frame;
    }

    // Held by reference, so the wire must outlive the receiver.
    const Wire& wire_;
    bool dominant_;
    double bitTime_;
    double samplePoint_;
    // The start of the bit that index_ counts from; it moves to each edge that `sample` follows.
    double anchor_ = 0;
    int index_ = 0;
    double lastSample_ = 0;
    bool crcOpen_ = false;
};

// Start-of-frame edges that follow enough recessive bits, and the frames read from them. `read` returns its last
// sample point.
template <class Read>
void ForEachFrame(const Wire& wire, bool dominant, double bitTime, Read read) {
    // Half a bit of tolerance: at 2 us per bit the line must have rested for 19 us, which is 9.5
    // bits.
    const double idle = CanIdleBits * bitTime - bitTime / 2;
    // Since when the line has been recessive; the window's start counts as the start of that.
    const auto recessiveSince = [&](double time) -> std::optional<double> {
        if (wire.at(time) == dominant) return wire.nextTo(!dominant, time);
        // Looks back from `time`, so the rest may have begun before a frame was read to its end.
        // After an acknowledged frame it runs from the acknowledge delimiter: 1 bit, 7 of end of
        // frame and 3 of pause make 11, enough for a frame that follows directly.
        return wire.lastToggleBefore(time).value_or(0);
    };
    for (auto since = recessiveSince(0); since;) {
        const auto edge = wire.nextTo(dominant, *since);
        if (!edge) return;
        // An edge after too short a rest lies inside traffic already under way. It is passed over,
        // and the rest is measured anew from the next recessive edge.
        since = *edge - *since < idle ? wire.nextTo(!dominant, *edge) : recessiveSince(read(*edge));
    }
}

std::vector<double> CanEvents(const RegisterFile& registers, const Lines& lines) {
    const std::uint32_t select = registers[TrigSelect], format = registers[BusFrameFormat];
    const double bitTime = Seconds(registers[BusFrameBitTime]), samplePoint = Seconds(registers[BusFrameSamplePoint]);
    if (bitTime <= 0) return {};
    const Wire wire = lines[BusWideLineField.get(select)];
    // CAN_H rises when dominant; CAN_L, Tx and Rx fall.
    const bool dominant = BusIdleHighField.get(select) == 0;
    const auto match = CanMatch{FrameConditionField.get(format)};
    const auto kind = CanFrameKind{FrameTypeField.get(format)};
    const bool extended = CanExtendedField.get(format) != 0;
    const std::uint32_t idPattern = registers[BusFrameId], idMask = registers[BusFrameIdMask];
    const auto direction = CanDirectionCode{registers[BusCanDirection]};
    // The low byte of the register is taken as signed and brought into 1 to 8: 0 and 0xFF both
    // become 1, and 12 becomes 8. PatternNumber relies on this, as it finds room for no more than
    // eight bytes.
    const int size = std::clamp<int>(static_cast<std::int8_t>(registers[BusFrameDataSize]), 1, CanDataBytes);
    const auto comparison = DataComparison{registers[BusFrameQualifier]};
    const Number wanted = PatternNumber(ReadPattern(registers, BusPatternWord, BusMaskWord), size, CanBytePlace);

    std::vector<double> events;
    // The sample point is kept between 10 and 90 percent of the bit, so that it stays off the
    // edges whatever the register holds.
    CanReceiver receiver(wire, dominant, bitTime, std::clamp(samplePoint, bitTime / 10, bitTime * 0.9));
    ForEachFrame(wire, dominant, bitTime, [&](double start) {
        const CanRead frame = receiver.read(start);
        const bool idMatches =
            frame.control && frame.extended == extended && ((frame.id ^ idPattern) & ~idMask & CanIdBits) == 0 &&
            (direction == CanDirectionCode::Either || frame.remote == (direction == CanDirectionCode::Remote));
        // A frame with more bytes is compared by its first `size`. A shorter one matches nothing,
        // not even Unequal, and neither does a remote frame, which has no data.
        const bool hasData = std::ssize(frame.data) >= size;
        const bool dataMatches =
            hasData &&
            Compare(DataNumber(std::span(frame.data).first(static_cast<std::size_t>(size))), wanted, comparison);
        switch (match) {
        case CanMatch::StartOfFrame: events.push_back(frame.start); break;
        case CanMatch::FrameType:
            if (kind == CanFrameKind::Error && frame.error) events.push_back(*frame.error);
            // The kind chosen here takes the place of the direction register that idMatches looks
            // at; identifier and format must still agree.
            if ((kind == CanFrameKind::Data || kind == CanFrameKind::Remote) && frame.control &&
                frame.remote == (kind == CanFrameKind::Remote) && frame.extended == extended &&
                ((frame.id ^ idPattern) & ~idMask & CanIdBits) == 0) {
                events.push_back(*frame.control);
            }
            break;
        case CanMatch::Identifier:
            if (idMatches) events.push_back(*frame.control);
            break;
        case CanMatch::Data:
            // Fires at the end of the last compared byte, so an error later in the frame does not
            // take the event back.
            if (dataMatches) events.push_back(frame.byteEnds[static_cast<std::size_t>(size - 1)]);
            break;
        case CanMatch::IdentifierAndData:
            if (idMatches && dataMatches) events.push_back(frame.byteEnds[static_cast<std::size_t>(size - 1)]);
            break;
        case CanMatch::EndOfFrame:
            if (frame.endOfFrame) events.push_back(*frame.endOfFrame);
            break;
        case CanMatch::MissingAck:
            if (frame.missingAck) events.push_back(*frame.missingAck);
            break;
        case CanMatch::StuffError:
            if (frame.stuffError) events.push_back(*frame.stuffError);
            break;
        }
        // Tells ForEachFrame where to go on, so that edges inside the frame are not taken for new
        // starts.
        return frame.resume;
    });
    return events;
}

// ---- LIN

constexpr double LinBreakBits = 11;          // a dominant run this long is a break
// At 50 us per bit a break takes at least 525 us with its half bit of tolerance, while 150 us
// already make a wake-up.
constexpr double LinWakeUpSeconds = 150e-6;  // and one this long that no sync field follows, a wake-up
constexpr double LinResponseGapBits = 6;     // a longer rest ends the response
constexpr std::uint8_t LinSync = 0x55;
constexpr std::uint8_t LinIdBits = 0x3F;
constexpr std::uint8_t LinSleepId = 0x3C;
constexpr std::uint8_t LinSleepCommand = 0x00;
constexpr std::uint8_t LinClassicIds[] = {0x3C, 0x3D};

// Puts the two parity bits above the six identifier bits; p1 is inverted and p0 is not. Identifier
// 0x01 gives 0xC1, and 0x3C stays 0x3C.
std::uint8_t LinParityOf(std::uint8_t id) {
    const auto bit = [&](int k) { return static_cast<unsigned>(id >> k & 1); };
    const unsigned p0 = bit(0) ^ bit(1) ^ bit(2) ^ bit(4), p1 = ~(bit(1) ^ bit(3) ^ bit(4) ^ bit(5)) & 1;
    return static_cast<std::uint8_t>((id & LinIdBits) | p0 << 6 | p1 << 7);
}

// Adds with the carry brought back in, then inverts. F0 and 20 add up to 0x110, which becomes 0x11
// and then 0xEE. `sum` is the start value: 0 for the classic checksum, the protected identifier
// for the enhanced one.
std::uint8_t LinSum(std::span<const std::uint8_t> bytes, unsigned sum) {
    for (const std::uint8_t byte : bytes) {
        sum += byte;
        if (sum > 0xFF) sum -= 0xFF;
    }
    return static_cast<std::uint8_t>(~sum & 0xFF);
}

std::vector<double> LinEvents(const RegisterFile& registers, const Lines& lines) {
    const std::uint32_t select = registers[TrigSelect], format = registers[BusFrameFormat];
    const double bitTime = Seconds(registers[BusFrameBitTime]), samplePoint = Seconds(registers[BusFrameSamplePoint]);
    if (bitTime <= 0) return {};
    const Wire wire = lines[BusWideLineField.get(select)];
    const bool recessive = BusIdleHighField.get(select) != 0, dominant = !recessive;
    const auto match = LinMatch{FrameConditionField.get(format)};
    const auto errorKind = LinErrorKind{FrameTypeField.get(format)};
    const std::uint32_t idPattern = registers[BusFrameId], idMask = registers[BusFrameIdMask];
    const int size = std::clamp<int>(static_cast<std::int8_t>(registers[BusFrameDataSize]), 1, CanDataBytes);
    const auto comparison = DataComparison{registers[BusFrameQualifier]};
    const auto standard = LinChecksumKind{registers[BusLinStandard]};
    const Number wanted = PatternNumber(ReadPattern(registers, BusPatternWord, BusMaskWord), size, LinBytePlace);
    const CharacterFormat shape{bitTime, std::clamp(samplePoint, bitTime / 10, bitTime * 0.9), 8, false};

    std::vector<double> events;
    double from = -1;
    for (auto fall = wire.nextTo(dominant, from); fall; fall = wire.nextTo(dominant, from)) {
        const double rise = wire.nextTo(recessive, *fall).value_or(INFINITY);
        // Each path below leaves `from` at this rise or later, so the scan moves forward. A line
        // that never returns to recessive ends it.
        from = rise;
        if (!std::isfinite(rise)) break;
        const double length = rise - *fall;
        // A break counts as a header only if the sync field starts within four bit times of its
        // end.
        const auto syncStart = wire.nextTo(dominant, rise);
        const bool header =
            length >= LinBreakBits * bitTime - bitTime / 2 && syncStart && *syncStart - rise < 4 * bitTime;
        if (!header) {
            if (length >= LinWakeUpSeconds && match == LinMatch::WakeUp) events.push_back(rise);
            continue;
        }
        const auto sync = ReadCharacter(wire, recessive, *syncStart, shape);
        if (!sync) continue;
        from = sync->stop;
        if (match == LinMatch::Sync && sync->value == LinSync) events.push_back(sync->stop);
        // Without the right sync byte the rest of the frame is not decoded, and the scan for a
        // break resumes behind this character.
        if (sync->value != LinSync) {
            if (match == LinMatch::Error && errorKind == LinErrorKind::Sync) events.push_back(sync->stop);
            continue;
        }
        const auto pidStart = wire.nextTo(dominant, sync->stop);
        if (!pidStart) break;
        const auto pid = ReadCharacter(wire, recessive, *pidStart, shape);
        if (!pid) continue;
        from = pid->stop;
        const auto id = static_cast<std::uint8_t>(pid->value & LinIdBits);
        // Works the parity bits out again from the identifier and compares the whole byte. An
        // identifier with wrong parity matches no pattern, though its response is still read.
        const bool parityGood = LinParityOf(id) == pid->value;
        if (!parityGood && match == LinMatch::Error && errorKind == LinErrorKind::Parity) events.push_back(pid->stop);
        const bool idMatches = parityGood && ((id ^ idPattern) & ~idMask & LinIdBits) == 0;
        if (match == LinMatch::Identifier && idMatches) events.push_back(pid->stop);

        // The response: characters that follow each other closely, the last of them the checksum.
        std::vector<Character> response;
        for (double last = pid->stop;;) {
            const auto start = wire.nextTo(dominant, last);
            // The gap is measured from the middle of the previous stop bit, so it includes the
            // half bit left of that one.
            if (!start || *start - last > LinResponseGapBits * bitTime) break;
            const auto character = ReadCharacter(wire, recessive, *start, shape);
            if (!character || !character->framed) break;
            response.push_back(*character);
            last = character->stop;
            // Ends at nine characters, the eight data bytes of the longest response and its
            // checksum.
            if (response.size() > CanDataBytes) break;
        }
        // Skips the response, so that a long run of dominant data bits is not taken for a break or
        // a wake-up.
        if (!response.empty()) from = response.back().stop;
        // The last character is taken as the checksum, so at least two are needed for any data at
        // all.
        if (response.size() < 2) continue;
        std::vector<std::uint8_t> data;
        for (std::size_t i = 0; i + 1 < response.size(); ++i)
            data.push_back(static_cast<std::uint8_t>(response[i].value));
        const auto checksum = static_cast<std::uint8_t>(response.back().value);
        const bool classicOnly = std::ranges::count(LinClassicIds, id) != 0;
        // Both sums are worked out, and the standard decides which one counts. The two diagnostic
        // identifiers use the classic sum under either standard, and any other register value
        // accepts a match with either sum.
        const bool classicGood = LinSum(data, 0) == checksum, enhancedGood = LinSum(data, pid->value) == checksum;
        const bool checksumGood = standard == LinChecksumKind::Classic || classicOnly ? classicGood
                                  : standard == LinChecksumKind::Enhanced             ? enhancedGood
                                                                                      : classicGood || enhancedGood;
        // Where the identifier is already wrong, so is the sum the receiver works out.
        if (parityGood && !checksumGood && match == LinMatch::Error && errorKind == LinErrorKind::Checksum) {
            events.push_back(response.back().stop);
        }
        // The sleep command is known by the first data byte, so the event comes at the end of that
        // byte and does not wait for the checksum.
        if (match == LinMatch::Sleep && id == LinSleepId && data[0] == LinSleepCommand) {
            events.push_back(response[0].stop);
        }
        const bool dataMatches =
            std::ssize(data) >= size &&
            Compare(DataNumber(std::span(data).first(static_cast<std::size_t>(size))), wanted, comparison);
        // The 0 stands for a response that is too short; dataMatches is false then, so it is not
        // used as an event.
        const double dataEnd = std::ssize(data) >= size ? response[static_cast<std::size_t>(size - 1)].stop : 0;
        if (match == LinMatch::Data && dataMatches) events.push_back(dataEnd);
        if (match == LinMatch::IdentifierAndData && idMatches && dataMatches) events.push_back(dataEnd);
    }
    return events;
}

// One decoder with what selects it. `clockLine` is the field of TrigSelect that names the line
// whose period sets the window.
struct Engine {
    BusProtocol protocol;
    BusBitstream bitstream;
    bool lin;
    std::vector<double> (*events)(const RegisterFile&, const Lines&);
    platform::BitField clockLine;
};
constexpr std::array Engines{
    Engine{BusProtocol::Uart, BusBitstream::Uart, false, UartEvents, BusLineField},
    Engine{BusProtocol::I2c, BusBitstream::I2c, false, I2cEvents, I2cSclField},
    Engine{BusProtocol::Spi, BusBitstream::Spi, false, SpiEvents, SpiClockField},
    Engine{BusProtocol::CanOrLin, BusBitstream::Can, false, CanEvents, BusWideLineField},
    Engine{BusProtocol::CanOrLin, BusBitstream::Lin, true, LinEvents, BusWideLineField},
};

// The engine of the protocol that the control word names; none for a protocol without one.
const Engine* EngineOf(const RegisterFile& registers) {
    const auto protocol = BusProtocol{BusProtocolField.get(registers[TrigBusControl])};
    const bool lin = FrameIsLinField.get(registers[BusFrameFormat]) != 0;
    const auto engine = std::ranges::find_if(Engines, [&](const Engine& e) {
        // CAN and LIN share a protocol code and are told apart by the frame format register. For
        // the other protocols that register is ignored.
        return e.protocol == protocol && (protocol != BusProtocol::CanOrLin || e.lin == lin);
    });
    return engine == Engines.end() ? nullptr : &*engine;
}

BusEvents EventsOf(const Engine& engine, const RegisterFile& registers, const BusInputs& inputs) {
    const int clockLine = static_cast<int>(engine.clockLine.get(registers[TrigSelect]));
    // Without a shape on the clock line there is no period to work with, so the engine is on but
    // sees no events.
    if (clockLine >= BusInputCount || !inputs[static_cast<std::size_t>(clockLine)].shape) return BusEvents{};
    const Shape& shape = *inputs[static_cast<std::size_t>(clockLine)].shape;
    const double period = shape.period();
    // The receivers find their footing in the first period; what they see in the second is what repeats.
    std::vector<double> times;
    for (const double time : engine.events(registers, {inputs, shape.origin, 2 * period})) {
        // With a period of 10 ms, an event at 13 ms is reported as 3 ms and one at 4 ms is
        // dropped. A frame from 8 to 12 ms is read whole, and its end is reported as 2 ms.
        if (time >= period && time < 2 * period) times.push_back(time - period);
    }
    return BusEvents{clockLine, std::move(times)};
}

}  // namespace

std::optional<BusEvents> BusTriggerEvents(const RegisterFile& registers, const BusInputs& inputs,
                                          std::optional<BusBitstream> bitstream) {
    // No value means that the engine is off; an empty BusEvents means that it is on and finds
    // nothing. Callers can tell the two apart.
    if ((registers[TrigBusControl] & BusEngineOn) == 0) return std::nullopt;
    // Lines of the logic probe go to the module's own engine.
    if (Flags<TrigFlag>::fromBits(registers[TrigFlags]).test(TrigFlag::BusFromModule)) return BusEvents{};
    const Engine* engine = EngineOf(registers);
    // The bitstream given must be the one that the chosen engine needs. Having none at all differs
    // from each of them and so gives no events either.
    if (!engine || engine->bitstream != bitstream) return BusEvents{};
    return EventsOf(*engine, registers, inputs);
}

std::optional<BusEvents> ModuleBusTriggerEvents(const RegisterFile& registers, const BusInputs& inputs) {
    if ((registers[TrigBusControl] & BusEngineOn) == 0) return std::nullopt;
    // The module's engine decodes in the same way, but it asks neither for a bitstream nor for the
    // flag that sends the lines to the module.
    const Engine* engine = EngineOf(registers);
    if (!engine) return BusEvents{};
    return EventsOf(*engine, registers, inputs);
}

}  // namespace sim
