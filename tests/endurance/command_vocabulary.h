// The remote commands as the command reference lists them, and random lines made of them: mostly well formed, some
// with a wrong suffix, parameter or spelling.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

struct CommandParam {
    bool optional = false;
    std::vector<std::string> alternatives;  // keywords, or "*real*", "*integer*", "*text*"
};

struct CommandForm {
    std::vector<std::string> paths;  // the spellings of one command, such as "CHANnel<1-4>:SCALe"
    bool settable = false;
    bool queryable = false;
    std::vector<CommandParam> params;
};

// The rows of the tables of the reference's "Commands" section, but for those whose paths start with one of
// `excluded`.
std::vector<CommandForm> ReadCommandReference(std::string_view markdown, const std::vector<std::string>& excluded);

// One command line for the form. With `wellFormed` false, a suffix, a parameter or the spelling may be wrong.
std::string RandomCommandLine(const CommandForm& form, std::mt19937& random, bool wellFormed);

// A line that no command table would take: bytes, broken quotes and blocks, headers that do not exist.
std::string RandomGarbageLine(std::mt19937& random);
