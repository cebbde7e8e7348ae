// D<n>:MEMory? and DIGital:MEMory?: the digital record of the last acquisition, a keyed header and a block of one
// 16-bit word a sample, high byte first.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/text.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/presence.h"
#include "scope/la/la_hooks.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_record.h"
#include "scope/la/la_snapshot.h"
#include "scope/remote/commands/families.h"
#include "scope/storage/system_info.h"

namespace {

constexpr std::size_t BytesPerSample = 2;

std::string Exponent(double value) { return Format("%.3E", value + 0.0); }

ScpiError RefuseWithoutProbe(const RemoteInterface&) {
    return HwPresence.laModule && LaChannelCount > 0 ? ScpiError::None : ScpiError::Hardware;
}

ScpiError RefuseAbsentDigital(const RemoteInterface& remote) {
    if (const ScpiError error = RefuseWithoutProbe(remote); error != ScpiError::None) return error;
    return Scpi_GetSuffix(remote) < LaChannelCount ? ScpiError::None : ScpiError::SuffixOutOfRange;
}

// The fields from "Format," to "Waveform Data;". `channel` is none for the all-channel transfer.
std::string HeaderOf(const DigitalSaveSnapshot& snapshot, std::optional<int> channel) {
    std::string text;
    const auto field = [&text](std::string_view key, std::string_view value) {
        text += key;
        text += value;
        text += ';';
    };
    const int channels = LaChannelCount;
    field("Format,", "5.0K");
    if (channel) {
        field("Display,", La_IsChannelShown(*channel) ? "1" : "0");
    } else {
        std::string shown;
        for (int n = channels - 1; n >= 0; --n) shown += La_IsChannelShown(n) ? '1' : '0';
        field("Display,", shown);
    }
    field("Memory Length,", std::to_string(snapshot.samples.size()));
    field("IntpDistance,", "0");
    field("Trigger Address,", std::to_string(snapshot.triggerSample));
    if (channel) {
        field("Threshold Used,", Exponent(La_ThresholdVolts(*channel)));
        field("Source,", Format("D%d", *channel));
    } else {
        for (int pod = channels / 4 - 1; pod >= 0; --pod)
            field(Format("Threshold%d_%d,", 4 * pod, 4 * pod + 3), Format("%.2fV", La_ThresholdVolts(4 * pod)));
    }
    field("Vertical Units,", "V");
    if (channel) {
        field(Format("Label%d,", *channel), "");
    } else {
        for (int n = channels - 1; n >= 0; --n) field(Format("Label%d,", n), "");
    }
    field("Firmware,", FirmwareVersion);
    field("Horizontal Units,", "S");
    const double secondsPerDiv = static_cast<double>(NanosecondsPerDivision(MainTimebase.index)) * 1e-9;
    field("Horizontal Scale,", Exponent(secondsPerDiv));
    field("Horizontal Position,", Exponent(MainTimebase.position * secondsPerDiv / PointsPerDivision));
    field("Horizontal Mode,", MainTimebase.roll ? "Roll Mode" : "Main");
    field("SincET Mode,", "Real Time");
    field("Sampling Period,", Exponent(snapshot.samplePeriod));
    field("Time,", La_HeaderClockText());
    return text + "Waveform Data;\n";
}

// One channel as 0 and 1, or the whole word with bit k holding Dk.
void Send(RemoteInterface& remote, std::optional<int> channel) {
    DigitalSaveSnapshot snapshot;
    La_GetSaveSnapshot(snapshot);
    if (WaveformHeaderFlag) Scpi_Reply(remote, HeaderOf(snapshot, channel));
    std::array<int, MaxDigitalChannels> bits{};
    for (int n = 0; n < MaxDigitalChannels; ++n) bits[n] = La_BitOfChannel(n);
    const std::span<char> block = Scpi_ReserveBlock(remote, BytesPerSample * snapshot.samples.size());
    for (std::size_t i = 0; i < snapshot.samples.size(); ++i) {
        const std::uint16_t sample = snapshot.samples[i];
        std::uint16_t word = 0;
        if (channel) {
            word = sample >> bits[*channel] & 1;
        } else {
            for (int n = 0; n < LaChannelCount; ++n) word |= static_cast<std::uint16_t>((sample >> bits[n] & 1) << n);
        }
        block[BytesPerSample * i] = static_cast<char>(word >> 8);
        block[BytesPerSample * i + 1] = static_cast<char>(word & 0xFF);
    }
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
