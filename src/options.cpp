#include "options.h"

#include <arpa/inet.h>

#include "base/text.h"
#include "platform/log.h"

namespace {

struct Option {
    const char* name;
    const char* argument;  // empty for a switch
    const char* meaning;
    const char* expected;
    bool (*apply)(Options&, const std::string& value);
};

template <class Field, class Number>
bool AssignInRange(Field& field, std::optional<Number> value, double lowest, double highest) {
    if (!value || *value < lowest || *value > highest) return false;
    field = *value;
    return true;
}

constexpr Option Table[] = {
    {"--root", "DIR", "the instrument's storage; filled from data/ when new; one instrument per folder", "a folder",
     [](Options& options, const std::string& value) { return !(options.root = value).empty(); }},
    {"--headless", "", "no window; also chosen when there is no display", "",
     [](Options& options, const std::string&) { return options.headless = true; }},
    {"--scpi-port", "N", "switch the LAN socket on, at this port", "a port from 1024 to 65535",
     [](Options& options, const std::string& value) {
         return AssignInRange(options.scpiPort, ParseInteger(value), 1024, 65535);
     }},
    {"--listen", "ADDR", "address of the LAN socket; default 127.0.0.1, since SCPI has no login", "an IPv4 address",
     [](Options& options, const std::string& value) {
         in_addr parsed;
         options.listenAddress = value;
         return ::inet_pton(AF_INET, value.c_str(), &parsed) == 1;
     }},
    {"--channels", "2|4", "the model; default 4", "2 or 4",
     [](Options& options, const std::string& value) {
         options.channels = value == "2" ? 2 : 4;
         return value == "2" || value == "4";
     }},
    {"--speed", "X", "the instrument's clock runs X times faster; default 1", "a factor from 0.01 to 1000",
     [](Options& options, const std::string& value) {
         return AssignInRange(options.speed, ParseReal(value), 0.01, 1000);
     }},
    {"--sim-script", "FILE", "simulator commands, one a line, carried out before power-on", "a file",
     [](Options& options, const std::string& value) { return !(options.simScript = value).empty(); }},
    {"--python", "PROGRAM",
     "the interpreter of Python scripts; default micropython where installed, else python3 in isolated mode",
     "a program", [](Options& options, const std::string& value) { return !(options.python = value).empty(); }},
    {"--mp3-player", "PROGRAM", "the sound player that scripts start with a file; default mp3play where installed",
     "a program", [](Options& options, const std::string& value) { return !(options.mp3Player = value).empty(); }},
    {"--help", "", "print this and exit", "", [](Options& options, const std::string&) { return options.help = true; }},
};

}  // namespace

Options ParseOptions(std::span<const std::string_view> words) {
    Options options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto option = std::ranges::find(Table, words[i], &Option::name);
        if (option == std::end(Table)) platform::Fatal("unknown option %s; see --help", std::string(words[i]).c_str());
        const bool takesValue = *option->argument != '\0';
        const std::string value(takesValue && ++i < words.size() ? words[i] : "");
        if (!option->apply(options, value)) platform::Fatal("%s needs %s", option->name, option->expected);
    }
    return options;
}

std::string OptionsHelp() {
    std::string help = "usage: dso [options]\n\nA digital storage oscilloscope on a simulated board.\n\n";
    for (const Option& option : Table) {
        help += Format("  %-18s %s\n", Format("%s %s", option.name, option.argument).c_str(), option.meaning);
    }
    return help;
}
