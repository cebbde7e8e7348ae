// dso-sim: sends one bench command to a running instrument and prints the answer.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sockets.h"

namespace {

// 16 << 20 is 16777216, the limit given to receiveLine.
constexpr std::size_t LongestAnswer = 16 << 20;
// Refused means that an answer came but did not start with ok; Unusable covers wrong arguments, no
// connection and no answer.
enum ExitCode { Done = 0, Refused = 1, Unusable = 2 };

// The instrument may run in another folder, so files are named to it by their whole path.
void MakePathsAbsolute(std::vector<std::string>& words) {
    constexpr std::string_view PathKey = "path=";
    // There must be at least one word, which main checks before the call.
    if (words[0] == "screenshot" && words.size() == 2) words[1] = std::filesystem::absolute(words[1]);
    for (std::string& word : words) {
        // A bare path= has nothing to make absolute and is sent as it stands.
        if (word.starts_with(PathKey) && word != PathKey) {
            word = std::string(PathKey) + std::filesystem::absolute(word.substr(PathKey.size())).string();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    std::erase(words, "");
    std::string root = "var";
    // A --root without a folder falls through to the usage message, since it starts with a dash.
    if (words.size() >= 2 && words[0] == "--root") {
        root = words[1];
        words.erase(words.begin(), words.begin() + 2);
    }
    if (words.empty() || words[0].starts_with('-')) {
        std::fputs("usage: dso-sim [--root DIR] COMMAND...   (docs/board.md lists the commands)\n", stderr);
        return Unusable;
    }
    MakePathsAbsolute(words);
    std::string line;
    for (const std::string& word : words) line += word + ' ';
    // Turns the space after the last word into the end of the line. The line cannot be empty here,
    // as words was checked above.
    line.back() = '\n';

    auto instrument = platform::ConnectPath(root + "/sim.sock");
    if (!instrument) {
        std::fprintf(stderr, "dso-sim: no instrument runs in %s: %s\n", root.c_str(), std::strerror(errno));
        return Unusable;
    }
    instrument->send(line, platform::NoLimit);
    const auto answer = instrument->receiveLine(platform::NoLimit, LongestAnswer);
    if (!answer) {
        std::fputs("dso-sim: the instrument did not answer\n", stderr);
        return Unusable;
    }
    std::puts(answer->c_str());
    return answer->starts_with("ok") ? Done : Refused;
}
