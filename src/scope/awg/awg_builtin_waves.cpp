/*
 * Turns the generator's built-in shapes into file bytes, and such files back into the tables that
 * the outputs play. Loading goes from the output's waveform to a file name, reads the file, scales
 * its samples to point codes and resamples them to the wanted length. The result is kept per
 * output in a shared array, and readers get a view of it, so a load has to succeed before that
 * view holds the current waveform.
 */
#include "scope/awg/awg_builtin_waves.h"

#include <array>

#include "platform/files.h"
#include "scope/awg/awg_tables.h"
#include "scope/storage/files/drives.h"

namespace {

// Ordered as the AwgWaveform values from Sinc on, because the name is found by the distance from
// Sinc.
constexpr std::array<const char*, 7> FileNames{"SINC.BAW",     "GAUSS.BAW",    "LORENTZ.BAW", "EXPORISE.BAW",
                                               "EXPOFALL.BAW", "HAVERSIN.BAW", "CARDIAC.BAW"};
constexpr int SampleOffset = 32768;  // from the file's signed samples to 0..65535
constexpr int ToPointCode = 2;       // shifts 0..65535 to the point codes 0..16383
constexpr float ArbScale = 0.90466779f;

std::array<std::vector<std::uint16_t>, AwgOutputCount> DriverWaves;

}  // namespace

std::string Awg_BuiltInWaveName(AwgWaveform waveform) {
    if (!Awg_IsBuiltInShape(waveform)) return {};
    return FileNames[static_cast<int>(waveform) - static_cast<int>(AwgWaveform::Sinc)];
}

std::vector<std::uint8_t> Awg_BuiltInWaveFile(AwgWaveform waveform) {
    std::vector<std::uint16_t> samples(AwgBuiltInSamples);
    Awg_BuiltInShape(waveform, samples);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(AwgBuiltInWaveBytes);
    for (const std::uint16_t sample : samples) {
        // Little-endian, low byte first: sample 0 becomes -32768 and is written as 00 80, sample
        // 65535 becomes 32767 and is written as FF 7F.
        const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(sample - SampleOffset));
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

std::optional<std::vector<std::uint16_t>> Awg_BuiltInWaveEntries(std::span<const std::uint8_t> file,
                                                                 std::uint32_t points) {
    // The exact size keeps the byte pairs read below inside the file.
    if (file.size() != AwgBuiltInWaveBytes || points == 0 || points > AwgLargestTable) return std::nullopt;
    std::vector<std::uint16_t> entries(AwgBuiltInSamples);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const auto sample = static_cast<std::int16_t>(file[2 * k] | file[2 * k + 1] << 8);
        const int code = (sample + SampleOffset) >> ToPointCode;
        // The fraction is cut: sample 32767 gives code 16383 and entry 14821, sample 0 gives 8192
        // and 7411.
        entries[k] = static_cast<std::uint16_t>(static_cast<float>(code) * ArbScale);
    }
    std::vector<std::uint16_t> resampled(points);
    Awg_ResamplePoints(entries, resampled);
    return resampled;
}

bool Awg_LoadBuiltinWave(int output, std::uint32_t points) {
    const std::string name = Awg_BuiltInWaveName(Awg_WaveformOf(output));
    if (name.empty()) return false;
    const auto file = platform::ReadFile(AwgBuiltInWaveFolder + name, AwgBuiltInWaveBytes);
    if (!file) return false;
    auto entries = Awg_BuiltInWaveEntries(*file, points);
    if (!entries) return false;
    DriverWaves[output] = std::move(*entries);
    return true;
}

// The view points into the stored vector, so take it again after a load for the same output.
std::span<const std::uint16_t> Awg_BuiltInWave(int output) { return DriverWaves[output]; }

bool Awg_InBuiltinWaveFolder() {
    return Fm_ResolvedPath(FmCurrentFolder.path()) == Fm_ResolvedPath(AwgBuiltInWaveFolder);
}

void Awg_ProtectBuiltinWaves() { Fm_ProtectFolder(AwgBuiltInWaveFolder); }
