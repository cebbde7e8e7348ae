// dso-dlog-setups FOLDER: writes the data log's built-in setups into FOLDER (the instrument's "CHAR Analysis"),
// packed by the instrument's own setup writer; the folder must exist.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "scope/apps/dlog/builtin_setups.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: dso-dlog-setups FOLDER\n", stderr);
        return 2;
    }
    for (int setup = 0; setup < DlogBuiltInSetupCount; ++setup) {
        const std::filesystem::path path = std::filesystem::path(argv[1]) / Dlog_BuiltInSetupFileName(setup);
        const SetupImage image = Dlog_MakeBuiltInSetupImage(setup);
        const auto used = Setup_UsedBytes(image);
        std::ofstream file(path, std::ios::binary);
        if (!file.write(reinterpret_cast<const char*>(used.data()), static_cast<std::streamsize>(used.size()))) {
            std::fprintf(stderr, "dso-dlog-setups: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
