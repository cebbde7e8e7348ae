// The generator's waveform files, .UAW: a 104-byte header with the instrument's model and firmware, the output's
// frequency, amplitude, offset and point count, then the points as 16-bit samples, code x 4 - 32764.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::size_t AwgWaveHeaderBytes = 104;
inline constexpr int AwgSlotCount = 4;

// "/home/dso/AWG/Arb1.UAW" for slot 0.
std::string Awg_SlotPath(int slot);

struct AwgWaveFile {
    double frequency = 0;
    float amplitude = 0, offset = 0;
    std::vector<std::uint16_t> codes;
};

std::vector<std::uint8_t> Awg_WaveFileBytes(int output);
std::vector<std::uint8_t> Awg_EncodeWaveFile(const AwgWaveFile& wave);
// Nothing for a file that is not a whole wave: a short header, numbers that are not numbers, fewer points than it says.
std::optional<AwgWaveFile> Awg_ParseWaveFile(std::span<const std::uint8_t> bytes);

// Whether the output's waveform was written whole; a slot's flag is set only then.
bool Awg_SaveArbWave(int output, const std::string& path, int slot = -1);
// Loads a file into the output, its header's values brought into their limits, with the editor's positions back at
// their start. The table stays on failure. The loaders below do not send what they load to the output: their caller
// does, once it has what it asked for.
bool Awg_LoadWaveFile(int output, const std::string& path);
// The frequency, amplitude and offset of a wave brought into the output's limits, and made the output's.
void Awg_ApplyWaveHeader(int output, AwgWaveFile& wave);

// A displayed channel's record or a shown reference as a wave of at most 10,000 points, every step-th sample of a
// longer record, at the current output's frequency and levels; nothing when the source is off.
enum class AwgSourceKind : std::uint8_t { Channel, Reference };
std::optional<AwgWaveFile> Awg_CaptureSourceWave(int index, AwgSourceKind kind);
// Loads the output from a source of the load list: the slots Arb1..Arb4, then CH1..CH4, then REF1..REF4; the message
// names the source, or asks for a channel to be turned on or a reference to be saved first.
inline constexpr int AwgLoadSourceCount = 12;
bool Awg_LoadArbWave(int output, int source);

// The file manager as the source and target of the editor: a file of the current folder, by the name that the file
// manager keeps for the next recall or save. An empty name asks for a waveform to be saved first, and the built-in
// wave folder is refused with a request for another folder; the message names the file on success.
bool Awg_LoadArbFile(int output, const std::string& name, bool csv);
// The current output's arbitrary waveform into the slot its save menu names, or into the current file name of the
// current folder. False when it was not written: a name or folder that is refused has said so, a failed write has
// left its FileErrorFlags.
bool Awg_SaveArbWaveform();

// An arbitrary waveform in text: the lines "Start:,", "Length:," and "Sample Rate:,", then one sample a line, each
// line ending in ",\r\n". The header values are found as those of a waveform file. Nothing when one is missing, the
// length is outside 2..16384 or there are fewer samples.
struct AwgArbCsv {
    double sampleRate = 0;
    std::vector<std::uint16_t> codes;
};
std::optional<AwgArbCsv> Awg_ParseArbCsv(std::string_view text);
// Loads such a file into the output; its frequency becomes the rate over the length. The table stays on failure.
bool Recall_ReadArbCsvFile(int output, const std::string& path);
