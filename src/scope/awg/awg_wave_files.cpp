/*
 * Moves an output's arbitrary waveform between its point table and binary files, captured records
 * or text. Saving encodes the output's settings and points as a header and 16-bit samples, then
 * writes the bytes. Loading first parses or captures the whole source into an AwgWaveFile or
 * AwgArbCsv and changes the output after that, so a refused source leaves the table alone. Binary
 * files and captures share a last step that limits the header values, copies the points and sets
 * the point count. Text instead sets the frequency from its sample rate and leaves the levels. The
 * functions behind the menus add folder checks and messages.
 */
#include "scope/awg/awg_wave_files.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/text.h"
#include "platform/files.h"
#include "scope/awg/awg_arb.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_tables.h"
#include "scope/core/model.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/system_info.h"
#include "scope/storage/waveform_capture.h"
#include "scope/storage/waveform_keys.h"
#include "scope/storage/waveform_record.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/vertical/channel_settings.h"

namespace {

// Byte positions in the header. The gaps, bytes 56 to 75 and 80 to 103, stay zero because the
// encoder starts from a zeroed vector.
constexpr std::size_t ModelAt = 0, FirmwareAt = 20, FrequencyAt = 40, AmplitudeAt = 48, OffsetAt = 52, CountAt = 76;
constexpr std::size_t TextBytes = 20;
constexpr int SampleScale = 4;
// Code 0 is stored as -32764, code 8191 as 0 and code 16382 as 32764.
constexpr int SampleBias = 32764;
constexpr std::int32_t MostPoints = AwgLargestTable;

// The type of the value decides how many bytes are written, so callers must pass the exact stored
// width. memcpy allows an unaligned position; the vector must already be long enough.
template <class T>
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, T value) {
    std::memcpy(&bytes[at], &value, sizeof value);
}
// Has no bounds check: the parser compares sizes before it asks for a field.
template <class T>
T Get(std::span<const std::uint8_t> bytes, std::size_t at) {
    T value;
    std::memcpy(&value, &bytes[at], sizeof value);
    return value;
}

// Copies at most 19 of the 20 bytes, so a longer text is cut and a zero already in the vector ends
// it.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text) {
    std::memcpy(&bytes[at], text.data(), std::min(text.size(), TextBytes - 1));
}

}  // namespace

std::string Awg_SlotPath(int slot) { return Format("/home/dso/AWG/Arb%d.UAW", slot + 1); }

std::vector<std::uint8_t> Awg_EncodeWaveFile(const AwgWaveFile& wave) {
    std::vector<std::uint8_t> bytes(AwgWaveHeaderBytes + 2 * wave.codes.size());
    PutText(bytes, ModelAt, SystemInfoRecord.modelNames[0].view());
    PutText(bytes, FirmwareAt, FirmwareVersionText);
    Put(bytes, FrequencyAt, wave.frequency);
    Put(bytes, AmplitudeAt, wave.amplitude);
    Put(bytes, OffsetAt, wave.offset);
    Put(bytes, CountAt, static_cast<std::int32_t>(wave.codes.size()));
    for (std::size_t i = 0; i < wave.codes.size(); ++i) {
        const int code = std::min<int>(wave.codes[i], AwgLargestPointCode);
        // Without the outer cap, code 16383 would give 32768, one more than a 16-bit sample holds.
        // It is stored as 32764 and reads back as 16382.
        Put(bytes, AwgWaveHeaderBytes + 2 * i,
            static_cast<std::int16_t>(std::min(code * SampleScale - SampleBias, SampleBias)));
    }
    return bytes;
}

std::vector<std::uint8_t> Awg_WaveFileBytes(int output) {
    const AwgChannelSettings& s = Awg_Output(output);
    const auto points = Awg_ArbPointsOf(output);
    return Awg_EncodeWaveFile({.frequency = s.frequency,
                               .amplitude = s.amplitude,
                               .offset = s.offset,
                               .codes = {points.begin(), points.end()}});
}

