// The command line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

struct Options {
    std::string root = "var";
    bool headless = false;
    std::optional<int> scpiPort;
    std::string listenAddress = "127.0.0.1";
    int channels = 4;
    double speed = 1;
    std::string simScript;
    std::string python;     // the interpreter of Python scripts; empty: found on PATH
    std::string mp3Player;  // the sound player of scripts; empty: found on PATH
    bool help = false;
};

// A later option wins. A bad one ends the process with one line that says why.
Options ParseOptions(std::span<const std::string_view> words);

std::string OptionsHelp();
