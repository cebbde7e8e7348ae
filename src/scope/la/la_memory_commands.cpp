// D<n>:MEMory? and DIGital:MEMory?: the digital record of the last acquisition, a keyed header and a block of one
// 16-bit word a sample, high byte first.
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/engine_state.h"
#include "scope/display/label_names.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/presence.h"
#include "scope/hw/rtc.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_probe.h"
#include "scope/la/la_record.h"
#include "scope/la/la_snapshot.h"
#include "scope/remote/commands/families.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/long_record_csv.h"
#include "scope/storage/system_info.h"
#include "scope/storage/waveform_keys.h"

namespace {

constexpr std::size_t BytesPerSample = 2;

std::string Exponent(double value) { return Format("%.3E", value + 0.0); }

ScpiError RefuseWithoutProbe(const RemoteInterface&) {
    return ScpiCmd_LaPresent() ? ScpiError::None : ScpiError::Hardware;
}

ScpiError RefuseAbsentDigital(const RemoteInterface& remote) {
    if (const ScpiError error = RefuseWithoutProbe(remote); error != ScpiError::None) return error;
    return Scpi_GetSuffix(remote) < LaChannelCount ? ScpiError::None : ScpiError::SuffixOutOfRange;
}

// What the header says of the record that follows it.
struct RecordShape {
    std::size_t length = 0;
    std::int64_t trigger = 0;
    double samplePeriod = 0;
    bool roll = false;  // the record's own mode, which the timebase may have left since
    DigitalTakenSettings taken;
};

std::string LabelOf(int channel) { return std::string(DigitalLabelTable[static_cast<std::size_t>(channel)].text()); }

double ThresholdOf(const RecordShape& shape, int channel) {
    return shape.taken.thresholds[static_cast<std::size_t>(channel)];
}

std::string_view HorizontalModeText(bool roll) {
    if (roll) return "Roll Mode";
    if (IsZoomed()) return "Window Zoom";
    return DisplayModeState == DisplayMode::Xy ? "XY Mode" : "Main";
}

// The fields from "Format," to "Waveform Data;". `channel` is none for the all-channel transfer.
std::string HeaderOf(const RecordShape& shape, std::optional<int> channel) {
    std::string text;
    const auto field = [&text](std::string_view key, std::string_view value) {
        text += key;
        text += value;
        text += ';';
    };
    const int channels = LaChannelCount;
    field("Format,", WaveformFormatTag);
    if (channel) {
        field("Display,", La_IsChannelShown(*channel) ? "1" : "0");
    } else {
        std::string shown;
        for (int n = channels - 1; n >= 0; --n) shown += La_IsChannelShown(n) ? '1' : '0';
        field("Display,", shown);
    }
    field("Memory Length,", std::to_string(shape.length));
    field("IntpDistance,", "0");
    field("Trigger Address,", std::to_string(shape.trigger));
    if (channel) {
        field("Threshold Used,", Fmt_SiTextToExponent(Format("%.2fV", ThresholdOf(shape, *channel))));
        field("Source,", Format("D%d", *channel));
    } else {
        for (int pod = channels / 4 - 1; pod >= 0; --pod)
            field(Format("Threshold%d_%d,", 4 * pod, 4 * pod + 3), Format("%.2fV", ThresholdOf(shape, 4 * pod)));
    }
    field("Vertical Units,", "V");
    if (channel) {
        field(Format("Label%d,", *channel), LabelOf(*channel));
    } else {
        for (int n = channels - 1; n >= 0; --n) field(Format("Label%d,", n), LabelOf(n));
    }
    field("Firmware,", FirmwareVersionText);
    field("Horizontal Units,", "S");
    const double secondsPerDiv = static_cast<double>(NanosecondsPerDivision(shape.taken.timebaseIndex)) * 1e-9;
    field("Horizontal Scale,", Exponent(secondsPerDiv));
    field("Horizontal Position,", Exponent(shape.taken.position * secondsPerDiv / PointsPerDivision));
    field("Horizontal Mode,", HorizontalModeText(shape.roll));
    field("SincET Mode,", Save_SincModeText(DigitalSamplesClass));
    field("Sampling Period,", Exponent(shape.samplePeriod));
    field("Time,", Hw_HeaderClockText());
    return text + "Waveform Data;\n";
}

// A sample as it is sent: one channel as 0 and 1, or the whole word with bit k holding Dk. Each channel is taken from
// the bit that the bit assignment put it on (that of the record while the acquisition stands); one that it leaves out
// reads 0.
class WordMaker {
public:
    explicit WordMaker(std::optional<int> channel) : channel_(channel) {
        for (int n = 0; n < MaxDigitalChannels; ++n) bits_[n] = La_RecordBitOfChannel(n);
    }
    std::uint16_t operator()(std::uint16_t sample) const {
        if (channel_) return level(sample, *channel_);
        std::uint16_t word = 0;
        for (int n = 0; n < LaChannelCount; ++n) word |= static_cast<std::uint16_t>(level(sample, n) << n);
        return word;
    }
    // The words of `samples`, high byte first, into `out`.
    void pack(std::span<const std::uint16_t> samples, std::span<char> out) const {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::uint16_t word = (*this)(samples[i]);
            out[BytesPerSample * i] = static_cast<char>(word >> 8);
            out[BytesPerSample * i + 1] = static_cast<char>(word & 0xFF);
        }
    }

private:
    int level(std::uint16_t sample, int channel) const {
        const int bit = bits_[static_cast<std::size_t>(channel)];
        return bit < 0 ? 0 : sample >> bit & 1;
    }