std::optional<AwgWaveFile> Awg_ParseWaveFile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < AwgWaveHeaderBytes) return std::nullopt;
    AwgWaveFile file{.frequency = Get<double>(bytes, FrequencyAt),
                     .amplitude = Get<float>(bytes, AmplitudeAt),
                     .offset = Get<float>(bytes, OffsetAt)};
    // A NaN would pass through the later limiting, where both comparisons are false, and end up in
    // the output's settings.
    if (!std::isfinite(file.frequency) || !std::isfinite(file.amplitude) || !std::isfinite(file.offset)) {
        return std::nullopt;
    }
    // A count below 1 is read as 1, so a file of just a header fails the next check: it has 104
    // bytes and needs 106.
    const auto count = static_cast<std::size_t>(std::clamp(Get<std::int32_t>(bytes, CountAt), 1, MostPoints));
    if (bytes.size() < AwgWaveHeaderBytes + 2 * count) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        const int sample = Get<std::int16_t>(bytes, AwgWaveHeaderBytes + 2 * i);
        // The shift undoes the factor of 4, rounding down. Sample -32768 gives -4 >> 2 = -1, which
        // is raised to code 0.
        file.codes.push_back(static_cast<std::uint16_t>(std::clamp((sample + SampleBias) >> 2, 0, 16383)));
    }
    return file;
}

bool Awg_SaveArbWave(int output, const std::string& path, int slot) {
    if (Fm_IsProtectedPath(path)) return false;  // the built-in waves are never overwritten
    const std::vector<std::uint8_t> bytes = Awg_WaveFileBytes(output);
    if (!platform::WriteFile(path, bytes)) return false;
    // The default slot of -1 fails this test, so a save under a file name marks no slot.
    if (slot >= 0 && slot < AwgSlotCount) AwgSettingsBlock.coupling.arbSlotSaved[slot] = 1;
    return true;
}

namespace {

// Above the upper limit gives the upper limit, else below the lower the lower.
template <typename T>
T Within(T value, AwgLimits limits) {
    if (value > limits.upper) return static_cast<T>(limits.upper);
    if (value < limits.lower) return static_cast<T>(limits.lower);
    return value;
}

}  // namespace

// The limited values are written back into the wave as well as into the settings. The output is
// made the current channel for the duration and the earlier selection is restored at the end.
void Awg_ApplyWaveHeader(int output, AwgWaveFile& wave) {
    AwgChannelSettings& s = Awg_Output(output);
    const int kept = Awg_CurrentChannel();
    Awg_SelectChannel(output);
    wave.frequency = Within(wave.frequency, Awg_ParamLimits(output, AwgParam::Frequency));
    s.frequency = s.userFrequency = wave.frequency;
    // The order matters where limits depend on the stored settings: the amplitude is limited with
    // the old offset out of the way, and the offset with the new amplitude already in place.
    s.offset = 0;
    wave.amplitude = Within(wave.amplitude, Awg_ParamLimits(output, AwgParam::Amplitude));
    s.amplitude = wave.amplitude;
    wave.offset = Within(wave.offset, Awg_ParamLimits(output, AwgParam::Offset));
    s.offset = wave.offset;
    Awg_SelectChannel(kept);
}

namespace {

// The wave's header applied and its points taken. Whoever loaded it sends it to the output.
void TakeWave(int output, AwgWaveFile wave) {
    // Works on this function's own copy, since limiting changes the wave.
    Awg_ApplyWaveHeader(output, wave);
    // A single point is played as two of the same.
    std::vector<std::uint16_t> codes = wave.codes;
    // front() needs at least one point: the file parser's count starts at 1, and a capture of
    // length 0 is refused earlier.
    if (codes.size() < 2) codes.push_back(codes.front());
    std::ranges::copy(codes, AwgArbPoints[output].begin());
    Awg_Output(output).editor.pointCount = static_cast<std::uint32_t>(codes.size());
}

constexpr std::size_t CapturedPoints = 10'000;  // at most, of a channel's or a reference's record
constexpr int CodesPerSampleCode = 64;          // an 8-bit sample b is the point code 64 x b - 1

}  // namespace

bool Awg_LoadWaveFile(int output, const std::string& path) {
    // The size limit is that of the largest wave, 104 + 2 x 16384 = 32872 bytes.
    const auto bytes = platform::ReadFile(path, AwgWaveHeaderBytes + 2 * MostPoints);
    if (!bytes) return false;
    const auto file = Awg_ParseWaveFile(*bytes);
    if (!file || file->codes.empty()) return false;
    TakeWave(output, *file);
    Awg_ResetEditParams(output);
    return true;
}

