// The bench commands of the logic probe: its signals, plugging and pulling it, and the errors that calibration finds.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "sim/bench/bus_signals.h"
#include "sim/logic/logic_module.h"

namespace sim {
namespace {

// Both ends belong to the range, so "D3" becomes {3, 3} and "D0-D7" becomes {0, 7}.
struct ChannelRange {
    int first, last;
};

// "D3" or "D0-D7".
std::optional<ChannelRange> DigitalRange(std::string_view word) {
    // Takes either case of the letter and a number from 0 up to DigitalInputs - 1. "D16" gives
    // nullopt, which also makes a range that ends in it invalid.
    const auto channel = [](std::string_view name) -> std::optional<int> {
        if (name.size() < 2 || (name[0] != 'D' && name[0] != 'd')) return std::nullopt;
        const auto number = ParseInteger(name.substr(1));
        if (!number || *number < 0 || *number >= DigitalInputs) return std::nullopt;
        return static_cast<int>(*number);
    };
    const auto parts = Split(word, '-');
    if (parts.size() == 1) {
        if (const auto only = channel(parts[0])) return ChannelRange{*only, *only};
    } else if (parts.size() == 2) {
        // Both ends must parse and may not run backwards: "D7-D0" gives nullopt, while "D5-D5" is
        // the same as "D5".
        const auto first = channel(parts[0]), last = channel(parts[1]);
        if (first && last && *first <= *last) return ChannelRange{*first, *last};
    }
    return std::nullopt;
}

// The first word of the form key=value with this key decides; later repeats are not looked at.
// Words without exactly one value are passed over, not reported.
std::optional<double> KeyValue(Arguments words, std::string_view key) {
    for (const std::string_view word : words) {
        const auto parts = Split(word, '=');
        if (parts.size() == 2 && parts[0] == key) return ParseReal(parts[1]);
    }
    return std::nullopt;
}

// Logic levels unless the words say otherwise.
constexpr double LowVolts = 0, HighVolts = 3.3;

// Spreads the bits of one binary counter over the range, the lowest channel taking bit 0 whatever
// its number: on D4-D7, D4 carries bit 0 and D7 bit 3.
Reply Counter(LogicModule& module, ChannelRange range, Arguments words) {
    const auto freq = KeyValue(words, "freq").value_or(1e6);
    const auto vpp = KeyValue(words, "vpp").value_or(HighVolts - LowVolts);
    // The offset is the middle of the swing. The defaults give 1.65 V with 3.3 V peak to peak,
    // hence levels of 0 V and 3.3 V.
    const auto offset = KeyValue(words, "offset").value_or((HighVolts + LowVolts) / 2);
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused as well.
    if (!(freq > 0 && freq <= 1e10)) return Error("a counter takes freq=F in Hz, up to 1e10");
    for (int channel = range.first; channel <= range.last; ++channel) {
        const Shape shape = CounterBitShape(channel - range.first, freq, offset - vpp / 2, offset + vpp / 2);
        module.connect(channel, Source{std::make_shared<const Shape>(shape), 0});
    }
    return Ok();
}

// A transmitter on the probe: its first line on the channel, keys such as sda=D4 name the others.
Reply Transmitter(LogicModule& module, ChannelRange range, Arguments words) {
    // The range gives only the first line of the bus; the keys name the others, so a span of
    // several channels would be ambiguous.
    if (range.first != range.last) return Error("serial traffic starts on one digital input");
    const auto named = [](std::string_view name) -> std::optional<int> {
        const auto channels = DigitalRange(name);
        if (!channels || channels->first != channels->last) return std::nullopt;
        return channels->first;
    };
    // The whole description is parsed before anything is connected, so an error leaves every input
    // as it was.
    auto parsed = ParseBusSignal(range.first, words, named);
    if (const auto* problem = std::get_if<std::string>(&parsed)) return Error(*problem);
    for (BusConnection& connection : std::get<std::vector<BusConnection>>(parsed))
        module.connect(connection.input, std::move(connection.source));
    return Ok();
}

// The first word picks the kind of signal: a counter, a serial bus, or else whatever ParseSource
// accepts. In the last case all channels of the range get the same source, unlike the counter,
// where each gets its own bit.
Reply Signal(LogicModule& module, ChannelRange range, Arguments words) {
    if (!words.empty() && words[0] == "counter") return Counter(module, range, words.subspan(1));
    if (!words.empty() && IsBusShape(words[0])) return Transmitter(module, range, words);
    auto parsed = ParseSource(words);
    if (const auto* problem = std::get_if<std::string>(&parsed)) return Error(*problem);
    const Source source = std::get<Source>(std::move(parsed));
    for (int channel = range.first; channel <= range.last; ++channel) module.connect(channel, source);
    return Ok();
}

// Two digits make a byte, the high one first: "1aF0" becomes 0x1A, 0xF0. An odd number of digits
// or any other character gives nullopt.
std::optional<std::string> HexBytes(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

Reply Probe(LogicModule& module, Arguments words) {
    constexpr std::size_t TagBytes = 20;
    if (words.size() == 1 && words[0] == "remove") {
        module.removeProbe();
        return Ok();
    }
    // Without words it reports the state: channel count, on or off, then one threshold per pod,
    // with "-" for a pod whose DAC has no code yet, as in "16 on 1.400 1.400 - -".
    if (words.empty()) {
        std::string text = Format("%d %s", module.probeChannels(), module.probeEnabled() ? "on" : "off");
        for (int pod = 0; pod < platform::la::Pods; ++pod) {
            const auto volts = module.podThreshold(pod);
            text += volts ? Format(" %.3f", *volts) : std::string(" -");
        }
        return Ok(text);
    }
    if (words[0] != "insert" || words.size() < 2 || (words[1] != "8" && words[1] != "16") || words.size() > 3) {
        return Error("probe insert 8|16 [tag=HEX], probe remove, or probe");
    }
    std::optional<std::string> tag;
    if (words.size() == 3) {
        const auto parts = Split(words[2], '=');
        if (parts.size() != 2 || parts[0] != "tag") return Error("expected tag=HEX, not " + std::string(words[2]));
        tag = HexBytes(parts[1]);
        // The limit is the size of the tag block that insertProbe fills; 20 bytes are 40 hex
        // digits.
        if (!tag || tag->size() > TagBytes) return Error("a tag is up to 20 bytes in hex");
    }
    // A tag left out stays nullopt, and insertProbe then uses its default one.
    module.insertProbe(words[1] == "8" ? 8 : 16, tag);
    return Ok();
}

Reply InjectFault(LogicModule& module, std::string_view input, Arguments words) {
    if (EqualsIgnoringCase(input, "PROBE")) {
        if (words.size() == 1 && (words[0] == "bus" || words[0] == "none")) {
            module.setBusFault(words[0] == "bus");
            return Ok();
        }
        return Error("fault PROBE bus|none");
    }
    // POD1 to POD4 on the bench are pods 0 to 3 inside the module.
    if (input.size() == 4 && EqualsIgnoringCase(input.substr(0, 3), "POD") && input[3] >= '1' && input[3] <= '4') {
        const auto offset = KeyValue(words, "offset");
        // Requiring exactly one word together with the key means that this word is the offset
        // itself, with nothing unknown beside it. Both limits, -10 and 10 V, are accepted.
        if (words.size() != 1 || !offset || std::abs(*offset) > 10) return Error("fault PODn offset=-10..10");
        module.setPodError(input[3] - '1', *offset);
        return Ok();
    }
    const auto range = DigitalRange(input);
    const auto skew = KeyValue(words, "skew");
    // The skew is in seconds, at most a microsecond either way, and goes to each channel of the
    // range; makeLines adds it to the channel's lag.
    if (!range || words.size() != 1 || !skew || std::abs(*skew) > 1e-6) return Error("fault Dn skew=-1e-6..1e-6");
    for (int channel = range->first; channel <= range->last; ++channel) module.setSkew(channel, *skew);
    return Ok();
}

}  // namespace

// Call this after the analog commands are registered, since it wraps the handlers it finds at that
// moment. The handlers keep a reference to the module, which must outlive them.
void AddLogicCommands(Board& board, LogicModule& module) {
    // The analog inputs keep their commands; the digital ones are taken here.
    const auto takeOver = [&](std::string name, auto digital) {
        // Fetched before the new handler is added under the same name, so that the wrapper falls
        // back to the former one. It may be empty, which the wrapper answers with an error.
        CommandHandler analog = board.command(name);
        board.addCommand(name, [analog, digital](Arguments words) {
            if (!words.empty() && (DigitalRange(words[0]) || EqualsIgnoringCase(words[0], "PROBE") ||
                                   (words[0].size() == 4 && EqualsIgnoringCase(words[0].substr(0, 3), "POD")))) {
                return digital(words[0], words.subspan(1));
            }
            return analog ? analog(words) : Error("no such input");
        });
    };
    // PROBE and POD names are routed here too, but they are no channel range and so end in this
    // error. "D16" is not recognised as digital and goes to the analog handler.
    takeOver("signal", [&module](std::string_view input, Arguments words) {
        const auto range = DigitalRange(input);
        return range ? Signal(module, *range, words) : Error("the digital inputs are D0 to D15");
    });
    takeOver("fault", [&module](std::string_view input, Arguments words) { return InjectFault(module, input, words); });
    board.addCommand("probe", [&module](Arguments words) { return Probe(module, words); });
}

}  // namespace sim
