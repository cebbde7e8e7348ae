// dso-reference [--check] FILE: renews the command reference at the end of docs/remote.md, or checks that it is new.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "scope/remote/reference.h"

int main(int argc, char** argv) {
    const bool onlyCheck = argc == 3 && std::string_view(argv[1]) == "--check";
    const char* path = argv[argc - 1];
    std::ostringstream file;
    // With a wrong number of arguments nothing is read, so the mark is not found and the usage
    // message appears, as it does for a file without a mark.
    if (argc == 2 || onlyCheck) file << std::ifstream(path).rdbuf();

    constexpr std::string_view MarkEnd = "-->\n";
    const std::string old = file.str();
    const auto mark = old.find(MarkEnd);
    if (mark == old.npos) {
        std::fputs("usage: dso-reference [--check] docs/remote.md\n", stderr);
        return 2;
    }
    // Keeps the text up to the first mark and replaces everything after it.
    const std::string renewed = old.substr(0, mark + MarkEnd.size()) + Scpi_CommandReference();
    // The flush brings a write error to light before the stream is tested.
    if (!onlyCheck) return std::ofstream(path) << renewed << std::flush ? 0 : 1;
    if (renewed != old) std::fprintf(stderr, "The commands have changed. Run: %s %s\n", argv[0], path);
    return renewed == old ? 0 : 1;
}