std::optional<AwgWaveFile> Awg_CaptureSourceWave(int index, AwgSourceKind kind) {
    // One record is allocated on the first call and reused, so each channel capture overwrites the
    // previous one. The returned wave holds its own codes and does not refer to it.
    static const auto record = std::make_unique<WaveformRecord>();
    const WaveformRecord* source = nullptr;
    if (kind == AwgSourceKind::Channel) {
        if (index < 0 || index >= Sys_AnalogChannelCount || Channels[static_cast<std::size_t>(index)].display == 0) {
            return std::nullopt;
        }
        if (!Save_CaptureWaveform(index, *record)) return std::nullopt;
        source = record.get();
    } else {
        if (index < 0 || index >= MaxReferences || !RefShown(index)) return std::nullopt;
        source = &RefRecords[static_cast<std::size_t>(index)];
    }
    const auto length = static_cast<std::size_t>(std::clamp(source->memoryLength, 0, MaxWaveformPoints));
    if (length == 0) return std::nullopt;
    // The output keeps its frequency and levels; a long record is taken at every step-th sample.
    const AwgChannelSettings& s = Awg_Output(Awg_CurrentChannel());
    AwgWaveFile wave{.frequency = s.frequency, .amplitude = s.amplitude, .offset = s.offset};
    const std::size_t count = std::min(length, CapturedPoints);
    // The division rounds down, which keeps the last index inside the record: 25,000 samples give
    // step 2 and indices 0 to 19,998.
    const std::size_t step = length > CapturedPoints ? length / CapturedPoints : 1;
    for (std::size_t i = 0; i < count; ++i) {
        // The mask makes the sample an unsigned byte. Sample 255 gives 16319; sample 0 gives -1,
        // which the clamp raises to 0.
        const int code = CodesPerSampleCode * (source->samples[i * step] & 0xff) - 1;
        wave.codes.push_back(static_cast<std::uint16_t>(std::clamp<int>(code, 0, AwgLargestPointCode)));
    }
    return wave;
}

bool Awg_LoadArbWave(int output, int source) {
    if (source < AwgSlotCount) {
        // A slot never saved has no file: nothing is loaded, and the user is asked to save it first.
        if (!platform::Stat(Awg_SlotPath(source))) {
            Msg_Show(Message::SaveNamedWaveformFirst, Format("Arb%d.UAW", source + 1));
            return false;
        }
        if (!Awg_LoadWaveFile(output, Awg_SlotPath(source))) return false;
        Msg_Show(Message::WaveformRecalled, Format("Arb%d", source + 1));
        return true;
    }
    const bool channel = source < AwgSlotCount + MaxChannels;
    // Takes the preceding groups off the list position. With four channels, source 5 is index 1,
    // CH2, and source 9 is 9 - 4 - 4 = 1, REF2.
    const int index = source - AwgSlotCount - (channel ? 0 : MaxChannels);
    const std::string name = Format(channel ? "CH%d" : "REF%d", index + 1);
    const auto wave = Awg_CaptureSourceWave(index, channel ? AwgSourceKind::Channel : AwgSourceKind::Reference);
    if (!wave) {
        Msg_Show(channel ? Message::TurnOnOutputFirst : Message::SaveNamedWaveformFirst, name);
        return false;
    }
    // The capture carries the current channel's settings, which are limited here for the output
    // being loaded.
    TakeWave(output, *wave);
    Msg_Show(Message::WaveformRecalled, name);
    return true;
}

namespace {

constexpr std::size_t LargestCsv = 7'000'000;
constexpr std::string_view LineEnd = ",\r\n";
constexpr std::int32_t FewestCsvPoints = 2;

// The value of a header key, and where the line after the key's line starts.
std::optional<std::pair<std::string, std::size_t>> HeaderLine(std::string_view text, std::string_view key) {
    auto value = Recall_FindCsvValue(text, key);
    if (!value) return std::nullopt;
    // Finds the key at the very start or right after a newline, so the same word inside a line is
    // not taken for the header.
    const std::size_t line = text.starts_with(key) ? 0 : text.find("\n" + std::string(key));
    // For "Start:,0,\r\n" at the start of the text the line end is at 8, so the next line starts
    // at 11.
    return std::pair{std::string(Trim(*value)), text.find(LineEnd, line) + LineEnd.size()};
}

}  // namespace

