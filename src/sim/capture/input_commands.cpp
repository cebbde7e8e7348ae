/*
 * Registers bench commands that change what an input sees. The first word is resolved to an input
 * number, and the rest goes to Connect or InjectFault, which share one signature so that
 * AddCommand can wrap either. Both parse their words to the end before they call changeFrontEnd,
 * so a command refused for its words leaves the front end as it was.
 */
#include "sim/capture/input_commands.h"

#include "base/text.h"
#include "sim/bench/bus_signals.h"

namespace sim {
namespace {

// Only the two-channel model has room for an EXT socket.
std::optional<int> InputNamed(std::string_view name, int channelCount) {
    if (channelCount < ChannelCount && EqualsIgnoringCase(name, "EXT")) return ExtInput;
    for (int channel = 0; channel < channelCount; ++channel) {
        // Names count from 1 and numbers from 0: with a channelCount of 2, CH2 gives 1 and CH3
        // gives nothing.
        if (EqualsIgnoringCase(name, Format("CH%d", channel + 1))) return channel;
    }
    return std::nullopt;
}

// Serial traffic may take several inputs at once, all from one moment on.
Reply ConnectBus(CaptureFpga& fpga, int input, Arguments words, int channelCount) {
    auto parsed = ParseBusSignal(input, words, [&](std::string_view name) { return InputNamed(name, channelCount); });
    if (const auto* problem = std::get_if<std::string>(&parsed)) return Error(*problem);
    fpga.changeFrontEnd([&](FrontEnd& frontEnd) {
        for (BusConnection& connection : std::get<std::vector<BusConnection>>(parsed)) {
            frontEnd.connect(connection.input, std::move(connection.source));
        }
    });
    return Ok();
}

Reply Connect(CaptureFpga& fpga, int input, Arguments words, int channelCount) {
    // The emptiness test must come first, since a bare command has no words[0]; it goes on to
    // ParseSource.
    if (!words.empty() && IsBusShape(words[0])) return ConnectBus(fpga, input, words, channelCount);
    auto parsed = ParseSource(words);
    if (const auto* problem = std::get_if<std::string>(&parsed)) return Error(*problem);
    fpga.changeFrontEnd([&](FrontEnd& frontEnd) { frontEnd.connect(input, std::get<Source>(std::move(parsed))); });
    return Ok();
}

// The error text in InjectFault spells this bound out as 10, so the two must change together.
constexpr double MostConverterNoise = 10;  // codes rms

// What is not named is without error, and the converter has its usual noise.
Reply InjectFault(CaptureFpga& fpga, int input, Arguments words, int) {
    // Starts afresh, not from the input's present fault: after gain=2, a command with only
    // offset=5 drops that gain again, and one with no words clears the fault.
    Fault fault;
    for (const std::string_view word : words) {
        const auto parts = Split(word, '=');
        // A NaN would fail each range test below and so end in the error.
        const auto value = parts.size() == 2 ? ParseReal(parts[1]) : std::nullopt;
        if (value && parts[0] == "gain" && *value >= 0.01 && *value <= 100) {
            fault.gain = *value;
        } else if (value && parts[0] == "offset" && std::abs(*value) <= 100) {
            fault.offset = *value;
        } else if (value && parts[0] == "noise" && *value >= 0 && *value <= MostConverterNoise) {
            fault.converterNoise = *value;
        } else {
            return Error("a fault is gain=0.01..100, offset=-100..100 or noise=0..10, not " + std::string(word));
        }
    }
    fpga.changeFrontEnd([&](FrontEnd& frontEnd) { frontEnd.fault(input) = fault; });
    return Ok();
}

void AddCommand(Board& board, CaptureFpga& fpga, std::string name, Reply (*action)(CaptureFpga&, int, Arguments, int)) {
    // The command keeps a reference to fpga, which must outlive it, but a copy of the channel
    // count.
    board.addCommand(std::move(name), [&fpga, action, channels = board.channelCount()](Arguments words) {
        const auto input = words.empty() ? std::nullopt : InputNamed(words[0], channels);
        if (input) return action(fpga, *input, words.subspan(1), channels);
        return Error(channels == ChannelCount ? "the inputs are CH1 CH2 CH3 CH4" : "the inputs are CH1 CH2 EXT");
    });
}

}  // namespace

void AddInputCommands(Board& board, CaptureFpga& fpga) {
    AddCommand(board, fpga, "signal", Connect);
    AddCommand(board, fpga, "fault", InjectFault);
}

}  // namespace sim
