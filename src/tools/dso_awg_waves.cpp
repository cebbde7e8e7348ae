// dso-awg-waves WAVES XY: writes the generator's built-in wave files into the folder WAVES, and its XY pictures below
// the folder XY; both must exist.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "scope/awg/awg_builtin_waves.h"
#include "scope/awg/awg_xy_pictures.h"

// Stops at the first file that cannot be written, with exit code 1, and leaves the files before it
// in place; a wrong number of arguments gives 2.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: dso-awg-waves WAVES XY\n", stderr);
        return 2;
    }
    // Waveforms with a code below Sinc get no file. The codes from Sinc up to the count must have
    // no gaps, since each number is cast to a waveform.
    for (int code = static_cast<int>(AwgWaveform::Sinc); code < AwgWaveformCount; ++code) {
        const auto waveform = static_cast<AwgWaveform>(code);
        const std::string path = std::string(argv[1]) + "/" + Awg_BuiltInWaveName(waveform);
        const auto bytes = Awg_BuiltInWaveFile(waveform);
        std::ofstream file(path, std::ios::binary);
        // A file that did not open fails here too, as writing to a failed stream does nothing.
        if (!file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            std::fprintf(stderr, "dso-awg-waves: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    for (int picture = 0; picture < AwgXyPictureCount; ++picture) {
        const auto [x, y] = Awg_XyPictureWaves(picture);
        for (int output = 0; output < 2; ++output) {
            const std::filesystem::path path = std::filesystem::path(argv[2]) / Awg_XyPictureFile(picture, output);
            // An ofstream creates no folders, so any in the picture's file name are made first.
            std::filesystem::create_directories(path.parent_path());
            const auto bytes = Awg_EncodeWaveFile(output == 0 ? x : y);
            std::ofstream file(path, std::ios::binary);
            if (!file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
                std::fprintf(stderr, "dso-awg-waves: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