// "Start:" must have a value, but it is not used further. The samples are read from the line after
// "Sample Rate:", and lines beyond the stated length are ignored.
std::optional<AwgArbCsv> Awg_ParseArbCsv(std::string_view text) {
    const auto start = HeaderLine(text, "Start:,");
    const auto length = HeaderLine(text, "Length:,");
    const auto rate = HeaderLine(text, "Sample Rate:,");
    if (!start || start->first.empty() || !length || !rate) return std::nullopt;
    const auto count = ParseReal(length->first);
    const auto sampleRate = ParseReal(rate->first);
    // Comparing with the floor refuses fractions such as 2.5, and NaN too, before the count is
    // cast to int.
    if (!count || *count != std::floor(*count) || *count < FewestCsvPoints || *count > MostPoints) return std::nullopt;
    if (!sampleRate || !std::isfinite(*sampleRate) || *sampleRate <= 0) return std::nullopt;
    AwgArbCsv csv{.sampleRate = *sampleRate};
    std::size_t at = rate->second;
    for (int i = 0; i < static_cast<int>(*count); ++i) {
        const std::size_t end = text.find(LineEnd, at);
        if (end == text.npos) return std::nullopt;
        const auto value = ParseReal(Trim(text.substr(at, end - at)));
        if (!value) return std::nullopt;
        // Values from 32768 to 65535 wrap to their signed 16-bit equivalents: 65535 becomes -1 and
        // then code 8190.
        const auto sample = static_cast<std::int16_t>(static_cast<std::int32_t>(std::clamp(*value, -32768.0, 65535.0)));
        csv.codes.push_back(static_cast<std::uint16_t>(std::clamp((sample + SampleBias) >> 2, 0, 16383)));
        at = end + LineEnd.size();
    }
    return csv;
}

bool Recall_ReadArbCsvFile(int output, const std::string& path) {
    const auto bytes = platform::ReadFile(path, LargestCsv);
    if (!bytes) {
        // A file that is there but too long to be a waveform is told apart from one that cannot be opened.
        if (errno == EFBIG) Msg_Show(Message::NotInThisMode);
        return false;
    }
    const auto csv = Awg_ParseArbCsv(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!csv) {
        // Read, but no waveform of this form: the table is kept and the user told.
        Msg_Show(Message::NotInThisMode);
        return false;
    }
    AwgChannelSettings& s = Awg_Output(output);
    // One pass through the table is one period: 1,000,000 samples/s over 1000 points gives 1000
    // Hz.
    const double frequency = csv->sampleRate / static_cast<double>(csv->codes.size());
    // The arbitrary frequency keeps the computed value, while the output's general frequency below
    // is clamped to its limits.
    s.arbFrequency = s.userArbFrequency = frequency;
    s.frequency = s.userFrequency =
        std::clamp(frequency, Awg_FrequencyLimit(output, false), Awg_FrequencyLimit(output, true));
    std::ranges::copy(csv->codes, AwgArbPoints[output].begin());
    s.editor.pointCount = static_cast<std::uint32_t>(csv->codes.size());
    return true;
}

bool Awg_LoadArbFile(int output, const std::string& name, bool csv) {
    if (name.empty()) {
        Msg_Show(Message::SaveNamedWaveformFirst, FmCurrentFolder.shownPathOf(csv ? ".CSV" : "DS0001.UAW"));
        return false;
    }
    if (Fm_RefuseProtectedFolder()) return false;
    const std::string path = FmCurrentFolder.pathOf(name);
    // A file that cannot be opened says nothing; whatever fails, the table stays as it was.
    if (!(csv ? Recall_ReadArbCsvFile(output, path) : Awg_LoadWaveFile(output, path))) return false;
    Msg_Show(Message::WaveformRecalled, FmCurrentFolder.shownPathOf(name));
    return true;
}

bool Awg_SaveArbWaveform() {
    const int output = Awg_CurrentChannel();
    const AwgEditorSettings& editor = Awg_Output(output).editor;
    if (editor.saveToFile == 0) {
        // A stored slot above the last one falls back to the last, index 3, which is Arb4.
        const int slot = std::min<int>(editor.saveSlot, AwgSlotCount - 1);
        return Fm_NoteWriteResult(Awg_SaveArbWave(output, Awg_SlotPath(slot), slot));
    }
    if (Fm_RefuseProtectedFolder()) return false;
    if (!Fm_IsValidName(FmCurrentFileName)) {
        Msg_Show(Message::CheckPathName);
        return false;
    }
    // Passes no slot, and hands the write's outcome to the file manager just as the slot branch
    // does.
    return Fm_NoteWriteResult(Awg_SaveArbWave(output, FmCurrentFolder.pathOf(FmCurrentFileName)));
}
