/*
 * Turns the words of a bench command, such as "uart bytes=41 rate=9600", into voltage shapes for
 * one or more inputs. ParseBusSignal splits the words into Keys, reads the electrical ones and
 * hands the rest to the function of the protocol. That function reads its own keys, has an encoder
 * make a Timeline of logic toggles, and LineShape turns each wired line into knots of time and
 * volts. Readers remove the keys they use, so a key left at the end is unknown and refused. One
 * Problem is passed through all readers, and it must be checked before anything is encoded.
 */
#include "sim/bench/bus_signals.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "base/text.h"

namespace sim {
namespace {

using namespace traffic;

constexpr double MeasuredShare = 0.8;  // of an edge, between 10 % and 90 %
constexpr double EdgeRoom = 0.9;       // of the time between two toggles, that an edge may take at most
// A floor for the requested edge, applied before the spacing of the toggles narrows it further.
constexpr double LeastEdge = 1e-12;
constexpr double LogicHigh = 3.3;
constexpr double LinBusHigh = 12;
constexpr double CanRecessive = 2.5;
constexpr double CanSwing = 1;  // of each of CAN_H and CAN_L, when dominant
constexpr double LeastRate = 1;
constexpr double MostRate = 100e6;
constexpr double MostClockErrorPercent = 10;
// Bounds the length of one hex list and of the data of one I2C transfer; it also serves as the
// highest character index that badparity accepts.
constexpr std::size_t MostItems = 4096;

// The key=value words, each of which must be used once.
class Keys {
public:
    // The stored values are views into the caller's words, which must therefore outlive the Keys.
    // Only the first equals sign separates, an empty value is accepted, an empty key is refused,
    // and a key given twice keeps its later value.
    static std::variant<Keys, std::string> parse(Arguments words) {
        Keys keys;
        for (const std::string_view word : words) {
            const std::size_t equals = word.find('=');
            if (equals == word.npos || equals == 0) return "expected key=value, not " + std::string(word);
            keys.values_[std::string(word.substr(0, equals))] = word.substr(equals + 1);
        }
        return keys;
    }
    std::optional<std::string_view> take(const std::string& key) {
        const auto found = values_.find(key);
        if (found == values_.end()) return std::nullopt;
        // The view points into the command's words and not into the map, so it stays valid after
        // the entry is erased.
        const std::string_view value = found->second;
        values_.erase(found);
        return value;
    }
    std::optional<std::string> leftOver() const {
        if (values_.empty()) return std::nullopt;
        // The map is sorted, so of several unknown keys the alphabetically first is named.
        return "unknown key " + values_.begin()->first;
    }

private:
    std::map<std::string, std::string_view> values_;
};

// Parsing stops at the first problem, which is kept.
struct Problem {
    std::optional<std::string> text;
    // The result is false on every call, so that a reader can return it directly and stop the &&
    // chain it stands in. A later message does not replace the first.
    bool fail(std::string why) {
        if (!text) text = std::move(why);
        return false;
    }
};

// A missing key counts as success and leaves the value alone, so whatever the caller put there
// beforehand is the default. Both limits are themselves allowed.
bool Real(Keys& keys, Problem& problem, const std::string& key, double least, double most, double& value) {
    const auto text = keys.take(key);
    if (!text) return true;
    const auto parsed = ParseReal(*text);
    if (!parsed || *parsed < least || *parsed > most) {
        return problem.fail(Format("%s takes a number from %.9g to %.9g", key.c_str(), least, most));
    }
    value = *parsed;
    return true;
}

// Goes through Real and so shares its range check and its default: bits=7.5 lies in range but is
// refused here, because it differs from its floor of 7.
bool Integer(Keys& keys, Problem& problem, const std::string& key, int least, int most, int& value) {
    double real = value;
    if (!Real(keys, problem, key, least, most, real)) return false;
    if (real != std::floor(real)) return problem.fail(key + " takes a whole number");
    value = static_cast<int>(real);
    return true;
}

// One of `names`, whose index it gives.
template <std::size_t N>
bool Choice(Keys& keys, Problem& problem, const std::string& key, const std::array<std::string_view, N>& names,
            int& value) {
    const auto text = keys.take(key);
    if (!text) return true;
    const auto found = std::ranges::find(names, *text);
    if (found == names.end()) {
        std::string list;
        for (const std::string_view name : names) list += " " + std::string(name);
        return problem.fail(key + " is one of" + list);
    }
    // Callers cast this index to an enumeration or compare it with a number, so the order of the
    // names is part of their meaning.
    value = static_cast<int>(found - names.begin());
    return true;
}

// The whole text must be hex digits. "4G" and "0x41" are refused because parsing stops before
// their end, and a number too large for 32 bits is refused through the error code.
std::optional<std::uint32_t> Hex(std::string_view text, std::uint32_t most) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > most) return std::nullopt;
    return value;
}

