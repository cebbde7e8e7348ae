// dso-awg-waves FOLDER: writes the generator's built-in wave files into FOLDER, which must exist.
#include <cstdio>
#include <fstream>
#include <string>

#include "scope/awg/awg_builtin_waves.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: dso-awg-waves FOLDER\n", stderr);
        return 2;
    }
    for (int code = static_cast<int>(AwgWaveform::Sinc); code < AwgWaveformCount; ++code) {
        const auto waveform = static_cast<AwgWaveform>(code);
        const std::string path = std::string(argv[1]) + "/" + Awg_BuiltInWaveName(waveform);
        const auto bytes = Awg_BuiltInWaveFile(waveform);
        std::ofstream file(path, std::ios::binary);
        if (!file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            std::fprintf(stderr, "dso-awg-waves: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