    std::optional<int> channel_;
    std::array<int, MaxDigitalChannels> bits_{};
};

// The record that the acquisition keeps for saves: up to 1M samples, of one channel or of all. A roll that has not yet
// filled the screen is sent at its whole length, the part not yet acquired as zero words first.
void ScpiCmd_SendDigitalMemory(RemoteInterface& remote, std::optional<int> channel) {
    const DigitalSaveSnapshot& snapshot = La_GetSaveSnapshot();
    const std::size_t acquired = snapshot.samples.size();
    const std::size_t length = snapshot.length;
    const RecordShape shape{.length = length,
                            .trigger = snapshot.triggerSample,
                            .samplePeriod = snapshot.samplePeriod,
                            .roll = snapshot.roll,
                            .taken = snapshot.taken};
    if (WaveformHeaderFlag) Scpi_Reply(remote, HeaderOf(shape, channel));
    const std::span<char> block = Scpi_ReserveBlock(remote, BytesPerSample * length);
    const std::size_t missing = BytesPerSample * (length - acquired);
    std::ranges::fill(block.first(missing), '\0');
    WordMaker(channel).pack(snapshot.samples, block.subspan(missing));
}

// The 10M record (and the 1M record in zoom), which only the module's memory holds, of one channel or of all: read in
// pieces while the reply goes out, with the acquisition held meanwhile.
void ScpiCmd_SendDigitalLongMemory(RemoteInterface& remote, std::optional<int> channel, int points) {
    constexpr std::size_t PieceSamples = 10'000;
    const bool sent = Save_WithRecordHeld(0, true, [&] {
        std::optional<LongDigitalRecord> record = La_NewestLongRecord(points);
        if (!record) return false;
        const auto length = static_cast<std::size_t>(record->points);
        if (WaveformHeaderFlag)
            Scpi_Reply(remote, HeaderOf({.length = length,
                                         .trigger = record->trigger,
                                         .samplePeriod = record->samplePeriod,
                                         .roll = record->roll,
                                         .taken = La_TakenSettings()},
                                        channel));
        Scpi_BeginBlock(remote, BytesPerSample * length);
        const WordMaker words(channel);
        std::vector<std::uint16_t> samples(PieceSamples);
        std::vector<char> packed(BytesPerSample * PieceSamples);
        // A roll not yet full starts with zeros for the points not yet acquired.
        const auto missing = length - static_cast<std::size_t>(std::clamp(record->acquired, 0, record->points));
        for (std::size_t done = 0; done < length;) {
            const std::size_t count = std::min(PieceSamples, done < missing ? missing - done : length - done);
            if (done < missing) {
                std::ranges::fill(std::span(samples).first(count), 0);
            } else {
                La_ReadDataBlock(record->from, std::span(samples).first(count));
            }
            words.pack(std::span(samples).first(count), packed);
            Scpi_Reply(remote, std::string_view(packed.data(), BytesPerSample * count));
            Scpi_ReleaseReplySoFar(remote);
            // A client that has gone, or cleared the device, takes no more: the module is read no further.
            if (Rmt_WaitOutputDrain(remote) < 0) break;
            done += count;
        }
        return true;
    });
    // Before the first record the reply is an empty block, so that a client waiting for one is not left hanging.
    if (!sent) {
        Scpi_ReplyBlock(remote, "");
        Scpi_SetError(remote, ScpiError::Hardware, "no record in the module's memory yet");
    }
}

// The long record is the module's when the record length is 10M, or 1M in the zoom window.
int ModuleRecordPoints() {
    if (Acquire.recordLength == RecordLength::Points10M) return RecordPoints(RecordLength::Points10M);
    if (Acquire.recordLength == RecordLength::Points1M && DisplayModeState == DisplayMode::Zoom)
        return RecordPoints(RecordLength::Points1M);
    return 0;
}

void Send(RemoteInterface& remote, std::optional<int> channel) {
    if (const int points = ModuleRecordPoints(); points > 0)
        return ScpiCmd_SendDigitalLongMemory(remote, channel, points);
    ScpiCmd_SendDigitalMemory(remote, channel);
}

}  // namespace

ScpiCommands ScpiCmd_DigitalMemoryCommands() {
    const ScpiHandler nothing = [](RemoteInterface&) {};
    return {
        {.path = "D<0-15>:MEMory",
         .id = 303,
         .summary = "The channel's record of the last acquisition: a header and one word of 0 or 1 a sample",
         .guard = RefuseAbsentDigital,
         .query = [](RemoteInterface& remote) { Send(remote, Scpi_GetSuffix(remote)); }},
        {.path = "DIGital:MEMory",
         .id = 392,
         .summary = "The digital record of the last acquisition: a header and one word a sample, bit k for Dk",
         .guard = RefuseWithoutProbe,
         .query = [](RemoteInterface& remote) { Send(remote, std::nullopt); }},
        {.path = "D<0-15>:LMEMory", .id = 394, .summary = "Answers nothing", .query = nothing},
        {.path = "DIGital:LMEMory", .id = 393, .summary = "Answers nothing", .query = nothing},
    };
}