// "41,42,0A": hex values; the empty text is none.
std::optional<std::vector<std::uint32_t>> HexList(std::string_view text, std::uint32_t most) {
    std::vector<std::uint32_t> values;
    if (text.empty()) return values;
    for (const std::string_view item : Split(text, ',')) {
        const auto value = Hex(item, most);
        // The size is tested before the value is added, so 4096 values are accepted and one more
        // fails the whole list.
        if (!value || values.size() == MostItems) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

// rate, clock (a percentage, with or without the sign) and gap.
bool ReadPace(Keys& keys, Problem& problem, Pace& pace) {
    if (!Real(keys, problem, "rate", LeastRate, MostRate, pace.rate)) return false;
    // The value is taken as a percentage and stored as a fraction: clock=+2% and clock=2 both give
    // 0.02, and clock=-1.5% gives -0.015.
    if (auto clock = keys.take("clock")) {
        if (clock->ends_with('%')) clock->remove_suffix(1);
        if (clock->starts_with('+')) clock->remove_prefix(1);
        const auto percent = ParseReal(*clock);
        if (!percent || std::abs(*percent) > MostClockErrorPercent) {
            return problem.fail(
                Format("clock is an error of -%g%% to +%g%%", MostClockErrorPercent, MostClockErrorPercent));
        }
        pace.clockError = *percent / 100;
    }
    return Real(keys, problem, "gap", 0, 10, pace.gap);
}

// How the lines look on the inputs.
struct Electrical {
    // These are the levels for logic 0 and logic 1. ParseBusSignal raises the default of the high
    // level for LIN before the keys are read.
    double low = 0;
    double high = LogicHigh;
    double rise = 0;  // 0: a tenth of a bit
    double noise = 0;
};

bool ReadElectrical(Keys& keys, Problem& problem, Electrical& electrical) {
    return Real(keys, problem, "low", -100, 100, electrical.low) &&
           Real(keys, problem, "high", -100, 100, electrical.high) &&
           Real(keys, problem, "rise", 0, 1, electrical.rise) && Real(keys, problem, "noise", 0, 100, electrical.noise);
}

// Collects the connections of one signal. Period, rise and noise are common to all its lines, so
// that lines taken from the same timeline repeat together and keep their relative timing.
struct Wiring {
    std::vector<BusConnection> connections;
    double period = 0;
    double rise = 0;
    double noise = 0;

    // Here low is the voltage of logic 0 and high that of logic 1; low may be the greater one,
    // which is how a dominant CAN_H is drawn above its recessive level.
    void add(int input, const LogicLine& line, double low, double high) {
        connections.push_back(
            {input, {std::make_shared<const Shape>(LineShape(line, period, low, high, rise)), noise}});
    }
};

// An extra line's input, as in sda=CH2.
bool ReadInput(Keys& keys, Problem& problem, const InputLookup& inputNamed, const std::string& key,
               std::optional<int>& input) {
    const auto name = keys.take(key);
    if (!name) return true;
    // A missing key leaves the input empty, and the caller then does not wire that line. A name
    // that the lookup does not know is an error instead.
    input = inputNamed(*name);
    return input ? true : problem.fail(key + " names an input such as CH2");
}

using Result = std::variant<std::vector<BusConnection>, std::string>;

// The bit time matters only when no rise was given: a bit of 2 us then gets a rise of 0.2 us.
Wiring WiringFor(const Timeline& timeline, const Electrical& electrical, double bitTime) {
    constexpr double DefaultRiseShare = 0.1;  // of a bit
    return {{}, timeline.period, electrical.rise > 0 ? electrical.rise : DefaultRiseShare * bitTime, electrical.noise};
}

Result Uart(int input, Keys& keys, Problem& problem, Electrical& electrical) {
    constexpr std::array<std::string_view, 3> Parities{"none", "odd", "even"};
    constexpr std::array<std::string_view, 2> Polarities{"normal", "inverted"};
    UartFormat format;
    int parity = 0, polarity = 0;
    std::vector<UartCharacter> characters;
    // The chain stops at the first reader that fails, so the byte lists are parsed only once the
    // format is known to be valid.
    if (ReadPace(keys, problem, format.pace) &&
        Integer(keys, problem, "bits", UartLeastBits, UartMostBits, format.dataBits) &&
        Choice(keys, problem, "parity", Parities, parity) && Choice(keys, problem, "polarity", Polarities, polarity) &&
        Real(keys, problem, "stop", 1, 2, format.stopBits) && Real(keys, problem, "idle", 0, 1000, format.idleBits)) {
        // The number of data bits must be read before this, because it sets the largest byte: 7
        // bits allow up to 7F, so 80 is refused, while 8 bits allow FF.
        const auto bytes = HexList(keys.take("bytes").value_or("55"), (1u << format.dataBits) - 1);
        // The indices are hex like the bytes, so A marks the eleventh character. An index past the
        // last character matches nothing and has no effect.
        const auto bad = HexList(keys.take("badparity").value_or(""), MostItems);
        if (!bytes || bytes->empty()) problem.fail("bytes are hex values that fit the bits, as bytes=41,42,0A");
        if (!bad) problem.fail("badparity lists the characters by their index from 0, in hex");
        if (bytes && bad) {
            for (std::size_t i = 0; i < bytes->size(); ++i) {
                characters.push_back({static_cast<std::uint16_t>((*bytes)[i]), std::ranges::count(*bad, i) != 0});
            }
        }
    }
    if (problem.text) return *problem.text;
    // The names in Parities must stay in the order of the Parity enumeration for this cast to
    // hold.
    format.parity = static_cast<Parity>(parity);
    format.inverted = polarity == 1;
    const Timeline timeline = EncodeUart(format, characters);
    Wiring wiring = WiringFor(timeline, electrical, format.pace.bitTime());
    wiring.add(input, timeline.lines[0], electrical.low, electrical.high);
    // A member is not moved by a plain return, so the move is written out to avoid copying the
    // connections.
    return std::move(wiring.connections);
}

// One transfer: ADDR w|r [!] [:DATA,DATA!,...], with a ten-bit address written in three digits.
std::optional<I2cTransfer> I2cTransferOf(std::string_view text, bool repeatedStart) {
    constexpr std::size_t TenBitDigits = 3;
    constexpr std::uint32_t MostTenBitAddress = 0x3FF, MostAddress = 0x7F;
    I2cTransfer transfer{.repeatedStart = repeatedStart};
    const std::size_t colon = text.find(':');
    // Without a colon the position is npos and the head is the whole text.
    std::string_view head = text.substr(0, colon);
    const std::string_view data = colon == text.npos ? std::string_view{} : text.substr(colon + 1);
    // This mark stands after the direction letter, so it has to come off before the last character
    // is tested for w or r.
    if (head.ends_with('!')) {
        transfer.addressNack = true;
        head.remove_suffix(1);
    }
    if (head.empty() || (head.back() != 'w' && head.back() != 'r')) return std::nullopt;
    transfer.read = head.back() == 'r';
    head.remove_suffix(1);
    // The number of digits and not the value selects the address form: 50w is a seven-bit address,
    // and 050w is the same number sent as a ten-bit one.
    transfer.tenBit = head.size() == TenBitDigits;
    const auto address = Hex(head, transfer.tenBit ? MostTenBitAddress : MostAddress);
    if (!address || head.size() > TenBitDigits) return std::nullopt;
    transfer.address = static_cast<std::uint16_t>(*address);
    if (data.empty()) return transfer;
    for (std::string_view item : Split(data, ',')) {
        // Only the first refused byte of a write is marked. On a read, or on a later byte, the
        // mark stays in the item and makes Hex reject the transfer.
        if (item.ends_with('!') && !transfer.read && transfer.nackAt < 0) {
            // The index is taken before the byte is appended and so counts from zero: 50w:01,02!
            // gives 1.
            transfer.nackAt = static_cast<int>(transfer.data.size());
            item.remove_suffix(1);
        }
        const auto byte = Hex(item, 0xFF);
        if (!byte || transfer.data.size() == MostItems) return std::nullopt;
        transfer.data.push_back(static_cast<std::uint8_t>(*byte));
    }
    return transfer;
}

Result I2c(int input, Keys& keys, Problem& problem, Electrical& electrical, const InputLookup& inputNamed) {
    Pace pace{.rate = 100e3};
    std::optional<int> sda;
    std::vector<I2cTransfer> transfers;
    if (ReadPace(keys, problem, pace) && ReadInput(keys, problem, inputNamed, "sda", sda)) {
        const std::string_view text = keys.take("frames").value_or("50w:00");
        for (const std::string_view transaction : Split(text, ';')) {
            // Starts afresh for every transaction. In 50w:00+50r:FF;51w:01 only the second
            // transfer gets a repeated start; the third begins a new transaction.
            bool first = true;
            for (const std::string_view item : Split(transaction, '+')) {
                const auto transfer = I2cTransferOf(item, !first);
                if (!transfer) {
                    problem.fail(
                        "an I2C transfer is ADDRw or ADDRr, ! for no acknowledge, then :DATA,DATA "
                        "(a refused byte ends in !); + joins by a repeated start, ; separates");
                    // Leaves only the inner loop. Later transactions are still parsed, but Problem
                    // keeps the first message and nothing is encoded.
                    break;
                }
                transfers.push_back(*transfer);
                first = false;
            }
        }
    }
    if (problem.text) return *problem.text;
    const Timeline timeline = EncodeI2c(pace, transfers);
    Wiring wiring = WiringFor(timeline, electrical, pace.bitTime());
    // The command's own input carries the clock; the data line appears only when sda names a
    // second input.
    wiring.add(input, timeline.lines[I2cScl], electrical.low, electrical.high);
    if (sda) wiring.add(*sda, timeline.lines[I2cSda], electrical.low, electrical.high);
    return std::move(wiring.connections);
}

// Frames of words, as 12,34;56: a semicolon releases the select line.
std::optional<std::vector<std::vector<std::uint32_t>>> SpiWords(std::string_view text, int bits) {
    // The widest word gets all ones without a shift, because shifting a 32-bit value by 32 places
    // is undefined. A width of 12 gives FFF.
    const std::uint32_t most = bits == SpiMostBits ? ~0u : (1u << bits) - 1;
    std::vector<std::vector<std::uint32_t>> frames;
    for (const std::string_view frame : Split(text, ';')) {
        auto words = HexList(frame, most);
        if (!words) return std::nullopt;
        frames.push_back(std::move(*words));
    }
    return frames;
}

Result Spi(int input, Keys& keys, Problem& problem, Electrical& electrical, const InputLookup& inputNamed) {
    constexpr std::array<std::string_view, 2> Orders{"msb", "lsb"};
    constexpr std::array<std::string_view, 2> Levels{"low", "high"};
    SpiFormat format{.pace = {.rate = 1e6}};
    int order = 0, cpol = 0, cpha = 0, select = 0;
    std::optional<int> ss, mosi, miso;
    std::vector<SpiFrame> frames;
    if (ReadPace(keys, problem, format.pace) && ReadInput(keys, problem, inputNamed, "ss", ss) &&
        ReadInput(keys, problem, inputNamed, "mosi", mosi) && ReadInput(keys, problem, inputNamed, "miso", miso) &&
        Integer(keys, problem, "width", SpiLeastBits, SpiMostBits, format.wordBits) &&
        Choice(keys, problem, "order", Orders, order) && Integer(keys, problem, "cpol", 0, 1, cpol) &&
        Integer(keys, problem, "cpha", 0, 1, cpha) && Choice(keys, problem, "select", Levels, select)) {
        // Must follow the reading of the width, which decides how large a word may be.
        const auto out = SpiWords(keys.take("words").value_or("A5"), format.wordBits);
        const auto in = SpiWords(keys.take("misowords").value_or(""), format.wordBits);
        if (!out || !in) {
            problem.fail("words and misowords are hex words that fit the width, as words=12,34;56");
        } else {
            // Frames of the two directions are paired by position and the shorter list is filled
            // up with empty ones: words=12;34 with misowords=56 gives two frames, the second
            // without MISO words.
            for (std::size_t i = 0; i < std::max(out->size(), in->size()); ++i) {
                frames.push_back({i < out->size() ? (*out)[i] : std::vector<std::uint32_t>{},
                                  i < in->size() ? (*in)[i] : std::vector<std::uint32_t>{}});
            }
        }
    }
    if (problem.text) return *problem.text;
    format.lsbFirst = order == 1;
    format.clockIdleHigh = cpol == 1;
    format.sampleOnTrailing = cpha == 1;
    format.selectActiveHigh = select == 1;
    const Timeline timeline = EncodeSpi(format, frames);
    Wiring wiring = WiringFor(timeline, electrical, format.pace.bitTime());
    wiring.add(input, timeline.lines[SpiClock], electrical.low, electrical.high);
    // The clock is already on the command's own input. Of these three lines only those given an
    // input are wired, though the encoder always receives the full format.
    const std::array<std::pair<std::optional<int>, SpiLine>, 3> others{
        {{ss, SpiSelect}, {mosi, SpiMosi}, {miso, SpiMiso}}};
    for (const auto& [other, line] : others) {
        if (other) wiring.add(*other, timeline.lines[line], electrical.low, electrical.high);
    }
    return std::move(wiring.connections);
}

// One frame: ID [x] [r] [#DLC] [:DATA,...] [!stuff|!form|!crc|!ack].
std::optional<CanFrame> CanFrameOf(std::string_view text) {
    constexpr std::array<std::string_view, 5> Faults{"", "stuff", "form", "crc", "ack"};
    CanFrame frame;
    // The fault is cut off first, so that the parsing of the data and of the head does not meet
    // it.
    if (const std::size_t bang = text.find('!'); bang != text.npos) {
        const auto fault = std::ranges::find(Faults, text.substr(bang + 1));
        // The empty first entry keeps the other names level with the values of CanFault. It also
        // matches a bare "123!", which names no fault and is therefore refused.
        if (fault == Faults.end() || fault == Faults.begin()) return std::nullopt;
        frame.fault = static_cast<CanFault>(fault - Faults.begin());
        text = text.substr(0, bang);
    }
    const std::size_t colon = text.find(':');
    std::string_view head = text.substr(0, colon);
    std::optional<int> dlc;
    // The length code stands after the flags, as in 123x#8, so it is removed before they are read
    // from the end.
    if (const std::size_t hash = head.find('#'); hash != head.npos) {
        const auto parsed = ParseInteger(head.substr(hash + 1));
        if (!parsed || *parsed < 0 || *parsed > CanMostDlc) return std::nullopt;
        dlc = static_cast<int>(*parsed);
        head = head.substr(0, hash);
    }
    // The flags may come in either order. Neither letter is a hex digit, so the loop cannot eat
    // into the identifier.
    for (; !head.empty() && (head.back() == 'x' || head.back() == 'r'); head.remove_suffix(1)) {
        (head.back() == 'x' ? frame.extended : frame.remote) = true;
    }
    // The flags must be known by now, since x selects the wider limit for the identifier.
    const auto id = Hex(head, frame.extended ? CanExtendedIdMask : CanStandardIdMask);
    if (!id) return std::nullopt;
    frame.id = *id;
    if (colon != text.npos) {
        const auto data = HexList(text.substr(colon + 1), 0xFF);
        // A remote frame is refused when it lists data, but its length code may still be given.
        if (!data || data->size() > CanMostDataBytes || (frame.remote && !data->empty())) return std::nullopt;
        for (const std::uint32_t byte : *data) frame.data.push_back(static_cast<std::uint8_t>(byte));
    }
    frame.dlc = dlc.value_or(static_cast<int>(frame.data.size()));
    // An explicit length code wins over the bytes listed: 123#4:11,22 is filled up with zeros to
    // four bytes, and 123#1:11,22 loses the second. A code above CanMostDataBytes is kept in the
    // frame while the data stop at that limit.
    if (!frame.remote) frame.data.resize(static_cast<std::size_t>(std::min(frame.dlc, CanMostDataBytes)));
    return frame;
}

// The line that INPUT carries, and where CAN_L goes when it is asked for too.
enum CanWire { CanHigh, CanLow, CanTx, CanRx };
// Choice gives the index into this table and WireCan compares it with CanWire, so both must keep
// the same order.
constexpr std::array<std::string_view, 4> CanWires{"canh", "canl", "tx", "rx"};

// The wire says what the command's own input carries; canLow is a further input, empty unless the
// canl key was given.
struct CanLines {
    int wire = CanHigh;
    std::optional<int> canLow;
};

bool ReadCanLines(Keys& keys, Problem& problem, const InputLookup& inputNamed, CanLines& lines) {
    return Choice(keys, problem, "line", CanWires, lines.wire) &&
           ReadInput(keys, problem, inputNamed, "canl", lines.canLow);
}

// The frames of `frames=`, `;` between them, or `fallback` when the key is not given; `form` says how one is written.
template <class Frame>
std::vector<Frame> ReadFrames(Keys& keys, Problem& problem, std::string_view fallback,
                              std::optional<Frame> (*frameOf)(std::string_view), const char* form) {
    // After a bad frame the vector holds only the frames before it, so the caller has to look at
    // the Problem before using the result.
    std::vector<Frame> frames;
    for (const std::string_view item : Split(keys.take("frames").value_or(fallback), ';')) {
        const auto frame = frameOf(item);
        if (!frame) {
            problem.fail(form);
            break;
        }
        frames.push_back(*frame);
    }
    return frames;
}

// The logic line is 1 when recessive; CAN_H rises and CAN_L falls when dominant.
Result WireCan(const Timeline& timeline, Wiring& wiring, const Electrical& electrical, int input,
               const CanLines& lines) {
    const auto addWire = [&](int on, int kind) {
        // The first voltage belongs to logic 0, the dominant state: CAN_H goes from 2.5 V up to
        // 3.5 V, and CAN_L below goes down to 1.5 V. The low and high keys act only on the tx and
        // rx forms.
        if (kind == CanHigh) wiring.add(on, timeline.lines[0], CanRecessive + CanSwing, CanRecessive);
        if (kind == CanLow) wiring.add(on, timeline.lines[0], CanRecessive - CanSwing, CanRecessive);
        if (kind == CanTx || kind == CanRx) wiring.add(on, timeline.lines[0], electrical.low, electrical.high);
    };
    addWire(input, lines.wire);
    if (lines.canLow) addWire(*lines.canLow, CanLow);
    return std::move(wiring.connections);
}

Result Can(int input, Keys& keys, Problem& problem, Electrical& electrical, const InputLookup& inputNamed) {
    Pace pace{.rate = 500e3};
    CanLines lines;
    std::vector<CanFrame> frames;
    if (ReadPace(keys, problem, pace) && ReadCanLines(keys, problem, inputNamed, lines)) {
        frames = ReadFrames(keys, problem, "123:11,22", CanFrameOf,
                            "a CAN frame is ID, x for extended, r for remote, #DLC, :DATA,DATA and !stuff, !form, "
                            "!crc or !ack; ; separates");
    }
    // Also catches a failure of ReadFrames, whose return value does not show one.
    if (problem.text) return *problem.text;
    const Timeline timeline = EncodeCan(pace, frames);
    Wiring wiring = WiringFor(timeline, electrical, pace.bitTime());
    return WireCan(timeline, wiring, electrical, input, lines);
}

// One FD frame: ID [x] [n] [p] [:DATA,...]: x extended, n without the bit-rate switch, p error passive.
std::optional<CanFdFrame> CanFdFrameOf(std::string_view text) {
    CanFdFrame frame;
    const std::size_t colon = text.find(':');
    std::string_view head = text.substr(0, colon);
    // None of these letters is a hex digit, so they can be stripped from the end in any order
    // before the identifier is parsed.
    for (; !head.empty() && (head.back() == 'x' || head.back() == 'n' || head.back() == 'p'); head.remove_suffix(1)) {
        if (head.back() == 'x') frame.extended = true;
        if (head.back() == 'n') frame.bitRateSwitch = false;
        if (head.back() == 'p') frame.errorPassive = true;
    }
    const auto id = Hex(head, frame.extended ? CanExtendedIdMask : CanStandardIdMask);
    if (!id) return std::nullopt;
    frame.id = *id;
    if (colon != text.npos) {
        const auto data = HexList(text.substr(colon + 1), 0xFF);
        if (!data || data->size() > CanFdMostDataBytes) return std::nullopt;
        for (const std::uint32_t byte : *data) frame.data.push_back(static_cast<std::uint8_t>(byte));
    }
    // CAN FD has only certain lengths above eight bytes, so the data are brought to one that a
    // length code can express: the nine bytes of the default frame become twelve, the added ones
    // zero.
    frame.data.resize(static_cast<std::size_t>(CanFdBytesOf(CanFdDlcOf(static_cast<int>(frame.data.size())))));
    return frame;
}

Result CanFd(int input, Keys& keys, Problem& problem, Electrical& electrical, const InputLookup& inputNamed) {
    constexpr double MostDataRate = 10e6;
    Pace pace{.rate = 500e3};
    double dataRate = 2e6;
    CanLines lines;
    std::vector<CanFdFrame> frames;
    if (ReadPace(keys, problem, pace) && Real(keys, problem, "datarate", LeastRate, MostDataRate, dataRate) &&
        ReadCanLines(keys, problem, inputNamed, lines)) {
        frames = ReadFrames(keys, problem, "123:11,22,33,44,55,66,77,88,99", CanFdFrameOf,
                            "a CAN FD frame is ID, x for extended, n without bit-rate switch, p for error passive, and "
                            ":DATA,DATA of up to 64 bytes; ; separates");
    }
    if (problem.text) return *problem.text;
    const Timeline timeline = EncodeCanFd(pace, dataRate, frames);
    // The default rise must suit the shortest bit. With 500 kbit/s and 2 Mbit/s the factor is
    // 0.25, so a bit of 2 us counts as 0.5 us and the rise is 0.05 us. The limit of 1 keeps the
    // nominal bit when the data rate is the slower one.
    Wiring wiring = WiringFor(timeline, electrical, pace.bitTime() * std::min(1.0, pace.rate / dataRate));
    return WireCan(timeline, wiring, electrical, input, lines);
}

// One frame: wake, or ID [:DATA,...] [!parity|!checksum|!sync].
std::optional<LinFrame> LinFrameOf(std::string_view text, bool enhanced) {
    constexpr std::array<std::string_view, 4> Faults{"", "parity", "checksum", "sync"};
    LinFrame frame{.enhanced = enhanced};
    // A wake-up has neither identifier, data nor fault, so it is settled before the text is taken
    // apart.
    if (text == "wake") return LinFrame{.wakeUp = true};
    if (const std::size_t bang = text.find('!'); bang != text.npos) {
        const auto fault = std::ranges::find(Faults, text.substr(bang + 1));
        if (fault == Faults.end() || fault == Faults.begin()) return std::nullopt;
        frame.fault = static_cast<LinFault>(fault - Faults.begin());
        text = text.substr(0, bang);
    }
    const std::size_t colon = text.find(':');
    const auto id = Hex(text.substr(0, colon), LinIdMask);
    if (!id) return std::nullopt;
    frame.id = static_cast<std::uint8_t>(*id);
    // An identifier alone is a valid frame and leaves the data empty.
    if (colon == text.npos) return frame;
    const auto data = HexList(text.substr(colon + 1), 0xFF);
    if (!data || data->size() > LinMostDataBytes) return std::nullopt;
    for (const std::uint32_t byte : *data) frame.data.push_back(static_cast<std::uint8_t>(byte));
    return frame;
}

Result Lin(int input, Keys& keys, Problem& problem, Electrical& electrical) {
    constexpr std::array<std::string_view, 2> Polarities{"normal", "inverted"};
    constexpr std::array<std::string_view, 2> Checksums{"classic", "enhanced"};
    LinFormat format{.pace = {.rate = 19200}};
    int polarity = 0, checksum = 1;
    std::vector<LinFrame> frames;
    if (ReadPace(keys, problem, format.pace) && Choice(keys, problem, "polarity", Polarities, polarity) &&
        Choice(keys, problem, "checksum", Checksums, checksum)) {
        for (const std::string_view item : Split(keys.take("frames").value_or("10:01,02"), ';')) {
            // The checksum kind is one key for the whole command, but it is stored in each frame.
            const auto frame = LinFrameOf(item, checksum == 1);
            if (!frame) {
                problem.fail(
                    "a LIN frame is wake, or ID up to 3F, :DATA,DATA and !parity, !checksum or !sync; "
                    "; separates");
                break;
            }
            frames.push_back(*frame);
        }
    }
    if (problem.text) return *problem.text;
    format.inverted = polarity == 1;
    const Timeline timeline = EncodeLin(format, frames);
    Wiring wiring = WiringFor(timeline, electrical, format.pace.bitTime());
    wiring.add(input, timeline.lines[0], electrical.low, electrical.high);
    return std::move(wiring.connections);
}

// A name added here also needs a branch in ParseBusSignal, where anything not matched is treated
// as LIN.
constexpr std::array<std::string_view, 6> BusShapes{"uart", "i2c", "spi", "can", "canfd", "lin"};

}  // namespace

bool IsBusShape(std::string_view name) { return std::ranges::count(BusShapes, name) != 0; }

// Expects at least one word, the first being a name that IsBusShape accepts. The result holds
// either all the connections of the signal or the text of the first problem.
std::variant<std::vector<BusConnection>, std::string> ParseBusSignal(int input, Arguments words,
                                                                     const InputLookup& inputNamed) {
    auto parsed = Keys::parse(words.subspan(1));
    if (const auto* problem = std::get_if<std::string>(&parsed)) return *problem;
    Keys& keys = std::get<Keys>(parsed);
    const std::string_view protocol = words[0];
    Problem problem;
    Electrical electrical;
    // Set before the keys are read, so that a high given in the command still replaces it.
    if (protocol == "lin") electrical.high = LinBusHigh;
    // A reader returns false only through Problem::fail, so the text is present here.
    if (!ReadElectrical(keys, problem, electrical)) return *problem.text;

    Result result = protocol == "uart"    ? Uart(input, keys, problem, electrical)
                    : protocol == "i2c"   ? I2c(input, keys, problem, electrical, inputNamed)
                    : protocol == "spi"   ? Spi(input, keys, problem, electrical, inputNamed)
                    : protocol == "can"   ? Can(input, keys, problem, electrical, inputNamed)
                    : protocol == "canfd" ? CanFd(input, keys, problem, electrical, inputNamed)
                                          : Lin(input, keys, problem, electrical);
    // Checked before the left-over keys: a protocol that stopped early has not taken all of its
    // keys, and valid ones would be reported as unknown.
    if (std::holds_alternative<std::string>(result)) return result;
    if (const auto extra = keys.leftOver()) return *extra;
    const auto& connections = std::get<std::vector<BusConnection>>(result);
    // Compares every pair, so the command's own input is covered too: i2c on CH1 with sda=CH1 is
    // refused.
    for (std::size_t i = 0; i < connections.size(); ++i) {
        for (std::size_t k = 0; k < i; ++k) {
            if (connections[i].input == connections[k].input) return "two lines on one input";
        }
    }
    return result;
}

Shape LineShape(const traffic::LogicLine& line, double period, double low, double high, double rise) {
    const auto volts = [&](bool level) { return level ? high : low; };
    // The rise is measured from 10 % to 90 %, which is 0.8 of a straight edge, so a rise of 0.8 us
    // needs an edge of 1 us.
    double edge = std::max(rise / MeasuredShare, LeastEdge);
    const std::vector<double>& toggles = line.toggles;
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        // The shape repeats, so the last toggle is followed by the first one of the next period.
        const double next = i + 1 < toggles.size() ? toggles[i + 1] : toggles.front() + period;
        // One width serves all edges of the line, so its closest pair of toggles decides: 1 us
        // apart, they limit it to 0.9 us. Neighbouring edges therefore do not overlap and the
        // knots stay in order of time.
        edge = std::min(edge, EdgeRoom * (next - toggles[i]));
    }
    // Half an edge lies before its toggle and must not reach back past time 0: a first toggle at 1
    // us allows an edge of 1.8 us, which starts at 0.1 us.
    if (!toggles.empty()) edge = std::min(edge, EdgeRoom * 2 * toggles.front());

    Shape shape{{{0, volts(line.initial)}}};
    bool level = line.initial;
    for (const double toggle : toggles) {
        shape.knots.push_back({toggle - edge / 2, volts(level)});
        // Flipped between the two knots, so that one has the level before the toggle and the other
        // the level after it.
        level = !level;
        shape.knots.push_back({toggle + edge / 2, volts(level)});
    }
    // Ending on the initial level lets one period join the next without a step, which presumes an
    // even number of toggles. A line without toggles is just two knots at the same voltage.
    shape.knots.push_back({period, volts(line.initial)});
    return shape;
}

}  // namespace sim
